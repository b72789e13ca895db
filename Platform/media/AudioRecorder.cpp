/*
 * Turns elapsed time on the main run loop's clock into audio frames and appends them to a WAV
 * file. create() checks the settings, record() opens the file and starts a repeating timer, and
 * each tick runs catchUp(), which compares the time recorded with written_ and has write() add the
 * missing frames. pause() banks the finished span in recordedBefore_, so a later record() goes on
 * in the same file until stop() closes it. Metering gathers peaks and squares as blocks are
 * written, and updateMeters() turns them into decibels.
 */
#include "AudioRecorder.h"

#include "AudioSession.h"
#include "Log.h"
#include "Microphone.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform {
namespace {

constexpr double kRecorderPaceSeconds = 0.05;
constexpr float kRecorderSilenceDb = -160.0f;
// 64-bit, so the product with the sample rate is too: at 8000 Hz the limit is 80000 frames.
constexpr int64_t kRecorderMaxCatchUpSeconds = 10;

double recorderClockNow() { return RunLoop::main().clock().monotonicNow(); }

// A magnitude of 32768 gives 0 dB, 16384 about -6 dB and 1 about -90 dB. Zero is handled apart
// because its logarithm is minus infinity.
float recorderDecibels(double magnitude) {
    if (magnitude <= 0.0)
        return kRecorderSilenceDb;
    return std::max(kRecorderSilenceDb, static_cast<float>(20.0 * std::log10(magnitude / 32768.0)));
}

} // namespace

std::shared_ptr<AudioRecorder> AudioRecorder::create(const std::string& path, const AudioRecorderSettings& settings,
                                                     std::string* error) {
    if (settings.bitDepth != 16 || settings.bigEndian || settings.floatingPoint || settings.sampleRate <= 0 ||
        settings.sampleRate > 384000 || settings.channels < 1 || settings.channels > 8) {
        if (error)
            *error = "only 16-bit little-endian integer samples, 1 to 8 channels, are recorded";
        return nullptr;
    }
    std::shared_ptr<AudioRecorder> recorder(new AudioRecorder(path, settings));
    auto channels = static_cast<size_t>(settings.channels);
    // The meters hold one entry per channel; write() and peakPower() index them by channel, so
    // their size must match settings_.channels.
    recorder->peakSince_.assign(channels, 0);
    recorder->squaresSince_.assign(channels, 0.0);
    recorder->peakDb_.assign(channels, kRecorderSilenceDb);
    recorder->averageDb_.assign(channels, kRecorderSilenceDb);
    return recorder;
}

// stop() could not do this work: with a file open it calls shared_from_this(), which throws once
// the last owner is gone. The delegate is therefore not told.
AudioRecorder::~AudioRecorder() {
    // What was heard up to now stays in the file, which closes with it.
    catchUp();
}

bool AudioRecorder::prepareToRecord() {
    // An open file keeps its counters, which is how record() after pause() continues it.
    if (file_.isOpen())
        return true;
    if (!file_.open(path_, settings_.sampleRate, settings_.channels)) {
        ZPLOG_WARN("recorder: cannot write {}", path_);
        return false;
    }
    written_ = 0;
    recordedBefore_ = 0.0;
    return true;
}

bool AudioRecorder::record() {
    if (recording_)
        return true;
    AudioSession& session = AudioSession::shared();
    if (!session.allowsRecording()) {
        ZPLOG_WARN("recorder: the audio session does not allow recording");
        return false;
    }
    if (!prepareToRecord())
        return false;
    // The sound is fetched once per recorder and heardAt_ is not reset, so a later span goes on
    // where the last one left off. The permission, however, is read again at each start.
    if (!heardLoaded_) {
        heard_ = Microphone::hear(PcmFormat{settings_.sampleRate, settings_.channels});
        heardLoaded_ = true;
    }
    hearing_ = heard_ && session.recordPermission() == RecordPermission::Granted;
    recording_ = true;
    spanStart_ = recorderClockNow();
    // The callback holds a bare this, so the timer does not keep the recorder alive.
    pace_ = RunLoop::main().scheduleTimer(kRecorderPaceSeconds, true, [this] { catchUp(); });
    return true;
}

void AudioRecorder::pause() {
    if (!recording_)
        return;
    // Must come before recording_ is cleared, since catchUp() does nothing when not recording and
    // the frames since the last tick would be missing.
    catchUp();
    recordedBefore_ += recorderClockNow() - spanStart_;
    recording_ = false;
    pace_.reset();
}

void AudioRecorder::stop() {
    if (!file_.isOpen())
        return;
    pause();
    bool whole = file_.close();
    recordedBefore_ = 0.0;
    written_ = 0;
    // The delegate may drop the last outside reference to the recorder; this one keeps it alive
    // until the call returns.
    auto keep = shared_from_this();
    if (auto delegate = delegate_.lock())
        delegate->audioRecorderDidFinishRecording(*this, whole);
}

double AudioRecorder::currentTime() const {
    if (!file_.isOpen())
        return 0.0;
    return recordedBefore_ + (recording_ ? recorderClockNow() - spanStart_ : 0.0);
}

void AudioRecorder::catchUp() {
    if (!recording_)
        return;
    // Counted from the total time rather than per tick, so rounding and late ticks do not add up.
    // At 8000 Hz, 0.05 s makes 400 frames due; if the next tick comes at 0.12 s, 960 are due and
    // 560 get written.
    auto due = static_cast<int64_t>(std::llround(currentTime() * settings_.sampleRate));
    if (due < written_ || due - written_ > kRecorderMaxCatchUpSeconds * settings_.sampleRate) {
        // The clock was replaced, or the loop stood still for long: the
        // recording carries on from now without the gap.
        spanStart_ = recorderClockNow() - (static_cast<double>(written_) / settings_.sampleRate - recordedBefore_);
        return;
    }
    if (due > written_)
        write(static_cast<size_t>(due - written_));
}

void AudioRecorder::write(size_t frames) {
    const auto channels = static_cast<size_t>(settings_.channels);
    // Zeroed first, so the block is silence when the microphone is not heard.
    block_.assign(frames * channels, 0);
    if (hearing_) {
        const size_t heardFrames = heard_->frames();
        for (size_t i = 0; i < frames; ++i) {
            std::copy_n(heard_->samples.begin() + static_cast<std::ptrdiff_t>(heardAt_ * channels), channels,
                        block_.begin() + static_cast<std::ptrdiff_t>(i * channels));
            heardAt_ = (heardAt_ + 1) % heardFrames;
        }
    }
    if (metering_) {
        for (size_t i = 0; i < block_.size(); ++i) {
            // Widened to 32 bits because the magnitude of -32768 does not fit in 16.
            int32_t v = block_[i];
            peakSince_[i % channels] = std::max(peakSince_[i % channels], std::abs(v));
            squaresSince_[i % channels] += static_cast<double>(v) * v;
        }
        // Counts frames, which is the number of samples each channel added to its own sum.
        countSince_ += static_cast<int64_t>(frames);
    }
    file_.write(block_.data(), block_.size());
    written_ += static_cast<int64_t>(frames);
}

void AudioRecorder::updateMeters() {
    if (!metering_)
        return;
    catchUp();
    // With nothing new the last readings stay, and the division below has no zero divisor.
    if (countSince_ == 0)
        return;
    for (size_t c = 0; c < peakDb_.size(); ++c) {
        peakDb_[c] = recorderDecibels(peakSince_[c]);
        averageDb_[c] = recorderDecibels(std::sqrt(squaresSince_[c] / static_cast<double>(countSince_)));
        peakSince_[c] = 0;
        squaresSince_[c] = 0.0;
    }
    countSince_ = 0;
}

float AudioRecorder::peakPower(int channel) const {
    if (!metering_ || channel < 0 || static_cast<size_t>(channel) >= peakDb_.size())
        return kRecorderSilenceDb;
    return peakDb_[static_cast<size_t>(channel)];
}

float AudioRecorder::averagePower(int channel) const {
    if (!metering_ || channel < 0 || static_cast<size_t>(channel) >= averageDb_.size())
        return kRecorderSilenceDb;
    return averageDb_[static_cast<size_t>(channel)];
}

} // namespace platform

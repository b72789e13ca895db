/*
 * Plays a decoded file as a series of spans, each an unbroken stretch of play from one starting
 * point. startSpan() notes the output frame, clock time, file offset and loops at which a span
 * begins; mixInto() works out samples from the frame numbers, while currentTime() and settle()
 * work out the position from the clock. A change of position or loops settles the old span before
 * starting a new one, and a timer calls finish() when the last loop ends.
 */
#include "AudioPlayer.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

double playerClockNow() { return RunLoop::main().clock().monotonicNow(); }

} // namespace

std::shared_ptr<AudioPlayer> AudioPlayer::create(const std::string& path, std::string* error) {
    auto audio = decodeAudioFile(path, PcmFormat{AudioOutput::kSampleRate, AudioOutput::kChannels}, error);
    if (!audio)
        return nullptr;
    return std::shared_ptr<AudioPlayer>(new AudioPlayer(path, std::move(*audio)));
}

AudioPlayer::~AudioPlayer() {
    if (playing_)
        AudioOutput::shared().remove(this);
}

bool AudioPlayer::play() {
    if (!playing_) {
        playing_ = true;
        startSpan();
    }
    return true;
}

void AudioPlayer::pause() {
    if (!playing_)
        return;
    // Removal renders what is due while the span is still intact, and settle() does nothing once
    // playing_ is false, so both come before the flag changes.
    AudioOutput::shared().remove(this);
    settle();
    playing_ = false;
    endTimer_.reset();
}

void AudioPlayer::stop() { pause(); }

double AudioPlayer::currentTime() const {
    if (!playing_)
        return position_;
    double d = duration();
    double at = position_ + (playerClockNow() - spanTime_);
    // With a 2 s file, position_ 0.5 and 4 s played, at is 4.5 and passes 2, which gives 0.5 s
    // into the third pass.
    double passes = std::floor(at / d);
    if (spanLoops_ >= 0 && passes > spanLoops_)
        return d; // the end is due; its timer has yet to run
    return at - passes * d;
}

void AudioPlayer::setCurrentTime(double seconds) {
    // The position this works out is overwritten next; the call matters for loopsLeft_, so that
    // loops already played are not played again.
    settle();
    position_ = std::clamp(seconds, 0.0, duration());
    if (playing_)
        startSpan();
}

void AudioPlayer::setNumberOfLoops(int loops) {
    settle();
    numberOfLoops_ = loops;
    loopsLeft_ = loops;
    if (playing_)
        startSpan();
}

// Read while mixing, so no new span is needed; frames due but not yet rendered get the new volume
// too.
void AudioPlayer::setVolume(float volume) { volume_ = std::clamp(volume, 0.0f, 1.0f); }

void AudioPlayer::settle() {
    if (!playing_)
        return;
    double d = duration();
    double at = position_ + (playerClockNow() - spanTime_);
    double passes = std::floor(at / d);
    if (spanLoops_ >= 0) {
        // The cap leaves the position at the end instead of wrapping it to 0: for 2 s and one
        // loop, at 4.0 gives 2 passes, capped to 1, and position 2.0.
        passes = std::min(passes, static_cast<double>(spanLoops_));
        loopsLeft_ = spanLoops_ - static_cast<int>(passes);
    }
    position_ = std::min(d, at - passes * d);
}

void AudioPlayer::startSpan() {
    AudioOutput& output = AudioOutput::shared();
    // Renders what is due under the span that ends here first.
    spanFrame_ = output.currentFrame();
    spanTime_ = playerClockNow();
    const auto frames = static_cast<int64_t>(audio_.frames());
    spanOffset_ = std::min(frames, static_cast<int64_t>(std::llround(position_ * AudioOutput::kSampleRate)));
    spanLoops_ = loopsLeft_;
    output.add(this);
    endTimer_.reset();
    if (spanLoops_ < 0)
        return; // for ever
    // With 88200 frames, one loop and offset 44100, this is (2 * 88200 - 44100) / 44100 = 3
    // seconds.
    double remaining = static_cast<double>((spanLoops_ + 1) * frames - spanOffset_) / AudioOutput::kSampleRate;
    // Held weakly, so a pending end timer does not keep the player alive.
    std::weak_ptr<AudioPlayer> weak = weak_from_this();
    endTimer_ = RunLoop::main().postAfter(remaining, [weak] {
        if (auto player = weak.lock())
            player->finish();
    });
}

void AudioPlayer::finish() {
    auto keep = shared_from_this();
    AudioOutput::shared().remove(this);
    // The state is back at the start before the delegate is told, so a play() from its callback
    // begins a fresh run.
    playing_ = false;
    position_ = 0.0;
    loopsLeft_ = numberOfLoops_;
    endTimer_.reset();
    if (auto delegate = delegate_.lock())
        delegate->audioPlayerDidFinishPlaying(*this, true);
}

void AudioPlayer::mixInto(int32_t* mix, int64_t first, size_t count) {
    const auto frames = static_cast<int64_t>(audio_.frames());
    const int16_t* samples = audio_.samples.data();
    for (size_t i = 0; i < count; ++i) {
        int64_t since = first + static_cast<int64_t>(i) - spanFrame_;
        if (since < 0)
            continue;
        int64_t at = spanOffset_ + since;
        // The output may render past the end before the timer runs. With 88200 frames and one
        // loop, frame 176400 falls in pass 2, and the rest of the mix is left as it was.
        if (spanLoops_ >= 0 && at / frames > spanLoops_)
            break;
        const int16_t* frame = samples + (at % frames) * AudioOutput::kChannels;
        int32_t* target = mix + i * AudioOutput::kChannels;
        for (int c = 0; c < AudioOutput::kChannels; ++c)
            target[c] += volume_ == 1.0f ? frame[c] : static_cast<int32_t>(std::lround(frame[c] * volume_));
    }
}

} // namespace platform

#include "LivePlayer.h"

#include "Log.h"
#include "Url.h"
#include "WorkerPool.h"

#include <algorithm>

namespace platform {

namespace {

// Pictures decoded ahead of the clock.
constexpr size_t kLivePicturesAhead = 8;
// Times closer than this are the same instant.
constexpr double kSameLiveInstant = 1e-6;

struct OpenedStream {
    std::shared_ptr<MediaDecoder> decoder;
    std::string error;
};

double liveClockNow() { return RunLoop::main().clock().monotonicNow(); }

} // namespace

std::shared_ptr<LivePlayer> LivePlayer::create() { return std::shared_ptr<LivePlayer>(new LivePlayer()); }

LivePlayer::~LivePlayer() {
    if (cancelled_) cancelled_->store(true);
}

int LivePlayer::startPlay(const std::string& address, PlayType) { return start(address, false); }

int LivePlayer::startPlayFileForTesting(const std::string& path) { return start(path, true); }

int LivePlayer::start(const std::string& input, bool file) {
    stopPlay();
    if (!file) {
        const auto url = Url::parse(input);
        const std::string scheme = url ? url->scheme() : std::string();
        if (scheme != "rtmp" && scheme != "rtmps" && scheme != "http" && scheme != "https") {
            ZPLOG_WARN("live player: refused an address that is not an rtmp, http or https one");
            return -1;
        }
    }
    playing_ = true;
    decoding_ = true;
    const unsigned generation = generation_;
    auto cancelled = cancelled_ = std::make_shared<std::atomic<bool>>(false);
    std::weak_ptr<LivePlayer> weak = weak_from_this();
    WorkerPool::shared().submit<OpenedStream>(
        [input, file, cancelled] {
            OpenedStream opened;
            opened.decoder = file ? MediaDecoder::open(input, &opened.error, cancelled)
                                  : MediaDecoder::openStream(input, &opened.error, cancelled);
            return opened;
        },
        [weak, generation](OpenedStream opened) {
            auto self = weak.lock();
            if (!self || self->generation_ != generation) return;
            self->decoding_ = false;
            if (!opened.decoder || !opened.decoder->info().hasVideo) {
                self->broke(opened.decoder ? "the stream has no picture" : opened.error);
                return;
            }
            self->decoder_ = std::move(opened.decoder);
            self->decoder_->decodeAudio(AudioOutput::kSampleRate, AudioOutput::kChannels);
            self->runDecoder();
        });
    return 0;
}

void LivePlayer::stopPlay() {
    ++generation_;
    if (cancelled_) cancelled_->store(true);
    cancelled_.reset();
    decoder_.reset();
    playing_ = decoding_ = inputEnded_ = begun_ = false;
    inputError_.clear();
    queued_.clear();
    timer_.reset();
    sound_.stop();
    if (shown_) show(nullptr);
}

std::shared_ptr<void> LivePlayer::observePictures(std::function<void(const ImageRef&)> observer) {
    return observers_.observe(std::move(observer));
}

void LivePlayer::show(ImageRef picture) {
    shown_ = std::move(picture);
    observers_.notify(shown_);
}

void LivePlayer::report(int event, const std::string& message) {
    if (delegate_.onPlayEvent) delegate_.onPlayEvent(event, {{kEventMessage, message}});
}

void LivePlayer::broke(const std::string& message) {
    ZPLOG_WARN("live player: the stream broke off: {}", message);
    playing_ = false;
    timer_.reset();
    sound_.stop();
    if (cancelled_) cancelled_->store(true);
    decoder_.reset();
    report(kNetworkDisconnect, message);
}

void LivePlayer::update() {
    timer_.reset();
    if (!playing_) return;
    const unsigned generation = generation_;
    ImageRef due;
    bool first = false;
    if (!begun_ && !queued_.empty()) {
        firstFrameTime_ = queued_.front().time;
        firstClock_ = liveClockNow();
        due = std::move(queued_.front().image);
        queued_.pop_front();
        begun_ = first = true;
        sound_.start(firstFrameTime_, AudioOutput::shared().currentFrame());
    }
    const double position = firstFrameTime_ + (liveClockNow() - firstClock_);
    while (begun_ && !queued_.empty() && queued_.front().time <= position + kSameLiveInstant) {
        due = std::move(queued_.front().image);
        queued_.pop_front();
    }
    if (due) show(std::move(due));
    if (generation != generation_) return; // an observer stopped the player
    if (first) report(kPlayBegin, "playback began");
    if (generation != generation_) return;
    if (queued_.empty() && inputEnded_) {
        if (!inputError_.empty()) {
            broke(inputError_);
            return;
        }
        playing_ = false;
        report(kPlayEnd, "the stream ended");
        return;
    }
    if (!decoding_ && decoder_ && !inputEnded_ && queued_.size() < kLivePicturesAhead) runDecoder();
    if (queued_.empty()) return; // the decoder's next pictures call again
    std::weak_ptr<LivePlayer> weak = weak_from_this();
    timer_ = RunLoop::main().postAfter(std::max(0.0, queued_.front().time - position), [weak] {
        if (auto self = weak.lock()) self->update();
    });
}

void LivePlayer::runDecoder() {
    decoding_ = true;
    // The first picture comes back alone, at once.
    const size_t wanted = begun_ ? kLivePicturesAhead - std::min(queued_.size(), kLivePicturesAhead - 1) : 1;
    auto decoder = decoder_;
    const unsigned generation = generation_;
    std::weak_ptr<LivePlayer> weak = weak_from_this();
    WorkerPool::shared().submit<Batch>(
        [decoder, wanted] {
            Batch batch;
            while (batch.frames.size() < wanted) {
                auto frame = decoder->nextFrame();
                if (!frame) {
                    batch.ended = true;
                    batch.error = decoder->error();
                    break;
                }
                batch.frames.push_back(std::move(*frame));
            }
            batch.sound = decoder->takeAudio();
            return batch;
        },
        [weak, generation](Batch batch) {
            auto self = weak.lock();
            if (!self || self->generation_ != generation) return; // stopped meanwhile
            self->decoding_ = false;
            self->sound_.add(std::move(batch.sound));
            for (auto& frame : batch.frames) self->queued_.push_back(std::move(frame));
            self->inputEnded_ = batch.ended;
            self->inputError_ = std::move(batch.error);
            self->update();
        });
}

void LivePlayer::Sound::start(double streamTime, int64_t frame) {
    origin_ = frame - static_cast<int64_t>(streamTime * AudioOutput::kSampleRate);
    sounding_ = true;
    AudioOutput::shared().add(this);
}

void LivePlayer::Sound::stop() {
    if (sounding_) AudioOutput::shared().remove(this);
    sounding_ = false;
    queued_.clear();
}

void LivePlayer::Sound::add(std::vector<AudioSamples> stretches) {
    for (auto& stretch : stretches) queued_.push_back(std::move(stretch));
}

void LivePlayer::Sound::mixInto(int32_t* mix, int64_t first, size_t count) {
    constexpr int kChannels = AudioOutput::kChannels;
    const int64_t end = first + static_cast<int64_t>(count);
    while (!queued_.empty()) {
        const AudioSamples& stretch = queued_.front();
        const int64_t start = origin_ + static_cast<int64_t>(stretch.time * AudioOutput::kSampleRate);
        const int64_t stop = start + static_cast<int64_t>(stretch.samples.size() / kChannels);
        for (int64_t f = std::max(start, first); f < std::min(stop, end); ++f)
            for (int c = 0; c < kChannels; ++c)
                mix[(f - first) * kChannels + c] += stretch.samples[size_t((f - start) * kChannels + c)];
        if (stop > end) break; // the rest sounds later
        queued_.pop_front();
    }
}

} // namespace platform

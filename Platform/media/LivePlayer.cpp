/*
 * Plays live streams and videos on demand: the worker pool opens and decodes the input, and its
 * callbacks fill a queue of timed pictures that update() shows as a clock, set at the first
 * picture, reaches them. Sound has a queue of its own, lined up with that clock by output frame.
 * decoding_ marks work under way on the decoder, and update() asks for the next batch. stopPlay()
 * raises generation_, by which late callbacks, and update() after calling out to observers or the
 * delegate, see that their playback is over.
 */
#include "LivePlayer.h"

#include "Log.h"
#include "Url.h"
#include "WorkerPool.h"

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

// Pictures decoded ahead of the clock.
constexpr size_t kLivePicturesAhead = 8;
// Times closer than this are the same instant.
constexpr double kSameLiveInstant = 1e-6;

// What the worker hands back from opening or rewinding. After a rewind, no decoder and no error
// together mean that the seek worked and the present decoder stays.
struct OpenedStream {
    std::shared_ptr<MediaDecoder> decoder;
    std::string error;
};

double liveClockNow() { return RunLoop::main().clock().monotonicNow(); }

// One level for all players. It gates the log lines alone; events reach the delegate whatever it
// is.
std::atomic<int> livePlayerLogLevel{LivePlayer::kLogLevelAll};

bool livePlayerLogs() { return livePlayerLogLevel.load() < LivePlayer::kLogLevelNone; }

// A video on demand's input: an http or https address, a "file://" URL or
// an absolute path.
bool livePlayerVodInput(const std::string& input) {
    // A bare path has no scheme to check, so it is accepted before the parse.
    if (!input.empty() && input.front() == '/') return true;
    const auto url = Url::parse(input);
    const std::string scheme = url ? url->scheme() : std::string();
    return scheme == "http" || scheme == "https" || scheme == "file";
}

// Three decimals: 12.3456 becomes "12.346".
std::string livePlayerSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

} // namespace

void LivePlayer::setLogLevel(int level) { livePlayerLogLevel.store(level); }

std::shared_ptr<LivePlayer> LivePlayer::create() { return std::shared_ptr<LivePlayer>(new LivePlayer()); }

LivePlayer::~LivePlayer() {
    // Tells an opening still under way to give up. Its callback holds a weak pointer and so finds
    // no player.
    if (cancelled_) cancelled_->store(true);
}

int LivePlayer::startPlay(const std::string& address, PlayType type) {
    if (type == PlayType::Vod) {
        if (!livePlayerVodInput(address)) {
            // A refused video also ends what was playing, just as start() does before it refuses a
            // live address.
            stopPlay();
            if (livePlayerLogs()) ZPLOG_WARN("live player: refused a video that is not an http(s) address or a path");
            return -1;
        }
        return start(address, true, true);
    }
    return start(address, false, false);
}

// Reads a file but plays it by the live rules: no progress events, no loop and no loading watch.
int LivePlayer::startPlayFileForTesting(const std::string& path) { return start(path, true, false); }

// Returns 0 once the opening is queued, not once it has worked; a failure to open arrives later
// through broke(). `file` picks the way of opening and skips the scheme check, while `vod` picks
// the playback rules in update().
int LivePlayer::start(const std::string& input, bool file, bool vod) {
    stopPlay();
    if (!file) {
        const auto url = Url::parse(input);
        const std::string scheme = url ? url->scheme() : std::string();
        if (scheme != "rtmp" && scheme != "rtmps" && scheme != "http" && scheme != "https") {
            if (livePlayerLogs()) ZPLOG_WARN("live player: refused an address that is not an rtmp, http or https one");
            return -1;
        }
    }
    input_ = input;
    file_ = file;
    vod_ = vod;
    playing_ = true;
    decoding_ = true;
    // Read after stopPlay() has raised it, so the callback below matches this playback and no
    // earlier one.
    const unsigned generation = generation_;
    // A new flag for each playback: the old one stays set for work that still holds it.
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
            // Asked for before the first batch, so that the sound comes in the rate and channel
            // count mixInto() reckons with.
            self->decoder_->decodeAudio(AudioOutput::kSampleRate, AudioOutput::kChannels);
            self->runDecoder();
        });
    return 0;
}

void LivePlayer::stopPlay() {
    // From here on, callbacks of the old playback fail their generation check and leave the new
    // state alone.
    ++generation_;
    if (cancelled_) cancelled_->store(true);
    cancelled_.reset();
    decoder_.reset();
    playing_ = decoding_ = inputEnded_ = begun_ = false;
    paused_ = starved_ = loading_ = false;
    lastShown_ = 0;
    inputError_.clear();
    queued_.clear();
    timer_.reset();
    loadingTimer_.reset();
    sound_.stop();
    // Comes last, so that observers told of the null picture meet a player already cleared.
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

void LivePlayer::reportProgress(double time) {
    if (!delegate_.onPlayEvent) return;
    // Without a decoder the duration goes out as "0.000".
    const double duration = decoder_ ? decoder_->info().duration : 0;
    delegate_.onPlayEvent(kPlayProgress, {{kEventMessage, "progress"},
                                          {kEventProgress, livePlayerSeconds(time)},
                                          {kEventDuration, livePlayerSeconds(duration)}});
}

// Ends playback after a failure. Unlike stopPlay() it leaves the last picture showing. The event
// goes out last, when the state is settled, since the delegate may start another playback from it.
void LivePlayer::broke(const std::string& message) {
    if (livePlayerLogs()) ZPLOG_WARN("live player: the stream broke off: {}", message);
    playing_ = paused_ = false;
    timer_.reset();
    loadingTimer_.reset();
    sound_.stop();
    if (cancelled_) cancelled_->store(true);
    decoder_.reset();
    report(kNetworkDisconnect, message);
}

// Stream time now: a first picture at 10.0 shown 2.5 seconds ago gives 12.5. It has meaning once
// begun_ is set.
double LivePlayer::position() const { return firstFrameTime_ + (liveClockNow() - firstClock_); }

// A batch being decoded still joins the queue during a pause, but update() returns before showing
// it.
bool LivePlayer::pause() {
    if (!playing_ || paused_) return false;
    pausedAt_ = begun_ ? position() : 0;
    paused_ = true;
    timer_.reset();
    loadingTimer_.reset();
    sound_.pause();
    return true;
}

// Sets the clock anew from where it stood: paused at 12.5 for a minute, the video goes on at 12.5,
// not 72.5. The sound's origin moves along with it. If no picture had come before the pause,
// update() sets the clock with the first one.
bool LivePlayer::resume() {
    if (!paused_) return false;
    paused_ = false;
    if (begun_) {
        firstFrameTime_ = pausedAt_;
        firstClock_ = liveClockNow();
        sound_.start(firstFrameTime_, AudioOutput::shared().currentFrame());
    }
    update();
    return true;
}

// `due` is the stream time at which the missing picture was expected. If it is 5.0 and the
// position is already 5.2, the wait is 0.2 seconds shorter than kLoadingAfterSeconds. Further
// calls do nothing while a timer runs or loading has been reported.
void LivePlayer::watchForLoading(double due) {
    if (loadingTimer_ || loading_) return;
    std::weak_ptr<LivePlayer> weak = weak_from_this();
    loadingTimer_ = RunLoop::main().postAfter(std::max(0.0, due + kLoadingAfterSeconds - position()), [weak] {
        auto self = weak.lock();
        if (!self) return;
        // Cleared so that a later shortage can set a new timer.
        self->loadingTimer_.reset();
        if (!self->playing_ || self->paused_ || !self->starved_ || self->loading_) return;
        self->loading_ = true;
        self->report(kPlayLoading, "waiting for pictures");
    });
}

// One turn of playback, run by the timer, by each decoded batch and by resume(). The order
// matters: set or shift the clock, show what is due, report it, and then either end, ask for more
// pictures or set the next timer.
void LivePlayer::update() {
    timer_.reset();
    if (!playing_ || paused_) return;
    const unsigned generation = generation_;
    ImageRef due;
    bool first = false;
    // The first picture sets the clock, so the time spent opening does not count, and a stream
    // whose times begin at 3600 starts at once.
    if (!begun_ && !queued_.empty()) {
        firstFrameTime_ = queued_.front().time;
        firstClock_ = liveClockNow();
        lastShown_ = firstFrameTime_;
        due = std::move(queued_.front().image);
        queued_.pop_front();
        begun_ = first = true;
        sound_.start(firstFrameTime_, AudioOutput::shared().currentFrame());
    } else if (vod_ && starved_ && !queued_.empty() && queued_.front().time < position()) {
        // The pictures came late: the video goes on from where it stood.
        firstFrameTime_ = queued_.front().time;
        // If the queue resumes at 8.0 while the clock says 11.0, the clock goes back to 8.0;
        // otherwise three seconds of pictures would be skipped. A live stream is not shifted and
        // skips ahead to catch up.
        firstClock_ = liveClockNow();
        sound_.start(firstFrameTime_, AudioOutput::shared().currentFrame());
    }
    if (!queued_.empty()) {
        starved_ = false;
        loadingTimer_.reset();
    }
    const double now = position();
    // Of several pictures due, the latest is shown and the others are dropped. With 1.00, 1.04 and
    // 1.08 queued and the clock at 1.05, 1.04 is shown and 1.08 waits.
    while (begun_ && !queued_.empty() && queued_.front().time <= now + kSameLiveInstant) {
        lastShown_ = queued_.front().time;
        due = std::move(queued_.front().image);
        queued_.pop_front();
    }
    // Noted before the picture is moved away, for the events below.
    const bool shown = static_cast<bool>(due);
    if (due) show(std::move(due));
    if (generation != generation_) return; // an observer stopped the player
    // The same event marks the first picture, the first after a rewind, and the one that ends a
    // reported loading.
    if (first || (shown && loading_)) {
        loading_ = false;
        report(kPlayBegin, "playback began");
    }
    if (generation != generation_) return;
    if (shown && vod_) reportProgress(lastShown_);
    if (generation != generation_) return;
    // An unknown frame rate makes the interval 0, so the last picture gets no extra time.
    const double frameRate = decoder_ ? decoder_->info().frameRate : 0;
    const double interval = frameRate > 0 ? 1 / frameRate : 0;
    // The end, or an error, takes effect once the queue is empty, so pictures decoded before a
    // break are still shown.
    if (queued_.empty() && inputEnded_) {
        if (!inputError_.empty()) {
            broke(inputError_);
            return;
        }
        if (vod_ && now + kSameLiveInstant < lastShown_ + interval) {
            // The last picture stays for its time.
            std::weak_ptr<LivePlayer> weak = weak_from_this();
            // At 25 pictures a second, a last picture at 9.96 stays until 10.00, and then update()
            // comes back here to end the video.
            timer_ = RunLoop::main().postAfter(lastShown_ + interval - now, [weak] {
                if (auto self = weak.lock()) self->update();
            });
            return;
        }
        if (vod_) {
            const double duration = decoder_ ? decoder_->info().duration : 0;
            // The larger of the two, so the final progress is not behind the last picture when the
            // stated duration is 0 or too short.
            reportProgress(std::max(duration, lastShown_));
            if (generation != generation_) return;
        }
        // Cleared before the event, so the delegate sees a player that has finished. A looping
        // video stays playing, and the check after the event notices if the delegate stopped it.
        if (!(vod_ && loop_)) playing_ = false;
        report(kPlayEnd, "the stream ended");
        if (generation != generation_ || !playing_) return;
        rewind();
        return;
    }
    // decoding_ keeps two batches from reading the one decoder at the same time.
    if (!decoding_ && decoder_ && !inputEnded_ && queued_.size() < kLivePicturesAhead) runDecoder();
    if (queued_.empty()) {
        // The decoder's next pictures call again.
        if (vod_ && begun_) {
            starved_ = true;
            watchForLoading(lastShown_ + interval);
        }
        return;
    }
    std::weak_ptr<LivePlayer> weak = weak_from_this();
    timer_ = RunLoop::main().postAfter(std::max(0.0, queued_.front().time - now), [weak] {
        if (auto self = weak.lock()) self->update();
    });
}

// Starts a looping video over. The generation and the cancel flag stay, so stopPlay() can still
// void the work. decoding_ keeps update() from starting a batch during the seek, and clearing
// begun_ lets the first new picture set the clock.
void LivePlayer::rewind() {
    sound_.stop();
    begun_ = inputEnded_ = starved_ = false;
    inputError_.clear();
    queued_.clear();
    decoding_ = true;
    const unsigned generation = generation_;
    auto decoder = decoder_;
    auto cancelled = cancelled_;
    const std::string input = input_;
    std::weak_ptr<LivePlayer> weak = weak_from_this();
    WorkerPool::shared().submit<OpenedStream>(
        [decoder, input, cancelled] {
            OpenedStream opened;
            // A tiny step past the start makes the decoder move back even
            // when it never moved before.
            if (decoder && decoder->seek(1e-6)) return opened;
            // An input that cannot move opens again.
            opened.decoder = MediaDecoder::open(input, &opened.error, cancelled);
            // The callback takes an empty error for a seek that worked, so a failure needs some
            // text.
            if (!opened.decoder && opened.error.empty()) opened.error = "the video cannot start again";
            return opened;
        },
        [weak, generation](OpenedStream opened) {
            auto self = weak.lock();
            if (!self || self->generation_ != generation) return;
            self->decoding_ = false;
            if (opened.decoder) {
                self->decoder_ = std::move(opened.decoder);
                self->decoder_->decodeAudio(AudioOutput::kSampleRate, AudioOutput::kChannels);
            } else if (!opened.error.empty()) {
                self->broke(opened.error);
                return;
            }
            self->runDecoder();
        });
}

// Called with no other batch under way. Once begun it asks for what the queue lacks: with 3
// pictures waiting, 8 - 3 = 5, and at least one.
void LivePlayer::runDecoder() {
    decoding_ = true;
    // The first picture comes back alone, at once.
    const size_t wanted = begun_ ? kLivePicturesAhead - std::min(queued_.size(), kLivePicturesAhead - 1) : 1;
    // The worker's own reference keeps the decoder alive if stopPlay() lets go of it in the middle
    // of a batch.
    auto decoder = decoder_;
    const unsigned generation = generation_;
    std::weak_ptr<LivePlayer> weak = weak_from_this();
    WorkerPool::shared().submit<Batch>(
        [decoder, wanted] {
            Batch batch;
            while (batch.frames.size() < wanted) {
                auto frame = decoder->nextFrame();
                if (!frame) {
                    // Pictures read before the end or error still go back with the batch.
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
            // Added before update(), which may start the sound with the first picture and should
            // find its samples waiting.
            self->sound_.add(std::move(batch.sound));
            for (auto& frame : batch.frames) self->queued_.push_back(std::move(frame));
            self->inputEnded_ = batch.ended;
            self->inputError_ = std::move(batch.error);
            self->update();
        });
}

// Ties `streamTime` to output frame `frame`. At a rate of 48000, time 2.0 at frame 100000 puts the
// origin, where time 0 would lie, at frame 4000. While already sounding, this moves the origin
// without adding the source again.
void LivePlayer::Sound::start(double streamTime, int64_t frame) {
    origin_ = frame - static_cast<int64_t>(streamTime * AudioOutput::kSampleRate);
    if (!sounding_) AudioOutput::shared().add(this);
    sounding_ = true;
}

// Keeps the queued samples for resume(), whereas stop() drops them.
void LivePlayer::Sound::pause() {
    if (sounding_) AudioOutput::shared().remove(this);
    sounding_ = false;
}

void LivePlayer::Sound::stop() {
    if (sounding_) AudioOutput::shared().remove(this);
    sounding_ = false;
    queued_.clear();
}

void LivePlayer::Sound::add(std::vector<AudioSamples> stretches) {
    for (auto& stretch : stretches) queued_.push_back(std::move(stretch));
}

// Adds its samples to what `mix` holds for output frames first to first + count - 1. For frames
// 1000 to 1511, a stretch covering 1400 to 2423 fills 1400 to 1511 and stays queued for the next
// call. A stretch that ends before the window adds nothing and is dropped. Stretches are expected
// in time order, as the loop stops at the first that reaches past the window.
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

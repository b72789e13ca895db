/*
 * Runs a video against the main loop's clock while a worker decodes ahead into a queue. open hands
 * the input to the worker pool, and its completion makes the player ready and calls update, the
 * step that playback keeps returning to: it shows the due picture, asks runDecoder for more when
 * the queue is short, and sets a timer for the next change. Position is an anchor plus the clock
 * time since, so play, pause and seek work by moving the anchor. The generation number tells
 * completions whether an open, seek or close has overtaken them.
 */
#include "VideoPlayer.h"

#include "WorkerPool.h"

#include <algorithm>

namespace platform {

namespace {

// Pictures decoded ahead of the position.
constexpr size_t kPicturesAhead = 8;
// Positions closer than this are the same instant.
constexpr double kSamePosition = 1e-6;

struct OpenedInput {
    std::shared_ptr<MediaDecoder> decoder;
    std::string error;
};

double loopNow() { return RunLoop::main().clock().monotonicNow(); }

} // namespace

std::shared_ptr<VideoPlayer> VideoPlayer::create() { return std::shared_ptr<VideoPlayer>(new VideoPlayer()); }

VideoPlayer::~VideoPlayer() {
    // Signals an open still running on a worker to give up; its completion then finds the weak
    // pointer empty.
    if (cancelled_) cancelled_->store(true);
}

void VideoPlayer::open(const std::string& pathOrUrl) {
    close();
    source_ = pathOrUrl;
    const unsigned generation = generation_;
    // Each open has a flag of its own, so cancelling an old one cannot stop the new.
    auto cancelled = cancelled_ = std::make_shared<std::atomic<bool>>(false);
    decoding_ = true;
    std::weak_ptr<VideoPlayer> weak = weak_from_this();
    WorkerPool::shared().submit<OpenedInput>(
        [pathOrUrl, cancelled] {
            OpenedInput opened;
            opened.decoder = MediaDecoder::open(pathOrUrl, &opened.error, cancelled);
            return opened;
        },
        [weak, generation](OpenedInput opened) {
            auto self = weak.lock();
            // A stale result leaves decoding_ alone, since by now it may describe a newer open.
            if (!self || self->generation_ != generation) return;
            self->decoding_ = false;
            if (!opened.decoder) {
                self->status_ = Status::Failed;
                self->error_ = opened.error;
            } else {
                self->decoder_ = std::move(opened.decoder);
                self->info_ = self->decoder_->info();
                self->status_ = Status::ReadyToPlay;
            }
            if (self->delegate_.statusChanged) self->delegate_.statusChanged(self->status_);
            // The delegate may have closed the player or opened another input during the call.
            if (self->generation_ != generation || self->status_ != Status::ReadyToPlay) return;
            if (self->wantsPlay_) self->startClock();
            self->update();
        });
}

void VideoPlayer::close() {
    ++generation_;
    if (cancelled_) cancelled_->store(true);
    cancelled_.reset();
    decoder_.reset();
    decoding_ = false;
    seekTo_.reset();
    queued_.clear();
    inputEnded_ = false;
    lastFrameTime_ = -1;
    awaitingFirst_ = true;
    status_ = Status::Unknown;
    error_.clear();
    info_ = {};
    wantsPlay_ = playing_ = atEnd_ = false;
    anchorPosition_ = 0;
    timer_.reset();
    // Comes last because observers run inside show and must find the player already closed.
    if (shown_.image) show({});
}

void VideoPlayer::play() {
    wantsPlay_ = true;
    if (status_ == Status::ReadyToPlay) startClock();
}

void VideoPlayer::startClock() {
    if (playing_ || atEnd_) return;
    anchorClock_ = loopNow();
    playing_ = true;
    update();
}

void VideoPlayer::pause() {
    wantsPlay_ = false;
    if (!playing_) return;
    // Read before playing_ goes false, because currentTime then returns the anchor itself.
    anchorPosition_ = currentTime();
    playing_ = false;
    timer_.reset();
}

void VideoPlayer::seek(double seconds) {
    if (status_ != Status::ReadyToPlay) return;
    seconds = std::max(0.0, seconds);
    if (info_.duration > 0) seconds = std::min(seconds, info_.duration);
    ++generation_;
    queued_.clear();
    inputEnded_ = false;
    lastFrameTime_ = -1;
    awaitingFirst_ = true;
    atEnd_ = false;
    anchorPosition_ = seconds;
    anchorClock_ = loopNow();
    // A busy worker keeps the decoder, so the target waits for its completion; a second seek
    // meanwhile overwrites it and only the last is carried out.
    if (decoding_)
        seekTo_ = seconds;
    else
        runDecoder(seconds);
    update();
}

double VideoPlayer::currentTime() const {
    if (!playing_) return anchorPosition_;
    const double position = anchorPosition_ + (loopNow() - anchorClock_);
    return endIsKnown() ? std::min(position, endTime()) : position;
}

// Without a stated duration, the end is known once the decoder has run out and the queue is empty.
bool VideoPlayer::endIsKnown() const { return info_.duration > 0 || (inputEnded_ && queued_.empty()); }

double VideoPlayer::endTime() const {
    if (info_.duration > 0) return info_.duration;
    if (lastFrameTime_ < 0) return anchorPosition_;
    // The last picture stays up for one frame: at 25 frames a second, a last time of 9.96 gives an
    // end of 10.0.
    return lastFrameTime_ + (info_.frameRate > 0 ? 1 / info_.frameRate : 0);
}

std::shared_ptr<void> VideoPlayer::observePictures(std::function<void(const ImageRef&)> observer) {
    return observers_.observe(std::move(observer));
}

void VideoPlayer::show(VideoFrame frame) {
    shown_ = std::move(frame);
    observers_.notify(shown_.image);
}

void VideoPlayer::update() {
    timer_.reset();
    if (status_ != Status::ReadyToPlay) return;
    const double position = currentTime();
    std::optional<VideoFrame> due;
    // Overdue pictures are skipped and only the last due one is shown: at position 0.10 with 0.04,
    // 0.08 and 0.12 queued, 0.08 is shown and, while playing, the timer is set for 0.02 s.
    while (!queued_.empty() && (awaitingFirst_ || queued_.front().time <= position + kSamePosition)) {
        due = std::move(queued_.front());
        queued_.pop_front();
        awaitingFirst_ = false;
    }
    const unsigned generation = generation_;
    if (due) show(std::move(*due));
    if (generation != generation_) return; // an observer moved the player
    if (!decoding_ && decoder_ && !inputEnded_ && queued_.size() < kPicturesAhead) runDecoder(std::nullopt);
    if (!playing_) return;
    if (endIsKnown() && position >= endTime() - kSamePosition) {
        finish();
        return;
    }
    std::optional<double> next;
    if (!queued_.empty())
        next = queued_.front().time;
    else if (endIsKnown())
        next = endTime();
    if (!next) return; // the decoder's next pictures call again
    std::weak_ptr<VideoPlayer> weak = weak_from_this();
    timer_ = RunLoop::main().postAfter(std::max(0.0, *next - position), [weak] {
        if (auto self = weak.lock()) self->update();
    });
}

void VideoPlayer::finish() {
    // The state is settled before the delegate is called, so the delegate may seek and play again
    // from inside.
    anchorPosition_ = endTime();
    playing_ = false;
    wantsPlay_ = false;
    atEnd_ = true;
    timer_.reset();
    if (delegate_.playedToEnd) delegate_.playedToEnd();
}

void VideoPlayer::runDecoder(std::optional<double> seekTo) {
    // Marks the decoder as lent out: until the completion clears decoding_, no second job may
    // touch it.
    decoding_ = true;
    seekTo_.reset();
    // The first picture after an open or a seek comes back alone, at once.
    const size_t wanted = awaitingFirst_ ? 1 : kPicturesAhead - std::min(queued_.size(), kPicturesAhead - 1);
    auto decoder = decoder_;
    const unsigned generation = generation_;
    std::weak_ptr<VideoPlayer> weak = weak_from_this();
    WorkerPool::shared().submit<Batch>(
        [decoder, seekTo, wanted] {
            Batch batch;
            if (seekTo && !decoder->seek(*seekTo)) {
                batch.ended = true;
                return batch;
            }
            // Fills the queue back to eight: with three pictures waiting, wanted is five.
            while (batch.frames.size() < wanted) {
                auto frame = decoder->nextFrame();
                if (!frame) {
                    batch.ended = true;
                    break;
                }
                batch.frames.push_back(std::move(*frame));
            }
            return batch;
        },
        [weak, decoder, generation](Batch batch) {
            auto self = weak.lock();
            if (!self || self->decoder_ != decoder) return; // closed meanwhile
            self->decoding_ = false;
            // After a seek these pictures are from the old place and are dropped, but the decoder
            // is free again and the waiting seek can run.
            if (generation == self->generation_) {
                for (auto& frame : batch.frames) {
                    self->lastFrameTime_ = std::max(self->lastFrameTime_, frame.time);
                    self->queued_.push_back(std::move(frame));
                }
                self->inputEnded_ = self->inputEnded_ || batch.ended;
            }
            if (self->seekTo_)
                self->runDecoder(self->seekTo_);
            else
                self->update();
        });
}

} // namespace platform

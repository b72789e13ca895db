#pragma once

#include "Geometry.h"
#include "MediaDecoder.h"
#include "PictureObservers.h"
#include "RunLoop.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Plays one video (or sound file) through MediaDecoder: a file path, a file
// URL or an http(s) address. Opening and decoding run on the worker pool;
// everything the player reports and shows happens on the main loop.
//
// Playback follows the main loop's clock (a manual clock in tests): while
// playing, the position moves with the clock, and the picture due at
// position t is the last one whose time is not after t. A picture decoded
// late is shown as soon as it is there, unless a later one is already due.
// At the end the player stops at the duration and says so; play() then does
// nothing until a seek moves it back. Sound is not played.
class VideoPlayer : public std::enable_shared_from_this<VideoPlayer> {
public:
    enum class Status { Unknown, ReadyToPlay, Failed };

    // Hooks the caller sets; each runs on the main loop.
    struct Delegate {
        // Once per open(): ready (duration and size known) or failed.
        std::function<void(Status)> statusChanged;
        // The position reached the end.
        std::function<void()> playedToEnd;
    };

    static std::shared_ptr<VideoPlayer> create();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    void setDelegate(Delegate delegate) { delegate_ = std::move(delegate); }

    // Starts reading the input, replacing what was open; the status goes
    // back to Unknown until the delegate hears the outcome.
    void open(const std::string& pathOrUrl);
    // Stops and lets go of the input (the status becomes Unknown).
    void close();
    const std::string& source() const { return source_; }

    Status status() const { return status_; }
    // Why the input failed; empty otherwise.
    const std::string& error() const { return error_; }
    // Known once ready (0 before, and for inputs that do not say).
    double duration() const { return info_.duration; }
    bool hasVideo() const { return info_.hasVideo; }
    // The picture's size in pixels as shown (0 x 0 before ready or without
    // a picture).
    Size presentationSize() const { return {double(info_.width), double(info_.height)}; }
    double frameRate() const { return info_.frameRate; }

    // Playback asked for before the input is ready starts once it is.
    void play();
    void pause();
    bool isPlaying() const { return playing_; }
    // Moves to `seconds` (kept within 0 and the duration); a playing player
    // goes on from there. Nothing before the input is ready.
    void seek(double seconds);
    // Seconds from the start.
    double currentTime() const;

    // The picture shown now (null before the first), and its time.
    ImageRef currentPicture() const { return shown_.image; }
    double currentPictureTime() const { return shown_.time; }
    // `observer` gets each new picture shown while the returned token
    // lives.
    std::shared_ptr<void> observePictures(std::function<void(const ImageRef&)> observer);

private:
    struct Batch {
        std::vector<VideoFrame> frames;
        bool ended = false;
    };
    VideoPlayer() = default;

    double endTime() const;
    bool endIsKnown() const;
    void update();
    void show(VideoFrame frame);
    void finish();
    // Hands the decoder to a worker (seeking first when asked) for the next
    // pictures.
    void runDecoder(std::optional<double> seekTo);
    void startClock();

    Delegate delegate_;
    std::string source_;
    Status status_ = Status::Unknown;
    std::string error_;
    MediaInfo info_;

    std::shared_ptr<MediaDecoder> decoder_;
    std::shared_ptr<std::atomic<bool>> cancelled_;
    // Bumped by every open, seek and close: results of earlier work are
    // dropped.
    unsigned generation_ = 0;
    bool decoding_ = false;        // a worker has the decoder
    std::optional<double> seekTo_; // asked for while it had
    std::deque<VideoFrame> queued_;
    bool inputEnded_ = false;
    double lastFrameTime_ = -1;
    // The next picture is the first since the open or the seek: shown
    // whatever its time.
    bool awaitingFirst_ = true;

    bool wantsPlay_ = false;
    bool playing_ = false;
    bool atEnd_ = false;
    double anchorPosition_ = 0; // the position at anchorClock_
    double anchorClock_ = 0;
    TimerToken timer_;

    VideoFrame shown_;
    PictureObservers observers_;
};

} // namespace platform

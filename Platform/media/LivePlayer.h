#pragma once

#include "AudioOutput.h"
#include "MediaDecoder.h"
#include "PictureObservers.h"
#include "RunLoop.h"

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Plays a live stream: an rtmp, http(s) (FLV) or HLS address, read by
// MediaDecoder::openStream, so an address never reads a file or chains a
// protocol. Opening and decoding run on the worker pool; the pictures are
// shown on the main loop's clock (a manual one in tests), the first as soon
// as it is decoded and each later one when the clock has moved on from the
// first as far as its time in the stream; the sound goes to AudioOutput
// on the same timeline (a stretch at stream time t sounds when the pictures
// reach t). Events go to the delegate on the
// main loop.
//
// A video on demand (PlayType::Vod: an http(s) address or a local file)
// plays the same way and also reports its progress with each picture shown,
// says when the decoder starved (the clock reached a picture it had not
// decoded yet: its time stands still until the pictures come, then
// playback begins again from there), can pause and resume, and with
// setLoop(true) starts again after each end.
class LivePlayer : public std::enable_shared_from_this<LivePlayer> {
public:
    // How startPlay() reads its address.
    enum class PlayType {
        LiveStream = 0, // rtmp, http(s) or HLS
        Vod = 1,        // a video file: an http(s) address or a local path
    };

    // Event codes the delegate hears.
    static constexpr int kPlayBegin = 2004;    // the first picture is shown (again after loading or a loop)
    static constexpr int kPlayProgress = 2005; // a video on demand showed a picture
    static constexpr int kPlayEnd = 2006;      // the stream ended (once per end when looping)
    static constexpr int kPlayLoading = 2007;  // a video on demand waits for its pictures
    static constexpr int kNetworkDisconnect = -2301; // the stream cannot be read or broke off
    // The parameter naming what happened, in words.
    static constexpr const char* kEventMessage = "EVT_MSG";
    // kPlayProgress's parameters: the time of the picture shown and the
    // video's length, seconds as decimal text.
    static constexpr const char* kEventProgress = "EVT_PLAY_PROGRESS";
    static constexpr const char* kEventDuration = "EVT_PLAY_DURATION";
    // A video on demand's pictures late by this much of the clock report
    // kPlayLoading.
    static constexpr double kLoadingAfterSeconds = 0.3;

    // The players' own log lines: kLogLevelAll writes them, kLogLevelNone
    // (the highest level) none. Process-wide.
    static constexpr int kLogLevelAll = 0;
    static constexpr int kLogLevelNone = 6;
    static void setLogLevel(int level);

    struct Delegate {
        // Each event with its parameters, on the main loop.
        std::function<void(int event, const std::map<std::string, std::string>& params)> onPlayEvent;
    };

    static std::shared_ptr<LivePlayer> create();
    ~LivePlayer();
    LivePlayer(const LivePlayer&) = delete;
    LivePlayer& operator=(const LivePlayer&) = delete;

    void setDelegate(Delegate delegate) { delegate_ = std::move(delegate); }

    // Starts playing `address`, replacing what played. 0 when it started;
    // -1 (and no event) for an address that is not an rtmp, http or https
    // one (a video on demand: an http or https one, a "file://" URL or a
    // path). An address that cannot be read reports kNetworkDisconnect.
    int startPlay(const std::string& address, PlayType type = PlayType::LiveStream);
    // A video on demand that ends starts again from its first picture.
    void setLoop(bool loop) { loop_ = loop; }
    bool loop() const { return loop_; }
    // A video on demand stands still (its picture stays, its sound stops)
    // until resume(); false when nothing plays.
    bool pause();
    bool resume();
    bool isPaused() const { return paused_; }
    // Plays a local video file as a live stream (tests have no stream
    // server for every case).
    int startPlayFileForTesting(const std::string& path);
    // Stops and lets go of the stream; no events follow. The last picture
    // goes away.
    void stopPlay();
    // Playing and not paused.
    bool isPlaying() const { return playing_ && !paused_; }

    // The picture shown now (null before the first).
    ImageRef currentPicture() const { return shown_; }
    // `observer` gets each new picture shown while the returned token lives.
    std::shared_ptr<void> observePictures(std::function<void(const ImageRef&)> observer);

private:
    // The stream's sound, queued for the output by stream time.
    class Sound : public AudioOutputSource {
    public:
        ~Sound() override { stop(); }
        // The stream time `streamTime` sounds at output frame `frame`.
        void start(double streamTime, int64_t frame);
        // Silent, keeping what is queued, until the next start().
        void pause();
        void stop();
        void add(std::vector<AudioSamples> stretches);
        void mixInto(int32_t* mix, int64_t first, size_t count) override;

    private:
        bool sounding_ = false;
        int64_t origin_ = 0; // the output frame of stream time 0
        std::deque<AudioSamples> queued_;
    };
    struct Batch {
        std::vector<AudioSamples> sound;
        std::vector<VideoFrame> frames;
        bool ended = false;
        std::string error;
    };
    LivePlayer() = default;

    int start(const std::string& input, bool file, bool vod);
    void runDecoder();
    // From the first picture again (a loop).
    void rewind();
    void update();
    double position() const;
    void show(ImageRef picture);
    void report(int event, const std::string& message);
    void reportProgress(double time);
    void broke(const std::string& message);
    void watchForLoading(double due);

    Delegate delegate_;
    std::shared_ptr<MediaDecoder> decoder_;
    std::shared_ptr<std::atomic<bool>> cancelled_;
    std::string input_;
    bool file_ = false;
    bool vod_ = false;
    bool loop_ = false;
    bool paused_ = false;
    double pausedAt_ = 0;  // the position where it stands still
    double lastShown_ = 0; // the time of the picture shown last
    bool starved_ = false; // every picture decoded so far was shown
    bool loading_ = false; // kPlayLoading was reported; kPlayBegin ends it
    TimerToken loadingTimer_;
    // Bumped by every start and stop: results of earlier work are dropped.
    unsigned generation_ = 0;
    bool playing_ = false;
    bool decoding_ = false;
    bool inputEnded_ = false;
    std::string inputError_;
    std::deque<VideoFrame> queued_;
    bool begun_ = false;
    double firstFrameTime_ = 0; // the stream time of the first picture
    double firstClock_ = 0;     // the clock when it was shown
    TimerToken timer_;
    Sound sound_;

    ImageRef shown_;
    PictureObservers observers_;
};

} // namespace platform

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
class LivePlayer : public std::enable_shared_from_this<LivePlayer> {
public:
    // How startPlay() reads its address; a live stream is the one kind.
    enum class PlayType { LiveStream = 0 };

    // Event codes the delegate hears.
    static constexpr int kPlayBegin = 2004;         // the first picture is shown
    static constexpr int kPlayEnd = 2006;           // the stream ended
    static constexpr int kNetworkDisconnect = -2301; // the stream cannot be read or broke off
    // The parameter naming what happened, in words.
    static constexpr const char* kEventMessage = "EVT_MSG";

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
    // one. An address that cannot be read reports kNetworkDisconnect.
    int startPlay(const std::string& address, PlayType type = PlayType::LiveStream);
    // Plays a local video file as a live stream (tests have no stream
    // server for every case).
    int startPlayFileForTesting(const std::string& path);
    // Stops and lets go of the stream; no events follow. The last picture
    // goes away.
    void stopPlay();
    bool isPlaying() const { return playing_; }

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

    int start(const std::string& input, bool file);
    void runDecoder();
    void update();
    void show(ImageRef picture);
    void report(int event, const std::string& message);
    void broke(const std::string& message);

    Delegate delegate_;
    std::shared_ptr<MediaDecoder> decoder_;
    std::shared_ptr<std::atomic<bool>> cancelled_;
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

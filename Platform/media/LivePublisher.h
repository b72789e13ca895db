#pragma once

#include "CaptureDevices.h"
#include "Image.h"
#include "PictureObservers.h"
#include "RunLoop.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class CaptureSession;
struct VideoFrame;
namespace livepublish {
class Pipeline;
struct PipelineEvent;
} // namespace livepublish

// The sound a publisher sends: AAC at this rate, channel count and bit rate.
struct LiveAudioConfiguration {
    int channels = 2;
    int bitRate = 64000;
    int sampleRate = 48000;

    // Two channels, 64000 bit/s, 48000 Hz.
    static LiveAudioConfiguration defaultConfiguration() { return {}; }
};

// The picture a publisher sends: the camera filmed at the capture size,
// scaled to the output size and encoded as H.264 at the bit rate, a key
// frame at least every `maxKeyframeInterval` frames. The bounds (minimum
// and maximum rates) are those an adaptive sender may move within; this
// one keeps the nominal values.
struct LiveVideoConfiguration {
    int captureWidth = 360;
    int captureHeight = 640;
    int outputWidth = 368;
    int outputHeight = 640;
    bool portrait = true;
    int frameRate = 30;
    int maxFrameRate = 30;
    int minFrameRate = 15;
    int bitRate = 819200;
    int maxBitRate = 921600;
    int minBitRate = 512000;
    int maxKeyframeInterval = 60;

    // The numbered quality presets: 2 is the one described above, 0 and 1
    // its lower rates (15 and 24 frames a second).
    static LiveVideoConfiguration preset(int quality);
};

// Where a broadcast goes: an rtmp (or rtmps) address, its last path part
// the stream's name and key.
struct LiveStreamInfo {
    std::string url;
};

// A publisher session's state, numbered as phone publishers number it.
enum class LiveState { Ready = 0, Pending = 1, Started = 2, Stopped = 3, Error = 4, Refreshing = 5 };

// What the debug overlay shows. Never the address or its key: the host
// at most.
struct LiveDebugInfo {
    std::string host;
    LiveState state = LiveState::Ready;
    int width = 0;
    int height = 0;
    int frameRate = 0;
    // Pictures filmed and sent since the broadcast began; bytes sent.
    int64_t capturedFrames = 0;
    int64_t sentFrames = 0;
    int64_t sentBytes = 0;
    // Seconds since the broadcast began, on the run loop's clock.
    double elapsed = 0;
    // The measured rate of what was sent, in bits a second.
    double bitRate() const { return elapsed > 0 ? double(sentBytes) * 8 / elapsed : 0; }
    // One line of words for the overlay.
    std::string text() const;
};

// A live-stream publisher: films the camera (a CaptureSession at the
// capture device position: 1 back, 2 front, the front one mirrored as a
// mirror shows the user) and hears the microphone (Microphone, silence
// when there is none or access is refused), shows what it films in its
// preview, and while broadcasting sends it as H.264 and AAC in FLV over
// RTMP to the stream address.
//
// The pictures come on the main loop at the camera's rate on its clock (a
// manual one in tests); the sound is taken in step with them from the same
// clock, so both share one timeline. Scaling, the beauty filter (a
// smoothing of the pictures' brightness), encoding and sending run on
// threads of the session's own: the preview shows each picture as it will
// be sent, handed back on the main loop.
//
// Capture needs the user's permission: the camera through CaptureSession
// (asking when nothing is decided yet); the microphone through
// CaptureDevices' audio permission (likewise asked), with the AudioSession
// set to record while running.
//
// States go to the delegate on the main loop, each on a later turn than
// the call that caused it: startLive() is pending (1), started (2) once
// the server took the stream, stopLive() stopped (3); an address that is
// not rtmp, a refused publish and a lost connection are the error state
// (4), which ends the broadcast. Main thread only.
class LivePublisher : public std::enable_shared_from_this<LivePublisher> {
public:
    struct Delegate {
        std::function<void(LiveState)> onStateChange;
        // About once a second while the debug information is on.
        std::function<void(const LiveDebugInfo&)> onDebugInfo;
    };

    static std::shared_ptr<LivePublisher> create(LiveAudioConfiguration audio, LiveVideoConfiguration video);
    ~LivePublisher();
    LivePublisher(const LivePublisher&) = delete;
    LivePublisher& operator=(const LivePublisher&) = delete;

    void setDelegate(Delegate delegate) { delegate_ = std::move(delegate); }
    const LiveAudioConfiguration& audioConfiguration() const { return audio_; }
    const LiveVideoConfiguration& videoConfiguration() const { return video_; }

    // Films and hears while on (the preview moves); off stops capture, and
    // a broadcast gets no new pictures.
    bool isRunning() const { return running_; }
    void setRunning(bool running);

    bool showsDebugInfo() const { return showsDebugInfo_; }
    void setShowsDebugInfo(bool shows);
    LiveDebugInfo debugInfo() const;

    // Starts broadcasting to the stream's address (a broadcast already
    // going ends first).
    void startLive(const LiveStreamInfo& stream);
    // Ends the broadcast: what is encoded is still sent, then the stream
    // closes. Nothing without one.
    void stopLive();
    LiveState state() const { return state_; }

    CameraPosition captureDevicePosition() const { return position_; }
    // Moves to the camera at the position (a running session films on with
    // it); no camera there changes nothing.
    void setCaptureDevicePosition(CameraPosition position);

    bool beautyFace() const { return beauty_; }
    void setBeautyFace(bool on) { beauty_ = on; }

    // The preview: the latest picture as sent (null before the first and
    // once stopped running); `observer` gets each new one while the
    // returned token lives. Views show it (LivePreviewView).
    ImageRef currentPicture() const { return shown_; }
    std::shared_ptr<void> observePictures(std::function<void(const ImageRef&)> observer);

private:
    LivePublisher(LiveAudioConfiguration audio, LiveVideoConfiguration video);
    void filmed(const VideoFrame& frame);
    void hear();
    void takeSound(double until);
    void handle(const livepublish::PipelineEvent& event);
    // Tells the state on a later turn.
    void changeState(LiveState state);
    void deliverState(LiveState state);
    double clockNow() const;
    // Seconds since the session was made: the one timeline of its pictures
    // and sound.
    double timeline() const;

    LiveAudioConfiguration audio_;
    LiveVideoConfiguration video_;
    Delegate delegate_;
    std::unique_ptr<livepublish::Pipeline> pipeline_;

    bool running_ = false;
    bool showsDebugInfo_ = false;
    bool beauty_ = false;
    CameraPosition position_ = CameraPosition::Front;
    std::shared_ptr<CaptureSession> capture_;
    double origin_ = 0;

    // The microphone's sound (looped), and the next sample frame to take
    // on the session's timeline.
    std::optional<std::vector<int16_t>> heard_;
    unsigned hearing_ = 0; // tells an access answer which run it belongs to
    int64_t soundFrame_ = 0;

    LiveState state_ = LiveState::Ready;
    unsigned broadcast_ = 0; // bumped by every start and stop
    bool broadcasting_ = false;
    std::string host_;
    double broadcastStart_ = 0;
    int64_t capturedFrames_ = 0;
    int64_t sentFrames_ = 0;
    int64_t sentBytes_ = 0;
    TimerToken debugTimer_;

    ImageRef shown_;
    PictureObservers observers_;
};

} // namespace platform

#pragma once

#include "CaptureDevices.h"
#include "Color.h"
#include "MediaDecoder.h"
#include "RunLoop.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class FlashMode { Off = 0, On = 1, Auto = 2 };

// The test pattern a camera without a video file films, at a point given as
// fractions of the picture's width and height (0 <= x, y < 1): eight
// vertical bars, white, yellow, cyan, green, magenta, red, blue and black,
// over the top seven eighths; under them a black strip with a white block
// under bar (frame number mod 8), so that successive frames differ.
Color cameraTestPatternColor(double x, double y, int64_t frameNumber);

// A running camera: frames of one camera of CaptureDevices, delivered on
// the main loop at the camera's rate on the loop's clock (a manual clock in
// tests), frame n due n / rate seconds after the start. A camera films its
// video file from the start again at its end, or the test pattern, which
// is made as a camera picture (4:2:0 luma and chroma) and converted to an
// image like every decoded video picture.
//
// Starting needs the user's video capture permission: granted, it runs;
// refused or restricted, start() fails; not asked yet, it asks
// (CaptureDevices::requestAccess) and runs once the user allows it. Main
// thread only.
class CaptureSession : public std::enable_shared_from_this<CaptureSession> {
public:
    // A session on the first camera at the position (none there: start()
    // fails).
    static std::shared_ptr<CaptureSession> create(CameraPosition position = CameraPosition::Back);
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    CameraPosition position() const { return position_; }
    // The camera in use; nullopt when the device has none at the position.
    std::optional<CameraDevice> device() const;
    // Moves to the camera at the position (a running session goes on with
    // it); false, with nothing changed, when there is none.
    bool setPosition(CameraPosition position);
    // Front to back and back to front.
    bool rotateCamera();

    // Frames of this many pixels (0 x 0, the default: the camera's own).
    void setOutputSize(int width, int height);
    // At most this many frames a second (0, the default: the camera's rate).
    void setMaximumFrameRate(double framesPerSecond);
    // Frames of the front camera come mirrored, as a mirror shows the user.
    void setMirrorsFrontCamera(bool mirrors) { mirrorsFront_ = mirrors; }
    bool mirrorsFrontCamera() const { return mirrorsFront_; }
    // Kept only for a camera with a flash (Off otherwise).
    FlashMode flashMode() const { return flashMode_; }
    void setFlashMode(FlashMode mode);

    // Each frame, on the main loop; its time is seconds since the start.
    void setFrameHandler(std::function<void(const VideoFrame&)> handler) { frameHandler_ = std::move(handler); }
    // A running session that stopped on its own (access refused, the video
    // file unreadable), with the reason.
    void setErrorHandler(std::function<void(const std::string&)> handler) { errorHandler_ = std::move(handler); }

    // False, with *error set, when there is no camera, access is refused or
    // restricted, or the camera's video file cannot be read.
    bool start(std::string* error = nullptr);
    void stop();
    // From start() until stop() (or a failure), waiting for access included.
    bool isRunning() const { return running_; }

    // The last frame delivered (null before the first).
    ImageRef currentFrame() const { return current_.image; }
    // A photo: the picture of the current frame (the next one when none has
    // come yet), on a later turn of the main loop; null with the reason
    // when the session is not running or stops first.
    void capturePhoto(std::function<void(ImageRef photo, const std::string& error)> done);

private:
    class Source;
    class PatternSource;
    class FileSource;

    explicit CaptureSession(CameraPosition position);
    bool begin(std::string* error);
    void deliver(int64_t frameNumber);
    void fail(const std::string& reason);
    void answerPhotos(const ImageRef& photo, const std::string& error);

    CameraPosition position_;
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    double maximumRate_ = 0;
    bool mirrorsFront_ = false;
    FlashMode flashMode_ = FlashMode::Off;
    std::function<void(const VideoFrame&)> frameHandler_;
    std::function<void(const std::string&)> errorHandler_;
    std::vector<std::function<void(ImageRef, const std::string&)>> photoRequests_;

    bool running_ = false;
    unsigned startCount_ = 0; // tells an access answer which start it belongs to
    std::unique_ptr<Source> source_;
    double interval_ = 0;
    double startTime_ = 0;
    TimerToken timer_;
    VideoFrame current_;
};

} // namespace platform

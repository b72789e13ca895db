#pragma once

#include "CaptureDevices.h"
#include "Geometry.h"
#include "Image.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class CaptureSession;
class ImageView;
class Label;
class View;
struct VideoFrame;
namespace filters {
class MovieWriter;
}
} // namespace platform

// One buffer of the camera or the microphone: a frame, or interleaved
// samples at the capture's sound rate and channels, `time` seconds on the
// camera's timeline.
struct QV_ZPCaptureSample {
    enum class Kind { Video, Audio };
    Kind kind = Kind::Video;
    platform::ImageRef image;
    std::vector<int16_t> samples;
    double time = 0;
};

// Records the camera and the microphone straight into an MPEG-4 file
// (H.264 Baseline 3.0 and AAC, the index first), with a live preview in a
// caller's view, the recorded time counted up or down into a label, a
// notice at the maximum, a logo burnt into every frame and stills saved
// beside the movie every few seconds.
//
// The camera's frames (platform::CaptureSession, on the main loop) and the
// microphone's sound under them go to two threads of their own,
// "queueVideo" and "queueAudio"; whichever delivers the first buffer after
// start() sets the recording's time origin (under a lock; that buffer is not
// written), and each then appends to the writer. The settings are read by
// the queues as start() found them. Create it with std::make_shared; the
// methods belong to the main thread.
class QV_ZPCaptureMedia : public std::enable_shared_from_this<QV_ZPCaptureMedia> {
public:
    static constexpr double kAlertDelay = 1.0;
    static constexpr int32_t kDefaultMaxTime = 60;

    QV_ZPCaptureMedia();
    ~QV_ZPCaptureMedia();
    QV_ZPCaptureMedia(const QV_ZPCaptureMedia&) = delete;
    QV_ZPCaptureMedia& operator=(const QV_ZPCaptureMedia&) = delete;

    // ---- settings -------------------------------------------------------
    std::shared_ptr<platform::CaptureSession> captureSession;
    // Drawn into every recorded frame with isEditVideo, at logoRect (frame
    // pixels, the origin at the bottom left).
    platform::ImageRef logoImage;
    platform::Rect logoRect;
    // The live preview: the camera's upright pictures, filling the
    // screen.
    std::shared_ptr<platform::ImageView> previewLayer;
    platform::Rect previewRect;
    // The movie; empty: Documents/1.mp4 in the app home.
    std::string outputFileName;
    std::shared_ptr<platform::Label> labelTime;
    // The label counts down from maxTime.
    bool isReciprocal = false;
    // Seconds between stills; 0 saves none.
    int32_t saveVideoToImage = 0;
    // One still named like the movie, rewritten for the first three
    // intervals.
    bool isOnlySaveFirstImage = false;
    // Logo and stills before each frame is written.
    bool isEditVideo = false;
    bool isFrontFace = true;
    bool isRecordAudio = true;
    // The camera's frame size, written in multiples of 16.
    int32_t videoWidth = 480;
    int32_t videoHeight = 480;
    // Frames a second, also the longest key-frame interval.
    int32_t videoFrames = 15;
    int32_t videoEncodeBitRate = 300000;
    int32_t audioEncodeBitRate = 32000;
    int32_t audioSampleRate = 44100;
    int32_t audioChannels = 1;
    // 0 off, 1 on, 2 automatic.
    int32_t curFlashMode = 2;
    // 1: portrait.
    int32_t referenceOrientation = 1;
    int32_t videoOrientation = 1;
    // Seconds; 60 after createPreview() when below 1.
    int32_t maxTime = 0;

    // ---- state ----------------------------------------------------------
    bool isRecording() const { return recording_.load(); }
    // Whole seconds recorded.
    int64_t timeLen() const { return timeLen_.load(); }
    // The stills saved in this recording.
    std::vector<std::string> outputImageFiles() const;
    // Frames and sound buffers written in this recording.
    int64_t writtenVideoFrames() const { return videoCount_.load(); }
    int64_t writtenAudioBuffers() const { return audioCount_.load(); }
    // The time origin of this recording; negative until its first buffer.
    double startTime() const;

    // ---- operations -----------------------------------------------------
    // initCapture(), the preview beneath the view's other views, the camera
    // started; false (an alert a second later) without a camera or a
    // microphone.
    bool createPreview(const std::shared_ptr<platform::View>& view);
    bool initCapture();
    bool createWriter();
    void start();
    // Finishes the file (waiting for it) and lets the writer go.
    void stop();
    // While paused the buffers are dropped.
    void pause();
    void play();
    // Removes the movie and the stills listed.
    void clearTempFile();
    bool toggleCamera();
    void setFlashMode(int32_t mode);
    size_t cameraCount() const;
    std::optional<platform::CameraDevice> frontFacingCamera() const;
    std::optional<platform::CameraDevice> backFacingCamera() const;
    std::optional<platform::CameraDevice> cameraWithPosition(platform::CameraPosition position) const;
    int micCount() const;
    // The connection's orientation: portrait.
    void setting();
    // A camera that stops on its own stops the recording.
    void createNotify();

    // One buffer on its queue (the camera's and the microphone's road;
    // tests feed buffers of known times through it). Returns at once.
    void deliver(QV_ZPCaptureSample sample);
    // Returns once both queues have handled what they were given.
    void waitForQueues();
    // One buffer, on its queue.
    void captureOutput(const QV_ZPCaptureSample& sample);

private:
    class Queue;
    // What the queues read of the settings, taken by start().
    struct Recording {
        std::string path;
        std::shared_ptr<platform::Label> label;
        platform::ImageRef logo;
        platform::Rect logoRect;
        bool reciprocal = false;
        bool edit = false;
        bool onlyFirstImage = false;
        int32_t stillInterval = 0;
        int32_t maxTime = 0;
        int channels = 1;
        int sampleRate = 44100;
    };

    void frameArrived(const platform::VideoFrame& frame);
    void feedSound(double time, double interval);
    void showRecordTime(double elapsed);
    platform::ImageRef changeSample(const platform::ImageRef& frame, double elapsed);
    void saveToImage(double elapsed, const platform::ImageRef& image);
    static void alertLater(const std::string& key);

    Recording settings_;
    std::atomic<bool> recording_{false};
    std::atomic<bool> paused_{false};
    // Counts starts and stops: tells the main loop which recording a post
    // belongs to.
    std::atomic<uint64_t> recordingNumber_{0};
    std::atomic<int64_t> timeLen_{0};
    std::atomic<int64_t> videoCount_{0};
    std::atomic<int64_t> audioCount_{0};

    // The writer and the time origin, shared by the queues.
    mutable std::mutex writerMutex_;
    std::shared_ptr<platform::filters::MovieWriter> writer_;
    double startTime_ = -1;

    // The video queue's own.
    std::string lastLabelText_;
    bool sentEnd_ = false;
    int64_t saveCount_ = -1;
    mutable std::mutex stillsMutex_;
    std::vector<std::string> stills_;

    // The main loop's: the microphone's loop and how much of it went out.
    std::vector<int16_t> sound_;
    double soundStart_ = -1;
    int64_t soundSent_ = 0;
    double lastFrameTime_ = -1;

    std::unique_ptr<Queue> videoQueue_;
    std::unique_ptr<Queue> audioQueue_;
};

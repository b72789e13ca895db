#pragma once

// The camera's picture graph: sources hand frames to targets; stages are
// both, each with one pixel operation; a group chains stages to be used as
// one. Frames are premultiplied ARGB32 images travelling on the main loop,
// each with its time in seconds on the source's timeline (the run loop's
// clock, a manual one in tests). The pixel operations run on the calling
// thread with tight row loops; the movie writer encodes on a thread of its
// own.

#include "CaptureDevices.h"
#include "CaptureSession.h"
#include "Geometry.h"
#include "Image.h"

#include <cfloat>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class ImageView;
}

namespace platform::filters {

class MovieWriter;

// Receives frames (opaque premultiplied ARGB32 images), `time` seconds on
// the source's timeline. Main thread.
class FrameTarget {
public:
    virtual ~FrameTarget();
    virtual void newFrame(const ImageRef& frame, double time) = 0;
};

// Sends frames to its targets in the order they were added (adding one
// twice is a no-op).
class FrameSource {
public:
    virtual ~FrameSource();
    void addTarget(std::shared_ptr<FrameTarget> target);
    void removeTarget(const std::shared_ptr<FrameTarget>& target);
    void removeAllTargets();
    const std::vector<std::shared_ptr<FrameTarget>>& targets() const { return targets_; }

protected:
    void sendFrame(const ImageRef& frame, double time);

private:
    std::vector<std::shared_ptr<FrameTarget>> targets_;
};

// One processing stage: process() is its pixel operation (also used alone
// by thumbnails, tests and benchmarks); a frame that comes in is processed,
// kept as the current one and sent on.
class FilterStage : public FrameTarget, public FrameSource {
public:
    void newFrame(const ImageRef& frame, double time) override;
    virtual ImageRef process(const ImageRef& frame) = 0;
    // Keeps the next processed frame for imageFromCurrentFramebuffer().
    void useNextFrameForImageCapture();
    // The kept (else the last) processed frame; null before any.
    ImageRef imageFromCurrentFramebuffer() const;

    // Called with each processed frame after it went on (capture waits on
    // it); one observer at a time, empty to stop.
    void setFrameProcessedHandler(std::function<void(const ImageRef&, double)> handler);

protected:
    // Keeps and sends on a frame already processed (a group's inner chain).
    void deliverProcessed(const ImageRef& frame, double time);

private:
    ImageRef last_;
    ImageRef kept_;
    bool keepNext_ = false;
    std::function<void(const ImageRef&, double)> processedHandler_;
};

// The frame as it is.
class PassThroughFilter : public FilterStage {
public:
    ImageRef process(const ImageRef& frame) override;
};

// Edge-preserving smoothing (smoothPixels, LiveBeautyFilter.h): each pixel
// a mean of its neighbours weighted by closeness in place and in colour, a
// difference d (0...1) weighing 1 - min(1, d x distanceNormalizationFactor);
// a smaller factor smooths more, FLT_MAX leaves the picture unchanged.
class BilateralFilter : public FilterStage {
public:
    ImageRef process(const ImageRef& frame) override;
    double distanceNormalizationFactor = 8.0;
    int radius = 4;
};

// Adds `brightness` (-1...1, 0: none) to each colour channel.
class BrightnessFilter : public FilterStage {
public:
    ImageRef process(const ImageRef& frame) override;
    double brightness = 0.25;
};

// Pulls the picture outwards around `center` (fractions of the frame), a
// bulging lens.
class StretchDistortionFilter : public FilterStage {
public:
    ImageRef process(const ImageRef& frame) override;
    Point center{0.5, 0.5};
};

// Luminance as grey (r = g = b).
class GrayscaleFilter : public FilterStage {
public:
    ImageRef process(const ImageRef& frame) override;
};

// Gaussian blur of `blurRadiusInPixels` (sigma).
class GaussianBlurFilter : public FilterStage {
public:
    ImageRef process(const ImageRef& frame) override;
    double blurRadiusInPixels = 4.0;
};

// Edges: the magnitude of the horizontal and vertical derivatives of the
// luminance, white on black.
class XYDerivativeFilter : public FilterStage {
public:
    ImageRef process(const ImageRef& frame) override;
    double edgeStrength = 1.0;
};

// Old photograph tones, `intensity` 0...1 of the sepia matrix over the
// original.
class SepiaFilter : public FilterStage {
public:
    ImageRef process(const ImageRef& frame) override;
    double intensity = 1.0;
};

// Each colour channel c as 1 - c.
class ColorInvertFilter : public FilterStage {
public:
    ImageRef process(const ImageRef& frame) override;
};

// `saturation` 0 (grey) ... 2 (twice as vivid), 1: none.
class SaturationFilter : public FilterStage {
public:
    ImageRef process(const ImageRef& frame) override;
    double saturation = 2.0;
};

// White where the luminance is above `threshold` (0...1), black elsewhere.
class LuminanceThresholdFilter : public FilterStage {
public:
    ImageRef process(const ImageRef& frame) override;
    double threshold = 0.5;
};

// Takes a haze out of the picture (a negative distance lays one over it):
// `distance` (-0.3...0.3) of white over the top, `slope` more towards the
// bottom, each channel c shown as (c - d) / (1 - d).
class HazeFilter : public FilterStage {
public:
    ImageRef process(const ImageRef& frame) override;
    double distance = 0.2;
    double slope = 0.0;
};

// The skin-smoothing look: the bilateral smoothing blended with the
// original where it is not an edge, a little brighter.
class BeautifyFilter : public FilterStage {
public:
    ImageRef process(const ImageRef& frame) override;
};

// The region `cropRegion` of the frame, as fractions (x, y, w, h).
class CropFilter : public FilterStage {
public:
    CropFilter() = default;
    explicit CropFilter(Rect region) : cropRegion(region) {}
    ImageRef process(const ImageRef& frame) override;
    Rect cropRegion{0, 0, 1, 1};
};

// A chain of stages used as one: frames go to the first, targets hang on
// the last. Without stages it passes frames through.
class FilterGroup : public FilterStage {
public:
    FilterGroup();
    ~FilterGroup() override;
    void newFrame(const ImageRef& frame, double time) override;
    // All the stages in order, one frame at a time (no targets involved).
    ImageRef process(const ImageRef& frame) override;
    // Appends a stage; the first one added is the initial filter and each
    // new one becomes the terminal filter, fed by the one before.
    void addFilter(std::shared_ptr<FilterStage> filter);
    void setInitialFilter(std::shared_ptr<FilterStage> filter);
    void setTerminalFilter(std::shared_ptr<FilterStage> filter);
    const std::vector<std::shared_ptr<FilterStage>>& filters() const { return filters_; }
    std::shared_ptr<FilterStage> initialFilter() const { return initial_; }
    std::shared_ptr<FilterStage> terminalFilter() const { return terminal_; }

private:
    class Outlet;
    void attachOutlet();
    std::vector<std::shared_ptr<FilterStage>> filters_;
    std::shared_ptr<FilterStage> initial_;
    std::shared_ptr<FilterStage> terminal_;
    std::shared_ptr<FrameTarget> outlet_;
};

// A camera feeding the graph: platform::CaptureSession's frames on the
// main loop's clock (manual in tests), plus the microphone's sound
// (platform::Microphone) for a movie writer.
class CameraSource : public FrameSource, public std::enable_shared_from_this<CameraSource> {
public:
    // presetWidth x presetHeight: the frame size asked of the camera
    // (0: the camera's own).
    static std::shared_ptr<CameraSource> create(CameraPosition position, int presetWidth = 0,
                                                int presetHeight = 0);
    ~CameraSource() override;
    // The camera's session (its frame and error handlers are this source's).
    CaptureSession& session() { return *session_; }
    CameraPosition cameraPosition() const { return session_->position(); }

    // Frames taller than wide.
    void setPortrait(bool portrait);
    bool isPortrait() const { return portrait_; }
    void setHorizontallyMirrorFrontFacingCamera(bool mirror);

    bool startCameraCapture(std::string* error = nullptr);
    void stopCameraCapture();
    bool isRunning() const { return session_->isRunning(); }
    bool rotateCamera();

    bool hasFlash() const;
    FlashMode flashMode() const { return session_->flashMode(); }
    void setFlashMode(FlashMode mode) { session_->setFlashMode(mode); }

    // The next frame as processed by `stage` (which this source feeds,
    // directly or not), on a later turn of the main loop; null with the
    // reason when the camera is not running or stops first.
    void capturePhotoProcessedUpToFilter(std::shared_ptr<FilterStage> stage,
                                         std::function<void(ImageRef, std::string error)> done);

    // Opens the microphone.
    void addAudioInputsAndOutputs();
    // The sound of the frames' timeline goes to `writer`; null: stop.
    void setAudioEncodingTarget(std::shared_ptr<MovieWriter> writer);

private:
    struct PhotoRequest {
        std::weak_ptr<FilterStage> stage;
        std::function<void(ImageRef, std::string)> done;
    };
    CameraSource() = default;
    void applyOutputSize(CameraPosition position);
    void frameArrived(const VideoFrame& frame);
    void feedSound(double time, double interval);
    // Answers the requests waiting on `stage` (null: all of them).
    void answerPhotos(FilterStage* stage, const ImageRef& photo, const std::string& error);

    std::shared_ptr<CaptureSession> session_;
    int presetWidth_ = 0;
    int presetHeight_ = 0;
    bool portrait_ = false;
    double lastFrameTime_ = -1;
    std::vector<PhotoRequest> photoRequests_;
    std::shared_ptr<MovieWriter> audioTarget_;
    bool audioOpen_ = false;
    std::vector<int16_t> sound_; // the microphone's loop, interleaved
    int soundChannels_ = 0;
    int soundRate_ = 0;
    int64_t soundSent_ = 0;  // sample frames handed to the writer
    double soundStart_ = -1; // the frame time the writer's sound began at
};

// A still picture as a source: processImage() sends it once (time 0).
class PictureSource : public FrameSource {
public:
    explicit PictureSource(ImageRef image) : image_(std::move(image)) {}
    void processImage();

private:
    ImageRef image_;
};

// Shows each frame in an image view (content mode as the view has it).
// Built with the media views.
class PreviewSink : public FrameTarget {
public:
    explicit PreviewSink(std::shared_ptr<ImageView> view);
    ~PreviewSink() override;
    void newFrame(const ImageRef& frame, double time) override;
    const std::shared_ptr<ImageView>& view() const { return view_; }

private:
    std::shared_ptr<ImageView> view_;
};

// MPEG-4 (QuickTime-compatible .mp4 file) with H.264 video at the frame
// size (each frame scaled to it) and, when set, AAC sound. Encodes on its
// own thread with the live publisher's encoders (MediaEncoders.h). Frame
// and sound times are the source's timeline, counted from the first frame
// (or sound) handed in, or from the time given to startTimeline(). Main
// thread, or one caller at a time (the movie capture's two queues, under
// its lock).
class MovieWriter : public FrameTarget, public std::enable_shared_from_this<MovieWriter> {
public:
    // How the pictures are encoded; set before startRecording().
    struct VideoSettings {
        int frameRate = 30;
        int maxKeyframeInterval = 60;
        // Bits a second; 0: some 4 bits a second per pixel of the frame.
        int64_t bitRate = 0;
        // An H.264 profile by libx264's name and a level times ten (30 for
        // 3.0); empty and 0 leave the encoder's choice.
        std::string profile;
        int level = 0;
    };

    MovieWriter(std::string path, int width, int height);
    ~MovieWriter() override;
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    void setAudioSettings(int channels, int sampleRate, int bitRate);
    void setVideoSettings(VideoSettings settings) { video_ = std::move(settings); }
    // The index at the front of the file, so that it plays while it loads.
    void setOptimizedForNetworkUse(bool optimized) { optimizedForNetwork_ = optimized; }
    // The clockwise turn (0, 90, 180 or 270) a player shows the pictures
    // with, kept in the file's display matrix.
    void setRotation(int degrees) { rotation_ = degrees; }
    void setEncodingLiveVideo(bool live) { live_ = live; }
    const std::string& path() const { return path_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool hasAudio() const { return audioChannels_ > 0 && audioRate_ > 0; }
    int audioChannels() const { return audioChannels_; }
    int audioSampleRate() const { return audioRate_; }

    bool startRecording(std::string* error = nullptr);
    bool isRecording() const { return recording_; }
    // Times count from `time` on the source's timeline; frames before it
    // are dropped and sound before it is cut off.
    void startTimeline(double time) { firstTime_ = time; }
    void newFrame(const ImageRef& frame, double time) override;
    // Sound taken at `time` on the frames' timeline (its first sample).
    void appendSound(const int16_t* interleaved, int frames, int channels, int sampleRate, double time);
    // `done` on the main loop once the file is complete (or failed).
    void finishRecording(std::function<void(bool ok, std::string error)> done = {});
    // finishRecording() waiting on the calling thread until the file is
    // complete; false (the reason in *error) when it failed.
    bool finishRecordingAndWait(std::string* error = nullptr);
    // Stops and removes the file.
    void cancelRecording();
    // Seconds from the first frame to the last one handed in.
    double recordedSeconds() const;

private:
    class Worker;
    std::string path_;
    int width_;
    int height_;
    int audioChannels_ = 0;
    int audioRate_ = 0;
    int audioBitRate_ = 0;
    bool live_ = false;
    VideoSettings video_;
    bool optimizedForNetwork_ = false;
    int rotation_ = 0;
    bool recording_ = false;
    bool started_ = false; // a file was begun at the path
    double firstTime_ = -1;
    double lastTime_ = -1;
    std::unique_ptr<Worker> worker_;
};

} // namespace platform::filters

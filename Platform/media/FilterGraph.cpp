#include "FilterGraph.h"

#include "RunLoop.h"

#include <algorithm>
#include <utility>

namespace platform::filters {

FrameTarget::~FrameTarget() = default;
FrameSource::~FrameSource() = default;

void FrameSource::addTarget(std::shared_ptr<FrameTarget> target) {
    if (!target || std::find(targets_.begin(), targets_.end(), target) != targets_.end()) return;
    targets_.push_back(std::move(target));
}

void FrameSource::removeTarget(const std::shared_ptr<FrameTarget>& target) {
    targets_.erase(std::remove(targets_.begin(), targets_.end(), target), targets_.end());
}

void FrameSource::removeAllTargets() { targets_.clear(); }

void FrameSource::sendFrame(const ImageRef& frame, double time) {
    // A target may rewire the graph while it is handed the frame: send to
    // the targets there were when the frame came.
    auto targets = targets_;
    for (auto& target : targets) target->newFrame(frame, time);
}

void FilterStage::newFrame(const ImageRef& frame, double time) {
    if (!frame) return;
    deliverProcessed(process(frame), time);
}

void FilterStage::deliverProcessed(const ImageRef& frame, double time) {
    if (!frame) return;
    last_ = frame;
    if (keepNext_) {
        kept_ = frame;
        keepNext_ = false;
    }
    sendFrame(frame, time);
    if (processedHandler_) {
        auto handler = processedHandler_;
        handler(frame, time);
    }
}

void FilterStage::useNextFrameForImageCapture() { keepNext_ = true; }

ImageRef FilterStage::imageFromCurrentFramebuffer() const { return kept_ ? kept_ : last_; }

void FilterStage::setFrameProcessedHandler(std::function<void(const ImageRef&, double)> handler) {
    processedHandler_ = std::move(handler);
}

ImageRef PassThroughFilter::process(const ImageRef& frame) { return frame; }
ImageRef BilateralFilter::process(const ImageRef& frame) { return frame; }
ImageRef BrightnessFilter::process(const ImageRef& frame) { return frame; }
ImageRef StretchDistortionFilter::process(const ImageRef& frame) { return frame; }
ImageRef GrayscaleFilter::process(const ImageRef& frame) { return frame; }
ImageRef GaussianBlurFilter::process(const ImageRef& frame) { return frame; }
ImageRef XYDerivativeFilter::process(const ImageRef& frame) { return frame; }
ImageRef SepiaFilter::process(const ImageRef& frame) { return frame; }
ImageRef ColorInvertFilter::process(const ImageRef& frame) { return frame; }
ImageRef SaturationFilter::process(const ImageRef& frame) { return frame; }
ImageRef LuminanceThresholdFilter::process(const ImageRef& frame) { return frame; }
ImageRef HazeFilter::process(const ImageRef& frame) { return frame; }
ImageRef BeautifyFilter::process(const ImageRef& frame) { return frame; }
ImageRef CropFilter::process(const ImageRef& frame) { return frame; }

// ---- FilterGroup

// Hangs on the terminal filter and hands its frames out as the group's.
class FilterGroup::Outlet : public FrameTarget {
public:
    explicit Outlet(FilterGroup* group) : group_(group) {}
    void newFrame(const ImageRef& frame, double time) override { group_->deliverProcessed(frame, time); }

private:
    FilterGroup* group_;
};

FilterGroup::FilterGroup() : outlet_(std::make_shared<Outlet>(this)) {}

FilterGroup::~FilterGroup() {
    if (terminal_) terminal_->removeTarget(outlet_);
}

void FilterGroup::newFrame(const ImageRef& frame, double time) {
    if (!frame) return;
    if (initial_) initial_->newFrame(frame, time);
    else deliverProcessed(frame, time);
}

ImageRef FilterGroup::process(const ImageRef& frame) {
    ImageRef out = frame;
    for (auto& filter : filters_) {
        if (!out) break;
        out = filter->process(out);
    }
    return out;
}

void FilterGroup::addFilter(std::shared_ptr<FilterStage> filter) {
    if (!filter) return;
    if (!filters_.empty()) filters_.back()->addTarget(filter);
    filters_.push_back(filter);
    if (!initial_) initial_ = filter;
    setTerminalFilter(std::move(filter));
}

void FilterGroup::setInitialFilter(std::shared_ptr<FilterStage> filter) { initial_ = std::move(filter); }

void FilterGroup::setTerminalFilter(std::shared_ptr<FilterStage> filter) {
    if (terminal_) terminal_->removeTarget(outlet_);
    terminal_ = std::move(filter);
    attachOutlet();
}

void FilterGroup::attachOutlet() {
    if (terminal_) terminal_->addTarget(outlet_);
}

// ---- CameraSource

std::shared_ptr<CameraSource> CameraSource::create(CameraPosition position, int presetWidth, int presetHeight) {
    std::shared_ptr<CameraSource> source(new CameraSource());
    source->session_ = CaptureSession::create(position);
    source->presetWidth_ = presetWidth;
    source->presetHeight_ = presetHeight;
    std::weak_ptr<CameraSource> weak = source;
    source->session_->setFrameHandler([weak](const VideoFrame& frame) {
        if (auto self = weak.lock()) self->frameArrived(frame);
    });
    return source;
}

CameraSource::~CameraSource() {
    if (session_) {
        session_->setFrameHandler({});
        session_->stop();
    }
}

void CameraSource::setPortrait(bool portrait) { portrait_ = portrait; }

void CameraSource::setHorizontallyMirrorFrontFacingCamera(bool mirror) { session_->setMirrorsFrontCamera(mirror); }

bool CameraSource::startCameraCapture(std::string* error) { return session_->start(error); }

void CameraSource::stopCameraCapture() { session_->stop(); }

bool CameraSource::rotateCamera() { return session_->rotateCamera(); }

bool CameraSource::hasFlash() const {
    auto device = session_->device();
    return device && device->hasFlash;
}

void CameraSource::capturePhotoProcessedUpToFilter(std::shared_ptr<FilterStage> stage,
                                                   std::function<void(ImageRef, std::string)> done) {
    (void)stage;
    RunLoop::main().post([done = std::move(done)] { done(nullptr, "not running"); });
}

void CameraSource::addAudioInputsAndOutputs() { audioOpen_ = true; }

void CameraSource::setAudioEncodingTarget(std::shared_ptr<MovieWriter> writer) { audioTarget_ = std::move(writer); }

void CameraSource::frameArrived(const VideoFrame& frame) { sendFrame(frame.image, frame.time); }

void CameraSource::feedSound(double upTo) { (void)upTo; }

// ---- PictureSource

void PictureSource::processImage() {
    if (image_) sendFrame(image_, 0);
}

// ---- MovieWriter

class MovieWriter::Worker {};

MovieWriter::MovieWriter(std::string path, int width, int height)
    : path_(std::move(path)), width_(width), height_(height) {}

MovieWriter::~MovieWriter() = default;

void MovieWriter::setAudioSettings(int channels, int sampleRate, int bitRate) {
    audioChannels_ = channels;
    audioRate_ = sampleRate;
    audioBitRate_ = bitRate;
}

bool MovieWriter::startRecording(std::string* error) {
    if (error) *error = "not available";
    return false;
}

void MovieWriter::newFrame(const ImageRef& frame, double time) {
    (void)frame;
    (void)time;
}

void MovieWriter::appendSound(const int16_t* interleaved, int frames, int channels, int sampleRate, double time) {
    (void)interleaved;
    (void)frames;
    (void)channels;
    (void)sampleRate;
    (void)time;
}

void MovieWriter::finishRecording(std::function<void(bool, std::string)> done) {
    if (done) RunLoop::main().post([done = std::move(done)] { done(false, "not recording"); });
}

void MovieWriter::cancelRecording() {}

double MovieWriter::recordedSeconds() const { return lastTime_ > firstTime_ ? lastTime_ - firstTime_ : 0; }

} // namespace platform::filters

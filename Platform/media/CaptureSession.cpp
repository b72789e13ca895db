/*
 * Films one camera as a stream of timed pictures on the main loop, with single photos on request.
 * start() settles the user's permission, then begin() builds the source, a generated pattern or a
 * looped video file, and posts the first delivery. Each deliver() takes the picture due from the
 * source, posts the next delivery and hands the picture to waiting photo requests and the frame
 * handler. running_ is set while the permission question is still open; source_ exists only once
 * filming has begun. stop() ends both, and fail() adds the report to the error handler.
 */
#include "CaptureSession.h"

#include "Log.h"
#include "MediaFrames.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// Rates a camera file without a usable one of its own is filmed at.
constexpr double kFallbackFrameRate = 30;

const Color kPatternBars[8] = {
    {1, 1, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}, {0, 1, 0, 1}, {1, 0, 1, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 1},
};

// The clamp keeps the index inside the eight bars: 0.99 gives 7, and 1.0 would give 8 without it.
int patternBar(double x) { return std::clamp(static_cast<int>(x * 8), 0, 7); }

// The colour as a camera's limited-range BT.601 luma and chroma bytes.
struct Yuv {
    uint8_t y, u, v;
};
// Components run from 0 to 1. White gives 235, 128, 128, black 16, 128, 128 and green 145, 54, 34.
// Clamping comes before rounding so that the result fits a byte.
Yuv yuvOf(const Color& c) {
    auto byte = [](double value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0))); };
    return {byte(16 + 65.481 * c.red + 128.553 * c.green + 24.966 * c.blue),
            byte(128 - 37.797 * c.red - 74.203 * c.green + 112.0 * c.blue),
            byte(128 + 112.0 * c.red - 93.786 * c.green - 18.214 * c.blue)};
}

struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

} // namespace

// In frame 10 the white block lies under bar 2, cyan, as 10 mod 8 is 2.
Color cameraTestPatternColor(double x, double y, int64_t frameNumber) {
    if (y < 7.0 / 8) return kPatternBars[patternBar(x)];
    return patternBar(x) == static_cast<int>(frameNumber % 8) ? kPatternBars[0] : kPatternBars[7];
}

// ---- sources ---------------------------------------------------------------------------

class CaptureSession::Source {
public:
    virtual ~Source() = default;
    // begin() divides by this rate, so a source must return one above zero.
    virtual double frameRate() const = 0;
    // The picture of frame `frameNumber`, due `time` seconds after the start.
    virtual ImageRef pictureAt(int64_t frameNumber, double time) = 0;
};

class CaptureSession::PatternSource final : public Source {
public:
    // Odd sides are rounded down, 641 to 640, and none is smaller than 2. If the frame or its
    // buffer cannot be allocated, frame_ stays empty and pictureAt() returns null.
    PatternSource(int width, int height, double rate) : rate_(rate) {
        frame_.reset(av_frame_alloc());
        if (!frame_) return;
        // 4:2:0 needs even sides.
        frame_->width = std::max(2, width & ~1);
        frame_->height = std::max(2, height & ~1);
        frame_->format = AV_PIX_FMT_YUV420P;
        if (av_frame_get_buffer(frame_.get(), 0) < 0) frame_.reset();
    }
    double frameRate() const override { return rate_; }

    ImageRef pictureAt(int64_t frameNumber, double) override {
        // The buffer is reused from frame to frame. If something else still holds a reference to
        // it, FFmpeg gives this frame its own copy first, so an earlier picture is not
        // overwritten.
        if (!frame_ || av_frame_make_writable(frame_.get()) < 0) return nullptr;
        const int w = frame_->width, h = frame_->height;
        // A pair of luma rows and its chroma row depend only on whether they
        // lie in the bars or in the strip: each of the two is made once.
        for (int band = 0; band < 2; ++band) {
            Rows& rows = bands_[band];
            rows.luma.resize(static_cast<size_t>(w));
            rows.u.resize(static_cast<size_t>(w / 2));
            rows.v.resize(static_cast<size_t>(w / 2));
            const double y = band == 0 ? 0 : 15.0 / 16;
            // Two neighbouring pixels share one chroma sample, so the colour is taken once per
            // pair, at the left pixel's centre. At 640 wide a bar is 80 pixels: x = 78 still falls
            // in bar 0, x = 80 in bar 1.
            for (int x = 0; x < w; x += 2) {
                const Yuv c = yuvOf(cameraTestPatternColor((x + 0.5) / w, y, frameNumber));
                rows.luma[static_cast<size_t>(x)] = rows.luma[static_cast<size_t>(x) + 1] = c.y;
                rows.u[static_cast<size_t>(x / 2)] = c.u;
                rows.v[static_cast<size_t>(x / 2)] = c.v;
            }
        }
        // At 480 high the strip starts at row 420, as 420.5 / 480 is just past 7/8. Rows are
        // copied singly because linesize may be larger than the picture's width.
        for (int y = 0; y < h; y += 2) {
            const Rows& rows = bands_[(y + 0.5) / h < 7.0 / 8 ? 0 : 1];
            for (int dy = 0; dy < 2; ++dy)
                std::memcpy(frame_->data[0] + static_cast<size_t>(y + dy) * frame_->linesize[0], rows.luma.data(),
                            rows.luma.size());
            std::memcpy(frame_->data[1] + static_cast<size_t>(y / 2) * frame_->linesize[1], rows.u.data(), rows.u.size());
            std::memcpy(frame_->data[2] + static_cast<size_t>(y / 2) * frame_->linesize[2], rows.v.data(), rows.v.size());
        }
        return converter_.convert(*frame_);
    }

private:
    struct Rows {
        std::vector<uint8_t> luma, u, v;
    };
    double rate_;
    Rows bands_[2]; // the bars, the strip
    std::unique_ptr<AVFrame, FrameFree> frame_;
    mediaframes::FrameConverter converter_;
};

class CaptureSession::FileSource final : public Source {
public:
    FileSource(std::unique_ptr<MediaDecoder> decoder, int width, int height)
        : decoder_(std::move(decoder)), width_(width), height_(height) {}
    double frameRate() const override {
        const double rate = decoder_->info().frameRate;
        return rate > 0 ? rate : kFallbackFrameRate;
    }

    // The file's picture shown at `time`, the file played again from its
    // start whenever it ends.
    ImageRef pictureAt(int64_t, double time) override {
        // ahead_ holds one decoded picture that is not due yet, shown_ the last one that was. The
        // loop moves on until the next picture lies in the future, so a session slower than its
        // file passes over pictures. Times must not go backwards between calls.
        for (;;) {
            if (!ahead_) {
                ahead_ = decoder_->nextFrame();
                if (!ahead_) {
                    // A file that ends before giving a picture yields null; one that cannot be
                    // rewound holds its last picture.
                    if (!shown_ || !decoder_->seek(0)) return shown_;
                    // The last picture keeps its full duration before the next pass. With 10
                    // pictures a second, the last at 0.9, the second pass begins at 1.0.
                    loopStart_ += lastTime_ + 1 / frameRate();
                    ahead_ = decoder_->nextFrame();
                    if (!ahead_) return shown_;
                }
            }
            // The first picture is taken whatever its time, so there is something to show at once.
            // The small tolerance keeps rounding from delaying a picture due exactly now.
            if (shown_ && loopStart_ + ahead_->time > time + 1e-6) return shown_;
            shown_ = sized(ahead_->image);
            lastTime_ = ahead_->time;
            ahead_.reset();
        }
    }

private:
    // Resizes only when both sides are set, whereas the test pattern takes each side on its own.
    ImageRef sized(const ImageRef& image) const {
        if (!image || width_ <= 0 || height_ <= 0 ||
            (image->pixelWidth() == width_ && image->pixelHeight() == height_))
            return image;
        return image->resized(Size{double(width_), double(height_)}, 1.0);
    }

    std::unique_ptr<MediaDecoder> decoder_;
    int width_, height_;
    std::optional<VideoFrame> ahead_;
    ImageRef shown_;
    double lastTime_ = 0;
    double loopStart_ = 0; // session time at which the current pass began
};

// ---- the session ----------------------------------------------------------------------

std::shared_ptr<CaptureSession> CaptureSession::create(CameraPosition position) {
    // The constructor is private, so std::make_shared cannot reach it. A shared_ptr must own the
    // session, because its callbacks are built from weak_from_this().
    return std::shared_ptr<CaptureSession>(new CaptureSession(position));
}

CaptureSession::CaptureSession(CameraPosition position) : position_(position) {}
// Defined here because destroying source_ needs the complete Source type.
CaptureSession::~CaptureSession() = default;

// Looked up afresh on each call, so a changed camera list shows here at once, while a source
// already filming stays until the next begin().
std::optional<CameraDevice> CaptureSession::device() const { return CaptureDevices::shared().camera(position_); }

bool CaptureSession::setPosition(CameraPosition position) {
    if (!CaptureDevices::shared().camera(position)) return false;
    if (position == position_) return true;
    position_ = position;
    if (!device()->hasFlash) flashMode_ = FlashMode::Off;
    // While access is still being asked for there is no source yet, and the later begin() picks up
    // the new position. A camera that fails to open here ends the session through the error
    // handler.
    if (running_ && source_) {
        std::string error;
        if (!begin(&error)) fail(error);
    }
    return true;
}

bool CaptureSession::rotateCamera() {
    if (position_ == CameraPosition::Front) return setPosition(CameraPosition::Back);
    if (position_ == CameraPosition::Back) return setPosition(CameraPosition::Front);
    return false;
}

// Read by begin(), so a source already filming keeps its size until the next start or change of
// camera.
void CaptureSession::setOutputSize(int width, int height) {
    outputWidth_ = std::max(0, width);
    outputHeight_ = std::max(0, height);
}

void CaptureSession::setMaximumFrameRate(double framesPerSecond) { maximumRate_ = std::max(0.0, framesPerSecond); }

void CaptureSession::setFlashMode(FlashMode mode) {
    const auto camera = device();
    flashMode_ = camera && camera->hasFlash ? mode : FlashMode::Off;
}

bool CaptureSession::start(std::string* error) {
    if (running_) return true;
    if (!device()) {
        if (error) *error = "no camera";
        return false;
    }
    auto& devices = CaptureDevices::shared();
    switch (devices.authorizationStatus(CaptureMediaType::Video)) {
    case CaptureAuthorization::Authorized:
        running_ = true;
        if (!begin(error)) {
            running_ = false;
            return false;
        }
        return true;
    case CaptureAuthorization::Denied:
    case CaptureAuthorization::Restricted:
        if (error) *error = "camera access is not allowed";
        return false;
    case CaptureAuthorization::NotDetermined:
        break;
    }
    running_ = true;
    // stop() raises the count too. After start, stop, start it stands at 3, so an answer to the
    // first request, carrying 1, is ignored.
    const unsigned thisStart = ++startCount_;
    std::weak_ptr<CaptureSession> weak = weak_from_this();
    devices.requestAccess(CaptureMediaType::Video, [weak, thisStart](bool granted) {
        auto self = weak.lock();
        if (!self || !self->running_ || self->startCount_ != thisStart || self->source_) return;
        std::string reason = "camera access refused";
        // A refusal keeps the reason set above; a failing begin() replaces it with its own.
        if (!granted || !self->begin(&reason)) self->fail(reason);
    });
    return true;
}

bool CaptureSession::begin(std::string* error) {
    const auto camera = device();
    // The old timer and picture go before anything can fail, so a failed begin() leaves no source
    // and no frame from the previous camera.
    timer_.reset();
    source_.reset();
    current_ = {};
    if (!camera) {
        if (error) *error = "no camera";
        return false;
    }
    if (camera->sourcePath.empty()) {
        source_ = std::make_unique<PatternSource>(outputWidth_ > 0 ? outputWidth_ : camera->width,
                                                  outputHeight_ > 0 ? outputHeight_ : camera->height,
                                                  camera->frameRate > 0 ? camera->frameRate : kFallbackFrameRate);
    } else {
        auto decoder = MediaDecoder::open(camera->sourcePath, error);
        if (!decoder) return false;
        if (!decoder->info().hasVideo) {
            if (error) *error = "the camera's file has no picture";
            return false;
        }
        source_ = std::make_unique<FileSource>(std::move(decoder), outputWidth_, outputHeight_);
    }
    double rate = source_->frameRate();
    // The limit can only lower the rate: a camera at 30 limited to 10 gets an interval of 0.1
    // seconds.
    if (maximumRate_ > 0) rate = std::min(rate, maximumRate_);
    interval_ = 1 / rate;
    startTime_ = RunLoop::main().clock().monotonicNow();
    std::weak_ptr<CaptureSession> weak = weak_from_this();
    timer_ = RunLoop::main().postAfter(0, [weak] {
        if (auto self = weak.lock()) self->deliver(0);
    });
    return true;
}

void CaptureSession::deliver(int64_t frameNumber) {
    if (!source_) return;
    // A loop that ran late skips to the frame due now, as a camera drops
    // the frames nobody took.
    const double now = RunLoop::main().clock().monotonicNow();
    // With an interval of 0.1, frame 3 run at 0.75 seconds becomes frame 7. The max keeps a timer
    // that fires slightly early from repeating the previous frame.
    frameNumber = std::max(frameNumber, static_cast<int64_t>(std::floor((now - startTime_) / interval_)));
    const double time = frameNumber * interval_;
    ImageRef picture = source_->pictureAt(frameNumber, time);
    if (picture && mirrorsFront_ && position_ == CameraPosition::Front) {
        mediaframes::Orientation mirror;
        mirror.flipHorizontal = true;
        picture = mediaframes::oriented(std::const_pointer_cast<Image>(picture), mirror);
    }
    // Frame n + 1 is due at start + (n + 1) / rate, however late this one ran.
    std::weak_ptr<CaptureSession> weak = weak_from_this();
    const double due = startTime_ + (frameNumber + 1) * interval_;
    // Set before the handler runs, so that a handler calling stop() or setPosition() acts on this
    // timer and its change is not overwritten afterwards. It also keeps frames coming after a
    // dropped picture.
    timer_ = RunLoop::main().postAfter(std::max(0.0, due - now),
                                       [weak, frameNumber] {
                                           if (auto self = weak.lock()) self->deliver(frameNumber + 1);
                                       });
    if (!picture) return; // an unreadable picture is dropped
    current_ = VideoFrame{picture, time};
    // Photos are answered before the handler, which might stop the session and turn them into
    // errors.
    answerPhotos(picture, {});
    if (frameHandler_) frameHandler_(current_);
}

// current_ is kept, so currentFrame() still returns the last picture until the next begin().
void CaptureSession::stop() {
    running_ = false;
    ++startCount_;
    timer_.reset();
    source_.reset();
    answerPhotos(nullptr, "the camera stopped");
}

void CaptureSession::fail(const std::string& reason) {
    ZPLOG_WARN("capture: {}", reason);
    // Stopping first lets the handler see a session that is no longer running and start it again.
    stop();
    if (errorHandler_) errorHandler_(reason);
}

void CaptureSession::capturePhoto(std::function<void(ImageRef photo, const std::string& error)> done) {
    if (!done) return;
    if (!running_) {
        RunLoop::main().post([done = std::move(done)] { done(nullptr, "the camera is not running"); });
        return;
    }
    photoRequests_.push_back(std::move(done));
    // Without a picture yet, the request waits for the next deliver() or for stop().
    if (current_.image) answerPhotos(current_.image, {});
}

void CaptureSession::answerPhotos(const ImageRef& photo, const std::string& error) {
    for (auto& done : photoRequests_) {
        // Posted rather than called, so a callback that asks for another photo does not change the
        // list during this loop.
        RunLoop::main().post([done = std::move(done), photo, error] { done(photo, error); });
    }
    photoRequests_.clear();
}

} // namespace platform

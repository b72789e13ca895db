/*
 * Records camera pictures and microphone sound into a movie, with an optional logo, stills and a
 * running time label. A frame from the capture session updates the preview, then goes to the video
 * queue together with the stretch of sound due under it, which goes to the audio queue; both
 * queues end in captureOutput, which feeds the writer. The session has to be made first, by
 * initCapture or createPreview; start() then freezes the options into settings_ for the queues to
 * read. The writer and the time origin are shared under writerMutex_, the list of stills under
 * stillsMutex_. stop() empties both queues before it finishes the file.
 */
#include "QV_ZPCaptureMedia.h"
#include "ZPMediaNotifications.h"

#include "AppDelegateHooks.h"
#include "AppPaths.h"
#include "AudioDecoder.h"
#include "Canvas.h"
#include "CaptureSession.h"
#include "FileSystem.h"
#include "FilterGraph.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "Microphone.h"
#include "NotificationCenter.h"
#include "Photo.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"
#include "Screen.h"
#include "View.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <thread>
#include <utility>

namespace {

// The recording's buffers are landscape (videoWidth x videoHeight); a
// portrait recording is shown turned clockwise by this much. This desktop's
// cameras film upright, so their portrait pictures are turned back by as
// much to make those buffers.
constexpr int kCaptureMediaTurn = 90;
constexpr int kCaptureMediaLevel = 30;

// "<path without extension>", for the stills beside the movie.
std::string captureMediaStem(const std::string& path) {
    // A dot counts only after the last slash: "/docs/1.mp4" gives "/docs/1", while "/a.b/movie"
    // comes back whole.
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

} // namespace

// A serial queue on a named thread of its own.
class QV_ZPCaptureMedia::Queue {
public:
    // thread_ is the last member declared, so the mutex, conditions and flags exist before run()
    // starts using them. Keep it last.
    explicit Queue(const std::string& name) : thread_([this] { run(); }) {
        pthread_setname_np(thread_.native_handle(), name.c_str());
    }
    // Jobs still waiting are run before the thread ends, since run() returns only on an empty
    // list. A job must not destroy its own queue, as the thread cannot join itself.
    ~Queue() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    void post(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_all();
    }
    // Waits for the running job as well as the waiting ones: a job leaves the list before it runs,
    // so an empty list alone does not mean it is done. Called from a job of the same queue, this
    // would wait forever.
    void drain() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return; // stopping, with nothing left
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            // The lock is let go while the job runs, so that others can post meanwhile and the job
            // itself may post.
            lock.unlock();
            job();
            lock.lock();
            busy_ = false;
            if (jobs_.empty()) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

QV_ZPCaptureMedia::QV_ZPCaptureMedia()
    : videoQueue_(std::make_unique<Queue>("queueVideo")), audioQueue_(std::make_unique<Queue>("queueAudio")) {}

// With recording_ off, the captureOutput jobs still queued return at once, so joining the threads
// is quick. A writer still here was never finished by stop(), so its recording is cancelled.
QV_ZPCaptureMedia::~QV_ZPCaptureMedia() {
    recording_ = false;
    // The queues end before what their jobs use.
    videoQueue_.reset();
    audioQueue_.reset();
    if (captureSession) {
        captureSession->setFrameHandler({});
        captureSession->setErrorHandler({});
    }
    std::lock_guard lock(writerMutex_);
    if (writer_) writer_->cancelRecording();
}

// Returns a copy, because the video queue may add a still while the caller reads the list.
std::vector<std::string> QV_ZPCaptureMedia::outputImageFiles() const {
    std::lock_guard lock(stillsMutex_);
    return stills_;
}

// In the camera's own clock, not from zero. start() and stop() set it to -1, which stands until
// the next recording's first buffer arrives.
double QV_ZPCaptureMedia::startTime() const {
    std::lock_guard lock(writerMutex_);
    return startTime_;
}

// The job holds only the key, so the alert appears even if this object has gone by then.
void QV_ZPCaptureMedia::alertLater(const std::string& key) {
    platform::RunLoop::main().postAfter(kAlertDelay, [key] { AppDelegateHooks::shared().showAlert(localized(key)); });
}

// Checks the cameras, then the permissions, and only then replaces the session, so a refusal
// leaves an earlier session as it was. Each refusal queues its own alert.
bool QV_ZPCaptureMedia::initCapture() {
    using platform::CaptureAuthorization;
    auto& devices = platform::CaptureDevices::shared();
    if (devices.cameraCount() == 0) {
        alertLater("ZPAlert_NoCenmar");
        return false;
    }
    // Only an explicit denial or restriction counts as refused; a permission not yet asked for
    // passes.
    const auto refused = [&devices](platform::CaptureMediaType type) {
        const auto status = devices.authorizationStatus(type);
        return status == CaptureAuthorization::Denied || status == CaptureAuthorization::Restricted;
    };
    const auto position = isFrontFace ? platform::CameraPosition::Front : platform::CameraPosition::Back;
    if (!cameraWithPosition(position) || refused(platform::CaptureMediaType::Video)) {
        alertLater("ZP_CanNotopenCenmar");
        return false;
    }
    if (isRecordAudio && refused(platform::CaptureMediaType::Audio)) {
        alertLater("ZP_CanNotOpenMicr");
        return false;
    }
    if (captureSession) captureSession->stop();
    captureSession = platform::CaptureSession::create(position);
    // Read back from the session, so the flag follows the camera actually in use rather than the
    // one asked for.
    isFrontFace = captureSession->position() == platform::CameraPosition::Front;
    // Upright portrait pictures; turned into the landscape buffers below.
    captureSession->setOutputSize(videoHeight, videoWidth);
    captureSession->setMaximumFrameRate(videoFrames);
    // The session holds no strong reference, so it cannot keep this object alive. This needs the
    // object to be owned by a shared_ptr; otherwise the weak pointer is empty and frames are
    // ignored.
    std::weak_ptr<QV_ZPCaptureMedia> weak = weak_from_this();
    captureSession->setFrameHandler([weak](const platform::VideoFrame& frame) {
        if (auto self = weak.lock()) self->frameArrived(frame);
    });
    videoOrientation = 1;
    return true;
}

// False means initCapture refused. A camera that fails to start is only logged and the result is
// still true; start() tries again if the session is not running.
bool QV_ZPCaptureMedia::createPreview(const std::shared_ptr<platform::View>& view) {
    if (!initCapture()) return false;
    if (maxTime < 1) maxTime = kDefaultMaxTime;
    previewLayer = std::make_shared<platform::ImageView>(platform::Screen::bounds());
    previewLayer->setContentMode(platform::ImageContentMode::AspectFill);
    previewLayer->setClipsToBounds(true);
    if (view) {
        view->setClipsToBounds(true);
        // Index 0 puts the picture beneath the controls already in the view.
        view->insertSubview(previewLayer, 0);
    }
    std::string error;
    if (!captureSession->start(&error)) ZPLOG_WARN("movie capture: the camera does not start: {}", error);
    return true;
}

bool QV_ZPCaptureMedia::createWriter() {
    // Settings too low to be useful are replaced, not raised to the threshold: 10 frames a second
    // becomes 15, while 12 stays 12. The corrected values stay in the members.
    if (videoEncodeBitRate <= 100) videoEncodeBitRate = 300000;
    if (videoFrames <= 10) videoFrames = 15;
    if (outputFileName.empty()) outputFileName = platform::AppPaths::documents() + "/1.mp4";
    platform::FileSystem::removeItem(outputFileName);
    // The division rounds each side down to a multiple of 16: 640 stays 640, 360 becomes 352.
    auto writer = std::make_shared<platform::filters::MovieWriter>(outputFileName, videoWidth / 16 * 16,
                                                                   videoHeight / 16 * 16);
    if (isRecordAudio) writer->setAudioSettings(audioChannels < 2 ? 1 : 2, audioSampleRate, audioEncodeBitRate);
    platform::filters::MovieWriter::VideoSettings video;
    video.frameRate = videoFrames;
    // As many frames as one second holds, so keyframes are at most about a second apart.
    video.maxKeyframeInterval = videoFrames;
    video.bitRate = videoEncodeBitRate;
    video.profile = "baseline";
    video.level = kCaptureMediaLevel;
    writer->setVideoSettings(video);
    writer->setEncodingLiveVideo(true);
    writer->setOptimizedForNetworkUse(true);
    writer->setRotation(kCaptureMediaTurn);
    std::string error;
    if (!writer->startRecording(&error)) {
        ZPLOG_WARN("movie capture: no writer: {}", error);
        return false;
    }
    // Published only once it has started, so captureOutput never meets a writer that failed to
    // open.
    std::lock_guard lock(writerMutex_);
    writer_ = std::move(writer);
    return true;
}

// Does nothing while a recording runs or when no writer can be made. The per-recording state is
// reset first and recording_ is set last, because that flag is what lets frames through to the
// queues.
void QV_ZPCaptureMedia::start() {
    if (recording_) return;
    {
        std::lock_guard lock(writerMutex_);
        startTime_ = -1;
    }
    if (!writer_ && !createWriter()) return;
    // A copy of the options for this recording: the queues read it without a lock, so changes made
    // to the members meanwhile do not reach them.
    Recording taken;
    taken.path = outputFileName;
    taken.label = labelTime;
    taken.logo = logoImage;
    taken.logoRect = logoRect;
    taken.reciprocal = isReciprocal;
    taken.edit = isEditVideo;
    taken.onlyFirstImage = isOnlySaveFirstImage;
    taken.stillInterval = saveVideoToImage;
    taken.maxTime = maxTime;
    taken.channels = audioChannels < 2 ? 1 : 2;
    taken.sampleRate = audioSampleRate;
    settings_ = std::move(taken);
    // Below zero, so that the still for second 0 passes the "later than the last one" test in
    // saveToImage.
    saveCount_ = -1;
    sentEnd_ = false;
    lastLabelText_.clear();
    timeLen_ = 0;
    videoCount_ = 0;
    audioCount_ = 0;
    {
        std::lock_guard lock(stillsMutex_);
        stills_.clear();
    }
    sound_.clear();
    soundStart_ = -1;
    soundSent_ = 0;
    // The sound is fetched once here and feedSound hands it out in loops. If nothing is heard,
    // sound_ stays empty.
    if (isRecordAudio) {
        if (auto heard = platform::Microphone::hear(platform::PcmFormat{settings_.sampleRate, settings_.channels}))
            sound_ = std::move(heard->samples);
    }
    if (captureSession && !captureSession->isRunning()) captureSession->start();
    // A new number makes label updates and end notices still waiting on the main loop from an
    // earlier recording drop themselves.
    ++recordingNumber_;
    recording_ = true;
}

// Blocks until the movie is finished. The flag goes off first, so queued buffers are skipped; the
// queues are then drained, and only after that is the writer taken away. It must not run on either
// queue, as the drain would wait for itself.
void QV_ZPCaptureMedia::stop() {
    if (!recording_) return;
    recording_ = false;
    ++recordingNumber_;
    waitForQueues();
    std::shared_ptr<platform::filters::MovieWriter> writer;
    {
        std::lock_guard lock(writerMutex_);
        writer = std::move(writer_);
        startTime_ = -1;
    }
    std::string error;
    if (writer && !writer->finishRecordingAndWait(&error)) ZPLOG_WARN("movie capture: the movie failed: {}", error);
}

// Buffers are dropped while paused, but the preview goes on. Times are not shifted: the label and
// the limit count from the first buffer, so the length of the pause is included.
void QV_ZPCaptureMedia::pause() { paused_ = true; }

void QV_ZPCaptureMedia::play() { paused_ = false; }

// Goes by the current outputFileName, so that must still name the recording to be deleted.
void QV_ZPCaptureMedia::clearTempFile() {
    if (!outputFileName.empty()) platform::FileSystem::removeItem(outputFileName);
    for (const auto& still : outputImageFiles()) platform::FileSystem::removeItem(still);
}

size_t QV_ZPCaptureMedia::cameraCount() const { return platform::CaptureDevices::shared().cameraCount(); }

std::optional<platform::CameraDevice> QV_ZPCaptureMedia::cameraWithPosition(platform::CameraPosition position) const {
    return platform::CaptureDevices::shared().camera(position);
}

std::optional<platform::CameraDevice> QV_ZPCaptureMedia::frontFacingCamera() const {
    return cameraWithPosition(platform::CameraPosition::Front);
}

std::optional<platform::CameraDevice> QV_ZPCaptureMedia::backFacingCamera() const {
    return cameraWithPosition(platform::CameraPosition::Back);
}

int QV_ZPCaptureMedia::micCount() const { return 1; }

void QV_ZPCaptureMedia::setting() { videoOrientation = 1; }

// Ends the recording when the session reports an error. The handler is set on the current session,
// so call this after initCapture, and again when that makes a new one.
void QV_ZPCaptureMedia::createNotify() {
    if (!captureSession) return;
    std::weak_ptr<QV_ZPCaptureMedia> weak = weak_from_this();
    captureSession->setErrorHandler([weak](const std::string&) {
        if (auto self = weak.lock()) self->stop();
    });
}

bool QV_ZPCaptureMedia::toggleCamera() {
    if (cameraCount() < 2 || !captureSession) return false;
    platform::CameraPosition next;
    switch (captureSession->position()) {
    case platform::CameraPosition::Front:
        next = platform::CameraPosition::Back;
        break;
    case platform::CameraPosition::Back:
        next = platform::CameraPosition::Front;
        break;
    default:
        return false;
    }
    // isFrontFace changes only after the switch succeeded, so a failure leaves both on the old
    // camera.
    if (!captureSession->setPosition(next)) return false;
    isFrontFace = next == platform::CameraPosition::Front;
    return true;
}

void QV_ZPCaptureMedia::setFlashMode(int32_t mode) {
    // The default camera is the back one.
    const auto camera = backFacingCamera();
    if (!camera || !camera->hasFlash) return;
    // The mode is remembered as given but clamped for the session: 5 is passed on as 2, -1 as 0.
    curFlashMode = mode;
    if (captureSession) captureSession->setFlashMode(static_cast<platform::FlashMode>(std::clamp(mode, 0, 2)));
}

// ---- the buffers

void QV_ZPCaptureMedia::frameArrived(const platform::VideoFrame& frame) {
    if (!frame.image) return;
    // The camera's own picture is the upright preview.
    if (previewLayer) previewLayer->setImage(frame.image);
    // Zero for the first frame or when the clock does not advance; feedSound then falls back on
    // the nominal frame length. It is updated during a pause too, so the next interval stays one
    // frame long.
    const double interval = lastFrameTime_ >= 0 && frame.time > lastFrameTime_ ? frame.time - lastFrameTime_ : 0;
    lastFrameTime_ = frame.time;
    if (!recording_ || paused_) return;
    deliver(QV_ZPCaptureSample{QV_ZPCaptureSample::Kind::Video,
                               Photo::imageRotatedByDegrees(frame.image, -kCaptureMediaTurn), {}, frame.time});
    feedSound(frame.time, interval);
}

// Sound is paced by the video frames. Totals are counted from soundStart_, so rounding does not
// add up: at 16000 Hz with frames 0.04 s apart, the first frame at 10.00 makes 640 due, the next
// at 10.04 makes 1280 due and sends the other 640, stamped 10.04.
void QV_ZPCaptureMedia::feedSound(double time, double interval) {
    if (!isRecordAudio || settings_.sampleRate <= 0) return;
    if (soundStart_ < 0) soundStart_ = time;
    // What the microphone heard under this frame, until the next is due.
    const double length = interval > 0 ? interval : 1.0 / std::max(1, videoFrames);
    const int64_t due = std::llround((time + length - soundStart_) * settings_.sampleRate);
    const int64_t count = due - soundSent_;
    // Nothing is due when earlier chunks already reach past this frame.
    if (count <= 0) return;
    std::vector<int16_t> chunk = platform::Microphone::looped(sound_, settings_.channels, soundSent_, count);
    const double at = soundStart_ + static_cast<double>(soundSent_) / settings_.sampleRate;
    soundSent_ += count;
    deliver(QV_ZPCaptureSample{QV_ZPCaptureSample::Kind::Audio, nullptr, std::move(chunk), at});
}

// The job holds a bare this, which is why the destructor must end the queues before anything else
// goes.
void QV_ZPCaptureMedia::deliver(QV_ZPCaptureSample sample) {
    Queue& queue = sample.kind == QV_ZPCaptureSample::Kind::Video ? *videoQueue_ : *audioQueue_;
    queue.post([this, sample = std::move(sample)] { captureOutput(sample); });
}

// Meant for when recording_ is already off; otherwise new frames could keep the queues filled.
void QV_ZPCaptureMedia::waitForQueues() {
    videoQueue_->drain();
    audioQueue_->drain();
}

void QV_ZPCaptureMedia::captureOutput(const QV_ZPCaptureSample& sample) {
    // Tested again here, since the buffer may have been queued before a stop or pause.
    if (!recording_ || paused_) return;
    std::shared_ptr<platform::filters::MovieWriter> writer;
    double origin = 0;
    {
        std::lock_guard lock(writerMutex_);
        if (!writer_) return;
        // The first buffer of either queue sets the origin, once.
        if (startTime_ < 0) {
            // This buffer only fixes the origin and is not written itself; writing begins with the
            // next one.
            startTime_ = sample.time;
            writer_->startTimeline(sample.time);
            return;
        }
        // Holding a reference of its own lets the frame be drawn on without the lock, so the sound
        // queue is not kept waiting.
        writer = writer_;
        origin = startTime_;
    }
    if (sample.kind == QV_ZPCaptureSample::Kind::Video) {
        if (!sample.image) return;
        ++videoCount_;
        showRecordTime(sample.time - origin);
        platform::ImageRef frame = settings_.edit ? changeSample(sample.image, sample.time - origin) : sample.image;
        std::lock_guard lock(writerMutex_);
        if (writer->isRecording()) writer->newFrame(frame, sample.time);
        return;
    }
    const int channels = settings_.channels;
    // Counted per channel: 1280 values in stereo are 640 frames. start() sets channels to 1 or 2,
    // so the divisor is not zero.
    const auto frames = static_cast<int>(sample.samples.size() / static_cast<size_t>(channels));
    if (frames <= 0) return;
    std::lock_guard lock(writerMutex_);
    if (!writer->isRecording()) return;
    writer->appendSound(sample.samples.data(), frames, channels, settings_.sampleRate, sample.time);
    ++audioCount_;
}

// Runs on the video queue, so the label and the notice are handed to the main loop. With a limit
// of 90 and 25.7 s elapsed, counting down shows "1:05"; counting up, 65 s shows "01:05".
void QV_ZPCaptureMedia::showRecordTime(double elapsed) {
    const auto seconds = static_cast<int64_t>(std::floor(std::max(0.0, elapsed)));
    timeLen_ = seconds;
    const int32_t limit = settings_.maxTime;
    char text[32];
    if (settings_.reciprocal && limit != 0) {
        const int64_t left = std::max<int64_t>(0, limit - seconds);
        std::snprintf(text, sizeof text, "%ld:%.2ld", static_cast<long>(left / 60), static_cast<long>(left % 60));
    } else {
        std::snprintf(text, sizeof text, "%.2ld:%.2ld", static_cast<long>(seconds / 60),
                      static_cast<long>(seconds % 60));
    }
    // What reaches the main loop after its recording ended is dropped (a
    // cancelled recording's label is reset by the screen).
    const uint64_t number = recordingNumber_.load();
    std::weak_ptr<QV_ZPCaptureMedia> weak = weak_from_this();
    // Posts only when the text changes, about once a second rather than for every frame.
    if (settings_.label && lastLabelText_ != text) {
        lastLabelText_ = text;
        platform::RunLoop::main().post([weak, number, label = settings_.label, shown = std::string(text)] {
            auto self = weak.lock();
            if (self && self->recordingNumber_ == number) label->setText(shown);
        });
    }
    // Announces the limit once per recording but does not stop it; recording goes on until stop()
    // is called.
    if (seconds >= limit && !sentEnd_) {
        sentEnd_ = true;
        platform::RunLoop::main().post([weak, number] {
            auto self = weak.lock();
            if (self && self->recordingNumber_ == number)
                platform::NotificationCenter::defaultCenter().post(zpmedia::kVideoRecordEnd.text, self);
        });
    }
}

// Returns the frame to be written: stamped with the logo, or the frame itself when there is no
// logo or the canvas yields no picture.
platform::ImageRef QV_ZPCaptureMedia::changeSample(const platform::ImageRef& frame, double elapsed) {
    platform::ImageRef written = frame;
    if (settings_.logo) {
        const platform::Size size{static_cast<double>(frame->pixelWidth()), static_cast<double>(frame->pixelHeight())};
        platform::Canvas canvas(size, 1);
        canvas.drawImage(*frame, platform::Rect(platform::Point{}, size));
        // The rectangle's origin is the bottom left; the canvas's the top left.
        const platform::Rect& r = settings_.logoRect;
        // Flips the vertical origin: in a frame 480 high, a logo 40 high at y = 10 is drawn at 480
        // - 10 - 40 = 430.
        canvas.drawImage(*settings_.logo, platform::Rect{r.x(), size.height - r.y() - r.height(), r.width(), r.height()});
        if (auto stamped = canvas.makeImage()) written = stamped;
    }
    // Takes the unstamped frame, so stills carry no logo. The zero test also guards the divisions
    // by the interval in saveToImage.
    if (settings_.stillInterval != 0) saveToImage(elapsed, frame);
    return written;
}

// Keeps at most one still per due second: with an interval of 5 and a limit of 12, those are
// seconds 0, 5 and 10.
void QV_ZPCaptureMedia::saveToImage(double elapsed, const platform::ImageRef& image) {
    const auto t = static_cast<int64_t>(std::floor(std::max(0.0, elapsed)));
    const int64_t every = settings_.stillInterval;
    if (t != 0 && t % every != 0) return;
    if (t <= saveCount_ || t >= settings_.maxTime) return;
    // Noted before saving, so a still that fails is not tried again with the next frame of the
    // same second.
    saveCount_ = t;
    const std::string stem = captureMediaStem(settings_.path);
    std::string path;
    if (settings_.onlyFirstImage) {
        // With an interval of 5, seconds 0, 5 and 10 are written to the same file, each replacing
        // the last; from 15 on nothing is.
        if (t / every > 2) return;
        path = stem + ".jpg";
    } else {
        path = stem + "_" + std::to_string(t) + ".jpg";
    }
    // Cuts the centred square, then turns it upright: a 640 x 480 frame gives a side of 480
    // starting at x = 80, y = 0.
    const int side = std::min(image->pixelWidth(), image->pixelHeight());
    const platform::Rect square{double(image->pixelWidth() - side) / 2, double(image->pixelHeight() - side) / 2,
                                double(side), double(side)};
    auto still = Photo::imageRotatedByDegrees(Photo::imageAtRect(image, square), kCaptureMediaTurn);
    const std::string bytes = still ? still->jpegData(1.0) : std::string();
    if (bytes.empty() || !platform::FileSystem::writeAtomically(path, bytes)) {
        ZPLOG_WARN("movie capture: a still was not saved");
        return;
    }
    std::lock_guard lock(stillsMutex_);
    // The single-file mode writes one path several times, so a path is listed only once.
    if (std::find(stills_.begin(), stills_.end(), path) == stills_.end()) stills_.push_back(path);
}

/*
 * Drives a camera screen that takes stills on a tap and movies on a long press, then lets the user
 * look at the result before handing it to the delegate. Frames go from the camera source through a
 * filter group to the preview and to a pass-through filter; photos are captured there, and movies
 * go on through a crop to the writer. The gesture handlers set isNotPhoto and isRecording, and
 * takePhoto() reads them to choose between photo, start and stop. init() must run with the object
 * owned by a shared_ptr, since the callbacks hold weak references. Closing goes through
 * closeCamera(), which stops capture first.
 */
#include "QV_ZPCamera_QVVC.h"

#include "AppDelegateHooks.h"
#include "Application.h"
#include "Button.h"
#include "CaptureDevices.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "FilterGraph.h"
#include "ImageView.h"
#include "Label.h"
#include "LongPressGestureRecognizer.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPVideoPlayer.h"
#include "Screen.h"
#include "TapGestureRecognizer.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

using platform::filters::CameraSource;

namespace {

// The crop of recorded frames, as fractions of the frame, by whether the
// status bar is tall.
const platform::Rect kCameraCropTall(0.19, 0, 0.62, 1);
// Both crops are centred and keep the full height. On a frame 480 wide this one starts at 60 and
// keeps 360; the tall one leaves 0.19 on either side of 0.62.
const platform::Rect kCameraCrop(0.125, 0, 0.75, 1);

// The precision pads to two digits, and minutes run on past 59: 75 gives "01:15" and 3600 gives
// "60:00".
std::string cameraTimeText(int64_t seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2ld:%.2ld", static_cast<long>(seconds / 60), static_cast<long>(seconds % 60));
    return text;
}

} // namespace

QV_ZPCamera_QVVC::QV_ZPCamera_QVVC() : TGBaseViewController(kScreenDefaults) {}

// stopEverything() gets by without weakCamera(), whose shared_from_this() cannot work once
// destruction has begun.
QV_ZPCamera_QVVC::~QV_ZPCamera_QVVC() { stopEverything(); }

// The callbacks in this class hold this weak form, because the views, sources and timers that keep
// them belong to the camera itself. It needs an owning shared_ptr, so it cannot be called from a
// constructor.
std::weak_ptr<QV_ZPCamera_QVVC> QV_ZPCamera_QVVC::weakCamera() {
    return std::static_pointer_cast<QV_ZPCamera_QVVC>(shared_from_this());
}

bool QV_ZPCamera_QVVC::tallStatusBar() const { return platform::Screen::statusBarHeight() > 20; }

size_t QV_ZPCamera_QVVC::cameraCount() { return platform::CaptureDevices::shared().cameraCount(); }

// With isPhoto and isVideo both false the two members are the same object, set up in
// initVideoCamera(), so either answer would then do.
std::shared_ptr<CameraSource> QV_ZPCamera_QVVC::activeSource() const { return isPhoto ? stillCamera : videoCamera; }

// ---- building

void QV_ZPCamera_QVVC::init() {
    // A repeated call would otherwise add a second set of views and rebuild the chain.
    if (built_) return;
    built_ = true;
    auto root = view();
    root->setBackgroundColor(platform::Color::whiteColor());
    isRecording = false;
    // Without a camera the controls are not built at all; noCamera() just schedules the message
    // and the closing.
    if (cameraCount() == 0) {
        noCamera();
        return;
    }
    const double w = platform::Screen::width();
    const double h = platform::Screen::height();
    const bool tall = tallStatusBar();
    auto weak = weakCamera();

    preview = std::make_shared<platform::ImageView>(platform::Rect(0, 0, w, h));
    preview->setBackgroundColor(platform::Color::blackColor());
    preview->setContentMode(platform::ImageContentMode::AspectFill);
    preview->setClipsToBounds(true);
    root->addSubview(preview);
    // Has to exist before the chain is built below, since setFilterGroup() attaches the preview
    // only if there is a sink.
    previewSink = std::make_shared<platform::filters::PreviewSink>(preview);

    const platform::Color bar = platform::Color::fromRgb(0x000000, 0.5);
    topBar = std::make_shared<platform::View>(platform::Rect(0, 0, w, tall ? 62 : 42));
    topBar->setBackgroundColor(bar);
    root->addSubview(topBar);
    bottomBar = std::make_shared<platform::View>(platform::Rect(0, h - 90, w, 90));
    bottomBar->setBackgroundColor(bar);
    root->addSubview(bottomBar);

    photoCaptureButton = std::make_shared<platform::Button>(platform::Rect(std::round(w / 2 - 25), h - 70, 50, 50));
    photoCaptureButton->setBackgroundImage(QV_SkinManage::imageNamed(isPhoto ? "start" : "start_video"));
    photoCaptureButton->setAccessibilityLabel("camera.shutter");
    // Both gestures sit on the one shutter button, and the handlers sort out the mode:
    // singlePress() ignores video mode and longPress() ignores photo mode.
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget([weak](platform::GestureRecognizer& r) {
        if (auto self = weak.lock()) self->singlePress(r);
    });
    photoCaptureButton->addGestureRecognizer(tap);
    auto press = std::make_shared<platform::LongPressGestureRecognizer>();
    press->minimumPressDuration = kLongPressDuration;
    press->addTarget([weak](platform::GestureRecognizer& r) {
        if (auto self = weak.lock()) self->longPress(r);
    });
    photoCaptureButton->addGestureRecognizer(press);
    root->addSubview(photoCaptureButton);

    auto button = [&](platform::Rect frame, const char* image, const char* label, void (QV_ZPCamera_QVVC::*action)()) {
        auto b = std::make_shared<platform::Button>(frame);
        b->setImage(QV_SkinManage::imageNamed(image));
        b->setAccessibilityLabel(label);
        b->addTarget(platform::ControlEvent::TouchUpInside, [weak, action](platform::Control&) {
            if (auto self = weak.lock()) ((*self).*action)();
        });
        root->addSubview(b);
        return b;
    };
    cancelBtn = button(platform::Rect(15, h - 60, 30, 30), "fork", "camera.close", &QV_ZPCamera_QVVC::QV_cancelBtnAction);
    switchBtn = button(platform::Rect(w - 45, h - 60, 30, 30), "switch_cammer", "camera.switch",
                       &QV_ZPCamera_QVVC::switchBtnAction);

    // The flash test below asks the sources, so they must have been created by now.
    if (isPhoto) initPhotoCamera();
    else initVideoCamera();

    const double smallY = tall ? 32 : 12;
    // No flash means no button, which is why flashBtnAction() checks for one.
    if ((stillCamera && stillCamera->hasFlash()) || (videoCamera && videoCamera->hasFlash()))
        flashBtn = button(platform::Rect(30, smallY, 18, 18), "automatic", "camera.flash",
                          &QV_ZPCamera_QVVC::flashBtnAction);
    beautyBtn = button(platform::Rect(w - 48, smallY, 18, 18), "camra_beauty", "camera.beauty",
                       &QV_ZPCamera_QVVC::beautyBtnAction);
    beautyBtn->setSelected(false);

    // The review picture covers the whole screen and starts hidden. Its three buttons are its
    // subviews, so they appear and vanish with it.
    iv = std::make_shared<platform::ImageView>(platform::Rect(0, 0, w, h));
    iv->setBackgroundColor(platform::Color::blackColor());
    iv->setContentMode(platform::ImageContentMode::AspectFill);
    iv->setClipsToBounds(true);
    iv->setUserInteractionEnabled(true);
    iv->setHidden(true);
    ivCancelBtn = QV_create_QVButtonWithFrame(platform::Rect(20, h - 100, 80, 80), "video_return", 32, [weak] {
        if (auto self = weak.lock()) self->cancelImageBtnAction();
    });
    ivEditBtn = QV_create_QVButtonWithFrame(platform::Rect(w / 2 - 40, h - 100, 80, 80), "video_edit", 21, [weak] {
        if (auto self = weak.lock()) self->editImageBtnAction();
    });
    ivConfirmBtn = QV_create_QVButtonWithFrame(platform::Rect(w - 100, h - 100, 80, 80), "video_gou", 32, [weak] {
        if (auto self = weak.lock()) self->QV_confirmBtnAction();
    });
    for (const auto& b : {ivCancelBtn, ivEditBtn, ivConfirmBtn}) iv->addSubview(b);
    root->addSubview(iv);

    if (!isPhoto) setupRecordingIndicator();
}

// Made only when the mode can record; hence the null checks on the bar and the label elsewhere.
// The label is centred on the 2-point bar: y + 1 is its middle and 15 is half the label's height.
void QV_ZPCamera_QVVC::setupRecordingIndicator() {
    const double w = platform::Screen::width();
    const double y = tallStatusBar() ? 49 : 17;
    timeBGView = std::make_shared<platform::ImageView>(platform::Rect((w - 210) / 2, y, 210, 2));
    timeBGView->setImage(QV_SkinManage::imageNamed("time_axis"));
    view()->addSubview(timeBGView);
    timeLabel = std::make_shared<platform::Label>(platform::Rect((w - 55) / 2, y + 1 - 15, 55, 30));
    timeLabel->setText("00:00");
    timeLabel->setTextColor(platform::Color::whiteColor());
    timeLabel->setTextAlignment(platform::TextAlignment::Center);
    timeLabel->setShadow(platform::Color::blackColor(), platform::Point{1, 1}, 0, 1);
    timeLabel->setBackgroundColor(platform::Color::clearColor());
    view()->addSubview(timeLabel);
    timerNum = 0;
}

// Two separate delayed tasks: the closing needs the controller and checks for it, while the
// message captures nothing and appears even if the controller has gone.
void QV_ZPCamera_QVVC::noCamera() {
    auto weak = weakCamera();
    platform::RunLoop::main().postAfter(kNoCameraCloseDelay, [weak] {
        if (auto self = weak.lock()) self->closeCamera(false);
    });
    platform::RunLoop::main().postAfter(kNoCameraToastDelay,
                                        [] { AppDelegateHooks::shared().showAlert(localized("ZPAlert_NoCenmar")); });
}

// Half the width as corner radius makes a circle of a square frame. The icon is centred: 32 in a
// frame of 80 leaves 24 on each side.
std::shared_ptr<platform::Button> QV_ZPCamera_QVVC::QV_create_QVButtonWithFrame(const platform::Rect& frame,
                                                                               const std::string& image,
                                                                               double iconSide,
                                                                               std::function<void()> action) {
    auto button = std::make_shared<platform::Button>(frame);
    button->setBackgroundColor(platform::Color::fromRgb(0xFFFFFF, 0.7));
    button->setCornerRadius(frame.width() / 2);
    button->setClipsToBounds(true);
    const double inset = (frame.width() - iconSide) / 2;
    auto icon = std::make_shared<platform::ImageView>(
        platform::Rect(inset, (frame.height() - iconSide) / 2, iconSide, iconSide));
    icon->setImage(QV_SkinManage::imageNamed(image));
    // Touches on the icon go through to the button, which carries the action.
    icon->setUserInteractionEnabled(false);
    button->addSubview(icon);
    button->setAccessibilityLabel("camera." + image);
    button->addTarget(platform::ControlEvent::TouchUpInside,
                      [action = std::move(action)](platform::Control&) { action(); });
    return button;
}

// ---- the picture chain

void QV_ZPCamera_QVVC::setFlashAutomatic(CameraSource& source) {
    if (source.hasFlash()) source.setFlashMode(platform::FlashMode::Auto);
}

// Builds a neutral chain from new objects on each call, so filter pointers kept from before no
// longer belong to the picture. The group feeds two targets, the pass-through filter and the
// preview. The caller still has to connect the source to the group and, for movies, the filter to
// the crop.
void QV_ZPCamera_QVVC::setFilterGroup() {
    filterGroup = std::make_shared<platform::filters::FilterGroup>();
    bilateralFilter = std::make_shared<platform::filters::BilateralFilter>();
    // The same factor getBilValue() gives for a slider at zero; together with a brightness of 0
    // the group starts without an effect chosen by the user.
    bilateralFilter->distanceNormalizationFactor = FLT_MAX;
    brightnessFilter = std::make_shared<platform::filters::BrightnessFilter>();
    brightnessFilter->brightness = 0;
    filterGroup->addFilter(bilateralFilter);
    filterGroup->addFilter(brightnessFilter);
    // Gives photos and the crop one fixed point to attach to, whatever stands before it.
    // selectPhotoStyle() puts a style stage in its place.
    filter = std::make_shared<platform::filters::PassThroughFilter>();
    filterGroup->addTarget(filter);
    if (previewSink) filterGroup->addTarget(previewSink);
}

void QV_ZPCamera_QVVC::initPhotoCamera() {
    // Kept when the chain is rebuilt, for example when the plain style is chosen again; that
    // caller has already removed the old targets.
    if (!stillCamera) stillCamera = CameraSource::create(platform::CameraPosition::Back);
    stillCamera->setPortrait(true);
    stillCamera->setHorizontallyMirrorFrontFacingCamera(true);
    std::string error;
    if (!stillCamera->startCameraCapture(&error)) ZPLOG_WARN("camera: not started: {}", error);
    setFilterGroup();
    stillCamera->addTarget(filterGroup);
    // A second attempt, made only if the start above did not leave the source running.
    if (!stillCamera->isRunning() && !stillCamera->startCameraCapture(&error))
        ZPLOG_WARN("camera: not started: {}", error);
    setFlashAutomatic(*stillCamera);
}

void QV_ZPCamera_QVVC::initVideoCamera() {
    // Pure video mode gets its own source at 640 by 480, and the old one is stopped before it is
    // replaced. In the mixed mode the still source doubles as the video source, so a single
    // capture serves both photos and movies.
    if (isVideo) {
        if (videoCamera) videoCamera->stopCameraCapture();
        videoCamera = CameraSource::create(platform::CameraPosition::Back, 640, 480);
    } else {
        if (!stillCamera) stillCamera = CameraSource::create(platform::CameraPosition::Back);
        videoCamera = stillCamera;
    }
    videoCamera->setPortrait(true);
    videoCamera->addAudioInputsAndOutputs();
    videoCamera->setHorizontallyMirrorFrontFacingCamera(true);
    cropFilter = std::make_shared<platform::filters::CropFilter>(tallStatusBar() ? kCameraCropTall : kCameraCrop);
    setFilterGroup();
    videoCamera->addTarget(filterGroup);
    std::string error;
    if (!videoCamera->isRunning() && !videoCamera->startCameraCapture(&error))
        ZPLOG_WARN("camera: not started: {}", error);
    // Links the crop in from the start. Nothing is written yet; startPhoto() adds the writer
    // behind the crop when a recording begins.
    filter->addTarget(cropFilter);
    setFlashAutomatic(*videoCamera);
}

// ---- the shutter

void QV_ZPCamera_QVVC::singlePress(platform::GestureRecognizer& recognizer) {
    // Acts when the tap is complete, and not in video mode, where only the long press records.
    if (recognizer.state() != platform::GestureRecognizer::State::Ended || isVideo) return;
    isNotPhoto = false;
    takePhoto();
    hideTime();
}

// Sets the two flags that takePhoto() reads: isRecording false asks it to start, true asks it to
// stop. A cancelled gesture stops the recording just as a lifted finger does.
void QV_ZPCamera_QVVC::longPress(platform::GestureRecognizer& recognizer) {
    if (isPhoto) return;
    using State = platform::GestureRecognizer::State;
    if (recognizer.state() == State::Began) {
        // Cleared for each new press; left over from a recording that hit the limit, it would make
        // the next lift be ignored and the recording go on.
        stoppedByMaxTime_ = false;
        isNotPhoto = true;
        isRecording = false;
        takePhoto();
        showTime();
    } else if (recognizer.state() == State::Ended || recognizer.state() == State::Cancelled) {
        // A recording that stopped at maxTime already ended this gesture.
        if (stoppedByMaxTime_) return;
        isNotPhoto = true;
        isRecording = true;
        takePhoto();
    }
}

void QV_ZPCamera_QVVC::takePhoto() {
    // Here isNotPhoto selects a movie, and isRecording tells whether this call ends one or begins
    // one.
    if (isNotPhoto) {
        if (!isRecording) {
            if (baseView) baseView->setHidden(true);
            photoCaptureButton->setBackgroundImage(QV_SkinManage::imageNamed(isPhoto ? "stop" : "stop_video"));
            isRecording = true;
            startPhoto();
            // An earlier timer must not go on beside the new one, or timerNum would advance twice
            // per tick.
            if (recordTimer) recordTimer->invalidate();
            recordTimer.reset();
            timerNum = 0;
            auto weak = weakCamera();
            recordTimer = platform::RunLoop::main().scheduleTimer(kRecordTick, true, [weak] {
                if (auto self = weak.lock()) self->recordTimerAction();
            });
            return;
        }
        // Released before the first tick, the recording counts as too short: it is cancelled and
        // its file removed, with no preview.
        if (timerNum < 1) {
            dropRecording();
            return;
        }
        photoCaptureButton->setBackgroundImage(QV_SkinManage::imageNamed(isPhoto ? "start" : "start_video"));
        isRecording = false;
        // Stops the timer by hand instead of through destoryTimer(), which would also zero
        // timerNum; didSendBtn() still needs that count as the movie's length.
        if (recordTimer) recordTimer->invalidate();
        recordTimer.reset();
        endRecording();
        if (timeLabel) timeLabel->setText("00:00");
        return;
    }
    auto source = stillCamera;
    if (!source || !filter) return;
    // Disabled until the capture reports back, so a second tap cannot start another one. The
    // callback enables it again before it looks at the result, so a failed photo does not leave
    // the shutter dead.
    photoCaptureButton->setEnabled(false);
    auto weak = weakCamera();
    source->capturePhotoProcessedUpToFilter(filter, [weak](platform::ImageRef photo, std::string error) {
        auto self = weak.lock();
        if (!self) return;
        self->photoCaptureButton->setEnabled(true);
        if (!photo) {
            // Nothing to show: the live camera stays.
            ZPLOG_WARN("camera: no photo: {}", error);
            return;
        }
        // The screen's proportions at the photo's full height, in whole pixels.
        const double height = photo->pixelHeight();
        // A photo of 3000 by 4000 pixels on a screen of 375 by 667 gives 4000 * 375 / 667, rounded
        // to 2249, and the cut then starts at 376 to stay centred.
        const double width = std::round(height * platform::Screen::width() / platform::Screen::height());
        self->iv->setImage(getImageByCuttingImage(
            photo, platform::Rect(std::round((photo->pixelWidth() - width) / 2), 0, width, height)));
        self->iv->setHidden(false);
        self->view()->bringSubviewToFront(self->iv);
    });
}

// The rectangle comes in pixels and is divided by the image's scale before the cut: at scale 2, a
// region 600 by 800 at x = 100 becomes 300 by 400 at x = 50.
platform::ImageRef QV_ZPCamera_QVVC::getImageByCuttingImage(const platform::ImageRef& image,
                                                           const platform::Rect& rect) {
    if (!image) return nullptr;
    const double scale = image->scale() > 0 ? image->scale() : 1;
    // Trims the request to the picture; a rectangle that lies wholly outside gives null instead of
    // an empty image.
    const platform::Rect pixels = rect.intersection(platform::Rect(0, 0, image->pixelWidth(), image->pixelHeight()));
    if (pixels.isEmpty()) return nullptr;
    return image->cropped(platform::Rect(pixels.x() / scale, pixels.y() / scale, pixels.width() / scale,
                                         pixels.height() / scale));
}

void QV_ZPCamera_QVVC::recordTimerAction() {
    ++timerNum;
    if (timeLabel) timeLabel->setText(cameraTimeText(timerNum));
    // A limit of 0 or less means none. With a limit of 10 the tenth tick ends the recording. As
    // timerNum is then at least 1, takePhoto() goes on to the preview and does not drop the take
    // as too short.
    if (maxTime > 0 && timerNum >= maxTime && isRecording && isNotPhoto) {
        // As if the finger lifted; the real lift then changes nothing.
        stoppedByMaxTime_ = true;
        isRecording = true;
        takePhoto();
    }
}

// Also clears the count, so whoever still needs the length has to copy it first, as didSendBtn()
// does.
void QV_ZPCamera_QVVC::destoryTimer() {
    if (recordTimer) recordTimer->invalidate();
    recordTimer.reset();
    timerNum = 0;
}

void QV_ZPCamera_QVVC::startPhoto() {
    FileInfo::createDir(FileInfo::temporaryMediaFolder());
    outputFileName = FileInfo::getUUIDFileName("mp4");
    // The writer is to start on a path with no old file in its place.
    if (platform::FileSystem::exists(outputFileName)) platform::FileSystem::removeItem(outputFileName);
    // Integer division rounds each side down to a multiple of 16: 375 becomes 368 and 667 becomes
    // 656.
    const int width = static_cast<int>(platform::Screen::width()) / 16 * 16;
    const int height = static_cast<int>(platform::Screen::height()) / 16 * 16;
    movieWriter = std::make_shared<platform::filters::MovieWriter>(outputFileName, width, height);
    movieWriter->setAudioSettings(kAudioChannels, kAudioSampleRate, kAudioBitRate);
    movieWriter->setEncodingLiveVideo(true);
    if (!videoCamera) return;
    videoCamera->addAudioInputsAndOutputs();
    videoCamera->setAudioEncodingTarget(movieWriter);
    // From here on frames reach the writer through the crop; endRecording() and dropRecording()
    // undo this link and the audio one.
    if (cropFilter) cropFilter->addTarget(movieWriter);
    std::string error;
    if (!movieWriter->startRecording(&error)) {
        ZPLOG_WARN("camera: recording not started: {}", error);
        dropRecording();
    }
}

void QV_ZPCamera_QVVC::endRecording() {
    auto writer = movieWriter;
    if (!writer) return;
    // Picture and sound are cut off before the file is finished, so no further samples arrive
    // while the writer completes it.
    if (cropFilter) cropFilter->removeTarget(writer);
    if (filterGroup) filterGroup->removeTarget(writer);
    if (videoCamera) videoCamera->setAudioEncodingTarget(nullptr);
    auto weak = weakCamera();
    // The preview plays the file once the writer has completed it.
    writer->finishRecording([weak, writer](bool ok, std::string error) {
        auto self = weak.lock();
        // Ignores a late answer if the camera has gone or if movieWriter has since been dropped or
        // replaced. The callback's own reference to the writer makes that comparison possible.
        if (!self || self->movieWriter != writer) return;
        if (!ok) {
            ZPLOG_WARN("camera: recording failed: {}", error);
            self->hideTime();
            self->destoryTimer();
            return;
        }
        self->showVideoPreview();
    });
}

void QV_ZPCamera_QVVC::dropRecording() {
    photoCaptureButton->setBackgroundImage(QV_SkinManage::imageNamed(isPhoto ? "start" : "start_video"));
    isRecording = false;
    destoryTimer();
    // The writer is held in a local while it is taken out of the chain, and it is cancelled only
    // after its inputs are gone.
    if (auto writer = movieWriter) {
        if (cropFilter) cropFilter->removeTarget(writer);
        if (filterGroup) filterGroup->removeTarget(writer);
        if (videoCamera) videoCamera->setAudioEncodingTarget(nullptr);
        writer->cancelRecording();
    }
    // Emptying the member also makes endRecording()'s pending callback turn back, since the
    // writers no longer match.
    movieWriter.reset();
    // Removed after the writer has been cancelled, so that it is no longer at work on the file.
    if (!outputFileName.empty() && platform::FileSystem::exists(outputFileName))
        platform::FileSystem::removeItem(outputFileName);
    outputFileName.clear();
    if (timeLabel) timeLabel->setText("00:00");
    hideTime();
}

// Puts the player in a view of its own over the live camera, so didExitBtn() can return to the
// camera by removing that view. outputFileName has to stay set until the user decides, because
// didSendBtn() passes it on.
void QV_ZPCamera_QVVC::showVideoPreview() {
    auto root = view();
    playerView = std::make_shared<platform::View>(root->bounds());
    root->addSubview(playerView);
    auto weak = weakCamera();
    player = QV_ZPVideoPlayer::capturePreview(
        playerView, outputFileName, std::static_pointer_cast<void>(shared_from_this()),
        [weak](QV_ZPVideoPlayer& p) {
            if (auto self = weak.lock()) self->didSendBtn(p);
        },
        [weak](QV_ZPVideoPlayer& p) {
            if (auto self = weak.lock()) self->didExitBtn(p);
        });
}

void QV_ZPCamera_QVVC::hideTime() {
    if (timeBGView) timeBGView->setHidden(true);
    if (timeLabel) timeLabel->setHidden(true);
}

void QV_ZPCamera_QVVC::showTime() {
    if (timeBGView) timeBGView->setHidden(false);
    if (timeLabel) timeLabel->setHidden(false);
}

// ---- the other controls

void QV_ZPCamera_QVVC::flashBtnAction() {
    auto source = stillCamera ? stillCamera : videoCamera;
    if (!source || !flashBtn) return;
    // The modes go round from automatic to on to off and back to automatic. These starting values
    // are the step after off, so that case has nothing to set. The icon shows the new mode.
    platform::FlashMode next = platform::FlashMode::Auto;
    const char* image = "automatic";
    switch (source->flashMode()) {
    case platform::FlashMode::Off:
        break;
    case platform::FlashMode::On:
        next = platform::FlashMode::Off;
        image = "flash_off";
        break;
    case platform::FlashMode::Auto:
        next = platform::FlashMode::On;
        image = "flash_on";
        break;
    }
    source->setFlashMode(next);
    flashBtn->setImage(QV_SkinManage::imageNamed(image));
}

void QV_ZPCamera_QVVC::switchBtnAction() {
    if (auto source = activeSource()) source->rotateCamera();
}

// Capture was not stopped for the review, so hiding the picture brings the live camera straight
// back.
void QV_ZPCamera_QVVC::cancelImageBtnAction() {
    iv->setHidden(true);
    iv->setImage(nullptr);
}

void QV_ZPCamera_QVVC::editImageBtnAction() {
    // The result comes back through imageDidFinishEdittingWithImage(). The inner cast recovers the
    // camera type first, because the delegate interface is reached from that class.
    auto editor = QV_KKImageEditor_QVViewController::initWithImage(
        iv->image(), std::static_pointer_cast<QV_KKImageEditor_QVViewControllerDelegate>(
                         std::static_pointer_cast<QV_ZPCamera_QVVC>(shared_from_this())));
    if (!editor->present()) ZPLOG_WARN("camera: the editor could not be shown");
}

void QV_ZPCamera_QVVC::imageDidFinishEdittingWithImage(const platform::ImageRef& image) {
    // A null result keeps the picture that was there, so a confirm still has something to hand
    // over.
    if (iv && image) iv->setImage(image);
}

void QV_ZPCamera_QVVC::QV_confirmBtnAction() {
    // A strong reference on purpose: the controller must last until the closing is over and the
    // delegate has been told.
    auto self = std::static_pointer_cast<QV_ZPCamera_QVVC>(shared_from_this());
    const platform::ImageRef image = iv->image();
    closeCamera(true, [self, image] {
        if (auto delegate = self->cameraDelegate.lock()) delegate->cameraVC(*self, image);
    });
}

void QV_ZPCamera_QVVC::didSendBtn(QV_ZPVideoPlayer&) {
    auto self = std::static_pointer_cast<QV_ZPCamera_QVVC>(shared_from_this());
    // Both values are copied before closing, because closeCamera() calls destoryTimer(), which
    // sets timerNum to 0.
    const std::string path = outputFileName;
    const int64_t length = timerNum;
    closeCamera(true, [self, path, length] {
        if (auto delegate = self->cameraDelegate.lock()) delegate->cameraVCDidFinishWithVideoPath(*self, path, length);
        // The player and its view are kept until the screen has closed and the delegate has been
        // told.
        self->player.reset();
        self->playerView.reset();
    });
}

// Goes back to the live camera for another try; the screen stays open and the delegate is not
// called.
void QV_ZPCamera_QVVC::didExitBtn(QV_ZPVideoPlayer&) {
    player.reset();
    if (playerView) playerView->removeFromSuperview();
    playerView.reset();
    hideTime();
    destoryTimer();
}

void QV_ZPCamera_QVVC::QV_cancelBtnAction() {
    isRecording = false;
    if (recordTimer) recordTimer->invalidate();
    recordTimer.reset();
    // Passes no follow-up, so the delegate hears nothing of a cancelled session.
    closeCamera(true);
}

// ---- closing

void QV_ZPCamera_QVVC::closeCamera(bool animated, std::function<void()> then) {
    // In the mixed mode both members are the same source, which is then asked to stop twice.
    if (stillCamera) stillCamera->stopCameraCapture();
    if (videoCamera) videoCamera->stopCameraCapture();
    destoryTimer();
    // A presented screen hands the follow-up to the dismissal. A pushed one has no such hook here,
    // so the follow-up is delayed by the length of the slide, or run at once when there is no
    // animation.
    if (presentingViewController()) {
        dismissViewController(animated, std::move(then));
        return;
    }
    // Pushed: off the navigator's stack, then `then` once the slide is over.
    TGBaseViewController::actionQuit();
    if (!then) return;
    if (animated) platform::RunLoop::main().postAfter(platform::ViewController::kTransitionDuration, std::move(then));
    else then();
}

// Sends the general way of closing through closeCamera() too, so capture stops here as well.
// closeCamera() in turn calls the base class version by name, as calling this one would recurse
// without end.
void QV_ZPCamera_QVVC::actionQuit() { closeCamera(true); }

// Sources stop first, so no new frames flow while the writer is cancelled and the chain is taken
// apart. A writer that is no longer recording is left alone, which spares a finished movie.
void QV_ZPCamera_QVVC::stopEverything() {
    if (stillCamera) stillCamera->stopCameraCapture();
    if (videoCamera) videoCamera->stopCameraCapture();
    if (movieWriter && movieWriter->isRecording()) movieWriter->cancelRecording();
    if (filterGroup) filterGroup->removeAllTargets();
    if (cropFilter) cropFilter->removeAllTargets();
    if (player) player->stop();
    if (recordTimer) recordTimer->invalidate();
    recordTimer.reset();
}

void QV_ZPCamera_QVVC::viewWillAppear(bool animated) {
    TGBaseViewController::viewWillAppear(animated);
    // The time display stays out of sight until longPress() shows it for a recording.
    hideTime();
}

void QV_ZPCamera_QVVC::viewDidAppear(bool animated) {
    TGBaseViewController::viewDidAppear(animated);
    // Paired with viewWillDisappear(), which brings the status bar back before the next screen
    // takes over.
    platform::Application::shared().setStatusBarHidden(true);
}

void QV_ZPCamera_QVVC::viewWillDisappear(bool animated) {
    TGBaseViewController::viewWillDisappear(animated);
    platform::Application::shared().setStatusBarHidden(false);
}

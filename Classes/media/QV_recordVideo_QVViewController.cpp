/*
 * Runs a full-screen video recorder: builds its controls in code, drives a capture object through
 * start, stop and cancel, and hands the finished clip to the caller. The record button, the save
 * button and the capture's own end notice all lead to onSave(), which opens either the still
 * selector or a preview of the clip. notifyWithImage() copies the result out of the capture before
 * the callback is queued, so it must run before doQuit() drops the capture. Handlers given to
 * buttons, timers, the player and the main loop mostly hold the controller weakly and do nothing
 * once it is gone.
 */
#include "QV_recordVideo_QVViewController.h"
#include "ZPMediaNotifications.h"

#include "Application.h"
#include "Button.h"
#include "CaptureSession.h"
#include "FileInfo.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPCaptureMedia.h"
#include "QV_ZPConstant.h"
#include "QV_ZPVideoPlayer.h"
#include "Screen.h"
#include "View.h"
#include "ZPNavigation.h"

#include <cmath>
#include <set>
#include <utility>

// Only stores the limits. Views and capture wait for init(), because their handlers need
// shared_from_this(), which throws until a shared_ptr owns the object.
QV_recordVideo_QVViewController::QV_recordVideo_QVViewController(QV_recordVideoLimits limits)
    : isReciprocal(limits.isReciprocal), maxTime(limits.maxTime), isShowSaveImage(limits.isShowSaveImage) {}

// Brings back the status bar that init() hid. Tying this to the object's end covers every way the
// screen can go away.
QV_recordVideo_QVViewController::~QV_recordVideo_QVViewController() {
    platform::Application::shared().setStatusBarHidden(false);
}

// shared_from_this() yields a base-class pointer, so it is cast down before being narrowed to a
// weak one. The controller must already be owned by a shared_ptr.
std::weak_ptr<QV_recordVideo_QVViewController> QV_recordVideo_QVViewController::weakSelf() {
    return std::static_pointer_cast<QV_recordVideo_QVViewController>(shared_from_this());
}

// Makes a button that calls the given member function. The controller owns the button and the
// button owns its handler, so a strong capture here would form a cycle and neither would ever be
// freed.
std::shared_ptr<platform::Button> QV_recordVideo_QVViewController::imageButton(
    const platform::Rect& frame, const char* image, void (QV_recordVideo_QVViewController::*action)()) {
    auto button = std::make_shared<platform::Button>(frame);
    button->setImage(QV_SkinManage::imageNamed(image));
    auto weak = weakSelf();
    button->addTarget(platform::ControlEvent::TouchUpInside, [weak, action](platform::Control&) {
        if (auto self = weak.lock()) ((*self).*action)();
    });
    return button;
}

void QV_recordVideo_QVViewController::init() {
    const double w = platform::Screen::width();
    const double h = platform::Screen::height();
    // Height left above and below a centred square as wide as the screen. On a 375 x 667 screen it
    // is 146, so the square runs from y = 146 to 521. The layout expects a portrait screen: h must
    // exceed w.
    const double margin = (h - w) / 2;
    platform::Application::shared().setStatusBarHidden(true);
    auto root = view();
    root->setFrame(platform::Screen::bounds());
    root->setBackgroundColor(backgroundColor());
    previewView = std::make_shared<platform::View>(platform::Screen::bounds());
    root->addSubview(previewView);

    // The strip under the centred square.
    bottomView = std::make_shared<platform::View>(platform::Rect{0, h - margin, w, margin});
    bottomView->setBackgroundColor(platform::Color::clearColor());
    root->addSubview(bottomView);
    // The button scales with the strip: a margin of 146 gives a side of about 81, which with its
    // top at 10 ends near 91 and leaves room for the label below.
    const double side = margin / 1.8;
    recordButton = std::make_shared<platform::Button>(platform::Rect{(w - side) / 2, 10, side, side});
    recordButton->setBackgroundImage(QV_SkinManage::imageNamed("recordvideo_normal"));
    // The selected look marks a running recording; record() selects the button and showIdle()
    // deselects it.
    recordButton->setBackgroundImage(QV_SkinManage::imageNamed("play_press"), platform::ControlState::Selected);
    {
        auto weak = weakSelf();
        recordButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
            if (auto self = weak.lock()) self->record();
        });
    }
    bottomView->addSubview(recordButton);
    // Vertical centre of the record button, from which the label and the two side buttons are
    // placed. The label's top works out at 4 points below the button: half of 25, less half of its
    // height of 17.
    const double centreY = 10 + side / 2;
    recordLabel = std::make_shared<platform::Label>(
        platform::Rect{(w - 60) / 2, centreY + (side + 25) / 2 - 17.0 / 2, 60, 17});
    recordLabel->setText(localized("ZP_Recorder"));
    recordLabel->setTextColor(platform::Color::whiteColor());
    recordLabel->setFont(platform::Font::systemFont(12));
    recordLabel->setTextAlignment(platform::TextAlignment::Center);
    // 60 points hold the label in Chinese; a longer text widens it about
    // the same centre rather than being cut.
    if (const double wide = std::ceil(recordLabel->intrinsicContentSize().width); wide > 60) {
        // For example, a text 84 points wide on a 375-point screen moves x to 145.5, which keeps
        // the centre at 187.5. The width was rounded up so that a fraction of a point is not lost.
        platform::Rect frame = recordLabel->frame();
        frame.origin.x = (w - wide) / 2;
        frame.size.width = wide;
        recordLabel->setFrame(frame);
    }
    bottomView->addSubview(recordLabel);
    // Centres close and save on the record button's height. Each stands 52 points from its screen
    // edge: save starts at w - 83 and is 31 wide.
    const double buttonY = centreY - kButtonSide / 2;
    quitButton = imageButton({52, buttonY, kButtonSide, kButtonSide}, "fork", &QV_recordVideo_QVViewController::onQuit);
    saveButton = imageButton({w - 83, buttonY, kButtonSide, kButtonSide}, "tick",
                             &QV_recordVideo_QVViewController::onSave);
    bottomView->addSubview(quitButton);
    bottomView->addSubview(saveButton);

    // The flash with its two choices, the camera switch.
    flashButton = imageButton({16, 10, kFlashSide, kFlashSide}, "automatic", &QV_recordVideo_QVViewController::flash);
    flashOnButton = imageButton({16 + kFlashSide + 20, 10, kFlashSide, kFlashSide}, "flash_on",
                                &QV_recordVideo_QVViewController::flashOn);
    flashOffButton = imageButton({16 + 2 * (kFlashSide + 20), 10, kFlashSide, kFlashSide}, "flash_off",
                                 &QV_recordVideo_QVViewController::flashOff);
    // flash() reads the hidden state of flashOnButton to tell whether the choices are open, so
    // both buttons must be shown and hidden together.
    flashOnButton->setHidden(true);
    flashOffButton->setHidden(true);
    toggleButton = imageButton({w - 46, 10, 30, 27}, "switch_cammer", &QV_recordVideo_QVViewController::toggle);
    // Added after previewView, so that these buttons lie above the live picture.
    for (const auto& button : {flashButton, flashOnButton, flashOffButton, toggleButton}) root->addSubview(button);

    // The time axis above the square, its label centred on it.
    timeAxis = std::make_shared<platform::ImageView>(platform::Rect{(w - 210) / 2, margin - 35, 210, 2});
    timeAxis->setImage(QV_SkinManage::imageNamed("time_axis"));
    timeAxis->setHidden(true);
    root->addSubview(timeAxis);
    timeLabel = std::make_shared<platform::Label>(platform::Rect{(w - 55) / 2, margin - 35 + 1 - 15, 55, 30});
    timeLabel->setTextColor(platform::Color::whiteColor());
    timeLabel->setTextAlignment(platform::TextAlignment::Center);
    timeLabel->setShadow(platform::Color::blackColor(), {1, 1}, 0, 1);
    root->addSubview(timeLabel);

    noticeLabel = std::make_shared<platform::Label>(platform::Rect{45, (h - 45) / 2, w - 90, 45});
    noticeLabel->setTextColor(platform::Color::whiteColor());
    noticeLabel->setFont(platform::Font::systemFont(15));
    noticeLabel->setNumberOfLines(2);
    noticeLabel->setTextAlignment(platform::TextAlignment::Center);
    root->addSubview(noticeLabel);

    // Must follow the view building: the capture is given previewView and timeLabel. It also comes
    // before the opening hint, which reads the maximum from the capture.
    initCapture();
    // With the capture's maximum (its default when none was given).
    noticeLabelHidden(false, 1);
}

void QV_recordVideo_QVViewController::initCapture() {
    const double w = platform::Screen::width();
    const double h = platform::Screen::height();
    qv_recorder = std::make_shared<QV_ZPCaptureMedia>();
    qv_recorder->logoRect = platform::Rect{0, w - 100, 100, 100};
    qv_recorder->saveVideoToImage = 1;
    qv_recorder->maxTime = maxTime;
    // Without the selector a single still is enough: notifyWithImage() then takes the first one.
    qv_recorder->isOnlySaveFirstImage = !isShowSaveImage;
    qv_recorder->labelTime = timeLabel;
    qv_recorder->isReciprocal = isReciprocal;
    qv_recorder->isRecordAudio = true;
    qv_recorder->isEditVideo = true;
    // Landscape camera buffers of the screen's points.
    qv_recorder->videoWidth = static_cast<int32_t>(h);
    qv_recorder->videoHeight = static_cast<int32_t>(w);
    qv_recorder->outputFileName = FileInfo::getUUIDFileName("mp4");
    auto weak = weakSelf();
    // On failure the screen closes itself after kQuitDelay instead of at once, since init() runs
    // before the caller pushes the controller. The early return also leaves the end observer
    // unset.
    if (!qv_recorder->createPreview(previewView)) {
        platform::RunLoop::main().postAfter(kQuitDelay, [weak] {
            if (auto self = weak.lock()) self->onQuit();
        });
        return;
    }
    // Only its own capture's end: another recorder's does not end this one.
    endObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        zpmedia::kVideoRecordEnd.text, [weak](const platform::Notification& notice) {
            auto self = weak.lock();
            const auto* sender = notice.objectAs<std::shared_ptr<QV_ZPCaptureMedia>>();
            if (self && sender && *sender == self->qv_recorder) self->recordAutoEnd();
        });
}

void QV_recordVideo_QVViewController::noticeLabelHidden(bool hidden, int textType) {
    if (!noticeLabel) return;
    // The capture's value is preferred because this controller's maxTime may be 0, meaning that no
    // limit was given.
    if (textType == 1)
        noticeLabel->setText(localized("recordVideoVC_Show1") + std::to_string(qv_recorder ? qv_recorder->maxTime : maxTime) +
                             localized("recordVideoVC_Show2"));
    else if (textType == 2)
        noticeLabel->setText(localized("Quvo_recordVideo_QuvoViewController_LessThan") + std::to_string(minTime) + "s");
    else
        noticeLabel->setText("");
    noticeLabel->setHidden(hidden);
}

// Type 1 also puts the maximum text back, so a shown minimum hint does not linger in the label.
void QV_recordVideo_QVViewController::hiddenNoticeLabel() { noticeLabelHidden(true, 1); }

// Returns true when the caller must let the recording go on. With minTime 5, a press at 3 s shows
// the hint and returns true; at 5 s it returns false. A minTime of 0 never holds.
bool QV_recordVideo_QVViewController::holdForMinimum() {
    if (minTime <= 0 || !qv_recorder || qv_recorder->timeLen() >= minTime) return false;
    noticeLabelHidden(false, 2);
    // A repeated press restarts the full kHintDuration; otherwise the earlier timer would hide the
    // new hint too soon.
    if (hintTimer_) hintTimer_->invalidate();
    auto weak = weakSelf();
    hintTimer_ = platform::RunLoop::main().postAfter(kHintDuration, [weak] {
        if (auto self = weak.lock()) self->hiddenNoticeLabel();
    });
    return true;
}

void QV_recordVideo_QVViewController::showIdle() {
    recordButton->setSelected(false);
    timeAxis->setHidden(true);
    timeLabel->setHidden(true);
    recordLabel->setHidden(false);
}

void QV_recordVideo_QVViewController::start() {
    if (qv_recorder) qv_recorder->start();
}

void QV_recordVideo_QVViewController::stop() {
    if (qv_recorder) qv_recorder->stop();
}

// One button for both directions: it ends a running recording and goes on to onSave(), or else
// starts a new one.
void QV_recordVideo_QVViewController::record() {
    if (!qv_recorder) return;
    if (qv_recorder->isRecording()) {
        // Below the minimum the recording goes on, and so does the button.
        if (holdForMinimum()) return;
        showIdle();
        stop();
        onSave();
        return;
    }
    recordButton->setSelected(true);
    timeAxis->setHidden(false);
    timeLabel->setHidden(false);
    recordLabel->setHidden(true);
    hiddenNoticeLabel();
    // Clears the capture's temporary files before the new recording starts; done after start() it
    // could hit the files of the new take.
    qv_recorder->clearTempFile();
    start();
}

// Reached from the save button, from record() and from recordAutoEnd(), so the recording may be
// running or already over; only a running one is checked against the minimum and stopped.
void QV_recordVideo_QVViewController::onSave() {
    if (!qv_recorder) return;
    if (qv_recorder->isRecording()) {
        if (holdForMinimum()) return;
        showIdle();
        stop();
    }
    const auto stills = qv_recorder->outputImageFiles();
    // With the selector wanted but no stills saved, control falls through to the preview. When the
    // selector opens, the delegate is not told yet: that waits for imageSelectorDidiSelectImage().
    if (isShowSaveImage && !stills.empty()) {
        auto selector = std::make_shared<QV_ImageSelector_QVViewController>();
        selector->imageFileNameArray = stills;
        selector->ownFiles = std::set<std::string>(stills.begin(), stills.end());
        selector->setTitle(localized("ImageSelectorVC_SelImage"));
        selector->imgDelegete = std::static_pointer_cast<QV_recordVideo_QVViewController>(shared_from_this());
        ZPNavigation::push(selector);
        return;
    }
    // Has to come first: it sets outputFileName, which showPreview() plays.
    notifyWithImage(std::nullopt);
    showPreview();
}

// The order matters: doQuit() releases the capture, and notifyWithImage() returns at once without
// one.
void QV_recordVideo_QVViewController::imageSelectorDidiSelectImage(const std::optional<std::string>& entry) {
    notifyWithImage(entry);
    doQuit();
}

void QV_recordVideo_QVViewController::notifyWithImage(const std::optional<std::string>& image) {
    if (!qv_recorder) return;
    const auto stills = qv_recorder->outputImageFiles();
    // The user's choice wins, then the first still, then an empty string when none was saved.
    outputImage = image ? *image : stills.empty() ? std::string() : stills.front();
    outputFileName = qv_recorder->outputFileName;
    timeLen = static_cast<int32_t>(qv_recorder->timeLen());
    // The fields above are updated even for a zero length; only the callback is left out.
    if (timeLen <= 0 || !didRecord) return;
    // The delegate and the callback are copied now, so changing them later does not affect a
    // queued call. A delegate that was never set counts as expired, so didRecord alone is not
    // enough to be told.
    platform::RunLoop::main().post([weak = weakSelf(), told = delegate, call = didRecord] {
        auto self = weak.lock();
        if (self && !told.expired()) call(*self);
    });
}

void QV_recordVideo_QVViewController::showPreview() {
    // A container over the whole screen, added last so that it covers the recorder's controls
    // while the clip plays.
    qv_playerView = std::make_shared<platform::View>(platform::Screen::bounds());
    view()->addSubview(qv_playerView);
    auto weak = weakSelf();
    // The recording was handed on before the preview opened: send keeps it
    // and closes the recorder.
    qv_player = QV_ZPVideoPlayer::capturePreview(qv_playerView, outputFileName, std::static_pointer_cast<void>(shared_from_this()),
                                                 [weak](QV_ZPVideoPlayer& player) {
                                                     player.stop();
                                                     if (auto self = weak.lock()) self->doQuit();
                                                 },
                                                 [weak](QV_ZPVideoPlayer&) {
                                                     // Closing the preview takes down only the container
                                                     // and the player. The capture is kept, so the user
                                                     // can record again.
                                                     auto self = weak.lock();
                                                     if (!self) return;
                                                     if (self->qv_playerView) self->qv_playerView->removeFromSuperview();
                                                     self->qv_playerView.reset();
                                                     self->qv_player.reset();
                                                 });
}

// Defers onSave() to a later turn of the main loop, so that it runs after the capture's end notice
// has been delivered and not inside it.
void QV_recordVideo_QVViewController::recordAutoEnd() {
    auto weak = weakSelf();
    platform::RunLoop::main().post([weak] {
        if (auto self = weak.lock()) self->onSave();
    });
}

void QV_recordVideo_QVViewController::flash() {
    if (!qv_recorder) return;
    // A second press while the choices are open closes them and selects automatic. The mode
    // numbers pair with the images: 2 automatic, 1 on, 0 off.
    if (!flashOnButton->isHidden()) {
        flashOnButton->setHidden(true);
        flashOffButton->setHidden(true);
        flashButton->setImage(QV_SkinManage::imageNamed("automatic"));
        qv_recorder->setFlashMode(2);
        return;
    }
    // The choices do not open for the front camera; toggle() has already set the flash off there.
    if (qv_recorder->isFrontFace) return;
    flashButton->setImage(QV_SkinManage::imageNamed("automatic"));
    for (const auto& choice : {flashOnButton, flashOffButton}) {
        // Made transparent before being unhidden, so that the fade starts from nothing and the
        // buttons do not flash up at full strength.
        choice->setAlpha(0);
        choice->setHidden(false);
    }
    platform::AnimationOptions linear;
    linear.curve = platform::AnimationCurve::Linear;
    platform::View::animate(kFlashDuration, 0, linear, [this] {
        flashOnButton->setAlpha(1);
        flashOffButton->setAlpha(1);
    });
}

void QV_recordVideo_QVViewController::flashOn() {
    flashOnButton->setHidden(true);
    flashOffButton->setHidden(true);
    flashButton->setImage(QV_SkinManage::imageNamed("flash_on"));
    if (qv_recorder) qv_recorder->setFlashMode(1);
}

void QV_recordVideo_QVViewController::flashOff() {
    flashOnButton->setHidden(true);
    flashOffButton->setHidden(true);
    flashButton->setImage(QV_SkinManage::imageNamed("flash_off"));
    if (qv_recorder) qv_recorder->setFlashMode(0);
}

void QV_recordVideo_QVViewController::toggle() {
    if (!qv_recorder) return;
    qv_recorder->toggleCamera();
    // Checked after the switch, since it concerns the camera now in use. flashOff() also closes
    // open choices. Going back to the rear camera does not restore the earlier mode here.
    if (qv_recorder->isFrontFace) flashOff();
}

void QV_recordVideo_QVViewController::onQuit() {
    if (qv_recorder && qv_recorder->isRecording()) {
        // Only the recording is cancelled: its files go, the screen stays.
        stop();
        qv_recorder->clearTempFile();
        // Restarts the session if it is no longer running, so that the live preview goes on for
        // the next attempt.
        if (qv_recorder->captureSession && !qv_recorder->captureSession->isRunning())
            qv_recorder->captureSession->start();
        showIdle();
        timeLabel->setText("00:00");
        return;
    }
    // The session is stopped while the capture is still held, as doQuit() lets go of it.
    if (qv_recorder && qv_recorder->captureSession) qv_recorder->captureSession->stop();
    doQuit();
}

void QV_recordVideo_QVViewController::doQuit() {
    // Holds the controller until this method returns, even if the navigation drops its own
    // reference during the dismissal.
    const auto keep = shared_from_this();
    if (hintTimer_) hintTimer_->invalidate();
    // From here on, handlers that test qv_recorder return early, so a late press or queued
    // onSave() does nothing.
    qv_recorder.reset();
    endObserver_.reset();
    if (const auto navigation = ZPNavigation::appNavigator()) navigation->QV_dismiss_QVViewController(keep, true);
}

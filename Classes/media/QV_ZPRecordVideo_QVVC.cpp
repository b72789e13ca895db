// The short-video recorder's capture side: the screen and its controls, the
// camera chain, segments written live through the crop, the 0.01 s ticks,
// the background track, completion and leaving.

#include "QV_ZPRecordVideo_QVVC.h"

#include "AppDelegateHooks.h"
#include "Application.h"
#include "Button.h"
#include "CaptureDevices.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "FilterGraph.h"
#include "Font.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "ProgressView.h"
#include "QV_AudioPlayerTool.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPSelectMusicModel.h"
#include "QV_ZPVideoPlayer.h"
#include "Screen.h"
#include "ScrollView.h"
#include "UIButton+QV_Button.h"
#include "UIControl+QV_Custom.h"
#include "Uuid.h"
#include "ZPAppShellNotifications.h"
#include "ZPCameraChain.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"

#include <algorithm>
#include <cmath>

using platform::filters::CameraSource;

namespace {

// The part of each frame the segments keep, by whether the status bar is
// tall (fractions of the frame).
const platform::Rect kRecorderCropTall(0.19, 0, 0.62, 1);
// Keeps the middle three quarters of the width, with an eighth cut from each side, at full height.
// A portrait frame of 480 by 640 would leave 360 by 640.
const platform::Rect kRecorderCrop(0.125, 0, 0.75, 1);
const platform::Color kRecorderProgressTint = platform::Color::fromRgb(0xFACE15);

// The four dashes of a UUID's usual text form are dropped, leaving 32 hex digits for use in file
// names.
std::string recorderFreshId() {
    std::string id = platform::Uuid::randomLowercase();
    id.erase(std::remove(id.begin(), id.end(), '-'), id.end());
    return id;
}

// Removes every entry equal to the path; a path that is not listed changes nothing.
void recorderErase(std::vector<std::string>& list, const std::string& path) {
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
}

} // namespace

QV_ZPRecordVideo_QVVC::QV_ZPRecordVideo_QVVC() : TGBaseViewController(kScreenDefaults) {}

// A segment still open is abandoned rather than finished: endRecording needs a weak pointer to
// this object, and shared_from_this no longer works during destruction.
QV_ZPRecordVideo_QVVC::~QV_ZPRecordVideo_QVVC() {
    if (recordTimer) recordTimer->invalidate();
    abandonSegment();
    stopCamera();
}

// Callbacks hold this instead of a strong pointer, so timers and buttons don't keep the screen
// alive. It cannot be used in the constructor, as no shared_ptr owns the object yet; set-up
// therefore happens in init.
std::weak_ptr<QV_ZPRecordVideo_QVVC> QV_ZPRecordVideo_QVVC::weakRecorder() {
    return std::static_pointer_cast<QV_ZPRecordVideo_QVVC>(shared_from_this());
}

bool QV_ZPRecordVideo_QVVC::tallStatusBar() const { return platform::Screen::statusBarHeight() > 20; }

// ---- set-up

void QV_ZPRecordVideo_QVVC::init() {
    // A second call would build the controls and the camera again, so only the first one does
    // anything.
    if (built_) return;
    built_ = true;
    platform::Application::shared().setStatusBarHidden(true);
    urlArray.clear();
    photoStyleImages.clear();
    isRecording = false;
    // Leaves before the camera and controls exist. The capture, switch, complete and style actions
    // check videoCamera for this reason.
    if (platform::CaptureDevices::shared().cameraCount() == 0) {
        noCamera();
        return;
    }
    segmentFolder = FileInfo::temporaryMediaFolder();
    if (!segmentFolder.empty()) FileInfo::createDir(segmentFolder);
    recordingId_ = recorderFreshId();
    // Has to come before setFilterGroup, which connects the preview sink created here.
    buildControls();

    videoCamera = CameraSource::create(platform::CameraPosition::Back, 640, 480);
    // Created for the back camera, then turned once with the same call that the switch button
    // uses.
    videoCamera->rotateCamera();
    videoCamera->setPortrait(true);
    videoCamera->setHorizontallyMirrorFrontFacingCamera(true);
    videoCamera->addAudioInputsAndOutputs();
    // Must exist before setFilterGroup, which skips the crop connection when there is none;
    // segments would then receive no pictures.
    cropFilter = std::make_shared<platform::filters::CropFilter>(tallStatusBar() ? kRecorderCropTall : kRecorderCrop);
    // Connects the chain and also starts the camera.
    setFilterGroup();
    if (videoCamera->hasFlash()) videoCamera->setFlashMode(platform::FlashMode::Auto);

    buildRecordingOverlay();
    timerNum = 0;
    auto weak = weakRecorder();
    // The observer holds only a weak pointer and does nothing once the recorder is gone.
    qv_addObserver(zpappshell::kApplicationDidEnterBackground, [weak] {
        if (auto self = weak.lock()) self->didEnterBackground();
    });
}

// Schedules two separate steps: the screen closes itself, and an alert tells the user why. The
// alert doesn't refer to the recorder, so it can appear even after the screen has gone.
void QV_ZPRecordVideo_QVVC::noCamera() {
    auto weak = weakRecorder();
    platform::RunLoop::main().postAfter(kNoCameraCloseDelay, [weak] {
        if (auto self = weak.lock()) self->Quvo_cancelBtnAction();
    });
    platform::RunLoop::main().postAfter(kNoCameraAlertDelay,
                                        [] { AppDelegateHooks::shared().showAlert(localized("ZPAlert_NoCenmar")); });
}

void QV_ZPRecordVideo_QVVC::buildControls() {
    const double w = platform::Screen::width();
    const double h = platform::Screen::height();
    const bool tall = tallStatusBar();
    auto root = view();
    root->setBackgroundColor(platform::Color::blackColor());
    auto weak = weakRecorder();

    // Added first, so that the controls lie above the camera picture.
    auto live = zpcamerachain::addLivePreview(*root);
    preview = live.view;
    previewSink = live.sink;

    // A dark band that fades from 74% black to clear over 63 points, behind the controls at the
    // top. It takes no touches.
    auto strip = std::make_shared<platform::ImageView>(platform::Rect(0, 0, w, 63));
    strip->setImage(platform::Image::linearGradient(
        platform::Size{w, 63}, {platform::Color::fromRgb(0x000000, 0.74), platform::Color::clearColor()},
        platform::Point{0, 0}, platform::Point{0, 63}));
    strip->setUserInteractionEnabled(false);
    root->addSubview(strip);

    // Makes a plain button and adds it to the root view. The stored handler copies the weak
    // pointer and the member function, so nothing refers back to this method's locals after it
    // returns.
    auto button = [&](platform::Rect frame, const char* label, void (QV_ZPRecordVideo_QVVC::*action)()) {
        auto b = std::make_shared<platform::Button>(frame);
        b->setAccessibilityLabel(label);
        b->addTarget(platform::ControlEvent::TouchUpInside, [weak, action](platform::Control&) {
            if (auto self = weak.lock()) ((*self).*action)();
        });
        root->addSubview(b);
        return b;
    };
    // Rounded to a whole point: a width of 390 gives 158.5, which becomes 159.
    photoCaptureButton = button(platform::Rect(std::round((w - 73) / 2), h - 50 - 73, 73, 73), "recorder.capture",
                                &QV_ZPRecordVideo_QVVC::takePhoto);
    photoCaptureButton->setBackgroundImage(QV_SkinManage::imageNamed("QV_StartRecord_QVIcon"));
    const double closeY = tall ? 99 : 65;
    cancelBtn = button(platform::Rect(15, closeY, 30, 30), "recorder.close", &QV_ZPRecordVideo_QVVC::Quvo_cancelBtnAction);
    cancelBtn->setImage(QV_SkinManage::imageNamed("QV_WhiteClose_QVIcon"));
    completeBtn = button(platform::Rect(w - 53 - 40, h - 67 - 40, 40, 40), "recorder.complete",
                         &QV_ZPRecordVideo_QVVC::completeBtnAction);
    completeBtn->setImage(QV_SkinManage::imageNamed("QV_CompletionRecordVideo_QVIcon"));
    // Nothing is recorded yet; the first timer tick reveals it.
    completeBtn->setHidden(true);
    UIControl_QV_Custom::setCustom_acceptEventInterval(*completeBtn, 1);

    // The right column: image above its title.
    auto titled = [&](platform::Rect frame, const char* image, const char* key, const char* label,
                      void (QV_ZPRecordVideo_QVVC::*action)()) {
        auto b = button(frame, label, action);
        b->setImage(QV_SkinManage::imageNamed(image));
        b->setTitle(localized(key));
        b->setTitleColor(platform::Color::whiteColor());
        b->titleLabel()->setFont(platform::Font::named("PingFangSC-Medium", 13));
        b->titleLabel()->setShadow(platform::Color::blackColor(), platform::Point{0.5, 1}, 0, 1);
        b->layoutIfNeeded();
        // A title wider than the column (English, Malay) widens the button
        // leftwards: the column keeps its right edge.
        UIButton_QV_Button::widenKeepingRightEdge(
            *b, UIButton_QV_Button::fittingWidth(*b, UIButton_QV_Button::kImageAboveTitle, 2));
        UIButton_QV_Button::layoutButtonWithEdgeInsetsStyle(*b, UIButton_QV_Button::kImageAboveTitle, 2);
        return b;
    };
    // Left edge of a column 28 points wide that ends 10 points from the right side of the screen.
    const double column = w - 10 - 28;
    switchBtn = titled(platform::Rect(column, closeY, 28, 46), "QV_SwitchCamera_QVIcon", "ZP_RecordSwitchCamera",
                       "recorder.switch", &QV_ZPRecordVideo_QVVC::switchBtnAction);
    // Each button is placed from the bottom of the one before it, so the three must be made in
    // this order. With closeY at 65 this one starts at 65 + 46 + 30 = 141.
    beautyBtn = titled(platform::Rect(column, switchBtn->frame().maxY() + 30, 28, 49), "QV_CameraBeauty_QVIcon",
                       "ZP_CameraSkinCare", "recorder.beauty", &QV_ZPRecordVideo_QVVC::beautyBtnAction);
    filterBtn = titled(platform::Rect(column, beautyBtn->frame().maxY() + 30, 28, 49), "QV_CameraFilter_QVIcon",
                       "ZP_CameraFilter", "recorder.filter", &QV_ZPRecordVideo_QVVC::filterBtnAction);
}

// Adds the time, the progress bar, the music button and the hidden merge overlay on top of the
// camera controls.
void QV_ZPRecordVideo_QVVC::buildRecordingOverlay() {
    const double w = platform::Screen::width();
    const bool tall = tallStatusBar();
    auto root = view();
    auto time = zpcamerachain::addRecordingTime(*root, tall ? 49 : 17);
    timeAxis = time.axis;
    timeLabel = time.label;

    // Three times the bar's natural 2 points.
    progressView = std::make_shared<platform::ProgressView>(platform::Rect(10, tall ? 73 : 39, w - 20, 6));
    progressView->setProgressTintColor(kRecorderProgressTint);
    progressView->setTrackTintColor(platform::Color::fromRgb(0x000000, 0.5));
    progressView->setCornerRadius(3);
    progressView->setClipsToBounds(true);
    progressView->setProgress(0);
    root->addSubview(progressView);

    auto weak = weakRecorder();
    musicBtn = std::make_shared<platform::Button>(platform::Rect((w - 100) / 2, tall ? 100 : 66, 100, 30));
    musicBtn->setAccessibilityLabel("recorder.music");
    musicBtn->setImage(QV_SkinManage::imageNamed("QV_Music_QVIcon"));
    musicBtn->setTitle(localized("ZP_ChooseMusic"));
    musicBtn->setTitleColor(platform::Color::whiteColor());
    musicBtn->titleLabel()->setFont(platform::Font::systemFont(13));
    // Sizes the button for its first title; selectMusicVC calls it again when a track name
    // replaces that title.
    fitMusicButton();
    musicBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->selectMusicBtnAction();
    });
    root->addSubview(musicBtn);
    // The chosen track's name shows in the music button.
    selectMusic = musicBtn->titleLabel();

    buildExportOverlay();
}

// ---- the camera chain

void QV_ZPRecordVideo_QVVC::setFilterGroup() {
    // Makes a new smoothing chain on each call and points the members at it, so a caller that
    // replaces a running chain detaches the camera first. The camera feeds the group, and the
    // group feeds the preview.
    auto chain = zpcamerachain::makeSmoothingChain();
    filterGroup = chain.group;
    bilateralFilter = chain.bilateral;
    brightnessFilter = chain.brightness;
    filter = chain.passThrough;
    // The crop takes its frames from the pass-through filter, and the segment writer takes them
    // from the crop. A new chain therefore doesn't touch the writer's connection.
    if (cropFilter) filter->addTarget(cropFilter);
    if (previewSink) filterGroup->addTarget(previewSink);
    if (!videoCamera) return;
    videoCamera->addTarget(filterGroup);
    std::string error;
    // The first call starts the camera; later ones only rewire it while it runs. A failed start is
    // logged and leaves the screen open.
    if (!videoCamera->isRunning() && !videoCamera->startCameraCapture(&error))
        ZPLOG_WARN("recorder: camera not started: {}", error);
}

void QV_ZPRecordVideo_QVVC::stopCamera() {
    if (videoCamera) {
        // The sound is detached first, so no writer is still being fed while the capture stops.
        videoCamera->setAudioEncodingTarget(nullptr);
        videoCamera->stopCameraCapture();
    }
}

void QV_ZPRecordVideo_QVVC::switchBtnAction() {
    if (videoCamera) videoCamera->rotateCamera();
}

// ---- segments

std::string QV_ZPRecordVideo_QVVC::nextSegmentFile() {
    // An empty name tells startPhoto that there is nowhere to write, and the start is then
    // reported as failed.
    if (segmentFolder.empty()) return {};
    // The clip's id and a running number keep the names apart: the first is numbered 0, the next
    // 1.
    return segmentFolder + "Movie-" + recordingId_ + "-" + std::to_string(segmentCounter_++) + ".mov";
}

// One button starts and stops, so a clip can be made of several segments with pauses between them.
void QV_ZPRecordVideo_QVVC::takePhoto() {
    if (!videoCamera) return;
    if (isRecording) stopSegment();
    else startSegment();
}

// Starts one segment. startPhoto returns nothing; whether it succeeded shows in movieWriter, which
// stays null after a failure.
void QV_ZPRecordVideo_QVVC::startSegment() {
    outputFileName = nextSegmentFile();
    if (scrollView) scrollView->setHidden(true);
    photoCaptureButton->setBackgroundImage(QV_SkinManage::imageNamed("stop_video"));
    isRecording = true;
    startPhoto();
    if (!movieWriter) {
        // Nothing is being written: back to where the tap found the screen.
        photoCaptureButton->setBackgroundImage(QV_SkinManage::imageNamed("QV_StartRecord_QVIcon"));
        isRecording = false;
        outputFileName.clear();
        ZPMyTools::showTipView(localized("ZP_RecordSegmentFailed"));
        return;
    }
    // The chosen track runs along with the recording; stopSegment pauses it again.
    if (audioPlayer && !audioPlayer->qv_audioFile().empty()) audioPlayer->qv_switch();
    // Only a momentary reset: timerNum is kept between segments, so the next tick shows the clip's
    // whole length again.
    progressView->setProgress(0);
    if (recordTimer) recordTimer->invalidate();
    auto weak = weakRecorder();
    recordTimer = platform::RunLoop::main().scheduleTimer(kTick, true, [weak] {
        if (auto self = weak.lock()) self->recordTimerAction();
    });
}

void QV_ZPRecordVideo_QVVC::startPhoto() {
    // Cleared first, so that both early returns below leave the null that startSegment checks for.
    movieWriter.reset();
    if (outputFileName.empty()) {
        ZPLOG_WARN("recorder: no folder for the segment");
        return;
    }
    // A file already at this path is removed before the writer opens it.
    if (platform::FileSystem::exists(outputFileName)) platform::FileSystem::removeItem(outputFileName);
    // Integer division rounds down to a multiple of 16: a width of 375 becomes 23 * 16 = 368, and
    // a height of 667 becomes 656.
    const int width = static_cast<int>(platform::Screen::width()) / 16 * 16;
    const int height = static_cast<int>(platform::Screen::height()) / 16 * 16;
    auto writer = std::make_shared<platform::filters::MovieWriter>(outputFileName, width, height);
    writer->setAudioSettings(kAudioChannels, kAudioSampleRate, kAudioBitRate);
    writer->setEncodingLiveVideo(true);
    std::string error;
    // The writer is connected to picture and sound only after it has started, so a failed one
    // leaves nothing attached to the chain.
    if (!writer->startRecording(&error)) {
        ZPLOG_WARN("recorder: segment not started: {}", error);
        return;
    }
    movieWriter = writer;
    videoCamera->addAudioInputsAndOutputs();
    videoCamera->setAudioEncodingTarget(writer);
    cropFilter->addTarget(writer);
}

// Ends the segment but not the clip: timerNum and the earlier segments stay, and the next tap adds
// to them.
void QV_ZPRecordVideo_QVVC::stopSegment() {
    if (recordTimer) recordTimer->invalidate();
    recordTimer.reset();
    if (audioPlayer && !audioPlayer->qv_audioFile().empty()) audioPlayer->qv_pause();
    photoCaptureButton->setBackgroundImage(QV_SkinManage::imageNamed("QV_StartRecord_QVIcon"));
    isRecording = false;
    // Read before endRecording, which clears movieWriter.
    const bool writing = movieWriter && movieWriter->isRecording();
    endRecording();
    // Listed while the file may still be closing. segmentFinished takes it out again if the
    // writing failed, and the hand-over waits until it is done.
    if (writing) urlArray.push_back(outputFileName);
}

// Detaches the writer and lets it finish its file in its own time. The path stays in finishing_
// until segmentFinished removes it.
void QV_ZPRecordVideo_QVVC::endRecording() {
    auto writer = movieWriter;
    if (!writer) return;
    // Picture and sound are cut off before finishing, so no more frames arrive while the file
    // closes.
    if (cropFilter) cropFilter->removeTarget(writer);
    if (filterGroup) filterGroup->removeTarget(writer);
    if (videoCamera) videoCamera->setAudioEncodingTarget(nullptr);
    movieWriter.reset();
    if (!writer->isRecording()) return;
    const std::string path = writer->path();
    finishing_.push_back(path);
    auto weak = weakRecorder();
    // The callback holds the writer itself, which keeps it alive after movieWriter is cleared,
    // even if the recorder goes away first.
    writer->finishRecording([weak, writer, path](bool ok, std::string error) {
        if (auto self = weak.lock()) self->segmentFinished(path, ok, error);
    });
}

// Takes the path off the waiting list whatever the outcome, then tries the hand-over, since this
// may have been the last file it waited for.
void QV_ZPRecordVideo_QVVC::segmentFinished(const std::string& path, bool ok, const std::string& error) {
    recorderErase(finishing_, path);
    if (!ok) {
        ZPLOG_WARN("recorder: segment not written: {}", error);
        segmentLost(path);
    }
    handOverIfReady();
}

// Removes the segment from the recorder's list and from a clip waiting to be merged, so the merge
// goes on with the remaining ones. The broken file is deleted and the user told.
void QV_ZPRecordVideo_QVVC::segmentLost(const std::string& path) {
    recorderErase(urlArray, path);
    recorderErase(handOverClip_, path);
    if (platform::FileSystem::exists(path)) platform::FileSystem::removeItem(path);
    ZPMyTools::showTipView(localized("ZP_RecordSegmentFailed"));
}

// Unlike endRecording, this throws the segment away and needs no callback, which suits leaving the
// screen and the destructor.
void QV_ZPRecordVideo_QVVC::abandonSegment() {
    auto writer = movieWriter;
    movieWriter.reset();
    if (!writer) return;
    if (cropFilter) cropFilter->removeTarget(writer);
    if (filterGroup) filterGroup->removeTarget(writer);
    if (videoCamera) videoCamera->setAudioEncodingTarget(nullptr);
    // Removes the unfinished file.
    if (writer->isRecording()) writer->cancelRecording();
}

// Counts hundredths of a second over the whole clip: at 1234 the label shows 12 seconds, while the
// bar moves by the finer ratio.
void QV_ZPRecordVideo_QVVC::recordTimerAction() {
    ++timerNum;
    const int64_t seconds = timerNum / 100;
    timeLabel->setText(zpcamerachain::timeText(seconds));
    completeBtn->setHidden(false);
    const double ratio = static_cast<double>(timerNum) / 100.0 / kMaxSeconds;
    progressView->setProgress(ratio);
    // At the full length the clip completes itself, as if the user had tapped the button.
    if (ratio >= 1) {
        if (recordTimer) recordTimer->invalidate();
        recordTimer.reset();
        timerNum = 0;
        completeBtnAction();
    }
}

// ---- completion

void QV_ZPRecordVideo_QVVC::completeBtnAction() {
    // Closes the current segment, takes a snapshot of the clip, and gets the screen ready for the
    // next one. The merge starts later, when the delay has passed and the segment files are
    // finished.
    if (!videoCamera) return;
    auto weak = weakRecorder();
    // Keeps a new segment from starting straight after completion; the delayed call enables the
    // button again.
    photoCaptureButton->setEnabled(false);
    platform::RunLoop::main().postAfter(kCaptureRestAfterComplete, [weak] {
        if (auto self = weak.lock()) self->photoCaptureButton->setEnabled(true);
    });
    photoCaptureButton->setBackgroundImage(QV_SkinManage::imageNamed("QV_StartRecord_QVIcon"));
    if (recordTimer) recordTimer->invalidate();
    recordTimer.reset();
    const bool writing = isRecording && movieWriter && movieWriter->isRecording();
    endRecording();
    // Must come before outputFileName is replaced below, or the movie's own path would be listed
    // as a segment.
    if (writing) urlArray.push_back(outputFileName);
    isRecording = false;
    timerNum = 0;
    timeLabel->setText("00:00");
    outputFileName = FileInfo::getUUIDFileName("mp4");
    // The clip's segments and its movie's path, as they stand now; the next
    // clip gets names of its own.
    handOverClip_ = urlArray;
    handOverPath_ = outputFileName;
    // Until the delay has passed, segments that finish call handOverIfReady without effect.
    handOverDue_ = false;
    recordingId_ = recorderFreshId();
    platform::RunLoop::main().postAfter(kMergeDelay, [weak] {
        auto self = weak.lock();
        if (!self) return;
        // From here a file still being written is the only thing that can hold the merge back; its
        // segmentFinished then makes the next attempt.
        self->handOverDue_ = true;
        self->handOverIfReady();
    });
}

// Called when the delay ends and after each finished segment. Whichever comes last finds both
// conditions met and starts the merge.
void QV_ZPRecordVideo_QVVC::handOverIfReady() {
    if (!handOverDue_) return;
    for (const auto& path : handOverClip_)
        if (std::find(finishing_.begin(), finishing_.end(), path) != finishing_.end()) return;
    // Cleared before the merge starts, so one completion is handed over once.
    handOverDue_ = false;
    const std::vector<std::string> clip = std::move(handOverClip_);
    handOverClip_.clear();
    mergeAndExportVideos(clip, handOverPath_);
    // Only this clip's paths are removed; a segment recorded since the completion stays for the
    // next clip.
    for (const auto& path : clip) recorderErase(urlArray, path);
    if (urlArray.empty() && !isRecording) completeBtn->setHidden(true);
}

// ---- music

void QV_ZPRecordVideo_QVVC::selectMusicBtnAction() {
    // A running segment is closed as a normal one, so it is kept if the user comes back without
    // choosing a track.
    if (isRecording) stopSegment();
    auto chooser = std::make_shared<QV_ZPSelectMusic_QVVC>();
    // shared_from_this gives the base type, so the pointer is cast to the recorder first and from
    // there to the delegate interface.
    chooser->delegate = std::static_pointer_cast<ZPSelectMusicVCDelegate>(
        std::static_pointer_cast<QV_ZPRecordVideo_QVVC>(shared_from_this()));
    chooser->init();
    ZPNavigation::push(chooser);
}

// A new track starts the clip over: segments, time and progress are dropped, and the complete
// button hides. A null choice leaves everything as it was.
void QV_ZPRecordVideo_QVVC::selectMusicVC(QV_ZPSelectMusic_QVVC&, const std::shared_ptr<QV_ZPSelectMusicModel>& music) {
    if (!music) return;
    if (progressView) progressView->setProgress(0);
    urlArray.clear();
    // A clip waiting for its hand-over is dropped too; mergeAndExportVideos returns at once when
    // it gets an empty list.
    handOverClip_.clear();
    timerNum = 0;
    if (completeBtn) completeBtn->setHidden(true);
    if (musicBtn) {
        musicBtn->setTitle(music->name);
        fitMusicButton();
    }
    selectMusicModel = music;
    recordingId_ = recorderFreshId();
    // The old player is stopped before its pointer is replaced; the recorder would have no way to
    // stop it afterwards.
    if (audioPlayer) audioPlayer->qv_stop();
    audioPlayer = QV_AudioPlayerTool::init();
    audioPlayer->setQv_isOpenProximityMonitoring(false);
    audioPlayer->setQv_audioFile(music->audioAddress());
}

// ---- the background, leaving

void QV_ZPRecordVideo_QVVC::didEnterBackground() {
    // Ended as a normal segment, so what was recorded before the app left the foreground stays
    // part of the clip.
    if (isRecording) stopSegment();
}

// Silences the track and stops the ticks, then leaves through actionQuit, which drops an open
// segment and stops the camera.
void QV_ZPRecordVideo_QVVC::Quvo_cancelBtnAction() {
    platform::Application::shared().setStatusBarHidden(false);
    if (audioPlayer) audioPlayer->qv_stop();
    audioPlayer.reset();
    isRecording = false;
    if (recordTimer) recordTimer->invalidate();
    recordTimer.reset();
    actionQuit();
}

void QV_ZPRecordVideo_QVVC::actionQuit() {
    // However the screen goes, the status bar comes back.
    platform::Application::shared().setStatusBarHidden(false);
    // A segment under way is dropped with its file: nothing half-written stays.
    abandonSegment();
    // Comes after the segment is abandoned, so the writer is already detached when the capture
    // stops.
    stopCamera();
    TGBaseViewController::actionQuit();
}

void QV_ZPRecordVideo_QVVC::fitMusicButton() {
    // At least 100 points, centred; as wide as its title needs (at most the
    // screen less the close and column buttons).
    const double w = platform::Screen::width();
    musicBtn->layoutIfNeeded();
    const double fit = UIButton_QV_Button::fittingWidth(*musicBtn, UIButton_QV_Button::kImageLeftTitleRight, 2) + 8;
    // On a screen 375 wide the limit is 375 - 120 = 255, so a fit of 80 becomes 100 and one of 300
    // becomes 255. The inner maximum keeps the upper bound from falling below 100 on narrow
    // screens, which std::clamp doesn't allow.
    const double width = std::clamp(fit, 100.0, std::max(100.0, w - 2 * 60));
    const platform::Rect old = musicBtn->frame();
    // Centred again for the new width; 255 on a 375 screen starts at 60. The vertical position and
    // height stay.
    musicBtn->setFrame(platform::Rect((w - width) / 2, old.y(), width, old.height()));
    musicBtn->layoutIfNeeded();
    // Done last, so that the image and title are arranged within the final width.
    UIButton_QV_Button::layoutButtonWithEdgeInsetsStyle(*musicBtn, UIButton_QV_Button::kImageLeftTitleRight, 2);
}

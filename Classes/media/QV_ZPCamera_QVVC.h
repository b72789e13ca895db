#pragma once

#include "Geometry.h"
#include "Image.h"
#include "QV_KKImageEditor_QVViewController.h"
#include "RunLoop.h"
#include "TGBaseViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class GestureRecognizer;
class ImageView;
class Label;
class ScrollView;
class Slider;
class View;
namespace filters {
class BilateralFilter;
class BrightnessFilter;
class CameraSource;
class CropFilter;
class FilterGroup;
class FilterStage;
class MovieWriter;
class PreviewSink;
} // namespace filters
} // namespace platform
class QV_ZPCamera_QVVC;
class QV_ZPVideoPlayer;

// Told the photo the camera screen took, or the video it recorded (the
// file, which the receiver owns from then on, and its length in whole
// seconds). Both are called once the camera has closed.
class QV_ZPCamera_QVVCDelegate {
public:
    virtual ~QV_ZPCamera_QVVCDelegate() = default;
    virtual void cameraVC(QV_ZPCamera_QVVC& camera, const platform::ImageRef& image) = 0;
    virtual void cameraVCDidFinishWithVideoPath(QV_ZPCamera_QVVC& camera, const std::string& videoPath,
                                                int64_t timeLen) {
        (void)camera, (void)videoPath, (void)timeLen;
    }
};

// The full-screen camera: the live picture under a top bar (flash, effects)
// and a bottom bar (close, shutter, switch). Three modes: photo only
// (isPhoto: a tap takes a photo), video only (isVideo: a long press of
// 0.5 s records until the finger lifts) and mixed (neither: both). A photo
// is cut to the screen's proportions and shown for editing, discarding or
// confirming; a recording (at least one second, at most maxTime when set)
// plays in a preview with send and back. The effects panel (the beauty
// button) offers eleven styles and the smoothing and whitening sliders,
// which rewire the picture chain feeding the preview, photos and
// recordings. The delegate hears the result after the screen has closed.
//
// Create it with std::make_shared, set the delegate and the mode, call
// init(), then present it modally (or push it). Main thread only.
class QV_ZPCamera_QVVC : public TGBaseViewController, public QV_KKImageEditor_QVViewControllerDelegate {
public:
    static constexpr double kLongPressDuration = 0.5;
    static constexpr double kRecordTick = 1.0;
    static constexpr double kNoCameraCloseDelay = 0.5;
    static constexpr double kNoCameraToastDelay = 1.0;
    static constexpr double kPlayerStartDelay = 0.2;
    static constexpr double kDefaultSmoothing = 4.2;
    static constexpr double kDefaultWhitening = 0.07;
    static constexpr int kStyleCount = 11;
    static constexpr int kSkinCareTag = 1;
    // The recording's sound.
    static constexpr int kAudioChannels = 2;
    static constexpr int kAudioSampleRate = 16000;
    static constexpr int kAudioBitRate = 32000;

    QV_ZPCamera_QVVC();
    ~QV_ZPCamera_QVVC() override;

    void setCameraDelegate(std::weak_ptr<QV_ZPCamera_QVVCDelegate> delegate) { cameraDelegate = std::move(delegate); }
    void setIsPhoto(bool photo) { isPhoto = photo; }
    void setIsVideo(bool video) { isVideo = video; }

    // ---- set by the opener before init()
    bool isPhoto = true;
    bool isVideo = false;
    // A recording stops by itself after maxTime seconds (0: no limit).
    int32_t maxTime = 0;
    int32_t minTime = 0;
    std::weak_ptr<QV_ZPCamera_QVVCDelegate> cameraDelegate;

    // Builds the screen and starts the camera.
    void init();

    // ---- the picture chain
    std::shared_ptr<platform::filters::CameraSource> stillCamera;
    std::shared_ptr<platform::filters::CameraSource> videoCamera;
    std::shared_ptr<platform::filters::MovieWriter> movieWriter;
    std::shared_ptr<platform::filters::FilterGroup> filterGroup;
    std::shared_ptr<platform::filters::BilateralFilter> bilateralFilter;
    std::shared_ptr<platform::filters::BrightnessFilter> brightnessFilter;
    // The last stage before the outputs; photos are taken processed up to it.
    std::shared_ptr<platform::filters::FilterStage> filter;
    // Cuts recorded frames to the screen's proportions (video modes).
    std::shared_ptr<platform::filters::CropFilter> cropFilter;
    std::shared_ptr<platform::filters::PreviewSink> previewSink;
    // The current recording's file.
    std::string outputFileName;

    // ---- the screen
    std::shared_ptr<platform::ImageView> preview;
    std::shared_ptr<platform::View> topBar;
    std::shared_ptr<platform::View> bottomBar;
    std::shared_ptr<platform::Button> photoCaptureButton;
    std::shared_ptr<platform::Button> cancelBtn;
    std::shared_ptr<platform::Button> switchBtn;
    std::shared_ptr<platform::Button> flashBtn;
    std::shared_ptr<platform::Button> beautyBtn;
    // The photo preview over the camera, with back, edit and confirm.
    std::shared_ptr<platform::ImageView> iv;
    std::shared_ptr<platform::Button> ivCancelBtn;
    std::shared_ptr<platform::Button> ivEditBtn;
    std::shared_ptr<platform::Button> ivConfirmBtn;
    // The recording indicator (not in photo-only mode).
    std::shared_ptr<platform::ImageView> timeBGView;
    std::shared_ptr<platform::Label> timeLabel;
    platform::TimerRef recordTimer;
    int64_t timerNum = 0;
    bool isRecording = false;
    // The shutter gesture under way is a recording one (long press).
    bool isNotPhoto = false;
    // The preview of a finished recording.
    std::shared_ptr<platform::View> playerView;
    std::shared_ptr<QV_ZPVideoPlayer> player;

    // ---- actions
    void singlePress(platform::GestureRecognizer& recognizer);
    void longPress(platform::GestureRecognizer& recognizer);
    void takePhoto();
    void startPhoto();
    void endRecording();
    void recordTimerAction();
    void destoryTimer();
    void QV_cancelBtnAction();
    void switchBtnAction();
    void flashBtnAction();
    void cancelImageBtnAction();
    void editImageBtnAction();
    void QV_confirmBtnAction();
    void didSendBtn(QV_ZPVideoPlayer& player);
    void didExitBtn(QV_ZPVideoPlayer& player);
    void imageDidFinishEdittingWithImage(const platform::ImageRef& image) override;
    void hideTime();
    void showTime();
    // The device's cameras.
    static size_t cameraCount();
    // The rectangle (pixels) of the image.
    static platform::ImageRef getImageByCuttingImage(const platform::ImageRef& image, const platform::Rect& rect);
    // A round white button with the named picture redrawn at iconSide.
    std::shared_ptr<platform::Button> QV_create_QVButtonWithFrame(const platform::Rect& frame, const std::string& image,
                                                                 double iconSide, std::function<void()> action);
    // The smoothing group (neutral), a new pass-through `filter` behind it,
    // the preview fed by the group.
    void setFilterGroup();
    void initPhotoCamera();
    void initVideoCamera();
    // Closes the screen (whichever way it was opened) and then runs `then`.
    void closeCamera(bool animated, std::function<void()> then = {});

    void actionQuit() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- the effects panel
    std::shared_ptr<platform::View> baseView;
    std::shared_ptr<platform::View> bigView;
    std::shared_ptr<platform::ScrollView> scrollView;
    std::shared_ptr<platform::View> bottomControlView;
    std::shared_ptr<platform::Button> filterBtn;
    std::shared_ptr<platform::Button> skinCareBtn;
    std::shared_ptr<platform::Slider> bilateralSld;
    std::shared_ptr<platform::Slider> brightnessSld;
    // The styles from skin care on: the stage for tag t >= 2 is [t - 1].
    std::vector<std::shared_ptr<platform::filters::FilterStage>> filterArray;
    std::vector<std::shared_ptr<platform::ImageView>> photoStyleImages;
    bool isCreateFilter = false;
    double bilHis = 0;
    double briHis = 0;

    void beautyBtnAction();
    void showBaseView();
    void setupBeautyView(bool showStyles);
    void didFilterBtn();
    void didBeautyBtn();
    void hideBaseView();
    void addPhotoStyle();
    void initBottomView();
    void selectPhotoStyle(int tag);
    void recoverFilterGroup();
    // The smoothing slider's value moved (and the whitening one's).
    void bilateralFilterChanged(double value);
    void brightnessFilterChanged(double value);
    // Slider value to the smoothing stage's distance factor.
    static double getBilValue(double value);
    // The picture the style thumbnails show.
    static platform::ImageRef styleSamplePicture();

private:
    bool tallStatusBar() const;
    std::shared_ptr<platform::filters::CameraSource> activeSource() const;
    void setFlashAutomatic(platform::filters::CameraSource& source);
    void noCamera();
    void setupRecordingIndicator();
    // A release within the first second: the recording is dropped.
    void dropRecording();
    void showVideoPreview();
    void stopEverything();
    void highlightStyle(int tag);
    std::weak_ptr<QV_ZPCamera_QVVC> weakCamera();

    bool stoppedByMaxTime_ = false;
    bool built_ = false;
};

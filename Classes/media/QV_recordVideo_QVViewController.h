#pragma once

#include "NotificationCenter.h"
#include "QV_ImageSelector_QVViewController.h"
#include "RunLoop.h"
#include "ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
class View;
} // namespace platform
class QV_ZPCaptureMedia;
class QV_ZPVideoPlayer;

// The limits a caller gives the older recorder when making it; the
// capture it creates records under them.
struct QV_recordVideoLimits {
    // Seconds; 0: the capture's 60.
    int32_t maxTime = 0;
    // The time label counts down.
    bool isReciprocal = false;
    // The user picks the still among all saved ones.
    bool isShowSaveImage = false;
};

// The older full-screen video recorder over the movie capture: the live
// preview, the record button, close and save, the flash with its on and off
// choices (back camera only), the camera switch, the time axis with its
// label and a hint line. A recording ends by the record button, the save
// button or the capture's maximum, and then either the still selector
// (isShowSaveImage, one still a second) or a preview of the clip follows;
// the delegate hears didRecord, on a later turn of the main loop, for a
// recording longer than 0 s. The preview's send keeps the recording and
// closes the screen, its close goes back to the recorder. Close during a
// recording discards it; else it closes the screen.
//
// Make it with std::make_shared, call init() (which starts the camera),
// and push it; the navigation stack holds it until it quits. Main thread
// only.
class QV_recordVideo_QVViewController : public platform::ViewController, public ImageSelectorViewDelegate {
public:
    using Callback = std::function<void(QV_recordVideo_QVViewController&)>;
    static constexpr double kHintDuration = 3;
    static constexpr double kQuitDelay = 1;
    static constexpr double kFlashDuration = 1;
    static constexpr double kButtonSide = 31;
    static constexpr double kFlashSide = 30;
    static platform::Color backgroundColor() { return platform::Color::fromRgb(0x2E2F2F); }

    explicit QV_recordVideo_QVViewController(QV_recordVideoLimits limits = {});
    ~QV_recordVideo_QVViewController() override;

    void init();

    // Told while it lives.
    std::weak_ptr<void> delegate;
    Callback didRecord;
    // The recording's length, file and chosen still (copied from the
    // capture when it ends).
    int32_t timeLen = 0;
    std::string outputFileName;
    std::string outputImage;
    std::shared_ptr<QV_ZPCaptureMedia> qv_recorder;
    const bool isReciprocal;
    const int32_t maxTime;
    const bool isShowSaveImage;
    // Seconds; 0: none.
    int32_t minTime = 0;
    std::shared_ptr<platform::View> qv_playerView;
    std::shared_ptr<QV_ZPVideoPlayer> qv_player;

    // ---- views
    std::shared_ptr<platform::View> previewView;
    std::shared_ptr<platform::View> bottomView;
    std::shared_ptr<platform::Button> recordButton;
    std::shared_ptr<platform::Label> recordLabel;
    std::shared_ptr<platform::Button> quitButton;
    std::shared_ptr<platform::Button> saveButton;
    std::shared_ptr<platform::Button> flashButton;
    std::shared_ptr<platform::Button> flashOnButton;
    std::shared_ptr<platform::Button> flashOffButton;
    std::shared_ptr<platform::Button> toggleButton;
    std::shared_ptr<platform::ImageView> timeAxis;
    std::shared_ptr<platform::Label> timeLabel;
    std::shared_ptr<platform::Label> noticeLabel;

    // ---- actions
    void record();
    void onQuit();
    void onSave();
    void flash();
    void flashOn();
    void flashOff();
    void toggle();

    void start();
    void stop();
    void notifyWithImage(const std::optional<std::string>& image);
    void showPreview();
    void recordAutoEnd();
    // Type 1: the maximum; 2: the minimum not reached; else no text.
    void noticeLabelHidden(bool hidden, int textType);
    void hiddenNoticeLabel();
    void doQuit();
    void imageSelectorDidiSelectImage(const std::optional<std::string>& entry) override;

private:
    void initCapture();
    std::shared_ptr<platform::Button> imageButton(const platform::Rect& frame, const char* image,
                                                  void (QV_recordVideo_QVViewController::*action)());
    // Below the minimum: the hint for a while, and true.
    bool holdForMinimum();
    // The record button and the time back to their idle look.
    void showIdle();
    std::weak_ptr<QV_recordVideo_QVViewController> weakSelf();

    platform::ObserverToken endObserver_;
    platform::TimerRef hintTimer_;
};

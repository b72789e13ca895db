#pragma once

// The live room as its anchor sees it: the camera preview fills the screen
// under the room's overlay (QV_ZPLiveRoom_QVViewController) while the
// publisher sends camera and microphone to the room's publish address.
// The broadcast starts by itself when the screen opens; the tool bar's
// buttons stop it (which leaves the room), switch cameras and turn the
// beauty filter on and off. The server is told when the broadcast starts
// and stops; the screen closes itself when the server disables the room or
// the publisher fails.
//
// The publish address carries the stream's key: the list hands it over
// from the own-room or create reply (qv_publishUrl); when it has none (the
// room was tapped in the list) the screen asks /liveRoom/getLiveRoom for
// it. It is never logged. With the camera or the microphone refused nothing
// is published and the server is not told of a start. Main thread only.

#include "QV_ZPLiveRoom_QVViewController.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class LivePublisher;
class View;
enum class LiveState;
} // namespace platform

class QV_AnchorNVViewController : public QV_ZPLiveRoom_QVViewController {
public:
    static constexpr double kStartButtonWidth = 200;
    static constexpr double kToolButtonSide = 40;
    // The camera and beauty buttons end at least this far from the tool
    // bar's right edge: on a narrow screen the start button gives way.
    static constexpr double kToolBarMargin = 5;
    // The start button takes taps again this long after one.
    static constexpr double kStartButtonPause = 0.5;
    // A publisher error closes the room this long after.
    static constexpr double kErrorCloseSeconds = 2;
    static constexpr const char* kCameraImage = "camra_preview";
    static constexpr const char* kBeautyOffImage = "camra_beauty_close";
    static constexpr const char* kBeautyOnImage = "camra_beauty";
    // The key of the own-room reply holding the publish address.
    static constexpr const char* kPublishUrlKey = "publishUrl";

    QV_AnchorNVViewController();
    ~QV_AnchorNVViewController() override;

    // The publish address (the stream's address with its key), from the
    // own-room or create reply; empty: asked for when the screen loads.
    std::string qv_publishUrl;

    std::weak_ptr<platform::View> displayView;
    std::shared_ptr<platform::LivePublisher> session;
    bool isRequestVideoAuthorizate = false;
    bool isRequestAudioAuthorizate = false;
    std::shared_ptr<platform::Button> startLiveButton;
    std::shared_ptr<platform::Button> cameraButton;
    std::shared_ptr<platform::Button> beautyButton;

    void settingLive() override;
    void quitLiveRoom() override;
    void alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) override;

    void startLiveButtonAction();
    void switchCameraAction();
    void beautyButtonAction();
    void changeStartButtonEnable();
    void requestAccessForVideo();
    void requestAccessForAudio();
    // The second observer of the applied room commands
    // (zpsession::kRoomChangedNotification): kTypeLiveClosed for this room.
    void onReceiveRoomRemind(const ZPRoomChange& change);
    // The publisher's state reports.
    void liveSessionStateDidChange(platform::LiveState state);

    void viewDidLoad() override;

private:
    std::weak_ptr<QV_AnchorNVViewController> weakAnchor();
    void requestAccess(bool video);
    // Access refused at the prompt: the broadcast ends, the start is taken back.
    void accessRefused();
    void startPublishing();
    void publisherFailed();
    bool broadcasting_ = false;
    bool startRequested_ = false;
    platform::TimerToken startPause_;
    platform::TimerToken errorClose_;
};

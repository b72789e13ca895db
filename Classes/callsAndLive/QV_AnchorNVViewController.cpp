// The anchor's live room: the camera preview under the overlay, the
// publisher, the start, camera and beauty buttons.

#include "QV_AnchorNVViewController.h"

#include "LivePublisher.h"

QV_AnchorNVViewController::QV_AnchorNVViewController() = default;
QV_AnchorNVViewController::~QV_AnchorNVViewController() = default;

void QV_AnchorNVViewController::settingLive() {}
void QV_AnchorNVViewController::quitLiveRoom() { QV_ZPLiveRoom_QVViewController::quitLiveRoom(); }
void QV_AnchorNVViewController::alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) {
    QV_ZPLiveRoom_QVViewController::alertView(alert, buttonIndex);
}
void QV_AnchorNVViewController::startLiveButtonAction() {}
void QV_AnchorNVViewController::switchCameraAction() {}
void QV_AnchorNVViewController::beautyButtonAction() {}
void QV_AnchorNVViewController::changeStartButtonEnable() {}
void QV_AnchorNVViewController::requestAccessForVideo() {}
void QV_AnchorNVViewController::requestAccessForAudio() {}
void QV_AnchorNVViewController::onReceiveRoomRemind(const std::shared_ptr<QV_ZPRoomRemind>&) {}
void QV_AnchorNVViewController::liveSessionStateDidChange(platform::LiveState) {}
void QV_AnchorNVViewController::viewDidLoad() { QV_ZPLiveRoom_QVViewController::viewDidLoad(); }
void QV_AnchorNVViewController::startPublishing() {}
void QV_AnchorNVViewController::publisherFailed() {}

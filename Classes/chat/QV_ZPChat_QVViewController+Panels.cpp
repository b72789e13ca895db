// The more panel's actions, the group notice bar, screenshots and the
// recent-photo offer.

#include "QV_ZPChat_QVViewController.h"

void QV_ZPChat_QVViewController::setupNotice() { logNotBuilt("setupNotice"); }
void QV_ZPChat_QVViewController::setupNoticeWithContentTime(const std::string&, const nlohmann::json&) {
    logNotBuilt("setupNoticeWithContentTime");
}
void QV_ZPChat_QVViewController::startNoticeTimer() {}
void QV_ZPChat_QVViewController::stopNoticeTimer() {}
void QV_ZPChat_QVViewController::userDidTakeScreenshot(const Notification&) { logNotBuilt("userDidTakeScreenshot"); }
void QV_ZPChat_QVViewController::screenShotViewAction() { logNotBuilt("screenShotViewAction"); }

void QV_ZPChat_QVViewController::sendGiftToRoom() { logNotBuilt("sendGiftToRoom"); }
void QV_ZPChat_QVViewController::sendGift() { logNotBuilt("sendGift"); }
void QV_ZPChat_QVViewController::twoWayWithdrawalMethod() { logNotBuilt("twoWayWithdrawalMethod"); }
void QV_ZPChat_QVViewController::onTransfer() { logNotBuilt("onTransfer"); }
void QV_ZPChat_QVViewController::onChatSip() { logNotBuilt("onChatSip"); }

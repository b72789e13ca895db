// Red packets and transfers in the chat: the wallet screens opened from the
// more panel, their results as messages, and taps on their bubbles.

#include "QV_ZPChat_QVViewController.h"

#include "QV_ZPProgressIndicator.h"

void QV_ZPChat_QVViewController::sendGiftToRoom() { logNotBuilt("sendGiftToRoom"); }
void QV_ZPChat_QVViewController::sendGift() { logNotBuilt("sendGift"); }
void QV_ZPChat_QVViewController::onTransfer() { logNotBuilt("onTransfer"); }
void QV_ZPChat_QVViewController::QV_onDidRedPacket(const Notification&) { logNotBuilt("QV_onDidRedPacket"); }
void QV_ZPChat_QVViewController::QV_onDidTransfer(const Notification&) { logNotBuilt("QV_onDidTransfer"); }

void QV_ZPChat_QVViewController::redPacketDidLoad(const nlohmann::json& dict) {
    redPacketDict = dict;
    if (isGroup()) isDidRedPacketRemind = false;
    else QV_ZPProgressIndicator::sharedInstance()->stop();
    // The red-packet details and the open-packet view come with the wallet.
    logNotBuilt("the red packet's details");
}

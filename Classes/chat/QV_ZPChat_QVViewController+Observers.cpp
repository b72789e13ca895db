// Every notification the chat screen observes, registered here and nowhere
// else: the first group when the screen is made (init), the second when
// its layout is built. Both stay until the screen quits or goes away.

#include "QV_ZPChat_QVViewController.h"

#include "Application.h"
#include "Window.h"
#include "ZPChatComposer.h"
#include "ZPChatTapRoutes.h"
#include "ZPSessionNotifications.h"

void QV_ZPChat_QVViewController::registerFirstObservers() {
    if (observersRegistered_) return;
    observersRegistered_ = true;
    using Self = QV_ZPChat_QVViewController;
    // A handler of the screen's own, called while the screen lives.
    auto on = [this](const char* name, void (Self::*handler)(const Notification&)) {
        qv_addObserver(name, [this, handler](const Notification& n) { (this->*handler)(n); });
    };
    // Taps of bubble cells: only this screen's own, so only while it is on
    // top (a screen over it, such as the read-only log, shows cells too).
    auto onTap = [this](const char* name, void (Self::*handler)(const Notification&)) {
        qv_addObserver(name, [this, handler](const Notification& n) {
            if (ZPChatTapRoutes::isOnTop(*this)) (this->*handler)(n);
        });
    };
    auto onBare = [this](const char* name, void (Self::*handler)()) {
        qv_addObserver(name, [this, handler](const Notification&) { (this->*handler)(); });
    };
    on("kCellVoiceStartNotifaction", &Self::audioPlayEnd);
    onTap("kCellShowCardNotifaction", &Self::cardCellClick);
    onTap("kCellLocationNotifaction", &Self::locationCellClick);
    on("kCellImageNotifaction", &Self::QV_onDidImage);
    on("kcellRedPacketDidTouchNotifaction", &Self::QV_onDidRedPacket);
    on("kcellTransferDidTouchNotifaction", &Self::QV_onDidTransfer);
    onTap("kCellHeadImageNotification", &Self::QV_onDidHeadImage);
    onTap("kCellLongGesHeadImageNotification", &Self::QV_longGesHeadImageNotification);
    on("kCellResendMsgNotifaction", &Self::resendMsgNotif);
    on("kCellDeleteMsgNotifaction", &Self::deleteMsgNotif);
    onTap("kCellShowReadPersonsNotifaction", &Self::showReadPersons);
    on("kCellSystemImage1DidTouchNotifaction", &Self::QV_onDidSystemImage1);
    on("kCellSystemImage2DidTouchNotifaction", &Self::QV_onDidSystemImage2);
    on("kCellSystemAVCallNotifaction", &Self::QV_onDidAVCall);
    on("kCellSystemFileNotifaction", &Self::QV_onDidFile);
    on("kCellSystemLinkNotifaction", &Self::QV_onDidLink);
    on("kCellSystemShakeNotifaction", &Self::QV_onDidShake);
    on("kCellSystemMergeRelayNotifaction", &Self::QV_onDidMergeRelay);
    on("kCellShareNotification", &Self::onDidShare);
    on("kCellRemindNotifaction", &Self::onDidRemind);
    on("kCellReplyNotifaction", &Self::onDidReply);
    on("kRefreshChatLogNotif", &Self::refreshChatLogNotif);
    on(zpsession::kLoginStateNotification, &Self::onLoginChanged);
    on(platform::kApplicationUserDidTakeScreenshotNotification, &Self::userDidTakeScreenshot);
    onBare("GroupSignInState", &Self::refreshGroupSign);
    on("kChatVCMessageSync", &Self::chatVCMessageSync);
    onBare("UpdateReceivedYourTransferState", &Self::updateReceivedYourTransfer);
    onBare("kTransferOwner_QVNotifaction", &Self::transferOwner);
}

void QV_ZPChat_QVViewController::initAudio() {
    if (secondObserversRegistered_) return;
    secondObserversRegistered_ = true;
    using Self = QV_ZPChat_QVViewController;
    auto on = [this](const char* name, void (Self::*handler)(const Notification&)) {
        qv_addObserver(name, [this, handler](const Notification& n) { (this->*handler)(n); });
    };
    on("MessageReadTypeNotification", &Self::readTypeMsgCome);
    on("MessageReadTypeReceiptNotification", &Self::readTypeMsgReceipt);
    on("kSendInput_QVNotifaction", &Self::sendText);
    on("xmppNewMsgNotifaction", &Self::newMsgCome);
    on("xmppShowMsgNotifaction", &Self::showMsg);
    on("xmppReceiptNotifaction", &Self::newReceipt);
    on("xmppSendTimeOutNotifaction", &Self::QV_onSendTimeout);
    on("kQuitRoom_QVNotifaction", &Self::onQuitRoom);
    on(platform::kKeyboardWillShowNotification, &Self::changeKeyBoard);
    on(zpsession::kRoomChangedNotification.text, &Self::onReceiveRoomRemind);
    on("kXMPPMessageEntering_QVNotification", &Self::enteringNotifi);
    on("kXMPPMessageWithdraw_QVNotification", &Self::withdrawNotifi);
    on("kActionRelayQuitVC_QVNotification", &Self::actionQuitChatVC);
    on("kDeleteUser_QVNotifaction", &Self::delFriend);
    on("kDeleteRoom_QVNotifaction", &Self::delRoom);
    on("kSendCourseMsg_QVNotification", &Self::sendCourseMsg);
    on("kFriendRemark", &Self::friendRemarkNotifi);
    on("kRoomMembersRefresh_QVNotification", &Self::roomMembersRefreshNotifi);
    on("kSetBackGroundImageView_QVNotification", &Self::setBackGroundImageViewNotifi);
    // Wherever the footer is put, a footer at the very bottom keeps clear
    // of the home indicator.
    if (qv_tableFooter) {
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        qv_tableFooter->onFrameChange = [weak](platform::View&) {
            if (auto self = weak.lock())
                static_cast<QV_ZPChat_QVViewController&>(*self).composer().keepFooterAboveHomeIndicator();
        };
    }
}

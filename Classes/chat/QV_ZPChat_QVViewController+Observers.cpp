// Every notification the chat screen observes, registered here and nowhere
// else: the first group when the screen is made (init), the second when
// its layout is built. Both stay until the screen quits or goes away.

#include "QV_ZPChat_QVViewController.h"

#include "Application.h"
#include "Window.h"
#include "ZPChatComposer.h"
#include "ZPChatTapRoutes.h"
#include "ZPChatCellNotifications.h"
#include "ZPChatNotifications.h"
#include "ZPContactsNotifications.h"
#include "ZPEmoticonNotifications.h"
#include "ZPGroupNotifications.h"
#include "ZPRoomCommands.h"
#include "ZPSessionNotifications.h"
#include "ZPStoreNotifications.h"

void QV_ZPChat_QVViewController::registerFirstObservers() {
    if (observersRegistered_) return;
    observersRegistered_ = true;
    using Self = QV_ZPChat_QVViewController;
    // A handler of the screen's own, called with the name's object while
    // the screen lives.
    auto on = [this](const auto& name, auto handler) {
        qv_addObserver(name, [this, handler](const auto& object) -> void { (this->*handler)(object); });
    };
    // Taps of bubble cells: only this screen's own, so only while it is on
    // top (a screen over it, such as the read-only log, shows cells too).
    auto onTap = [this](const auto& name, auto handler) {
        qv_addObserver(name, [this, handler](const auto& object) -> void {
            if (ZPChatTapRoutes::isOnTop(*this)) (this->*handler)(object);
        });
    };
    // A name that carries nothing.
    auto onBare = [this](const platform::Name<>& name, void (Self::*handler)()) {
        qv_addObserver(name, [this, handler] { (this->*handler)(); });
    };
    // A name of the platform's, with its notification.
    auto onPlatform = [this](const char* name, void (Self::*handler)(const Notification&)) {
        qv_addObserver(name, [this, handler](const Notification& n) { (this->*handler)(n); });
    };
    on(zpchatcells::kVoiceStartNotification, &Self::audioPlayEnd);
    onTap(zpchatcells::kShowCardNotification, &Self::cardCellClick);
    onTap(zpchatcells::kLocationNotification, &Self::locationCellClick);
    on(zpchatcells::kImageNotification, &Self::QV_onDidImage);
    on(zpchatcells::kRedPacketDidTouchNotification, &Self::QV_onDidRedPacket);
    on(zpchatcells::kTransferDidTouchNotification, &Self::QV_onDidTransfer);
    onTap(zpchatcells::kHeadImageNotification, &Self::QV_onDidHeadImage);
    onTap(zpchatcells::kLongGesHeadImageNotification, &Self::QV_longGesHeadImageNotification);
    on(zpchat::kResendMsgNotification, &Self::resendMsgNotif);
    on(zpchat::kDeleteMsgNotification, &Self::deleteMsgNotif);
    onTap(zpchatcells::kShowReadPersonsNotification, &Self::showReadPersons);
    on(zpchatcells::kSystemImage1DidTouchNotification, &Self::QV_onDidSystemImage1);
    on(zpchatcells::kSystemImage2DidTouchNotification, &Self::QV_onDidSystemImage2);
    on(zpchatcells::kSystemAVCallNotification, &Self::QV_onDidAVCall);
    on(zpchatcells::kSystemFileNotification, &Self::QV_onDidFile);
    on(zpchatcells::kSystemLinkNotification, &Self::QV_onDidLink);
    on(zpchatcells::kSystemShakeNotification, &Self::QV_onDidShake);
    on(zpchatcells::kSystemMergeRelayNotification, &Self::QV_onDidMergeRelay);
    on(zpchatcells::kShareNotification, &Self::onDidShare);
    on(zpchatcells::kRemindNotification, &Self::onDidRemind);
    on(zpchatcells::kReplyNotification, &Self::onDidReply);
    onBare(zpsession::kRefreshChatLogNotification, &Self::refreshChatLogNotif);
    onBare(zpsession::kLoginStateNotification, &Self::onLoginChanged);
    onPlatform(platform::kApplicationUserDidTakeScreenshotNotification, &Self::userDidTakeScreenshot);
    onBare(zpstore::kGroupSignInNotification, &Self::refreshGroupSign);
    on(zpstore::kChatVCMessageSyncNotification, &Self::chatVCMessageSync);
    onBare(zpchat::kUpdateReceivedYourTransferStateNotification, &Self::updateReceivedYourTransfer);
    onBare(zpstore::kTransferOwnerNotification, &Self::transferOwner);
    // The chat's settings write the switch into the row this screen holds.
    qv_addObserver(zpchat::kOpenReadDelNotification, [this](std::int64_t) { followReadDelSetting(); });
}

void QV_ZPChat_QVViewController::initAudio() {
    if (secondObserversRegistered_) return;
    secondObserversRegistered_ = true;
    using Self = QV_ZPChat_QVViewController;
    auto on = [this](const auto& name, auto handler) {
        qv_addObserver(name, [this, handler](const auto& object) -> void { (this->*handler)(object); });
    };
    auto onBare = [this](const platform::Name<>& name, void (Self::*handler)()) {
        qv_addObserver(name, [this, handler] { (this->*handler)(); });
    };
    auto onNotification = [this](const char* name, void (Self::*handler)(const Notification&)) {
        qv_addObserver(name, [this, handler](const Notification& n) { (this->*handler)(n); });
    };
    on(zpsession::kReadNotification, &Self::readTypeMsgCome);
    on(zpsession::kReadReceiptConfirmedNotification, &Self::readTypeMsgReceipt);
    onBare(zpemoticon::kSendInputNotification, &Self::sendText);
    on(zpstore::kNewMsgNotification, &Self::newMsgCome);
    on(zpchat::kShowMsgNotification, &Self::showMsg);
    on(zpstore::kReceiptNotification, &Self::newReceipt);
    on(zpstore::kSendTimeOutNotification, &Self::QV_onSendTimeout);
    on(zpsession::kQuitRoomNotification, &Self::onQuitRoom);
    onNotification(platform::kKeyboardWillShowNotification, &Self::changeKeyBoard);
    on(zpsession::kRoomChangedNotification, &Self::onReceiveRoomRemind);
    on(zpsession::kTypingNotification, &Self::enteringNotifi);
    on(zpsession::kWithdrawNotification, &Self::withdrawNotifi);
    onBare(zpchat::kActionRelayQuitNotification, &Self::actionQuitChatVC);
    on(zpstore::kDeleteUserNotification, &Self::delFriend);
    on(zpstore::kDeleteRoomNotification, &Self::delRoom);
    on(zpchat::kSendCourseMsgNotification, &Self::sendCourseMsg);
    on(zpcontacts::kFriendRemarkNotification, &Self::friendRemarkNotifi);
    on(zpchat::kRoomMembersRefreshNotification, &Self::roomMembersRefreshNotifi);
    on(zpchat::kSetBackGroundImageViewNotification, &Self::setBackGroundImageViewNotifi);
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

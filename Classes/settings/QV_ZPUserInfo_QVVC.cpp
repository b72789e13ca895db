#include "QV_ZPUserInfo_QVVC.h"

#include "Button.h"
#include "AppDelegateHooks.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "UIView+Frame.h"
#include "ZPFriendRemarkSave.h"
#include "ZPFriendRelation.h"
#include "ZPJsonRead.h"
#include "ZPServer+Friend.h"
#include "ZPStoreNotifications.h"
#include "ZPXMPP.h"

#include <any>

namespace {

// The replies of "friends/attention/add" that make the two friends.
bool userInfoMadeFriends(const nlohmann::json& dict) {
    const int64_t type = ZPInteger(ZPValueIn(dict, "type"));
    return type == 2 || type == 4;
}

} // namespace

QV_ZPUserInfo_QVVC::QV_ZPUserInfo_QVVC() : TGBaseViewController(kScreenDefaults) {}

QV_ZPUserInfo_QVVC::~QV_ZPUserInfo_QVVC() = default;

std::string QV_ZPUserInfo_QVVC::shownUserId() const {
    if (!qv_userId.empty()) return qv_userId;
    return qv_user ? qv_user->userId : std::string();
}

void QV_ZPUserInfo_QVVC::init() {
    setTitle(localized("ZPChatSide_UserInfoTitle"));
    createHeadAndFoot();
    const double width = platform::Screen::width();
    nameLabel = UIView_Frame::createLab(platform::Rect(20, 20, width - 40, 24), platform::Font::systemFont(17),
                                        platform::Color::blackColor(), std::string());
    qv_tableBody->addSubview(nameLabel);
    idLabel = UIView_Frame::createLab(platform::Rect(20, 48, width - 40, 20), platform::Font::systemFont(13),
                                      platform::Color::lightGrayColor(), std::string());
    qv_tableBody->addSubview(idLabel);
    addFriendButton = std::make_shared<platform::Button>(platform::Rect(20, 90, width - 40, 44));
    addFriendButton->setTitle(localized("ZP_AddFriend"), platform::ControlState::Normal);
    addFriendButton->setTitleColor(platform::Color::whiteColor(), platform::ControlState::Normal);
    addFriendButton->setBackgroundColor(platform::Color::fromRgb(0xEF3C34));
    addFriendButton->setCornerRadius(5);
    addFriendButton->addTarget(platform::ControlEvent::TouchUpInside,
                               [this](platform::Control&) { QV_actionWithAddFriendAction(); });
    qv_tableBody->addSubview(addFriendButton);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    qv_addObserver(zpstore::kReceiptNotification, [weak](const std::shared_ptr<QV_ZPMessageObject>& message) {
        if (auto self = std::static_pointer_cast<QV_ZPUserInfo_QVVC>(weak.lock())) self->newReceipt(message);
    });
    if (qv_user) friendStatus = static_cast<int>(ZPInteger(qv_user->status));
    showUser();
    addRemarkEntry();
    const std::string id = shownUserId();
    if (!id.empty())
        ZPServer::sharedServer().getUser(id, reply().onOk([this](const nlohmann::json& dict) { profileArrived(dict); }));
}

void QV_ZPUserInfo_QVVC::showAddFriend() {
    const std::string id = shownUserId();
    const bool someoneElse = !id.empty() && id != QV_ZPUserBaseObj::myUserId();
    addFriendButton->setHidden(qv_isJustShow || !someoneElse || (friendStatus != zpfriend::kNoRelation && friendStatus != zpfriend::kOneWay));
}

void QV_ZPUserInfo_QVVC::QV_actionWithAddFriendAction() {
    if (ZPXMPP::sharedInstance().isLogined != 1) {
        ZPXMPP::sharedInstance().showXmppOfflineAlert();
        return;
    }
    if (qv_user && ZPInteger(qv_user->profile().isBeenBlack) == 1) {
        AppDelegateHooks::shared().showAlert(localized("TO_BLACKLIST"));
        return;
    }
    if (friendStatus != zpfriend::kNoRelation && friendStatus != zpfriend::kOneWay) return;
    startWaiting();
    ZPServer::sharedServer().friends().QV_addAttentionWithUserId(
        shownUserId(), qv_fromAddType, reply().onOk([this](const nlohmann::json& dict) { attentionAdded(dict); }));
}

void QV_ZPUserInfo_QVVC::newReceipt(const std::shared_ptr<QV_ZPMessageObject>& message) {
    if (!message || !message->isAddFriendMsg()) return;
    if (message->toUserId.value_or("") != shownUserId()) return;
    if (wait) wait->stop();
    if (message->typeValue() == QV_ZPMessageObject::kTypeFriendRequest && message->messageId == xmppMsgId_) {
        xmppMsgId_.clear();
        AppDelegateHooks::shared().showAlert(localized("ZPAlert_SayHiOK"));
    }
}

void QV_ZPUserInfo_QVVC::showUser() {
    std::string name;
    if (qv_user) {
        name = qv_user->remarkName && !qv_user->remarkName->empty() ? *qv_user->remarkName : qv_user->userNickname;
    }
    nameLabel->setText(name);
    idLabel->setText(shownUserId());
    showAddFriend();
}

void QV_ZPUserInfo_QVVC::attentionAdded(const nlohmann::json& dict) {
    if (!qv_user) {
        qv_user = std::make_shared<QV_ZPUserObject>();
        qv_user->userId = shownUserId();
    }
    if (userInfoMadeFriends(dict)) {
        stopWaiting();
        friendStatus = zpfriend::kFriend;
        qv_user->doSendMsg(QV_ZPMessageObject::kTypeFriendAddedDirectly, "");
        QV_ZPMessageObject::msgWithFriendStatus(qv_user->userId, zpfriend::kFriend);
    } else {
        // The wait goes on until the greeting's receipt.
        xmppMsgId_ =
            qv_user->doSendMsg(QV_ZPMessageObject::kTypeFriendRequest, localized("Quvo_ZPUserInfo_QuvoVC_Hello"));
    }
    showAddFriend();
}

void QV_ZPUserInfo_QVVC::profileArrived(const nlohmann::json& dict) {
    if (!dict.is_object()) return;
    auto user = std::make_shared<QV_ZPUserObject>();
    user->QV_getDataFromDict(dict);
    // A reply about someone else (the record handed in named another id)
    // changes nothing.
    if (user->userId.empty() || user->userId != shownUserId()) return;
    if (qv_user && qv_user->remarkName && !user->remarkName) user->remarkName = qv_user->remarkName;
    qv_user = user;
    friendStatus = static_cast<int>(ZPInteger(user->status));
    showUser();
}

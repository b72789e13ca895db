// The profile page's relation steps: the action button's request, the
// friend-request message sent once the server took it, and what the page
// does when that message's receipt arrives (or it times out). The store's
// side of each receipt (the friend row, its deletion) is the session's
// (QV_ZPFriendObject::onSendRequest); the page updates what it shows, the
// session's black list and the columns it means: the status and the
// display name, never the whole row.

#include "QV_ZPUserInfo_QVVC.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "NotificationCenter.h"
#include "QV_ZPConstant.h"
#include "QV_ZPFriendObject.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPNearSettings.h"
#include "QV_ZPUserObject.h"
#include "ZPChatNotifications.h"
#include "ZPFriendRelation.h"
#include "ZPJsonRead.h"
#include "ZPMyTools.h"
#include "ZPServer+Friend.h"
#include "ZPServer.h"
#include "ZPStoreNotifications.h"
#include "ZPXMPP.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

using RelationMsg = QV_ZPMessageObject;

void toast(const std::string& key) { AppDelegateHooks::shared().showAlert(localized(key)); }

void contactsReload() { platform::post(zpstore::kNewFriendNotification, nullptr); }

bool inBlackList(const std::string& id) {
    const auto& black = ZPXMPP::sharedInstance().blackList;
    return std::find(black.begin(), black.end(), id) != black.end();
}

} // namespace

void QV_ZPUserInfo_QVVC::sendMessage(int type, const std::string& content) {
    auto user = person();
    const std::string id = user->doSendMsg(type, content);
    if (type == RelationMsg::kTypeFriendRequest) _xmppMsgId = id;
}

void QV_ZPUserInfo_QVVC::QV_actionWithAddFriendAction() {
    if (ZPXMPP::sharedInstance().isLogined != 1) {
        ZPXMPP::sharedInstance().showXmppOfflineAlert();
        return;
    }
    if (qv_user && ZPInteger(qv_user->profile().isBeenBlack) == 1) {
        toast("TO_BLACKLIST");
        return;
    }
    switch (friendStatus) {
    case zpfriend::kNoRelation:
    case zpfriend::kOneWay:
        startWaiting();
        ZPServer::sharedServer().friends().QV_addAttentionWithUserId(
            shownUserId(), qv_fromAddType, reply().onOk([this](const nlohmann::json& dict) { attentionAdded(dict); }));
        break;
    case zpfriend::kFriend: {
        auto partner = person();
        // An existing row keeps its conversation summary: only the display
        // name and the status are written.
        if (partner->haveTheUser()) {
            partner->QV_updateUserNickname();
            partner->QV_updateStatus();
        } else {
            partner->insert();
        }
        auto self = shared_from_this(); // the page leaves the stack now
        actionQuit();
        platform::post(zpchat::kActionRelayQuitNotification);
        openChat(partner);
        break;
    }
    case zpfriend::kBlockedByMe: onDelBlack(); break;
    default: break;
    }
}

void QV_ZPUserInfo_QVVC::attentionAdded(const nlohmann::json& dict) {
    const int64_t type = ZPInteger(ZPValueIn(dict, "type"));
    if (type == 2 || type == 4) {
        friendStatus = zpfriend::kFriend;
        stopWaiting();
        if (qv_user && ZPInteger(qv_user->userType) == zpfriend::kPublicAccountType) {
            followedPublicAccount();
            return;
        }
        doMakeFriend();
    } else if (friendStatus == zpfriend::kFriend) {
        stopWaiting();
        doMakeFriend();
    } else {
        // The wait goes on until the greeting's receipt or its time-out.
        doSayHello();
    }
}

void QV_ZPUserInfo_QVVC::doMakeFriend() {
    friendStatus = zpfriend::kFriend;
    sendMessage(RelationMsg::kTypeFriendAddedDirectly);
    RelationMsg::msgWithFriendStatus(person()->userId, zpfriend::kFriend);
    showAddFriend();
}

void QV_ZPUserInfo_QVVC::followedPublicAccount() {
    // Nobody signs in as a public account to take a friend message and
    // answer it: the server's answer is the follow. The row is stored as
    // followed now, and the person told.
    // The lists hear of it; the stored row is rewritten from itself, so its
    // conversation stays.
    auto account = person();
    account->status = zpfriend::kFriend;
    auto row = QV_ZPUserObject::sharedUserInstance()->getFriendWithUserId(account->userId);
    if (row) row->status = zpfriend::kFriend;
    if (row ? row->update() : account->insert()) (row ? row : account)->notifyNewFriend();
    showAddFriend();
    toast("ZPUserInfo_Followed");
    contactsReload();
}

void QV_ZPUserInfo_QVVC::doSayHello() {
    sendMessage(RelationMsg::kTypeFriendRequest, localized("Quvo_ZPUserInfo_QuvoVC_Hello"));
}

void QV_ZPUserInfo_QVVC::onDelBlack() {
    startWaiting();
    ZPServer::sharedServer().friends().QV_delBlacklistWithToUserId(
        shownUserId(), reply().onOk([this] { sendMessage(RelationMsg::kTypeFriendUnblack); }));
}

void QV_ZPUserInfo_QVVC::newReceipt(const std::shared_ptr<QV_ZPMessageObject>& message) {
    if (!message || !message->isAddFriendMsg()) return;
    const std::string id = shownUserId();
    if (id.empty() || message->toUserId.value_or("") != id) return;
    stopWaiting();
    auto user = person();
    switch (message->typeValue()) {
    case RelationMsg::kTypeFriendRequest: toast("ZPAlert_SayHiOK"); break;
    case RelationMsg::kTypeFriendBlack:
        user->status = zpfriend::kBlockedByMe;
        friendStatus = zpfriend::kBlockedByMe;
        if (!inBlackList(id)) ZPXMPP::sharedInstance().blackList.push_back(id);
        user->QV_updateStatus();
        setUserInfo(user);
        showAddFriend();
        toast("ZPAlert_AddBlackList");
        contactsReload();
        break;
    case RelationMsg::kTypeFriendDelete:
        friendStatus = zpfriend::kNoRelation;
        user->status = zpfriend::kNoRelation;
        showAddFriend();
        contactsReload();
        toast("ZPAlert_DeleteFirend");
        break;
    case RelationMsg::kTypeFriendUnblack:
        user->status = zpfriend::kFriend;
        user->QV_updateStatus();
        setUserInfo(user);
        friendStatus = zpfriend::kFriend;
        showAddFriend();
        if (inBlackList(id)) {
            std::erase(ZPXMPP::sharedInstance().blackList, id);
            RelationMsg::msgWithFriendStatus(id, zpfriend::kFriend);
        }
        toast("ZPAlert_MoveBlackList");
        contactsReload();
        break;
    case RelationMsg::kTypeFriendAddedDirectly:
        if (!QV_ZPNearIsSpecialAccount(QV_ZPUserObject::sharedUserInstance()->profile().telephone))
            toast("ZP_AddSuccess");
        user->status = zpfriend::kFriend;
        contactsReload();
        break;
    default: break;
    }
}

void QV_ZPUserInfo_QVVC::QV_onSendTimeout(const std::shared_ptr<QV_ZPMessageObject>&) {
    stopWaiting();
    ZPMyTools::showTipView(localized("ZPAlert_SendFilad"));
}

void QV_ZPUserInfo_QVVC::friendPassNotif(const std::shared_ptr<QV_ZPFriendObject>& request) {
    if (!request || request->userId != shownUserId()) return;
    friendStatus = zpfriend::kFriend;
    showAddFriend();
}

void QV_ZPUserInfo_QVVC::newRequest() { requestProfile(); }

// The messages tab's join of a group from a shared link: the group is
// fetched, then opened (a member), entered and joined (an open group), or
// asked for (a group whose owner verifies joins).

#include "QV_ZPMsg_QVViewController.h"

#include "AppDelegateHooks.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_ContentModification_QVView.h"
#include "QV_RoomData.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMsgActionScreens.h"
#include "QV_ZPRoomMember_QVVC.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "UIView+CustomAlertView.h"
#include "UserDefaults.h"
#include "ZPConversationNotifications.h"
#include "ZPGroupJoinRequest.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+Room.h"
#include "ZPReply.h"
#include "ZPSettingsKeys.h"
#include "ZPXMPP.h"

namespace {

// A text entry of the group's object: texts as they are, numbers in
// decimal; empty otherwise.
std::string linkText(const nlohmann::json& dict, const char* key) { return ZPTextOrEmpty(ZPEntry(dict, key)); }

std::shared_ptr<QV_ZPProgressIndicator> linkWait(const std::shared_ptr<QV_ZPProgressIndicator>& own) {
    return own ? own : QV_ZPProgressIndicator::sharedInstance();
}

} // namespace

ZPReplyBuilder QV_ZPMsg_QVViewController::shareLinkReply(bool memberUpdate) {
    // The server's message or the network alert is shown by the client.
    return zpreply(weak_from_this())
        .onFail([this, memberUpdate] {
            shareLinkRequestDidFail(memberUpdate, true);
            return 1;
        })
        .onError([this, memberUpdate] {
            shareLinkRequestDidFail(memberUpdate, false);
            return 1;
        });
}

void QV_ZPMsg_QVViewController::observeShareLink() {
    qv_addObserver(zpconversations::kShareLinkKeptNotification, [this](const platform::Notification&) {
        if (ZPXMPP::sharedInstance().isLogined == 1) startShareLinkJoin();
    });
}

void QV_ZPMsg_QVViewController::startShareLinkJoin() {
    const nlohmann::json info = platform::UserDefaults::standard().object(zpdefaults::kShareInfo);
    if (!info.is_object() || info.empty()) return;
    if (isWeChatJoinGroup) {
        ZPLOG_INFO("shared link: a join is already under way");
        return;
    }
    const std::string roomId = linkText(info, "roomId");
    if (roomId.empty()) {
        // Such a link can never name a group: it goes.
        AppDelegateHooks::shared().showAlert(localized("ZPMsgLink_NoRoomId"));
        endShareLinkJoin(true);
        return;
    }
    isWeChatJoinGroup = true;
    linkWait(wait)->start();
    ZPServer::sharedServer().rooms().getRoom(
        roomId, shareLinkReply(false).onOk([this](const nlohmann::json& dict) { shareLinkRoomDidLoad(dict); }));
}

void QV_ZPMsg_QVViewController::shareLinkRoomDidLoad(const nlohmann::json& dict) {
    if (!isWeChatJoinGroup) {
        // A group fetched for its information.
        QV_RoomData room;
        room.QV_getDataFromDict(dict);
        auto info = std::make_shared<QV_ZPRoomMember_QVVC>();
        info->qv_roomId = linkText(dict, "id");
        info->qv_chatRoom =
            ZPXMPP::sharedInstance().roomPool().joinRoom(linkText(dict, "jid"), linkText(dict, "name"), false);
        info->qv_room = std::make_shared<QV_RoomData>(std::move(room));
        info->init();
        ZPNavigation::push(info);
        return;
    }
    linkWait(wait)->stop();
    dataDict = dict.is_object() ? dict : nlohmann::json::object();
    const std::string jid = linkText(dataDict, "jid");
    const std::string name = linkText(dataDict, "name");
    if (!QV_ZPRoomObject::isUsableRoomJid(jid)) {
        ZPLOG_INFO("shared link: the group's reply names no usable room");
        AppDelegateHooks::shared().showAlert(localized("ZPMsgLink_NoRoomId"));
        endShareLinkJoin(true);
        return;
    }
    ZPXMPP& session = ZPXMPP::sharedInstance();
    if (session.isLogined != 1) {
        // Not joined: the link stays for the next login.
        isWeChatJoinGroup = false;
        session.showXmppOfflineAlert();
        return;
    }
    QV_RoomData room;
    room.QV_getDataFromDict(dataDict);
    QV_ZPRoomPool& pool = session.roomPool();
    bool pooledBefore = static_cast<bool>(pool.getRoom(jid));
    chatRoom.reset();
    if (!room.isNeedVerify) chatRoom = pool.joinRoom(jid, name, true);

    auto stored = QV_ZPUserObject::sharedUserInstance()->getUserById(jid);
    if (stored && ZPInteger(stored->groupStatus) == 0) {
        if (!chatRoom) chatRoom = pool.joinRoom(jid, name, true);
        platform::UserDefaults::standard().remove(zpdefaults::kShareInfo);
        showChatView();
        return;
    }
    const nlohmann::json owner = ZPScalar(ZPEntry(dataDict, "userId"));
    if (room.isNeedVerify && ZPInteger(owner) != ZPIntegerOfText(ZPXMPP::myUserId())) {
        roomJid = jid;
        roomUserName = linkText(dataDict, "nickname");
        roomUserId = ZPIntegerText(ZPEntry(dataDict, "userId"));
        showShareLinkVerify();
        return;
    }
    // An open group, or one I own and no longer belong to: enter it.
    if (!chatRoom) {
        pooledBefore = static_cast<bool>(pool.getRoom(jid));
        chatRoom = pool.joinRoom(jid, name, true);
    }
    if (!chatRoom) {
        endShareLinkJoin(true);
        return;
    }
    linkWait(wait)->start(localized("ZPAlert_AddRoomIng"));
    linkJoinTimer_ = platform::RunLoop::main().postAfter(kShareLinkJoinWaitSeconds, [this] {
        ZPLOG_INFO("shared link: the chat server did not report the join in time");
        linkWait(wait)->stop();
        isWeChatJoinGroup = false;
        chatRoom.reset();
    });
    chatRoom->delegate = roomJoinDelegate_;
    // A room just made by the pool has sent its join already.
    if (pooledBefore) chatRoom->joinRoom(true);
}

void QV_ZPMsg_QVViewController::showShareLinkVerify() {
    const platform::Rect screen = platform::Screen::bounds();
    auto dialog = QV_ContentModification_QVView::initWithFrameTitlePromptContentContentIsEditIsLimit(
        platform::Rect(20, (screen.height() - 228) / 2, screen.width() - 40, 289), localized("ZPMsgLink_JoinVerification"),
        localized("ZP_GroupOwnersHaveEnabled"), "", true, false);
    verifyView = dialog;
    std::weak_ptr<QV_ContentModification_QVView> weakDialog = dialog;
    dialog->closeBlock = [this, weakDialog] {
        if (auto shown = weakDialog.lock()) UIView_CustomAlertView::hideView(shown);
        verifyView.reset();
        // I decided against the join.
        endShareLinkJoin(true);
    };
    dialog->selectActionBlock = [this, weakDialog](long index, const std::optional<std::string>& text) {
        if (auto shown = weakDialog.lock()) UIView_CustomAlertView::hideView(shown);
        verifyView.reset();
        if (index == 1) sendShareLinkJoinRequest(text.value_or(std::string()));
        else endShareLinkJoin(true);
    };
    UIView_CustomAlertView::showInWindowWithModeInViewBgAlphaNeedEffectViewCancelGestur(
        dialog, UIView_CustomAlertView::kModeFromTop, nullptr, 0.5, false, true);
}

void QV_ZPMsg_QVViewController::sendShareLinkJoinRequest(const std::string& reason) {
    zpGroupSendJoinRequest(roomJid, roomUserId, roomUserName, reason);
    AppDelegateHooks::shared().showAlert(localized("ZPMsgLink_InviteSentToOwner"));
    endShareLinkJoin(true);
}

void QV_ZPMsg_QVViewController::shareLinkRoomDidJoin(QV_ZPRoomObject& room) {
    linkJoinTimer_.reset();
    auto row = QV_ZPUserObject::roomRowWithSwitches(linkText(dataDict, "jid"), linkText(dataDict, "name"), linkText(dataDict, "id"),
                                   dataDict);
    row->userDescription = linkText(dataDict, "desc");
    if (!row->haveTheUser() && !row->insertRoom()) ZPLOG_INFO("shared link: the group's row could not be stored");
    const auto& me = ZPServer::sharedServer().myself;
    ZPServer::sharedServer().rooms().QV_addRoomMemberWithRoomIdUserIdNickNameToView(
        linkText(dataDict, "id"), ZPXMPP::myUserId(), me ? me->userNickname : std::string(),
        shareLinkReply(true).onOk([this] { shareLinkMemberDidUpdate(); }));
    room.delegate.reset();
}

void QV_ZPMsg_QVViewController::shareLinkMemberDidUpdate() {
    if (!isWeChatJoinGroup) return;
    // I am a member again: the stored row says so.
    if (auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(linkText(dataDict, "jid"));
        row && ZPInteger(row->groupStatus) != 0) {
        row->groupStatus = 0;
        row->QV_updateGroupInvalid();
    }
    platform::UserDefaults::standard().remove(zpdefaults::kShareInfo);
    showChatView();
}

void QV_ZPMsg_QVViewController::shareLinkRequestDidFail(bool memberUpdate, bool definite) {
    if (!isWeChatJoinGroup) return;
    linkWait(wait)->stop();
    if (memberUpdate && chatRoom && definite) {
        // Refused as a member: out of the room the join entered.
        ZPXMPP::sharedInstance().roomPool().delRoom(chatRoom->roomJid);
    }
    endShareLinkJoin(definite);
}

void QV_ZPMsg_QVViewController::endShareLinkJoin(bool dropLink) {
    isWeChatJoinGroup = false;
    linkJoinTimer_.reset();
    if (chatRoom && chatRoom->delegate.lock() == roomJoinDelegate_) chatRoom->delegate.reset();
    chatRoom.reset();
    if (dropLink) {
        auto& defaults = platform::UserDefaults::standard();
        defaults.remove(zpdefaults::kShareInfo);
        defaults.synchronize();
    }
}

void QV_ZPMsg_QVViewController::showChatView() {
    linkWait(wait)->stop();
    linkJoinTimer_.reset();
    isWeChatJoinGroup = false;
    QV_RoomData room;
    room.QV_getDataFromDict(dataDict);
    auto chat = std::make_shared<QV_ZPChat_QVViewController>();
    chat->title = linkText(dataDict, "name");
    chat->roomJid = linkText(dataDict, "jid");
    chat->roomId = linkText(dataDict, "id");
    chat->chatRoom = chatRoom;
    chat->room = std::make_shared<QV_RoomData>(std::move(room));
    auto person = QV_ZPUserObject::roomRowWithSwitches(chat->roomJid.value_or(""), chat->title, chat->roomId, dataDict);
    person->chatRecordTimeOut = chat->room->chatRecordTimeOut;
    chat->setChatPerson(person);
    chat->init();
    chatRoom.reset();
    platform::UserDefaults::standard().synchronize();
    ZPNavigation::push(chat);
}

/*
 * Turns a room entry of the group lists into a join request, a joined chat room or an open chat.
 * zpGroupEnter() decides which of these a tap leads to; on Ask the reason dialog and a join
 * request are meant to follow, on Join the timed wait, then zpGroupJoined() and zpGroupOpenChat().
 * The functions keep no state between calls and work on the shared server, XMPP instance and room
 * pool. Fields of an entry are read leniently, so a missing one turns into an empty text rather
 * than an error.
 */
#include "ZPGroupJoinRequest.h"

#include "AppDelegateHooks.h"
#include "Clock.h"
#include "Color.h"
#include "Font.h"
#include "Log.h"
#include "QV_RoomData.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPInput_QVVC.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPUserObject.h"
#include "Window.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+Room.h"
#include "ZPXMPP.h"

// Only fills in the message, so both senders below share one format. Without a `myself` record the
// sender's name is empty, and the request is still built.
std::shared_ptr<QV_ZPMessageObject> zpGroupJoinRequest(const std::string& roomJid, const std::string& ownerId,
                                                       const std::string& ownerName, const std::string& reason) {
    const auto& me = ZPServer::sharedServer().myself;
    const std::string myId = ZPXMPP::myUserId();
    const std::string myName = me ? me->userNickname : std::string();
    auto request = std::make_shared<QV_ZPMessageObject>();
    request->fromUserId = myId;
    request->toUserId = ownerId;
    request->fromUserName = myName;
    request->toUserName = ownerName;
    request->setTimeSend(platform::wallNow());
    request->type = QV_ZPMessageObject::kTypeRoomJoinVerify;
    // nlohmann::json keeps an object's keys sorted, so the text starts with "isInvite" whatever
    // the order written here.
    const nlohmann::json object = {{"userIds", myId}, {"userNames", myName}, {"roomJid", roomJid},
                                   {"reason", reason}, {"isInvite", true}};
    request->objectId = object.dump(2);
    return request;
}

std::shared_ptr<QV_ZPMessageObject> zpGroupAskToJoin(const std::string& roomJid, const std::string& ownerId,
                                                     const std::string& ownerName, const std::string& reason) {
    auto request = zpGroupJoinRequest(roomJid, ownerId, ownerName, reason);
    ZPXMPP::sharedInstance().sendMessage(request, std::nullopt);
    AppDelegateHooks::shared().showAlert(localized("ZPGroupJoin_RequestSent"));
    return request;
}

std::shared_ptr<QV_ZPMessageObject> zpGroupSendJoinRequest(const std::string& roomJid, const std::string& ownerId,
                                                           const std::string& ownerName, const std::string& reason) {
    auto request = zpGroupJoinRequest(roomJid, ownerId, ownerName, reason);
    ZPXMPP::sharedInstance().sendMessage(request, std::nullopt);
    auto notice = request->copy();
    // The notice must not go by the request's id: the copied one is cleared, then a new one is
    // set. From here on the changes touch the notice, while the request is returned as sent.
    notice->messageId.reset();
    notice->setMsgId();
    notice->fromUserId = roomJid;
    notice->type = QV_ZPMessageObject::kTypeTip;
    notice->content = localized("ZP_WaitGroupConfirm");
    // The request has gone out by now, so a failed insert costs the notice alone and the request
    // is still returned.
    if (!notice->insert(roomJid)) ZPLOG_INFO("groups: the waiting notice of a join request could not be stored");
    return request;
}

// An integer 42 gives "42", but 4.2, true, null or a nested value gives an empty text, just like a
// missing key. Callers therefore cannot tell an absent field from one of an unsuitable type.
std::string zpGroupEntryText(const nlohmann::json& entry, const char* key) {
    if (!entry.is_object()) return {};
    auto it = entry.find(key);
    if (it == entry.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
    return {};
}

std::shared_ptr<QV_ZPUserObject> zpGroupRowOfEntry(const nlohmann::json& entry) {
    auto row = QV_ZPUserObject::roomRowWithSwitches(zpGroupEntryText(entry, "jid"), zpGroupEntryText(entry, "name"),
                                                    zpGroupEntryText(entry, "id"), entry);
    row->userDescription = zpGroupEntryText(entry, "desc");
    return row;
}

// The ids are compared as integers. With "isNeedVerify" 1 and "userId" 7, user 8 has to ask while
// user 7, the owner, does not; with "isNeedVerify" 0 nobody has to.
bool zpGroupOnlyAsks(const nlohmann::json& entry) {
    const bool needVerify = ZPInteger(ZPScalar(ZPEntry(entry, "isNeedVerify"))) != 0;
    const int64_t owner = ZPInteger(ZPScalar(ZPEntry(entry, "userId")));
    return needVerify && owner != ZPIntegerOfText(ZPXMPP::myUserId());
}

std::shared_ptr<QV_ZPInput_QVVC> zpGroupOpenReasonDialog(ZPSelector<QV_ZPInput_QVVC> didTouch) {
    auto input = std::make_shared<QV_ZPInput_QVVC>();
    input->inputTitle = localized("ZP_GroupOwnersHaveEnabled");
    input->titleColor = platform::Color::lightGrayColor();
    input->titleFont = platform::Font::systemFont(13);
    input->inputHint = localized("ZP_PleaseEnterTheReason");
    input->didTouch = std::move(didTouch);
    input->init();
    // The window gets the dialog's view, while the dialog object goes back to the caller. With no
    // key window it is built and returned but not shown.
    if (auto* window = platform::Window::keyWindow()) window->addSubview(input->view());
    return input;
}

// The order of the tests carries the rules: the JID before the pool or the stored rows are asked,
// membership before verification, so that a member of a verifying group is not made to ask again.
ZPGroupEntering zpGroupEnter(const nlohmann::json& entry, const std::shared_ptr<QV_ZPRoomObjectDelegate>& delegate) {
    ZPGroupEntering entering;
    const std::string jid = zpGroupEntryText(entry, "jid");
    const std::string name = zpGroupEntryText(entry, "name");
    if (!QV_ZPRoomObject::isUsableRoomJid(jid)) {
        ZPLOG_WARN("groups: a room entry with an unusable jid; not opened");
        return entering;
    }
    QV_ZPRoomPool& pool = ZPXMPP::sharedInstance().roomPool();
    auto stored = QV_ZPUserObject::sharedUserInstance()->getUserById(jid);
    // A stored row alone is not enough: with a groupStatus other than 0 the user goes on to the
    // tests for a newcomer.
    if (stored && ZPInteger(stored->groupStatus) == 0) {
        entering.kind = ZPGroupEntering::Member;
        // The kind stays Member even when the pool returns no room, so the caller has to allow for
        // a null `room` here. The delegate is not set on this path.
        entering.room = pool.joinRoom(jid, name, true);
        return entering;
    }
    // Only the request: no chat room is joined before the owner agrees.
    if (zpGroupOnlyAsks(entry)) {
        entering.kind = ZPGroupEntering::Ask;
        return entering;
    }
    // Has to be read before joinRoom(), after which a room made just now could not be told from
    // one that was pooled already.
    const bool pooledBefore = static_cast<bool>(pool.getRoom(jid));
    entering.room = pool.joinRoom(jid, name, true);
    // Without a room the kind is still Unusable, so the caller does not wait for a join that was
    // not sent.
    if (!entering.room) return entering;
    entering.kind = ZPGroupEntering::Join;
    // Set before the repeated join below, so that its report finds the new delegate.
    entering.room->delegate = delegate;
    // A room just made by the pool has sent its join already.
    if (pooledBefore) entering.room->joinRoom(true);
    return entering;
}

// The callback does not check whether the join has come; the caller has to call the timer off
// through the returned token once it has. The screen is held weakly, so a pending timer does not
// keep a closed screen alive.
platform::TimerToken zpGroupJoinWait(TGBaseViewController& screen, double seconds) {
    screen.wait = QV_ZPProgressIndicator::sharedInstance();
    if (screen.wait) screen.wait->start(localized("ZPAlert_AddRoomIng"));
    std::weak_ptr<platform::ViewController> weak = screen.weak_from_this();
    return platform::RunLoop::main().postAfter(seconds, [weak] {
        auto self = std::static_pointer_cast<TGBaseViewController>(weak.lock());
        if (!self) return;
        ZPLOG_INFO("groups: the chat server did not report the join in time");
        self->stopWaiting();
    });
}

void zpGroupJoined(const nlohmann::json& entry, const ZPServer::ToView& toView) {
    auto row = zpGroupRowOfEntry(entry);
    // The insert is tried only when no row exists, so an existing row is left as it is. A failed
    // insert is logged and the membership is registered all the same.
    if (!row->haveTheUser() && !row->insertRoom()) ZPLOG_WARN("groups: the row of {} could not be stored", row->userId);
    const auto& me = ZPServer::sharedServer().myself;
    ZPServer::sharedServer().rooms().QV_addRoomMemberWithRoomIdUserIdNickNameToView(
        zpGroupEntryText(entry, "id"), ZPXMPP::myUserId(), me ? me->userNickname : std::string(), toView);
}

void zpGroupOpenChat(const nlohmann::json& entry, const std::shared_ptr<QV_ZPRoomObject>& chatRoom) {
    nlohmann::json copy = entry;
    // Erasing by key throws on a JSON value that is not an object, hence the test. Working on a
    // copy leaves the caller's entry with its members.
    if (copy.is_object()) copy.erase("members");
    auto record = std::make_shared<QV_RoomData>();
    record->QV_getDataFromDict(copy);
    auto chat = std::make_shared<QV_ZPChat_QVViewController>();
    chat->title = zpGroupEntryText(copy, "name");
    chat->roomJid = zpGroupEntryText(copy, "jid");
    chat->roomId = zpGroupEntryText(copy, "id");
    chat->chatRoom = chatRoom;
    chat->room = record;
    auto person = zpGroupRowOfEntry(copy);
    // The row built from the entry takes this value from the parsed record, so that the chat's
    // person and its room agree on it.
    person->chatRecordTimeOut = record->chatRecordTimeOut;
    chat->setChatPerson(person);
    chat->init();
    ZPNavigation::push(chat);
}

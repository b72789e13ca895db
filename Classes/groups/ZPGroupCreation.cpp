/*
 * Creates a group in two steps, first the chat room over XMPP and then the server's entry with
 * "room/add", and reports through the callbacks. start() makes the chat room and a timer,
 * roomDidCreate() stops the timer and calls addRoom(), and the answer ends in `added` or, after
 * dropChatRoom(), in `failed`. asked_ separates the steps: once it is set, the timer and further
 * reports do nothing. The timer and the reply hold the object weakly, so the caller has to keep
 * the pointer start() returns. insertRoom() stands apart and stores the group's local row.
 */
#include "ZPGroupCreation.h"

#include "Log.h"
#include "QV_RoomData.h"
#include "QV_ZPConstant.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPUserObject.h"
#include "Uuid.h"
#include "ZPJsonRead.h"
#include "ZPReply.h"
#include "ZPServer+Room.h"
#include "ZPXMPP.h"

#include <nlohmann/json.hpp>

#include <algorithm>

// A UUID has 36 characters; without its four hyphens 32 lowercase hex digits remain.
std::string ZPGroupCreation::newRoomJid() {
    std::string jid = platform::Uuid::randomLowercase();
    jid.erase(std::remove(jid.begin(), jid.end(), '-'), jid.end());
    return jid;
}

// Leaves talkTime and chatRecordTimeOut, which insertRoom() also reads, as they are. start() does
// not call this, so the switches have to be set beforehand.
void ZPGroupCreation::setNewGroupSwitches(QV_RoomData& room) {
    room.showRead = false;
    room.showMember = true;
    room.allowSendCard = true;
    room.isNeedVerify = false;
    room.allowInviteFriend = true;
    room.allowUploadFile = true;
    room.allowConference = true;
    room.allowSpeakCourse = true;
}

// A null return is the only sign of failure at this stage, as no callback is called for it. The
// caller's room gets its new roomJid even then.
std::shared_ptr<ZPGroupCreation> ZPGroupCreation::start(Request request, Callbacks callbacks) {
    if (!request.room) return nullptr;
    const std::string jid = newRoomJid();
    request.room->roomJid = jid;
    // Read before the request is moved from below.
    const std::string title = request.room->name.value_or("");
    std::shared_ptr<ZPGroupCreation> creation(new ZPGroupCreation(std::move(request), std::move(callbacks)));
    creation->chatRoom_ = ZPXMPP::sharedInstance().roomPool().createRoom(jid, title);
    if (!creation->chatRoom_) {
        ZPLOG_INFO("group creation: the chat room could not be made");
        return nullptr;
    }
    creation->chatRoom_->delegate = creation;
    std::weak_ptr<ZPGroupCreation> weak = creation;
    creation->timeout_ = platform::RunLoop::main().scheduleTimer(kCreateTimeout, false, [weak] {
        auto self = weak.lock();
        // timedOut is only a report: the chat room and its delegate stay as they are.
        if (!self || self->asked_) return;
        ZPLOG_INFO("group creation: the chat room was not reported created in {} s", kCreateTimeout);
        if (self->callbacks_.timedOut) self->callbacks_.timedOut();
    });
    return creation;
}

// Reports about another room and repeated ones are dropped, so "room/add" is sent once at most.
void ZPGroupCreation::roomDidCreate(QV_ZPRoomObject& room) {
    if (&room != chatRoom_.get() || asked_) return;
    asked_ = true;
    timeout_.reset();
    room.delegate.reset();
    addRoom();
}

void ZPGroupCreation::addRoom() {
    auto answer = zpreply(weak_from_this())
                      .onOk([this](const nlohmann::json& dict) {
                          const std::string id = ZPIdText(ZPEntry(dict, "id")).value_or("");
                          if (id.empty()) {
                              ZPLOG_WARN("group creation: \"room/add\" answered without an id");
                              dropChatRoom();
                              if (callbacks_.failed) callbacks_.failed();
                              return;
                          }
                          // Both records get the server id before `added` runs, so the callback
                          // can rely on it.
                          request_.room->roomId = id;
                          if (chatRoom_) chatRoom_->roomId = id;
                          if (callbacks_.added) callbacks_.added(dict);
                      })
                      .onFail([this] {
                          ZPLOG_INFO("group creation: \"room/add\" refused; the chat room goes");
                          dropChatRoom();
                          if (callbacks_.failed) callbacks_.failed();
                          return 1;
                      })
                      .onError([this] {
                          ZPLOG_INFO("group creation: \"room/add\" did not get through; the chat room goes");
                          dropChatRoom();
                          if (callbacks_.failed) callbacks_.failed();
                          return request_.showNetworkError ? 1 : 0;
                      });
    auto rooms = ZPServer::sharedServer().rooms();
    if (request_.userIds.empty()) {
        // The fixed false is the need-verify argument: the group starts without join checks,
        // whatever room.isNeedVerify says.
        rooms.addRoomIsPublicIsNeedVerifyCategoryToView(*request_.room, request_.isPublic, false, request_.category,
                                                        answer);
        return;
    }
    nlohmann::json ids = nlohmann::json::array();
    for (const auto& id : request_.userIds) ids.push_back(id);
    rooms.addRoomUserArrayIsPublicIsNeedVerifyCategoryToView(*request_.room, ids, request_.isPublic, false,
                                                             request_.category, answer);
}

void ZPGroupCreation::dropChatRoom() {
    if (!chatRoom_) return;
    // Moving the pointer out empties chatRoom_, so a second call does nothing, while the local one
    // keeps the room alive through both steps.
    auto room = std::move(chatRoom_);
    if (auto* handle = room->xmppRoom()) handle->destroyRoom();
    // Taken out of the pool without the leave: the room is on its way out.
    ZPXMPP::sharedInstance().roomPool().onQuitRoom(room);
}

// Call it once roomId is set, or the row is made without a server id; room.userId has to hold the
// creator. The row is returned even when storing it failed.
std::shared_ptr<QV_ZPUserObject> ZPGroupCreation::insertRoom(const QV_RoomData& room, std::optional<int> category) {
    nlohmann::json switches = {
        {"showRead", room.showRead ? 1 : 0},
        {"showMember", room.showMember ? 1 : 0},
        {"allowSendCard", room.allowSendCard ? 1 : 0},
        {"talkTime", room.talkTime},
        {"allowInviteFriend", room.allowInviteFriend ? 1 : 0},
        {"allowUploadFile", room.allowUploadFile ? 1 : 0},
        {"allowConference", room.allowConference ? 1 : 0},
        {"allowSpeakCourse", room.allowSpeakCourse ? 1 : 0},
    };
    // Without a value the key is left out rather than sent as 0.
    if (room.chatRecordTimeOut) switches["chatRecordTimeOut"] = *room.chatRecordTimeOut;
    auto row = QV_ZPUserObject::roomRowWithSwitches(room.roomJid.value_or(""), room.name.value_or(""), room.roomId,
                                                    switches);
    row->userDescription = room.desc.value_or("");
    row->content = localized("ZP_WelcomeGroupChat");
    row->createUserId = std::to_string(room.userId);
    if (category) row->category = *category;
    if (!row->insertRoom()) ZPLOG_WARN("group creation: the group's row was not stored");
    return row;
}

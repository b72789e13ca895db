#pragma once

#include "QV_ZPRoomObject.h"
#include "RunLoop.h"
#include "TGBaseViewController.h"
#include "ZPSelector.h"
#include "ZPServerCall.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

class QV_ZPInput_QVVC;
class QV_ZPMessageObject;
class QV_ZPUserObject;

// The signed-in user's own request to join a group that verifies joins: a
// one-to-one message of type 916 to the room's owner whose objectId is the
// JSON {"userIds", "userNames", "roomJid", "reason", "isInvite": true},
// written in the indented form. Not sent yet. Main thread only.
std::shared_ptr<QV_ZPMessageObject> zpGroupJoinRequest(const std::string& roomJid, const std::string& ownerId,
                                                       const std::string& ownerName, const std::string& reason);
// Sends that request (the lists' road: no notice is stored) and tells the
// person it went: the toast "ZPGroupJoin_RequestSent". Returns the request.
std::shared_ptr<QV_ZPMessageObject> zpGroupAskToJoin(const std::string& roomJid, const std::string& ownerId,
                                                     const std::string& ownerName, const std::string& reason);
// Sends that request and stores its notice in the group's own messages (a
// record of its own, type 10 "ZP_WaitGroupConfirm" from the room JID, under
// the room JID): the request itself waits in the send pool for its receipt.
// Returns the request sent.
std::shared_ptr<QV_ZPMessageObject> zpGroupSendJoinRequest(const std::string& roomJid, const std::string& ownerId,
                                                           const std::string& ownerName, const std::string& reason);

// ---- entering a group from a room entry of "room/list" or "room/list/his"
// (the group lists: my groups, the public group search). Main thread only.

// A text field of the entry (a number as its decimal text); empty when absent.
std::string zpGroupEntryText(const nlohmann::json& entry, const char* key);
// The group's conversation row from the entry: JID, name, room id, switches
// and description. Not stored.
std::shared_ptr<QV_ZPUserObject> zpGroupRowOfEntry(const nlohmann::json& entry);
// The room verifies joins and someone else owns it: entering it only asks
// the owner; no room is joined before he agrees.
bool zpGroupOnlyAsks(const nlohmann::json& entry);
// The reason dialog of a join request over the key window ("ZP_GroupOwnersHaveEnabled",
// "ZP_PleaseEnterTheReason"); `didTouch` gets the dialog once a reason is sent.
std::shared_ptr<QV_ZPInput_QVVC> zpGroupOpenReasonDialog(ZPSelector<QV_ZPInput_QVVC> didTouch);
// What a tap on a group's row starts: a group the user is in (a stored
// row with groupStatus 0) opens at once with its pooled room (Member); one
// that only asks waits for the reason (Ask); any other is joined without
// history from the pool, reporting to `delegate` (Join: a room the pool had
// already is joined again, one it makes joins by itself). An entry whose
// JID is unusable does nothing (logged).
struct ZPGroupEntering {
    enum Kind { Unusable, Member, Ask, Join };
    Kind kind = Unusable;
    std::shared_ptr<QV_ZPRoomObject> room;
};
ZPGroupEntering zpGroupEnter(const nlohmann::json& entry, const std::shared_ptr<QV_ZPRoomObjectDelegate>& delegate);
// The screen's wait indicator with "ZPAlert_AddRoomIng" during a join; the
// timer stops it after `seconds` when the join has not come (logged).
platform::TimerToken zpGroupJoinWait(TGBaseViewController& screen, double seconds);
// After the chat server let us in: the group row stored when there is none,
// and the user registered as a member ("room/member/update"), not awaited.
void zpGroupJoined(const nlohmann::json& entry, const ZPServer::ToView& toView);
// The entry's group chat pushed with the joined room.
void zpGroupOpenChat(const nlohmann::json& entry, const std::shared_ptr<QV_ZPRoomObject>& chatRoom);

// A room object's joins (and the server's making of the room again, which
// lets us in as well) reported to one function.
class ZPGroupJoinDelegate : public QV_ZPRoomObjectDelegate {
public:
    explicit ZPGroupJoinDelegate(std::function<void(QV_ZPRoomObject&)> joined) : joined_(std::move(joined)) {}
    void roomDidJoin(QV_ZPRoomObject& room) override {
        if (joined_) joined_(room);
    }
    void roomDidCreate(QV_ZPRoomObject& room) override { roomDidJoin(room); }

private:
    std::function<void(QV_ZPRoomObject&)> joined_;
};

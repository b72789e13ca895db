#pragma once

#include "DevServer.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace devserver {

// A message this server has the XMPP server send for a room: the room's
// control messages after a change it accepted (a renamed room, a member
// added or gone, a mute), as the chat server of this system sends them.
//
// With a room the room's bare JID sends it to every occupant, and also to
// the online sessions of `alsoTo` that are not in the room (the member a
// message concerns, just added); for a room the XMPP server does not hold
// (nobody ever joined it), and without a room, the system account "10000"
// sends it one-to-one to `alsoTo`. With `destroy` the XMPP server destroys
// the chat room once the message is out. A one-to-one message may speak
// for another account of the stack (`fromUserId`, the payment account
// "1100"): it then goes to each user's bare JID, kept for those who are
// not online, as any chat message.
struct RoomMessage {
    // The room's JID as the rooms table keeps it (the part before "@");
    // empty: one-to-one.
    std::string roomJid;
    std::vector<int64_t> alsoTo;
    // The message record, as its body carries it.
    nlohmann::json body;
    bool destroy = false;
    // false: only `alsoTo` get it, not the room's occupants, and only from
    // the room: without it on the XMPP server there is nothing to join yet.
    bool toOccupants = true;
    // The XMPP server makes the chat room when it has none (a room this
    // server made without a client: a face-to-face group).
    bool create = false;
    // Affiliations set on the chat room, by user id: "owner", "admin",
    // "member" or "none".
    std::map<int64_t, std::string> affiliations;
    // Users whose occupants the room removes (kicks) once the message is out.
    std::vector<int64_t> kick;
    // Users the room then refuses when they come back (outcasts).
    std::vector<int64_t> ban = {};
    // Voice taken (false) or given back (true), by user id: an occupant
    // without voice cannot speak in the room, now or when coming back.
    std::map<int64_t, bool> voice = {};
    // Without a room: the account that speaks (0: the system account).
    int64_t fromUserId = 0;
};

// The body of a room control message: "type", "fromUserId" (who acted) and
// "fromUserName", "toUserId" (whom it concerns, "" for the whole room) and
// "toUserName", "objectId" the room's JID, "fileName" the room's id,
// "content" the new value, "timeSend" and a fresh "messageId".
nlohmann::json roomMessageBody(int type, const RoomMessageParties& parties, const std::string& content, double now);

// What is posted to the XMPP server: a JSON array of {"room" (bare JID on
// the multi-user-chat host, absent for one-to-one), "to" (bare user JIDs),
// "body" (the body as text), "destroy" (true to destroy the room),
// "occupants" (false: not to the room's occupants), "create" (true: make
// the room), "affiliations" (bare user JID to affiliation), "kick" (bare user
// JIDs whose occupants the room removes after the message), "from" (the
// bare JID a one-to-one message speaks as; absent: the system account)}.
// A message with
// a null body has no "body": it only makes the room or sets affiliations.
nlohmann::json roomMessageBatch(const std::vector<RoomMessage>& messages, const std::string& xmppDomain);

// Posts the messages to options.roomMessagesUrl with the stack's shared
// secret (header X-Zin-Feed-Secret) and waits for the XMPP server's answer;
// does nothing without that address. A message the XMPP server does not
// take is dropped with a log line: the change it tells of stands.
void sendRoomMessages(const Options& options, const std::vector<RoomMessage>& messages);

} // namespace devserver

#pragma once

// Between the admission of a received message (ZPXMPP+Receive.cpp) and its
// handling by type (ZPXMPP+Dispatch.cpp, with the sender rules in
// ZPXMPP+DispatchRules.cpp). Internal to the session's sources.

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QV_ZPMessageObject;
class ZPXMPP;

namespace zpdispatch {

// What became of a received message. Stored, NotKept and Refused are
// acknowledged; Failed (a write that did not happen) is left for the server
// to send again.
enum class Outcome {
    Stored,
    NotKept, // deliberately: a duplicate, a type that is not stored
    Refused, // by a sender rule: nothing it wrote is kept (its sender's user row
             // among it), nothing is announced
    Failed,
};

// A message that passed the admission: its record (ids normalised, the
// verified sender set) and what the transport said about who sent it.
struct Incoming {
    std::shared_ptr<QV_ZPMessageObject> msg;
    // A chat stanza (else a group-chat one).
    bool oneToOne = true;
    // From the message feed or the sync reply rather than the stream.
    bool viaDictionary = false;
    // The sender id as the dispatch files it: one-to-one the sender's id
    // (my other clients with their device suffix), in a room the room's name.
    std::string sender;
    // Whom the transport vouches for: one-to-one the sending account's id,
    // in a room the occupant's nickname (empty when the room itself spoke).
    std::string actor;
    // A group-chat message sent by the room itself (no occupant).
    bool fromRoomItself = false;
    // Sent by another client of my own account.
    bool fromMyAccount = false;
    // The body as it came (JSON text).
    std::string bodyText;
    // The id the server names the message by (the stanza's, or the
    // archive's): a read-once message that burnt is known by it too.
    std::string serverId;
    // From the server's archive (its last-chat list, a history page) rather
    // than delivered: stored, if at all, without the dispatch.
    bool archived = false;
    // A privileged effect of it took place (a room's history cleared): a
    // later refusal of the message keeps what that effect wrote.
    bool effectApplied = false;

    // The body as a JSON object; null when it is none.
    nlohmann::json body() const;
};

// The one admission of a received message, whatever way it came (the
// stream, the message feed and the sync reply, the server's archive):
// why it may not stand in the store or a conversation's row, empty when it
// may. Weighs the sender, room and type rules of ZPXMPP+DispatchRules.cpp
// that refuse a message as a whole (a rule of that kind is asked here, so
// that every way in asks it); for an archived message also that it did
// not burn here (a delivered one the admission weighs before anything is
// written) and what the dispatch would not keep as a chat's message. The
// dispatch asks it first; the archive's imports ask it instead
// (ZPXMPP::archivedRefusal). Writes nothing. (ZPXMPP+Receive.cpp)
std::string refusal(const Incoming& in);
// Whether the message burnt in its conversation here, by its own id or by
// the id the server names it by.
bool burntHere(const Incoming& in);

// The message's type decides, through the handler of its row
// (ZPMessageTypes.h): stores, announces, applies the side effects its
// sender is allowed.
Outcome dispatchByType(ZPXMPP& session, Incoming& in);

// Ends the unit of store work a dispatched message ran in, by its outcome:
// kept and acknowledged, undone and acknowledged (Refused), or undone and
// left for the server to send again (Failed).
void endWorkOf(ZPXMPP& session, Outcome outcome, const std::string& ackId);

// ---- who may do what (ZPXMPP+DispatchRules.cpp) ------------------------------------
// Each privileged effect asks its rule; a refusal is logged by the caller.

// Two ids name one account: both set, equal without case.
bool sameId(const std::optional<std::string>& a, const std::string& b);

// What every road asks of a received message before it is handled or
// imported: the conversation it is filed in can name a table (one-to-one,
// where my own clients and system accounts name it), and the sender rule
// of its type's row holds for the rows whose rule is no room role
// (ZPMessageTypes.h: Server, Friend, MeetingMember, NamedRoom; the profile
// changes). `why` gets the reason of a refusal. Room commands ask
// mayControlRoom() besides.
bool maySend(const Incoming& in, std::string& why);
// An id that can name a conversation and its table: not empty, at most
// 1023 bytes (an XMPP local part), no control character, none of the
// characters a JID's local part may not hold (space " & ' / : < > @).
bool isUsableId(std::string_view id);
// Whether the stored row of that user is a friend's (not a room's).
bool isFriend(const std::string& userId);

// The ids the rules weigh as the sender: the actor and the verified sender.
bool senderIsSystem(const Incoming& in);
bool senderIsPaymentAccount(const Incoming& in);
// The role (1 owner, 2 administrator, 3 member ...) of a user among the
// stored members of the room with that JID; 0 when unknown.
int roleInRoom(const std::string& roomJid, const std::string& userId);
// Whether a stored conversation row names that JID as a group room.
bool isStoredRoom(const std::string& roomJid);
// A recall of `recalled` (a stored message).
bool mayRecall(const Incoming& in, const QV_ZPMessageObject& recalled);
// Clearing the history of the room `roomJid` (kTypeRoomMsgDelTime).
bool mayClearRoomHistory(const Incoming& in, const std::string& roomJid);
// Clearing my record of the room `roomJid` (kTypeRoomHistoryCleared).
bool mayClearRoomRecord(const Incoming& in, const std::string& roomJid);
// The forced sign-out (kTypeFriendBanned).
bool maySignOut(const Incoming& in);
// The news that my profile changed (kTypeMyProfileChanged,
// kTypeUserProfileChanged): only from another client of my own account,
// one-to-one.
bool mayAnnounceMyProfileChange(const Incoming& in);
// The wallet notifications of a payment or bank notice (Handler::Payment),
// and a transfer's receipt at all: only from the payment account or a
// system account.
bool mayPostPaymentNotice(const Incoming& in);
// The notice that a phone contact registered (kTypeFriendContactRegistered):
// from the server or a system account, or from that contact itself when
// its number is in the phone book.
bool mayAnnounceContactRegistered(const Incoming& in);
// A room command (isRoomControlMsg()) other than those with rules of their
// own, by the sender rule of its row; `why` gets the reason of a refusal.
// In a live room (a JID of QV_ZPLiveJid_QVManager) the live-room events
// (910 to 929) come from the room itself or a system account only.
bool mayControlRoom(const Incoming& in, std::string& why);
// A notice (type 10) in a live room's chat that names a system sender
// (10000 to 10099), which the room shows as the system's: only from the
// room itself or a system account.
bool mayNoticeAsSystem(const Incoming& in);
// Who posts a group message: the occupant the room vouches for, else the
// nickname it took; empty when the room itself spoke.
std::string occupantOf(const Incoming& in);
// The id of the room a group message came through when only the room's
// stored members post there: a stored room with an id, not a live room
// (whose viewers are no members), the room itself and myself excepted;
// empty when anyone in it may.
std::string memberOnlyRoomId(const Incoming& in);
// What a join request (kTypeRoomJoinVerify without content) asks: the
// "roomJid", "isInvite" and the "userIds" of its object split at ","
// (all empty when its objectId holds no JSON object).
struct JoinRequest {
    bool isObject = false;
    std::string roomJid;
    bool isInvite = false;
    std::vector<std::string> userIds;
};
JoinRequest joinRequestOf(const QV_ZPMessageObject& m);
// The id of the room when a one-to-one join request is a member's
// invitation into a stored room I own from a sender my stored members do
// not hold: his membership is fetched before the request is weighed; empty
// otherwise.
std::string unknownInviterRoomId(const Incoming& in);
// Whether the stored members of the room with that id hold the user.
bool isMemberOf(const std::string& roomId, const std::string& userId);

} // namespace zpdispatch

// Who may do what with a received message. A message body can claim
// anything; these rules weigh only what the transport vouches for (the
// account that sent a chat stanza, the occupant or the room itself in a
// group room, the verified sender the admission derived from them) against
// the system accounts and payment accounts of the build settings and the
// member roles stored for each room.

#include "ZPXMPP+Dispatch.h"

#include "BuildSettings.h"
#include "QV_ZPLiveJid_QVManager.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPUserObject.h"
#include "TextUtf8.h"
#include "ZPAddressBook.h"
#include "ZPFriendRelation.h"
#include "ZPJsonRead.h"
#include "ZPMemberRole.h"
#include "ZPMessageTypes.h"
#include "ZPSystemAccounts.h"
#include "ZPXMPP.h"
#include "memberData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using Msg = QV_ZPMessageObject;
using zpmsgtype::Who;
using zpdispatch::Incoming;
using zpdispatch::sameId;

namespace {

constexpr const char* kPaymentAccountsSetting = "paymentAccounts";
// The longest local part of a JID (RFC 7622), in bytes.
constexpr std::size_t kMaxIdBytes = 1023;

std::string verifiedOf(const Incoming& in) { return in.msg->verifiedSender.value_or(std::string()); }

bool isManagerOf(const std::string& roomJid, const std::string& userId) {
    const int role = zpdispatch::roleInRoom(roomJid, userId);
    return zpmember::isManager(role);
}

// Who may send a room command of a kind: the sender rule of its type's
// row (ZPMessageTypes.h).
Who whoMay(const Msg& m) {
    // Switching the join verification on or off needs its row's rule;
    // without a content it is a member's request to have people let in.
    if (m.typeValue() == Msg::kTypeRoomJoinVerify && (!m.content || m.content->empty())) return Who::Anyone;
    return zpmsgtype::rowOf(m.typeValue()).sender;
}

// The room a room command is about: "roomJid" of a join request's object,
// otherwise its object id.
std::string commandRoom(const Msg& m) {
    if (m.typeValue() == Msg::kTypeRoomJoinVerify) {
        auto request = zpdispatch::joinRequestOf(m);
        if (request.isObject) return std::move(request.roomJid);
    }
    return m.objectId.value_or(std::string());
}

// Whether a text holds a control character: C0, DEL or (as UTF-8) C1.
bool hasControlCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) return true;
        if (c == 0xc2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9f) return true;
        }
    }
    return false;
}

// The server's id of the room a command is about, as its "fileName"
// carries it (a join request's marks it confirmed instead); empty when none.
std::string commandRoomId(const Msg& m) {
    if (m.typeValue() == Msg::kTypeRoomJoinVerify) return {};
    return m.fileName().value_or(std::string());
}

// The room's JID and room id can name its tables: a JID whose name part
// RFC 7622 allows, without a control character, and a room id without one.
bool namesUsableRoom(const Msg& m, const std::string& room, std::string& why) {
    if (!room.empty() && !zpdispatch::isUsableId(room)) {
        why = "the room it names is no room JID";
        return false;
    }
    if (hasControlCharacter(commandRoomId(m))) {
        why = "its room id holds a control character";
        return false;
    }
    return true;
}

// A room id the command carries is the one of the room it names: the
// stored room's id, or (a room I do not have, or one stored without an id)
// the id of no other stored room.
bool carriesIdOfRoom(const Msg& m, const std::string& room, std::string& why) {
    const std::string id = commandRoomId(m);
    if (id.empty() || room.empty()) return true;
    auto users = QV_ZPUserObject::sharedUserInstance();
    const auto named = users->getUserById(room);
    if (named && ZPInteger(named->roomFlag) != 0 && named->roomId && !named->roomId->empty()) {
        if (*named->roomId == id) return true;
        why = "its room id is not the one of the room it names";
        return false;
    }
    const auto rooms = users->QV_fetchAllRoomsFromLocal();
    if (!rooms) return true;
    for (const auto& other : *rooms) {
        if (other && other->roomId && *other->roomId == id &&
            !sameId(std::optional<std::string>(other->userId), room)) {
            why = "its room id is the one of another room";
            return false;
        }
    }
    return true;
}

// The stored rooms a command that came one-to-one names: the room it is
// about, and the one its body's "roomJid" names (where the keep time of a
// room's messages files its notice).
std::vector<std::string> storedRoomsNamed(const Incoming& in) {
    std::vector<std::string> rooms;
    for (const std::string& room : {commandRoom(*in.msg), ZPTextOrJson(ZPValueIn(in.body(), "roomJid"))})
        if (zpdispatch::isStoredRoom(room) &&
            std::find(rooms.begin(), rooms.end(), room) == rooms.end())
            rooms.push_back(room);
    return rooms;
}

// Whether `userId` holds the role a command of that kind needs in the room.
bool holdsRole(Who who, const Msg& m, const std::string& roomJid, const std::string& userId) {
    const int role = zpdispatch::roleInRoom(roomJid, userId);
    switch (who) {
    case Who::Anyone: return role > 0;
    case Who::Self: return (role > 0 && sameId(m.toUserId, userId)) || isManagerOf(roomJid, userId);
    case Who::SelfOrOwner: return (role > 0 && sameId(m.toUserId, userId)) || role == zpmember::kOwner;
    case Who::Managers: return isManagerOf(roomJid, userId);
    case Who::Owner: return role == zpmember::kOwner;
    case Who::Server:
    case Who::NamedParty:
    case Who::Friend:
    case Who::MeetingMember:
    case Who::NamedRoom:
    case Who::PaymentAccount:
    case Who::OwnRule: return false; // no room role sends them
    }
    return false;
}

// A join request that came one-to-one is filed only in a stored room I
// own, and only from one of its members (an invitation) or from someone
// asking for himself ("isInvite" true, "userIds" exactly his id).
bool mayFileJoinRequest(const Incoming& in, const std::string& verified, std::string& why) {
    const std::string room = commandRoom(*in.msg);
    if (!zpdispatch::isStoredRoom(room)) {
        why = "a join request for a room I do not have";
        return false;
    }
    for (const auto& named : storedRoomsNamed(in)) {
        if (zpdispatch::roleInRoom(named, ZPXMPP::myUserId()) != zpmember::kOwner) {
            why = "a join request for a room I do not own";
            return false;
        }
    }
    const auto request = zpdispatch::joinRequestOf(*in.msg);
    if (request.isInvite) {
        if (request.userIds.size() == 1 && sameId(std::optional<std::string>(request.userIds[0]), verified))
            return true;
        why = "a request to join for someone other than its sender";
        return false;
    }
    if (zpdispatch::roleInRoom(room, verified) > 0) return true;
    why = "an invitation from someone who is no member of the room";
    return false;
}

// A room command that came one-to-one: it changes or files something in a
// stored room it names only for a member of that room with the role its
// kind needs. The join request to an owner is the one kind members and
// strangers send one-to-one.
bool mayCommandOneToOne(const Incoming& in, Who who, const std::string& verified, std::string& why) {
    const Msg& m = *in.msg;
    const int type = m.typeValue();
    if (type == Msg::kTypeRoomJoinVerify && who == Who::Anyone) return mayFileJoinRequest(in, verified, why);
    // A command about a room I do not have (being added to one joins it,
    // any other files its notice under the id it names): only that room
    // itself or a system account speaks of one.
    if (!zpdispatch::isStoredRoom(commandRoom(m))) {
        why = "a command about a room I do not have, not from that room or a system account";
        return false;
    }
    const auto rooms = storedRoomsNamed(in);
    if (type == Msg::kTypeRoomJoinVerify || who == Who::Server) {
        // Switching the verification comes from the room or the server.
        why = "only the room itself or a system account may send it";
        return false;
    }
    for (const auto& room : rooms) {
        if (!holdsRole(who, m, room, verified)) {
            why = "the sender has not the role it needs in the room it names";
            return false;
        }
    }
    return true;
}

// A live-room event (910 to 929) naming a live room or coming through one.
bool isLiveRoomEvent(const Incoming& in, const std::string& room) {
    const int type = in.msg->typeValue();
    if (type < Msg::kTypeLiveBarrage || type > Msg::kTypeLiveAdmin) return false;
    return QV_ZPLiveJid_QVManager::containsJid(room) ||
           (!in.oneToOne && QV_ZPLiveJid_QVManager::containsJid(in.sender));
}

// A notice of a room's (a red packet taken or expired, a group file) names
// the room in its object id; without one it is a notice of its sender's own
// conversation.
bool mayNameRoom(const Incoming& in, std::string& why) {
    const std::string room = in.msg->objectId.value_or(std::string());
    if (room.empty()) return true;
    if (!zpdispatch::isUsableId(room)) {
        why = "the room it names is no room JID";
        return false;
    }
    if (!in.oneToOne) {
        if (sameId(std::optional<std::string>(room), in.sender)) return true;
        why = "it names another room than the one it came through";
        return false;
    }
    if (!zpdispatch::isStoredRoom(room)) {
        why = "it names a room I do not have";
        return false;
    }
    if (zpdispatch::senderIsSystem(in) || in.fromMyAccount) return true;
    if (zpdispatch::roleInRoom(room, verifiedOf(in)) > 0) return true;
    why = "its sender is no member of the room it names";
    return false;
}

// A call invitation rings one-to-one only (through a room it is addressed
// to the room): from a friend; my own, copied by my other clients, never
// rings.
bool mayRing(const Incoming& in, std::string& why) {
    if (!in.oneToOne) return true;
    const std::string caller = verifiedOf(in);
    if (sameId(std::optional<std::string>(caller), ZPXMPP::myUserId()) || zpdispatch::isFriend(caller)) return true;
    why = "a call from someone who is not my friend";
    return false;
}

// A meeting invitation names the meeting's room in its object id: a group
// room of mine, into which its members invite, or the inviter's own room,
// into which he invites his friends.
bool mayInviteToMeeting(const Incoming& in, std::string& why) {
    if (!in.oneToOne) return true;
    const std::string inviter = verifiedOf(in);
    if (sameId(std::optional<std::string>(inviter), ZPXMPP::myUserId())) return true;
    const std::string room = in.msg->objectId.value_or(std::string());
    if (zpdispatch::isStoredRoom(room)) {
        if (zpdispatch::roleInRoom(room, inviter) > 0) return true;
        why = "an invitation into a meeting of a room from someone who is no member of it";
        return false;
    }
    if (sameId(std::optional<std::string>(room), inviter) && zpdispatch::isFriend(inviter)) return true;
    why = "an invitation from someone who is not my friend, or into a room that is neither mine nor his";
    return false;
}

// One-to-one, my own clients and the system accounts name the conversation
// a message is filed in (the others file it under their own account).
bool namesUsableConversation(const Incoming& in, std::string& why) {
    if (!in.oneToOne || zpdispatch::isUsableId(in.msg->getTableName())) return true;
    why = "the conversation it names cannot name a table";
    return false;
}

bool inList(const nlohmann::json& list, const std::string& id) {
    if (id.empty() || !list.is_array()) return false;
    for (const auto& entry : list) {
        const auto text = ZPIdText(&entry);
        if (text && *text == id) return true;
    }
    return false;
}

} // namespace

bool zpdispatch::maySend(const Incoming& in, std::string& why) {
    const Msg& m = *in.msg;
    if (!namesUsableConversation(in, why)) return false;
    const zpmsgtype::TypeRow row = zpmsgtype::rowOf(m.typeValue());
    if (row.family == zpmsgtype::Family::Profile && !mayAnnounceMyProfileChange(in)) {
        why = "a profile change not from another client of mine";
        return false;
    }
    // A room command's rule is its role in the room (mayControlRoom()).
    if (m.isRoomControlMsg()) return true;
    switch (row.sender) {
    case Who::Server:
        if (senderIsSystem(in) || (!in.oneToOne && in.fromRoomItself)) return true;
        why = "only a system account may send it";
        return false;
    case Who::Friend: return mayRing(in, why);
    case Who::MeetingMember: return mayInviteToMeeting(in, why);
    case Who::NamedRoom: return mayNameRoom(in, why);
    case Who::PaymentAccount:
        if (mayPostPaymentNotice(in)) return true;
        why = "only the payment account or a system account may send it";
        return false;
    default: return true;
    }
}

bool zpdispatch::isUsableId(std::string_view id) {
    return !id.empty() && id.size() <= kMaxIdBytes && QV_ZPRoomObject::isUsableRoomJid(std::string(id)) &&
           !hasControlCharacter(id);
}

bool zpdispatch::isFriend(const std::string& userId) {
    if (userId.empty()) return false;
    const auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(userId);
    return row && ZPInteger(row->status) == zpfriend::kFriend && ZPInteger(row->roomFlag) == 0 &&
           ZPInteger(row->isDevice) == 0;
}

bool zpdispatch::senderIsSystem(const Incoming& in) {
    return ZPXMPP::isSystemAccount(in.actor) || ZPXMPP::isSystemAccount(verifiedOf(in));
}

bool zpdispatch::senderIsPaymentAccount(const Incoming& in) {
    const nlohmann::json accounts = BuildSettings::shared().value(kPaymentAccountsSetting);
    return inList(accounts, in.actor) || inList(accounts, verifiedOf(in));
}

bool zpdispatch::isStoredRoom(const std::string& roomJid) {
    if (roomJid.empty()) return false;
    const auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(roomJid);
    return row && ZPInteger(row->roomFlag) != 0;
}

int zpdispatch::roleInRoom(const std::string& roomJid, const std::string& userId) {
    if (roomJid.empty() || userId.empty()) return 0;
    const auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(roomJid);
    if (!row || ZPInteger(row->roomFlag) == 0 || !row->roomId || row->roomId->empty()) return 0;
    memberData finder;
    finder.roomId = row->roomId;
    const auto member = finder.getCardNameById(userId);
    return member ? member->role : 0;
}

bool zpdispatch::mayRecall(const Incoming& in, const QV_ZPMessageObject& recalled) {
    // Its own sender (for my other clients, the sender they name).
    if (sameId(recalled.fromUserId, verifiedOf(in))) return true;
    if (in.oneToOne) return false;
    // In a room also the room itself and its managers.
    return in.fromRoomItself || isManagerOf(in.sender, verifiedOf(in));
}

bool zpdispatch::mayClearRoomHistory(const Incoming& in, const std::string& roomJid) {
    // Only through that very room.
    if (in.oneToOne || !sameId(in.sender, roomJid) || !isStoredRoom(roomJid)) return false;
    return in.fromRoomItself || senderIsSystem(in) || isManagerOf(roomJid, in.actor);
}

bool zpdispatch::mayClearRoomRecord(const Incoming& in, const std::string& roomJid) {
    if (!isStoredRoom(roomJid)) return false;
    return senderIsSystem(in) || in.fromMyAccount || isManagerOf(roomJid, verifiedOf(in));
}

bool zpdispatch::maySignOut(const Incoming& in) { return senderIsSystem(in); }

bool zpdispatch::mayAnnounceMyProfileChange(const Incoming& in) { return in.oneToOne && in.fromMyAccount; }

bool zpdispatch::mayPostPaymentNotice(const Incoming& in) {
    // A transfer's receipt too: the server tells it once it has booked it;
    // a peer's word that it received a transfer proves nothing.
    return senderIsSystem(in) || senderIsPaymentAccount(in);
}

bool zpdispatch::mayAnnounceContactRegistered(const Incoming& in) {
    if (senderIsSystem(in)) return true;
    // Otherwise only the contact itself, about itself, and only to someone
    // whose phone book holds its number.
    const Msg& m = *in.msg;
    const auto content = ZPAddressBook::registeredContactIn(m.content);
    if (!content.is_object()) return false;
    const auto registered = ZPIdText(ZPEntry(content, "toUserId"));
    if (!registered || !sameId(registered, verifiedOf(in))) return false;
    const std::string number =
        ZPAddressBook::normalizedNumber(ZPTextOrEmpty(ZPEntry(content, "toTelephone")), ZPAddressBook::myAreaCode());
    if (number.empty()) return false;
    const auto book = ZPAddressBook::sharedInstance()->getMyAddressBook();
    return book && book->count(number) > 0;
}

bool zpdispatch::mayControlRoom(const Incoming& in, std::string& why) {
    const Msg& m = *in.msg;
    const Who who = whoMay(m);
    const std::string room = commandRoom(m);
    if (!namesUsableRoom(m, room, why)) return false;
    // Whatever its kind and sender, a command sent in a room is about that
    // room: the room acts on itself only, and a member may not write into
    // another room's history.
    if (!in.oneToOne && (who != Who::Anyone || !room.empty()) &&
        !sameId(std::optional<std::string>(room), in.sender)) {
        why = "it names another room than the one it came through";
        return false;
    }
    if (!carriesIdOfRoom(m, room, why)) return false;
    if (!in.oneToOne && in.fromRoomItself) return true;
    if (senderIsSystem(in)) return true;
    if (isLiveRoomEvent(in, room)) {
        why = "only the live room itself or a system account may send it";
        return false;
    }
    const std::string verified = verifiedOf(in);
    // The acting user the body names must be the one who sent it: always
    // one-to-one, in a room for changes of roles, locks and membership.
    if ((in.oneToOne || who != Who::Anyone) && !sameId(m.fromUserId, verified)) {
        why = "the acting user is not its sender";
        return false;
    }
    if (in.oneToOne) return mayCommandOneToOne(in, who, verified, why);
    if (who == Who::Anyone) return true;
    if (who == Who::Server) {
        why = "only the room itself or a system account may send it";
        return false;
    }
    if (holdsRole(who, m, room, verified)) return true;
    why = who == Who::Owner ? "the sender is not the owner of the room"
                            : "the sender is not an owner or administrator of the room";
    return false;
}

bool zpdispatch::mayNoticeAsSystem(const Incoming& in) {
    const Msg& m = *in.msg;
    if (m.typeValue() != Msg::kTypeTip || in.oneToOne || !QV_ZPLiveJid_QVManager::containsJid(in.sender)) return true;
    const auto sender = ZPWholeNumberOfText(m.fromUserId.value_or(std::string()));
    // The system senders a live room labels as the system's.
    if (!sender || !zpaccount::isSystemId(*sender)) return true;
    return in.fromRoomItself || senderIsSystem(in);
}

zpdispatch::JoinRequest zpdispatch::joinRequestOf(const QV_ZPMessageObject& m) {
    JoinRequest request;
    if (!m.objectId) return request;
    const auto object = nlohmann::json::parse(*m.objectId, nullptr, false);
    if (!object.is_object()) return request;
    request.isObject = true;
    request.roomJid = ZPTextOrJson(ZPValueIn(object, "roomJid"));
    request.isInvite = ZPStrictTruth(ZPValueIn(object, "isInvite"));
    const std::string ids = ZPTextOrJson(ZPValueIn(object, "userIds"));
    std::size_t at = 0;
    while (!ids.empty()) {
        const auto next = ids.find(',', at);
        request.userIds.push_back(ids.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return request;
}

std::string zpdispatch::unknownInviterRoomId(const Incoming& in) {
    const Msg& m = *in.msg;
    if (!in.oneToOne || in.fromMyAccount || m.typeValue() != Msg::kTypeRoomJoinVerify || whoMay(m) != Who::Anyone)
        return {};
    const std::string verified = verifiedOf(in);
    if (senderIsSystem(in) || !sameId(m.fromUserId, verified)) return {};
    const auto request = joinRequestOf(m);
    if (request.isInvite || !isStoredRoom(request.roomJid)) return {};
    if (roleInRoom(request.roomJid, ZPXMPP::myUserId()) != zpmember::kOwner || roleInRoom(request.roomJid, verified) > 0)
        return {};
    const auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(request.roomJid);
    return row && row->roomId ? *row->roomId : std::string();
}

std::string zpdispatch::occupantOf(const Incoming& in) {
    if (in.oneToOne || in.fromRoomItself) return {};
    return in.actor.empty() ? in.msg->fromUserId.value_or(std::string()) : in.actor;
}

std::string zpdispatch::memberOnlyRoomId(const Incoming& in) {
    const std::string occupant = occupantOf(in);
    if (occupant.empty() || sameId(std::optional<std::string>(occupant), ZPXMPP::myUserId())) return {};
    if (QV_ZPLiveJid_QVManager::containsJid(in.sender)) return {};
    const auto row = QV_ZPUserObject::sharedUserInstance()->roomColumnsOf(in.sender);
    if (!row || ZPInteger(row->roomFlag) == 0 || !row->roomId) return {};
    return *row->roomId;
}

bool zpdispatch::isMemberOf(const std::string& roomId, const std::string& userId) {
    if (roomId.empty() || userId.empty()) return false;
    memberData finder;
    finder.roomId = roomId;
    return finder.getCardNameById(userId) != nullptr;
}

bool zpdispatch::sameId(const std::optional<std::string>& a, const std::string& b) {
    return a && !a->empty() && !b.empty() && platform::equalIgnoringCase(*a, b);
}

// Who may do what with a received message. A message body can claim
// anything; these rules weigh only what the transport vouches for (the
// account that sent a chat stanza, the occupant or the room itself in a
// group room, the verified sender the admission derived from them) against
// the system accounts and payment accounts of the build settings and the
// member roles stored for each room.

#include "ZPXMPP+Dispatch.h"

#include "BuildSettings.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserBaseObj+Values.h"
#include "QV_ZPUserObject.h"
#include "TextUtf8.h"
#include "ZPJsonRead.h"
#include "ZPServer.h"
#include "ZPXMPP.h"
#include "memberData.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

using Msg = QV_ZPMessageObject;
using zpdispatch::Incoming;
using zpdispatch::sameId;

namespace {

constexpr const char* kPaymentAccountsSetting = "paymentAccounts";
constexpr int kRoleOwner = 1;
constexpr int kRoleAdmin = 2;

std::string verifiedOf(const Incoming& in) { return in.msg->verifiedSender.value_or(std::string()); }

bool isManagerOf(const std::string& roomJid, const std::string& userId) {
    const int role = zpdispatch::roleInRoom(roomJid, userId);
    return role == kRoleOwner || role == kRoleAdmin;
}

// Who may send a room command of a kind (the room itself and system
// accounts may send every kind).
enum class Who {
    Anyone,   // not a change of roles, locks or membership
    Self,     // a member about himself (leaving, joining); managers about others
    Managers, // the room's owner or administrators
    Owner,    // the room's owner
    Server,   // only the room itself or a system account
};

Who whoMay(const Msg& m) {
    switch (m.typeValue()) {
    case Msg::kTypeRoomDissolved:
    case Msg::kTypeRoomAdmin:
    case Msg::kTypeRoomNewOwner:
    case Msg::kTypeLiveAdmin:
    case Msg::kTypeRoomInvisible:
        return Who::Owner;
    case Msg::kTypeRoomMute:
    case Msg::kTypeLiveMute:
    case Msg::kTypeRoomMuteAll:
    case Msg::kTypeRoomPrivate:
        return Who::Managers;
    case Msg::kTypeRoomJoinVerify:
        // Switching the verification on or off; without a content it is a
        // member's request to have people let in.
        return m.content && !m.content->empty() ? Who::Managers : Who::Anyone;
    case Msg::kTypeRoomDisabled:
        return Who::Server;
    case Msg::kTypeRoomMemberLeft:
    case Msg::kTypeRoomMemberJoined:
    case Msg::kTypeLiveLeft:
        return Who::Self;
    default:
        return Who::Anyone;
    }
}

// The room a room command is about: "roomJid" of a join request's object,
// otherwise its object id.
std::string commandRoom(const Msg& m) {
    if (m.typeValue() == Msg::kTypeRoomJoinVerify && m.objectId) {
        const auto request = nlohmann::json::parse(*m.objectId, nullptr, false);
        if (request.is_object()) return ZPXMPP::getString(zpjson::entry(request, "roomJid"));
    }
    return m.objectId.value_or(std::string());
}

bool inList(const nlohmann::json& list, const std::string& id) {
    if (id.empty() || !list.is_array()) return false;
    for (const auto& entry : list) {
        const auto text = ZPServer::textOf(entry);
        if (text && *text == id) return true;
    }
    return false;
}

} // namespace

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

bool zpdispatch::mayPostPaymentNotice(const Incoming& in) {
    if (senderIsSystem(in) || senderIsPaymentAccount(in)) return true;
    // A transfer's receipt also from the peer it went to, writing in its
    // own name.
    const Msg& m = *in.msg;
    return m.typeValue() == Msg::kTypeTransferReceived && in.oneToOne && !in.fromMyAccount &&
           sameId(m.fromUserId, verifiedOf(in));
}

bool zpdispatch::mayControlRoom(const Incoming& in, std::string& why) {
    if (!in.oneToOne && in.fromRoomItself) return true;
    if (senderIsSystem(in)) return true;
    const Msg& m = *in.msg;
    const std::string verified = verifiedOf(in);
    const Who who = whoMay(m);
    // The acting user the body names must be the one who sent it: always
    // one-to-one, in a room for changes of roles, locks and membership.
    if ((in.oneToOne || who != Who::Anyone) && !sameId(m.fromUserId, verified)) {
        why = "the acting user is not its sender";
        return false;
    }
    // Whatever its kind, a command sent in a room is filed under the room it
    // names: a member may not write into another room's history.
    const std::string room = commandRoom(m);
    if (!in.oneToOne && (who != Who::Anyone || !room.empty()) &&
        !sameId(std::optional<std::string>(room), in.sender)) {
        why = "it names another room than the one it came through";
        return false;
    }
    if (who == Who::Anyone) return true;
    switch (who) {
    case Who::Self:
        if (sameId(m.toUserId, verified)) return true;
        [[fallthrough]];
    case Who::Managers:
        if (isManagerOf(room, verified)) return true;
        why = "the sender is not an owner or administrator of the room";
        return false;
    case Who::Owner:
        if (roleInRoom(room, verified) == kRoleOwner) return true;
        why = "the sender is not the owner of the room";
        return false;
    case Who::Server:
    case Who::Anyone:
        break;
    }
    why = "only the room itself or a system account may send it";
    return false;
}

bool zpdispatch::sameId(const std::optional<std::string>& a, const std::string& b) {
    return a && !a->empty() && !b.empty() && platform::asciiLowercase(*a) == platform::asciiLowercase(b);
}

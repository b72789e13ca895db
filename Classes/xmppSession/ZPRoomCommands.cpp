// The table of room commands: one handler per command type that changes the
// store or the room pool, then the one announcement of what changed. Which
// sender may send which command was settled by the dispatch before the
// store posted the notice (ZPXMPP+DispatchRules.cpp), so nothing is checked
// again here.

#include "ZPRoomCommands.h"

#include "Database.h"
#include "Log.h"
#include "QV_RoomData.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPRoomRemind.h"
#include "QV_ZPUserObject.h"
#include "Transaction.h"
#include "TypedNotification.h"
#include "ZPGroupNotifications.h"
#include "ZPJsonRead.h"
#include "ZPMemberRole.h"
#include "ZPSessionNotifications.h"
#include "ZPXMPP.h"
#include "memberData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

namespace {

using RoomCmdMsg = QV_ZPMessageObject;
using RoomCmdUser = QV_ZPUserObject;

// Group states of the room's row.
constexpr int kRoomCmdInRoom = 0;
constexpr int kRoomCmdRemoved = 1;
constexpr int kRoomCmdDissolved = 2;

// One command being applied: what it says and the stored room it names.
struct RoomCmdCall {
    const QV_ZPRoomRemind& remind;
    ZPRoomCommands& commands;
    QV_ZPRoomPool& pool;
    const std::string& roomJid;
    std::string content;
    bool fromMe;
    bool toMe;
    // The stored room row, read before the command, and its room id.
    std::shared_ptr<RoomCmdUser> stored;
    std::optional<std::string> storedRoomId;
    ZPRoomChange& change;
};

// A member record of the room's table.
memberData roomCmdMember(const std::optional<std::string>& userId, const std::optional<std::string>& roomId) {
    memberData member;
    member.userId = userId ? ZPIntegerOfText(*userId) : 0;
    member.roomId = roomId;
    return member;
}

// The switches of a room as a command's "other" JSON carries them; an
// object, else null (logged).
nlohmann::json roomCmdSwitches(const std::optional<std::string>& other) {
    if (!other || other->empty()) return nlohmann::json();
    auto parsed = nlohmann::json::parse(*other, nullptr, false);
    if (!parsed.is_object()) {
        ZPLOG_INFO("room commands: a command's switches are not a JSON object; ignored");
        return nlohmann::json();
    }
    return parsed;
}

void roomCmdRename(RoomCmdCall& c) {
    if (!c.stored) return;
    c.stored->userNickname = c.content;
    c.stored->update();
    c.change.name = c.content;
}

void roomCmdNickname(RoomCmdCall& c) {
    memberData member = roomCmdMember(c.remind.toUserId, c.storedRoomId);
    member.userNickName = c.content;
    if (member.userId == 0 || !member.roomId) return;
    member.QV_updateUserNickname();
    c.change.members = true;
}

// Someone else leaves the room's members (of a room on the conversation
// list only); when it is me, the room is closed to me and left, and gone
// with its messages when I left myself.
void roomCmdRemoved(RoomCmdCall& c) {
    if (!c.stored) return;
    if (!c.toMe) {
        if (!RoomCmdMsg::isRecentChat(c.roomJid)) return;
        memberData member = roomCmdMember(c.remind.toUserId, c.storedRoomId);
        member.userNickName = c.remind.toUserName;
        if (member.userId == 0 || !member.roomId) return;
        member.remove();
        c.change.members = true;
        return;
    }
    if (c.fromMe) RoomCmdUser::deleteUserAndMsg(c.roomJid);
    c.stored->groupStatus = kRoomCmdRemoved;
    c.stored->QV_updateGroupInvalid();
    c.change.groupStatus = kRoomCmdRemoved;
    c.pool.delRoom(c.roomJid);
}

// A member joined: a room new to me gets its row and is joined; the room is
// open to me again; the member is stored; a join I made myself is entered
// on the server and its row stored when the join completes.
void roomCmdAdded(RoomCmdCall& c) {
    const nlohmann::json switches = roomCmdSwitches(c.remind.other);
    if (c.toMe && !c.pool.getRoom(c.roomJid)) {
        auto row = RoomCmdUser::roomRowWithSwitches(c.roomJid, c.content, c.remind.roomId, switches);
        row->userDescription = c.content;
        row->insertRoom();
        c.pool.joinRoom(c.roomJid, c.content, false);
        c.change.roomAdded = true;
    }
    if (auto now = RoomCmdUser::sharedUserInstance()->getUserById(c.roomJid)) {
        now->groupStatus = kRoomCmdInRoom;
        now->QV_updateGroupInvalid();
    }
    c.change.groupStatus = kRoomCmdInRoom;
    memberData member = roomCmdMember(c.remind.toUserId, c.remind.roomId);
    member.userNickName = c.remind.toUserName;
    if (member.userId != 0 && member.roomId) {
        member.insert();
        c.change.members = true;
    }
    if (c.fromMe) c.commands.joinAsked(c.change.remind, c.content);
}

// The room is closed for good; the owner who dissolved it loses its row
// (of a room on the conversation list); the room is left.
void roomCmdDissolved(RoomCmdCall& c) {
    if (!c.stored) return;
    const bool listed = RoomCmdMsg::isRecentChat(c.roomJid);
    c.stored->groupStatus = kRoomCmdDissolved;
    c.stored->QV_updateGroupInvalid();
    c.change.groupStatus = kRoomCmdDissolved;
    if (c.fromMe && listed) {
        c.stored->deleteRow();
        c.change.rowDeleted = true;
    }
    c.pool.delRoom(c.roomJid);
}

// A value of the room's row set to the content as a number, stored alone.
template <auto Field, auto Store>
void roomCmdValue(RoomCmdCall& c) {
    const std::int64_t value = ZPIntegerOfText(c.content);
    c.change.field = Field;
    c.change.value = value;
    if (!c.stored) return;
    (*c.stored).*Field = value;
    ((*c.stored).*Store)();
}

// The member concerned gets `granted` for a content of 1, a plain member's
// role otherwise; the owner stays the owner whatever the command says.
template <int Granted>
void roomCmdRole(RoomCmdCall& c) {
    if (!c.stored || !c.storedRoomId || !c.remind.toUserId) return;
    memberData lookup = roomCmdMember(c.remind.toUserId, c.storedRoomId);
    auto member = lookup.getCardNameById(*c.remind.toUserId);
    if (!member) return;
    if (member->role != zpmember::kOwner) {
        member->roomId = c.storedRoomId;
        member->role = ZPIntegerOfText(c.content) == 1 ? Granted : zpmember::kMember;
        member->updateRole();
        c.change.members = true;
    }
    c.change.memberRole = member->role;
}

// The sender hands the room to the member concerned.
void roomCmdNewOwner(RoomCmdCall& c) {
    if (!c.storedRoomId) return;
    memberData previous = roomCmdMember(c.remind.fromUserId, c.storedRoomId);
    previous.role = zpmember::kMember;
    if (previous.userId != 0) previous.updateRole();
    memberData owner = roomCmdMember(c.remind.toUserId, c.storedRoomId);
    owner.role = zpmember::kOwner;
    if (owner.userId != 0) owner.updateRole();
    c.change.members = true;
}

// How long the room's messages are kept, in days as the content writes it.
void roomCmdLifetime(RoomCmdCall& c) {
    if (!c.stored) return;
    c.stored->chatRecordTimeOut = c.content;
    c.stored->QV_updateUserChatRecordTimeOut();
}

// The service disabled the room (content 1) or made it usable again, as the
// room's notice text reads it.
void roomCmdDisabled(RoomCmdCall& c) { c.change.disabled = ZPIntegerOfText(c.content) == 1; }

struct RoomCmdRow {
    int type;
    void (*apply)(RoomCmdCall&);
};

// The commands that change the store or the pool, in type order.
constexpr auto kRoomCmdRows = std::to_array<RoomCmdRow>({
    {RoomCmdMsg::kTypeRoomNickname, roomCmdNickname},
    {RoomCmdMsg::kTypeRoomName, roomCmdRename},
    {RoomCmdMsg::kTypeRoomDissolved, roomCmdDissolved},
    {RoomCmdMsg::kTypeRoomMemberLeft, roomCmdRemoved},
    {RoomCmdMsg::kTypeRoomMemberJoined, roomCmdAdded},
    {RoomCmdMsg::kTypeRoomAdmin, roomCmdRole<zpmember::kAdmin>},
    {RoomCmdMsg::kTypeRoomReadMode, roomCmdValue<&RoomCmdUser::showRead, &RoomCmdUser::updateShowRead>},
    {RoomCmdMsg::kTypeRoomShowMember, roomCmdValue<&RoomCmdUser::showMember, &RoomCmdUser::updateShowMember>},
    {RoomCmdMsg::kTypeRoomAllowSendCard,
     roomCmdValue<&RoomCmdUser::allowSendCard, &RoomCmdUser::updateAllowSendCard>},
    {RoomCmdMsg::kTypeRoomMuteAll, roomCmdValue<&RoomCmdUser::talkTime, &RoomCmdUser::QV_updateGroupTalkTime>},
    {RoomCmdMsg::kTypeRoomAllowInvite,
     roomCmdValue<&RoomCmdUser::allowInviteFriend, &RoomCmdUser::updateAllowInviteFriend>},
    {RoomCmdMsg::kTypeRoomAllowUpload,
     roomCmdValue<&RoomCmdUser::allowUploadFile, &RoomCmdUser::updateAllowUploadFile>},
    {RoomCmdMsg::kTypeRoomAllowConference,
     roomCmdValue<&RoomCmdUser::allowConference, &RoomCmdUser::updateAllowConference>},
    {RoomCmdMsg::kTypeRoomAllowSpeakCourse,
     roomCmdValue<&RoomCmdUser::allowSpeakCourse, &RoomCmdUser::updateAllowSpeakCourse>},
    {RoomCmdMsg::kTypeRoomNewOwner, roomCmdNewOwner},
    {RoomCmdMsg::kTypeRoomInvisible, roomCmdRole<zpmember::kInvisible>},
    {RoomCmdMsg::kTypeRoomDisabled, roomCmdDisabled},
    {RoomCmdMsg::kTypeRoomMsgDelTime, roomCmdLifetime},
    {RoomCmdMsg::kTypeRoomSignIn, roomCmdValue<&RoomCmdUser::isGroupSignIn, &RoomCmdUser::updateIsGroupSignIn>},
});

constexpr bool roomCmdRowsAscend() {
    return std::adjacent_find(kRoomCmdRows.begin(), kRoomCmdRows.end(), [](const RoomCmdRow& a, const RoomCmdRow& b) {
               return a.type >= b.type;
           }) == kRoomCmdRows.end();
}
static_assert(roomCmdRowsAscend(), "room command rows: in ascending order, each type once");

const RoomCmdRow* roomCmdRowOf(int type) {
    const auto it = std::lower_bound(kRoomCmdRows.begin(), kRoomCmdRows.end(), type,
                                     [](const RoomCmdRow& row, int t) { return row.type < t; });
    return it != kRoomCmdRows.end() && it->type == type ? &*it : nullptr;
}

} // namespace

// Hands the joins the commands asked for back to the commands, which the
// session holds for as long as its pool.
class ZPRoomCommands::JoinDelegate : public QV_ZPRoomObjectDelegate {
public:
    explicit JoinDelegate(ZPRoomCommands& commands) : commands_(commands) {}
    void roomDidJoin(QV_ZPRoomObject& room) override { commands_.roomJoined(room); }
    // A room that did not exist yet is made by our join: we are in it.
    void roomDidCreate(QV_ZPRoomObject& room) override { commands_.roomJoined(room); }

private:
    ZPRoomCommands& commands_;
};

ZPRoomCommands::ZPRoomCommands(QV_ZPRoomPool& pool)
    : pool_(pool), joinDelegate_(std::make_shared<JoinDelegate>(*this)) {
    observer_ = platform::observe(zpgroups::kRoomNotification, [this](const std::shared_ptr<QV_ZPRoomRemind>& remind) {
        if (remind) apply(remind);
    });
}

ZPRoomCommands::~ZPRoomCommands() = default;

void ZPRoomCommands::apply(const std::shared_ptr<QV_ZPRoomRemind>& remind) {
    if (!remind || !remind->type || !remind->objectId || remind->objectId->empty()) return;
    const std::string& roomJid = *remind->objectId;
    const std::string me = ZPXMPP::myUserId();
    ZPRoomChange change;
    change.remind = remind;
    change.roomJid = roomJid;
    change.type = *remind->type;
    if (const RoomCmdRow* row = roomCmdRowOf(change.type)) {
        auto stored = RoomCmdUser::sharedUserInstance()->getUserById(roomJid);
        RoomCmdCall call{
            .remind = *remind,
            .commands = *this,
            .pool = pool_,
            .roomJid = roomJid,
            .content = remind->content.value_or(std::string()),
            .fromMe = remind->fromUserId && *remind->fromUserId == me,
            .toMe = remind->toUserId && *remind->toUserId == me,
            .stored = stored,
            .storedRoomId = stored ? stored->roomId : std::nullopt,
            .change = change,
        };
        row->apply(call);
    }
    platform::post(zpsession::kRoomChangedNotification, std::move(change));
}

void ZPRoomCommands::joinAsked(const std::shared_ptr<QV_ZPRoomRemind>& remind, const std::string& title) {
    const std::string roomJid = remind->objectId.value_or(std::string());
    const bool pooled = static_cast<bool>(pool_.getRoom(roomJid));
    auto room = pool_.joinRoom(roomJid, title, true);
    if (!room) return;
    joinReminds_[room->roomJid] = remind;
    auto earlier = room->delegate.lock();
    if (earlier != joinDelegate_) earlierDelegates_[room->roomJid] = earlier;
    room->delegate = joinDelegate_;
    // A room just made by the pool has sent its join already.
    if (pooled) room->joinRoom(true);
}

void ZPRoomCommands::roomJoined(QV_ZPRoomObject& room) {
    if (auto it = earlierDelegates_.find(room.roomJid); it != earlierDelegates_.end()) {
        auto earlier = it->second.lock();
        earlierDelegates_.erase(it);
        if (earlier) earlier->roomDidJoin(room);
    }
    const auto asked = joinReminds_.find(room.roomJid);
    if (asked == joinReminds_.end()) return;
    const std::shared_ptr<QV_ZPRoomRemind> remind = asked->second;
    joinReminds_.erase(asked);
    if (!remind || !remind->objectId) return;
    auto row = RoomCmdUser::roomRowWithSwitches(*remind->objectId, remind->content.value_or(std::string()),
                                                remind->roomId, roomCmdSwitches(remind->other));
    if (!row->haveTheUser()) row->insertRoom();
}

void ZPRoomCommands::refillMembers(QV_RoomData& room, const nlohmann::json& dict,
                                   const std::optional<std::string>& roomId) {
    // Members the reply no longer lists go.
    auto db = QV_ZPUserBaseObj::friendTableDatabase();
    platform::Transaction unit;
    if (db && !db->inTransaction()) unit = db->beginTransaction();
    memberData cleared;
    cleared.roomId = roomId;
    cleared.deleteRoomMemeber();
    room.QV_getDataFromDict(dict);
    if (unit && !unit.commit()) {
        unit.rollback();
        ZPLOG_ERROR("room commands: the room's members could not be stored; the table stays as it was");
    }
}

void ZPRoomCommands::removeMember(QV_RoomData& room, std::int64_t userId) {
    auto& members = room.members;
    for (auto it = members.begin(); it != members.end();) {
        if (*it && (*it)->userId == userId) {
            (*it)->roomId = room.roomId;
            (*it)->remove();
            it = members.erase(it);
        } else {
            ++it;
        }
    }
}

bool ZPRoomCommands::setAdministrator(QV_RoomData& room, memberData& member, bool administrator) {
    const int role = administrator ? zpmember::kAdmin : zpmember::kMember;
    member.role = role;
    if (!member.roomId) member.roomId = room.roomId;
    const bool stored = member.updateRole();
    if (!stored) ZPLOG_WARN("room commands: the member's role was not stored");
    if (auto listed = room.getMember(std::to_string(member.userId)); listed && listed.get() != &member)
        listed->role = role;
    return stored;
}

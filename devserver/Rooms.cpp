// Group rooms, their members and roles, and announcements.
//
// Roles: 1 owner, 2 administrator, 3 member (4 invisible and 5 monitor
// count as members here). The owner may do everything, an administrator
// everything but handing the room over, deleting it, naming administrators
// and changing the room's switches, and only to members below them.

#include "ApiCall.h"
#include "Model.h"
#include "Organisation.h"
#include "RoomMessages.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace devserver {

namespace {

// A smaller number is a higher role. rank(), requireRole() and requireAbove() compare these values
// with < and >, and the member list is sorted by them, so their order matters and not just their
// being different.
constexpr int64_t kOwner = 1;
constexpr int64_t kAdmin = 2;
constexpr int64_t kMember = 3;

// The room control messages the room sends after a change.
constexpr int kNicknameChanged = 901;
constexpr int kRoomRenamed = 902;
constexpr int kRoomDeleted = 903;
constexpr int kMemberGone = 904;
constexpr int kNewNotice = 905;
// The content of this message and of kAllMuted is the new talkTime as decimal text. For
// kAdminChanged it is "1" when the target becomes an administrator and "0" when they become a
// member.
constexpr int kMemberMuted = 906;
constexpr int kMemberAdded = 907;
constexpr int kAdminChanged = 913;
constexpr int kAllMuted = 920;
constexpr int kOwnerChanged = 925;
// A notice of the room; with "noticeType" 1 in its content members are
// shown it full screen.
constexpr int kRoomTip = 10;

// The control message a room sends when one of its switches changes, with
// the new value ("1" or "0") as its content. Switches not listed change
// silently.
std::optional<int> switchMessageType(const std::string& key) {
    // The keys must be spelled as in defaultSwitches(), since roomUpdate looks up only names from
    // there. Five switches have no entry and so change silently: showRead, isLook,
    // allowHostUpdate, allowForceNotice and isAttritionNotice.
    static const std::map<std::string, int> types = {
        {"isNeedVerify", 916},    {"showMember", 918},      {"allowSendCard", 919},    {"allowInviteFriend", 921},
        {"allowUploadFile", 922}, {"allowConference", 923}, {"allowSpeakCourse", 924}, {"isShowSignIn", 934},
    };
    const auto it = types.find(key);
    if (it == types.end()) return std::nullopt;
    return it->second;
}

// Names typed in the app's 30-character editors fit whatever their script:
// a name may pass its byte limit when it has at most this many characters.
constexpr std::size_t kNameCharacters = 30;
// The longest character of UTF-8.
constexpr std::size_t kMaxCharacterBytes = 4;
// A new room from the friend picker is named after its members, joined by
// "、", whatever their number: its name has no practical limit.
constexpr std::size_t kPickedRoomNameBytes = 64 * 1024;

// The room's switches, with the values a new room has.
const nlohmann::json& defaultSwitches() {
    // The keys are also the list of switch names that roomAdd and roomUpdate read from a request,
    // and that switchesOf lets through from storage. A key added here shows up at once in the
    // object of every room, existing ones included, with the default given here. The default of
    // isLook is repeated in roomList's SQL and must stay equal to it.
    static const nlohmann::json switches = {
        {"showRead", 0},          {"isLook", 1},           {"isNeedVerify", 0},
        {"showMember", 1},        {"allowSendCard", 1},    {"allowInviteFriend", 1},
        {"allowUploadFile", 1},   {"allowConference", 1},  {"allowSpeakCourse", 1},
        {"allowHostUpdate", 1},   {"allowForceNotice", 1}, {"isAttritionNotice", 1},
        {"isShowSignIn", 0},
    };
    return switches;
}

// Lays the stored switches over the defaults. A room's row holds at first only what its creator
// sent, so a stored {"isLook":0} gives isLook 0 and the default for the other twelve.
nlohmann::json switchesOf(platform::Database& db, const std::string& roomId) {
    nlohmann::json switches = defaultSwitches();
    auto rs = model::query(db, "SELECT switches FROM rooms WHERE id = ?", roomId);
    if (rs.next()) {
        // Parsing with exceptions off turns malformed text into a discarded value, which is not an
        // object, so such a room simply has the defaults. Stored keys that defaultSwitches() does
        // not know are dropped.
        const auto stored = nlohmann::json::parse(rs.stringForColumn(0), nullptr, false);
        if (stored.is_object())
            for (auto it = stored.begin(); it != stored.end(); ++it)
                if (switches.contains(it.key())) switches[it.key()] = it.value();
    }
    return switches;
}

// Gives the stored role unranked, so 4 and 5 come back as they are, and nullopt when the user has
// no row in the room. An unknown room looks the same as a user who is not a member, which is why
// the handlers call requireRoom first.
std::optional<int64_t> roleOf(platform::Database& db, const std::string& roomId, int64_t userId) {
    auto rs = model::query(db, "SELECT role FROM room_members WHERE roomId = ? AND userId = ?", roomId, userId);
    if (!rs.next()) return std::nullopt;
    return rs.int64ForColumn(0);
}

// Roles 4 and 5 rank as members.
int64_t rank(int64_t role) { return role <= kAdmin ? role : kMember; }

// Reads the room id from the request and fails unless the room exists. Handlers start with it, so
// the helpers they call afterwards can count on the room's row being there.
std::string requireRoom(ApiCall& call, std::string_view field = "roomId") {
    const std::string roomId = call.text(field, 64);
    auto rs = model::query(call.db(), "SELECT 1 FROM rooms WHERE id = ?", roomId);
    if (!rs.next()) fail(code::kNotFound, "No such room");
    return roomId;
}

std::size_t characterCount(const std::string& text) {
    // Counts the bytes that begin a UTF-8 character by skipping continuation bytes, whose top two
    // bits are 10. "é" is C3 A9: C3 counts, A9 does not, so the result is 1.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A name field when given: at most `maxBytes`, or at most kNameCharacters
// characters in any script.
std::optional<std::string> optionalName(ApiCall& call, std::string_view field, std::size_t maxBytes) {
    // The first limit is the larger of maxBytes and 30 * 4 = 120 bytes, so a long name in a wide
    // script reaches the finer test below. With maxBytes 64, a name of 30 three-byte characters
    // (90 bytes) passes, while 70 ASCII letters are refused, being over both 64 bytes and 30
    // characters.
    auto name = call.optionalText(field, std::max(maxBytes, kNameCharacters * kMaxCharacterBytes));
    if (name && name->size() > maxBytes && characterCount(*name) > kNameCharacters)
        failBadField(field, "must be at most " + std::to_string(maxBytes) + " bytes or " +
                                std::to_string(kNameCharacters) + " characters");
    return name;
}

// `atLeast` is the lowest role that passes: kAdmin lets in owners and administrators, kOwner the
// owner alone. Roles are ranked first, so a 5 counts as 3, and 3 > 2 is refused. The return value
// is the caller's stored role, for checks that need to tell the owner from an administrator.
int64_t requireRole(ApiCall& call, const std::string& roomId, int64_t atLeast) {
    const auto role = roleOf(call.db(), roomId, call.userId);
    if (!role) fail(code::kNotPermitted, "Only members of the room may do this");
    if (rank(*role) > atLeast)
        fail(code::kNotPermitted, atLeast == kOwner ? "Only the owner of the room may do this"
                                                    : "Only the owner or an administrator may do this");
    return *role;
}

// The acting user may act on `target` when they rank above them.
void requireAbove(ApiCall& call, const std::string& roomId, int64_t target) {
    // The caller must be an administrator or the owner before ranks are compared at all. An
    // administrator passes against a member (3 > 2) but not against another administrator (2 <=
    // 2). Nobody ranks above themselves, so callers handle the user's own row before coming here.
    const int64_t mine = requireRole(call, roomId, kAdmin);
    const auto theirs = roleOf(call.db(), roomId, target);
    if (!theirs) fail(code::kNotFound, "This user is not a member of the room");
    if (rank(*theirs) <= rank(mine)) fail(code::kNotPermitted, "Members of the same or a higher role cannot be changed");
}

// Reads columns by name from the current row, so the query must select all the columns named here;
// both users of it select *. No change time is kept for a member: "updateTime" repeats the join
// time. The fields from "active" on are constants that do not come from the database.
nlohmann::json memberObject(platform::ResultSet& rs) {
    const int64_t created = rs.int64ForColumn("createTime");
    return {{"userId", rs.int64ForColumn("userId")},
            {"nickname", rs.stringForColumn("nickname")},
            {"remarkName", rs.stringForColumn("remarkName")},
            {"role", rs.int64ForColumn("role")},
            {"talkTime", rs.int64ForColumn("talkTime")},
            {"offlineNoPushMsg", rs.int64ForColumn("offlineNoPushMsg")},
            {"createTime", created},
            {"updateTime", created},
            {"active", 0},
            {"offlineTime", 0},
            {"sub", 1},
            {"vip", 0},
            {"onLineState", 0}};
}

// Returns a JSON null instead of failing when the user is not in the room, and leaves it to the
// caller to decide: memberGet turns it into an error, roomObject leaves the entry out.
nlohmann::json memberOf(platform::Database& db, const std::string& roomId, int64_t userId) {
    auto rs = model::query(db, "SELECT * FROM room_members WHERE roomId = ? AND userId = ?", roomId, userId);
    if (!rs.next()) return nullptr;
    return memberObject(rs);
}

nlohmann::json membersOf(platform::Database& db, const std::string& roomId, int64_t after = -1,
                         int64_t limit = -1) {
    // The default arguments select everybody: createTime > -1 holds for any join time, and SQLite
    // takes a negative LIMIT as no limit. The owner comes first, then the administrators, then the
    // members, each group by join time, with userId settling equal times.
    auto rs = model::query(db,
                           "SELECT * FROM room_members WHERE roomId = ? AND createTime > ? "
                           "ORDER BY role, createTime, userId LIMIT ?",
                           roomId, after, limit);
    nlohmann::json members = nlohmann::json::array();
    while (rs.next()) members.push_back(memberObject(rs));
    return members;
}

nlohmann::json noticesOf(platform::Database& db, const std::string& roomId) {
    // Newest first, because roomObject takes the first entry as the room's current announcement.
    // The noticeId only gives announcements of the same second a stable order.
    auto rs = model::query(db, "SELECT * FROM room_notices WHERE roomId = ? ORDER BY time DESC, noticeId",
                           roomId);
    nlohmann::json notices = nlohmann::json::array();
    while (rs.next())
        notices.push_back({{"id", rs.stringForColumn("noticeId")},
                           {"roomId", roomId},
                           {"userId", rs.int64ForColumn("userId")},
                           {"nickname", rs.stringForColumn("nickname")},
                           {"text", rs.stringForColumn("text")},
                           {"time", rs.int64ForColumn("time")}});
    return notices;
}

// Builds the room as the clients get it, from the row, the owner's nickname, the switches, the
// member count and the announcements. `viewer` only decides whose own "member" entry is added; for
// someone outside the room the key is absent. Access is not decided here: roomGet and roomGetRoom
// check it before they call.
nlohmann::json roomObject(platform::Database& db, const std::string& roomId, int64_t viewer, bool withMembers) {
    auto rs = model::query(db, "SELECT * FROM rooms WHERE id = ?", roomId);
    if (!rs.next()) fail(code::kNotFound, "No such room");
    const int64_t owner = rs.int64ForColumn("userId");
    nlohmann::json room = {
        {"id", roomId},
        {"roomId", roomId},
        {"jid", rs.stringForColumn("jid")},
        {"name", rs.stringForColumn("name")},
        {"desc", rs.stringForColumn("desc")},
        {"subject", ""},
        {"userId", owner},
        {"category", rs.int64ForColumn("category")},
        {"maxUserSize", rs.int64ForColumn("maxUserSize")},
        {"countryId", rs.int64ForColumn("countryId")},
        {"provinceId", rs.int64ForColumn("provinceId")},
        {"cityId", rs.int64ForColumn("cityId")},
        {"areaId", rs.int64ForColumn("areaId")},
        {"longitude", rs.doubleForColumn("longitude")},
        {"latitude", rs.doubleForColumn("latitude")},
        {"talkTime", rs.int64ForColumn("talkTime")},
        {"chatRecordTimeOut", rs.stringForColumn("chatRecordTimeOut")},
        {"createTime", rs.int64ForColumn("createTime")},
        {"updateTime", rs.int64ForColumn("updateTime")},
        // The room's state: 1 is in use (the stack disables no room).
        {"s", 1},
    };
    // All values of the row have been copied by now, so this statement is finished before the
    // further queries run on the same database.
    rs.close();
    room["nickname"] = model::nicknameOf(db, owner);
    const auto switches = switchesOf(db, roomId);
    // The switches become top-level fields of the room next to "name" and "jid". A switch named
    // like one of those fields would overwrite it.
    for (auto it = switches.begin(); it != switches.end(); ++it) room[it.key()] = it.value();
    auto count = model::query(db, "SELECT COUNT(*) FROM room_members WHERE roomId = ?", roomId);
    room["userSize"] = count.next() ? count.int64ForColumn(0) : 0;
    count.close();
    const auto notices = noticesOf(db, roomId);
    // Without announcements "notice" is an empty object and "notices" an empty array; neither is
    // null or missing.
    room["notice"] = notices.empty() ? nlohmann::json::object() : notices.front();
    room["notices"] = notices;
    if (auto me = memberOf(db, roomId, viewer); !me.is_null()) room["member"] = me;
    if (withMembers) room["members"] = membersOf(db, roomId);
    return room;
}

// Compares the present member count plus `adding` with the room's own limit. With 99 members and a
// limit of 100, adding one passes (100 > 100 is false) and adding two fails. `adding` must count
// only users who are not members yet, or they would be counted twice.
void requireRoomSpace(ApiCall& call, const std::string& roomId, std::size_t adding) {
    auto rs = model::query(call.db(),
                           "SELECT r.maxUserSize, (SELECT COUNT(*) FROM room_members m WHERE m.roomId = r.id) "
                           "FROM rooms r WHERE r.id = ?",
                           roomId);
    if (rs.next() && rs.int64ForColumn(1) + static_cast<int64_t>(adding) > rs.int64ForColumn(0))
        fail(code::kConflict, "The room is full");
}

// Only inserts the row: callers have already made sure that the user is not a member and that
// there is space. nicknameOf runs even when a nickname is passed, since the argument of value_or
// is evaluated either way.
void addMember(ApiCall& call, const std::string& roomId, int64_t userId, int64_t role,
               const std::optional<std::string>& nickname = std::nullopt) {
    model::exec(call.db(),
                "INSERT INTO room_members (roomId, userId, nickname, role, createTime) VALUES (?, ?, ?, ?, ?)",
                roomId, userId, nickname.value_or(model::nicknameOf(call.db(), userId)), role, call.nowSeconds());
}

// The name a member has in the room, or their own nickname.
std::string roomNicknameOf(platform::Database& db, const std::string& roomId, int64_t userId) {
    auto rs = model::query(db, "SELECT nickname FROM room_members WHERE roomId = ? AND userId = ?", roomId, userId);
    // An empty nickname in the room counts as none, and the user's own nickname is used instead.
    if (rs.next() && !rs.stringForColumn(0).empty()) return rs.stringForColumn(0);
    rs.close();
    return model::nicknameOf(db, userId);
}

std::vector<int64_t> memberIdsOf(platform::Database& db, const std::string& roomId) {
    auto rs = model::query(db, "SELECT userId FROM room_members WHERE roomId = ? ORDER BY userId", roomId);
    std::vector<int64_t> ids;
    while (rs.next()) ids.push_back(rs.int64ForColumn(0));
    return ids;
}

// Has the room send a control message once the request's change is
// committed: from the acting user, about `member` (0: the whole room), read
// now, while the room and its members are still there. The member also gets
// it when not in the chat room, as do `alsoTo`. `affiliations` are set on
// the chat room as the message goes.
void announce(ApiCall& call, const std::string& roomId, int type, int64_t member, const std::string& content,
              std::vector<int64_t> alsoTo = {}, bool destroy = false,
              std::map<int64_t, std::string> affiliations = {}) {
    auto& db = call.db();
    auto rs = model::query(db, "SELECT jid FROM rooms WHERE id = ?", roomId);
    // Without the room's row there is no JID to send from, so the call quietly does nothing.
    // Handlers that delete must therefore announce first.
    if (!rs.next()) return;
    RoomMessageParties parties{rs.stringForColumn(0), roomId, call.userId, roomNicknameOf(db, roomId, call.userId),
                               member, member ? roomNicknameOf(db, roomId, member) : std::string()};
    rs.close();
    // The member the message concerns is added only when not already in `alsoTo`, so that the
    // recipient list does not name them twice.
    if (member && std::find(alsoTo.begin(), alsoTo.end(), member) == alsoTo.end()) alsoTo.push_back(member);
    // Filled by position in RoomMessage's field order: after `destroy` come toOccupants (true),
    // create (false), the affiliations and an empty kick list. A field inserted in the middle of
    // that struct would shift these values.
    RoomMessage message{parties.roomJid, std::move(alsoTo), roomMessageBody(type, parties, content, call.now), destroy,
                        true, false, std::move(affiliations), {}};
    // The lambda runs after this function has returned. It owns the message but only refers to the
    // options, so the Options object must still be alive at the commit. Each announcement is
    // posted on its own, as a list of one.
    const Options& options = call.options();
    call.afterCommit([&options, message = std::move(message)] { sendRoomMessages(options, {message}); });
}

// A member added: the message carries the room's name as its content and
// the room's switches as "other", from which a client that did not have the
// room makes its row. With `toRoom` false only the member gets it (a room
// just made: its creator, in it, did the adding).
void announceAdded(ApiCall& call, const std::string& roomId, int64_t member, bool toRoom = true) {
    auto& db = call.db();
    auto rs = model::query(db, "SELECT jid, name FROM rooms WHERE id = ?", roomId);
    if (!rs.next()) return;
    RoomMessageParties parties{rs.stringForColumn(0), roomId, call.userId, roomNicknameOf(db, roomId, call.userId),
                               member, roomNicknameOf(db, roomId, member)};
    const std::string name = rs.stringForColumn(1);
    rs.close();
    nlohmann::json body = roomMessageBody(kMemberAdded, parties, name, call.now);
    // The switches are put in as text, not as a nested object, and include the defaults, so a room
    // that has stored none still sends the full set.
    body["other"] = switchesOf(db, roomId).dump();
    RoomMessage message{parties.roomJid, {member}, std::move(body), false, toRoom, false, {}, {}};
    const Options& options = call.options();
    call.afterCommit([&options, message = std::move(message)] { sendRoomMessages(options, {message}); });
}

bool isRoomJid(const std::string& jid) {
    // The JID becomes the part before "@muc." in the room's address, so "@", "/", "." and spaces
    // are kept out. The lambda takes unsigned char because std::isalnum is undefined for negative
    // values, which bytes above 0x7F would be with a signed char.
    return !jid.empty() && jid.size() <= 64 && std::all_of(jid.begin(), jid.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-';
    });
}

// Reads and checks the request before it writes anything: a bad field, an unknown invited user or
// a JID in use fails before the first INSERT. Then it stores the room, adds the creator as owner
// and the invited users as members, and returns the full room with its member list.
nlohmann::json roomAdd(ApiCall& call) {
    auto& db = call.db();
    const std::string jid = call.text("jid", 64);
    if (!isRoomJid(jid)) failBadField("jid", "must be letters, digits, \"_\" or \"-\"");
    const std::string name = call.text("name", kPickedRoomNameBytes);
    const std::string desc = call.optionalText("desc", 1024).value_or("");
    // Only switches present in the request are stored. The others stay out of the row, and
    // switchesOf fills them in at each read.
    nlohmann::json switches = nlohmann::json::object();
    for (auto it = defaultSwitches().begin(); it != defaultSwitches().end(); ++it)
        if (auto flag = call.optionalFlag(it.key())) switches[it.key()] = *flag ? 1 : 0;
    const int64_t category = call.optionalInteger("category", 0, 100000).value_or(0);
    const int64_t countryId = call.optionalInteger("countryId", 0).value_or(0);
    const int64_t provinceId = call.optionalInteger("provinceId", 0).value_or(0);
    const int64_t cityId = call.optionalInteger("cityId", 0).value_or(0);
    const int64_t areaId = call.optionalInteger("areaId", 0).value_or(0);
    const double longitude = call.optionalNumber("longitude").value_or(0);
    const double latitude = call.optionalNumber("latitude").value_or(0);
    // The set drops repeated ids, and the creator is left out because they get their own row as
    // owner. For creator 7, a list of 5, 5, 7 leaves just 5, so the space check counts right and
    // nobody is inserted twice.
    std::set<int64_t> invited;
    if (call.has("text"))
        for (int64_t id : call.jsonIdList("text"))
            if (id != call.userId) invited.insert(id);
    for (int64_t id : invited) model::requireUser(db, id);
    {
        auto rs = model::query(db, "SELECT 1 FROM rooms WHERE jid = ?", jid);
        if (rs.next()) fail(code::kConflict, "A room with this JID exists");
    }

    const std::string roomId = model::randomHex(12);
    model::exec(db,
                "INSERT INTO rooms (id, jid, name, desc, userId, category, countryId, provinceId, cityId, "
                "areaId, longitude, latitude, switches, createTime, updateTime) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                std::vector<platform::SqlValue>{roomId, jid, name, desc, call.userId, category, countryId,
                                                provinceId, cityId, areaId, longitude, latitude,
                                                switches.dump(), call.nowSeconds(), call.nowSeconds()});
    // Comes after the INSERT because it reads the limit from the new row, whose maxUserSize is the
    // column's default. The room has no members yet, so with three invited users it compares 0 + 4
    // with that limit; the extra one is the creator.
    requireRoomSpace(call, roomId, invited.size() + 1);
    addMember(call, roomId, call.userId, kOwner);
    for (int64_t id : invited) {
        addMember(call, roomId, id, kMember);
        // Called once the member's row is in, since the message carries the name they have in the
        // room.
        announceAdded(call, roomId, id, false);
    }
    return roomObject(db, roomId, call.userId, true);
}

void deleteRoomRows(platform::Database& db, const std::string& roomId) {
    model::exec(db, "DELETE FROM room_members WHERE roomId = ?", roomId);
    model::exec(db, "DELETE FROM room_notices WHERE roomId = ?", roomId);
    model::exec(db, "DELETE FROM rooms WHERE id = ?", roomId);
}

// Owner only, and refused for an organisation's room. The order inside matters: the announcement
// takes the JID, the names and the member list from rows that the last step removes.
nlohmann::json roomDelete(ApiCall& call) {
    const std::string roomId = requireRoom(call);
    requireRole(call, roomId, kOwner);
    requireNoOrganisationRoom(call.db(), roomId);
    // Everybody in the room hears of it, then the chat room goes.
    announce(call, roomId, kRoomDeleted, 0, "", memberIdsOf(call.db(), roomId), true);
    // The message is already built and waits for the commit, so the rows it was read from can go
    // now.
    deleteRoomRows(call.db(), roomId);
    return nullptr;
}

// A department's room is shown to the employees of its company only.
nlohmann::json roomGet(ApiCall& call) {
    const std::string roomId = requireRoom(call);
    requireOrganisationRoomAccess(call.db(), roomId, call.userId);
    return roomObject(call.db(), roomId, call.userId, true);
}
nlohmann::json roomGetRoom(ApiCall& call) {
    // Makes the same checks as roomGet but leaves out the member list. The caller's own "member"
    // entry is still included when they have one.
    const std::string roomId = requireRoom(call);
    requireOrganisationRoomAccess(call.db(), roomId, call.userId);
    return roomObject(call.db(), roomId, call.userId, false);
}

// Changes whichever fields the request gives, in two phases: everything is read and checked first,
// then the columns are written and announced. New optional fields belong in the first phase, so
// that a bad value fails before any write. An administrator may change everything here except the
// switches.
nlohmann::json roomUpdate(ApiCall& call) {
    auto& db = call.db();
    const std::string roomId = requireRoom(call);
    const int64_t role = requireRole(call, roomId, kAdmin);
    bool changed = false;
    // Writes one column and records that something changed. `column` goes into the SQL text
    // unquoted, while the value is bound as a parameter.
    auto set = [&](const char* column, const platform::SqlValue& value) {
        // Column names come from this file only, never from the request.
        model::exec(db, std::string("UPDATE rooms SET ") + column + " = ? WHERE id = ?",
                    std::vector<platform::SqlValue>{value, roomId});
        changed = true;
    };

    const auto name = optionalName(call, "roomName", 100);
    // Whether "desc" was given is kept apart from its text, so an empty description is still
    // written and clears the old one.
    const auto desc = call.field("desc");
    const std::string descText = desc ? call.optionalText("desc", 1024).value_or("") : std::string();
    const auto talkTime = call.optionalInteger("talkTime", 0);
    const auto timeOut = call.optionalNumber("chatRecordTimeOut");
    // -1 is the only negative value let through: 0 and 0.5 pass, -0.5 and -2 are refused.
    if (timeOut && *timeOut < 0 && *timeOut != -1) failBadField("chatRecordTimeOut", "must be -1 or a number of days");
    const auto maxUserSize = call.optionalInteger("maxUserSize", 1, 100000);
    const auto notice = call.optionalText("notice", 4096);
    // With an announcement "allowForceNotice" asks for its strong reminder;
    // the room's switch of that name stays as it is.
    const bool forceNotice = notice && call.optionalFlag("allowForceNotice").value_or(false);
    // The stored state is kept unchanged beside the edited copy, so that later only the switches
    // whose value differs are announced.
    const nlohmann::json storedSwitches = switchesOf(db, roomId);
    nlohmann::json switches = storedSwitches;
    bool switchChanged = false;
    for (auto it = defaultSwitches().begin(); it != defaultSwitches().end(); ++it) {
        if (notice && it.key() == "allowForceNotice") continue;
        if (auto flag = call.optionalFlag(it.key())) {
            // Refused only once a switch is actually in the request, so administrators can still
            // send the other fields. Sending a switch with the value it already has is refused
            // too.
            if (role != kOwner) fail(code::kNotPermitted, "Only the owner of the room may change its settings");
            switches[it.key()] = *flag ? 1 : 0;
            switchChanged = true;
        }
    }
    if (maxUserSize) {
        // The limit may equal the present member count but not go below it: with 50 members, 50 is
        // accepted and 49 refused.
        auto rs = model::query(db, "SELECT COUNT(*) FROM room_members WHERE roomId = ?", roomId);
        if (rs.next() && rs.int64ForColumn(0) > *maxUserSize)
            failBadField("maxUserSize", "is below the number of members");
    }

    if (name) {
        set("name", *name);
        announce(call, roomId, kRoomRenamed, 0, *name);
    }
    if (desc) set("desc", descText);
    if (talkTime) {
        set("talkTime", *talkTime);
        announce(call, roomId, kAllMuted, 0, std::to_string(*talkTime));
    }
    // Stores the value as the request gave it, not the number parsed for the check; roomObject
    // reads the column back as a string.
    if (timeOut) set("chatRecordTimeOut", *call.field("chatRecordTimeOut"));
    if (maxUserSize) set("maxUserSize", *maxUserSize);
    if (switchChanged) {
        set("switches", switches.dump());
        // A switch sent with its old value stays silent. If isNeedVerify was 0 and the request
        // sets 1, the room sends message 916 with content "1"; if it was 1 already, nothing goes
        // out. The message content is "0" for zero and "1" for anything else.
        for (auto it = switches.begin(); it != switches.end(); ++it)
            if (const auto type = switchMessageType(it.key()); type && storedSwitches.value(it.key(), 0) != it.value())
                announce(call, roomId, *type, 0, it.value() == 0 ? "0" : "1");
    }
    // An announcement is a new row, not a column of the room, so it sets `changed` itself instead
    // of going through set().
    if (notice) {
        const std::string nickname = model::nicknameOf(db, call.userId);
        model::exec(db, "INSERT INTO room_notices (noticeId, roomId, userId, nickname, text, time) VALUES (?, ?, ?, ?, ?, ?)",
                    model::randomHex(12), roomId, call.userId, nickname, *notice, call.nowSeconds());
        changed = true;
        announce(call, roomId, kNewNotice, 0, *notice);
        // The full-screen reminder needs both the request's flag and the room's own switch.
        // `switches` still has the stored value of allowForceNotice here, because the loop above
        // skips that key when there is an announcement. It goes out in addition to the ordinary
        // 905 message.
        if (forceNotice && switches.value("allowForceNotice", 0) != 0)
            announce(call, roomId, kRoomTip, 0,
                     nlohmann::json{{"noticeType", 1},
                                    {"text", *notice},
                                    {"time", call.nowSeconds()},
                                    {"nickname", nickname},
                                    {"userId", std::to_string(call.userId)}}
                         .dump());
    }
    // Has to come before updateTime is written, since set() would make `changed` true and an empty
    // request would pass as a change.
    if (!changed) fail(code::kBadParameter, "Nothing to change: no room field was given");
    set("updateTime", call.nowSeconds());
    return roomObject(db, roomId, call.userId, false);
}

nlohmann::json noticeDelete(ApiCall& call) {
    const std::string roomId = requireRoom(call);
    requireRole(call, roomId, kAdmin);
    // The room id is part of the condition, so a manager of one room cannot delete another room's
    // announcement by its id.
    model::exec(call.db(), "DELETE FROM room_notices WHERE roomId = ? AND noticeId = ?", roomId,
                call.text("noticeId", 64));
    // changes() gives the number of rows of the last DELETE; zero means that this room has no
    // announcement with that id.
    if (call.db().changes() == 0) fail(code::kNotFound, "No such announcement");
    return nullptr;
}

nlohmann::json roomList(ApiCall& call) {
    const std::string name = call.optionalText("roomName", 100).value_or("");
    const int64_t size = call.pageSize(10, 1000);
    // instr() finds the text anywhere in the name and minds its case; an empty search text matches
    // every name. Rooms whose isLook is not 1 are left out, and a row without the key counts as 1,
    // like the default in defaultSwitches(). Page 2 with size 10 starts at offset 20.
    auto rs = model::query(call.db(),
                           "SELECT id FROM rooms WHERE instr(name, ?) > 0 AND "
                           "COALESCE(json_extract(switches, '$.isLook'), 1) = 1 "
                           "ORDER BY createTime DESC, id LIMIT ? OFFSET ?",
                           name, size, call.pageIndex() * size);
    // The ids are read to the end before the rooms are built, since roomObject runs several
    // queries of its own for each of them.
    std::vector<std::string> ids;
    while (rs.next()) ids.push_back(rs.stringForColumn(0));
    nlohmann::json list = nlohmann::json::array();
    for (const auto& id : ids) list.push_back(roomObject(call.db(), id, call.userId, false));
    return list;
}

nlohmann::json roomListHis(ApiCall& call) {
    const int64_t size = call.pageSize(1000, 20000);
    // Lists the rooms the caller is a member of, oldest first. Unlike roomList it does not look at
    // isLook, so hidden rooms show up for their own members.
    auto rs = model::query(call.db(),
                           "SELECT r.id FROM rooms r JOIN room_members m ON m.roomId = r.id "
                           "WHERE m.userId = ? ORDER BY r.createTime, r.id LIMIT ? OFFSET ?",
                           call.userId, size, call.pageIndex() * size);
    std::vector<std::string> ids;
    while (rs.next()) ids.push_back(rs.stringForColumn(0));
    nlohmann::json list = nlohmann::json::array();
    for (const auto& id : ids) list.push_back(roomObject(call.db(), id, call.userId, false));
    return list;
}

nlohmann::json memberGet(ApiCall& call) {
    const std::string roomId = requireRoom(call);
    auto member = memberOf(call.db(), roomId, call.id("userId"));
    if (member.is_null()) fail(code::kNotFound, "This user is not a member of the room");
    return member;
}

// Removes one member after the role checks: leaving, or removing another.
void removeMember(ApiCall& call, const std::string& roomId, int64_t userId) {
    // Nobody leaves or is removed from an organisation's room this way; the check comes first and
    // holds for both cases.
    requireNoOrganisationRoom(call.db(), roomId);
    if (userId == call.userId) {
        const auto role = roleOf(call.db(), roomId, userId);
        if (!role) fail(code::kNotFound, "This user is not a member of the room");
        // A room must keep an owner, so the owner has to use transfer or roomDelete instead.
        if (*role == kOwner) fail(code::kConflict, "The owner cannot leave: hand the room over or delete it");
    } else {
        // Covers all the checks for removing somebody else: the caller's own role, the target's
        // membership and the comparison of the two.
        requireAbove(call, roomId, userId);
    }
    // Must come before the DELETE, because the message carries the member's name in the room,
    // which is read from the row about to go. The removed user is among its recipients.
    announce(call, roomId, kMemberGone, userId, "");
    model::exec(call.db(), "DELETE FROM room_members WHERE roomId = ? AND userId = ?", roomId, userId);
}

nlohmann::json memberDelete(ApiCall& call) {
    const std::string roomId = requireRoom(call);
    removeMember(call, roomId, call.id("userId"));
    return nullptr;
}

// Removes every listed member the user ranks above and tells which: the
// others (the user themself, members of the same or a higher role, users
// not in the room) stay.
nlohmann::json membersDelete(ApiCall& call) {
    const std::string roomId = requireRoom(call);
    const int64_t mine = requireRole(call, roomId, kAdmin);
    const auto ids = call.idList("userId");
    std::set<int64_t> seen;
    std::string removed;
    int count = 0;
    for (int64_t id : ids) {
        // Skips repeated ids, so nobody is counted twice, and the caller's own id, which
        // removeMember would treat as leaving the room.
        if (!seen.insert(id).second || id == call.userId) continue;
        const auto theirs = roleOf(call.db(), roomId, id);
        // Tests the rank here although removeMember does so again: there a listed administrator
        // would make the whole request fail, here they are just passed over.
        if (!theirs || rank(*theirs) <= rank(mine)) continue;
        removeMember(call, roomId, id);
        // Collects the ids as comma-separated text, for example "5,9". It stays empty when nobody
        // could be removed, which is still a success, with the message "0 members removed".
        removed += (removed.empty() ? "" : ",") + std::to_string(id);
        ++count;
    }
    call.successMessage = std::to_string(count) + (count == 1 ? " member" : " members") + " removed";
    return {{"delSucceedUserId", removed}};
}

// Who may add others: in a room that verifies joins its owner only (the
// others ask the owner), elsewhere the managers, and the members too while
// the room allows it.
void requireMayInvite(ApiCall& call, const std::string& roomId) {
    const auto role = roleOf(call.db(), roomId, call.userId);
    if (!role) fail(code::kNotPermitted, "Only members of the room may invite");
    // Looked at before allowInviteFriend, so with isNeedVerify on even an administrator is
    // refused. With it off and allowInviteFriend 0, an administrator may invite and a member may
    // not.
    if (*role != kOwner && switchesOf(call.db(), roomId).value("isNeedVerify", 0) != 0)
        fail(code::kNotPermitted, "Only the owner adds members to a room that verifies joins");
    if (rank(*role) > kAdmin && switchesOf(call.db(), roomId).value("allowInviteFriend", 1) == 0)
        fail(code::kNotPermitted, "Only the owner or an administrator may invite to this room");
}

// One endpoint for several actions, chosen by what the request has, in this order: "text" adds a
// list of users, "talkTime" mutes one member, a user who is not a member is added or joins, and
// otherwise the names of a member change. The first match returns, so "talkTime" sent together
// with "nickname" changes only the mute.
nlohmann::json memberUpdate(ApiCall& call) {
    auto& db = call.db();
    const std::string roomId = requireRoom(call);

    if (call.has("text")) {
        // Users already in the room are dropped, so sending the list again does no harm and only
        // new members count against the limit. If nobody is left, the right to invite is still
        // checked and the unchanged room is returned.
        std::set<int64_t> adding;
        for (int64_t id : call.jsonIdList("text"))
            if (!roleOf(db, roomId, id)) adding.insert(id);
        // Every user is checked before the first one is added, so an unknown id or one without
        // access to an organisation's room stops the request before any insert.
        for (int64_t id : adding) {
            model::requireUser(db, id);
            requireOrganisationRoomAccess(db, roomId, id);
        }
        requireMayInvite(call, roomId);
        requireRoomSpace(call, roomId, adding.size());
        for (int64_t id : adding) {
            addMember(call, roomId, id, kMember);
            announceAdded(call, roomId, id);
        }
        return roomObject(db, roomId, call.userId, true);
    }

    const int64_t userId = call.id("userId");
    const auto role = roleOf(db, roomId, userId);
    if (const auto talkTime = call.optionalInteger("talkTime", 0)) {
        // Only someone of a higher role may set talkTime, so members cannot change their own. The
        // same call fails with kNotFound when the target is not in the room.
        requireAbove(call, roomId, userId);
        model::exec(db, "UPDATE room_members SET talkTime = ? WHERE roomId = ? AND userId = ?", *talkTime, roomId,
                    userId);
        announce(call, roomId, kMemberMuted, userId, std::to_string(*talkTime));
        return memberOf(db, roomId, userId);
    }
    const auto nickname = optionalName(call, "nickname", 64);
    const auto remarkName = optionalName(call, "remarkName", 64);
    // The user is not in the room yet. Acting for oneself is joining, which only isNeedVerify
    // prevents; acting for another is inviting and needs requireMayInvite. A nickname sent along
    // becomes the new member's name in the room.
    if (!role) {
        model::requireUser(db, userId);
        requireOrganisationRoomAccess(db, roomId, userId);
        if (userId == call.userId) {
            if (switchesOf(db, roomId).value("isNeedVerify", 0) != 0)
                fail(code::kNotPermitted, "Joining this room needs the owner's approval");
        } else {
            requireMayInvite(call, roomId);
        }
        requireRoomSpace(call, roomId, 1);
        addMember(call, roomId, userId, kMember, nickname);
        announceAdded(call, roomId, userId);
        return memberOf(db, roomId, userId);
    }
    if (!nickname && !remarkName) fail(code::kBadParameter, "Nothing to change: give \"nickname\" or \"remarkName\"");
    // The remark name is for managers: this asks for the administrator role even when the row is
    // the caller's own, and it is not announced.
    if (remarkName) {
        requireRole(call, roomId, kAdmin);
        model::exec(db, "UPDATE room_members SET remarkName = ? WHERE roomId = ? AND userId = ?", *remarkName, roomId,
                    userId);
    }
    if (nickname) {
        // Members may rename themselves freely; renaming another needs a higher role than theirs.
        if (userId != call.userId) requireAbove(call, roomId, userId);
        model::exec(db, "UPDATE room_members SET nickname = ? WHERE roomId = ? AND userId = ?", *nickname, roomId,
                    userId);
        announce(call, roomId, kNicknameChanged, userId, *nickname);
    }
    return memberOf(db, roomId, userId);
}

nlohmann::json setAdmin(ApiCall& call) {
    const std::string roomId = requireRoom(call);
    requireRole(call, roomId, kOwner);
    const int64_t target = call.id("touserId");
    // Only 2 (administrator) and 3 (member) are accepted, so this call cannot make a second owner;
    // transfer is the way to change the owner.
    const int64_t type = call.integer("type", kAdmin, kMember);
    const auto role = roleOf(call.db(), roomId, target);
    if (!role) fail(code::kNotFound, "This user is not a member of the room");
    // `type` would overwrite the role, and the owner acting on themself would leave the room
    // without an owner.
    if (*role == kOwner) fail(code::kConflict, "The owner's role cannot change");
    model::exec(call.db(), "UPDATE room_members SET role = ? WHERE roomId = ? AND userId = ?", type, roomId, target);
    announce(call, roomId, kAdminChanged, target, type == kAdmin ? "1" : "0");
    return memberOf(call.db(), roomId, target);
}

nlohmann::json transfer(ApiCall& call) {
    const std::string roomId = requireRoom(call);
    requireRole(call, roomId, kOwner);
    requireNoOrganisationRoom(call.db(), roomId);
    const int64_t target = call.id("toUserId");
    if (target == call.userId) failBadField("toUserId", "is the owner already");
    if (!roleOf(call.db(), roomId, target)) fail(code::kNotFound, "This user is not a member of the room");
    // Ownership is kept twice, as role 1 in room_members and as userId in rooms, and the three
    // updates here keep both in step. The former owner becomes an ordinary member, not an
    // administrator, so afterwards they can no longer manage the room.
    model::exec(call.db(), "UPDATE room_members SET role = ? WHERE roomId = ? AND userId = ?", kMember, roomId,
                call.userId);
    model::exec(call.db(), "UPDATE room_members SET role = ? WHERE roomId = ? AND userId = ?", kOwner, roomId, target);
    model::exec(call.db(), "UPDATE rooms SET userId = ?, updateTime = ? WHERE id = ?", target, call.nowSeconds(), roomId);
    // The new owner also owns the chat room; the former one is a member there.
    announce(call, roomId, kOwnerChanged, target, "", {}, false, {{target, "owner"}, {call.userId, "member"}});
    return roomObject(call.db(), roomId, call.userId, false);
}

nlohmann::json setOfflineNoPush(ApiCall& call) {
    const std::string roomId = requireRoom(call);
    // "userId" may be left out; when it is given it must be the caller's own, since the UPDATE
    // below changes the caller's row in any case.
    if (auto asked = call.optionalInteger("userId", 1); asked && *asked != call.userId)
        fail(code::kNotPermitted, "Only the own settings can be changed");
    const auto flag = call.optionalFlag("offlineNoPushMsg");
    if (!flag) failBadField("offlineNoPushMsg", "is missing");
    // Without this check the UPDATE would match no row for somebody outside the room and the call
    // would look like a success.
    if (!roleOf(call.db(), roomId, call.userId)) fail(code::kNotPermitted, "Only members of the room may do this");
    model::exec(call.db(), "UPDATE room_members SET offlineNoPushMsg = ? WHERE roomId = ? AND userId = ?",
                *flag ? 1 : 0, roomId, call.userId);
    return memberOf(call.db(), roomId, call.userId);
}

nlohmann::json memberPage(ApiCall& call) {
    const std::string roomId = requireRoom(call);
    // An exclusive lower bound on the join time: with joinTime 100, a member who joined at 100 is
    // left out and one who joined at 101 is included. Without the field it is 0.
    const int64_t after = call.optionalInteger("joinTime", 0).value_or(0);
    return membersOf(call.db(), roomId, after, call.pageSize(20000));
}

// A report of a user, a room or a web page, kept for the service's staff:
// exactly one target, and the reason id of the app's report screen.
nlohmann::json userReport(ApiCall& call) {
    auto& db = call.db();
    const auto toUserId = call.optionalInteger("toUserId", 1);
    const auto roomId = call.optionalText("roomId", 64);
    const auto webUrl = call.optionalText("webUrl", 2048);
    // Adds up which of the three fields were given: a user and a room together make 2, none makes
    // 0, and both are refused.
    if (int(toUserId.has_value()) + int(roomId.has_value()) + int(webUrl.has_value()) != 1)
        fail(code::kBadParameter, "Report one user (\"toUserId\"), room (\"roomId\") or page (\"webUrl\")");
    const int64_t reason = call.integer("reason", 0);
    if (toUserId) model::requireUser(db, *toUserId);
    // Called only for its check that the room exists; it reads the same "roomId" field again, and
    // its result is not needed.
    if (roomId) requireRoom(call);
    // Targets that were not given are stored as 0 or "", and reportLines tells the kind of target
    // by which text field is not empty.
    model::exec(db,
                "INSERT INTO reports (userId, toUserId, roomId, webUrl, reason, time) VALUES (?, ?, ?, ?, ?, ?)",
                std::vector<platform::SqlValue>{call.userId, toUserId.value_or(0), roomId.value_or(""),
                                                webUrl.value_or(""), reason, call.nowSeconds()});
    return nullptr;
}

// "reports": every report kept, oldest first: who reported, the one target
// (the others 0 or ""), the reason id and the time.
nlohmann::json reportsCommand(ApiCall& call) {
    auto rs = model::query(call.db(), "SELECT id, userId, toUserId, roomId, webUrl, reason, time FROM reports ORDER BY id");
    nlohmann::json list = nlohmann::json::array();
    while (rs.next())
        list.push_back({{"id", rs.int64ForColumn(0)},
                        {"userId", rs.int64ForColumn(1)},
                        {"toUserId", rs.int64ForColumn(2)},
                        {"roomId", rs.stringForColumn(3)},
                        {"webUrl", rs.stringForColumn(4)},
                        {"reason", rs.int64ForColumn(5)},
                        {"time", rs.int64ForColumn(6)}});
    return {{"reports", list}};
}

} // namespace

// Turns the data of reportsCommand into one line of text per report, such as "report 3: user 10
// reported user 12, reason 1, at 100". Data of another shape gives an empty string, and entries
// that are not objects are skipped, so the caller need not check it first.
std::string reportLines(const nlohmann::json& data) {
    std::string out;
    const auto list = data.is_object() ? data.value("reports", nlohmann::json::array()) : nlohmann::json::array();
    if (!list.is_array()) return out;
    for (const auto& r : list) {
        if (!r.is_object()) continue;
        // A missing number prints as 0. The value is dumped as JSON, so a string in its place
        // would show with its quotes.
        const auto number = [&](const char* key) { return r.value(key, nlohmann::json(0)).dump(); };
        const auto text = [&](const char* key) {
            const auto v = r.value(key, nlohmann::json(""));
            return v.is_string() ? v.get<std::string>() : std::string();
        };
        // The user is the fallback and not tested: a report with neither a room nor a page prints
        // as one about a user, even if toUserId is 0.
        std::string target;
        if (!text("roomId").empty()) target = "room " + text("roomId");
        else if (!text("webUrl").empty()) target = "page " + text("webUrl");
        else target = "user " + number("toUserId");
        out += "report " + number("id") + ": user " + number("userId") + " reported " + target + ", reason " +
               number("reason") + ", at " + number("time") + "\n";
    }
    return out;
}

void addRoomCommands(EndpointTable& table) { table["reports"] = {Access::Open, reportsCommand}; }

// Every entry asks for a token, and the handlers take call.userId as the acting user for their
// role checks. The registration itself knows nothing of roles: a new handler has to call
// requireRoom and requireRole, or the like, itself.
void addRoomEndpoints(EndpointTable& table) {
    table["room/add"] = {Access::Token, roomAdd};
    table["room/delete"] = {Access::Token, roomDelete};
    table["room/get"] = {Access::Token, roomGet};
    table["room/getRoom"] = {Access::Token, roomGetRoom};
    table["room/update"] = {Access::Token, roomUpdate};
    table["room/notice/delete"] = {Access::Token, noticeDelete};
    table["room/list"] = {Access::Token, roomList};
    table["room/list/his"] = {Access::Token, roomListHis};
    table["room/member/get"] = {Access::Token, memberGet};
    table["room/member/delete"] = {Access::Token, memberDelete};
    table["room/members/delete"] = {Access::Token, membersDelete};
    table["room/member/update"] = {Access::Token, memberUpdate};
    table["room/set/admin"] = {Access::Token, setAdmin};
    table["room/transfer"] = {Access::Token, transfer};
    table["room/member/setOfflineNoPushMsg"] = {Access::Token, setOfflineNoPush};
    table["room/member/getMemberListByPage"] = {Access::Token, memberPage};
    table["user/report"] = {Access::Token, userReport};
}

} // namespace devserver

// Friends and friend requests, the black list and labels (the user search
// is in UserSearch.cpp).
//
// A row of "friends" is one user's side of a relation: status 1 follows the
// other user (a friend request while the other side has none), 2 friends
// (both rows say 2). The black list is kept apart from the relation.

#include "ApiCall.h"
#include "Model.h"
#include "PublicAccounts.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <set>

namespace devserver {

namespace {

// The replies of "friends/attention/add" ("type"): 2 and 4 mean the two
// are friends now.
constexpr int kRequestSent = 1;
constexpr int kFriendsNow = 2;
// This outcome writes nothing: the caller's row already holds the request from an earlier call.
constexpr int kStillWaiting = 3;
constexpr int kAcceptedRequest = 4;

// Reads one direction only: the row that `from` keeps about `to`. No row gives nullopt, which
// callers use as "no relation on this side"; swapping the arguments asks about the other user's
// side.
std::optional<int64_t> statusOf(platform::Database& db, int64_t from, int64_t to) {
    auto rs = model::query(db, "SELECT status FROM friends WHERE userId = ? AND toUserId = ?", from, to);
    if (!rs.next()) return std::nullopt;
    return rs.int64ForColumn(0);
}

// The conflict branch updates only status and modifyTime. An existing row therefore keeps its
// createTime, its first fromAddType and the remark and push settings stored in it, whatever is
// passed here. A fromAddType argument counts only when the row is new.
void setStatus(ApiCall& call, int64_t from, int64_t to, int64_t status, int64_t fromAddType) {
    model::exec(call.db(),
                "INSERT INTO friends (userId, toUserId, status, fromAddType, createTime, modifyTime) "
                "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (userId, toUserId) DO UPDATE SET "
                "status = excluded.status, modifyTime = excluded.modifyTime",
                from, to, status, fromAddType, call.nowSeconds(), call.nowSeconds());
}

// Moves the pair through the request states and returns the reply type. Example with verification
// on: A adds B, row A to B becomes 1 and the reply is 1; A asks again and gets 3 with nothing
// written; B adds A, finds A's row at 1, both rows become 2 and the reply is 4. From then on
// either side gets 2.
int addAttention(ApiCall& call, int64_t to, int64_t fromAddType) {
    auto& db = call.db();
    const int64_t me = call.userId;
    if (to == me) failBadField("toUserId", "is the user's own id");
    model::requireUser(db, to);
    // The other user's black list is asked first, so when both have listed each other the caller
    // gets kNotPermitted rather than the hint to clean up the own list.
    if (model::blacklisted(db, to, me)) fail(code::kNotPermitted, "This user does not accept requests from you");
    if (model::blacklisted(db, me, to)) fail(code::kConflict, "Remove this user from the black list first");
    // Public accounts leave here, after the black list checks but before any friend state is read,
    // so the rules for requests and verification below do not apply to them.
    if (isPublicAccount(db, to)) return followPublicAccount(call, to, fromAddType);
    const auto mine = statusOf(db, me, to);
    const auto theirs = statusOf(db, to, me);
    // Comparing an optional with a number is false when it is empty, so a missing row falls
    // through to the steps below without a separate test.
    if (mine == 2) return kFriendsNow;
    // A waiting request from the other side is consent enough, so this comes before the
    // verification setting is read. The 0 passed for their row is not stored, because that row
    // exists and keeps its own fromAddType.
    if (theirs == 1) {
        setStatus(call, me, to, 2, fromAddType);
        setStatus(call, to, me, 2, 0);
        return kAcceptedRequest;
    }
    // It is the setting of the user being added that decides. A user without a stored value counts
    // as 1, so a request is needed.
    const bool verifies = model::settingsOf(db, to).value("friendsVerify", 1) != 0;
    if (!verifies) {
        setStatus(call, me, to, 2, fromAddType);
        setStatus(call, to, me, 2, 0);
        return kFriendsNow;
    }
    // Tested only after the verification setting: if the other user has switched verification off
    // since the request was sent, asking again makes the two friends instead of answering that it
    // still waits.
    if (mine == 1) return kStillWaiting;
    setStatus(call, me, to, 1, fromAddType);
    return kRequestSent;
}

nlohmann::json attentionAdd(ApiCall& call) {
    const int64_t to = call.id("toUserId");
    const int64_t fromAddType = call.optionalInteger("fromAddType", 0, 100).value_or(0);
    return {{"type", addAttention(call, to, fromAddType)}, {"toUserId", to}};
}

nlohmann::json attentionBatchAdd(ApiCall& call) {
    const auto ids = call.idList("toUserIds");
    nlohmann::json results = nlohmann::json::array();
    // The set drops repeated ids, which would otherwise report a second, different type for the
    // same user, and it sorts them, so results come in ascending id order and not in the order
    // sent. An id that fails ends the call; there is no error entry per user.
    for (int64_t to : std::set<int64_t>(ids.begin(), ids.end()))
        results.push_back({{"toUserId", to}, {"type", addAttention(call, to, 0)}});
    return results;
}

// Takes back only the caller's side. If both rows said 2, the caller's is deleted and the other
// falls to 1, so the other user is left as a follower. Should the caller add them again,
// addAttention finds that 1 and makes them friends at once.
nlohmann::json attentionDelete(ApiCall& call) {
    auto& db = call.db();
    const int64_t to = call.id("toUserId");
    if (!statusOf(db, call.userId, to)) fail(code::kNotFound, "This user is not followed");
    model::exec(db, "DELETE FROM friends WHERE userId = ? AND toUserId = ?", call.userId, to);
    // Status 2 must stand in both rows or in neither, so the remaining row has to be lowered. A
    // row already at 1 needs no change.
    if (statusOf(db, to, call.userId) == 2)
        model::exec(db, "UPDATE friends SET status = 1, modifyTime = ? WHERE userId = ? AND toUserId = ?",
                    call.nowSeconds(), to, call.userId);
    return nullptr;
}

// Membership rows name a label but not its owner, hence the subquery: without it the member would
// vanish from the labels of other users too.
void dropFromLabels(platform::Database& db, int64_t owner, int64_t member) {
    model::exec(db,
                "DELETE FROM label_members WHERE toUserId = ? AND groupId IN "
                "(SELECT groupId FROM labels WHERE userId = ?)",
                member, owner);
}

// Removes both sides, unlike attentionDelete. One row in either direction is enough, so this also
// clears a request that the caller received and never answered.
nlohmann::json friendDelete(ApiCall& call) {
    auto& db = call.db();
    const int64_t to = call.id("toUserId");
    if (!statusOf(db, call.userId, to) && !statusOf(db, to, call.userId))
        fail(code::kNotFound, "This user is not a contact");
    model::exec(db, "DELETE FROM friends WHERE (userId = ? AND toUserId = ?) OR (userId = ? AND toUserId = ?)",
                call.userId, to, to, call.userId);
    // Each of the two may have the other in labels of their own, so the clean-up runs once for
    // each owner.
    dropFromLabels(db, call.userId, to);
    dropFromLabels(db, to, call.userId);
    return nullptr;
}

// Leaves the friends rows alone: attentionList hides a listed user and addAttention refuses them,
// and once the entry is removed the old relation shows again. Adding a user who is already listed
// is no error and keeps the existing entry.
nlohmann::json blacklistAdd(ApiCall& call) {
    const int64_t to = call.id("toUserId");
    if (to == call.userId) failBadField("toUserId", "is the user's own id");
    model::requireUser(call.db(), to);
    model::exec(call.db(), "INSERT OR IGNORE INTO blacklist (userId, toUserId, createTime) VALUES (?, ?, ?)",
                call.userId, to, call.nowSeconds());
    return nullptr;
}

nlohmann::json blacklistDelete(ApiCall& call) {
    const int64_t to = call.id("toUserId");
    model::exec(call.db(), "DELETE FROM blacklist WHERE userId = ? AND toUserId = ?", call.userId, to);
    // changes() reports on the latest statement, so nothing may run between the DELETE and this
    // test.
    if (call.db().changes() == 0) fail(code::kNotFound, "This user is not on the black list");
    return nullptr;
}

nlohmann::json blacklistList(ApiCall& call) {
    auto& db = call.db();
    const int64_t size = call.pageSize(100);
    // Ordering by toUserId as well settles equal creation times, so pages neither overlap nor skip
    // entries while the list is unchanged. The offset is page index times size: index 2 with size
    // 50 skips 100 rows.
    auto rs = model::query(db,
                           "SELECT b.toUserId, b.createTime, u.nickname, u.userType FROM blacklist b "
                           "JOIN users u ON u.userId = b.toUserId WHERE b.userId = ? "
                           "ORDER BY b.createTime, b.toUserId LIMIT ? OFFSET ?",
                           call.userId, size, call.pageIndex() * size);
    nlohmann::json list = nlohmann::json::array();
    while (rs.next())
        list.push_back({{"userId", call.userId},
                        {"toUserId", rs.int64ForColumn(0)},
                        {"createTime", rs.int64ForColumn(1)},
                        {"toNickname", rs.stringForColumn(2)},
                        {"toUserType", rs.int64ForColumn(3)},
                        {"status", -1},
                        {"blacklist", 1}});
    rs.close();
    // The opposite direction of the list itself: 1 if the listed user has the caller on their own
    // black list. It runs after the result set is closed, because it issues a query for each
    // entry.
    for (auto& item : list)
        item["isBeenBlack"] = model::blacklisted(db, item["toUserId"].get<int64_t>(), call.userId) ? 1 : 0;
    return list;
}

nlohmann::json attentionList(ApiCall& call) {
    auto& db = call.db();
    // Naming a user is optional, but only the caller's own id is accepted.
    if (auto asked = call.optionalInteger("userId", 1); asked && *asked != call.userId)
        fail(code::kNotPermitted, "Only the own contacts can be listed");
    const int64_t size = call.pageSize(100);
    // Returns followed users and friends alike; status tells them apart. The caller's id is bound
    // twice, for the rows and for the black list subquery. Filtering there rather than in the loop
    // keeps pages full, and is why "blacklist" can be a constant 0 below.
    auto rs = model::query(db,
                           "SELECT f.*, u.nickname AS toNickname, u.userType AS toUserType FROM friends f "
                           "JOIN users u ON u.userId = f.toUserId WHERE f.userId = ? AND f.toUserId NOT IN "
                           "(SELECT toUserId FROM blacklist WHERE userId = ?) "
                           "ORDER BY f.createTime, f.toUserId LIMIT ? OFFSET ?",
                           call.userId, call.userId, size, call.pageIndex() * size);
    nlohmann::json list = nlohmann::json::array();
    while (rs.next())
        list.push_back({{"userId", call.userId},
                        {"toUserId", rs.int64ForColumn("toUserId")},
                        {"toNickname", rs.stringForColumn("toNickname")},
                        {"toUserType", rs.int64ForColumn("toUserType")},
                        {"status", rs.int64ForColumn("status")},
                        {"remarkName", rs.stringForColumn("remarkName")},
                        {"describe", rs.stringForColumn("describe")},
                        {"chatRecordTimeOut", rs.stringForColumn("chatRecordTimeOut")},
                        {"offlineNoPushMsg", rs.int64ForColumn("offlineNoPushMsg")},
                        {"fromAddType", rs.int64ForColumn("fromAddType")},
                        {"createTime", rs.int64ForColumn("createTime")},
                        {"blacklist", 0},
                        {"companyId", 0},
                        {"talkTime", 0}});
    rs.close();
    for (auto& item : list)
        item["isBeenBlack"] = model::blacklisted(db, item["toUserId"].get<int64_t>(), call.userId) ? 1 : 0;
    return list;
}

// Needs the caller's own row, of whatever status; someone who merely follows the caller does not
// count. Without this check the UPDATE statements that follow it would match no row and still
// report success.
void requireContact(ApiCall& call, int64_t to) {
    if (!statusOf(call.db(), call.userId, to)) fail(code::kNotFound, "This user is not a contact");
}

nlohmann::json remark(ApiCall& call) {
    const int64_t to = call.id("toUserId");
    requireContact(call, to);
    const auto name = call.field("remarkName");
    const auto describe = call.field("describe");
    // Presence decides, not content: an absent field leaves its column untouched, while one sent
    // empty clears it. Both fields are handled independently, so either can be changed alone.
    if (name) {
        const std::string value = call.optionalText("remarkName", 64).value_or("");
        model::exec(call.db(), "UPDATE friends SET remarkName = ? WHERE userId = ? AND toUserId = ?", value,
                    call.userId, to);
    }
    if (describe) {
        const std::string value = call.optionalText("describe", 1024).value_or("");
        model::exec(call.db(), "UPDATE friends SET describe = ? WHERE userId = ? AND toUserId = ?", value,
                    call.userId, to);
    }
    return nullptr;
}

nlohmann::json friendUpdate(ApiCall& call) {
    const int64_t to = call.id("toUserId");
    const auto days = call.optionalNumber("chatRecordTimeOut");
    if (!days) failBadField("chatRecordTimeOut", "is missing");
    // Fractions of a day pass, so 0.5 is accepted, while -0.5 is refused because -1 is the only
    // negative value allowed.
    if (*days < 0 && *days != -1) failBadField("chatRecordTimeOut", "must be -1 or a number of days");
    requireContact(call, to);
    // Stores the text as it was sent, not the parsed number, which serves only to check it;
    // attentionList gives the column back as a string.
    model::exec(call.db(), "UPDATE friends SET chatRecordTimeOut = ? WHERE userId = ? AND toUserId = ?",
                *call.field("chatRecordTimeOut"), call.userId, to);
    return nullptr;
}

nlohmann::json offlineNoPush(ApiCall& call) {
    if (auto asked = call.optionalInteger("userId", 1); asked && *asked != call.userId)
        fail(code::kNotPermitted, "Only the own settings can be changed");
    const int64_t to = call.id("toUserId");
    const auto flag = call.optionalFlag("offlineNoPushMsg");
    // False is a real setting here, so a missing flag must be told apart from it and is refused.
    if (!flag) failBadField("offlineNoPushMsg", "is missing");
    requireContact(call, to);
    model::exec(call.db(), "UPDATE friends SET offlineNoPushMsg = ? WHERE userId = ? AND toUserId = ?",
                *flag ? 1 : 0, call.userId, to);
    return nullptr;
}

// ---- labels -------------------------------------------------------------------

nlohmann::json labelObject(platform::Database& db, const std::string& groupId) {
    // Looks the label up by id alone, without checking its owner. Callers must pass an id that
    // they have already tied to the user, through ownLabel, a query by userId or their own insert.
    auto rs = model::query(db, "SELECT userId, groupName, createTime FROM labels WHERE groupId = ?", groupId);
    if (!rs.next()) fail(code::kNotFound, "No such label");
    nlohmann::json label = {{"groupId", groupId},
                            {"userId", rs.int64ForColumn(0)},
                            {"groupName", rs.stringForColumn(1)},
                            {"createTime", rs.int64ForColumn(2)}};
    rs.close();
    nlohmann::json members = nlohmann::json::array();
    auto ms = model::query(db, "SELECT toUserId FROM label_members WHERE groupId = ? ORDER BY toUserId", groupId);
    while (ms.next()) members.push_back(ms.int64ForColumn(0));
    label["userIdList"] = members;
    return label;
}

// The ownership check for the label calls. An unknown id and another user's label give the same
// answer, and the statements that use the returned id later filter by groupId alone.
std::string ownLabel(ApiCall& call) {
    const std::string groupId = call.text("groupId", 64);
    auto rs = model::query(call.db(), "SELECT 1 FROM labels WHERE groupId = ? AND userId = ?", groupId,
                           call.userId);
    if (!rs.next()) fail(code::kNotFound, "No such label");
    return groupId;
}

// No other label of the user has that name (`self`, a label being
// renamed, may keep its own).
void requireFreeLabelName(ApiCall& call, const std::string& name, const std::string& self = std::string()) {
    auto rs = model::query(call.db(), "SELECT 1 FROM labels WHERE userId = ? AND groupName = ? AND groupId <> ?",
                           call.userId, name, self);
    if (rs.next()) fail(code::kConflict, "A label of that name exists");
}

nlohmann::json labelList(ApiCall& call) {
    std::vector<std::string> ids;
    auto rs = model::query(call.db(), "SELECT groupId FROM labels WHERE userId = ? ORDER BY createTime, groupId",
                           call.userId);
    while (rs.next()) ids.push_back(rs.stringForColumn(0));
    nlohmann::json list = nlohmann::json::array();
    // The ids are gathered first because labelObject runs two queries of its own for each label.
    for (const auto& id : ids) list.push_back(labelObject(call.db(), id));
    return list;
}

nlohmann::json labelAdd(ApiCall& call) {
    const std::string name = call.text("groupName", 64);
    requireFreeLabelName(call, name);
    const std::string groupId = model::randomHex(12);
    model::exec(call.db(), "INSERT INTO labels (groupId, userId, groupName, createTime) VALUES (?, ?, ?, ?)",
                groupId, call.userId, name, call.nowSeconds());
    return labelObject(call.db(), groupId);
}

nlohmann::json labelUpdate(ApiCall& call) {
    const std::string groupId = ownLabel(call);
    const std::string name = call.text("groupName", 64);
    // Passing the label's own id lets it be saved again under its present name without conflicting
    // with itself.
    requireFreeLabelName(call, name, groupId);
    model::exec(call.db(), "UPDATE labels SET groupName = ? WHERE groupId = ?", name, groupId);
    return labelObject(call.db(), groupId);
}

nlohmann::json labelDelete(ApiCall& call) {
    const std::string groupId = ownLabel(call);
    model::exec(call.db(), "DELETE FROM label_members WHERE groupId = ?", groupId);
    model::exec(call.db(), "DELETE FROM labels WHERE groupId = ?", groupId);
    return nullptr;
}

// Replaces the whole member list; a missing or empty userIdListStr empties the label. The users
// must exist but need not be contacts.
nlohmann::json labelSetMembers(ApiCall& call) {
    const std::string groupId = ownLabel(call);
    std::vector<int64_t> ids;
    if (const auto list = call.field("userIdListStr"); list && !list->empty()) ids = call.idList("userIdListStr");
    // All ids are checked before the DELETE, so an unknown user leaves the old members in place.
    for (int64_t id : ids) model::requireUser(call.db(), id);
    model::exec(call.db(), "DELETE FROM label_members WHERE groupId = ?", groupId);
    for (int64_t id : ids)
        model::exec(call.db(), "INSERT OR IGNORE INTO label_members (groupId, toUserId) VALUES (?, ?)", groupId, id);
    return labelObject(call.db(), groupId);
}

// The counterpart of labelSetMembers: sets which of the caller's labels hold one user. Labels not
// named lose the user, and a missing or empty groupIdStr takes the user out of all of them.
nlohmann::json labelSetForFriend(ApiCall& call) {
    auto& db = call.db();
    const int64_t to = call.id("toUserId");
    model::requireUser(db, to);
    std::vector<std::string> groupIds;
    if (const auto list = call.field("groupIdStr"); list && !list->empty()) {
        std::string text = call.text("groupIdStr", 16 * 1024);
        // The client sends the ids bare, or inside square brackets after it
        // created labels on the way.
        if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
        std::size_t start = 0;
        // For "a,b" the pieces start at 0 and 2, then start becomes 4, past the size of 3, and the
        // loop ends. The comparison with <= keeps an empty piece after a trailing comma, which
        // then goes through the label check like the others.
        while (start <= text.size()) {
            std::size_t end = text.find(',', start);
            if (end == std::string::npos) end = text.size();
            groupIds.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }
    // Every label is checked before dropFromLabels runs, so one foreign id changes nothing.
    for (const auto& id : groupIds) {
        auto rs = model::query(db, "SELECT 1 FROM labels WHERE groupId = ? AND userId = ?", id, call.userId);
        if (!rs.next()) failBadField("groupIdStr", "names a label that is not the user's");
    }
    dropFromLabels(db, call.userId, to);
    for (const auto& id : groupIds)
        model::exec(db, "INSERT OR IGNORE INTO label_members (groupId, toUserId) VALUES (?, ?)", id, to);
    return nullptr;
}

} // namespace

// All entries ask for Access::Token, since the handlers take call.userId as the acting user and
// limit their changes by it.
void addFriendEndpoints(EndpointTable& table) {
    table["friends/attention/add"] = {Access::Token, attentionAdd};
    table["friends/attention/batchAdd"] = {Access::Token, attentionBatchAdd};
    table["friends/attention/delete"] = {Access::Token, attentionDelete};
    table["friends/attention/list"] = {Access::Token, attentionList};
    table["friends/delete"] = {Access::Token, friendDelete};
    table["friends/blacklist/add"] = {Access::Token, blacklistAdd};
    table["friends/blacklist/delete"] = {Access::Token, blacklistDelete};
    table["friends/blacklist"] = {Access::Token, blacklistList};
    table["friends/remark"] = {Access::Token, remark};
    table["friends/update"] = {Access::Token, friendUpdate};
    table["friends/update/OfflineNoPushMsg"] = {Access::Token, offlineNoPush};
    table["friendGroup/list"] = {Access::Token, labelList};
    table["friendGroup/add"] = {Access::Token, labelAdd};
    table["friendGroup/update"] = {Access::Token, labelUpdate};
    table["friendGroup/delete"] = {Access::Token, labelDelete};
    table["friendGroup/updateGroupUserList"] = {Access::Token, labelSetMembers};
    table["friendGroup/updateFriend"] = {Access::Token, labelSetForFriend};
}

} // namespace devserver

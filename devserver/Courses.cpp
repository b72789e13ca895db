// Courses ("user/course/..."): series of chat messages a user saved under a
// name, to read again or replay later. A course names its messages by id;
// their bodies come from the message archive (the history table the XMPP
// server's feed fills), and only messages the user sent, received, or saw
// in a room he is a member of may be saved. Every course is its owner's
// alone: another user's course is not found. The table is courses
// (Service.cpp).

#include "ApiCall.h"
#include "Model.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace devserver {

namespace {

// These two limits also size the raw field in messageIdList: 1000 * (64 + 1) = 65000, which holds
// 1000 ids of full length with a comma each. Raising either one raises that bound too.
constexpr std::size_t kCourseMaxMessages = 1000;
constexpr std::size_t kCourseMessageIdBytes = 64;
constexpr std::size_t kCourseNameBytes = 120;
constexpr std::size_t kCourseIdBytes = 12;

// "m1,m2,...": each id once, in the order given.
std::vector<std::string> messageIdList(ApiCall& call, std::string_view name) {
    const std::string text = call.text(name, kCourseMaxMessages * (kCourseMessageIdBytes + 1));
    std::vector<std::string> ids;
    std::set<std::string> seen;
    std::size_t start = 0;
    // With <=, an empty text or one ending in a comma gets a last pass at start == size, where
    // substr yields an empty id that is skipped. The loop ends because start then becomes size +
    // 1.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string id = text.substr(start, end - start);
        start = end + 1;
        if (id.empty()) continue;
        if (id.size() > kCourseMessageIdBytes) failBadField(name, "holds an id that is too long");
        // The set answers whether an id was seen and the vector keeps the order, so "m2,m1,,m2"
        // gives m2, m1.
        if (seen.insert(id).second) ids.push_back(id);
    }
    // Reached by an empty field and also by one of commas alone, since empty pieces are skipped
    // above.
    if (ids.empty()) failBadField(name, "names no message");
    // Counted after duplicates are dropped. The length bound alone does not ensure this: 5000
    // distinct ids of 4 characters take only about 25000 characters.
    if (ids.size() > kCourseMaxMessages) failBadField(name, "names too many messages");
    return ids;
}

// Fails unless every message is one the user took part in.
void requireOwnMessages(ApiCall& call, const std::vector<std::string>& ids, std::string_view field) {
    for (const auto& id : ids) {
        // One query per id, stopping at the first that fails. The roomJid <> '' condition keeps a
        // message without a room from matching a rooms row whose jid is empty.
        auto rs = model::query(call.db(),
                               "SELECT 1 FROM history h WHERE h.messageId = ? AND (h.fromUserId = ? OR h.toUserId = ? "
                               "OR EXISTS (SELECT 1 FROM rooms r JOIN room_members m ON m.roomId = r.id "
                               "WHERE r.jid = h.roomJid AND h.roomJid <> '' AND m.userId = ?))",
                               id, call.userId, call.userId, call.userId);
        // An id the archive does not hold finds no row either, so it gets this same answer as
        // someone else's message.
        if (!rs.next()) failBadField(field, "names a message that is not the user's");
    }
}

// Shared by add and update, so a course can't be renamed to an empty name either.
std::string requiredCourseName(ApiCall& call) {
    const std::string name = call.text("courseName", kCourseNameBytes);
    if (name.empty()) failBadField("courseName", "is empty");
    return name;
}

// Reads back the JSON array that courseAdd and courseUpdate write with dump(). A value that is not
// an array gives an empty list, and entries that are not strings are skipped.
std::vector<std::string> storedIds(const std::string& text) {
    std::vector<std::string> ids;
    const auto list = parseOutsideJson(text, "course message ids");
    if (list.is_array())
        for (const auto& id : list)
            if (id.is_string()) ids.push_back(id.get<std::string>());
    return ids;
}

// The result set must already stand on a row, so callers call next() first. The messageIds column
// holds JSON text, but the reply carries a real array.
nlohmann::json courseObject(platform::ResultSet& rs) {
    return {{"courseId", rs.stringForColumn("courseId")},
            {"userId", rs.int64ForColumn("userId")},
            {"courseName", rs.stringForColumn("courseName")},
            {"messageIds", storedIds(rs.stringForColumn("messageIds"))},
            {"roomJid", rs.stringForColumn("roomJid")},
            {"createTime", rs.int64ForColumn("createTime")},
            {"updateTime", rs.int64ForColumn("updateTime")}};
}

// The caller's course of "courseId"; another user's is not found.
nlohmann::json requireCourse(ApiCall& call) {
    const std::string courseId = call.text("courseId", 64);
    // The owner is part of the lookup. courseUpdate and courseDelete rely on that: their own
    // statements name the course by courseId alone, so they must come after this check.
    auto rs = model::query(call.db(), "SELECT * FROM courses WHERE courseId = ? AND userId = ?", courseId, call.userId);
    if (!rs.next()) fail(code::kNotFound, "No such course");
    return courseObject(rs);
}

// Every field is checked before the INSERT, so a refused request leaves no row behind.
nlohmann::json courseAdd(ApiCall& call) {
    const auto ids = messageIdList(call, "messageIds");
    requireOwnMessages(call, ids, "messageIds");
    const std::string name = requiredCourseName(call);
    const std::string roomJid = call.optionalText("roomJid", 64).value_or("");
    const std::string courseId = model::randomHex(kCourseIdBytes);
    model::exec(call.db(),
                "INSERT INTO courses (courseId, userId, courseName, messageIds, roomJid, createTime, updateTime) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
                std::vector<platform::SqlValue>{courseId, call.userId, name, nlohmann::json(ids).dump(), roomJid,
                                                call.nowSeconds(), call.nowSeconds()});
    // Read back from the table so that the reply has the same shape as the entries of courseList.
    auto rs = model::query(call.db(), "SELECT * FROM courses WHERE courseId = ?", courseId);
    rs.next();
    return courseObject(rs);
}

nlohmann::json courseList(ApiCall& call) {
    // The field is optional; a different user's id is refused rather than ignored.
    if (call.has("userId") && call.integer("userId") != call.userId)
        fail(code::kNotPermitted, "Courses are their owner's");
    // rowid settles the order of courses that share a createTime.
    auto rs = model::query(call.db(), "SELECT * FROM courses WHERE userId = ? ORDER BY createTime, rowid", call.userId);
    nlohmann::json list = nlohmann::json::array();
    while (rs.next()) list.push_back(courseObject(rs));
    return list;
}

// Returns the messages, not the course object: an array of id and stored body, in the order the
// course lists them, because each id is looked up in turn.
nlohmann::json courseGet(ApiCall& call) {
    const auto course = requireCourse(call);
    nlohmann::json items = nlohmann::json::array();
    for (const auto& id : course["messageIds"]) {
        auto rs = model::query(call.db(), "SELECT body FROM history WHERE messageId = ?", id.get<std::string>());
        // A message the archive no longer holds is left out.
        if (rs.next()) items.push_back({{"messageId", id}, {"message", rs.stringForColumn(0)}});
    }
    return items;
}

// The fields are optional and combine in a fixed order: messageIds replaces the list, then
// courseMessageId is taken out of the result. With a,b stored, messageIds "b,c" and
// courseMessageId "b" leave c.
nlohmann::json courseUpdate(ApiCall& call) {
    auto course = requireCourse(call);
    const std::string courseId = course["courseId"];
    std::vector<std::string> ids = course["messageIds"].get<std::vector<std::string>>();
    if (call.has("messageIds")) {
        ids = messageIdList(call, "messageIds");
        requireOwnMessages(call, ids, "messageIds");
    }
    if (call.has("courseMessageId")) {
        const std::string gone = call.text("courseMessageId", kCourseMessageIdBytes);
        // An id that is not in the list changes nothing; the others keep their order.
        std::erase(ids, gone);
    }
    // The name is checked before this UPDATE runs, and the ids were checked above, so a bad field
    // fails the call with nothing written.
    if (call.has("courseName"))
        model::exec(call.db(), "UPDATE courses SET courseName = ? WHERE courseId = ?", requiredCourseName(call), courseId);
    // Runs even when only the name was given: the ids are written back and updateTime moves on.
    model::exec(call.db(), "UPDATE courses SET messageIds = ?, updateTime = ? WHERE courseId = ?",
                nlohmann::json(ids).dump(), call.nowSeconds(), courseId);
    return requireCourse(call);
}

nlohmann::json courseDelete(ApiCall& call) {
    // Makes a missing course fail as not found; the DELETE alone would match no row and still
    // report success.
    const auto course = requireCourse(call);
    model::exec(call.db(), "DELETE FROM courses WHERE courseId = ?", course["courseId"].get<std::string>());
    return nullptr;
}

} // namespace

// Every handler works from call.userId, the identity that Access::Token is asked for here.
void addCourseEndpoints(EndpointTable& table) {
    table["user/course/add"] = {Access::Token, courseAdd};
    table["user/course/list"] = {Access::Token, courseList};
    table["user/course/get"] = {Access::Token, courseGet};
    table["user/course/update"] = {Access::Token, courseUpdate};
    table["user/course/delete"] = {Access::Token, courseDelete};
}

} // namespace devserver

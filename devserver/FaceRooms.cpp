// Face-to-face groups ("room/location/..."): people standing together type
// the same four-digit code, and the server puts them in one group.
//
// A query with "isQuery" 0 files the user as waiting in the face-to-face
// room of that code near the position sent: one made within the last
// kFaceWindowSeconds (by anyone's query) within kFaceRadiusMetres, or a new
// one under a fresh room JID. A user new to a room makes the server send
// 933 to the others waiting there, whose clients then ask again with
// "isQuery" 1, which only reads the room the user waits in. Queries are
// limited per user (kMaxQueriesPerMinute).
//
// Joining turns the face-to-face room into a group: the first to join
// makes it (its owner, "userId" of the reply) and its chat room on the XMPP
// server; who joins later becomes a member, the room hearing 907. Exit
// takes the user off the waiting list (a room nobody waits in and nobody
// joined goes). The tables are face_rooms and face_room_waiting (Service.cpp).

#include "ApiCall.h"
#include "Model.h"
#include "RoomMessages.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

namespace {

constexpr int kFaceToFace = 933;
constexpr int kFaceMemberAdded = 907;
constexpr int64_t kFaceOwner = 1;
constexpr int64_t kFaceMember = 3;
constexpr std::size_t kFaceCodeLength = 4;
constexpr double kFaceRadiusMetres = 1000;
constexpr int64_t kFaceWindowSeconds = 600;
constexpr int64_t kMaxQueriesPerMinute = 30;
constexpr double kFaceEarthRadiusMetres = 6371000;
// The room JID of a new face-to-face room: 16 random bytes, 32 hex digits.
constexpr std::size_t kFaceJidBytes = 16;
constexpr std::size_t kFaceRoomIdBytes = 12;

double faceDistanceMetres(double lat1, double lon1, double lat2, double lon2) {
    constexpr double rad = 3.14159265358979323846 / 180;
    const double dLat = (lat2 - lat1) * rad;
    const double dLon = (lon2 - lon1) * rad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kFaceEarthRadiusMetres * std::asin(std::min(1.0, std::sqrt(a)));
}

std::string requireFaceCode(ApiCall& call) {
    const std::string code = call.text("password", 16);
    if (code.size() != kFaceCodeLength ||
        !std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        failBadField("password", "must be four digits");
    return code;
}

double faceCoordinate(ApiCall& call, std::string_view name, double limit) {
    const auto value = call.optionalNumber(name);
    if (!value || !std::isfinite(*value) || std::fabs(*value) > limit) failBadField(name, "is no position");
    return *value;
}

void limitQueries(ApiCall& call) {
    auto& db = call.db();
    model::exec(db, "DELETE FROM face_room_queries WHERE time < ?", call.now - 60);
    auto rs = model::query(db, "SELECT COUNT(*) FROM face_room_queries WHERE userId = ?", call.userId);
    const int64_t recent = rs.next() ? rs.int64ForColumn(0) : 0;
    rs.close();
    if (recent >= kMaxQueriesPerMinute) fail(code::kTooManyAttempts, "Too many queries; try again in a minute");
    model::exec(db, "INSERT INTO face_room_queries (userId, time) VALUES (?, ?)", call.userId, call.now);
}

// The face-to-face room of that code near the position, made lately.
std::optional<std::string> nearbyRoom(ApiCall& call, const std::string& code, double latitude, double longitude) {
    auto rs = model::query(call.db(),
                           "SELECT jid, latitude, longitude FROM face_rooms WHERE password = ? AND updateTime >= ?",
                           code, call.nowSeconds() - kFaceWindowSeconds);
    std::optional<std::string> nearest;
    double best = kFaceRadiusMetres;
    while (rs.next()) {
        const double d = faceDistanceMetres(latitude, longitude, rs.doubleForColumn(1), rs.doubleForColumn(2));
        if (d <= best) {
            best = d;
            nearest = rs.stringForColumn(0);
        }
    }
    return nearest;
}

// The face-to-face room the user waits in (with that code, when given).
std::optional<std::string> waitingRoom(ApiCall& call, const std::optional<std::string>& code) {
    auto rs = model::query(call.db(),
                           "SELECT f.jid FROM face_rooms f JOIN face_room_waiting w ON w.jid = f.jid "
                           "WHERE w.userId = ? AND (? = '' OR f.password = ?) ORDER BY w.time DESC LIMIT 1",
                           call.userId, code.value_or(""), code.value_or(""));
    if (!rs.next()) return std::nullopt;
    return rs.stringForColumn(0);
}

std::vector<int64_t> faceWaitingIn(platform::Database& db, const std::string& jid) {
    auto rs = model::query(db, "SELECT userId FROM face_room_waiting WHERE jid = ? ORDER BY time, rowid", jid);
    std::vector<int64_t> ids;
    while (rs.next()) ids.push_back(rs.int64ForColumn(0));
    return ids;
}

nlohmann::json faceAnswerOf(platform::Database& db, const std::string& jid) {
    nlohmann::json members = nlohmann::json::array();
    auto rs = model::query(db, "SELECT userId, nickname FROM face_room_waiting WHERE jid = ? ORDER BY time, rowid", jid);
    while (rs.next()) members.push_back({{"userId", rs.int64ForColumn(0)}, {"nickname", rs.stringForColumn(1)}});
    return {{"jid", jid}, {"members", members}};
}

nlohmann::json locationQuery(ApiCall& call) {
    auto& db = call.db();
    limitQueries(call);
    const bool refresh = call.optionalInteger("isQuery", 0, 1).value_or(0) == 1;
    if (refresh) {
        const auto code = call.has("password") && !call.field("password")->empty()
                              ? std::optional<std::string>(requireFaceCode(call))
                              : std::nullopt;
        const auto jid = waitingRoom(call, code);
        if (!jid) fail(code::kNotFound, "You are in no face-to-face group");
        return faceAnswerOf(db, *jid);
    }
    const std::string code = requireFaceCode(call);
    const double latitude = faceCoordinate(call, "latitude", 90);
    const double longitude = faceCoordinate(call, "longitude", 180);
    std::string jid;
    if (auto near = nearbyRoom(call, code, latitude, longitude)) {
        jid = *near;
        model::exec(db, "UPDATE face_rooms SET updateTime = ? WHERE jid = ?", call.nowSeconds(), jid);
    } else {
        jid = model::randomHex(kFaceJidBytes);
        model::exec(db,
                    "INSERT INTO face_rooms (jid, password, latitude, longitude, userId, createTime, updateTime) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?)",
                    std::vector<platform::SqlValue>{jid, code, latitude, longitude, call.userId, call.nowSeconds(),
                                                    call.nowSeconds()});
    }
    // Waiting in one face-to-face room at a time.
    model::exec(db, "DELETE FROM face_room_waiting WHERE userId = ? AND jid <> ?", call.userId, jid);
    auto known = model::query(db, "SELECT 1 FROM face_room_waiting WHERE jid = ? AND userId = ?", jid, call.userId);
    const bool isNew = !known.next();
    known.close();
    if (isNew) {
        const auto others = faceWaitingIn(db, jid);
        model::exec(db, "INSERT INTO face_room_waiting (jid, userId, nickname, time) VALUES (?, ?, ?, ?)", jid,
                    call.userId, model::nicknameOf(db, call.userId), call.now);
        if (!others.empty()) {
            const RoomMessageParties parties{jid, "", call.userId, model::nicknameOf(db, call.userId), 0, ""};
            RoomMessage message;
            message.alsoTo = others;
            message.body = roomMessageBody(kFaceToFace, parties, "", call.now);
            const Options& options = call.options();
            call.afterCommit([&options, message = std::move(message)] { sendRoomMessages(options, {message}); });
        }
    }
    return faceAnswerOf(db, jid);
}

// The group of a face-to-face room, as the client stores it: its ids, name,
// owner and switches.
nlohmann::json faceGroupOf(platform::Database& db, const std::string& roomId) {
    auto rs = model::query(db, "SELECT jid, name, userId, switches, createTime FROM rooms WHERE id = ?", roomId);
    if (!rs.next()) fail(code::kNotFound, "No such room");
    const int64_t owner = rs.int64ForColumn(2);
    nlohmann::json group = {{"id", roomId},
                            {"roomId", roomId},
                            {"jid", rs.stringForColumn(0)},
                            {"name", rs.stringForColumn(1)},
                            {"desc", ""},
                            {"userId", owner},
                            {"createTime", rs.int64ForColumn(4)}};
    // Only the switches this file sets; the rest keep the rooms' defaults.
    const auto switches = parseOutsideJson(rs.stringForColumn(3), "room switches");
    rs.close();
    group["nickname"] = model::nicknameOf(db, owner);
    if (switches.is_object())
        for (auto it = switches.begin(); it != switches.end(); ++it) group[it.key()] = it.value();
    nlohmann::json members = nlohmann::json::array();
    auto ms = model::query(db, "SELECT userId, nickname, role, createTime FROM room_members WHERE roomId = ?", roomId);
    while (ms.next())
        members.push_back({{"userId", ms.int64ForColumn(0)},
                           {"nickname", ms.stringForColumn(1)},
                           {"role", ms.int64ForColumn(2)},
                           {"createTime", ms.int64ForColumn(3)}});
    group["userSize"] = members.size();
    group["members"] = std::move(members);
    return group;
}

// The switches of a face-to-face group: everyone may do everything, the
// members are shown, nobody is verified.
const nlohmann::json& faceSwitches() {
    static const nlohmann::json switches = {{"showRead", 0},        {"isLook", 0},           {"isNeedVerify", 0},
                                            {"showMember", 1},      {"allowSendCard", 1},    {"allowInviteFriend", 1},
                                            {"allowUploadFile", 1}, {"allowConference", 1},  {"allowSpeakCourse", 1}};
    return switches;
}

// The group's name: the names of those waiting when it was made.
std::string faceGroupName(platform::Database& db, const std::string& jid) {
    auto rs = model::query(db, "SELECT nickname FROM face_room_waiting WHERE jid = ? ORDER BY time, rowid", jid);
    std::string name;
    while (rs.next()) name += (name.empty() ? "" : "、") + rs.stringForColumn(0);
    return name;
}

nlohmann::json locationJoin(ApiCall& call) {
    auto& db = call.db();
    const std::string jid = call.text("jid", 64);
    auto rs = model::query(db,
                           "SELECT f.roomId FROM face_rooms f JOIN face_room_waiting w ON w.jid = f.jid "
                           "WHERE f.jid = ? AND w.userId = ?",
                           jid, call.userId);
    if (!rs.next()) fail(code::kNotPermitted, "Type the group's code first");
    std::string roomId = rs.stringForColumn(0);
    rs.close();
    const Options& options = call.options();
    const std::string me = model::nicknameOf(db, call.userId);
    if (roomId.empty()) {
        roomId = model::randomHex(kFaceRoomIdBytes);
        model::exec(db,
                    "INSERT INTO rooms (id, jid, name, userId, switches, longitude, latitude, createTime, updateTime) "
                    "SELECT ?, jid, ?, ?, ?, longitude, latitude, ?, ? FROM face_rooms WHERE jid = ?",
                    std::vector<platform::SqlValue>{roomId, faceGroupName(db, jid), call.userId, faceSwitches().dump(),
                                                    call.nowSeconds(), call.nowSeconds(), jid});
        model::exec(db, "UPDATE face_rooms SET roomId = ? WHERE jid = ?", roomId, jid);
        model::exec(db,
                    "INSERT INTO room_members (roomId, userId, nickname, role, createTime) VALUES (?, ?, ?, ?, ?)",
                    roomId, call.userId, me, kFaceOwner, call.nowSeconds());
        RoomMessage chatRoom;
        chatRoom.roomJid = jid;
        chatRoom.create = true;
        chatRoom.affiliations[call.userId] = "owner";
        call.afterCommit([&options, chatRoom = std::move(chatRoom)] { sendRoomMessages(options, {chatRoom}); });
        return faceGroupOf(db, roomId);
    }
    auto member = model::query(db, "SELECT 1 FROM room_members WHERE roomId = ? AND userId = ?", roomId, call.userId);
    const bool already = member.next();
    member.close();
    if (!already) {
        model::exec(db,
                    "INSERT INTO room_members (roomId, userId, nickname, role, createTime) VALUES (?, ?, ?, ?, ?)",
                    roomId, call.userId, me, kFaceMember, call.nowSeconds());
        auto group = faceGroupOf(db, roomId);
        const RoomMessageParties parties{jid, roomId, call.userId, me, call.userId, me};
        nlohmann::json body = roomMessageBody(kFaceMemberAdded, parties, group.value("name", ""), call.now);
        body["other"] = faceSwitches().dump();
        RoomMessage added;
        added.roomJid = jid;
        added.alsoTo = {call.userId};
        added.body = std::move(body);
        added.affiliations[call.userId] = "member";
        call.afterCommit([&options, added = std::move(added)] { sendRoomMessages(options, {added}); });
        return group;
    }
    return faceGroupOf(db, roomId);
}

nlohmann::json locationExit(ApiCall& call) {
    auto& db = call.db();
    const auto jid = call.optionalText("jid", 64);
    if (!jid || jid->empty()) return nullptr;
    model::exec(db, "DELETE FROM face_room_waiting WHERE jid = ? AND userId = ?", *jid, call.userId);
    // A room nobody waits in and nobody made a group of goes.
    model::exec(db,
                "DELETE FROM face_rooms WHERE jid = ? AND roomId = '' AND "
                "NOT EXISTS (SELECT 1 FROM face_room_waiting WHERE jid = ?)",
                *jid, *jid);
    return nullptr;
}

} // namespace

void addFaceRoomEndpoints(EndpointTable& table) {
    table["room/location/query"] = {Access::Token, locationQuery};
    table["room/location/join"] = {Access::Token, locationJoin};
    table["room/location/exit"] = {Access::Token, locationExit};
}

} // namespace devserver

// A group's shared files: what its members add ("room/add/share"), the
// list a page at a time, oldest first ("room/share/find"), and deletion
// ("room/share/delete") by the member who added the file, the owner or an
// administrator. Every call is a member's of the room: the server reads the
// membership, never the client's word. A file is shared with an http or
// https address and a plain file name, since members' clients open and
// save it by them. An item: {"shareId", "roomId", "userId" (the uploader),
// "nickname", "name", "size", "type", "url", "time" (seconds)}.

#include "ApiCall.h"
#include "FileSystem.h"
#include "Model.h"
#include "TextUtf8.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace devserver {

// Named: the devserver's families share a unity build's anonymous namespace.
namespace {
namespace roomfiles {

constexpr int64_t kOwner = 1;
constexpr int64_t kAdmin = 2;
constexpr int64_t kDefaultPageSize = 12;

void ensureTable(ApiCall& call) {
    model::exec(call.db(), "CREATE TABLE IF NOT EXISTS room_shares ("
                           "shareId INTEGER PRIMARY KEY AUTOINCREMENT, roomId TEXT NOT NULL, "
                           "userId INTEGER NOT NULL, nickname TEXT NOT NULL, name TEXT NOT NULL, "
                           "size INTEGER NOT NULL, type INTEGER NOT NULL, url TEXT NOT NULL, "
                           "time INTEGER NOT NULL)");
}

// The caller's role in the room; refused unless they are a member.
int64_t requireMember(ApiCall& call, const std::string& roomId) {
    auto room = model::query(call.db(), "SELECT 1 FROM rooms WHERE id = ?", roomId);
    if (!room.next()) fail(code::kNotFound, "No such room");
    auto rs = model::query(call.db(), "SELECT role FROM room_members WHERE roomId = ? AND userId = ?", roomId,
                           call.userId);
    if (!rs.next()) fail(code::kNotPermitted, "Only members of the room may do this");
    return rs.int64ForColumn(0);
}

nlohmann::json itemOf(platform::ResultSet& rs) {
    return {{"shareId", std::to_string(rs.int64ForColumn(0))},
            {"roomId", rs.stringForColumn(1)},
            {"userId", rs.int64ForColumn(2)},
            {"nickname", rs.stringForColumn(3)},
            {"name", rs.stringForColumn(4)},
            {"size", rs.int64ForColumn(5)},
            {"type", rs.int64ForColumn(6)},
            {"url", rs.stringForColumn(7)},
            {"time", rs.int64ForColumn(8)}};
}

// "http://" or "https://" (the scheme in any case), a host, and no space
// or control character anywhere.
bool isWebAddress(const std::string& url) {
    const std::string head = platform::asciiLowercase(url.substr(0, 8));
    const size_t hostAt = head.starts_with("http://") ? 7 : head.starts_with("https://") ? 8 : 0;
    if (hostAt == 0 || hostAt >= url.size() || std::string_view("/?#").find(url[hostAt]) != std::string_view::npos)
        return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

constexpr const char* kColumns = "shareId, roomId, userId, nickname, name, size, type, url, time";

nlohmann::json addShare(ApiCall& call) {
    ensureTable(call);
    const std::string roomId = call.text("roomId", 64);
    requireMember(call, roomId);
    if (call.has("userId") && call.id("userId") != call.userId) fail(code::kNotPermitted, "Files are added as oneself");
    const std::string url = call.text("url", 2048);
    const std::string name = call.text("name", 512);
    if (url.empty() || name.empty()) fail(code::kBadParameter, "A shared file needs its address and name");
    if (!isWebAddress(url)) failBadField("url", "must be an http or https address");
    if (!platform::FileSystem::isPlainFileName(name))
        failBadField("name", "must be a plain file name, without \"/\", \"\\\", \"..\" or control characters");
    const int64_t size = call.optionalInteger("size", 0).value_or(0);
    const int64_t type = call.optionalInteger("type", 0, 100).value_or(9);
    model::exec(call.db(),
                "INSERT INTO room_shares (roomId, userId, nickname, name, size, type, url, time) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                roomId, call.userId, model::nicknameOf(call.db(), call.userId), name, size, type, url,
                call.nowSeconds());
    auto rs = model::query(call.db(), std::string("SELECT ") + kColumns + " FROM room_shares WHERE shareId = "
                                                                           "last_insert_rowid()");
    if (!rs.next()) fail(code::kBadRequest, "The file could not be stored");
    return itemOf(rs);
}

nlohmann::json findShares(ApiCall& call) {
    ensureTable(call);
    const std::string roomId = call.text("roomId", 64);
    requireMember(call, roomId);
    const int64_t size = call.pageSize(kDefaultPageSize, 100);
    const int64_t index = call.pageIndex();
    auto rs = model::query(call.db(),
                           std::string("SELECT ") + kColumns +
                               " FROM room_shares WHERE roomId = ? ORDER BY shareId LIMIT ? OFFSET ?",
                           roomId, size, index * size);
    nlohmann::json items = nlohmann::json::array();
    while (rs.next()) items.push_back(itemOf(rs));
    return items;
}

nlohmann::json deleteShare(ApiCall& call) {
    ensureTable(call);
    const std::string roomId = call.text("roomId", 64);
    const int64_t role = requireMember(call, roomId);
    const int64_t shareId = call.id("shareId");
    auto rs = model::query(call.db(), "SELECT userId FROM room_shares WHERE shareId = ? AND roomId = ?", shareId,
                           roomId);
    if (!rs.next()) fail(code::kNotFound, "No such file in the room");
    if (rs.int64ForColumn(0) != call.userId && role != kOwner && role != kAdmin)
        fail(code::kNotPermitted, "Only the member who shared it, the owner or an administrator may delete a file");
    model::exec(call.db(), "DELETE FROM room_shares WHERE shareId = ?", shareId);
    return nlohmann::json::object();
}

} // namespace roomfiles
} // namespace

void addRoomFileEndpoints(EndpointTable& table) {
    table["room/add/share"] = {Access::Token, roomfiles::addShare};
    table["room/share/find"] = {Access::Token, roomfiles::findShares};
    table["room/share/delete"] = {Access::Token, roomfiles::deleteShare};
}

} // namespace devserver

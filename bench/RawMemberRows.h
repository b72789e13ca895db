#pragma once

// What the benchmarks of room members share: a member object as the room
// endpoints send it, the JSON members read into memberData records as the
// room record reads them, and the bare reference's write of one member row
// with plain sqlite3 (the statement the store runs for a room fill, the
// same twelve columns bound).

#include "memberData.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace bench {

// Member `i` of a generated room: a nickname from five scripts, the given
// id, role and owner's remark, and times and flags that vary with i.
inline nlohmann::json memberObject(int i, int64_t userId, int role, nlohmann::json remarkName) {
    static const char* const names[] = {"小明", "Alice", "ผู้ใช้", "Ahmad bin Ali", "李华😀"};
    return {
        {"userId", userId},
        {"nickname", std::string(names[i % 5]) + " " + std::to_string(i)},
        {"remarkName", std::move(remarkName)},
        {"role", role},
        {"sub", 1},
        {"talkTime", 0},
        {"active", 1700000000 + i * 13},
        {"offlineTime", 1700000000 + i * 11},
        {"createTime", 1690000000 + (i * 31) % 100000},
        {"updateTime", 1700000000},
        {"offlineNoPushMsg", i % 2},
        {"vip", i % 4},
        {"onLineState", i % 2},
        {"isAddFirend", 1},
    };
}

// The room object's members as records (QV_getDataFromDict), without those
// lacking a user id, each given the room's id.
inline memberData::MemberList membersOf(const nlohmann::json& room) {
    const std::string roomId = room["id"].get<std::string>();
    memberData::MemberList members;
    members.reserve(room["members"].size());
    for (const auto& item : room["members"]) {
        if (!item.is_object()) continue;
        auto m = std::make_shared<memberData>();
        m->QV_getDataFromDict(item);
        if (m->userId == 0) continue;
        m->roomId = roomId;
        members.push_back(std::move(m));
    }
    return members;
}

// The room fill's statement: a new row, or for a stored member its role
// and names refreshed.
inline std::string memberUpsertSql(const std::string& quotedTable) {
    return "INSERT INTO " + quotedTable +
           " (userId, roomId, userName, cardName, role, createTime, remarkName, vip, active, offlineTime, onLineState, "
           "isAddFirend) VALUES (?,?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT(userId) DO UPDATE SET role=excluded.role, "
           "userName=excluded.userName, remarkName=excluded.remarkName";
}

inline void bindOptionalText(sqlite3_stmt* st, int i, const std::optional<std::string>& s) {
    if (s)
        sqlite3_bind_text(st, i, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
    else
        sqlite3_bind_null(st, i);
}

// Binds one member's row to memberUpsertSql (texts bound in place: the
// record outlives the step). A role of 0 is stored as 3, as the store does.
inline void bindMemberRow(sqlite3_stmt* st, memberData& m) {
    if (m.role == 0) m.role = 3;
    sqlite3_bind_int64(st, 1, m.userId);
    bindOptionalText(st, 2, m.roomId);
    bindOptionalText(st, 3, m.userNickName);
    bindOptionalText(st, 4, m.userNickName);
    sqlite3_bind_int64(st, 5, m.role);
    sqlite3_bind_int64(st, 6, static_cast<int64_t>(m.createTime));
    bindOptionalText(st, 7, m.lordRemarkName);
    sqlite3_bind_int64(st, 8, m.vip);
    sqlite3_bind_int64(st, 9, static_cast<int64_t>(m.active));
    sqlite3_bind_int64(st, 10, m.offlineTime);
    sqlite3_bind_int64(st, 11, m.onLineState);
    sqlite3_bind_int64(st, 12, m.isAddFirend);
}

} // namespace bench

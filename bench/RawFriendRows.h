#pragma once

// The bare reference of the benchmarks that read the friend table: its
// rows stepped with plain sqlite3 calls on a connection of their own, every
// column read by its place in the table into a plain struct (texts as
// std::string, numbers as integers, dates as optional doubles). The store's
// record reads the same rows into QV_ZPUserObject.

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

struct RawFriendRow {
    std::string userId, userNickname, remarkName, describe, role, createUserId, userDescription, userHead;
    std::int64_t roomFlag = 0, category = 0;
    std::string content;
    std::int64_t type = 0;
    std::optional<double> timeSend, downloadTime, timeCreate;
    std::int64_t newMsgs = 0, status = 0, userType = 0, companyId = 0, isMySend = 0;
    std::string roomId;
    std::int64_t showRead = 0, showMember = 0, allowSendCard = 0, allowInviteFriend = 0, allowUploadFile = 0,
                 allowConference = 0, allowSpeakCourse = 0;
    std::string lastInput;
    std::optional<double> topTime;
    std::int64_t groupStatus = 0, isOnLine = 0, isOpenReadDel = 0, isGroupSignIn = 0, isSendRecipt = 0, isDevice = 0;
    std::string chatRecordTimeOut;
    std::int64_t offlineNoPushMsg = 0, isAtMe = 0;
    std::string talkTime;
    std::optional<double> joinTime, clearChatTime;
};

inline void rawCheck(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::abort();
    }
}

// The file opened as the store opens it: WAL, synchronous=NORMAL, and the
// given page cache.
inline sqlite3* rawOpen(const std::string& path, std::string_view cacheSize) {
    sqlite3* db = nullptr;
    rawCheck(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), db, "open");
    sqlite3_busy_timeout(db, 5000);
    rawCheck(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), db, "wal");
    rawCheck(sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr), db, "synchronous");
    rawCheck(sqlite3_exec(db, std::string(cacheSize).c_str(), nullptr, nullptr, nullptr), db, "cache_size");
    return db;
}

inline sqlite3_stmt* rawPrepare(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* st = nullptr;
    rawCheck(sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr),
             db, "prepare");
    return st;
}

namespace rawrow {
inline std::string text(sqlite3_stmt* st, int i) {
    const unsigned char* t = sqlite3_column_text(st, i);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(st, i)))
             : std::string();
}
inline std::optional<double> date(sqlite3_stmt* st, int i) {
    if (sqlite3_column_type(st, i) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_double(st, i);
}
inline std::int64_t integer(sqlite3_stmt* st, int i) { return sqlite3_column_int64(st, i); }
} // namespace rawrow

// The current row of a "SELECT *" on the friend table (columns in creation
// order).
inline void rawReadFriendRow(sqlite3_stmt* st, RawFriendRow& r) {
    using namespace rawrow;
    int i = 0;
    r.userId = text(st, i++);
    r.userNickname = text(st, i++);
    r.remarkName = text(st, i++);
    r.describe = text(st, i++);
    r.role = text(st, i++);
    r.createUserId = text(st, i++);
    r.userDescription = text(st, i++);
    r.userHead = text(st, i++);
    r.roomFlag = integer(st, i++);
    r.category = integer(st, i++);
    r.content = text(st, i++);
    r.type = integer(st, i++);
    r.timeSend = date(st, i++);
    r.downloadTime = date(st, i++);
    r.timeCreate = date(st, i++);
    r.newMsgs = integer(st, i++);
    r.status = integer(st, i++);
    r.userType = integer(st, i++);
    r.companyId = integer(st, i++);
    r.isMySend = integer(st, i++);
    r.roomId = text(st, i++);
    r.showRead = integer(st, i++);
    r.showMember = integer(st, i++);
    r.allowSendCard = integer(st, i++);
    r.allowInviteFriend = integer(st, i++);
    r.allowUploadFile = integer(st, i++);
    r.allowConference = integer(st, i++);
    r.allowSpeakCourse = integer(st, i++);
    r.lastInput = text(st, i++);
    r.topTime = date(st, i++);
    r.groupStatus = integer(st, i++);
    r.isOnLine = integer(st, i++);
    r.isOpenReadDel = integer(st, i++);
    r.isGroupSignIn = integer(st, i++);
    r.isSendRecipt = integer(st, i++);
    r.isDevice = integer(st, i++);
    r.chatRecordTimeOut = text(st, i++);
    r.offlineNoPushMsg = integer(st, i++);
    r.isAtMe = integer(st, i++);
    r.talkTime = text(st, i++);
    r.joinTime = date(st, i++);
    r.clearChatTime = date(st, i++);
}

// Every row of the prepared statement appended to `rows`; the statement is
// reset afterwards (its bindings kept).
inline void rawReadFriendRows(sqlite3* db, sqlite3_stmt* st, std::vector<RawFriendRow>& rows) {
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) rawReadFriendRow(st, rows.emplace_back());
    rawCheck(rc, db, "step");
    sqlite3_reset(st);
}

} // namespace bench

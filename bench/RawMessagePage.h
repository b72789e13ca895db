#pragma once

// The bare reference of the screens that open on a page of one
// conversation: a plain sqlite3 connection of its own on the user's
// database file (set as the store sets its own), the store's SELECT of a
// conversation's newest page, and the page stepped into plain rows of
// texts (every column).

#include "Database.h"
#include "QV_ZPMessageObject.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

// The page the store reads for fetchMessageListWithUser and
// fetchMessagePageWithUser without a key (the newest first).
inline std::string firstPageSql(const std::string& peer) {
    return "SELECT * FROM " + platform::Database::quoteIdentifier("msg_" + peer) +
           " WHERE (fromUserId=? OR toUserId=?) AND type<>" + std::to_string(QV_ZPMessageObject::kTypeReadReceipt) +
           " AND timeSend>=? AND timeSend>? ORDER BY timeSend DESC, messageNo DESC LIMIT ?";
}

struct RawConnection {
    sqlite3* db = nullptr;
    explicit RawConnection(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) std::abort();
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL; PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
    }
    ~RawConnection() { sqlite3_close(db); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    sqlite3_stmt* prepare(const std::string& sql) const {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) std::abort();
        return statement;
    }
};

// The first page of `peer`'s conversation, `count` rows, through a
// statement made from firstPageSql: every column of every row as text.
inline std::vector<std::vector<std::string>> readFirstPage(sqlite3_stmt* page, const char* peer, int64_t count) {
    sqlite3_reset(page);
    sqlite3_bind_text(page, 1, peer, -1, SQLITE_STATIC);
    sqlite3_bind_text(page, 2, peer, -1, SQLITE_STATIC);
    sqlite3_bind_double(page, 3, 0);
    sqlite3_bind_double(page, 4, 0);
    sqlite3_bind_int64(page, 5, count);
    const int columns = sqlite3_column_count(page);
    std::vector<std::vector<std::string>> rows;
    while (sqlite3_step(page) == SQLITE_ROW) {
        std::vector<std::string> row;
        row.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            const auto* text = sqlite3_column_text(page, c);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace bench

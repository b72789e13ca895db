#pragma once

#include "ColumnNameMap.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace platform {

// One compiled statement, owned by a Database's StatementCache (used only
// inside this layer). Besides the sqlite3_stmt it keeps what would
// otherwise be looked up on every use: the parameter count and a map from
// column name to index, built on the first by-name read and rebuilt only
// when SQLite has re-prepared the statement after a schema change.
class PreparedStatement {
public:
    PreparedStatement(sqlite3_stmt* stmt, std::string sql);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    sqlite3_stmt* handle() const noexcept { return stmt_; }
    const std::string& sql() const noexcept { return sql_; }
    int parameterCount() const noexcept { return parameterCount_; }

    // Resets the statement and drops its bindings, ready for the next use.
    void reset() noexcept;
    // Finalizes the statement; handle() is null afterwards.
    void finalize() noexcept;

    // Makes sure the name map matches the statement's current columns.
    void refreshColumnNames();
    // Index of the column called `name` (ASCII case-insensitive, the first
    // of several equal names), or -1. Call refreshColumnNames() first.
    int columnIndex(std::string_view name) const noexcept { return names_.find(name); }
    // Whether columnIndex(name) is `index` (exact spelling only; a cheap
    // check before the lookup).
    bool columnIsAt(int index, std::string_view name) const noexcept { return names_.isAt(index, name); }

    // Bookkeeping of the cache.
    bool inUse = false;
    bool cached = false;
    std::uint64_t lastUsed = 0;

private:
    sqlite3_stmt* stmt_;
    std::string sql_;
    int parameterCount_ = 0;
    bool namesBuilt_ = false;
    int namesReprepareCount_ = 0;
    ColumnNameMap names_;
};

} // namespace platform

/*
 * Wraps one sqlite3_stmt: reset() readies it for new bindings, finalize() ends it once, and
 * refreshColumnNames() keeps the name map that columnIndex() reads.
 */
#include "PreparedStatement.h"

#include <sqlite3.h>

namespace platform {

PreparedStatement::PreparedStatement(sqlite3_stmt* stmt, std::string sql)
    : stmt_(stmt), sql_(std::move(sql)), parameterCount_(sqlite3_bind_parameter_count(stmt)) {}

PreparedStatement::~PreparedStatement() { finalize(); }

void PreparedStatement::reset() noexcept {
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

void PreparedStatement::finalize() noexcept {
    if (!stmt_) return;
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
}

void PreparedStatement::refreshColumnNames() {
    if (!stmt_) return;
    // The counter is read without clearing it, so an equal value means the names still hold. Built
    // at 0, the map is rebuilt when a schema change makes it 1.
    int reprepared = sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (namesBuilt_ && reprepared == namesReprepareCount_) return;
    namesBuilt_ = true;
    namesReprepareCount_ = reprepared;

    const int count = sqlite3_column_count(stmt_);
    names_.reset(count);
    for (int i = 0; i < count; ++i)
        if (const char* name = sqlite3_column_name(stmt_, i)) names_.add(name, i);
}

} // namespace platform

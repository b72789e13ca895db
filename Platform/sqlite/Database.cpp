/*
 * Runs SQL on one SQLite connection and keeps the state that depends on it: the statement cache,
 * the last error, remembered table names and work waiting for a commit. Updates and queries both
 * take a prepared statement from acquireStatement() and bind values; an update then steps to the
 * end and releases the statement, while a query hands it to a ResultSet. Failures go through
 * recordError(), which stores the codes and message that callers read afterwards. Work queued by
 * afterCommit() is settled after updates and scripts, once no transaction is open. A process-wide
 * registry of connections lets the run loop report transactions left open.
 */
#include "Database.h"

#include "Log.h"
#include "PreparedStatement.h"
#include "RunLoop.h"
#include "StatementCache.h"
#include "TextUtf8.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

namespace platform {

namespace {

// Whether a statement text may drop or change a table: one that begins
// with DROP or ALTER, or a script that holds either word anywhere.
bool mayDropOrAlter(std::string_view sql) {
    // Errs towards true: a script that merely mentions either word also counts, which costs no
    // more than forgetting which tables were marked as set up.
    std::size_t at = sql.find_first_not_of(" \t\r\n");
    if (at == std::string_view::npos) return false;
    const std::string lower = asciiLowercase(sql.substr(at, 5));
    if (lower.starts_with("drop") || lower.starts_with("alter")) return true;
    if (sql.find(';') == std::string_view::npos) return false;
    const std::string all = asciiLowercase(sql);
    return all.find("drop") != std::string::npos || all.find("alter") != std::string::npos;
}

// Whether a statement text may roll back (to a savepoint too, which the
// rollback hook does not report): one that begins with ROLLBACK, or a
// script that holds the word anywhere.
bool mayRollBack(std::string_view sql) {
    std::size_t at = sql.find_first_not_of(" \t\r\n");
    if (at == std::string_view::npos) return false;
    if (asciiLowercase(sql.substr(at, 8)) == "rollback") return true;
    if (sql.find(';') == std::string_view::npos) return false;
    return asciiLowercase(sql).find("rollback") != std::string::npos;
}

// Enough of the SQL to recognise the statement in a log line.
std::string_view abbreviated(std::string_view sql) {
    constexpr std::size_t kMax = 240;
    return sql.size() <= kMax ? sql : sql.substr(0, kMax);
}

// Log lines show only the last part of the path; a path without one, such as one ending in a
// slash, is given whole.
std::string fileName(const std::string& path) {
    std::filesystem::path p(path);
    return p.has_filename() ? p.filename().string() : path;
}

// A semicolon counts as blank, so the text left after the first statement of "SELECT 1;" does not
// look like a second statement.
bool isBlank(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != ';') return false;
    return true;
}

int openFlags(OpenMode mode) {
    // One connection is used by one thread at a time (see Database.h), so
    // SQLite's per-connection mutex is not needed.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case OpenMode::ReadOnly: return flags | SQLITE_OPEN_READONLY;
    case OpenMode::ReadWrite: return flags | SQLITE_OPEN_READWRITE;
    case OpenMode::ReadWriteCreate: break;
    }
    return flags | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
}

// Every Database alive, for the run-loop guard.
struct Connections {
    std::mutex mutex;
    std::vector<Database*> all;
};
// The registry is allocated once and never destroyed, so a Database that dies during static
// destruction can still lock it and take itself off.
Connections& connections() {
    static auto* registry = new Connections();
    return *registry;
}
std::atomic<std::size_t> transactionsLeftOpen{0};

// SQLite takes the timeout as an int, so a negative duration becomes 0 (no waiting) and one too
// long for 32 bits becomes the largest int.
int clampedMillis(std::chrono::milliseconds timeout) {
    auto ms = timeout.count();
    if (ms < 0) return 0;
    if (ms > INT32_MAX) return INT32_MAX;
    return static_cast<int>(ms);
}

} // namespace

DatabaseOpenResult Database::open(const std::string& path, OpenMode mode, std::chrono::milliseconds busyTimeout) {
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &handle, openFlags(mode), nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. It carries the message and
        // must still be closed, so the message is copied first.
        std::string message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
        sqlite3_close(handle);
        ZPLOG_WARN("sqlite: cannot open {}: {} (code {})", fileName(path), message, rc);
        return {nullptr, std::move(message), rc};
    }
    sqlite3_busy_timeout(handle, clampedMillis(busyTimeout));
    auto database = std::make_shared<Database>(PassKey{}, handle, path, mode, busyTimeout);
    sqlite3_rollback_hook(handle, &Database::noteRollback, database.get());
    // Must come after make_shared: configure() runs a query, and startQuery() calls
    // shared_from_this(), which throws until a shared_ptr owns the object.
    if (!database->configure()) {
        DatabaseOpenResult result{nullptr, database->lastErrorMessage(), database->lastErrorCode()};
        database->close();
        return result;
    }
    return {std::move(database), {}, 0};
}

Database::Database(PassKey, sqlite3* handle, std::string path, OpenMode mode, std::chrono::milliseconds busyTimeout)
    : db_(handle), path_(std::move(path)), mode_(mode), busyTimeout_(busyTimeout),
      statements_(std::make_unique<StatementCache>()) {
    // The registry holds plain pointers, so the destructor has to remove this one under the same
    // lock before the memory goes away.
    auto& registry = connections();
    std::lock_guard lock(registry.mutex);
    registry.all.push_back(this);
}

Database::~Database() {
    close();
    auto& registry = connections();
    std::lock_guard lock(registry.mutex);
    registry.all.erase(std::remove(registry.all.begin(), registry.all.end(), this), registry.all.end());
}

// Installs a check that runs after each callback of the loop and looks at the connections whose
// openedOn_ is the current thread; those of other threads may rightly be in the middle of a
// transaction.
void Database::guardRunLoop(RunLoop& loop) {
    loop.setAfterEachCallback([] {
        const auto self = std::this_thread::get_id();
        auto& registry = connections();
        std::lock_guard lock(registry.mutex);
        for (Database* db : registry.all) {
            if (db->openedOn_ != self) continue;
            if (!db->inTransaction()) {
                db->reportedOpen_ = false;
                continue;
            }
            // One report per stretch: a transaction still open after three callbacks is counted
            // and logged once, and the flag is cleared when a callback ends with no transaction
            // open.
            if (std::exchange(db->reportedOpen_, true)) continue;
            ++transactionsLeftOpen;
            ZPLOG_ERROR("sqlite: a transaction on {} is still open after the run loop's callback that began it",
                        fileName(db->path_));
        }
    });
}

std::size_t Database::transactionsLeftOpenCount() { return transactionsLeftOpen.load(); }

// Reads the schema (which fails at once on a file that is not a database)
// and, for read-write connections, switches to WAL with synchronous=NORMAL.
bool Database::configure() {
    {
        // The inner block ends the result set before the journal mode changes, because SQLite
        // refuses to switch to WAL while another statement is still running.
        auto rs = executeQuery("SELECT count(*) FROM sqlite_master");
        rs.next();
        if (!rs.ok()) return false;
    }
    if (mode_ == OpenMode::ReadOnly) return true;
    // A database that cannot use WAL, such as one in memory, answers with the mode it kept and not
    // with an error, so opening still succeeds.
    if (!executeStatements("PRAGMA journal_mode=WAL")) return false;
    return executeStatements("PRAGMA synchronous=NORMAL");
}

void Database::close() {
    if (!db_) return;
    // sqlite3_close() refuses with a busy error while statements exist, so the cached ones have to
    // be finalized first.
    statements_->finalizeAll();
    int rc = sqlite3_close(db_);
    if (rc != SQLITE_OK) {
        // Something outside this class still holds a statement: let SQLite
        // close the connection when it is finalized.
        ZPLOG_WARN("sqlite: closing {}: {}", fileName(path_), sqlite3_errmsg(db_));
        sqlite3_close_v2(db_);
    }
    // From here on a null handle marks the database as closed: a second close() returns at once
    // and new statements fail with an error.
    db_ = nullptr;
    tablesSetUp_.clear();
    schemaVersion_.reset();
    if (!afterCommit_.empty())
        ZPLOG_WARN("sqlite: {} closed with {} waiting for a commit; dropped", fileName(path_), afterCommit_.size());
    afterCommit_.clear();
}

// Reads the schema, so a handle to an unreadable file is found out. Having no row is fine, since
// an empty database has no tables; only the result's error state decides.
bool Database::goodConnection() {
    if (!db_) return false;
    auto rs = executeQuery("SELECT name FROM sqlite_master WHERE type='table' LIMIT 1");
    if (!rs) return false;
    rs.next();
    return rs.ok();
}

void Database::recordError(int rc, std::string_view operation, std::string_view sql) {
    // The connection's own message is used only while its current error is the one being recorded;
    // otherwise it would describe another call, and SQLite's general text for the code is taken.
    if (db_ && sqlite3_errcode(db_) == rc) {
        recordError(rc, std::string(sqlite3_errmsg(db_)), operation, sql);
    } else {
        recordError(rc, std::string(sqlite3_errstr(rc)), operation, sql);
    }
}

void Database::recordError(int rc, std::string message, std::string_view operation, std::string_view sql) {
    int extended = db_ ? sqlite3_extended_errcode(db_) : rc;
    // The connection's extended code is kept only if its low byte is the same primary code. With
    // rc 5, an extended 261 is stored because 261 & 0xff is 5, while an extended 0 belongs to
    // something else and 5 is stored.
    lastExtendedErrorCode_ = (extended & 0xff) == (rc & 0xff) ? extended : rc;
    lastErrorCode_ = rc & 0xff;
    lastErrorMessage_ = std::move(message);
    // A missing table proves the set-up marks stale, so all of them are forgotten. The cached
    // table list is given up after any error, which makes tableExists() load it again.
    if (lastErrorMessage_.find("no such table") != std::string::npos) tablesSetUp_.clear();
    schemaVersion_.reset();
    // The SQL text only: bound values may be secrets and are never logged.
    ZPLOG_WARN("sqlite: {} failed on {}: {} (code {}); SQL: {}", operation, fileName(path_), lastErrorMessage_,
               lastExtendedErrorCode_, abbreviated(sql));
}

PreparedStatement* Database::prepareStatement(std::string_view sql) {
    if (sql.size() > static_cast<std::size_t>(INT32_MAX)) {
        recordError(SQLITE_TOOBIG, "SQL text too long", "prepare", abbreviated(sql));
        return nullptr;
    }
    if (sql.empty()) {
        recordError(SQLITE_MISUSE, "no SQL statement in the text", "prepare", sql);
        return nullptr;
    }
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // The persistent flag tells SQLite that the statement will be kept for a long time, which
    // affects how it allocates memory for it.
    unsigned flags = cacheStatements_ ? SQLITE_PREPARE_PERSISTENT : 0;
    int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), flags, &stmt, &tail);
    if (rc != SQLITE_OK) {
        recordError(rc, "prepare", sql);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // Text holding only comments or white space compiles without an error but yields no statement.
    if (!stmt) {
        recordError(SQLITE_MISUSE, "no SQL statement in the text", "prepare", sql);
        return nullptr;
    }
    // Only one statement per call: a second one would be silently dropped.
    std::string_view rest = tail ? sql.substr(static_cast<std::size_t>(tail - sql.data())) : std::string_view();
    if (!isBlank(rest)) {
        // Stays true unless the rest is shown to be harmless. In "SELECT 1; SELECT 2" the rest
        // compiles to a statement and the text is refused; in "SELECT 1; -- done" it compiles to
        // none and passes. A rest that does not compile is refused too.
        bool extra = true;
        if (rest.find('\0') == std::string_view::npos) {
            // Comments alone compile to no statement.
            sqlite3_stmt* next = nullptr;
            if (sqlite3_prepare_v2(db_, rest.data(), static_cast<int>(rest.size()), &next, nullptr) == SQLITE_OK &&
                !next)
                extra = false;
            sqlite3_finalize(next);
        }
        if (extra) {
            sqlite3_finalize(stmt);
            recordError(SQLITE_MISUSE,
                        rest.find('\0') != std::string_view::npos
                            ? "SQL text holds a NUL character"
                            : "more than one SQL statement in the text (use executeStatements)",
                        "prepare", sql);
            return nullptr;
        }
    }
    // The statement cache takes ownership; callers get a plain pointer that they must hand back
    // through release().
    return statements_->adopt(std::make_unique<PreparedStatement>(stmt, std::string(sql)), cacheStatements_);
}

PreparedStatement* Database::acquireStatement(std::string_view sql, std::size_t valueCount) {
    if (!db_) {
        recordError(SQLITE_MISUSE, "database is not open", "statement", sql);
        return nullptr;
    }
    // Forgotten before the statement runs and whether or not it succeeds, so a mark cannot outlive
    // its table. The cost is at most one needless set-up.
    if (!tablesSetUp_.empty() && mayDropOrAlter(sql)) tablesSetUp_.clear();
    if (schemaVersion_ && mayRollBack(sql)) schemaVersion_.reset();
    PreparedStatement* statement = statements_->take(sql);
    if (!statement) {
        statement = prepareStatement(sql);
        if (!statement) return nullptr;
    }
    // SQLite treats unbound parameters as NULL, so a wrong number of values is refused here and
    // not left to write NULLs silently. The statement goes back to the cache on this path as well.
    if (static_cast<std::size_t>(statement->parameterCount()) != valueCount) {
        recordError(SQLITE_RANGE,
                    "statement takes " + std::to_string(statement->parameterCount()) + " values, " +
                        std::to_string(valueCount) + " given",
                    "bind", sql);
        statements_->release(statement);
        return nullptr;
    }
    return statement;
}

void Database::releaseStatement(PreparedStatement* statement) noexcept { statements_->release(statement); }

bool Database::finishUpdate(PreparedStatement* statement, int bindResult) {
    bool ok = false;
    if (bindResult != SQLITE_OK) {
        recordError(bindResult, "bind", statement->sql());
    } else {
        sqlite3_stmt* stmt = statement->handle();
        int rc = sqlite3_step(stmt);
        // A statement that returns rows (a PRAGMA, say) runs to the end.
        while (rc == SQLITE_ROW) rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) {
            clearError();
            ok = true;
        } else {
            recordError(rc, "update", statement->sql());
        }
    }
    // Released only after recordError() has read its SQL, and before the waiting callbacks run,
    // since these may execute the same SQL and need the statement free.
    statements_->release(statement);
    settleAfterCommit();
    return ok;
}

// Nothing is stepped here, so an error that arises while running the query shows up in the
// ResultSet and not in this call. Takes charge of the statement: it is released on a bind error
// and otherwise passed on to the result.
ResultSet Database::startQuery(PreparedStatement* statement, int bindResult) {
    if (bindResult != SQLITE_OK) {
        recordError(bindResult, "bind", statement->sql());
        statements_->release(statement);
        return failedQuery();
    }
    clearError();
    return ResultSet(shared_from_this(), statement);
}

// Reads the last recorded error, so recordError() must have run before this is called.
ResultSet Database::failedQuery() const { return ResultSet::failed(lastErrorCode_, lastErrorMessage_); }

bool Database::executeUpdate(std::string_view sql, const std::vector<SqlValue>& values) {
    PreparedStatement* statement = acquireStatement(sql, values.size());
    if (!statement) return false;
    // No copies are needed because the values outlive finishUpdate(), which does all the stepping.
    // A query is stepped after executeQuery() has returned, when the caller's values may be gone,
    // so that one copies.
    StatementBinder binder(*statement, /*copyValues=*/false);
    for (const SqlValue& value : values) binder.bind(value);
    return finishUpdate(statement, binder.result());
}

ResultSet Database::executeQuery(std::string_view sql, const std::vector<SqlValue>& values) {
    PreparedStatement* statement = acquireStatement(sql, values.size());
    if (!statement) return failedQuery();
    StatementBinder binder(*statement, /*copyValues=*/true);
    for (const SqlValue& value : values) binder.bind(value);
    return startQuery(statement, binder.result());
}

bool Database::executeStatements(std::string_view sql) {
    if (!db_) {
        recordError(SQLITE_MISUSE, "database is not open", "statements", sql);
        return false;
    }
    if (!tablesSetUp_.empty() && mayDropOrAlter(sql)) tablesSetUp_.clear();
    if (schemaVersion_ && mayRollBack(sql)) schemaVersion_.reset();
    // sqlite3_exec needs a NUL-terminated text.
    std::string text(sql);
    char* message = nullptr;
    // Stops at the first statement that fails; the effects of those before it remain unless a
    // transaction around them is rolled back.
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string error = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        recordError(rc, std::move(error), "statements", sql);
        // Needed after a failure too: in a script that commits and then fails, the commit has
        // happened and the waiting callbacks are due.
        settleAfterCommit();
        return false;
    }
    clearError();
    settleAfterCommit();
    return true;
}

std::int64_t Database::lastInsertRowId() const noexcept { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

std::int64_t Database::changes() const noexcept { return db_ ? sqlite3_changes64(db_) : 0; }

std::int64_t Database::totalChanges() const noexcept { return db_ ? sqlite3_total_changes64(db_) : 0; }

Transaction Database::beginTransaction(TransactionMode mode) { return Transaction(*this, mode); }

// SQLite switches autocommit off when a transaction begins and on again when it ends, so this also
// sees transactions begun by plain SQL.
bool Database::inTransaction() const noexcept { return db_ && sqlite3_get_autocommit(db_) == 0; }

// Without an open transaction there is nothing to wait for, and the callback runs before this
// returns.
void Database::afterCommit(std::function<void()> then) {
    if (!then) return;
    if (!inTransaction()) {
        then();
        return;
    }
    // The first callback to wait clears the flag, so a rollback from an earlier transaction does
    // not discard it.
    if (afterCommit_.empty()) rolledBack_ = false;
    afterCommit_.push_back(std::move(then));
}

// Called by SQLite in the middle of a rollback, when the connection must not be used, so it only
// changes fields.
void Database::noteRollback(void* database) {
    auto* self = static_cast<Database*>(database);
    self->rolledBack_ = true;
    // A rollback also takes the schema version back, and the number can then be reused. If 7 was
    // cached with a table that is rolled back to 6, the next change makes 7 again with other
    // tables, and the old list would seem current.
    self->schemaVersion_.reset();
}

void Database::settleAfterCommit() {
    if (afterCommit_.empty() || inTransaction()) return;
    // The list is moved out before anything is called, because a callback may run statements that
    // come back here or queue more work; it then finds an empty list and nothing runs twice.
    auto waiting = std::move(afterCommit_);
    afterCommit_.clear();
    if (std::exchange(rolledBack_, false)) return;
    for (auto& then : waiting) then();
}

std::string Database::quoteIdentifier(std::string_view name) {
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted.push_back('"');
    for (char c : name) {
        // A quote inside the name is doubled, as SQL requires: a"b becomes "a""b".
        if (c == '"') quoted.push_back('"');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return quoted;
}

bool Database::isTableSetUp(std::string_view table) const {
    // Marks are stored and looked up in ASCII lower case, matching SQLite's case-insensitive table
    // names.
    return tablesSetUp_.count(asciiLowercase(table)) > 0;
}

void Database::markTableSetUp(std::string_view table) { tablesSetUp_.insert(asciiLowercase(table)); }

bool Database::tableExists(std::string_view table) {
    // SQLite raises schema_version with every schema change, by other connections too, so one
    // cheap read tells whether the cached names still hold. It is read before the names: a change
    // that slips in between shows as a different version on the next call and causes a reload.
    std::optional<std::int64_t> version;
    if (auto rs = executeQuery("PRAGMA schema_version"); rs.next()) version = rs.int64ForColumn(0);
    if (!version) {
        // With no version to compare, the cache is bypassed and the schema is asked directly.
        auto rs = executeQuery("SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE", table);
        return rs.next();
    }
    if (schemaVersion_ != version) {
        // Dropped before the reload and set only when every row has been read, so a list cut short
        // by an error is not taken for complete.
        schemaVersion_.reset();
        tableNames_.clear();
        auto rs = executeQuery("SELECT name FROM sqlite_master WHERE type='table'");
        while (rs.next()) tableNames_.insert(asciiLowercase(rs.textForColumn(0)));
        if (!rs.ok()) {
            tableNames_.clear();
            return false;
        }
        schemaVersion_ = version;
    }
    return tableNames_.count(asciiLowercase(table)) > 0;
}

bool Database::columnExists(std::string_view table, std::string_view column) {
    // Column 1 of table_info is the column's name. A table that does not exist gives no rows, and
    // the answer is then false.
    auto rs = executeQuery("PRAGMA table_info(" + quoteIdentifier(table) + ")");
    while (rs.next()) {
        std::string_view name = rs.textForColumn(1);
        if (name.size() != column.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) {
            char a = name[i], b = column[i];
            if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
            if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
            same = a == b;
        }
        if (same) return true;
    }
    return false;
}

std::optional<std::int64_t> Database::userVersion() {
    auto rs = executeQuery("PRAGMA user_version");
    if (!rs.next()) return std::nullopt;
    return rs.int64ForColumn(0);
}

bool Database::setUserVersion(std::int64_t version) {
    // PRAGMA takes no bound values; an integer formatted here is safe.
    return executeStatements("PRAGMA user_version=" + std::to_string(version));
}

void Database::setBusyTimeout(std::chrono::milliseconds timeout) {
    busyTimeout_ = timeout;
    if (db_) sqlite3_busy_timeout(db_, clampedMillis(timeout));
}

void Database::setShouldCacheStatements(bool cache) {
    cacheStatements_ = cache;
    // acquireStatement() looks in the cache whatever the flag says, so the statements already kept
    // there have to be cleared as well.
    if (!cache) statements_->clearIdle();
}

void Database::setMaxCachedStatements(std::size_t count) { statements_->setCapacity(count); }

std::size_t Database::cachedStatementCount() const noexcept { return statements_->size(); }

void Database::clearCachedStatements() { statements_->clearIdle(); }

bool Database::backupTo(const std::string& destination) {
    if (!db_) {
        recordError(SQLITE_MISUSE, "database is not open", "backup", {});
        return false;
    }
    std::error_code ec;
    // Compares the files themselves, so another spelling of the path or a link to it is
    // recognised. The error_code form does not throw when the destination does not exist yet.
    if (std::filesystem::equivalent(destination, path_, ec)) {
        recordError(SQLITE_MISUSE, "backup destination is the database itself", "backup", {});
        return false;
    }

    sqlite3* target = nullptr;
    int rc = sqlite3_open_v2(destination.c_str(), &target,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = target ? sqlite3_errmsg(target) : sqlite3_errstr(rc);
        sqlite3_close(target);
        recordError(rc, "cannot open backup file " + fileName(destination) + ": " + message, "backup", {});
        return false;
    }
    sqlite3_busy_timeout(target, clampedMillis(busyTimeout_));

    sqlite3_backup* backup = sqlite3_backup_init(target, "main", db_, "main");
    if (!backup) {
        // A failed start leaves its error on the target connection, so message and code are read
        // from there before it is closed.
        std::string message = sqlite3_errmsg(target);
        int code = sqlite3_errcode(target);
        sqlite3_close(target);
        recordError(code, std::move(message), "backup", {});
        return false;
    }
    // All pages in one step: the copy is one read transaction on the source,
    // so it is a consistent snapshot, and writers on other connections never
    // make it start over (which copying in slices would, again and again,
    // while they keep writing). Lock waits are retried up to the busy
    // timeout.
    auto deadline = std::chrono::steady_clock::now() + busyTimeout_;
    while (true) {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_OK) continue;
        // Retries every 10 ms until the deadline; with a timeout of zero or less the first lock
        // ends the backup.
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && std::chrono::steady_clock::now() < deadline) {
            sqlite3_sleep(10);
            continue;
        }
        break;
    }
    // Has to be finished before the target is closed, whether or not the copy succeeded.
    sqlite3_backup_finish(backup);

    bool ok = rc == SQLITE_DONE;
    if (!ok) {
        std::string message = sqlite3_errcode(target) != SQLITE_OK ? sqlite3_errmsg(target) : sqlite3_errstr(rc);
        sqlite3_close(target);
        recordError(rc, std::move(message), "backup", {});
        return false;
    }
    // The copy carries the source's WAL flag; make it a plain single file.
    char* message = nullptr;
    rc = sqlite3_exec(target, "PRAGMA journal_mode=DELETE", nullptr, nullptr, &message);
    // Only logged, because all pages have been copied by now and the backup is complete in either
    // journal mode.
    if (rc != SQLITE_OK) {
        ZPLOG_WARN("sqlite: backup {}: journal mode of the copy left as is: {}", fileName(destination),
                   message ? message : sqlite3_errstr(rc));
    }
    sqlite3_free(message);
    rc = sqlite3_close(target);
    if (rc != SQLITE_OK) {
        recordError(rc, "closing backup file failed", "backup", {});
        return false;
    }
    clearError();
    return true;
}

} // namespace platform

#pragma once

#include "ResultSet.h"
#include "SqlValue.h"
#include "StatementBinder.h"
#include "Transaction.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

struct sqlite3;

namespace platform {

class PreparedStatement;
class RunLoop;
class StatementCache;

enum class OpenMode {
    ReadOnly,        // never writes, never changes the journal mode
    ReadWrite,       // the file must exist
    ReadWriteCreate, // created when missing
};

class Database;

// What Database::open() gives: the database, or SQLite's error message.
struct DatabaseOpenResult {
    std::shared_ptr<Database> database;
    std::string error;
    int errorCode = 0;
    explicit operator bool() const noexcept { return database != nullptr; }
};

// One connection to an SQLite file.
//
//     auto opened = platform::Database::open(path);
//     if (!opened) { log(opened.error); return; }
//     auto db = opened.database;
//     db->executeUpdate("CREATE TABLE IF NOT EXISTS t (a TEXT, b INTEGER)");
//     db->executeUpdate("INSERT INTO " + Database::quoteIdentifier(name) +
//                       " (a, b) VALUES (?, ?)", text, number);
//     auto rs = db->executeQuery("SELECT a, b FROM t WHERE b > ?", 3);
//     while (rs->next()) use(rs->stringForColumn("a"), rs->int64ForColumn("b"));
//
// Values are always bound as parameters, never pasted into the SQL. The
// variadic calls take: std::string, std::string_view, const char* (null
// binds NULL), string literals (text); bool and every integer type and
// enum (INTEGER); float and double (REAL); nullptr and empty std::optional
// (NULL; a filled optional binds its value); Blob, std::span<const
// uint8_t>, std::vector<std::byte> (BLOB); SqlValue. The std::vector
// overloads take a list built at run time, or a braced list:
//     db->executeUpdate(sql, {1, "x", nullptr});
//
// A failed call returns false (or a failed ResultSet), records SQLite's
// code and message (lastErrorCode(), lastErrorMessage()) and logs a
// warning with the SQL text (never the bound values). Too many or too few
// values, a closed database, bad SQL, locked and corrupt files are all
// reported this way.
//
// Read-write opens use WAL journaling with synchronous=NORMAL; read-only
// opens leave the file as it is. Statements are prepared once per SQL text
// and reused (see StatementCache). A Database is not thread-safe: use each
// one from one thread at a time, and open a second Database on the same
// file for another thread.
class Database : public std::enable_shared_from_this<Database> {
    struct PassKey {
        explicit PassKey() = default;
    };

public:
    static constexpr std::chrono::milliseconds kDefaultBusyTimeout{5000};

    static DatabaseOpenResult open(const std::string& path, OpenMode mode = OpenMode::ReadWriteCreate,
                                   std::chrono::milliseconds busyTimeout = kDefaultBusyTimeout);

    Database(PassKey, sqlite3* handle, std::string path, OpenMode mode, std::chrono::milliseconds busyTimeout);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Finalizes every statement and closes the connection. Open result sets
    // end; every later call fails with "database is not open".
    void close();
    bool isOpen() const noexcept { return db_ != nullptr; }
    // Open, and the schema can still be read.
    bool goodConnection();

    const std::string& path() const noexcept { return path_; }
    OpenMode openMode() const noexcept { return mode_; }

    template <typename... Args>
    bool executeUpdate(std::string_view sql, const Args&... values);
    bool executeUpdate(std::string_view sql, const std::vector<SqlValue>& values);

    template <typename... Args>
    ResultSet executeQuery(std::string_view sql, const Args&... values);
    ResultSet executeQuery(std::string_view sql, const std::vector<SqlValue>& values);

    // Runs several ';'-separated statements without values (schema scripts).
    bool executeStatements(std::string_view sql);

    // Of the last call that failed or succeeded: SQLITE_OK (0) and an empty
    // message after a success.
    int lastErrorCode() const noexcept { return lastErrorCode_; }
    int lastExtendedErrorCode() const noexcept { return lastExtendedErrorCode_; }
    const std::string& lastErrorMessage() const noexcept { return lastErrorMessage_; }
    bool hadError() const noexcept { return lastErrorCode_ != 0; }

    std::int64_t lastInsertRowId() const noexcept;
    // Rows inserted, changed or deleted by the last INSERT, UPDATE or DELETE
    // (0 for an UPDATE that matched no row).
    std::int64_t changes() const noexcept;
    std::int64_t totalChanges() const noexcept;

    Transaction beginTransaction(TransactionMode mode = TransactionMode::Deferred);
    bool inTransaction() const noexcept;
    // Runs `then` once what is written so far is committed: at once when no
    // transaction is open, else right after the statement (through this
    // class) that commits the open one. Dropped when that transaction rolls
    // back instead, or the connection closes first. For what must follow a
    // commit, such as telling a server that a message is stored.
    void afterCommit(std::function<void()> then);
    std::size_t pendingAfterCommitCount() const noexcept { return afterCommit_.size(); }

    // A guard for debug builds and tests: after every callback `loop` runs,
    // a connection opened on the loop's thread that still has a transaction
    // open is logged as an error and counted, once per transaction. Work
    // that writes commits before the loop turns: a transaction left open
    // would take in the writes of whatever runs next, and a failed commit
    // later would undo them too.
    static void guardRunLoop(RunLoop& loop);
    // Transactions the guard found open after a callback, since the start.
    static std::size_t transactionsLeftOpenCount();

    // Whether the main schema has a table of that name, without ASCII case.
    // The names are read once per schema version (PRAGMA schema_version, which
    // changes with every schema change here or in another connection) and
    // read again after a rollback here, which can take the version back.
    bool tableExists(std::string_view table);
    // The tables this connection has set up (created when missing, their
    // columns completed: TableSchema::setUp) since it opened, by name as the
    // code writes it, without ASCII case: a table is set up once per
    // connection, not before every statement. Forgotten when the
    // connection closes, when a DROP or ALTER statement runs on it, and
    // when a statement finds a table missing (another connection dropped
    // it), so that the next use sets the table up again.
    bool isTableSetUp(std::string_view table) const;
    void markTableSetUp(std::string_view table);
    void forgetTablesSetUp() noexcept { tablesSetUp_.clear(); }
    bool columnExists(std::string_view table, std::string_view column);
    // "name" with every '"' doubled: safe as a table or column name
    // whatever the name holds.
    static std::string quoteIdentifier(std::string_view name);

    // PRAGMA user_version, for schema migrations. nullopt on error.
    std::optional<std::int64_t> userVersion();
    bool setUserVersion(std::int64_t version);

    // How long a statement waits for a lock held by another connection
    // before failing with "database is locked".
    void setBusyTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds busyTimeout() const noexcept { return busyTimeout_; }

    // Statement cache: on by default, up to 256 statements.
    void setShouldCacheStatements(bool cache);
    bool shouldCacheStatements() const noexcept { return cacheStatements_; }
    void setMaxCachedStatements(std::size_t count);
    std::size_t cachedStatementCount() const noexcept;
    void clearCachedStatements();

    // Copies the database into the file at `destination` (replacing what
    // is there) with SQLite's online backup, as one consistent snapshot.
    // Other connections may keep writing meanwhile (with WAL they are not
    // blocked); the copy holds every transaction committed before it
    // started. The copy is left in rollback-journal mode, a single file.
    bool backupTo(const std::string& destination);

    // The underlying connection, for what this class does not cover.
    sqlite3* handle() const noexcept { return db_; }

private:
    friend class ResultSet;
    friend class Transaction;

    // A statement ready to bind `valueCount` values, or null (error recorded).
    PreparedStatement* acquireStatement(std::string_view sql, std::size_t valueCount);
    PreparedStatement* prepareStatement(std::string_view sql);
    bool finishUpdate(PreparedStatement* statement, int bindResult);
    ResultSet startQuery(PreparedStatement* statement, int bindResult);
    ResultSet failedQuery() const;
    void releaseStatement(PreparedStatement* statement) noexcept;

    void clearError() noexcept {
        lastErrorCode_ = 0;
        lastExtendedErrorCode_ = 0;
        lastErrorMessage_.clear();
    }
    // Records the connection's current error (code `rc`) and logs it.
    void recordError(int rc, std::string_view operation, std::string_view sql);
    // Records an error found by this layer itself and logs it.
    void recordError(int rc, std::string message, std::string_view operation, std::string_view sql);

    bool configure();
    // After a statement: once the transaction that afterCommit() waits for
    // has ended, runs what waited (committed) or drops it (rolled back).
    void settleAfterCommit();
    static void noteRollback(void* database);

    sqlite3* db_;
    std::string path_;
    OpenMode mode_;
    std::chrono::milliseconds busyTimeout_;
    bool cacheStatements_ = true;
    std::unique_ptr<StatementCache> statements_;
    std::unordered_set<std::string> tablesSetUp_;
    // The main schema's table names (ASCII lowercase) at schemaVersion_.
    std::unordered_set<std::string> tableNames_;
    std::optional<std::int64_t> schemaVersion_;
    int lastErrorCode_ = 0;
    int lastExtendedErrorCode_ = 0;
    std::string lastErrorMessage_;
    std::vector<std::function<void()>> afterCommit_;
    bool rolledBack_ = false;
    // The thread that opened the connection, and whether the guard has
    // reported its open transaction.
    std::thread::id openedOn_ = std::this_thread::get_id();
    bool reportedOpen_ = false;
};

template <typename... Args>
bool Database::executeUpdate(std::string_view sql, const Args&... values) {
    PreparedStatement* statement = acquireStatement(sql, sizeof...(Args));
    if (!statement) return false;
    StatementBinder binder(*statement, /*copyValues=*/false);
    (binder.bindValue(values), ...);
    return finishUpdate(statement, binder.result());
}

template <typename... Args>
ResultSet Database::executeQuery(std::string_view sql, const Args&... values) {
    PreparedStatement* statement = acquireStatement(sql, sizeof...(Args));
    if (!statement) return failedQuery();
    StatementBinder binder(*statement, /*copyValues=*/true);
    (binder.bindValue(values), ...);
    return startQuery(statement, binder.result());
}

} // namespace platform

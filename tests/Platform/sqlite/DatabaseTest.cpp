/*
 * Runs platform::Database against real files: open modes, damaged files, error reports, logging,
 * closing, locking, change counts, quoted names, schema lookups and scripts. A failed call is seen
 * from up to three sides: its own false result, the code and message kept by the connection, and
 * ok() and errorMessage() on a query's result. Tests that need two connections call openDatabase()
 * twice without a name, which reaches the same file both times. Where a test inspects or
 * overwrites raw bytes, it finishes with the connection first, so that the file on disk holds
 * everything.
 */
#include "SqliteTest.h"

#include "Log.h"

#include <gmock/gmock.h>

#include <fstream>
#include <random>
#include <vector>

using platform::Database;
using platform::OpenMode;
using platform::SqlValue;
using ::testing::HasSubstr;

namespace {

// The fixed seed gives the same bytes on every run, since the standard defines the output of
// mt19937, so a failure with damaged data can be repeated.
std::vector<char> randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<char> bytes(size);
    for (auto& b : bytes) b = static_cast<char>(gen() & 0xff);
    return bytes;
}

// Binary mode keeps newline bytes untranslated. The stream closes on return, so the bytes are
// flushed before a caller opens the file with SQLite.
void writeFile(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened yields an empty vector, so callers assert the size before they
// index into the result.
std::vector<char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST_F(SqliteTest, ReadWriteOpenUsesWalAndMissingFilesFailForOtherModes) {
    auto db = openDatabase("new.db");
    ASSERT_TRUE(db);
    EXPECT_TRUE(db->isOpen());
    EXPECT_TRUE(db->goodConnection());
    // SQLite stores WAL mode in the file, but synchronous belongs to the connection and has to be
    // set again at each open.
    EXPECT_EQ(queryText(*db, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(queryText(*db, "PRAGMA synchronous"), "1"); // NORMAL
    EXPECT_EQ(db->busyTimeout(), Database::kDefaultBusyTimeout);

    // These two modes must not create a file. SQLite would leave a new database behind if the
    // create flag slipped in, hence the existence check after both attempts.
    for (OpenMode mode : {OpenMode::ReadOnly, OpenMode::ReadWrite}) {
        auto opened = Database::open(file("missing.db"), mode);
        EXPECT_FALSE(opened);
        EXPECT_THAT(opened.error, HasSubstr("unable to open database file"));
        EXPECT_NE(opened.errorCode, 0);
    }
    EXPECT_FALSE(std::filesystem::exists(file("missing.db")));
}

TEST_F(SqliteTest, ReadOnlyOpenCannotWriteAndKeepsTheJournalMode) {
    // Made with plain sqlite3 in the default rollback-journal mode, like
    // the constants database that ships with the app.
    rawExec(file("constants.db"), "CREATE TABLE lang (key TEXT PRIMARY KEY, zh TEXT); "
                                  "INSERT INTO lang VALUES ('ok', '好');");

    auto opened = Database::open(file("constants.db"), OpenMode::ReadOnly);
    ASSERT_TRUE(opened) << opened.error;
    auto db = opened.database;
    // "delete" is SQLite's name for the default rollback journal. An open that asked for WAL
    // regardless of mode would show up here.
    EXPECT_EQ(queryText(*db, "PRAGMA journal_mode"), "delete");
    auto rs = db->executeQuery("SELECT zh FROM lang WHERE key=?", "ok");
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->stringForColumn("zh"), "好");
    rs->close();

    EXPECT_FALSE(db->executeUpdate("INSERT INTO lang VALUES (?, ?)", "x", "y"));
    EXPECT_THAT(db->lastErrorMessage(), HasSubstr("readonly database"));
    EXPECT_FALSE(db->executeUpdate("CREATE TABLE other (a)"));
    // Setting user_version writes to the file header, so it must fail as the table writes do. The
    // next line confirms the value stayed at 0.
    EXPECT_FALSE(db->executeStatements("PRAGMA user_version=7"));
    EXPECT_EQ(db->userVersion(), 0);
    db->close();

    EXPECT_FALSE(std::filesystem::exists(file("constants.db-wal")));
    auto bytes = readFile(file("constants.db"));
    // Guards the indexing below, because readFile returns an empty vector on failure.
    ASSERT_GT(bytes.size(), 20u);
    // Bytes 18 and 19 of the SQLite header are the write and read format versions: 1 means
    // rollback journal and 2 means WAL. They reveal a switch even when no -wal file remains.
    EXPECT_EQ(bytes[18], 1) << "file format switched to WAL";
    EXPECT_EQ(bytes[19], 1);
}

TEST_F(SqliteTest, CorruptFilesGiveErrorsNotCrashes) {
    // A healthy file whose table pages are then overwritten with noise.
    {
        auto db = openDatabase("damaged.db");
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->executeUpdate("CREATE TABLE t (a TEXT)"));
        auto tx = db->beginTransaction();
        // 500 rows of 200 characters come to about 100,000 bytes, so the table covers many pages
        // and the file easily passes the size check below.
        for (int i = 0; i < 500; ++i) ASSERT_TRUE(db->executeUpdate("INSERT INTO t VALUES (?)", std::string(200, 'x')));
        ASSERT_TRUE(tx.commit());
        // Leaving WAL mode moves all logged pages into the main file. Otherwise rows could still
        // sit in the -wal file, and the bytes read below would not be the whole database.
        ASSERT_TRUE(db->executeStatements("PRAGMA journal_mode=DELETE"));
    }
    auto damaged = readFile(file("damaged.db"));
    ASSERT_GT(damaged.size(), 8192u);
    // The noise starts at offset 4096, one default page, so page 1 with the header and schema
    // survives and everything after it is overwritten. The size assertion above keeps this
    // unsigned subtraction from wrapping.
    auto noise = randomBytes(damaged.size() - 4096, 7);
    std::copy(noise.begin(), noise.end(), damaged.begin() + 4096);
    writeFile(file("damaged.db"), damaged);

    auto header = randomBytes(8192, 3);
    const char magic[] = "SQLite format 3";
    // sizeof counts the terminating NUL, giving the 16 bytes of SQLite's header string. This file
    // therefore passes the first signature check and fails on the random header fields after it,
    // while random.db fails on the signature itself.
    std::copy(magic, magic + sizeof magic, header.begin());
    writeFile(file("random.db"), randomBytes(8192, 1));
    writeFile(file("header-only.db"), header);

    for (const char* name : {"random.db", "header-only.db"}) {
        for (OpenMode mode : {OpenMode::ReadWriteCreate, OpenMode::ReadOnly}) {
            // SQLite opens files lazily and reports garbage only at the first read, so open() has
            // to touch the content for the error to appear here rather than in a later query.
            auto opened = Database::open(file(name), mode);
            EXPECT_FALSE(opened) << name;
            EXPECT_THAT(opened.error, ::testing::AnyOf(HasSubstr("file is not a database"),
                                                       HasSubstr("database disk image is malformed")))
                << name;
        }
    }

    // The schema page is intact, so it opens; reading the table fails.
    auto opened = Database::open(file("damaged.db"), OpenMode::ReadWrite);
    ASSERT_TRUE(opened) << opened.error;
    auto db = opened.database;
    auto rs = db->executeQuery("SELECT a FROM t");
    // next() returns false both at the end and on an error, so the loop stops either way and only
    // ok() tells the two apart.
    while (rs->next()) {
    }
    EXPECT_FALSE(rs.ok());
    EXPECT_THAT(rs.errorMessage(), HasSubstr("malformed"));
    EXPECT_THAT(db->lastErrorMessage(), HasSubstr("malformed"));
    EXPECT_FALSE(db->executeUpdate("DELETE FROM t"));
    // quick_check answers "ok" for a sound file and a list of problems otherwise. rfind with
    // position 0 tests only the start of the text, so npos means that the answer does not begin
    // with "ok".
    EXPECT_EQ(queryText(*db, "PRAGMA quick_check").rfind("ok", 0), std::string::npos);
}

TEST_F(SqliteTest, BadCallsReportSqliteMessagesAndLeaveTheConnectionUsable) {
    auto db = openDatabase();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->executeUpdate("CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT, b TEXT)"));
    ASSERT_TRUE(db->executeUpdate("INSERT INTO t (id, a, b) VALUES (?, ?, ?)", 1, "a", "b"));

    struct Case {
        std::string sql;
        std::vector<SqlValue> values;
        std::string message;
    };
    // Each case goes through both executeUpdate and executeQuery, so its message must be the same
    // on either path. The "dup" row reuses id 1 from the insert above, which is what breaks the
    // constraint.
    const std::vector<Case> cases = {
        {"SELEC 1", {}, "near \"SELEC\": syntax error"},
        {"SELECT * FROM missing WHERE id=?", {1}, "no such table: missing"},
        {"SELECT nope FROM t", {}, "no such column: nope"},
        {"INSERT INTO t (a, b) VALUES (?, ?)", {"x", "y", "z"}, "statement takes 2 values, 3 given"},
        {"INSERT INTO t (a, b) VALUES (?, ?)", {"x"}, "statement takes 2 values, 1 given"},
        {"INSERT INTO t (id, a) VALUES (?, ?)", {1, "dup"}, "UNIQUE constraint failed: t.id"},
        {"", {}, "no SQL statement"},
        {"  -- only a comment", {}, "no SQL statement"},
        {"INSERT INTO t (a) VALUES ('x'); DROP TABLE t", {}, "more than one SQL statement"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_FALSE(db->executeUpdate(c.sql, c.values));
        EXPECT_THAT(db->lastErrorMessage(), HasSubstr(c.message));
        EXPECT_NE(db->lastErrorCode(), 0);

        // A failed query still hands back a usable result whose next() is false. Errors are
        // checked after next(), so it makes no difference whether a statement fails while being
        // prepared or while being run.
        auto rs = db->executeQuery(c.sql, c.values);
        EXPECT_FALSE(rs->next());
        EXPECT_FALSE(rs.ok());
        EXPECT_THAT(rs.errorMessage(), HasSubstr(c.message));

        // The connection is unharmed and the next success clears the error.
        EXPECT_TRUE(db->goodConnection());
        // The goodConnection() call just made was itself the success that reset both fields, so a
        // caller must read an error before using the connection again.
        EXPECT_EQ(db->lastErrorCode(), 0);
        EXPECT_EQ(db->lastErrorMessage(), "");
    }
    // Still only the first row: had the two-statement case run its INSERT before being refused,
    // the count would be 2, and had it run the DROP, this query would fail.
    EXPECT_EQ(queryText(*db, "SELECT count(*) FROM t"), "1");

    // The same counts through the variadic form.
    EXPECT_FALSE(db->executeUpdate("UPDATE t SET a=? WHERE id=?", "only one"));
    EXPECT_EQ(db->lastErrorCode(), SQLITE_RANGE);
    // The result also converts to false directly, so a failed preparation can be noticed without
    // calling next().
    EXPECT_FALSE(db->executeQuery("SELECT * FROM t WHERE id=?"));
    EXPECT_THAT(db->lastErrorMessage(), HasSubstr("takes 1 values, 0 given"));
}

TEST_F(SqliteTest, FailuresAreLoggedWithTheMessageButNeverTheBoundValues) {
    auto db = openDatabase();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->executeUpdate("CREATE TABLE secrets (token TEXT UNIQUE)"));
    const std::string secret = "Zq8-unique-bound-value-71";
    ASSERT_TRUE(db->executeUpdate("INSERT INTO secrets VALUES (?)", secret));

    // Capture starts after the successful insert, so the log covers the three failures below: a
    // constraint, a wrong value count and a bad column name.
    platform::setLogCapture(true);
    EXPECT_FALSE(db->executeUpdate("INSERT INTO secrets VALUES (?)", secret));
    EXPECT_FALSE(db->executeUpdate("INSERT INTO secrets VALUES (?)", secret, secret));
    auto rs = db->executeQuery("SELECT * FROM secrets WHERE token=? AND nope=1", secret);
    std::string log = platform::capturedLog();
    EXPECT_THAT(log, HasSubstr("UNIQUE constraint failed: secrets.token"));
    EXPECT_THAT(log, HasSubstr("statement takes 1 values, 2 given"));
    EXPECT_THAT(log, HasSubstr("no such column: nope"));
    // The value is distinctive enough not to match by chance. It reaches SQLite only as a bound
    // value, so finding it here would mean that the logging itself had written it out.
    EXPECT_EQ(log.find(secret), std::string::npos) << log;
}

TEST_F(SqliteTest, ClosedDatabaseFailsEveryCallCleanly) {
    auto db = openDatabase();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->executeUpdate("CREATE TABLE t (a INTEGER)"));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(db->executeUpdate("INSERT INTO t VALUES (?)", i));

    // Left in the middle of a read on purpose: one of three rows has been fetched when close()
    // runs.
    auto open = db->executeQuery("SELECT a FROM t ORDER BY a");
    ASSERT_TRUE(open->next());
    db->close();
    EXPECT_FALSE(db->isOpen());
    // The result set that was reading ends instead of touching a freed
    // statement.
    EXPECT_TRUE(open->columnIsNull(0));
    EXPECT_FALSE(open->next());
    // ok() is false, so a reader can tell a scan cut short by close() from one that reached its
    // last row.
    EXPECT_FALSE(open.ok());

    EXPECT_FALSE(db->executeUpdate("INSERT INTO t VALUES (?)", 9));
    EXPECT_EQ(db->lastErrorMessage(), "database is not open");
    EXPECT_FALSE(db->executeQuery("SELECT a FROM t")->next());
    EXPECT_FALSE(db->executeStatements("SELECT 1"));
    EXPECT_FALSE(db->goodConnection());
    EXPECT_FALSE(db->tableExists("t"));
    EXPECT_FALSE(db->beginTransaction());
    EXPECT_FALSE(db->backupTo(file("copy.db")));
    // The counters fall back to 0 instead of keeping their last values, which were 3 and 1 after
    // the third insert.
    EXPECT_EQ(db->lastInsertRowId(), 0);
    EXPECT_EQ(db->changes(), 0);
    db->close(); // twice is harmless
}

TEST_F(SqliteTest, LockedDatabaseReportsBusyAfterTheTimeout) {
    auto db = openDatabase();
    auto other = openDatabase();
    ASSERT_TRUE(db && other);
    ASSERT_TRUE(db->executeUpdate("CREATE TABLE t (a INTEGER)"));
    // Keeps the test quick: the insert below waits this long for the lock before it gives up.
    db->setBusyTimeout(std::chrono::milliseconds(50));

    // Immediate takes the write lock at the start of the transaction, not at its first write, so
    // the other connection is shut out from here on.
    auto tx = other->beginTransaction(platform::TransactionMode::Immediate);
    ASSERT_TRUE(tx);
    ASSERT_TRUE(other->executeUpdate("INSERT INTO t VALUES (1)"));

    EXPECT_FALSE(db->executeUpdate("INSERT INTO t VALUES (2)"));
    EXPECT_EQ(db->lastErrorCode(), SQLITE_BUSY);
    EXPECT_THAT(db->lastErrorMessage(), HasSubstr("database is locked"));
    // WAL lets it read the last committed state meanwhile.
    EXPECT_EQ(queryText(*db, "SELECT count(*) FROM t"), "0");

    // The commit releases the write lock, so the same insert that was refused now succeeds. The
    // count then goes from 0 to 2: one row from each connection.
    ASSERT_TRUE(tx.commit());
    EXPECT_TRUE(db->executeUpdate("INSERT INTO t VALUES (2)"));
    EXPECT_EQ(queryText(*db, "SELECT count(*) FROM t"), "2");
}

TEST_F(SqliteTest, ChangesCountsTheRowsTheLastStatementMatched) {
    auto db = openDatabase();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->executeUpdate("CREATE TABLE m (messageNo INTEGER PRIMARY KEY AUTOINCREMENT, "
                                  "peer TEXT, isRead INTEGER)"));
    for (const char* peer : {"a", "a", "b"}) {
        ASSERT_TRUE(db->executeUpdate("INSERT INTO m (peer, isRead) VALUES (?, 0)", peer));
        EXPECT_EQ(db->changes(), 1);
    }
    // AUTOINCREMENT numbers the rows of a new table 1, 2, 3, so the third insert leaves 3.
    EXPECT_EQ(db->lastInsertRowId(), 3);

    struct Case {
        const char* sql;
        const char* peer;
        std::int64_t changed;
    };
    // The cases run in order on the same rows, two for "a" and one for "b". The second DELETE
    // finds its row already gone and must report 0, not the 1 left from the statement before.
    const Case cases[] = {
        {"UPDATE m SET isRead=1 WHERE peer=?", "nobody", 0},
        {"UPDATE m SET isRead=1 WHERE peer=?", "a", 2},
        {"UPDATE m SET isRead=1 WHERE peer=?", "a", 2}, // unchanged values still count as matched
        {"DELETE FROM m WHERE peer=?", "b", 1},
        {"DELETE FROM m WHERE peer=?", "b", 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(db->executeUpdate(c.sql, c.peer)) << db->lastErrorMessage();
        EXPECT_EQ(db->changes(), c.changed) << c.sql << " " << c.peer;
    }
}

TEST_F(SqliteTest, QuotedIdentifiersMakeAnyTableNameSafe) {
    EXPECT_EQ(Database::quoteIdentifier("msg_10042"), "\"msg_10042\"");
    // A quote inside the name is doubled and the whole is wrapped in quotes, so the three
    // characters a"b become the six of "a""b".
    EXPECT_EQ(Database::quoteIdentifier("a\"b"), "\"a\"\"b\"");

    auto db = openDatabase();
    ASSERT_TRUE(db);
    const std::string names[] = {
        "msg_10042",
        "we\"ird",
        "\"",
        "x\"; DROP TABLE keep; --",
        "群聊\"😀",
        "select",
    };
    // This table is the target of the DROP hidden in one of the names. If quoting let that text
    // end the identifier, the check for KEEP after the loop would fail.
    ASSERT_TRUE(db->executeUpdate("CREATE TABLE keep (a)"));
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const std::string table = Database::quoteIdentifier(name);
        const std::string column = Database::quoteIdentifier("col" + name);
        ASSERT_TRUE(db->executeUpdate("CREATE TABLE IF NOT EXISTS " + table + " (id INTEGER, " + column + " TEXT)"))
            << db->lastErrorMessage();
        ASSERT_TRUE(db->executeUpdate("INSERT INTO " + table + " (id, " + column + ") VALUES (?, ?)", 7, name));
        auto rs = db->executeQuery("SELECT * FROM " + table + " WHERE id=?", 7);
        ASSERT_TRUE(rs->next()) << rs.errorMessage();
        // Result columns carry the plain name, so reads use the unquoted form. tableExists and
        // columnExists take it unquoted too; only SQL text needs quoteIdentifier.
        EXPECT_EQ(rs->stringForColumn("col" + name), name);
        EXPECT_TRUE(db->tableExists(name));
        EXPECT_TRUE(db->columnExists(name, "col" + name));
        EXPECT_TRUE(db->columnExists(name, "ID")); // case-insensitive like SQLite
        EXPECT_FALSE(db->columnExists(name, "other"));
    }
    EXPECT_TRUE(db->tableExists("KEEP"));
    EXPECT_FALSE(db->tableExists("nothing"));
    EXPECT_FALSE(db->columnExists("nothing", "a"));
}

TEST_F(SqliteTest, TableExistsFollowsEverySchemaChange) {
    auto db = openDatabase();
    auto other = openDatabase();
    ASSERT_TRUE(db && other);
    EXPECT_FALSE(db->tableExists("t"));

    // Made and dropped by another connection.
    ASSERT_TRUE(other->executeUpdate("CREATE TABLE t (a)"));
    // The lookup just before found no table, so an answer remembered from it must not outlive a
    // schema change made by the other connection.
    EXPECT_TRUE(db->tableExists("T"));
    ASSERT_TRUE(other->executeUpdate("DROP TABLE t"));
    EXPECT_FALSE(db->tableExists("t"));

    // Made here and rolled back, whole or to a savepoint, then another made
    // at the same schema version.
    for (const char* undo : {"ROLLBACK", "ROLLBACK TO s"}) {
        SCOPED_TRACE(undo);
        ASSERT_TRUE(db->executeStatements("BEGIN; SAVEPOINT s; CREATE TABLE gone (a);"));
        EXPECT_TRUE(db->tableExists("gone"));
        ASSERT_TRUE(db->executeStatements(undo));
        // If the schema version is N at BEGIN, creating gone makes it N+1, the undo returns it to
        // N, and this makes it N+1 again. The version alone therefore cannot show that the earlier
        // answer for gone is out of date.
        ASSERT_TRUE(db->executeStatements("CREATE TABLE kept (a)"));
        EXPECT_FALSE(db->tableExists("gone"));
        EXPECT_TRUE(db->tableExists("kept"));
        // After ROLLBACK TO s the transaction is still open and this ends it. After a plain
        // ROLLBACK there is nothing to commit and the call fails, so its result is not checked.
        db->executeStatements("COMMIT");
        // Clears the table for the next pass, whose CREATE TABLE kept would otherwise fail.
        ASSERT_TRUE(db->executeStatements("DROP TABLE kept"));
    }
}

TEST_F(SqliteTest, UserVersionAndScriptsForMigrations) {
    auto db = openDatabase();
    ASSERT_TRUE(db);
    EXPECT_EQ(db->userVersion(), 0);
    // executeStatements runs a whole script, while executeUpdate refuses text with more than one
    // statement.
    ASSERT_TRUE(db->executeStatements("CREATE TABLE a (x); CREATE TABLE b (y); INSERT INTO a VALUES (1);"));
    ASSERT_TRUE(db->setUserVersion(3));
    db->close();

    auto again = openDatabase();
    ASSERT_TRUE(again);
    // user_version is stored in the database file, so the value set before close() is there for a
    // new connection.
    EXPECT_EQ(again->userVersion(), 3);
    EXPECT_TRUE(again->tableExists("b"));
    // The first statement is valid and the second clashes with the table made earlier, so a
    // failure late in a script must still make the whole call return false.
    EXPECT_FALSE(again->executeStatements("CREATE TABLE c (z); CREATE TABLE a (x);"));
    EXPECT_THAT(again->lastErrorMessage(), HasSubstr("table a already exists"));
}

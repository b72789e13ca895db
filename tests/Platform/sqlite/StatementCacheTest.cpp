/*
 * Exercises the connection's cache of prepared statements: what it shares, what it must not share,
 * and when entries go. The tests open a fresh database through the fixture, have withRows() fill
 * table t, then run texts with new bindings and compare cachedStatementCount() with the rows read.
 * A statement behind an open result set counts as busy, so neither a second query with equal text
 * nor eviction may take it away. Schema changes and close() are the two events that end the use of
 * an old statement.
 */
#include "SqliteTest.h"

#include "Log.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using ::testing::HasSubstr;

namespace {

// Rows get the ids 1 to `rows` and the names "n1", "n2" and so on; 0 leaves the table empty. The
// connection is handed back so that the call can wrap openDatabase(). The checks are EXPECT ones
// because a gtest ASSERT cannot be used in a function that returns a value.
std::shared_ptr<platform::Database> withRows(std::shared_ptr<platform::Database> db, int rows) {
    EXPECT_TRUE(db->executeUpdate("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)"));
    for (int i = 1; i <= rows; ++i)
        EXPECT_TRUE(db->executeUpdate("INSERT INTO t (id, name) VALUES (?, ?)", i, "n" + std::to_string(i)));
    return db;
}

} // namespace

TEST_F(SqliteTest, RepeatedSqlReusesOnePreparedStatement) {
    auto db = withRows(openDatabase(), 0);
    // Taken after the set-up, since its CREATE TABLE may already have left an entry.
    const std::size_t before = db->cachedStatementCount();
    for (int i = 1; i <= 50; ++i) ASSERT_TRUE(db->executeUpdate("INSERT INTO t (id, name) VALUES (?, ?)", i, "x"));
    for (int i = 0; i < 20; ++i) {
        auto rs = db->executeQuery("SELECT name FROM t WHERE id=?", i + 1);
        ASSERT_TRUE(rs->next());
    }
    // 70 calls ran, but with two distinct texts, one INSERT and one SELECT, so the cache may grow
    // by two at most.
    EXPECT_LE(db->cachedStatementCount(), before + 2);

    // Without the cache every call prepares and finalizes its own.
    db->setShouldCacheStatements(false);
    EXPECT_EQ(db->cachedStatementCount(), 0u);
    ASSERT_TRUE(db->executeUpdate("UPDATE t SET name=? WHERE id=?", "y", 1));
    EXPECT_EQ(db->cachedStatementCount(), 0u);
    EXPECT_EQ(queryText(*db, "SELECT name FROM t WHERE id=1"), "y");
}

TEST_F(SqliteTest, NestedQueriesWithTheSameSqlEachGetTheirOwnStatement) {
    auto db = withRows(openDatabase(), 5);
    const std::string sql = "SELECT id, name FROM t WHERE id >= ? ORDER BY id";
    std::vector<std::string> seen;
    auto outer = db->executeQuery(sql, 1);
    while (outer->next()) {
        const auto id = outer->int64ForColumn("id");
        int inner = 0;
        // The outer query is still being read with this very text. Sharing its statement would
        // rebind and restart it, and the outer loop would lose its place.
        auto rs = db->executeQuery(sql, id);
        while (rs->next()) {
            ++inner;
            // Writes from inside a read loop work too.
            ASSERT_TRUE(db->executeUpdate("UPDATE t SET name=name WHERE id=?", rs->int64ForColumn(0)));
        }
        // With id 2 the inner query sees the ids 2 to 5, which is 6 - 2 = 4 rows.
        EXPECT_EQ(inner, 6 - id);
        seen.push_back(outer->stringForColumn("name"));
    }
    EXPECT_TRUE(outer.ok()) << outer.errorMessage();
    EXPECT_EQ(seen, (std::vector<std::string>{"n1", "n2", "n3", "n4", "n5"}));

    // A result set kept after its last row holds no statement: the same
    // SQL runs again at once from the cache.
    auto again = db->executeQuery(sql, 5);
    ASSERT_TRUE(again->next());
    EXPECT_EQ(again->stringForColumn("name"), "n5");
}

TEST_F(SqliteTest, CachedStatementsFollowSchemaChanges) {
    auto db = withRows(openDatabase(), 1);
    {
        // The scope ends the read before the table is altered and leaves this text behind for the
        // query further down.
        auto rs = db->executeQuery("SELECT * FROM t");
        ASSERT_TRUE(rs->next());
        EXPECT_EQ(rs->columnCount(), 2);
        EXPECT_EQ(rs->columnIndexForName("readTime"), -1);
    }
    ASSERT_TRUE(db->executeUpdate("ALTER TABLE t ADD COLUMN readTime DATETIME"));
    ASSERT_TRUE(db->executeUpdate("UPDATE t SET readTime=?", 12.5));
    auto rs = db->executeQuery("SELECT * FROM t");
    ASSERT_TRUE(rs->next());
    // The text is the same as before the ALTER, so a stale statement would still report two
    // columns.
    EXPECT_EQ(rs->columnCount(), 3);
    EXPECT_EQ(rs->doubleForColumn("readTime"), 12.5);
    EXPECT_EQ(rs->stringForColumn("name"), "n1");
}

TEST_F(SqliteTest, FullCacheEvictsIdleStatementsAndCloseFinalizesAll) {
    auto db = withRows(openDatabase(), 3);
    db->setMaxCachedStatements(2);
    EXPECT_LE(db->cachedStatementCount(), 2u);
    // Hold one cached statement in an open result set while others come
    // and go: it must not be evicted from under the reader.
    auto held = db->executeQuery("SELECT id FROM t ORDER BY id");
    ASSERT_TRUE(held->next());
    for (int round = 0; round < 3; ++round) {
        for (int i = 1; i <= 3; ++i) {
            // The terms 1=1, 2=2 and 3=3 change nothing in the result but make three different
            // texts. With a limit of two, and one entry held by the open reader, the rounds force
            // evictions.
            const std::string sql = "SELECT name FROM t WHERE id=? AND " + std::to_string(i) + "=" + std::to_string(i);
            auto rs = db->executeQuery(sql, i);
            ASSERT_TRUE(rs->next()) << rs.errorMessage();
            EXPECT_EQ(rs->stringForColumn(0), "n" + std::to_string(i));
        }
        EXPECT_LE(db->cachedStatementCount(), 2u);
    }
    // The reader goes on to its second row, id 2, after nine other queries.
    ASSERT_TRUE(held->next());
    EXPECT_EQ(held->int64ForColumn(0), 2);

    // Capture starts before close(), or a complaint logged there would be missed.
    platform::setLogCapture(true);
    db->close();
    EXPECT_EQ(db->cachedStatementCount(), 0u);
    EXPECT_FALSE(held->next());
    // sqlite3_close would have refused with unfinalized statements left.
    EXPECT_EQ(platform::capturedLog().find("closing"), std::string::npos) << platform::capturedLog();
}

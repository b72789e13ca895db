#include "SqliteTest.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

using platform::Database;
using ::testing::HasSubstr;

TEST_F(SqliteTest, BackupWhileAnotherConnectionWritesIsAConsistentSnapshot) {
    auto db = openDatabase("live.db");
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->executeUpdate("CREATE TABLE m (id INTEGER PRIMARY KEY, body TEXT)"));

    // A second connection on its own thread commits rows 1, 2, 3, ... one
    // small transaction each, and publishes the last id it committed.
    std::atomic<std::int64_t> committed{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> writerFailed{false};
    std::thread writer([&] {
        auto opened = Database::open(file("live.db"));
        if (!opened) {
            writerFailed = true;
            return;
        }
        auto other = opened.database;
        for (std::int64_t id = 1; !stop; ++id) {
            auto tx = other->beginTransaction();
            if (!tx || !other->executeUpdate("INSERT INTO m (id, body) VALUES (?, ?)", id, std::string(300, 'b')) ||
                !tx.commit()) {
                writerFailed = true;
                return;
            }
            committed = id;
        }
    });

    while (committed < 300 && !writerFailed) std::this_thread::yield();
    const std::int64_t before = committed;
    const bool backedUp = db->backupTo(file("copy.db"));
    const std::string error = db->lastErrorMessage();
    const std::int64_t after = committed;
    // Let the writer go on a little longer: the copy must not change.
    while (committed < after + 50 && !writerFailed) std::this_thread::yield();
    stop = true;
    writer.join();
    ASSERT_FALSE(writerFailed);
    ASSERT_TRUE(backedUp) << error;

    auto opened = Database::open(file("copy.db"), platform::OpenMode::ReadOnly);
    ASSERT_TRUE(opened) << opened.error;
    auto copy = opened.database;
    EXPECT_EQ(queryText(*copy, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(queryText(*copy, "PRAGMA journal_mode"), "delete");
    auto rs = copy->executeQuery("SELECT count(*), min(id), max(id) FROM m");
    ASSERT_TRUE(rs->next());
    const std::int64_t rows = rs->int64ForColumn(0);
    // Every row committed before the backup began, no gaps, and nothing
    // committed after it returned. The writer publishes an id just after
    // committing it, so the row after the last published one may already be
    // committed (and in the copy) when `after` is read.
    EXPECT_GE(rows, before);
    EXPECT_LE(rows, after + 1);
    EXPECT_EQ(rs->int64ForColumn(1), 1);
    EXPECT_EQ(rs->int64ForColumn(2), rows);
    EXPECT_FALSE(std::filesystem::exists(file("copy.db-wal")));
}

TEST_F(SqliteTest, BackupErrorsAreReported) {
    auto db = openDatabase("live.db");
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->executeUpdate("CREATE TABLE m (id INTEGER PRIMARY KEY)"));

    EXPECT_FALSE(db->backupTo(file("no-such-folder/copy.db")));
    EXPECT_THAT(db->lastErrorMessage(), HasSubstr("unable to open database file"));
    EXPECT_FALSE(db->backupTo(file("live.db")));
    EXPECT_THAT(db->lastErrorMessage(), HasSubstr("the database itself"));

    // Replaces whatever the destination held.
    rawExec(file("old.db"), "CREATE TABLE stale (x); INSERT INTO stale VALUES (1);");
    ASSERT_TRUE(db->executeUpdate("INSERT INTO m VALUES (?)", 5));
    ASSERT_TRUE(db->backupTo(file("old.db"))) << db->lastErrorMessage();
    auto copy = openDatabase("old.db", platform::OpenMode::ReadOnly);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->tableExists("stale"));
    EXPECT_EQ(queryText(*copy, "SELECT id FROM m"), "5");
}

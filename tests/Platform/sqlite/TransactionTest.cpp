/*
 * Checks the scoped Transaction object, the callbacks that wait for a commit, and the guard that
 * spots transactions left open across run-loop tasks. A Transaction begins on construction and
 * rolls back when it goes out of scope still active; commit, rollback or a move makes it inactive.
 * afterCommit() follows the state of the connection itself, so it also works with plain BEGIN,
 * SAVEPOINT and COMMIT statements. The guard compares that same state after the loop's callbacks
 * and adds to a static count.
 */
#include "SqliteTest.h"

#include "RunLoop.h"

#include <gmock/gmock.h>

#include <utility>
#include <vector>

using platform::Transaction;
using platform::TransactionMode;
using ::testing::HasSubstr;

TEST_F(SqliteTest, TransactionRollsBackUnlessCommitted) {
    auto db = openDatabase();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->executeUpdate("CREATE TABLE t (a INTEGER)"));
    // Queries through the same connection, so it also sees rows that are not yet committed.
    auto count = [&] { return queryText(*db, "SELECT count(*) FROM t"); };

    {
        // Neither commit() nor rollback() is called on this one; leaving the scope has to undo
        // both inserts.
        auto tx = db->beginTransaction();
        ASSERT_TRUE(tx);
        EXPECT_TRUE(db->inTransaction());
        ASSERT_TRUE(db->executeUpdate("INSERT INTO t VALUES (1)"));
        ASSERT_TRUE(db->executeUpdate("INSERT INTO t VALUES (2)"));
        EXPECT_EQ(count(), "2"); // visible inside
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(count(), "0");

    // One row is committed per mode, which gives the count of 3 checked after the loop.
    for (auto mode : {TransactionMode::Deferred, TransactionMode::Immediate, TransactionMode::Exclusive}) {
        Transaction tx(*db, mode);
        ASSERT_TRUE(tx) << db->lastErrorMessage();
        ASSERT_TRUE(db->executeUpdate("INSERT INTO t VALUES (3)"));
        EXPECT_TRUE(tx.commit());
        EXPECT_FALSE(tx.isActive());
        EXPECT_FALSE(tx.commit()); // once only
    }
    EXPECT_EQ(count(), "3");

    {
        auto tx = db->beginTransaction();
        ASSERT_TRUE(db->executeUpdate("DELETE FROM t"));
        // The rows come back at once, and the destructor then finds the transaction inactive and
        // has nothing left to end.
        EXPECT_TRUE(tx.rollback());
        EXPECT_FALSE(tx.isActive());
    }
    EXPECT_EQ(count(), "3");

    // Moved transactions end exactly once.
    {
        auto first = db->beginTransaction();
        ASSERT_TRUE(db->executeUpdate("INSERT INTO t VALUES (4)"));
        // The moved-from object must become inactive. If it stayed active, two destructors would
        // answer for one transaction, and the first could roll back work the second is meant to
        // commit.
        Transaction second = std::move(first);
        EXPECT_FALSE(first.isActive());
        EXPECT_TRUE(second.isActive());
        EXPECT_TRUE(second.commit());
    }
    // The three rows from the mode loop plus the one committed through `second`.
    EXPECT_EQ(count(), "4");
}

TEST_F(SqliteTest, TransactionsDoNotNest) {
    auto db = openDatabase();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->executeUpdate("CREATE TABLE t (a INTEGER)"));
    auto outer = db->beginTransaction();
    ASSERT_TRUE(outer);
    ASSERT_TRUE(db->executeUpdate("INSERT INTO t VALUES (1)"));
    {
        // SQLite refuses a BEGIN inside an open transaction. The object is then false, and its
        // destructor must not roll back, since the open transaction belongs to `outer`.
        auto inner = db->beginTransaction();
        EXPECT_FALSE(inner);
        EXPECT_THAT(db->lastErrorMessage(), HasSubstr("cannot start a transaction within a transaction"));
    }
    // The failed inner one did not end the outer one.
    EXPECT_TRUE(db->inTransaction());
    EXPECT_TRUE(outer.commit());
    EXPECT_EQ(queryText(*db, "SELECT count(*) FROM t"), "1");
}

// What waits for a commit runs after the statement that commits, however the
// transaction ends in a commit, and never when it rolls back instead: a
// refused commit (a fault of the disk or a commit hook) included.
TEST_F(SqliteTest, AfterCommitRunsOnlyOnceTheWritesAreCommitted) {
    // One way for a transaction to end: `begin` opens it, the callback is registered, `then` runs
    // in order, and `runs` is how often the callback must have fired by the end.
    struct Case {
        const char* name;
        const char* begin;
        std::vector<const char*> then; // statements after afterCommit(), in order
        bool refuseCommit;
        int runs;
    };
    const Case cases[] = {
        {"COMMIT", "BEGIN", {"INSERT INTO t VALUES (1)", "COMMIT"}, false, 1},
        {"the outermost savepoint released", "SAVEPOINT a", {"INSERT INTO t VALUES (1)", "RELEASE a"}, false, 1},
        {"an inner savepoint rolled back, then COMMIT", "BEGIN",
         {"SAVEPOINT b", "INSERT INTO t VALUES (1)", "ROLLBACK TO b", "RELEASE b", "COMMIT"}, false, 1},
        {"ROLLBACK", "BEGIN", {"INSERT INTO t VALUES (1)", "ROLLBACK"}, false, 0},
        {"a commit the store refuses", "BEGIN", {"INSERT INTO t VALUES (1)", "COMMIT"}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto db = openDatabase();
        ASSERT_TRUE(db);
        // The cases share one file within the test's folder, so from the second case on the table
        // is already there.
        ASSERT_TRUE(db->executeUpdate("CREATE TABLE IF NOT EXISTS t (a INTEGER)"));
        int refusals = 0;
        // A commit hook that returns non-zero makes SQLite turn the COMMIT into a rollback. The
        // counter shows that the hook was really reached, so a case cannot pass just because no
        // commit was tried.
        if (c.refuseCommit)
            sqlite3_commit_hook(
                db->handle(),
                [](void* count) {
                    ++*static_cast<int*>(count);
                    return 1;
                },
                &refusals);
        int runs = 0;
        ASSERT_TRUE(db->executeUpdate(c.begin));
        // Registered while the transaction is open, so it has to wait. The check inside shows that
        // the callback runs when the connection has already left the transaction and could begin a
        // new one.
        db->afterCommit([&] {
            ++runs;
            EXPECT_FALSE(db->inTransaction());
        });
        for (std::size_t i = 0; i < c.then.size(); ++i) {
            // Checked before each statement, so an early run is caught too: "RELEASE b" under an
            // open BEGIN, for example, commits nothing and must not fire the callback.
            EXPECT_EQ(runs, 0) << "before " << c.then[i];
            // The result is not checked because the refused COMMIT is expected to fail.
            db->executeUpdate(c.then[i]);
        }
        EXPECT_FALSE(db->inTransaction());
        EXPECT_EQ(runs, c.runs);
        // Holds after a rollback too: the callback is dropped, not kept for the next transaction.
        EXPECT_EQ(db->pendingAfterCommitCount(), 0u);
        EXPECT_EQ(refusals, c.refuseCommit ? 1 : 0);
        // Whatever came next waits for its own transaction only.
        sqlite3_commit_hook(db->handle(), nullptr, nullptr);
        db->afterCommit([&] { ++runs; });
        EXPECT_EQ(runs, c.runs + 1) << "no transaction open: at once";
        db->close();
    }
}

TEST_F(SqliteTest, AfterCommitIsDroppedWhenTheConnectionClosesFirst) {
    auto db = openDatabase();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->executeUpdate("CREATE TABLE t (a INTEGER)"));
    ASSERT_TRUE(db->executeUpdate("BEGIN"));
    ASSERT_TRUE(db->executeUpdate("INSERT INTO t VALUES (1)"));
    bool ran = false;
    db->afterCommit([&] { ran = true; });
    // The transaction is still open, so closing discards the insert and the waiting callback with
    // it.
    db->close();
    EXPECT_FALSE(ran);
}

// The run-loop guard: a transaction that a task begins and commits is no
// finding; one still open after the task that began it is found once,
// however many callbacks run before it ends.
TEST_F(SqliteTest, TheRunLoopGuardFindsATransactionLeftOpenAfterItsCallback) {
    auto db = openDatabase();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->executeUpdate("CREATE TABLE t (a INTEGER)"));
    platform::RunLoop loop;
    platform::Database::guardRunLoop(loop);
    // The count is static and may include findings from earlier tests, so the checks compare
    // against this starting value.
    const std::size_t before = platform::Database::transactionsLeftOpenCount();

    loop.post([&] {
        // Begun and committed before the task returns, so the guard finds no open transaction when
        // it looks.
        auto tx = db->beginTransaction();
        db->executeUpdate("INSERT INTO t VALUES (1)");
        tx.commit();
    });
    loop.runOnce(0);
    EXPECT_EQ(platform::Database::transactionsLeftOpenCount(), before) << "committed within its task";

    // The transaction is open after the first and the second task and closed after the third. The
    // guard could see it twice but must count it once, hence before + 1.
    loop.post([&] { db->executeUpdate("BEGIN"); });
    loop.post([&] { db->executeUpdate("INSERT INTO t VALUES (2)"); });
    loop.post([&] { db->executeUpdate("COMMIT"); });
    // One call runs the three posted tasks, as the closed transaction below confirms.
    loop.runOnce(0);
    EXPECT_EQ(platform::Database::transactionsLeftOpenCount(), before + 1) << "found once";
    EXPECT_FALSE(db->inTransaction());
    loop.setAfterEachCallback(nullptr);
}

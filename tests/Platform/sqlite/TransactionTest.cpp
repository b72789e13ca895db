#include "SqliteTest.h"

#include <gmock/gmock.h>

#include <utility>

using platform::Transaction;
using platform::TransactionMode;
using ::testing::HasSubstr;

TEST_F(SqliteTest, TransactionRollsBackUnlessCommitted) {
    auto db = openDatabase();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->executeUpdate("CREATE TABLE t (a INTEGER)"));
    auto count = [&] { return queryText(*db, "SELECT count(*) FROM t"); };

    {
        auto tx = db->beginTransaction();
        ASSERT_TRUE(tx);
        EXPECT_TRUE(db->inTransaction());
        ASSERT_TRUE(db->executeUpdate("INSERT INTO t VALUES (1)"));
        ASSERT_TRUE(db->executeUpdate("INSERT INTO t VALUES (2)"));
        EXPECT_EQ(count(), "2"); // visible inside
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(count(), "0");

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
        EXPECT_TRUE(tx.rollback());
        EXPECT_FALSE(tx.isActive());
    }
    EXPECT_EQ(count(), "3");

    // Moved transactions end exactly once.
    {
        auto first = db->beginTransaction();
        ASSERT_TRUE(db->executeUpdate("INSERT INTO t VALUES (4)"));
        Transaction second = std::move(first);
        EXPECT_FALSE(first.isActive());
        EXPECT_TRUE(second.isActive());
        EXPECT_TRUE(second.commit());
    }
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
        auto inner = db->beginTransaction();
        EXPECT_FALSE(inner);
        EXPECT_THAT(db->lastErrorMessage(), HasSubstr("cannot start a transaction within a transaction"));
    }
    // The failed inner one did not end the outer one.
    EXPECT_TRUE(db->inTransaction());
    EXPECT_TRUE(outer.commit());
    EXPECT_EQ(queryText(*db, "SELECT count(*) FROM t"), "1");
}

// The friend list's store and received messages on one user database, with
// the commit made to fail: the signed-in session fetches a friend list of
// 1,200 from the loopback API server, page by page, and stores it while
// texts come in from a real Prosody (with the acknowledgement and
// redelivery modules). A commit hook on the session's own connection refuses
// every commit from a chosen point on, as a full disk would. Every text the
// server recorded as acknowledged is stored, and no text is stored twice;
// a text whose commit failed is not acknowledged and is stored once the
// server sends it again; friends gone from the list are removed only by a
// list that was stored whole.

#include "TestRun.h"
#include "RedeliveryTest.h"

#include "AppPaths.h"
#include "Database.h"
#include "Log.h"
#include "QV_ZPUserObject.h"
#include "ZPFriendListPager.h"
#include "ZPFriendListStore.h"

#include <nlohmann/json.hpp>

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>

ZPCHAT_TEST_TIME_LIMIT("FriendStoreCommitTest", 120);

namespace {

constexpr int kFriends = 1200;
constexpr int kFirstFriend = 300000;
constexpr const char* kGoneFriend = "700001";

std::string textId(int n) { return "fs" + std::to_string(n); }

} // namespace

class FriendStoreCommitTest : public RedeliveryTest {
protected:
    static void SetUpTestSuite() { answerPagesAtOnce(); }
    static void TearDownTestSuite() { answerAtTheUsualPace(); }
    void TearDown() override {
        if (db_) sqlite3_commit_hook(db_->handle(), nullptr, nullptr);
        db_.reset();
        ZPFriendListStore::resetForTesting();
        platform::RunLoop::main().setAfterEachCallback(nullptr);
        platform::setLogCapture(false);
        RedeliveryTest::TearDown();
    }

    // Every commit on the session's connection fails while `failing` holds,
    // as SQLite's commit hook turns it into a rollback.
    void refuseCommitsWhile(const bool& failing) {
        db_ = session().openUserDb(kMe);
        ASSERT_TRUE(db_);
        sqlite3_commit_hook(
            db_->handle(), [](void* flag) { return *static_cast<const bool*>(flag) ? 1 : 0; },
            const_cast<bool*>(&failing));
    }

    // Rows per text id, read on a connection of the test's own (what is
    // committed only).
    std::map<std::string, int> storedTexts() {
        std::map<std::string, int> counts;
        auto opened = platform::Database::open(platform::AppPaths::documents() + "/10050.db",
                                               platform::OpenMode::ReadOnly);
        if (!opened || !opened.database->tableExists("msg_10060")) return counts;
        auto rs = opened.database->executeQuery("SELECT messageId, COUNT(*) FROM " +
                                                Msg::quotedMsgTableName(kPeer) + " GROUP BY messageId");
        while (rs.next()) counts[rs.stringForColumn(0)] = rs.intForColumn(1);
        return counts;
    }
    int64_t committedFriends(const std::string& where) {
        auto opened = platform::Database::open(platform::AppPaths::documents() + "/10050.db",
                                               platform::OpenMode::ReadOnly);
        if (!opened) return -1;
        auto rs = opened.database->executeQuery("SELECT count(*) FROM friend WHERE " + where);
        return rs.next() ? rs.int64ForColumn(0) : -1;
    }
    // Every text the server has as acknowledged is stored exactly once,
    // and none is stored twice.
    void expectAcknowledgedStoredOnce(int sent) {
        const auto stored = storedTexts();
        for (const auto& [id, n] : stored) EXPECT_EQ(n, 1) << id << " is stored " << n << " times";
        for (int n = 0; n < sent; ++n) {
            if (acknowledged(textId(n))) {
                EXPECT_EQ(stored.count(textId(n)), 1u) << textId(n) << " is acknowledged but not stored";
            }
        }
    }

    std::shared_ptr<platform::Database> db_;
};

// Texts arrive between two batches of the friend store; the commit of a
// later batch fails. Then texts arrive while every commit fails, and are
// stored once commits work again and the server sends them anew.
TEST_F(FriendStoreCommitTest, NoAcknowledgedTextIsLostWhenTheFriendStoresCommitOrTheirOwnFails) {
    // The friend list comes page by page while the session signs in.
    serveFriendList(kFriends, kFirstFriend);
    auto pager = ZPFriendListPager::create();
    std::optional<std::pair<nlohmann::json, bool>> fetched;
    ASSERT_TRUE(pager->start([&](const nlohmann::json& list, bool complete) { fetched.emplace(list, complete); }));
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    ASSERT_TRUE(runUntil([&] { return session().enableMsgIQ; })) << "the server did not agree";
    auto sender = connectPeer(kPeer);
    const std::string me = prosody().jid(kMe);
    {
        auto gone = std::make_shared<QV_ZPUserObject>();
        gone->userId = kGoneFriend;
        gone->userNickname = "Gone friend";
        gone->status = 2;
        ASSERT_TRUE(gone->insert());
    }
    ASSERT_TRUE(runUntil([&] { return fetched.has_value(); })) << "the friend list did not come";
    const auto [list, complete] = *fetched;
    ASSERT_EQ(list.size(), static_cast<size_t>(kFriends));
    ASSERT_TRUE(complete);

    // The first texts wait in the stream until the store has begun.
    constexpr int kDuringStore = 10;
    platform::XmppStream* stream = session().stream();
    ASSERT_TRUE(stream);
    stream->holdDelivery(true);
    for (int n = 0; n < kDuringStore; ++n) sender->sendChat(me, peerText("n" + std::to_string(n)), textId(n));
    ASSERT_TRUE(runUntil([&] { return stream->undeliveredCount() >= static_cast<size_t>(kDuringStore); }))
        << "the texts did not arrive";

    platform::Database::guardRunLoop(platform::RunLoop::main());
    const std::size_t leftOpen = platform::Database::transactionsLeftOpenCount();
    bool failing = false;
    refuseCommitsWhile(failing);
    platform::setLogCapture(true);
    // From the fifth batch on, every commit fails.
    auto store = ZPFriendListStore::start(list, complete, [&](size_t handled, size_t) {
        if (handled >= 4 * ZPFriendListStore::kBatchSize) failing = true;
    }, nullptr);
    ASSERT_FALSE(store->isFinished()) << "stored over several turns of the loop";
    // Delivered on the loop after the store's second batch.
    stream->holdDelivery(false);
    ASSERT_TRUE(runUntil([&] { return store->isFinished(); }));
    ASSERT_TRUE(failing);
    EXPECT_EQ(platform::Database::transactionsLeftOpenCount(), leftOpen)
        << "a transaction stayed open past the callback that began it";

    // Whatever the server was told is stored, stays stored.
    ASSERT_TRUE(runUntil([&] {
        int done = 0;
        for (int n = 0; n < kDuringStore; ++n) done += acknowledged(textId(n));
        return done == kDuringStore;
    }, 30, 0.25)) << "the texts that came during the store were not acknowledged";
    expectAcknowledgedStoredOnce(kDuringStore);
    EXPECT_EQ(storedTexts().size(), static_cast<size_t>(kDuringStore));
    EXPECT_TRUE(store->hasFailed());
    EXPECT_EQ(committedFriends("userId='" + std::string(kGoneFriend) + "'"), 1)
        << "a list not stored whole removes nobody";

    // Texts while every commit fails: none is acknowledged or stored.
    constexpr int kWhileFailing = 5;
    const int sent = kDuringStore + kWhileFailing;
    for (int n = kDuringStore; n < sent; ++n) sender->sendChat(me, peerText("n" + std::to_string(n)), textId(n));
    ASSERT_TRUE(runUntil([&] {
        return platform::capturedLog().find("could not commit") != std::string::npos &&
               stream->undeliveredCount() == 0;
    })) << platform::capturedLog();
    // Two rounds of the acknowledgement flush.
    pass(14, 1.0);
    for (int n = kDuringStore; n < sent; ++n) EXPECT_FALSE(acknowledged(textId(n))) << textId(n);
    expectAcknowledgedStoredOnce(sent);

    // Commits work again: once the session is back, the server sends the
    // rest anew and each is stored once.
    failing = false;
    dropMyConnection(*sender);
    ASSERT_TRUE(runUntil([&] {
        for (int n = 0; n < sent; ++n)
            if (!receipted(*sender, textId(n))) return false;
        return true;
    }, 60, 0.25)) << "not every text was stored and acknowledged after the session came back";
    expectAcknowledgedStoredOnce(sent);
    EXPECT_EQ(storedTexts().size(), static_cast<size_t>(sent));

    // The list stored whole replaces the old one.
    auto again = ZPFriendListStore::start(list, complete, nullptr, nullptr);
    ASSERT_TRUE(runUntil([&] { return again->isFinished(); }));
    EXPECT_FALSE(again->hasFailed());
    EXPECT_EQ(committedFriends("CAST(userId AS INTEGER) BETWEEN " + std::to_string(kFirstFriend) + " AND " +
                               std::to_string(kFirstFriend + kFriends - 1)),
              kFriends);
    EXPECT_EQ(committedFriends("userId='" + std::string(kGoneFriend) + "'"), 0);
}

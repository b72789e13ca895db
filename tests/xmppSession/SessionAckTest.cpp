// The batched acknowledgement against a real Prosody with the acknowledgement
// module: the enable request after login, the tick rule on the manual
// clock, one timer across logins, and ids acknowledged only once their
// message is stored (for messages handed over together, once their
// transaction has committed).
//
// The streams need the manual clock to move while they talk, which would
// also move the flush timer; tests that count ticks therefore stop the
// timer while messages arrive and have the server's answer to a new enable
// request start it again, then move the clock a second at a time with
// nothing else going on.

#include "SessionTestSupport.h"

#include "AppPaths.h"
#include "Database.h"
#include "QV_ZPMessageObject.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

extern std::function<bool(const QV_ZPMessageObject&)> zpMessageInsertFailureForTesting;

namespace {

std::string textBody(const std::string& from, const std::string& to, const std::string& text) {
    return nlohmann::json{{"type", 1}, {"fromUserId", from}, {"toUserId", to}, {"content", text},
                          {"timeSend", 1700000000}}
        .dump();
}

std::vector<std::string> joined(const std::vector<std::vector<std::string>>& batches) {
    std::vector<std::string> all;
    for (const auto& b : batches) all.insert(all.end(), b.begin(), b.end());
    return all;
}

// The ids of the tests' own messages: those the session made for its own
// announcements (32 hex digits) left out.
std::vector<std::string> testIds(const std::vector<std::vector<std::string>>& batches) {
    std::vector<std::string> ids;
    for (const auto& id : joined(batches)) {
        const bool made = id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
        if (!made) ids.push_back(id);
    }
    return ids;
}

} // namespace

class SessionAckTest : public SessionTest {
protected:
    void TearDown() override {
        zpMessageInsertFailureForTesting = nullptr;
        SessionTest::TearDown();
    }

    // Logged in, with the acknowledgement switched on. The session's own
    // online announcement comes back to it from the server and is
    // acknowledged like any message; that batch is left behind, so the
    // tests see only the batches of their own messages.
    void loginWithAcknowledgement() {
        ASSERT_TRUE(loginAndWait()) << prosody().logText();
        ASSERT_TRUE(runUntil([&] { return session().enableMsgIQ; })) << "the server did not agree";
        ASSERT_TRUE(session().IQTimer && session().IQTimer->isValid());
        runUntil([&] { return !session().poolSendIQ.empty() || !allMyBatches().empty(); });
        tick(7);
        baseline_ = allMyBatches().size();
    }
    void stopFlushTimer() { session().IQTimer->invalidate(); }
    // A new enable request; its answer starts the flush timer again. The
    // clock stands still meanwhile.
    void restartFlushTimer() {
        const auto old = session().IQTimer;
        session().enableIQ();
        ASSERT_TRUE(runUntil([&] { return session().IQTimer != old && session().IQTimer->isValid(); },
                             kPatienceSeconds, 0));
    }
    // A text from the peer to me.
    void say(SessionPeer& peer, const std::string& id, const std::string& text = "x") {
        peer.sendChat(prosody().jid(kMe), textBody(kPeer, kMe, text), id);
    }
    bool stored(const std::string& conversation, const std::string& id) {
        return session().findMessageWithUserId(conversation, id) != nullptr;
    }
    std::vector<std::vector<std::string>> allMyBatches() {
        std::vector<std::vector<std::string>> out;
        for (const auto& b : prosody().ackBatches())
            if (b.jid == prosody().jid(kMe)) out.push_back(b.ids);
        return out;
    }
    // The batches since the login's own.
    std::vector<std::vector<std::string>> myBatches() {
        auto all = allMyBatches();
        all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(baseline_, all.size())));
        return all;
    }
    // Moves the clock one second per tick, `ticks` times, waiting after each
    // tick (clock standing) for the batch the tick rule sends then, if any;
    // returns the batch sizes it expected, tick by tick.
    std::vector<std::size_t> tick(int ticks) {
        std::vector<std::size_t> expected;
        int64_t n = session().IQNum;
        std::size_t queued = session().poolSendIQ.size();
        for (int i = 0; i < ticks; ++i) {
            n = n > 5 ? 0 : n + 1;
            std::size_t batch = 0;
            if (queued >= 100 || ((n == 5 || n == 6) && queued > 0)) batch = std::min<std::size_t>(queued, 100);
            queued -= batch;
            expected.push_back(batch);
            const std::size_t before = myBatches().size();
            advance(1);
            if (batch) {
                EXPECT_TRUE(runUntil([&] { return myBatches().size() == before + 1; }, kPatienceSeconds, 0))
                    << "no batch at tick " << i;
            }
        }
        settle(0.2, 0);
        return expected;
    }

private:
    std::size_t baseline_ = 0;
};

TEST_F(SessionAckTest, ABacklogGoesOutAHundredAtATimeByTheTickRule) {
    loginWithAcknowledgement();
    stopFlushTimer();
    auto peer = connectPeer(kPeer);
    std::vector<std::string> ids;
    for (int i = 0; i < 250; ++i) {
        ids.push_back("bk" + std::to_string(i));
        say(*peer, ids.back(), std::to_string(i));
    }
    ASSERT_TRUE(runUntil([&] { return session().poolSendIQ.size() == 250; }, 60))
        << session().poolSendIQ.size() << " queued";
    EXPECT_TRUE(stored(kPeer, "bk0"));
    EXPECT_TRUE(stored(kPeer, "bk249"));
    EXPECT_TRUE(myBatches().empty());

    restartFlushTimer();
    const auto expected = tick(7);
    std::vector<std::size_t> sizes;
    for (std::size_t s : expected)
        if (s) sizes.push_back(s);
    ASSERT_EQ(sizes, (std::vector<std::size_t>{100, 100, 50}));
    // A full queue goes at once: the first two ticks.
    EXPECT_EQ(expected[0], 100u);
    EXPECT_EQ(expected[1], 100u);

    const auto batches = myBatches();
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].size(), 100u);
    EXPECT_EQ(batches[1].size(), 100u);
    EXPECT_EQ(batches[2].size(), 50u);
    EXPECT_EQ(joined(batches), ids); // oldest first, each once
    EXPECT_TRUE(session().poolSendIQ.empty());
}

TEST_F(SessionAckTest, ATrickleWaitsForTheCounterToComeRound) {
    loginWithAcknowledgement();
    stopFlushTimer();
    session().IQNum = 6; // just after a flush at count 6
    auto peer = connectPeer(kPeer);
    say(*peer, "tr1");
    ASSERT_TRUE(runUntil([&] { return session().poolSendIQ.size() == 1; }));
    session().IQNum = 6;
    restartFlushTimer();
    EXPECT_EQ(tick(6), (std::vector<std::size_t>{0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(myBatches(), (std::vector<std::vector<std::string>>{{"tr1"}}));
}

TEST_F(SessionAckTest, TheSameIdTwiceIsAcknowledgedOnce) {
    loginWithAcknowledgement();
    auto peer = connectPeer(kPeer);
    say(*peer, "same1", "one");
    say(*peer, "same1", "one");
    say(*peer, "after1", "two");
    ASSERT_TRUE(runUntil([&] { return stored(kPeer, "after1"); }));
    tick(7);
    EXPECT_EQ(joined(myBatches()), (std::vector<std::string>{"same1", "after1"}));
}

TEST_F(SessionAckTest, TwoLoginsLeaveOneTimer) {
    loginWithAcknowledgement();
    const auto first = session().IQTimer;
    session().setIsReconnect(false);
    session().logout();
    ASSERT_TRUE(runUntil([&] { return session().isLogined == -1; }));
    ASSERT_TRUE(loginAndWait());
    ASSERT_TRUE(runUntil([&] { return session().IQTimer != first; })) << "no second enable reply";
    EXPECT_FALSE(first->isValid());
    ASSERT_TRUE(session().IQTimer->isValid());

    // One step of the counter per second, not two.
    const int64_t before = session().IQNum;
    advance(1);
    EXPECT_EQ(session().IQNum, before > 5 ? 0 : before + 1);
    advance(7);
    EXPECT_EQ(session().IQNum, before > 5 ? 0 : before + 1);
}

TEST_F(SessionAckTest, AMessageWhoseWriteFailedIsNotAcknowledgedAndIsStoredWhenSentAgain) {
    loginWithAcknowledgement();
    zpMessageInsertFailureForTesting = [](const QV_ZPMessageObject& m) { return m.messageId == "wf1"; };
    auto peer = connectPeer(kPeer);
    say(*peer, "wf1", "lost?");
    say(*peer, "wf2", "fine");
    ASSERT_TRUE(runUntil([&] { return stored(kPeer, "wf2"); }));
    EXPECT_FALSE(stored(kPeer, "wf1"));
    tick(7);
    EXPECT_EQ(joined(myBatches()), std::vector<std::string>{"wf2"});

    // The server sends the unacknowledged message again.
    zpMessageInsertFailureForTesting = nullptr;
    say(*peer, "wf1", "lost?");
    ASSERT_TRUE(runUntil([&] { return stored(kPeer, "wf1"); }));
    tick(7);
    EXPECT_EQ(joined(myBatches()), (std::vector<std::string>{"wf2", "wf1"}));
}

TEST_F(SessionAckTest, IdsQueuedWhileDisconnectedWaitForTheNextConnection) {
    loginWithAcknowledgement();
    stopFlushTimer();
    auto peer = connectPeer(kPeer);
    say(*peer, "off1");
    ASSERT_TRUE(runUntil([&] { return stored(kPeer, "off1"); }));

    session().setIsReconnect(false);
    session().logout();
    ASSERT_TRUE(runUntil([&] { return session().isLogined == -1; }));
    for (int i = 0; i < 7; ++i) session().sendIQ(); // a whole round of ticks while offline
    settle(0.3);
    EXPECT_TRUE(myBatches().empty());
    EXPECT_EQ(testIds({session().poolSendIQ}), std::vector<std::string>{"off1"});

    ASSERT_TRUE(loginAndWait());
    ASSERT_TRUE(runUntil([&] { return session().IQTimer->isValid(); }, kPatienceSeconds, 0));
    tick(7);
    EXPECT_EQ(testIds(myBatches()), std::vector<std::string>{"off1"});
}

// With the server's redelivery: what the session does not acknowledge comes
// back at the next enable request.
class SessionAckRedeliveryTest : public SessionAckTest {
protected:
    void configureServer(ProsodyServer::Options& options) override {
        SessionAckTest::configureServer(options);
        options.modules.push_back("zin_redeliver");
    }
    // The rows of the conversation with the peer that carry `id`, read on a
    // connection of the test's own (what is committed).
    int committedRows(const std::string& id) {
        auto opened = platform::Database::open(platform::AppPaths::documents() + "/" + std::string(kMe) + ".db",
                                               platform::OpenMode::ReadOnly);
        if (!opened) return -1;
        auto rs = opened.database->executeQuery(
            "SELECT COUNT(*) FROM " + QV_ZPMessageObject::quotedMsgTableName(kPeer) + " WHERE messageId = ?", id);
        return rs.next() ? static_cast<int>(rs.int64ForColumn(0)) : -1;
    }
};

TEST_F(SessionAckRedeliveryTest, AFailedWriteInABatchLosesThatMessageAloneUntilTheServerDeliversItAgain) {
    loginWithAcknowledgement();
    auto peer = connectPeer(kPeer);
    // The conversation's table exists; the store refuses the third row of the batch.
    say(*peer, "b0");
    ASSERT_TRUE(runUntil([&] { return stored(kPeer, "b0"); }));
    tick(7);
    auto db = session().openUserDb(kMe);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->executeUpdate("CREATE TEMP TRIGGER refuse_b3 BEFORE INSERT ON " +
                                  QV_ZPMessageObject::quotedMsgTableName(kPeer) +
                                  " WHEN NEW.messageId = 'b3' BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    // Five messages handed over together.
    platform::XmppStream* stream = session().stream();
    ASSERT_TRUE(stream);
    stream->holdDelivery(true);
    for (int i = 1; i <= 5; ++i) say(*peer, "b" + std::to_string(i));
    ASSERT_TRUE(runUntil([&] { return stream->undeliveredCount() >= 5; }));
    stream->holdDelivery(false);
    ASSERT_TRUE(runUntil([&] { return committedRows("b5") == 1; }));
    for (const char* id : {"b1", "b2", "b4", "b5"}) EXPECT_EQ(committedRows(id), 1) << id;
    EXPECT_EQ(committedRows("b3"), 0);
    EXPECT_FALSE(db->inTransaction());
    tick(7);
    EXPECT_EQ(testIds(myBatches()), (std::vector<std::string>{"b0", "b1", "b2", "b4", "b5"}));

    // The server sends what it still keeps at the next enable request.
    ASSERT_TRUE(db->executeUpdate("DROP TRIGGER refuse_b3"));
    restartFlushTimer();
    ASSERT_TRUE(runUntil([&] { return committedRows("b3") == 1; }));
    tick(7);
    EXPECT_EQ(testIds(myBatches()), (std::vector<std::string>{"b0", "b1", "b2", "b4", "b5", "b3"}));
    for (const char* id : {"b1", "b2", "b3", "b4", "b5"}) EXPECT_EQ(committedRows(id), 1) << id;
}

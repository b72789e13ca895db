// Writes into a user database that has run out of space. SQLite's page limit
// on the session's own connection stands in for a full disk (no file system
// to mount and fill): the write fails with SQLite's "full" error, which the
// caller gets and the log shows; a received message whose write failed is
// not acknowledged, so the server keeps it; the session stays online and
// stores the message once there is room again and the server sends it anew.

#include "TestRun.h"
#include "RedeliveryTest.h"

#include "AppPaths.h"
#include "Database.h"
#include "Log.h"
#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

// Fills a database to the last page.
ZPCHAT_TEST_TIME_LIMIT("StoreDiskFullTest", 180);

namespace {

// SQLite's result code for a full database or disk.
constexpr int kSqliteFull = 13;

} // namespace

class StoreDiskFullTest : public RedeliveryTest {
protected:
    void TearDown() override {
        platform::setLogCapture(false);
        RedeliveryTest::TearDown();
    }

    // Rows with that id in the conversation, read on a connection of the
    // test's own.
    int rows(const std::string& id) {
        auto opened = platform::Database::open(platform::AppPaths::documents() + "/10050.db",
                                               platform::OpenMode::ReadOnly);
        if (!opened) return -1;
        auto rs = opened.database->executeQuery(
            "SELECT count(*) FROM " + Msg::quotedMsgTableName(kPeer) + " WHERE messageId=?", id);
        return rs.next() ? rs.intForColumn(0) : -1;
    }
};

TEST_F(StoreDiskFullTest, AMessageThatFindsTheDatabaseFullStaysUnacknowledgedAndIsStoredOnceThereIsRoom) {
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    ASSERT_TRUE(runUntil([&] { return session().enableMsgIQ; })) << "the server did not agree";
    auto sender = connectPeer(kPeer);
    const std::string me = prosody().jid(kMe);
    // The conversation's table and the summary rows exist before the
    // database is full.
    sender->sendChat(me, peerText("room to spare"), "full0");
    ASSERT_TRUE(runUntil([&] { return receipted(*sender, "full0"); }, 30, 0.25)) << prosody().logText();

    auto db = session().openUserDb(kMe);
    ASSERT_TRUE(db);
    std::int64_t pages = 0;
    {
        auto rs = db->executeQuery("PRAGMA page_count");
        ASSERT_TRUE(rs.next());
        pages = rs.int64ForColumn(0);
    }
    ASSERT_TRUE(db->executeStatements("PRAGMA max_page_count=" + std::to_string(pages)));

    platform::setLogCapture(true);
    const std::string big(20000, 'x');
    sender->sendChat(me, peerText(big), "full1");
    ASSERT_TRUE(runUntil([&] { return platform::capturedLog().find("could not be stored") != std::string::npos; }))
        << platform::capturedLog();
    EXPECT_NE(platform::capturedLog().find("database or disk is full"), std::string::npos) << platform::capturedLog();
    // The error path as the log shows it.
    std::istringstream lines(platform::capturedLog());
    for (std::string line; std::getline(lines, line);)
        if (line.find("full") != std::string::npos || line.find("could not be stored") != std::string::npos)
            std::printf("%s\n", line.c_str());
    EXPECT_EQ(rows("full1"), 0);
    EXPECT_EQ(std::count(session().poolSendIQ.begin(), session().poolSendIQ.end(), "full1"), 0);

    // Two whole rounds of the acknowledgement flush later: still online,
    // nothing acknowledged, no receipt for the sender.
    pass(14);
    EXPECT_EQ(session().isLogined, 1);
    EXPECT_FALSE(acknowledged("full1"));
    EXPECT_FALSE(receipted(*sender, "full1"));

    // A write of the app's own (the chat screen storing a text of mine) is
    // refused the same way, and the caller learns why; reading goes on.
    auto mine = std::make_shared<Msg>();
    mine->type = Msg::kTypeText;
    mine->fromUserId = kMe;
    mine->toUserId = kPeer;
    mine->content = big;
    mine->setTimeSend(platform::wallNow());
    mine->setMsgId();
    EXPECT_FALSE(mine->insert());
    EXPECT_EQ(db->lastErrorCode(), kSqliteFull) << db->lastErrorMessage();
    EXPECT_TRUE(session().findMessageWithUserId(kPeer, "full0"));

    // Room again. The server kept the message: once the connection has
    // failed and the session is back, it comes again and is stored once.
    ASSERT_TRUE(db->executeStatements("PRAGMA max_page_count=1073741823"));
    dropMyConnection(*sender);
    ASSERT_TRUE(runUntil([&] { return receipted(*sender, "full1"); }, 60, 0.25))
        << "the message was not stored and acknowledged after the session came back\n"
        << platform::capturedLog();
    EXPECT_EQ(rows("full1"), 1);
    EXPECT_EQ(rows("full0"), 1);
    EXPECT_TRUE(acknowledged("full1"));
    auto rs = db->executeQuery("PRAGMA integrity_check");
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.stringForColumn(0), "ok");
}

// Messages received through a real Prosody end up in the signed-in user's
// real SQLite file, announced, with their sender checked against the stanza.

#include "SessionTestSupport.h"

#include "AppPaths.h"
#include "Clock.h"
#include "Database.h"
#include "Log.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPUserObject.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr const char* kSystem = "10000";

std::string textBody(const std::string& from, const std::string& to, const std::string& text) {
    return nlohmann::json{{"type", 1},        {"fromUserId", from}, {"toUserId", to}, {"content", text},
                          {"fromUserName", "N"}, {"timeSend", 1700000000}}
        .dump();
}

} // namespace

class SessionReceiveTest : public SessionTest {
protected:
    void configureServer(ProsodyServer::Options& options) override {
        SessionTest::configureServer(options);
        options.users.push_back({kSystem, std::string(kSystem) + "-secret"});
    }

    // The rows of a conversation's table with that id, read from the file
    // on a connection of the test's own.
    int rowsInFile(const std::string& conversation, const std::string& id) {
        auto opened = platform::Database::open(platform::AppPaths::documents() + "/" + kMe + ".db");
        if (!opened) return -1;
        auto rs = opened.database->executeQuery(
            "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?", "msg_" + conversation);
        if (!rs.next() || rs.int64ForColumn(0) == 0) return 0;
        auto rows = opened.database->executeQuery(
            "SELECT count(*) FROM " + platform::Database::quoteIdentifier("msg_" + conversation) +
                " WHERE messageId=?",
            id);
        return rows.next() ? static_cast<int>(rows.int64ForColumn(0)) : -1;
    }
};

TEST_F(SessionReceiveTest, ATextFromAPeerLandsInTheUsersFileAndIsAnnounced) {
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    NotificationRecorder newMessages(QV_ZPMessageObject::kNewMsgNotification);
    NotificationRecorder reloads(QV_ZPMessageObject::kAllMsgNotification);
    auto peer = connectPeer(kPeer);
    peer->sendChat(prosody().jid(kMe), textBody(kPeer, kMe, "hello over the wire"), "r1");
    ASSERT_TRUE(runUntil([&] { return newMessages.count == 1; })) << prosody().logText();
    EXPECT_EQ(rowsInFile(kPeer, "r1"), 1);

    const auto& announced = newMessages.objects[0];
    ASSERT_TRUE(announced);
    EXPECT_EQ(announced->content, "hello over the wire");
    EXPECT_EQ(announced->verifiedSender, kPeer);
    auto row = session().findMessageWithUserId(kPeer, "r1");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->fromUserId, kPeer);
    EXPECT_EQ(row->toUserId, kMe);
    EXPECT_EQ(row->content, "hello over the wire");

    EXPECT_EQ(reloads.count, 0);
    clock->advance(1);
    EXPECT_EQ(reloads.count, 1);
}

TEST_F(SessionReceiveTest, TheSenderIsTheStanzasWithMyClientsAndSystemAccountsAsTheOnlyProxies) {
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    NotificationRecorder newMessages(QV_ZPMessageObject::kNewMsgNotification);
    auto peer = connectPeer(kPeer);
    auto myPc = connectPeer(kMe, "pc");
    auto system = connectPeer(kSystem, "svc");
    const std::string me = prosody().jid(kMe) + "/tolmar";

    // A peer speaking for a third user is not believed.
    peer->sendChat(me, textBody(kThird, kMe, "forged"), "v1");
    // My own pc relays a third user's message, and writes to me itself.
    myPc->sendChat(me, textBody(kThird, kMe, "relayed"), "v2");
    myPc->sendChat(me, textBody(kMe, kMe, "from my pc"), "v3");
    // A system account speaks for another.
    system->sendChat(me, textBody(kThird, kMe, "on behalf"), "v4");
    // The marker: everything the peer sent before it has been handled (the
    // server keeps one sender's order, not the order across senders).
    peer->sendChat(me, textBody(kPeer, kMe, "marker"), "v5");
    ASSERT_TRUE(runUntil([&] {
        return rowsInFile(kPeer, "v5") == 1 && rowsInFile(kThird, "v2") == 1 &&
               rowsInFile(std::string(kMe) + "_pc", "v3") == 1 && rowsInFile(kThird, "v4") == 1;
    })) << prosody().logText();

    EXPECT_EQ(rowsInFile(kThird, "v1"), 0);
    EXPECT_EQ(rowsInFile(kPeer, "v1"), 0);
    EXPECT_EQ(rowsInFile(kThird, "v2"), 1);
    EXPECT_EQ(rowsInFile(std::string(kMe) + "_pc", "v3"), 1);
    EXPECT_EQ(rowsInFile(kThird, "v4"), 1);

    auto relayed = session().findMessageWithUserId(kThird, "v2");
    ASSERT_TRUE(relayed);
    EXPECT_EQ(relayed->fromUserId, kThird);
    EXPECT_EQ(relayed->fromId, kMe);
    EXPECT_EQ(newMessages.count, 4);
}

// At the debug level libstrophe logs every stanza it reads and writes: what
// people wrote, a read-once text received or sent among it, is not in those
// lines, only its length.
TEST_F(SessionReceiveTest, NoMessageTextReachesTheLogReadOnceOrNot) {
    platform::setLogCapture(true);
    platform::logger().set_level(spdlog::level::debug);
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    NotificationRecorder newMessages(QV_ZPMessageObject::kNewMsgNotification);
    auto peer = connectPeer(kPeer);
    // Available: my messages to the peer's bare JID reach it.
    peer->send(platform::XmlElement::presence());
    ASSERT_TRUE(peer->sync());
    auto body = nlohmann::json::parse(textBody(kPeer, kMe, "read me once, then never"));
    body["isReadDel"] = 1;
    peer->sendChat(prosody().jid(kMe), body.dump(), "once1");
    ASSERT_TRUE(runUntil([&] { return newMessages.count == 1; })) << prosody().logText();

    auto mine = std::make_shared<QV_ZPMessageObject>();
    mine->type = QV_ZPMessageObject::kTypeText;
    mine->fromUserId = kMe;
    mine->toUserId = kPeer;
    mine->content = "my words for one reading";
    mine->isReadDel = 1;
    mine->setTimeSend(platform::wallNow());
    session().sendMessage(mine, std::nullopt);
    ASSERT_TRUE(peer->waitFor([&] {
        return std::any_of(peer->messages.begin(), peer->messages.end(),
                           [&](const platform::XmlElement& s) { return s.id() == mine->messageId; });
    }));
    settle(0.2);

    const std::string log = platform::capturedLog();
    EXPECT_NE(log.find("<body>["), std::string::npos) << "no stanza captured";
    EXPECT_EQ(log.find("read me once"), std::string::npos);
    EXPECT_EQ(log.find("my words for one reading"), std::string::npos);
}

// A peer's clock far ahead (or a forged stamp): a text stamped two days past
// the corrected clock is kept at the moment it arrived, listed in its chat
// and among the conversations, and the stand-in is logged; one an hour
// ahead keeps its stamp.
TEST_F(SessionReceiveTest, ATextStampedMoreThanADayAheadIsKeptAtItsReceiveTime) {
    platform::setLogCapture(true);
    server().timeDifference = 90 * 60 * 1000.0;
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    auto known = std::make_shared<QV_ZPUserObject>();
    known->userId = kPeer;
    known->userNickname = "N";
    known->status = 2;
    ASSERT_TRUE(known->insert());
    NotificationRecorder newMessages(QV_ZPMessageObject::kNewMsgNotification);
    auto peer = connectPeer(kPeer);
    const double day = 24 * 3600;
    const double sentAt = platform::wallNow() + 90 * 60;
    auto ahead = nlohmann::json::parse(textBody(kPeer, kMe, "from the future"));
    ahead["timeSend"] = sentAt + 2 * day;
    auto hourAhead = nlohmann::json::parse(textBody(kPeer, kMe, "an hour early"));
    hourAhead["timeSend"] = sentAt + 3600;
    platform::clearCapturedLog();
    peer->sendChat(prosody().jid(kMe), hourAhead.dump(), "f2");
    peer->sendChat(prosody().jid(kMe), ahead.dump(), "f1");
    ASSERT_TRUE(runUntil([&] { return newMessages.count == 2; })) << prosody().logText();
    // The corrected clock at the moment of arrival lies between the send
    // and now.
    const double receivedBy = platform::wallNow() + 90 * 60;

    auto row = session().findMessageWithUserId(kPeer, "f1");
    ASSERT_TRUE(row);
    ASSERT_TRUE(row->timeSend);
    EXPECT_GE(*row->timeSend, sentAt);
    EXPECT_LE(*row->timeSend, receivedBy);
    auto early = session().findMessageWithUserId(kPeer, "f2");
    ASSERT_TRUE(early);
    EXPECT_EQ(early->timeSend, sentAt + 3600);
    EXPECT_NE(platform::capturedLog().find("\"timeSend\""), std::string::npos);

    // Shown in its chat and listed among the conversations.
    auto page = QV_ZPMessageObject::sharedInstance()->fetchMessageListWithUser(kPeer, 0, 20, 0);
    ASSERT_TRUE(page);
    EXPECT_TRUE(std::any_of(page->begin(), page->end(), [](const auto& m) { return m->messageId == "f1"; }));
    auto recent = QV_ZPMessageObject::sharedInstance()->fetchRecentChat();
    ASSERT_TRUE(recent);
    EXPECT_TRUE(std::any_of(recent->begin(), recent->end(),
                            [](const auto& item) { return item->user && item->user->userId == kPeer; }));
}

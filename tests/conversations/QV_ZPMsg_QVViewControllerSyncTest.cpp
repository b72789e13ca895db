// The messages tab's catch-up after a login: the login state in the title,
// the request for the missed conversations with its start time, the room
// joins, the retries of a request that found no server, the history gaps,
// and the account notice that goes to my other devices only.

#include "QV_ZPMsgSyncTestSupport.h"

#include "QV_ZPMsg_QVViewController.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPRoomPool.h"
#include "UserDefaults.h"
#include "XmppStanza.h"
#include "ZPConversationNotifications.h"
#include "ZPDevice.h"
#include "ZPLabel.h"
#include "ZPMultipleLogin.h"
#include "ZPSynTask.h"

#include <gtest/gtest.h>

#include <any>

#include <cmath>

namespace {

constexpr const char* kMsgSyncPath = "/vornel/getLastChatList";

class MsgSyncTest : public MsgSyncListTest {
protected:
    void SetUp() override {
        MsgSyncListTest::SetUp();
        if (HasFatalFailure()) return;
        http.reply("POST", kMsgSyncPath, TestReply::json(R"({"resultCode":1,"data":[]})"));
    }
    // The session says it is online, as its login does.
    void sayLoginState(int state) {
        session().isLogined = state;
        platform::post(ZPXMPP::kLoginStateNotification);
    }
    void roomSyncEnded() {
        platform::post(zpconversations::kSyncRoomsCompleteNotification);
    }
    // Waits (real time) for the n-th last-chat request and its handling.
    bool waitForSyncRequests(size_t n) {
        const bool arrived = runUntil([&] { return http.requestsTo(kMsgSyncPath).size() >= n; }, 10);
        SessionTest::settle(0.2);
        return arrived;
    }
    double lastStartTime() {
        auto requests = http.requestsTo(kMsgSyncPath);
        return requests.empty() ? -1 : std::stod(requests.back().formValue("startTime"));
    }
    static std::string firstSyncKey() { return std::string("kISFirstGetLastChatList_") + kMe; }
};

TEST_F(MsgSyncTest, TheTitleFollowsTheLoginStateAndOnlineAsksForTheRoomResync) {
    NotificationRecorder resync(zpconversations::kSyncRoomsNotification);
    auto list = openList();
    sayLoginState(0);
    EXPECT_EQ(list->qv_headerTitle->text(), localized("Quvo_ZPMsg_QuvoViewController_GoingOff"));
    ASSERT_NE(list->loginSpinner, nullptr);
    EXPECT_TRUE(list->loginSpinner->isAnimating());
    EXPECT_EQ(resync.count, 0);

    sayLoginState(1);
    EXPECT_EQ(list->qv_headerTitle->text(), localized("Quvo_ZPMsg_QuvoViewController_OnLine"));
    EXPECT_FALSE(list->loginSpinner->isAnimating());
    EXPECT_EQ(resync.count, 1);
    sayLoginState(1);
    EXPECT_EQ(resync.count, 2) << "each online notification starts a resync";

    session().isPasswordError = true;
    sayLoginState(-1);
    EXPECT_EQ(list->qv_headerTitle->text(), localized("Quvo_ZPMain_QuvoViewController_Message") + "(" +
                                                localized("ZP_PasswordError") + ")");
    EXPECT_EQ(resync.count, 2);
}

TEST_F(MsgSyncTest, TheFirstSyncStartsFromTheDaysToSyncAndLaterOnesFromTheLastOfflineTime) {
    auto list = openList();
    storeRoom();
    struct Case {
        int days;
        bool requested;
        double ago; // seconds before now of the start time, or -1 for 0
    };
    const Case cases[] = {{3, true, 3 * 86400.0 + 3000}, {0, true, -1}, {-1, true, -1}, {-2, false, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        platform::UserDefaults::standard().set(firstSyncKey(), nlohmann::json());
        ZPXMPP::sharedInstance().roomPool().deleteAll();
        me()->profile().chatSyncTimeLen = c.days;
        http.clearRequests();
        const double now = clock->wallNow();
        roomSyncEnded();
        if (c.requested) {
            ASSERT_TRUE(waitForSyncRequests(1));
            const double start = lastStartTime();
            if (c.ago < 0) EXPECT_EQ(start, 0);
            else EXPECT_NEAR(start, std::trunc(now - 3 * 86400.0) - 3000, 1);
        } else {
            SessionTest::settle(0.3);
            EXPECT_TRUE(http.requestsTo(kMsgSyncPath).empty());
        }
        EXPECT_TRUE(platform::UserDefaults::standard().boolValue(firstSyncKey()));
        EXPECT_NE(ZPXMPP::sharedInstance().roomPool().getRoom(kRoomJid), nullptr) << "the rooms are joined";
    }

    // Later syncs start from the last offline time; 0 stays 0.
    me()->profile().chatSyncTimeLen = 3;
    server().lastOfflineTime = clock->wallNow() - 600.5;
    http.clearRequests();
    roomSyncEnded();
    ASSERT_TRUE(waitForSyncRequests(1));
    EXPECT_EQ(lastStartTime(), std::trunc(server().lastOfflineTime) - 3000);
    server().lastOfflineTime = 0;
    http.clearRequests();
    roomSyncEnded();
    ASSERT_TRUE(waitForSyncRequests(1));
    EXPECT_EQ(lastStartTime(), 0);
}

TEST_F(MsgSyncTest, ARequestThatFindsNoServerIsAskedAgainAndTheRoomsAreJoinedAfterTheCap) {
    auto list = openList();
    storeRoom();
    platform::UserDefaults::standard().set(firstSyncKey(), true);
    http.reply("POST", kMsgSyncPath, TestReply::dropConnection());
    roomSyncEnded();
    auto& pool = ZPXMPP::sharedInstance().roomPool();
    for (int attempt = 1; attempt <= QV_ZPMsg_QVViewController::kLastChatRetryCap; ++attempt) {
        ASSERT_TRUE(waitForSyncRequests(static_cast<size_t>(attempt)));
        EXPECT_EQ(pool.getRoom(kRoomJid), nullptr) << "attempt " << attempt;
        EXPECT_TRUE(shell.toasts.empty() && shell.alerts.empty()) << "no network alert for this request";
        advance(QV_ZPMsg_QVViewController::kLastChatRetrySeconds);
    }
    ASSERT_TRUE(waitForSyncRequests(QV_ZPMsg_QVViewController::kLastChatRetryCap + 1));
    EXPECT_NE(pool.getRoom(kRoomJid), nullptr) << "joined once the retries ran out";
    // No further round once the rooms are joined. (The HTTP client itself
    // may send a request again when a kept-alive connection dies before any
    // answer, so the server can count more requests than the list asked.)
    const size_t asked = http.requestsTo(kMsgSyncPath).size();
    advance(QV_ZPMsg_QVViewController::kLastChatRetrySeconds * 2);
    SessionTest::settle(0.3);
    EXPECT_EQ(http.requestsTo(kMsgSyncPath).size(), asked);

    // A refused reply joins at once, without asking again.
    pool.deleteAll();
    http.clearRequests();
    http.reply("POST", kMsgSyncPath, TestReply::json(R"({"resultCode":0,"resultMsg":"busy"})"));
    roomSyncEnded();
    ASSERT_TRUE(waitForSyncRequests(1));
    EXPECT_NE(pool.getRoom(kRoomJid), nullptr);
    EXPECT_TRUE(shell.toasts.empty());
}

TEST_F(MsgSyncTest, AReplayedHistoryNewerThanTheNotedMessageStoresOneGapAndAnOlderOneNone) {
    auto list = openList();
    auto room = storeRoom();
    auto other = storeRoom("7a7a7a7a7a7a", "room-8");
    platform::UserDefaults::standard().set(firstSyncKey(), true);
    // Each room's newest page: a notice first, then the message the gap starts at.
    storeGroupMessage(kRoomJid, "n1", Msg::kTypeTip, 300);
    auto start = storeGroupMessage(kRoomJid, "g1", Msg::kTypeText, 200);
    storeGroupMessage("7a7a7a7a7a7a", "h1", Msg::kTypeText, 250);
    const nlohmann::json items = {
        {{"isRoom", 1}, {"jid", kRoomJid}, {"timeSend", clock->wallNow() - 10}, {"type", 1}, {"content", "new"},
         {"messageId", "g9"}},
        {{"isRoom", 1}, {"jid", "7a7a7a7a7a7a"}, {"timeSend", clock->wallNow() - 20}, {"type", 1}, {"content", "x"},
         {"messageId", "h9"}},
        {{"isRoom", 1}, {"jid", "no-messages-room"}, {"timeSend", clock->wallNow() - 20}}};
    http.reply("POST", kMsgSyncPath, TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", items}}.dump()));
    roomSyncEnded();
    ASSERT_TRUE(waitForSyncRequests(1));
    ASSERT_EQ(list->taskArray.size(), 2u) << "one record per room with stored messages, built once";
    EXPECT_EQ(list->taskArray[0].userId, kRoomJid);
    EXPECT_EQ(list->taskArray[0].startMsgId.value_or(""), "g1");
    EXPECT_EQ(list->taskArray[0].roomId.value_or(""), kRoomId);

    // Newer than the noted message: one task, however many follow. Each
    // comes as the session announces a room's replayed history.
    auto replay = [&](const std::string& jid, const std::string& id, double ago) {
        auto m = std::make_shared<Msg>();
        m->messageId = id;
        m->type = Msg::kTypeText;
        m->content = "replayed";
        m->fromUserId = "10077";
        m->toUserId = jid;
        m->isGroup = true;
        m->isDelay = true;
        m->timeSend = clock->wallNow() - ago;
        m->isTimeSendCorrected = true;
        platform::post(Msg::kNewMsgNotification, m);
    };
    replay(kRoomJid, "g5", 100);
    replay(kRoomJid, "g6", 90);
    auto tasks = ZPSynTask::sharedInstance().getTaskWithUserId(kRoomJid);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0]->startMsgId.value_or(""), "g1");
    EXPECT_EQ(tasks[0]->endMsgId.value_or(""), "g5");
    // At or before the noted message: no gap.
    replay("7a7a7a7a7a7a", "h0", 260);
    replay("7a7a7a7a7a7a", "h2", 100);
    EXPECT_TRUE(ZPSynTask::sharedInstance().getTaskWithUserId("7a7a7a7a7a7a").empty());
    (void)start;
    (void)other;
    (void)room;
}

// The same list against a real chat server with group rooms.
class MsgSyncServerTest : public MsgSyncTest {
protected:
    bool startServerInSetUp() const override { return true; }
    void configureServer(ProsodyServer::Options& options) override {
        SessionTest::configureServer(options);
        options.extraConfig.push_back("muc_room_locking = false");
    }
};

TEST_F(MsgSyncServerTest, OnlineResyncsThenFetchesTheMissedConversationsAndJoinsTheRoomsOnTheServer) {
    http.reply("POST", "/user/logout", TestReply::json(R"({"resultCode":1})"));
    storeRoom();
    auto list = openList();
    platform::UserDefaults::standard().set(firstSyncKey(), true);
    // The main screen's part: the resync ends, whatever its outcome.
    platform::ObserverToken mainScreen = platform::observe(
        zpconversations::kSyncRoomsNotification, [this](const platform::Notification&) { roomSyncEnded(); });
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    ASSERT_TRUE(waitForSyncRequests(1));
    auto room = ZPXMPP::sharedInstance().roomPool().getRoom(kRoomJid);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(runUntil([&] { return room->isConnected; }, 10)) << "the room is entered on the server";
}

TEST_F(MsgSyncServerTest, TheAccountNoticeReachesMyOtherDeviceAndNothingLeavesWithoutAnAddress) {
    http.reply("POST", "/user/logout", TestReply::json(R"({"resultCode":1})"));
    auto list = openList();
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    auto android = connectPeer(kMe, "android", derivedPassword());
    auto device = std::make_shared<ZPDevice>();
    device->userId = std::string(kMe) + "_android";
    device->isOnLine = 1;
    ZPMultipleLogin::sharedInstance()->setDeviceArr(std::vector<std::shared_ptr<ZPDevice>>{device});
    auto other = connectPeer(kPeer);
    platform::UserDefaults::standard().set("PasswordHasModifyed", true);
    list->checkPasswordChangedNotice();
    EXPECT_FALSE(platform::UserDefaults::standard().boolValue("PasswordHasModifyed"));
    const auto isNotice = [](const platform::XmlElement& m) {
        const auto text = m.child("body");
        if (!text) return false;
        auto body = nlohmann::json::parse(text->text(), nullptr, false);
        return body.is_object() && ZPInteger(body.value("type", nlohmann::json())) == 2000;
    };
    ASSERT_TRUE(android->waitFor([&] {
        return std::any_of(android->messages.begin(), android->messages.end(), isNotice);
    }));
    for (const auto& m : android->messages)
        if (isNotice(m)) {
            EXPECT_EQ(platform::xmppstanza::bareJid(m.from()), session().myBareJid());
        }
    ASSERT_TRUE(other->sync());
    EXPECT_TRUE(std::none_of(other->messages.begin(), other->messages.end(), isNotice));
    list->checkPasswordChangedNotice();
    SessionTest::settle(0.3);
    EXPECT_EQ(std::count_if(android->messages.begin(), android->messages.end(), isNotice), 1)
        << "sent once per change";
}

} // namespace

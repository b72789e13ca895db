// The way into a live room over a real Prosody: a viewer's session joins
// the room's chat before "liveRoom/enterInto" goes out, and an anchor's new
// room is a chat room on the server before "liveRoom/create" answers. The
// API is the loopback HTTP test server with scripted replies.

#include "ZPChatRoomTestSupport.h"

#include "HttpTestServer.h"
#include "QV_ZPCollectionView.h"
#include "QV_ZPLiveJid_QVManager.h"
#include "QV_ZPLive_QVViewController.h"
#include "QV_ZPPlayer_QVViewController.h"
#include "QV_ZPRoomPool.h"
#include "TestRun.h"
#include "XmppStanza.h"
#include "ZPXMPP.h"

#include <nlohmann/json.hpp>

#include <string>

ZPCHAT_TEST_TIME_LIMIT("LiveListStackTest", 120);

namespace {

using Json = nlohmann::json;
using List = QV_ZPLive_QVViewController;

// Two sessions meet on one chat server: the app's own and the anchor's, which watches the room
// from the other side. Its recorded presences, messages and iqs show what really reached the
// server, while the scripted HTTP server records what the app asked of the API.
class LiveListStackTest : public ChatScreenTest {
protected:
    bool startServerInSetUp() const override { return true; }
    void configureServer(ProsodyServer::Options& options) override {
        ChatScreenTest::configureServer(options);
        // Lets a client order the room itself to send a message; roomSends() depends on it.
        options.mucModules.push_back("zin_room_control");
        // With locking on, a new room stays closed to others until its owner has configured it.
        // Turned off, the anchor can enter a room as soon as it is made.
        options.extraConfig.push_back("muc_room_locking = false");
    }
    void SetUp() override {
        ChatScreenTest::SetUp();
        // Set before the login, so that the app's API requests go to the scripted server.
        server().config->apiUrl = http.url("/");
        server().myself->userNickname = "Me";
        ASSERT_TRUE(loginAndWait()) << prosody().logText();
        anchor = connectPeer(kFriend, "phone");
    }
    void TearDown() override {
        // The anchor's session ends while the server it is connected to is still up.
        anchor.reset();
        ChatScreenTest::TearDown();
        // The manager's joined rooms outlast a test, so they are cleared here or the next one
        // would start with them.
        QV_ZPLiveJid_QVManager::resetForTesting();
    }

    // A success in the API's reply form: resultCode 1 with the data beside it. The refusals in the
    // tests below use 0 with a resultMsg.
    static TestReply ok(const Json& data) { return TestReply::json(Json{{"resultCode", 1}, {"data", data}}.dump()); }
    std::string addressOf(const std::string& jid) { return jid + "@" + prosody().mucDomain(); }

    // Whether the client has seen `nick` available in the room since
    // presence `from`.
    static bool seesOccupant(const SessionPeer& client, const std::string& address, const std::string& nick,
                             std::size_t from = 0) {
        // A presence without a type means available. The search covers what was received, not who
        // is there now, so an occupant who has since left still counts; `from` cuts off what came
        // before the step under test.
        for (std::size_t i = from; i < client.presences.size(); ++i)
            if (client.presences[i].from() == address + "/" + nick && client.presences[i].type().empty()) return true;
        return false;
    }
    // The reply for "/liveRoom/list" must be scripted before this call. Waiting for the request
    // alone would be too early, as the rows are there only once the reply has been read.
    std::shared_ptr<List> openList() {
        auto list = std::make_shared<List>();
        list->init();
        navigation->pushViewController(list, false);
        // The reply read: the wait indicator is on its way out.
        EXPECT_TRUE(runUntil([&] { return !http.requestsTo("/liveRoom/list").empty() && !list->wait->isShowing(); }));
        settle(1);
        return list;
    }

    // The room itself sends `body` into its chat (the anchor's client gives
    // the test module the order); true once the server confirmed it.
    bool roomSends(const std::string& jid, const Json& body) {
        const std::string id = platform::xmppstanza::newId();
        // Taken before sending, so the search for the confirmation starts after the older
        // messages.
        const std::size_t before = anchor->messages.size();
        anchor->send(roomControlOrder(prosody().mucDomain(), jid, id, body.dump()));
        return anchor->waitFor([&] { return roomControlConfirmed(anchor->messages, before, id); });
    }
    // Looks at the list's data rather than its cells, so it also works while another screen covers
    // the list.
    static bool lists(const List& list, const std::string& roomId) {
        for (const auto& item : list.qv_livingArray)
            if (item.value("roomId", "") == roomId) return true;
        return false;
    }

    // Connected at the end of SetUp, since it needs the running server.
    std::unique_ptr<SessionPeer> anchor;
};

TEST_F(LiveListStackTest, AViewerJoinsTheRoomsChatThenEntersTheRoom) {
    const std::string jid = "a1b2c3d4e5f60718293a4b5c6d7e8f90";
    const std::string address = addressOf(jid);
    // The anchor has to be in the room first: only occupants are told when somebody joins.
    ASSERT_TRUE(occupyRoom(*anchor, address, kFriend)) << prosody().logText();
    const Json room = {{"roomId", "r1"}, {"userId", std::stoll(kFriend)}, {"jid", jid}, {"name", "Ann's room"},
                       {"nickName", kFriendName}, {"url", "rtmp://127.0.0.1/live/r1"}, {"numbers", 1},
                       {"currentState", 0}};
    http.reply("POST", "/liveRoom/list", ok(Json::array({room})));
    http.reply("POST", "/liveRoom/enterInto", ok(Json::object()));
    auto list = openList();
    ASSERT_EQ(list->qv_livingArray.size(), 1u);

    // Presences from before the tap must not be taken for the viewer's joining.
    const std::size_t before = anchor->presences.size();
    list->didSelectItem(*list->collectionView, {0, 0});
    // A value no real count would have, so a count that was never taken cannot pass for 0.
    std::size_t enteredWhenJoined = 99;
    ASSERT_TRUE(runUntil([&] {
        if (!seesOccupant(*anchor, address, kMe, before)) return false;
        // Counted in the same round in which the join is first seen. Read after the wait, the
        // number could already include the request that follows the join.
        enteredWhenJoined = http.requestsTo("/liveRoom/enterInto").size();
        return true;
    })) << "the session did not join the room's chat\n" << prosody().logText();
    EXPECT_EQ(enteredWhenJoined, 0u) << "the chat is joined before the room is entered";
    ASSERT_TRUE(runUntil([&] { return !http.requestsTo("/liveRoom/enterInto").empty(); }));
    EXPECT_EQ(http.requestsTo("/liveRoom/enterInto").front().formValue("roomId"), "r1");
    // The player comes on top only after the entry was answered, so it too is waited for.
    ASSERT_TRUE(runUntil([&] {
        return std::dynamic_pointer_cast<QV_ZPPlayer_QVViewController>(navigation->topViewController()) != nullptr;
    }));
    EXPECT_TRUE(QV_ZPLiveJid_QVManager::containsJid(jid));
}

TEST_F(LiveListStackTest, AnEndedRoomLeavesTheListWhenItsRoomSaysSoOrItRefusesTheViewer) {
    const std::string jid = "b1b2c3d4e5f60718293a4b5c6d7e8f90";
    ASSERT_TRUE(occupyRoom(*anchor, addressOf(jid), kFriend)) << prosody().logText();
    const Json live = {{"roomId", "r1"}, {"userId", std::stoll(kFriend)}, {"jid", jid}, {"name", "Ann's room"},
                       {"nickName", kFriendName}, {"url", "rtmp://127.0.0.1/live/r1"}, {"numbers", 1},
                       {"status", 1}, {"currentState", 0}};
    // The second room differs in roomId and jid, so a message about one chat room must not remove
    // the other from the list.
    Json ended = live;
    ended["roomId"] = "r2";
    ended["jid"] = "c1b2c3d4e5f60718293a4b5c6d7e8f90";
    http.reply("POST", "/liveRoom/list", ok(Json::array({live, ended})));
    http.reply("POST", "/liveRoom/enterInto", ok(Json::object()));
    auto list = openList();
    ASSERT_TRUE(lists(*list, "r1") && lists(*list, "r2"));

    // In the room, its anchor stops: the room says he left, and the list
    // beneath drops the room at once.
    list->didSelectItem(*list->collectionView, {0, 0});
    ASSERT_TRUE(runUntil([&] {
        return std::dynamic_pointer_cast<QV_ZPPlayer_QVViewController>(navigation->topViewController()) != nullptr;
    }));
    // The anchor is both sender and subject of the message, and objectId names the chat room. The
    // jid in it is what ties the message to r1.
    ASSERT_TRUE(roomSends(jid, {{"type", QV_ZPMessageObject::kTypeLiveLeft},
                                {"fromUserId", kFriend},
                                {"fromUserName", kFriendName},
                                {"toUserId", kFriend},
                                {"toUserName", kFriendName},
                                {"objectId", jid},
                                {"content", ""},
                                {"timeSend", platform::wallNow()}}))
        << prosody().logText();
    // The player still covers the list, so the row must go without the list being shown or asked
    // for again.
    EXPECT_TRUE(runUntil([&] { return !lists(*list, "r1"); })) << "the ended room stays listed";
    EXPECT_TRUE(lists(*list, "r2"));
    navigation->popToViewController<List>(false);
    settle(1);

    // The other has ended too, unannounced: entering it is refused, and
    // the list asks for what is live now.
    http.reply("POST", "/liveRoom/enterInto",
               TestReply::json(Json{{"resultCode", 0}, {"resultMsg", "The live room is not broadcasting"}}.dump()));
    // Scripted before the tap, so the list asked for after the refusal comes back empty.
    http.reply("POST", "/liveRoom/list", ok(Json::array()));
    // Taken before the tap, so that only a new request can satisfy the wait below.
    const std::size_t asked = http.requestsTo("/liveRoom/list").size();
    ASSERT_TRUE(lists(*list, "r2"));
    // With r1 gone, row 0 is now r2.
    list->didSelectItem(*list->collectionView, {0, 0});
    // The first request was for r1, so a second one shows that r2 was really tried.
    ASSERT_TRUE(runUntil([&] { return http.requestsTo("/liveRoom/enterInto").size() == 2; }));
    EXPECT_TRUE(runUntil([&] { return http.requestsTo("/liveRoom/list").size() > asked && !lists(*list, "r2"); }))
        << "the refused room stays listed";
}

TEST_F(LiveListStackTest, AnAnchorsNewRoomIsAFreshChatRoomOnTheServer) {
    http.reply("POST", "/liveRoom/list", ok(Json::array()));
    // Answered after the test: the chat room stays as it was made.
    http.reply("POST", "/liveRoom/create", TestReply::delayed(kPatienceSeconds * 2));
    auto list = openList();
    list->createLiveRoomDelegate("Mine", "Come in");
    // Both objects exist as soon as the call returns, before any answer from the chat server or
    // the API.
    ASSERT_TRUE(list->room && list->chatRoom);
    const std::string jid = list->room->roomJid.value_or("");
    // The pointer is tested in each round, because the list can drop its chat room while the wait
    // runs.
    ASSERT_TRUE(runUntil([&] { return list->chatRoom && list->chatRoom->isConnected; }))
        << "the chat room was not made\n" << prosody().logText();
    // The room is on the server: somebody else can enter it and finds the
    // session there.
    ASSERT_TRUE(occupyRoom(*anchor, addressOf(jid), kFriend)) << prosody().logText();
    // On entering, a newcomer is sent the presences of those already inside, so the search may
    // start from the first one.
    EXPECT_TRUE(seesOccupant(*anchor, addressOf(jid), kMe));
    ASSERT_TRUE(runUntil([&] { return !http.requestsTo("/liveRoom/create").empty(); }));
    // The API has to be given the same jid as the chat server, or viewers would be sent to another
    // chat room.
    EXPECT_EQ(http.requestsTo("/liveRoom/create").front().formValue("jid"), jid);
}

TEST_F(LiveListStackTest, ARoomTheServerDidNotCreateLeavesNoChatRoomBehind) {
    http.reply("POST", "/liveRoom/list", ok(Json::array()));
    // The refusal is held back for a second, so that the chat room can come up first and there is
    // something to take down.
    http.reply("POST", "/liveRoom/create",
               TestReply::delayed(1, Json{{"resultCode", 0}, {"resultMsg", "no"}}.dump()));
    auto list = openList();
    list->createLiveRoomDelegate("Mine", "Mine");
    const std::string address = addressOf(list->room->roomJid.value_or(""));
    // A second pointer, so the connection can still be read after the list has let go of its chat
    // room.
    auto made = list->chatRoom;
    ASSERT_TRUE(made);
    ASSERT_TRUE(runUntil([&] { return made->isConnected; })) << prosody().logText();
    ASSERT_TRUE(runUntil([&] { return !list->chatRoom; })) << "the refusal did not come";

    // The room is gone from the server: asking about it is an error.
    ASSERT_TRUE(runUntil([&] {
        // A new id for each round keeps a late answer to an earlier question from being taken for
        // this one's.
        const std::string id = platform::xmppstanza::newId();
        auto ask = platform::XmlElement::iq("get", id, address);
        ask.addChild("query", "http://jabber.org/protocol/disco#info");
        const std::size_t before = anchor->iqs.size();
        anchor->send(ask);
        // Stays empty until the answer with this id arrives, which is what ends the inner wait.
        std::string type;
        anchor->waitFor([&] {
            for (std::size_t i = before; i < anchor->iqs.size(); ++i)
                if (anchor->iqs[i].id() == id) type = anchor->iqs[i].type();
            return !type.empty();
        });
        return type == "error";
    })) << prosody().logText();
    // The client's own pool must have dropped the room too, not only the server.
    EXPECT_FALSE(ZPXMPP::sharedInstance().roomPool().getRoom(list->room->roomJid.value_or("")));
}

} // namespace

// Red packets in the chat against the loopback test server's scripted
// wallet replies: a typed password opens the right packet, a tap fetches it
// or fills the input, the opening card marks it taken in the store and the
// list (a group also gets its local notice), and refusals open the details;
// the balance reply reaches an open gift chooser.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "QV_ZPConstant.h"
#include "Button.h"
#include "NotificationCenter.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_ChooseGiftView.h"
#include "QV_ZPLiveGift_QVObject.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPSendRedPacket_QVViewController.h"
#include "QV_ZPredPacketDetail_QVVC.h"
#include "RedPacketView.h"
#include "TextView.h"
#include "UserDefaults.h"
#include "ZPChatCellNotifications.h"
#include "ZPChatComposer.h"
#include "ZPChatSendPipeline.h"
#include "memberData.h"
#include "ZPServer+Wallet.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Packets are written to the local store or handed to an open chat, and scripted wallet replies
// decide what happens on a tap. In these messages `fileSize` holds the state (1 untaken, 2 taken),
// `fileName` the kind ("3" for a password packet, "1" in the tests that show the card), `content`
// the greeting or password and `objectId` the packet's id in the wallet requests.
class ChatMoneyTest : public ChatScreenTest {
protected:
    using Json = nlohmann::json;

    // The base set-up runs first because the configuration and the loopback server are used right
    // after it. The balance of 42.5 is the 4250 fen that the opening test waits for.
    void SetUp() override {
        ChatScreenTest::SetUp();
        server().config->apiUrl = http.url("/");
        http.reply("POST", "/user/getUserMoeny", ok({{"balance", 42.5}}));
        // No history on the server: the chat shows what is stored.
        http.reply("POST", "/vornel/zin_msgs", ok(Json::array()));
        http.reply("POST", "/vornel/zin_muc_msgs", ok(Json::array()));
    }

    static TestReply ok(const Json& data) { return TestReply::json(Json{{"resultCode", 1}, {"data", data}}.dump()); }
    // The reason travels in `resultMsg`, and the tests look for the same text in the dictionary of
    // the details screen.
    static TestReply refused(const std::string& why) {
        return TestReply::json(Json{{"resultCode", 0}, {"resultMsg", why}}.dump());
    }

    // A red packet (28) stored in the conversation `peer` (a friend's id or
    // the room's JID), from `from`.
    MsgRef storePacket(const std::string& id, const std::string& packetId, const std::string& greet,
                       const std::string& from, const std::string& kind, int64_t fileSize,
                       const std::string& peer = kFriend, double sentAgo = 60) {
        auto m = std::make_shared<Msg>();
        m->messageId = id;
        m->type = Msg::kTypeRedPacket;
        m->content = greet;
        m->setFileName(kind);
        m->fileSize = fileSize;
        m->objectId = packetId;
        m->fromUserId = from;
        m->fromUserName = from == kMe ? "Me" : kFriendName;
        // In a one-to-one chat my packet goes to the peer and the peer's comes to me. In the room
        // the addressee is the room's JID whoever sent it: a packet from "10070" first gets my id
        // here and then `kRoomJid` two lines below.
        m->toUserId = from == kMe ? peer : std::string(kMe);
        m->isGroup = peer == kRoomJid;
        if (m->isGroup) m->toUserId = peer;
        m->isSend = 1;
        // `sentAgo` sets the order between packets: one stored with 40 is older than one stored
        // with 10.
        m->timeSend = clock->wallNow() - sentAgo;
        m->isTimeSendCorrected = true;
        // The room's JID selects the conversation for a group message, while a one-to-one message
        // is stored without it. EXPECT is used because ASSERT cannot appear in a function that
        // returns a value.
        EXPECT_TRUE(m->insert(m->isGroup ? std::optional<std::string>(peer) : std::nullopt)) << id;
        return m;
    }

    // The room's row, my membership as a plain member, and its chat.
    std::shared_ptr<Chat> openRoom() {
        // The room and my membership are stored before the chat opens, so it starts with both in
        // place. This single member row is also why the red packet screen later shows a member
        // count of "1", and role 3 is what makes the mute-all apply to me.
        auto row = teamRow();
        EXPECT_TRUE(row->insertRoom());
        auto member = std::make_shared<memberData>();
        member->roomId = std::string(kRoomId);
        member->userId = ZPIntegerOfText(kMe);
        member->userNickName = "Me";
        member->role = 3;
        EXPECT_TRUE(memberData::storeRoomMembers(kRoomId, {member}));
        return openGroupChat(row);
    }

    // Requests are counted since the start of the test or the last `clearRequests`, so `n` is a
    // total, not an increase. The 0.3 seconds afterwards give the reply time to take effect.
    bool answered(const std::string& path, size_t n = 1) {
        const bool got = runUntil([&] { return http.requestsTo(path).size() >= n; });
        SessionTest::settle(0.3);
        return got;
    }
    // This posts the notification a touched red packet bubble stands for, so a test needs no
    // visible cell.
    static void tap(const MsgRef& msg) {
        platform::post(zpchatcells::kRedPacketDidTouchNotification, msg);
    }
    // The card lies directly on the window, not on the navigation stack, so `topScreen` cannot
    // find it and the window's own subviews are searched.
    std::shared_ptr<RedPacketView> shownCard() const {
        for (const auto& v : window->subviews())
            if (auto card = std::dynamic_pointer_cast<RedPacketView>(v)) return card;
        return nullptr;
    }
    // Null covers an empty stack and a top screen of another type alike.
    template <class Screen>
    std::shared_ptr<Screen> topScreen() const {
        const auto& stack = navigation->subViews();
        return stack.empty() ? nullptr : std::dynamic_pointer_cast<Screen>(stack.back());
    }
    // `over` is what is still left in the packet. The open and get requests can share this reply
    // because both are read through the same "packet" object.
    static Json packetReply(const std::string& id, const std::string& userId, const std::string& userName,
                            double over) {
        return Json{{"packet", {{"id", id}, {"userId", userId}, {"userName", userName}, {"over", over},
                                {"greetings", "happy"}}}};
    }
};

// Sending a text that equals a packet's password also fetches that packet. The search goes from
// the newest back: "p-taken" is out because its state is 2, "p-mine" counts only in the group,
// "p-other" has another phrase, and so the one-to-one chat reaches "p-older". Its password is
// "Happy" while "happy" is typed, so letter case does not matter.
TEST_F(ChatMoneyTest, ATypedPasswordOpensTheNewestUntakenPacketItMaySkippingTakenAndInAOneToOneChatMyOwn) {
    struct Case {
        const char* name;
        bool group;
        const char* expected; // the packet asked for
    };
    for (const Case c : {Case{"one-to-one: my own skipped", false, "p-older"}, Case{"group: mine counts", true, "p-mine"}}) {
        SCOPED_TRACE(c.name);
        // Without this the second pass would also see the first pass's request and the exact count
        // of one would fail.
        http.clearRequests();
        const std::string peer = c.group ? kRoomJid : kFriend;
        const std::string other = c.group ? "10070" : kFriend;
        // Oldest first: an untaken one of the partner's, a packet with
        // another phrase, my own untaken one, and the newest, already taken.
        // They arrive while the chat is open.
        auto chat = c.group ? openRoom() : openChat(friendRow());
        // The case's name is part of each message id, so the two passes do not store rows under
        // the same id.
        chat->QV_show_QVOneMsg(storePacket(std::string("m1") + c.name, "p-older", "Happy", other, "3", 1, peer, 40));
        chat->QV_show_QVOneMsg(storePacket(std::string("m2") + c.name, "p-other", "sad", other, "3", 1, peer, 30));
        chat->QV_show_QVOneMsg(storePacket(std::string("m3") + c.name, "p-mine", "happy", kMe, "3", 1, peer, 20));
        chat->QV_show_QVOneMsg(storePacket(std::string("m4") + c.name, "p-taken", "happy", other, "3", 2, peer, 10));
        // All four are listed, the taken one and my own included: the choice is made when a text
        // is sent, not when a packet is added.
        ASSERT_EQ(chat->orderRedPacketArray.size(), 4u);
        // Sendable: the session counts as connecting, the room as joined.
        session().isLogined = 0;
        // The group needs a joined room object before its text counts as sendable; the one-to-one
        // chat has none.
        if (c.group) {
            chat->chatRoom = std::make_shared<QV_ZPRoomObject>();
            chat->chatRoom->isConnected = true;
        }

        // The password still goes out as an ordinary message, and fetching the packet comes on top
        // of it.
        EXPECT_EQ(chat->sendPipeline().sendIt("happy"), ZPChatSendPipeline::TextOutcome::Sent);
        ASSERT_TRUE(answered("/redPacket/getRedPacket"));
        const auto asked = http.requestsTo("/redPacket/getRedPacket");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].formValue("id"), c.expected);
        // The chat is closed before the next pass opens another, so only one chat at a time is at
        // work.
        chat->actionQuit();
        settle();
    }
}

// Here the list is filled from the store rather than by arriving messages. It must stay free of
// duplicates and run from oldest to newest, since the password search relies on that order.
TEST_F(ChatMoneyTest, PasswordPacketsStoredBeforeTheChatOpenedAreFoundOnceAndInTimeOrder) {
    // Stored while the chat was closed: two of the partner's password
    // packets, the older untaken, the newer taken.
    storePacket("s1", "p-stored", "happy", kFriend, "3", 1, kFriend, 40);
    storePacket("s2", "p-stored-taken", "happy", kFriend, "3", 2, kFriend, 30);
    auto chat = openChat(friendRow());
    // The first page and a second load find the same packets: each is kept once.
    chat->refresh(nullptr, true);
    // The same two packets were found by the opening load and by the refresh, yet the list holds
    // two entries, not four.
    ASSERT_EQ(chat->orderRedPacketArray.size(), 2u);
    // One that arrives now is the newest.
    chat->QV_show_QVOneMsg(storePacket("s3", "p-live", "sad", kFriend, "3", 1, kFriend, 5));
    ASSERT_EQ(chat->orderRedPacketArray.size(), 3u);
    // The newest packet stands at the end, behind those loaded from the store.
    EXPECT_EQ(chat->orderRedPacketArray.back()->objectId, std::optional<std::string>("p-live"));
    session().isLogined = 0;

    EXPECT_EQ(chat->sendPipeline().sendIt("happy"), ZPChatSendPipeline::TextOutcome::Sent);
    ASSERT_TRUE(answered("/redPacket/getRedPacket"));
    const auto asked = http.requestsTo("/redPacket/getRedPacket");
    ASSERT_EQ(asked.size(), 1u);
    // Going back from the end, "p-live" has the phrase "sad" and "p-stored-taken" is already
    // taken, which leaves "p-stored".
    EXPECT_EQ(asked[0].formValue("id"), "p-stored");
    chat->actionQuit();
    settle();
}

// Who sent a password packet and whether it is taken decide what a tap does: another's untaken one
// puts its password in the input, while my own and a taken one are fetched from the server.
TEST_F(ChatMoneyTest, ATapFillsTheInputWithAnotherOnesPasswordFetchesTheRestAndDoesNothingWhileRecording) {
    auto theirs = storePacket("m1", "p1", "open sesame", kFriend, "3", 1);
    auto mine = storePacket("m2", "p2", "my phrase", kMe, "3", 1);
    auto taken = storePacket("m3", "p3", "gone", kFriend, "3", 2);
    http.reply("POST", "/redPacket/getRedPacket", ok(packetReply("p2", kMe, "Me", 1)));
    auto chat = openChat(friendRow());
    auto& input = *chat->composer().messageText;

    // While a voice recording runs the tap is ignored, so the input stays empty. The same tap
    // works once the flag is cleared.
    chat->recording = true;
    tap(theirs);
    settle(0.2);
    EXPECT_EQ(input.text(), "");
    chat->recording = false;

    tap(theirs);
    settle(0.2);
    EXPECT_EQ(input.text(), "open sesame");
    // Filling the input asks the server nothing; the packet is fetched only when the password is
    // sent.
    EXPECT_TRUE(http.requestsTo("/redPacket/getRedPacket").empty());

    // My own packet in a one-to-one chat: its details.
    tap(mine);
    ASSERT_TRUE(answered("/redPacket/getRedPacket"));
    EXPECT_EQ(http.requestsTo("/redPacket/getRedPacket")[0].formValue("id"), "p2");
    auto detail = topScreen<QV_ZPredPacketDetail_QVVC>();
    ASSERT_TRUE(detail);
    // The details screen receives the whole reply, so the packet is found under its "packet" key.
    EXPECT_EQ(detail->qv_dataDict["packet"]["id"], "p2");
    EXPECT_FALSE(detail->isGroup);
    EXPECT_FALSE(shownCard());
    // The first details screen must go, or the later `topScreen` check could be met by it instead
    // of the new one.
    navigation->popViewController(false);
    settle(0.2);

    // A taken packet of the partner's is fetched too; refused, its details
    // show the server's word.
    http.reply("POST", "/redPacket/getRedPacket", refused("expired"));
    tap(taken);
    ASSERT_TRUE(answered("/redPacket/getRedPacket", 2));
    // Index 1 is the second request of this test: the first was for "p2", and the tap on "theirs"
    // made none.
    EXPECT_EQ(http.requestsTo("/redPacket/getRedPacket")[1].formValue("id"), "p3");
    detail = topScreen<QV_ZPredPacketDetail_QVVC>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->qv_dataDict.value("resultMsg", ""), "expired");
}

// Each pass walks the whole way: tap, card, open button, details, then the effects left behind in
// the message object, the stored row, the chat's list and the balance. The last part refuses the
// opening and expects the packet to stay untaken.
TEST_F(ChatMoneyTest, OpeningAPacketMarksItTakenEverywhereAndAGroupGetsItsNotice) {
    struct Case {
        const char* name;
        const char* sender;
        double over;
        std::string notice;
    };
    const std::string taken = localized("ZP_GetRedPacketFromFriend");
    // The name takes the place of the two characters "%@", and the text before and after them is
    // kept.
    const auto named = [&](const std::string& name) { return taken.substr(0, taken.find("%@")) + name + taken.substr(taken.find("%@") + 2); };
    // The remainder 0.004 is less than a cent and counts as nothing left, so the sentence about
    // the emptied packet follows. With 1.5 left it does not. For a member's packet that sentence
    // is missing even at 0: the notice only names the sender.
    const std::vector<Case> cases = {
        {"my own, its last share", kMe, 0.004, localized("ZP_YouOpenedOwnRedPacket") + localized("ZP_RedPacketOver")},
        {"my own, shares left", kMe, 1.5, localized("ZP_YouOpenedOwnRedPacket")},
        {"a member's", "10070", 0, named("Cy")},
    };
    // Building the cases without "%@" would not throw, because npos + 2 wraps round to 1, but it
    // would give a wrong text. This check stops the test before that text is compared.
    ASSERT_NE(taken.find("%@"), std::string::npos);
    auto chat = openRoom();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const std::string packetId = "rp" + std::to_string(n);
        auto msg = storePacket("m" + std::to_string(n), packetId, "hi", c.sender, "1", 1, kRoomJid, 10);
        chat->QV_show_QVOneMsg(msg);
        settle(0.2);
        // Wrapping `kMe` in a string compares the characters; two plain C strings would compare
        // their addresses.
        const Json reply = packetReply(packetId, c.sender, c.sender == std::string(kMe) ? "Me" : "Cy", c.over);
        http.reply("POST", "/redPacket/getRedPacket", ok(reply));
        http.reply("POST", "/redPacket/openRedPacket", ok(reply));
        // The count is taken before the tap, so the balance request that follows the opening can
        // be told from those of earlier passes.
        const size_t balanceAsked = http.requestsTo("/user/getUserMoeny").size();

        tap(msg);
        ASSERT_TRUE(runUntil([&] { return shownCard() != nullptr; }));
        // Each pass makes one fetch and one opening request, so index n - 1 is the current one.
        EXPECT_EQ(http.requestsTo("/redPacket/getRedPacket")[n - 1].formValue("id"), packetId);
        auto card = shownCard();
        EXPECT_TRUE(card->isGroup);
        driver->tap(card->openButton);
        ASSERT_TRUE(runUntil([&] { return chat->array.back()->objectId == packetId && !shownCard(); }));
        EXPECT_EQ(http.requestsTo("/redPacket/openRedPacket")[n - 1].formValue("id"), packetId);
        // The card slid away to the packet's details.
        auto opened = topScreen<QV_ZPredPacketDetail_QVVC>();
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->qv_dataDict["packet"]["id"], packetId);
        // Back to the chat, so the next pass finds its own details screen on top and not this one.
        navigation->popViewController(false);
        settle(0.2);

        // The mark has to reach both the object held by the open chat and the row in the store;
        // otherwise the packet would look untaken either now or after reopening.
        EXPECT_EQ(msg->fileSize, 2);
        EXPECT_EQ(storedRow(kRoomJid, *msg->messageId)->fileSize, 2);
        const auto last = chat->array.back();
        EXPECT_EQ(last->type, Msg::kTypeTip);
        EXPECT_EQ(last->content, c.notice);
        // The notice carries the packet's id, which links it to the packet it reports. The next
        // check expects it to count as sent.
        EXPECT_EQ(last->objectId, packetId);
        EXPECT_EQ(last->isSend, 1);
        ASSERT_TRUE(last->messageId);
        EXPECT_EQ(storedRow(kRoomJid, *last->messageId)->content, c.notice);
        // A new request alone is not enough: its reply must also have been applied, turning 42.5
        // into 4250 fen.
        EXPECT_TRUE(runUntil([&] {
            return http.requestsTo("/user/getUserMoeny").size() > balanceAsked && AppDelegateHooks::shared().myMoney().fen() == 4250;
        }));
        // The balance is emptied so that the next pass can see 4250 only through its own reply.
        AppDelegateHooks::shared().setMyMoney({});
    }

    // An empty packet: the card says no and the details open.
    auto msg = storePacket("m9", "rp9", "hi", "10070", "1", 1, kRoomJid, 5);
    chat->QV_show_QVOneMsg(msg);
    // The fetch succeeds even with nothing left, so the card is offered. The refusal comes only
    // when its button is tapped.
    http.reply("POST", "/redPacket/getRedPacket", ok(packetReply("rp9", "10070", "Cy", 0)));
    http.reply("POST", "/redPacket/openRedPacket", refused("empty"));
    tap(msg);
    ASSERT_TRUE(runUntil([&] { return shownCard() != nullptr; }));
    driver->tap(shownCard()->openButton);
    ASSERT_TRUE(runUntil([&] { return topScreen<QV_ZPredPacketDetail_QVVC>() != nullptr; }));
    auto detail = topScreen<QV_ZPredPacketDetail_QVVC>();
    EXPECT_FALSE(shownCard());
    EXPECT_EQ(detail->qv_dataDict.value("resultMsg", ""), "empty");
    EXPECT_TRUE(detail->isGroup);
    // A refused opening leaves the stored state at 1, so the packet is not marked as taken.
    EXPECT_EQ(storedRow(kRoomJid, "m9")->fileSize, 1);
}

// A packet the user already took (another device, or the mark was lost):
// the server's receivers name the user, so the tap opens the details, marks
// the bubble opened and asks nothing more; no card offers it again.
TEST_F(ChatMoneyTest, APacketIAlreadyTookOpensItsDetailsAndIsMarkedOpened) {
    // `myId` is JSON because the receivers' list may give a user id as text or as a number, and
    // both must be recognised as mine.
    struct Case {
        const char* name;
        bool group;
        Json myId;
    };
    const Case cases[] = {{"one-to-one", false, kMe}, {"group, id as a number", true, ZPIntegerOfText(kMe)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto chat = c.group ? openRoom() : openChat(friendRow());
        const std::string peer = c.group ? std::string(kRoomJid) : std::string(kFriend);
        const std::string sender = c.group ? "10070" : kFriend;
        auto msg = storePacket(std::string("a") + (c.group ? "g" : "f"), "rpA", "hi", sender, "1", 1, peer, 10);
        chat->QV_show_QVOneMsg(msg);
        settle(0.2);
        Json reply = packetReply("rpA", sender, "Cy", 1);
        // One unit is still left in the packet, so it is my entry in the list, not an empty
        // packet, that keeps the card away.
        reply["list"] = Json::array({{{"userId", c.myId}, {"userName", "Me"}, {"money", 0.5}, {"time", 1}}});
        http.reply("POST", "/redPacket/getRedPacket", ok(reply));
        // The second pass starts with one request already logged, so it must wait for the count to
        // grow rather than for a fixed total.
        const size_t asked = http.requestsTo("/redPacket/getRedPacket").size();
        tap(msg);
        ASSERT_TRUE(answered("/redPacket/getRedPacket", asked + 1));
        ASSERT_TRUE(runUntil([&] { return topScreen<QV_ZPredPacketDetail_QVVC>() != nullptr; }));
        EXPECT_FALSE(shownCard());
        EXPECT_TRUE(http.requestsTo("/redPacket/openRedPacket").empty());
        EXPECT_EQ(topScreen<QV_ZPredPacketDetail_QVVC>()->qv_dataDict["packet"]["id"], "rpA");
        // The packet becomes taken by the fetch reply alone, without any opening request.
        EXPECT_EQ(msg->fileSize, 2);
        EXPECT_EQ(storedRow(peer, *msg->messageId)->fileSize, 2);
        // The first pop leaves the details and the second the chat, so the next pass opens its own
        // chat.
        navigation->popViewController(false);
        navigation->popViewController(false);
        settle(0.2);
    }
}

// The text is built by a static function from the packet and my id, so no chat or server is
// needed. My own packets need no `userName`, and "all taken" is added only to them: Cy's packet
// with 0 left gets the short sentence.
TEST_F(ChatMoneyTest, TheTakenNoticeReadsAsASentenceInEnglish) {
    platform::UserDefaults::standard().set("kLocalLanguage", "en");
    // The language setting is read afresh only after this reset, so it must follow the change of
    // the setting.
    QV_ZPConstant::resetForTesting();
    const std::pair<Json, const char*> cases[] = {
        {{{"userId", kMe}, {"over", 1.5}}, "You opened your own red packet"},
        {{{"userId", kMe}, {"over", 0}}, "You opened your own red packet, and now it is all taken"},
        {{{"userId", "10070"}, {"userName", "Cy"}, {"over", 0}}, "You opened Cy's red packet"},
    };
    for (const auto& [packet, text] : cases) EXPECT_EQ(Chat::redPacketTakenText(packet, kMe), text);
    // The null value takes the override away, and the second reset makes the following tests use
    // the normal language again.
    platform::UserDefaults::standard().set("kLocalLanguage", Json());
    QV_ZPConstant::resetForTesting();
}

// The flag is raised just before the fetch, as a tap on the notice would do. When the reply
// arrives it sends the chat straight to the details and is lowered again, so that the next
// ordinary tap can offer the card.
TEST_F(ChatMoneyTest, InAGroupTheNoticesTapOpensTheDetailsInsteadOfTheCard) {
    auto chat = openRoom();
    http.reply("POST", "/redPacket/getRedPacket", ok(packetReply("rp1", "10070", "Cy", 3)));
    chat->isDidRedPacketRemind = true;
    ZPServer::sharedServer().wallet().QV_getRedPacketWithMsg("rp1", chat->redPacketReply());
    ASSERT_TRUE(answered("/redPacket/getRedPacket"));
    EXPECT_FALSE(chat->isDidRedPacketRemind);
    EXPECT_FALSE(shownCard());
    ASSERT_TRUE(topScreen<QV_ZPredPacketDetail_QVVC>());
    // The chat keeps the last reply as well as handing it to the details screen.
    EXPECT_EQ(chat->redPacketDict["packet"]["id"], "rp1");
}

// The screen is handed the room's identity in several forms and the number of members as text. The
// second half checks that a mute stops it from opening at all.
TEST_F(ChatMoneyTest, TheRoomsRedPacketScreenGetsTheRoomAndItsMemberCount) {
    auto chat = openRoom();
    session().isLogined = 0;
    chat->chatRoom = std::make_shared<QV_ZPRoomObject>();
    chat->chatRoom->isConnected = true;
    chat->sendGiftToRoom();
    auto screen = topScreen<QV_ZPSendRedPacket_QVViewController>();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->isRoom);
    EXPECT_EQ(screen->qv_roomJid, kRoomJid);
    EXPECT_EQ(screen->qv_roomId, kRoomId);
    // `openRoom` stored exactly one member, me, and the count arrives as the string "1".
    EXPECT_EQ(screen->memberCount, "1");
    EXPECT_EQ(screen->room, chat->room);
    // The screen is removed so that finding the chat on top later proves no second one was opened.
    navigation->popViewController(false);

    // Under the group's mute-all a plain member gets no screen.
    chat->chatPerson()->talkTime = static_cast<int64_t>(clock->wallNow()) + 600;
    chat->sendGiftToRoom();
    EXPECT_EQ(topScreen<Chat>(), chat);
}

// The pictures are written for viewing, but pass or fail rests on a few sampled colours and pixel
// counts. The limits are wide so that small drawing differences do not matter.
TEST_F(ChatMoneyTest, SnapshotsOfTheOpeningCardAndOfTheTakenNotice) {
    // Red packets offered: their bubbles show.
    AppDelegateHooks::shared().isShowRedPacket = 1;
    auto chat = openRoom();
    auto msg = storePacket("m1", "rp1", "hi", "10070", "1", 1, kRoomJid, 10);
    chat->QV_show_QVOneMsg(msg);
    const Json reply = packetReply("rp1", "10070", "Cy", 2);
    http.reply("POST", "/redPacket/getRedPacket", ok(reply));
    http.reply("POST", "/redPacket/openRedPacket", ok(reply));
    tap(msg);
    ASSERT_TRUE(runUntil([&] { return shownCard() != nullptr; }));
    // The card needs time to come to rest, as the sample points below are taken from its final
    // frame.
    settle(0.3);
    driver->writeSnapshot("red_packet_card");
    {
        const PixelProbe probe(window->snapshot());
        auto card = shownCard();
        const auto frame = card->packetScrollView->frame();
        // The red card, its gold open button, the dimmed chat round it.
        const auto red = probe.at({frame.x() + 30, frame.y() + 200});
        EXPECT_TRUE(red.red > 0.7 && red.green < 0.45 && red.blue < 0.4) << PixelProbe::describe(red);
        const auto open = card->openButton->frameInWindow();
        // The point is centred across the button but close to its top edge, away from whatever is
        // drawn in its middle.
        const auto gold = probe.at({open.x() + open.width() / 2, open.y() + 8});
        EXPECT_TRUE(gold.red > 0.8 && gold.green > 0.55 && gold.blue < 0.5) << PixelProbe::describe(gold);
        // Five points from the left edge lies beside the card at the same height, where the
        // dimming must keep red below 0.6.
        const auto outside = probe.at({5, frame.y() + 200});
        EXPECT_LT(outside.red, 0.6) << PixelProbe::describe(outside);
    }
    driver->tap(shownCard()->openButton);
    ASSERT_TRUE(runUntil([&] { return chat->array.back()->type == Msg::kTypeTip; }));
    // Back from the packet's details the card slid away to.
    ASSERT_TRUE(runUntil([&] { return topScreen<QV_ZPredPacketDetail_QVVC>() != nullptr; }));
    navigation->popViewController(false);
    settle(0.3);
    driver->writeSnapshot("red_packet_taken_notice");

    // The notice was added last, so its row is the array's size less one.
    auto noticeCell = cellAt(*chat, static_cast<int>(chat->array.size()) - 1);
    ASSERT_TRUE(noticeCell);
    // Converting to no view gives window coordinates, which the snapshot of the whole window uses.
    const auto line = noticeCell->convertRectTo(noticeCell->bounds(), nullptr);
    const PixelProbe probe(window->snapshot());
    const platform::Color background = probe.at({line.x() + 2, line.y() + 2});
    // A pixel counts as ink when it differs from the row's corner colour by more than 0.1, so no
    // fixed background colour is assumed.
    const auto ink = [&](const platform::Rect& r) {
        return probe.count(r, [&](platform::Color c) { return !PixelProbe::near(c, background, 0.1); });
    };
    // The middle third of the row is measured, where the notice's text is expected; more than 50
    // differing pixels rule out an empty line.
    EXPECT_GT(ink(platform::Rect(line.x() + line.width() / 3, line.y(), line.width() / 3, line.height())), 50)
        << "the notice's text";
    // A local line: no sending mark beside it.
    EXPECT_EQ(ink(platform::Rect(line.x(), line.y(), 40, line.height())), 0);
}

TEST_F(ChatMoneyTest, TheMoneyScreensDoNotOpenWhenSendingIsRefused) {
    // Not a system account: its block holds.
    auto chat = openChat(friendRow("20060", "Bo"));
    chat->isBeenBlack = 1;
    // Earlier toasts are dropped so that the list compared at the end holds one entry for each of
    // the two calls.
    shell.toasts.clear();
    chat->onTransfer();
    chat->sendGift();
    // Both calls end with the chat still on top: the refusal comes before any wallet screen is
    // pushed.
    EXPECT_EQ(topScreen<Chat>(), chat);
    EXPECT_EQ(shell.toasts, (std::vector<std::string>{localized("TO_BLACKLIST"), localized("TO_BLACKLIST")}));
}

// The chat's balance handler is passed to the wallet request, as the chat itself does, and must
// find the chooser lying open on the window and update its label.
TEST_F(ChatMoneyTest, TheBalanceReplyReachesAnOpenGiftChooser) {
    // An empty balance makes the label start at "0", so the later "12" can come only from the
    // reply.
    AppDelegateHooks::shared().setMyMoney({});
    auto chat = openChat(friendRow("20060", "Bo"));
    auto gift = QV_ZPLiveGift_QVObject::liveGiftObjectWith({{"giftId", "g1"}, {"name", "rose"}, {"price", 1}});
    auto chooser = QV_ChooseGiftView::initWithGiftData({gift}, {}, platform::Rect(0, 400, 375, 230));
    window->addSubview(chooser);
    const auto shown = [&] { return chooser->moneyLabel->attributedText().string(); };
    // `rfind` with position 0 tests whether the text begins with "0"; what follows the number in
    // the label is left open.
    ASSERT_EQ(shown().rfind("0", 0), 0u);

    // 12.4 from the server shows as 12; a later reply of 0 shows 0.
    http.reply("POST", "/user/getUserMoeny", ok({{"balance", 12.4}}));
    ZPServer::sharedServer().wallet().QV_getUserMoenyToView(chat->balanceReply());
    ASSERT_TRUE(runUntil([&] { return shown().rfind("12", 0) == 0; })) << shown();
    http.reply("POST", "/user/getUserMoeny", ok({{"balance", 0}}));
    ZPServer::sharedServer().wallet().QV_getUserMoenyToView(chat->balanceReply());
    // A balance of 0 is a real value, so it must replace the 12 on the label instead of being
    // passed over as no answer.
    ASSERT_TRUE(runUntil([&] { return shown().rfind("0", 0) == 0; })) << shown();
    EXPECT_EQ(AppDelegateHooks::shared().myMoney().fen(), 0);
    // The chooser was added to the window by hand, so it is also taken off by hand.
    chooser->removeFromSuperview();
}

} // namespace

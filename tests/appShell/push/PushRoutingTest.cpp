// The push-tap router after a real chat login on Prosody: what each kind of
// payload opens, the unread counts and badges it clears, and that a payload
// is acted on once.
#include "ShellTestSupport.h"

#include "FileSystem.h"
#include "QV_Addressbook_QVController.h"
#include "QV_FindViewController.h"
#include "QV_WeiboViewControlle.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPDidPushObj.h"
#include "QV_ZPFriendObject.h"
#include "QV_ZPMsg_QVViewController.h"
#include "QV_ZPTabMenuView.h"
#include "QV_ZPTransferNotice_QVVC.h"
#include "UserDefaults.h"
#include "ZPJsonRead.h"
#include "ZPOpenChat.h"

namespace {

using json = nlohmann::json;

// Stores conversations and friend requests in the local database, hands the app delegate a
// payload, signs in to the chat server and looks at which screen the router opened. The order
// matters: the payload is kept in the user defaults on arrival and acted on when the login
// completes, so it has to be there before the sign-in. The effects are read from the navigation
// stack, the selected tab, the unread counts in the rows, the list's total and the icon badge.
// Router and open-chat state are shared between tests and reset around each one.
class PushRoutingTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        QV_ZPDidPushObj::resetForTesting();
        ZPOpenChat::resetForTesting();
    }
    // Same order as in the delivery tests: the shared push state goes first, then the shell
    // underneath it.
    void TearDown() override {
        QV_ZPDidPushObj::resetForTesting();
        ZPOpenChat::resetForTesting();
        ShellTest::TearDown();
    }

    // Launched with the push steps, the main tab screen shown.
    QV_ZPMain_QVViewController& launchForPushes() {
        auto& main = launchToMainScreen();
        AppDelegate::shared().startVoIPPush();
        return main;
    }

    // The payload as a notification reaching the running app keeps it; then
    // the chat connection signs in (again), which is when the router acts.
    void arriveThenLogIn(const json& payload) {
        // A session that is still online would only keep the payload, so it is signed out first.
        // The logout finishes later, hence the wait. A failed ASSERT here leaves this helper but
        // not the calling test, which goes on to its own checks.
        if (session().isLogined == 1) {
            session().logout();
            ASSERT_TRUE(runUntil([&] { return session().isLogined != 1; }));
        }
        AppDelegate::shared().didReceiveRemoteNotification(payload);
        ASSERT_TRUE(loginAndWait()) << prosody().logText();
    }

    // Needs at least one screen on the stack, which the root provides once the main screen is up.
    static platform::ViewControllerRef topScreen() { return AppDelegate::shared().navigation->subViews().back(); }
    // Counts the root as well: 1 means nothing was opened, 2 means one screen on top of it.
    static size_t screenCount() { return AppDelegate::shared().navigation->subViews().size(); }
    static bool payloadKept() {
        return platform::UserDefaults::standard().dictionary(QV_ZPDidPushObj::kStoredPayloadKey).has_value();
    }

    // A conversation row with `unread` unread messages (a room when
    // `roomId` is set).
    static void storeRow(const std::string& id, int64_t unread, const std::optional<std::string>& roomId = {},
                         int groupStatus = 0, const std::optional<std::string>& remark = {}) {
        // For a room, userId holds what a payload names as roomJid, such as "room1", while roomId
        // is a separate value such as "901". The nickname is built from the id so that a chat
        // title shows which row it came from.
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = id;
        row->remarkName = remark;
        row->userNickname = "nick " + id;
        row->content = "last words";
        row->type = 1;
        row->timeSend = 1700000000;
        row->msgsNew = unread;
        if (roomId) {
            row->roomId = roomId;
            row->groupStatus = groupStatus;
            ASSERT_TRUE(row->insertRoom()) << id;
        } else {
            row->status = 2; // a friend
            ASSERT_TRUE(row->insert()) << id;
        }
    }
    static void setUnread(const std::string& id, int64_t unread) {
        // Reads the row afresh and writes back only its count. The row has to exist already,
        // otherwise the ASSERT ends the helper before anything is written.
        auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(id);
        ASSERT_TRUE(row) << id;
        row->msgsNew = unread;
        ASSERT_TRUE(row->QV_updateNewMsgNum()) << id;
    }
    static int64_t unreadOf(const std::string& id) {
        auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(id);
        // A missing row gives -1, which cannot be mistaken for a cleared count of 0.
        return row ? ZPInteger(row->msgsNew) : -1;
    }
    static int badge() { return platform::Application::shared().applicationIconBadgeNumber(); }
};

TEST_F(PushRoutingTest, ConversationPayloadsOpenTheirScreenAndClearWhatTheyOpen) {
    auto& main = launchForPushes();
    // Supplies the rows "1100" and "10001", whose counts are set below without this test storing
    // them itself.
    QV_ZPUserObject::sharedUserInstance()->QV_createSystemFriend();
    storeRow(kPeer, 2, std::nullopt, 0, std::string("Pal"));
    storeRow("room1", 3, std::string("901"), 0);
    storeRow("room2", 4, std::string("902"), 1);

    enum class Opens { Chat, PaymentNotices, FriendRequests, Nothing };
    struct Case {
        const char* name;
        json payload;
        Opens opens;
        std::string row;   // the conversation it is about
        bool joinsRoom;
        bool clearsRow;    // its unread count goes to 0
        // How far the conversation list's total drops; nullopt: as far as
        // the list counts that row.
        std::optional<int64_t> totalDrop;
    };
    // The second case names both a room and a sender, and the room must win. In the last case no
    // row matches, so the payload is used up without a screen, a tab change or a recount.
    const std::vector<Case> cases{
        {"one-to-one", {{"messageType", "1"}, {"from", kPeer}}, Opens::Chat, kPeer, false, true, 2},
        {"a group by its roomJid, not its sender",
         {{"messageType", "1"}, {"roomJid", "room1"}, {"from", kPeer}}, Opens::Chat, "room1", true, true, std::nullopt},
        {"a group I left opens without joining", {{"roomJid", "room2"}, {"from", nullptr}}, Opens::Chat, "room2",
         false, true, std::nullopt},
        {"the payment account", {{"messageType", "1"}, {"from", "1100"}}, Opens::PaymentNotices, "1100", false,
         true, std::nullopt},
        {"the new-friends entry", {{"messageType", 1}, {"from", "10001"}}, Opens::FriendRequests, "10001", false,
         false, 0},
        {"a conversation not stored", {{"messageType", "1"}, {"from", "99999"}}, Opens::Nothing, "", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left its screen on the stack and cleared a row, so the stack, the tab
        // and all five counts are put back before each round.
        AppDelegate::shared().navigation->popToRootViewController();
        // Tab 2 is the find screen, as the case that opens nothing confirms. Starting there makes
        // the switch to the message list visible.
        main.doSelected(2);
        setUnread(kPeer, 2);
        setUnread("room1", 3);
        setUnread("room2", 4);
        setUnread("1100", 5);
        setUnread("10001", 6);
        // The list reads the rows again (as after a burst) and sums them.
        main.msgVc->QV_getServerData();
        const int64_t totalBefore = main.msgVc->getTotalNewMsgCount();
        // The one-to-one case takes 2 off this total, so it has to hold at least that much.
        ASSERT_GE(totalBefore, 2);
        // Deliberately not a total the list should reach: the counts above without the new-friends
        // entry come to 2 + 3 + 4 + 5 = 14. A badge still at 20 means no recount took place.
        platform::Application::shared().setApplicationIconBadgeNumber(20);
        // Read before the login, because opening the conversation may set it to 0.
        const int64_t rowUnread = c.row.empty() ? 0 : unreadOf(c.row);

        arriveThenLogIn(c.payload);
        // The payload is gone in every case, even when it led to no screen.
        EXPECT_FALSE(payloadKept());

        if (c.opens == Opens::Nothing) {
            EXPECT_EQ(screenCount(), 1u);
            EXPECT_EQ(main.selectVC, main.findVC);
            EXPECT_EQ(main.msgVc->qv_msgTotal(), totalBefore);
            EXPECT_EQ(badge(), 20);
            continue;
        }
        EXPECT_EQ(main.selectVC, main.msgVc);
        ASSERT_EQ(screenCount(), 2u);
        if (c.opens == Opens::Chat) {
            auto chat = std::dynamic_pointer_cast<QV_ZPChat_QVViewController>(topScreen());
            ASSERT_TRUE(chat);
            ASSERT_TRUE(chat->chatPerson());
            EXPECT_EQ(chat->chatPerson()->userId, c.row);
            EXPECT_TRUE(ZPOpenChat::isOpen(c.row));
            // The remark name takes precedence over the nickname, so the peer shows as "Pal" and
            // the first room as "nick room1".
            EXPECT_EQ(chat->title, c.row == kPeer ? "Pal" : "nick " + c.row);
            EXPECT_EQ(chat->roomJid.has_value(), c.row != kPeer);
            // Only room1 gets a live room. For room2 the chat still has its roomJid, but chatRoom
            // stays null.
            EXPECT_EQ(chat->chatRoom != nullptr, c.joinsRoom);
            // A room chat is told the count from before it was cleared, 3 or 4 here, while the
            // one-to-one chat gets 0 although 2 messages were unread.
            EXPECT_EQ(chat->newMsgCount, c.row == kPeer ? 0 : rowUnread);
            ASSERT_TRUE(chat->lastMsg);
            EXPECT_EQ(chat->lastMsg->content, "last words");
            EXPECT_EQ(chat->lastMsg->toUserId, std::string(kMe));
        } else if (c.opens == Opens::PaymentNotices) {
            EXPECT_TRUE(std::dynamic_pointer_cast<QV_ZPTransferNotice_QVVC>(topScreen()));
        } else {
            EXPECT_TRUE(std::dynamic_pointer_cast<QV_ZPNewFriend_QVViewController>(topScreen()));
        }
        // The new-friends entry is the exception: opened by an ordinary message payload, it keeps
        // its 6.
        EXPECT_EQ(unreadOf(c.row), c.clearsRow ? 0 : rowUnread);
        // The list's total leaves out the new-friends entry; the recount
        // puts the icon badge on the total.
        if (c.totalDrop) {
            EXPECT_EQ(main.msgVc->qv_msgTotal(), totalBefore - *c.totalDrop);
        }
        // For the rows without a fixed drop, this only requires that the total did not grow.
        EXPECT_LE(main.msgVc->qv_msgTotal(), totalBefore);
        EXPECT_EQ(badge(), main.msgVc->qv_msgTotal());
    }
}

// Each payload is stored while signed out and the kept copy is compared exactly, then the last
// part shows that the reduced copy is still enough to open the chat.
TEST_F(PushRoutingTest, AStoredPayloadKeepsOnlyWhatTheRouterReadsAndStillOpensItsChat) {
    launchForPushes();
    storeRow(kPeer, 1);
    // Signed out, so the payloads below are only stored and the login at the end is a new one.
    session().logout();
    ASSERT_TRUE(runUntil([&] { return session().isLogined != 1; }));
    // One copy of this in the preferences file would already break the 16 KiB limit checked below.
    const std::string huge(200000, 'x');
    struct Case {
        const char* what;
        json payload;
        json kept;
    };
    // What is kept depends on key and value: unread keys vanish, a null roomJid becomes an empty
    // text, and an overlong id, a list or a fraction is dropped with its key. The last case
    // therefore leaves an empty object.
    const std::vector<Case> cases = {
        {"a long text under a key nobody reads, and a long alert",
         {{"aps", {{"alert", {{"title", "Peer"}, {"body", huge}}}}},
          {"messageType", "1"},
          {"from", kPeer},
          {"messageId", nullptr},
          {"padding", huge}},
         {{"messageType", "1"}, {"from", kPeer}}},
        {"a long text where an id is read",
         {{"messageType", 1}, {"roomJid", nullptr}, {"from", huge}},
         {{"messageType", 1}, {"roomJid", ""}}},
        {"a list and a fraction where texts are read",
         {{"messageType", 1.5}, {"from", json::array({kPeer})}},
         json::object()},
    };
    auto& defaults = platform::UserDefaults::standard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppDelegate::shared().didReceiveRemoteNotification(c.payload);
        // The fallback is a null value, which differs from an empty object, so the last case
        // passes only if an empty dictionary was really stored.
        EXPECT_EQ(defaults.dictionary(QV_ZPDidPushObj::kStoredPayloadKey).value_or(json()), c.kept);
        // The preferences file on disk holds no more than that.
        const auto file = platform::FileSystem::readFile(defaults.filePath());
        ASSERT_TRUE(file);
        EXPECT_LT(file->size(), 16u * 1024);
        // Eight characters are enough to notice a shortened remainder of the long text, which the
        // size check would let through.
        EXPECT_EQ(file->find("xxxxxxxx"), std::string::npos);
    }
    // The first payload again: the next login opens its chat.
    AppDelegate::shared().didReceiveRemoteNotification(cases.front().payload);
    // The last case had left an empty object behind, so the chat can only come from the payload
    // stored again just now.
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    ASSERT_EQ(screenCount(), 2u);
    auto chat = std::dynamic_pointer_cast<QV_ZPChat_QVViewController>(topScreen());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->chatPerson()->userId, kPeer);
    EXPECT_FALSE(payloadKept());
}

TEST_F(PushRoutingTest, AStoredPayloadIsActedOnAtTheNextLoginOnly) {
    launchForPushes();
    storeRow(kPeer, 1);
    arriveThenLogIn({{"messageType", "1"}, {"from", kPeer}});
    ASSERT_EQ(screenCount(), 2u);
    // Back to one screen, so that a second opening would show in the count.
    AppDelegate::shared().navigation->popToRootViewController();

    // Signing in again finds nothing to open.
    session().logout();
    ASSERT_TRUE(runUntil([&] { return session().isLogined != 1; }));
    ASSERT_TRUE(loginAndWait());
    EXPECT_EQ(screenCount(), 1u);

    // A notification reaching the app while it is online waits for the next
    // login.
    AppDelegate::shared().didReceiveRemoteNotification({{"messageType", "1"}, {"from", kPeer}});
    // Gives a wrongly opened screen time to appear before its absence is checked.
    settle();
    EXPECT_EQ(screenCount(), 1u);
    EXPECT_TRUE(payloadKept());
}

// Every case launches a new app, since the configured tab has to be in place before the tab bar is
// built.
TEST_F(PushRoutingTest, FeedPayloadsSelectTheFindTabThenShowTheFeed) {
    struct Case {
        const char* name;
        json tab;
        // The position of the find tab: 3 when the server adds its own tab, otherwise 2.
        int64_t findIndex;
        const char* type;
    };
    const std::vector<Case> cases{
        {"a comment with the server's tab", {{"tabBarName", "Shop"}, {"tabBarLinkUrl", "http://127.0.0.1:9/"}}, 3,
         "302"},
        {"a like without it", nullptr, 2, "301"},
        {"a mention without it", nullptr, 2, "304"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the shell of the previous case. The screen profile and the tab configuration are
        // then set again before the launch.
        resetShellObjects();
        platform::Screen::setProfile(platform::ScreenProfile::phone58());
        server().config->tabBarConfigList = c.tab;
        auto& main = launchForPushes();
        arriveThenLogIn({{"messageType", c.type}, {"from", kPeer}});
        EXPECT_EQ(main.selectVC, main.findVC);
        EXPECT_EQ(main.tb->qv_selected, c.findIndex);
        auto feed = std::dynamic_pointer_cast<QV_WeiboViewControlle>(topScreen());
        ASSERT_TRUE(feed);
        // The feed opens for the signed-in user, not for the peer named in the payload.
        EXPECT_EQ(feed->user, server().myself);
    }
}

// Differs from a message payload sent by "10001", which opens the same screen but leaves that
// entry's count alone.
TEST_F(PushRoutingTest, AFriendRequestOpensTheRequestsAndZeroesEveryRequest) {
    auto& main = launchForPushes();
    QV_ZPUserObject::sharedUserInstance()->QV_createSystemFriend();
    setUnread("10001", 3);
    for (const char* id : {"20001", "20002", "20003"}) {
        auto request = std::make_shared<QV_ZPFriendObject>();
        request->userId = id;
        request->userNickname = std::string("asker ") + id;
        // The counts are 2, 0 and 2, so both a request with news and one without must end at 0.
        request->msgsNew = std::string(id) == "20002" ? 0 : 2;
        ASSERT_TRUE(request->insert()) << id;
    }
    // Turns the dot on first; otherwise its absence at the end would prove nothing.
    main.addressbookVC->showNewMsgCount(3);

    // The sender matches none of the three stored requests, which shows that they are all cleared
    // whoever the payload names.
    arriveThenLogIn({{"messageType", "501"}, {"from", "someone else"}});
    EXPECT_EQ(main.selectVC, main.addressbookVC);
    EXPECT_TRUE(std::dynamic_pointer_cast<QV_ZPNewFriend_QVViewController>(topScreen()));
    EXPECT_EQ(unreadOf("10001"), 0);
    auto requests = QV_ZPFriendObject::sharedInstance()->QV_fetchAllFriendsFromLocal();
    ASSERT_TRUE(requests);
    // The requests must still be there: their counts are zeroed, the rows are not deleted.
    ASSERT_EQ(requests->size(), 3u);
    for (const auto& r : *requests) EXPECT_EQ(ZPInteger(r->msgsNew), 0) << r->userId;
    EXPECT_FALSE(main.addressbookVC->isNewFriendDotShown());
}

} // namespace

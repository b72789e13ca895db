// The chat screen's entry: what each kind of opener gets (title, header
// button, requests), the unread cap, which conversation counts as open
// while chats are stacked, and the strong reminder's way into a group.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "Button.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "ZPChatCellNotifications.h"
#include "ZPLabel.h"

#include <gtest/gtest.h>

namespace {

// Drives the chat screen from outside: each test prepares a conversation row or the screen's
// fields, opens the screen on the fixture's navigation stack, and then reads back its title,
// buttons, requests, rows and the process-wide open-chat id. Order matters when opening, since the
// fields and partner are set before init, and the push comes last. Work the screen queues runs
// only while the fixture turns the main run loop and the manual clock, so checks after a push,
// quit or notification follow a settle. Requests gather in one shared list, and the open-chat id
// outlives a single screen, so both carry over between screens within a test.
class QV_ZPChat_QVViewControllerTest : public ChatScreenTest {};

TEST_F(QV_ZPChat_QVViewControllerTest, EachModeGetsItsTitleHeaderButtonAndRequests) {
    auto row = friendRow();
    auto device = std::make_shared<QV_ZPUserObject>();
    // This id is the signed-in user's own id plus a suffix, and the case built on it expects
    // OwnDevice mode and no requests at all.
    device->userId = std::string(kMe) + "_pc";
    device->userNickname = "My computer";
    auto roomRow = std::make_shared<QV_ZPUserObject>();
    roomRow->userId = kRoomJid;
    roomRow->roomId = kRoomId;
    roomRow->userNickname = "Team";
    roomRow->roomFlag = 1;
    // An id that only contains mine is somebody else's.
    auto lookalike = std::make_shared<QV_ZPUserObject>();
    lookalike->userId = std::string("9") + kMe;
    lookalike->userNickname = "Nine";

    // More means rightNaviBtn was created; Members means memberBtn exists and is not hidden. Both
    // conditions are checked for every case, so a case also proves that the other button is
    // absent.
    enum class Button { More, Members, None };
    struct Case {
        const char* name;
        // Runs before init, so it stands for what an opener fills in on a fresh screen.
        std::function<void(Chat&)> set;
        ZPChatMode mode;
        std::string title;
        Button button;
        // Compared after sorting, so the order of sending is free, but a repeated or extra request
        // fails the case.
        std::vector<std::string> requests;
        bool headerPull;
    };
    const std::vector<Case> cases = {
        // The stored row was never synced: the archive is asked too.
        {"one-to-one", [&](Chat& c) { c.title = "Ann"; c.setChatPerson(row); }, ZPChatMode::OneToOne, "Ann",
         Button::More, {"/user/get", "/vornel/zin_msgs"}, true},
        {"own device", [&](Chat& c) { c.title = "PC"; c.setChatPerson(device); }, ZPChatMode::OwnDevice, "PC",
         Button::More, {}, true},
        {"lookalike id", [&](Chat& c) { c.title = "Nine"; c.setChatPerson(lookalike); }, ZPChatMode::OneToOne,
         "Nine", Button::More, {"/user/get"}, true},
        {"group",
         [&](Chat& c) {
             c.title = "Team";
             c.roomJid = kRoomJid;
             c.roomId = kRoomId;
             // The room object carries only its id. With no members supplied, the title "Team" is
             // expected to appear as "Team(0)".
             c.room = std::make_shared<QV_RoomData>();
             c.room->roomId = kRoomId;
             c.setChatPerson(roomRow);
         },
         ZPChatMode::Group, "Team(0)", Button::Members, {"/room/member/get", "/room/get", "/room/getRoom"}, true},
        {"mass send", [&](Chat& c) {
             // A mass send has no partner row: the receivers come from two parallel lists, ids and
             // names in the same order.
             c.isGroupMessages = true;
             c.userIds = {"10061", "10062"};
             c.userNames = {"Bo", "Cy"};
         },
         ZPChatMode::MassSend, localized("ZP_GroupHair"), Button::More, {}, false},
        {"course", [&](Chat& c) {
             c.title = "Lesson";
             c.courseId = "c1";
             // Course messages come from this JSON instead of the database, each wrapped in a
             // "message" object. The id k1 is looked for among the shown rows below.
             c.courseArray = nlohmann::json::array(
                 {{{"message", {{"messageId", "k1"}, {"type", 1}, {"content", "one"}, {"fromUserId", kMe},
                                {"toUserId", kFriend}, {"timeSend", 1700000000}}}}});
         },
         ZPChatMode::Course, "Lesson", Button::More, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the previous case sent, so that the count and the path list below belong to
        // this screen alone.
        http.clearRequests();
        auto chat = std::make_shared<Chat>();
        c.set(*chat);
        // Must be set before init, which cuts it down: 250 unread becomes 100.
        chat->newMsgCount = 250;
        chat->init();
        EXPECT_EQ(chat->newMsgCount, 100);
        EXPECT_EQ(chat->mode(), c.mode);
        push(chat);
        ASSERT_TRUE(chat->qv_headerTitle);
        EXPECT_EQ(chat->qv_headerTitle->text(), c.title);
        EXPECT_EQ(chat->rightNaviBtn != nullptr, c.button == Button::More);
        EXPECT_EQ(chat->memberBtn != nullptr && !chat->memberBtn->isHidden(), c.button == Button::Members);
        EXPECT_EQ(chat->qv_isShowHeaderPull(), c.headerPull);
        // For a case expecting no requests this holds at once, as 0 >= 0. The settle that follows
        // gives surplus requests time to arrive, so the exact comparison can catch them.
        ASSERT_TRUE(runUntil([&] { return http.requestCount() >= c.requests.size(); }, 5));
        settle(0.3);
        std::vector<std::string> paths;
        for (const auto& r : http.requests()) paths.push_back(r.path);
        std::sort(paths.begin(), paths.end());
        auto expected = c.requests;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(paths, expected);
        // The comparison above does not stop the test when it fails, so the empty check keeps
        // front() from being reached with no requests recorded. For the lookalike, the full id
        // with its leading 9 must be sent.
        if (c.mode == ZPChatMode::OneToOne && !paths.empty()) {
            EXPECT_EQ(http.requestsTo("/user/get").front().formValue("userId"), chat->chatPerson()->userId);
        }
        if (c.mode == ZPChatMode::OwnDevice) {
            EXPECT_EQ(chat->friendStatus, 10);
        }
        if (c.mode == ZPChatMode::MassSend) {
            ASSERT_TRUE(chat->groupMessagesHeader);
            // The names are joined by a comma inside one quoted string, so Bo and Cy show as a
            // single entry.
            EXPECT_TRUE(driver->findByText("[\"Bo,Cy\"]"));
        }
        if (c.mode == ZPChatMode::Course) {
            ASSERT_TRUE(chat->courseSendBtn);
            EXPECT_EQ(shownIds(*chat), std::vector<std::string>{"k1"});
        }
        // Quits and lets the queued work finish before the next case clears the request list and
        // opens its own screen.
        chat->actionQuit();
        settle(0.6);
    }
}

TEST_F(QV_ZPChat_QVViewControllerTest, TheSystemMessagesChatShowsTheWelcomeItsRowPreviews) {
    // The first sign-in makes the fixed rows; a later one leaves them.
    me()->QV_createSystemFriend();
    me()->QV_createSystemFriend();
    const std::string welcome = localized("QV_ZPUserObject_Wealcome");
    auto row = me()->getUserById("10000");
    ASSERT_TRUE(row);
    ASSERT_EQ(row->content.value_or(""), welcome);
    EXPECT_EQ(row->msgsNew.value_or(0), 0);

    auto chat = openChat(row);
    // Exactly one message also shows that the second createSystemFriend call did not store the
    // welcome twice.
    ASSERT_EQ(chat->array.size(), 1u);
    EXPECT_EQ(chat->array[0]->content.value_or(""), welcome);
    EXPECT_EQ(chat->array[0]->fromUserId.value_or(""), "10000");
    EXPECT_FALSE(chat->array[0]->getIsMySend());
    const auto shown = driver->findByText(welcome);
    ASSERT_TRUE(shown);
    // Finding the text only proves that a view holds it; a visible height above zero proves that
    // it is on screen.
    EXPECT_GT(driver->visibleFrame(*shown).height(), 0);
    // The row still previews it, read.
    row = me()->getUserById("10000");
    EXPECT_EQ(row->content.value_or(""), welcome);
    EXPECT_EQ(row->msgsNew.value_or(0), 0);
}

TEST_F(QV_ZPChat_QVViewControllerTest, TheOpenConversationFollowsTheTopChatScreen) {
    auto ann = friendRow(kFriend, "Ann");
    auto bob = friendRow("10061", "Bob");
    auto first = openChat(ann);
    EXPECT_EQ(ZPOpenChat::openChatUserId(), kFriend);

    // A second chat over the first, then closed: the first is open again.
    auto second = openChat(bob);
    EXPECT_EQ(ZPOpenChat::openChatUserId(), "10061");
    second->actionQuit();
    settle(0.6);
    EXPECT_EQ(ZPOpenChat::openChatUserId(), kFriend);
    // Setting the same partner again keeps it open.
    first->setChatPerson(ann);
    EXPECT_EQ(ZPOpenChat::openChatUserId(), kFriend);

    // The older screen going away leaves the newer one's conversation open.
    auto third = openChat(bob);
    first->actionQuit();
    settle(0.6);
    EXPECT_EQ(ZPOpenChat::openChatUserId(), "10061");
    third->actionQuit();
    settle(0.6);
    EXPECT_EQ(ZPOpenChat::openChatUserId(), "");

    // A screen released without quitting clears its conversation too.
    {
        auto lone = std::make_shared<Chat>();
        // Neither init nor push is needed: setting the partner alone marks the conversation as
        // open. The block's end then drops the test's only reference to the screen.
        lone->setChatPerson(ann);
        EXPECT_EQ(ZPOpenChat::openChatUserId(), kFriend);
    }
    EXPECT_EQ(ZPOpenChat::openChatUserId(), "");
}

TEST_F(QV_ZPChat_QVViewControllerTest, TheStrongReminderOpensAStoredGroupAndNothingWithoutOne) {
    EXPECT_FALSE(Chat::gotoChatViewController("no-such-room"));
    // Only the fixture's home screen is on the stack, so the failed lookup pushed nothing.
    EXPECT_EQ(navigation->subViews().size(), 1u);

    auto roomRow = std::make_shared<QV_ZPUserObject>();
    roomRow->userId = kRoomJid;
    roomRow->roomId = kRoomId;
    roomRow->userNickname = "Team";
    roomRow->roomFlag = 1;
    roomRow->groupStatus = 0;
    // The reminder passes just a room JID, so the row has to be in the database for the screen to
    // be built from it.
    ASSERT_TRUE(roomRow->insert());
    auto chat = Chat::gotoChatViewController(kRoomJid);
    ASSERT_TRUE(chat);
    settle();
    EXPECT_EQ(navigation->subViews().back(), chat);
    EXPECT_EQ(chat->roomJid, std::optional<std::string>(kRoomJid));
    EXPECT_EQ(chat->roomId, std::optional<std::string>(kRoomId));
    EXPECT_TRUE(chat->chatRoom);
    ASSERT_TRUE(chat->chatPerson());
    EXPECT_EQ(chat->chatPerson()->userId, kRoomJid);
    EXPECT_EQ(chat->mode(), ZPChatMode::Group);
    EXPECT_EQ(ZPOpenChat::openChatUserId(), kRoomJid);
}

TEST_F(QV_ZPChat_QVViewControllerTest, ACardTapOpensThePersonsProfile) {
    auto row = friendRow();
    auto chat = openChat(row);
    auto card = std::make_shared<Msg>();
    card->messageId = "card1";
    card->type = Msg::kTypeCard;
    card->objectId = "10077";
    // The card is handed over only as the notification's object and is never stored; its objectId
    // names the person whose profile opens.
    platform::post(zpchatcells::kShowCardNotification, card);
    settle();
    // The cast gives null if the top screen is of another type, so the next check covers both a
    // missing push and a wrong screen.
    auto profile = std::dynamic_pointer_cast<QV_ZPUserInfo_QVVC>(navigation->subViews().back());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->qv_userId, "10077");
    EXPECT_FALSE(profile->qv_isJustShow);
    EXPECT_EQ(profile->qv_fromAddType, 2);
    EXPECT_TRUE(chat->firstGetUser);
}

} // namespace

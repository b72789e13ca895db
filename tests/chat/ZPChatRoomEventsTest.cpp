// The room events of an open group chat as real group-chat stanzas through
// Prosody: the owner's commands as an occupant, the room's own through the
// test module. One table of steps on one open chat, each checked against
// the input's lock, the role flag, the group status, the switches the
// screen keeps, the stored values and the title's count; then the
// administrator event with the messages tab registered before and after
// the chat, a refused mute-all, and the mute-all's end on the manual clock.

#include "ZPChatRoomTestSupport.h"

#include "QV_ZPMsg_QVViewController.h"
#include "TestRun.h"
#include "TimeUtil.h"
#include "ZPLabel.h"
#include "ZPJsonRead.h"

#include <gtest/gtest.h>

#include <functional>

ZPCHAT_TEST_TIME_LIMIT("ZPChatRoomEventsTest", 120);

namespace {

class ZPChatRoomEventsTest : public ZPChatRoomTest {
protected:
    // Who sends a step's command: the owner into the room, the room itself,
    // or the owner one-to-one (to me, out of the room).
    enum class Via { Owner, Room, OwnerDirect };
    // One row of the table: who sends what, and what the screen shows then.
    struct Step {
        const char* name;
        int type;
        std::string content;
        std::string to;
        Via via;
        std::function<void(Chat&)> check;
    };

    void run(Chat& chat, const std::vector<Step>& steps) {
        NotificationRecorder events(zpgroups::kRoomNotification);
        for (const auto& step : steps) {
            SCOPED_TRACE(step.name);
            const int before = events.count;
            const Json body = command(step.type, step.via == Via::Room ? std::string(kRoomJid) : std::string(kFriend),
                                      step.content, step.to);
            if (step.via == Via::Room)
                ASSERT_TRUE(roomSends(body));
            else if (step.via == Via::OwnerDirect)
                owner->sendChat(session().stream()->config().jid, body.dump());
            else
                occupantSends(*owner, body);
            ASSERT_TRUE(eventArrived(events, before)) << prosody().logText();
            window->layoutIfNeeded();
            step.check(chat);
        }
    }
    static std::string title(Chat& chat) { return chat.qv_headerTitle ? chat.qv_headerTitle->text() : ""; }
};

TEST_F(ZPChatRoomEventsTest, EachRoomEventChangesWhatItNames) {
    enterRoom();
    auto chat = openRoomChat();
    ASSERT_TRUE(inputOpen(*chat));
    const auto& person = chat->chatPerson();
    const std::string soon = std::to_string(static_cast<int64_t>(clock->wallNow()) + 3600);
    const std::string past = std::to_string(static_cast<int64_t>(clock->wallNow()) - 60);
    const std::string fifteenDays = std::to_string(static_cast<int64_t>(clock->wallNow()) + 15 * 86400);
    const size_t roomFetches = http.requestsTo("/room/get").size();
    auto stored = [] { return QV_ZPUserObject::sharedUserInstance()->getUserById(kRoomJid); };
    using Field = ZPRowNumber QV_ZPUserBaseObj::*;
    auto switchStep = [&](const char* name, int type, Field field) {
        return Step{name, type, "1", "", Via::Owner, [&, field](Chat&) {
                        EXPECT_EQ(ZPInteger((*person).*field), 1);
                        EXPECT_TRUE(inputOpen(*chat));
                    }};
    };

    const std::vector<Step> steps = {
        {"902 a new name", 902, "Weekend", "", Via::Owner,
         [&](Chat& c) { EXPECT_EQ(title(c), "Weekend(3)"); }},
        {"906 I am muted for an hour", 906, soon, kMe, Via::Owner,
         [&](Chat& c) {
             EXPECT_DOUBLE_EQ(c.personalBannedTime, static_cast<double>(ZPIntegerOfText(soon)));
             EXPECT_TRUE(c.showDisableSay());
             EXPECT_NE(c.bannedRemind.find(localized("ZPChatVC_GagTime")), std::string::npos);
             EXPECT_TRUE(inputShut(c)) << "the bar shows my mute";
             std::string until = localized("ZPChatRoom_MutedUntil");
             until.replace(until.find("%@"), 2,
                           TimeUtil::formatDate(static_cast<double>(ZPIntegerOfText(soon)), "MM-dd HH:mm"));
             EXPECT_EQ(c.composer().talkTimeLabel->text(), until);
         }},
        {"906 another member's mute leaves mine", 906, "0", kThird, Via::Owner,
         [&](Chat& c) { EXPECT_TRUE(c.showDisableSay()); }},
        {"906 my mute ended in the past", 906, past, kMe, Via::Owner,
         [&](Chat& c) {
             EXPECT_FALSE(c.showDisableSay());
             EXPECT_TRUE(inputOpen(c));
         }},
        switchStep("915 read list", 915, &QV_ZPUserObject::showRead),
        switchStep("918 member list", 918, &QV_ZPUserObject::showMember),
        {"919 cards", 919, "1", "", Via::Owner,
         [&](Chat& c) {
             EXPECT_EQ(ZPInteger(person->allowSendCard), 1);
             EXPECT_TRUE(c.room->allowSendCard);
         }},
        switchStep("921 invitations", 921, &QV_ZPUserObject::allowInviteFriend),
        switchStep("922 uploads", 922, &QV_ZPUserObject::allowUploadFile),
        switchStep("923 meetings", 923, &QV_ZPUserObject::allowConference),
        switchStep("924 lectures", 924, &QV_ZPUserObject::allowSpeakCourse),
        switchStep("934 sign-in", 934, &QV_ZPUserObject::isGroupSignIn),
        {"920 muted for fifteen days from the group page", 920, fifteenDays, "", Via::Owner,
         [&](Chat& c) {
             EXPECT_TRUE(inputShut(c));
             EXPECT_FALSE(c.composer().recordBtn->isEnabled());
             EXPECT_EQ(c.composer().talkTimeLabel->text(), localized("ZP_TotalSilence"));
             EXPECT_TRUE(c.showDisableSay());
             EXPECT_FALSE(c.isAdmin);
         }},
        {"913 I am made administrator", 913, "1", kMe, Via::Owner,
         [&](Chat& c) {
             EXPECT_TRUE(c.isAdmin);
             EXPECT_EQ(storedRole(kMe), zpmember::kAdmin);
             EXPECT_TRUE(inputOpen(c));
             EXPECT_FALSE(c.showDisableSay());
         }},
        {"913 no longer administrator, the mute holds me again", 913, "0", kMe, Via::Owner,
         [&](Chat& c) {
             EXPECT_FALSE(c.isAdmin);
             EXPECT_EQ(storedRole(kMe), zpmember::kMember);
             EXPECT_TRUE(inputShut(c));
             EXPECT_FALSE(c.composer().recordBtn->isEnabled());
         }},
        {"920 a past end unlocks", 920, past, "", Via::Owner,
         [&](Chat& c) {
             EXPECT_TRUE(inputOpen(c));
             EXPECT_TRUE(c.composer().recordBtn->isEnabled());
             EXPECT_FALSE(c.showDisableSay());
         }},
        {"930 I may not speak", 930, "1", kMe, Via::Owner,
         [&](Chat& c) {
             EXPECT_EQ(storedRole(kMe), zpmember::kInvisible);
             EXPECT_TRUE(inputShut(c));
             EXPECT_EQ(c.composer().talkTimeLabel->text(), localized("ZP_ProhibitToSpeak"));
         }},
        {"930 another member may not speak: my bar stays", 930, "1", kThird, Via::Owner,
         [&](Chat& c) {
             EXPECT_EQ(storedRole(kThird), zpmember::kInvisible);
             EXPECT_TRUE(inputShut(c));
         }},
        {"930 I may speak again", 930, "-1", kMe, Via::Owner,
         [&](Chat& c) {
             EXPECT_EQ(storedRole(kMe), zpmember::kMember);
             EXPECT_TRUE(inputOpen(c));
         }},
        {"905 a notice", 905, "Fire drill at ten", "", Via::Owner,
         [&](Chat& c) {
             ASSERT_FALSE(c.noticesArry().empty());
             EXPECT_EQ(c.noticesArry().front().value("text", ""), "Fire drill at ten");
         }},
        {"901 a member's nickname", 901, "Cy", kThird, Via::Owner,
         [&](Chat&) {
             memberData lookup;
             lookup.roomId = std::string(kRoomId);
             EXPECT_EQ(lookup.getCardNameById(kThird)->userNickName.value_or(""), "Cy");
         }},
        // The session took the member out of the stored ones it counts;
        // the title keeps the new name.
        {"904 a member removed", 904, "", kThird, Via::Owner,
         [&](Chat& c) {
             EXPECT_EQ(ZPInteger(c.groupStatus), 0);
             EXPECT_EQ(title(c), "Weekend(2)");
             EXPECT_GT(http.requestsTo("/room/get").size(), roomFetches);
         }},
        {"932 messages kept seven days", 932, "7", "", Via::Owner,
         [&](Chat&) {
             EXPECT_EQ(person->chatRecordTimeOut.value_or(""), "7");
             EXPECT_EQ(stored()->chatRecordTimeOut.value_or(""), "7");
         }},
        {"931 the room itself disables the room", 931, "1", "", Via::Room,
         [&](Chat& c) {
             EXPECT_TRUE(c.isDisable);
             EXPECT_TRUE(c.sendMsgCheck());
         }},
        {"931 and enables it again", 931, "0", "", Via::Room, [&](Chat& c) { EXPECT_FALSE(c.isDisable); }},
        {"904 I am removed", 904, "", kMe, Via::Owner,
         [&](Chat& c) {
             EXPECT_EQ(ZPInteger(c.groupStatus), 1);
             EXPECT_TRUE(c.sendMsgCheck());
             // The session leaves the room; the server's answer may come
             // later than the next event on a busy machine.
             EXPECT_TRUE(runUntil([&] { return !c.chatRoom->isConnected; })) << "the room was not left";
         }},
        // Out of the room now (the session left it): the owner tells me
        // one-to-one, and the session enters the room again.
        {"907 I am back", 907, kRoomName, kMe, Via::OwnerDirect,
         [&](Chat& c) {
             EXPECT_EQ(ZPInteger(c.groupStatus), 0);
             EXPECT_TRUE(c.chatRoom->isConnected);
             ASSERT_TRUE(runUntil([] {
                 auto room = ZPXMPP::sharedInstance().roomPool().getRoom(kRoomJid);
                 return room && room->isConnected;
             }));
         }},
        {"925 the owner hands the group to me", 925, "", kMe, Via::Owner,
         [&](Chat& c) {
             EXPECT_TRUE(c.isAdmin);
             EXPECT_TRUE(inputOpen(c));
         }},
        // The owner handed the group over: the room itself ends it.
        {"903 the group is dissolved", 903, "", kMe, Via::Room,
         [&](Chat& c) {
             EXPECT_EQ(ZPInteger(c.groupStatus), 2);
             EXPECT_TRUE(c.sendMsgCheck());
         }},
    };
    run(*chat, steps);
    // The row stored anew when I was added back carries no switches.
    EXPECT_EQ(ZPInteger(stored()->showRead), 0);
}

TEST_F(ZPChatRoomEventsTest, AnAdministratorGetsTheSameRoleWhicheverObserverRegisteredFirst) {
    enterRoom();
    NotificationRecorder events(zpgroups::kRoomNotification);
    auto promoteAndDemote = [&](Chat& chat) {
        for (const char* content : {"1", "1", "0", "1"}) {
            SCOPED_TRACE(content);
            const int before = events.count;
            occupantSends(*owner, command(913, kFriend, content, kThird));
            ASSERT_TRUE(eventArrived(events, before));
            const int expected = std::string(content) == "1" ? zpmember::kAdmin : zpmember::kMember;
            EXPECT_EQ(storedRole(kThird), expected);
            EXPECT_EQ(chat.room->getMember(kThird)->role, expected);
        }
        // The owner stays the owner.
        const int before = events.count;
        occupantSends(*owner, command(913, kFriend, "0", kFriend));
        ASSERT_TRUE(eventArrived(events, before));
        EXPECT_EQ(storedRole(kFriend), zpmember::kOwner);
    };
    {
        SCOPED_TRACE("the messages tab first");
        auto list = std::make_shared<QV_ZPMsg_QVViewController>();
        list->init();
        auto chat = openRoomChat();
        promoteAndDemote(*chat);
        chat->actionQuit();
        settle();
    }
    {
        SCOPED_TRACE("the chat first");
        auto chat = openRoomChat();
        auto list = std::make_shared<QV_ZPMsg_QVViewController>();
        list->init();
        promoteAndDemote(*chat);
    }
}

TEST_F(ZPChatRoomEventsTest, AMuteTheDispatchRefusesChangesNothingAndAMuteEndsOnTime) {
    enterRoom();
    auto chat = openRoomChat();
    const auto& person = chat->chatPerson();
    // Fifteen days from the group page, as the refused one says; the one
    // that holds ends in two minutes (the streams tick on the manual clock
    // every 50 ms, so days would take long to pass).
    const int64_t fifteenDays = static_cast<int64_t>(clock->wallNow()) + 15 * 86400;
    const int64_t end = static_cast<int64_t>(clock->wallNow()) + 120;

    // A plain member may not mute the group.
    occupantSends(*member, command(920, kThird, std::to_string(fifteenDays)));
    ASSERT_TRUE(memberMarker());
    EXPECT_EQ(ZPInteger(person->talkTime), 0);
    EXPECT_TRUE(inputOpen(*chat));

    // The owner may; the lock lifts at the mute's end.
    NotificationRecorder events(zpgroups::kRoomNotification);
    occupantSends(*owner, command(920, kFriend, std::to_string(end)));
    ASSERT_TRUE(eventArrived(events, 0));
    EXPECT_TRUE(inputShut(*chat));
    // A tap on the shut input says why.
    shell.toasts.clear();
    ASSERT_TRUE(driver->tap(chat->composer().messageText));
    EXPECT_EQ(shell.toasts, std::vector<std::string>{chat->composer().talkTimeLabel->text()});
    EXPECT_EQ(chat->composer().talkTimeLabel->text(), localized("ZP_TotalSilence"));
    clock->advance(static_cast<double>(end) - clock->wallNow() - 1);
    EXPECT_TRUE(inputShut(*chat)) << "a second before its end the mute still holds";
    EXPECT_TRUE(chat->showDisableSay());
    clock->advance(1.5);
    EXPECT_TRUE(inputOpen(*chat));
    EXPECT_TRUE(chat->composer().recordBtn->isEnabled());
    EXPECT_FALSE(chat->showDisableSay());

    // My own mute shuts the input until its end too.
    const int64_t mine = static_cast<int64_t>(clock->wallNow()) + 120;
    occupantSends(*owner, command(906, kFriend, std::to_string(mine), kMe));
    ASSERT_TRUE(eventArrived(events, 1));
    EXPECT_TRUE(inputShut(*chat));
    EXPECT_NE(chat->composer().talkTimeLabel->text().find(TimeUtil::formatDate(static_cast<double>(mine), "MM-dd HH:mm")),
              std::string::npos);
    clock->advance(static_cast<double>(mine) - clock->wallNow() - 1);
    EXPECT_TRUE(inputShut(*chat)) << "a second before its end my mute still holds";
    clock->advance(1.5);
    EXPECT_TRUE(inputOpen(*chat));
    EXPECT_FALSE(chat->showDisableSay());

    // Removed while muted: the group's mute no longer speaks for the input.
    const int64_t again = static_cast<int64_t>(clock->wallNow()) + 3600;
    occupantSends(*owner, command(906, kFriend, std::to_string(again), kMe));
    ASSERT_TRUE(eventArrived(events, 2));
    ASSERT_TRUE(inputShut(*chat));
    occupantSends(*owner, command(904, kFriend, std::string(), kMe));
    ASSERT_TRUE(eventArrived(events, 3));
    EXPECT_TRUE(chat->composer().talkTimeLabel->isHidden())
        << "still reads: " << chat->composer().talkTimeLabel->text();
    EXPECT_FALSE(chat->showDisableSay());
}

} // namespace

// The strong reminder of a group announcement over a real Prosody: the
// room's notice of notice type 1 brings it up over the open chat, vibrating
// until "enter group" closes it and opens that group's chat; none comes for
// a plain member's notice of that type, when the reminder is switched off
// for that group, nor for my own announcement.

#include "ZPChatRoomTestSupport.h"

#include "AppDelegate.h"
#include "AppDelegateHooks.h"
#include "QV_StrongReminderView.h"
#include "SystemSound.h"
#include "TestRun.h"
#include "UserDefaults.h"
#include "ZPXMPP.h"

#include <gtest/gtest.h>

#include <cstdlib>

ZPCHAT_TEST_TIME_LIMIT("ZPChatStrongReminderTest", 120);

namespace {

class ZPChatStrongReminderTest : public ZPChatRoomTest {
protected:
    void SetUp() override {
        // Its sound plays on no real device.
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        ZPChatRoomTest::SetUp();
        if (HasFatalFailure()) return;
        installDesktopAppDelegateHooks();
        shell.install();
    }
    void TearDown() override {
        if (auto shown = reminder()) shown->qv_close();
        platform::SystemSound::resetForTesting();
        ZPChatRoomTest::TearDown();
    }

    // An announcement's notice of notice type 1, written by `from`.
    static Json notice(const std::string& from, const std::string& text) {
        return {{"type", Msg::kTypeTip},
                {"fromUserId", from},
                {"fromUserName", "N" + from},
                {"toUserId", kRoomJid},
                {"objectId", kRoomJid},
                {"content", Json{{"noticeType", 1}, {"nickname", "N" + from}, {"userId", from}, {"text", text}}.dump()},
                {"timeSend", platform::wallNow()},
                {"deleteTime", 0}};
    }
    // The room itself sends it; true once the member's marker after it is
    // stored, so it has been handled.
    bool roomNotice(const std::string& from, const std::string& text) {
        return roomSends(notice(from, text)) && memberMarker();
    }
    std::shared_ptr<QV_StrongReminderView> reminder() {
        return std::dynamic_pointer_cast<QV_StrongReminderView>(driver->findByClass("QV_StrongReminderView"));
    }
};

TEST_F(ZPChatStrongReminderTest, TheRoomsNoticeShowsItOverTheChatAndEnterGroupOpensTheChat) {
    enterRoom();
    ASSERT_TRUE(roomNotice(kThird, "Fire drill at ten"));
    auto shown = reminder();
    ASSERT_TRUE(shown) << "no reminder over the key window";
    EXPECT_EQ(window->subviews().back(), shown);
    window->layoutIfNeeded();
    EXPECT_EQ(shown->noticeText->text(), "Fire drill at ten");
    EXPECT_EQ(shown->nameLabel->text(), "N10070");
    const size_t vibrated = platform::SystemSound::vibrations().size();
    advance(2);
    EXPECT_GT(platform::SystemSound::vibrations().size(), vibrated) << "it keeps vibrating";

    ASSERT_TRUE(driver->tap(shown->enterButton));
    settle();
    EXPECT_FALSE(reminder());
    auto chat = std::dynamic_pointer_cast<Chat>(navigation->topViewController());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->roomJid.value_or(""), kRoomJid);
    EXPECT_EQ(chat->mode(), ZPChatMode::Group);
    const size_t closed = platform::SystemSound::vibrations().size();
    advance(2);
    EXPECT_LE(platform::SystemSound::vibrations().size(), closed + 1) << "closing ends the repeat";
}

TEST_F(ZPChatStrongReminderTest, NoneForAMembersNoticeWhenSwitchedOffNorForMyOwn) {
    enterRoom();
    // A plain member writes the same notice into the room.
    const std::string id = platform::xmppstanza::newId();
    auto message = platform::XmlElement::message("groupchat", roomAddress(), id);
    message.setBody(notice(kThird, "From a member").dump());
    member->send(message);
    ASSERT_TRUE(runUntil([&] { return session().findMessageWithUserId(kRoomJid, id) != nullptr; }))
        << "stored like any notice";
    EXPECT_FALSE(reminder());

    platform::UserDefaults::standard().set(std::string(kMe) + "_group_strong_reminder_" + kRoomJid, true);
    ASSERT_TRUE(roomNotice(kThird, "Switched off"));
    EXPECT_FALSE(reminder());
    platform::UserDefaults::standard().set(std::string(kMe) + "_group_strong_reminder_" + kRoomJid, false);

    // My own announcement, as the room passes it on.
    ASSERT_TRUE(roomNotice(kMe, "My own"));
    EXPECT_FALSE(reminder());

    // The room's notice of another member's announcement does show it.
    ASSERT_TRUE(roomNotice(kThird, "Back on"));
    EXPECT_TRUE(reminder());
}

} // namespace

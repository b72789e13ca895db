// The strong reminder of a group notice over a real Prosody: another
// member's notice of notice type 1 brings it up over the key window,
// "enter group" closes it and opens that group's chat; none comes when the
// reminder is switched off for that group, nor for my own notice. Its
// snapshot is looked at.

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

    // A group notice of notice type 1 as its sender writes it.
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
    // The member sends it; true once it is stored.
    bool memberNotice(const std::string& text) {
        const std::string id = platform::xmppstanza::newId();
        auto message = platform::XmlElement::message("groupchat", roomAddress(), id);
        message.setBody(notice(kThird, text).dump());
        member->send(message);
        return runUntil([&] { return session().findMessageWithUserId(kRoomJid, id) != nullptr; });
    }
    std::shared_ptr<QV_StrongReminderView> reminder() {
        return std::dynamic_pointer_cast<QV_StrongReminderView>(driver->findByClass("QV_StrongReminderView"));
    }
};

TEST_F(ZPChatStrongReminderTest, AnotherMembersNoticeShowsItAndEnterGroupOpensTheChat) {
    enterRoom();
    ASSERT_TRUE(memberNotice("Fire drill at ten"));
    auto shown = reminder();
    ASSERT_TRUE(shown) << "no reminder over the key window";
    window->layoutIfNeeded();
    EXPECT_TRUE(driver->findByText("Fire drill at ten"));
    EXPECT_TRUE(driver->findByText("N10070"));
    const std::string path = driver->writeSnapshot("strong_reminder");
    ASSERT_FALSE(path.empty());
    std::printf("snapshot: %s\n", path.c_str());
    // The card is white on the dimmed window, its enter button red.
    const PixelProbe probe(window->snapshot());
    const auto enter = driver->visibleFrame(*shown->enterButton);
    EXPECT_GT(probe.count(enter, [](platform::Color c) { return c.red > 0.8 && c.green < 0.35 && c.blue < 0.35; }),
              static_cast<int>(enter.width() * enter.height() / 3));
    const auto card = driver->visibleFrame(*shown->noticeLabel);
    EXPECT_TRUE(PixelProbe::near(probe.at({card.x() - 5, card.y() - 5}), platform::Color::whiteColor()));
    EXPECT_FALSE(PixelProbe::near(probe.at({5, 5}), platform::Color::whiteColor()));
    // The default head picture stands in the round head until the avatar loads.
    const auto head = driver->visibleFrame(*shown->headView);
    EXPECT_GT(probe.count(head, [](platform::Color c) { return !PixelProbe::near(c, platform::Color::whiteColor(), 0.1); }),
              static_cast<int>(head.width() * head.height() / 3));

    ASSERT_TRUE(driver->tap(shown->enterButton));
    settle();
    EXPECT_FALSE(reminder());
    auto chat = std::dynamic_pointer_cast<Chat>(navigation->topViewController());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->roomJid.value_or(""), kRoomJid);
    EXPECT_EQ(chat->mode(), ZPChatMode::Group);
}

TEST_F(ZPChatStrongReminderTest, NoneWhenSwitchedOffForTheGroupNorForMyOwnNotice) {
    enterRoom();
    platform::UserDefaults::standard().set(std::string(kMe) + "_group_strong_reminder_" + kRoomJid, true);
    ASSERT_TRUE(memberNotice("Switched off"));
    EXPECT_FALSE(reminder());
    platform::UserDefaults::standard().set(std::string(kMe) + "_group_strong_reminder_" + kRoomJid, false);

    // My own notice comes back from the room.
    auto mine = std::make_shared<Msg>();
    mine->fromBodyText(notice(kMe, "My own").dump());
    mine->isGroup = true;
    ASSERT_TRUE(mine->insert(std::string(kRoomJid)));
    const std::string id = *mine->messageId;
    session().sendMessage(mine, std::string(kRoomJid));
    ASSERT_TRUE(owner->waitFor([&] {
        for (const auto& m : owner->messages)
            if (m.id() == id) return true;
        return false;
    }));
    ASSERT_TRUE(memberMarker());
    EXPECT_FALSE(reminder());

    // The same room's notice from another member does show it.
    ASSERT_TRUE(memberNotice("Back on"));
    EXPECT_TRUE(reminder());
}

} // namespace

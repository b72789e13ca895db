// An announcement against the whole local server stack (the development
// API server and a real Prosody): Ann, in a client process of her own,
// owns a group with Bob (this process, with the window) and publishes with
// the strong-reminder box as the announcement list sends it; Bob's client
// gets the 905 and the strong reminder over his window. With the room's
// "allowForceNotice" switch off the 905 still comes, the reminder not.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "ClientProcess.h"

#include "AppDelegate.h"
#include "LocalStack.h"
#include "QV_StrongReminderView.h"
#include "QV_ZPRoomRemind.h"
#include "StackClientSetup.h"
#include "SystemSound.h"
#include "TestPaths.h"
#include "TestRun.h"
#include "TextView.h"
#include "ZPGroupNotifications.h"

#include <gtest/gtest.h>

#include <cstdlib>

ZPCHAT_TEST_TIME_LIMIT("AnnounceStackTest", 120);

namespace {

constexpr const char* kAnnounceStackKey = "announce-stack-key";
constexpr const char* kAnnouncedRoom = "3c1f5e0a9b7d4e2f8a6b1c0d2e3f4a5b";

class AnnounceStackTest : public ChatScreenTest {
protected:
    void SetUp() override {
        // The reminder's sound plays on no real device.
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        ChatScreenTest::SetUp();
        LocalStack::Options options;
        options.apiKey = kAnnounceStackKey;
        stack = std::make_unique<LocalStack>(options);
        client = makeStackClient(*stack, clock);
        ASSERT_TRUE(client);
        installDesktopAppDelegateHooks();
    }
    void TearDown() override {
        if (auto shown = QV_StrongReminderView::shown()) shown->qv_close();
        platform::SystemSound::resetForTesting();
        ann.reset();
        // The session goes before the servers, so it never sees them die.
        ZPXMPP::resetForTesting();
        platform::HttpClient::shared().resetForTesting();
        stack.reset();
        client.reset();
        ChatScreenTest::TearDown();
    }

    std::string makeUser(const std::string& phone, const std::string& name) {
        const auto up = client->signUp(phone, "pw-" + phone, name);
        EXPECT_TRUE(up.ok()) << up.dict.dump();
        return std::to_string(up.dict.value("userId", int64_t{0}));
    }
    nlohmann::json ask(const nlohmann::json& command) {
        const auto answer = ann->ask(command, [&](const auto& done) { return client->runUntil(done); });
        EXPECT_TRUE(answer) << "no answer to " << command.dump();
        const auto got = answer.value_or(nlohmann::json::object());
        EXPECT_TRUE(got.value("ok", false)) << command.dump() << " -> " << got.dump();
        return got;
    }
    // Ann's announcement as the announcement list sends it.
    void annPublishes(const std::string& roomId, const std::string& text) {
        ask({{"op", "roomCall"},
             {"path", "room/update"},
             {"fields", {{"roomId", roomId}, {"notice", text}, {"allowForceNotice", "1"}}}});
    }
    // Waits for the room's 905 with that text.
    bool announced(const NotificationRecorder<std::shared_ptr<QV_ZPRoomRemind>>& reminds, const std::string& text) {
        return client->runUntil([&] {
            for (const auto& remind : reminds.objects)
                if (remind && remind->type == 905 && remind->content.value_or("") == text) return true;
            return false;
        });
    }

    std::unique_ptr<LocalStack> stack;
    std::unique_ptr<StackClient> client;
    std::unique_ptr<ClientProcess> ann;
};

TEST_F(AnnounceStackTest, AnnsAnnouncementWithTheBoxRaisesBobsReminderUnlessTheRoomsSwitchIsOff) {
    makeUser("13900000661", "Ann");
    const std::string bob = makeUser("13900000662", "Bob");
    ann = std::make_unique<ClientProcess>(
        (zpchat::testing::buildDir() / "tests/e2e/zpchat-e2e-client").string(),
        std::vector<std::string>{"--api-key", kAnnounceStackKey, "--ca-file", stack->caFile()},
        AppHomeTest::home() + "/Ann-home");
    ask({{"op", "fetchConfig"}, {"url", stack->configUrl()}});
    ask({{"op", "signIn"}, {"phone", "13900000661"}, {"password", "pw-13900000661"}});
    ask({{"op", "loginXmpp"}});
    ask({{"op", "makeRoom"}, {"room", kAnnouncedRoom}, {"title", "Team"}});
    const auto added = ask({{"op", "roomCall"},
                            {"path", "room/add"},
                            {"fields", {{"jid", kAnnouncedRoom}, {"name", "Team"}, {"text", "[" + bob + "]"}}}});
    const std::string roomId = added["data"].value("id", "");
    ASSERT_FALSE(roomId.empty()) << added.dump();

    ASSERT_TRUE(client->signIn("13900000662", "pw-13900000662").ok());
    ASSERT_TRUE(client->loginXmpp());
    ASSERT_TRUE(client->enterRoom(kAnnouncedRoom, "Team", false));
    NotificationRecorder reminds(zpgroups::kRoomNotification);

    annPublishes(roomId, "Fire drill at ten");
    ASSERT_TRUE(announced(reminds, "Fire drill at ten")) << "no 905";
    ASSERT_TRUE(client->runUntil([] { return QV_StrongReminderView::shown() != nullptr; })) << "no reminder";
    auto reminder = QV_StrongReminderView::shown();
    EXPECT_EQ(window->subviews().back(), reminder);
    EXPECT_EQ(reminder->noticeText->text(), "Fire drill at ten");
    EXPECT_EQ(reminder->nameLabel->text(), "Ann");
    reminder->qv_close();

    // The owner switches the room's strong reminders off.
    ask({{"op", "roomCall"}, {"path", "room/update"}, {"fields", {{"roomId", roomId}, {"allowForceNotice", "0"}}}});
    annPublishes(roomId, "Quietly");
    ASSERT_TRUE(announced(reminds, "Quietly")) << "no 905";
    client->settle(1);
    EXPECT_FALSE(QV_StrongReminderView::shown());
}

} // namespace

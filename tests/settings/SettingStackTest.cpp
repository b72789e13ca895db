// The settings screen over the local stack, in one road: clearing the cache
// keeps the picture of a message to Bob still waiting for its upload, which
// then uploads and reaches Bob; clearing all chat records leaves only the
// system conversation and the stack takes "vornel/emptyMyMsg"; the logout
// reaches "user/logout", ends the chat connection at Prosody, leaves no
// credential and a fresh login screen alone, and the stack refuses the old
// token.

#include "GroupStackTestSupport.h"

#include "FileInfo.h"
#include "Label.h"
#include "QV_LoginViewController.h"
#include "QV_ZPSetting_QVVC.h"
#include "SecureStore.h"
#include "StackPeople.h"
#include "TestRun.h"
#include "UserDefaults.h"
#include "XmppStanza.h"
#include "ZPChatSendPipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

// The limit covers the whole journey below, which waits on a live API, an upload and the chat
// server.
ZPCHAT_TEST_TIME_LIMIT("SettingStackTest", 120);

namespace {

namespace fs = std::filesystem;
using Setting = QV_ZPSetting_QVVC;

constexpr const char* kSettingAnnPhone = "13900001201";
constexpr const char* kSettingBobPhone = "13900001202";

// Adds two helpers to the group fixture: one taps a control and confirms its alert, the other
// counts connection ends in the chat server's log.
class SettingStackTest : public GroupStackTest {
protected:
    // Confirms the alert the row (or button) asked for.
    void confirmAfterTapping(platform::View& view) {
        // An ASSERT here only returns from this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(tapWhenFree(view));
        ASSERT_TRUE(client->runUntil([&] { return !shell.alerts.empty(); }));
        // The alert is taken out and the list emptied before the button is tapped, so an alert
        // raised by the tap itself is kept and the next call cannot confirm this one again.
        auto alert = shell.alerts.back();
        shell.alerts.clear();
        alert->tap(1);
    }
    // The log only serves as a before and after comparison: the logout step notes the count first
    // and then waits for a higher one, so earlier disconnections do not matter.
    static size_t disconnections(const std::string& log) {
        size_t n = 0;
        for (size_t at = log.find("Client disconnected"); at != std::string::npos;
             at = log.find("Client disconnected", at + 1))
            ++n;
        return n;
    }
};

TEST_F(SettingStackTest, CacheChatRecordsAndLogoutOnTheStack) {
    const std::string bobId = makeUser(kSettingBobPhone, "Bob");
    makeUser(kSettingAnnPhone, "Ann", false);
    signInAsAnn(kSettingAnnPhone);
    auto bob = StackRawClient::connect(*stack, *client, stack->logIn(kSettingBobPhone, std::string("pw-") + kSettingBobPhone));
    ASSERT_TRUE(bob);
    AppDelegateHooks::shared().setLoginScreenAsRoot = [] { AppDelegate::shared().showLoginUIPushEntering(); };

    // A picture to Bob whose upload has not happened yet, and a file that
    // nothing waits for.
    const std::string media = FileInfo::temporaryMediaFolder();
    // The paths below are made by plain joining, so an empty folder name would put "old" and
    // "waiting.jpg" into the working directory.
    ASSERT_FALSE(media.empty());
    fs::create_directories(media + "old");
    const std::string picture = media + "waiting.jpg";
    // The stream is a temporary, closed at the end of the statement, so all 2048 bytes are on disk
    // before anything reads the file.
    std::ofstream(picture, std::ios::binary) << std::string(2048, 'p');
    std::ofstream(media + "old/seen.jpg", std::ios::binary) << std::string(4096, 's');
    auto waiting = std::make_shared<Msg>();
    waiting->messageId = platform::xmppstanza::newId();
    waiting->type = Msg::kTypeImage;
    waiting->fromUserId = annId;
    waiting->toUserId = bobId;
    waiting->content = std::string("waiting.jpg");
    // The message names the very file written above; this link is what sets it apart from
    // old/seen.jpg when the cache is cleared.
    waiting->setFileName(picture);
    waiting->location_x = 40;
    waiting->location_y = 30;
    // Neither uploaded nor sent: this state marks the picture as still needed.
    waiting->isUpload = 0;
    waiting->isSend = 0;
    waiting->setTimeSend(clock->wallNow());
    ASSERT_TRUE(waiting->insert());
    auto system = std::make_shared<Msg>();
    system->messageId = platform::xmppstanza::newId();
    system->type = Msg::kTypeText;
    // "10000" is the peer whose records are counted before and after the clearing and must survive
    // it.
    system->fromUserId = std::string("10000");
    system->toUserId = annId;
    system->content = std::string("welcome");
    system->setTimeSend(clock->wallNow());
    ASSERT_TRUE(system->insert());

    auto screen = std::make_shared<Setting>();
    screen->init();
    navigation->pushViewController(screen, false);
    ASSERT_TRUE(idle());

    // The cache.
    ASSERT_NO_FATAL_FAILURE(confirmAfterTapping(*screen->clearCacheRow));
    EXPECT_FALSE(fs::exists(media + "old/seen.jpg"));
    // Clearing removes the file but leaves its folder standing.
    EXPECT_TRUE(fs::is_directory(media + "old"));
    ASSERT_TRUE(fs::exists(picture)) << "the waiting picture stays";
    // The 2048 bytes that stay are about 0.002 of a megabyte, so two decimals read 0.00 even if
    // they are counted.
    EXPECT_EQ(screen->fileSizelab->text(), "0.00M");
    // The picture still uploads and reaches Bob.
    auto chat = openChat(me()->getUserById(bobId));
    // The same message object and path go to the pipeline, so a picture deleted by the clearing
    // would fail here.
    chat->sendPipeline().uploadThenSend(waiting, picture);
    ASSERT_TRUE(client->runUntil([&] { return !bob->ofType(Msg::kTypeImage).empty(); }));
    const std::string address = bob->ofType(Msg::kTypeImage).front().value("content", std::string());
    // rfind with position 0 tests only the start of the text, so "http" and "https" both give 0,
    // while the local name "waiting.jpg" gives npos.
    EXPECT_EQ(address.rfind("http", 0), 0u) << address;
    // The chat has to leave the navigator, since the next step taps a row of the settings screen
    // beneath it.
    chat->actionQuit();
    ASSERT_TRUE(idle());
    ASSERT_EQ(navigation->topViewController(), screen);

    // The chat records.
    const auto left = [](const std::string& peer) {
        // A missing list counts as no messages.
        auto list = Msg::sharedInstance()->fetchAllMessageListWithUserWithTypes(peer, {Msg::kTypeText, Msg::kTypeImage});
        return list ? list->size() : 0;
    };
    const size_t systemKept = left("10000");
    ASSERT_GE(systemKept, 1u);
    // Without at least one record with Bob beforehand, the zero expected after the clearing would
    // prove nothing.
    ASSERT_GE(left(bobId), 1u);
    ASSERT_NO_FATAL_FAILURE(confirmAfterTapping(*screen->clearChatLogRow));
    ASSERT_TRUE(client->runUntil([&] { return !served({"vornel/emptyMyMsg"}).empty(); }));
    EXPECT_EQ(served({"vornel/emptyMyMsg"}), std::vector<std::string>{"vornel/emptyMyMsg ok"});
    // The local records are counted only once the success toast is out, as the request being
    // served does not yet mean the screen has finished.
    ASSERT_TRUE(client->runUntil([&] { return std::count(shell.toasts.begin(), shell.toasts.end(), localized("ZP_ClearSuccess")) > 0; }));
    EXPECT_EQ(left(bobId), 0u);
    EXPECT_EQ(left("10000"), systemKept);

    // The logout.
    const std::string oldToken = ZPServer::sharedServer().access_token.value_or("");
    // The token must work before the logout, or its refusal afterwards would show nothing.
    ASSERT_TRUE(stack->tokenValid(oldToken));
    const size_t ended = disconnections(stack->xmpp().logText());
    settle(1.1);
    ASSERT_NO_FATAL_FAILURE(confirmAfterTapping(*screen->logOutButton));
    ASSERT_TRUE(client->runUntil([&] { return AppDelegate::shared().rootIsLoginScreen(); }));
    EXPECT_EQ(served({"user/logout"}), std::vector<std::string>{"user/logout ok"});
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "the login screen alone";
    EXPECT_FALSE(platform::UserDefaults::standard().boolValue("AutoLogin"));
    // Credentials lie in two stores, the app's own and the one under the share extension's keys,
    // and the logout has to empty both.
    for (const char* key : {"myToken", "myUserPassword"}) EXPECT_FALSE(platform::SecureStore::app().contains(key));
    for (const char* key : {"myShareExtensionToken", "myShareExtensionPassword"})
        EXPECT_FALSE(platform::SecureStore::shared().contains(key));
    EXPECT_FALSE(stack->tokenValid(oldToken)) << "the stack refuses the old token";
    // The server may log the end of the connection after the login screen is up, so the count is
    // polled, not read once.
    EXPECT_TRUE(client->runUntil([&] { return disconnections(stack->xmpp().logText()) > ended; }))
        << "Prosody saw no connection end";
}

} // namespace

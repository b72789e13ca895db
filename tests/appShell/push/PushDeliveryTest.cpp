// Pushes reaching the app delegate through the push service client (a
// loopback push service) and desktop notifications on a private session
// bus: the device token kept for the sign-in, a clicked notification opened
// at once, and the local notifications of incoming calls.
#include "ShellTestSupport.h"

#include "AppInfo.h"
#include "BuildSettings.h"
#include "DesktopNotifications.h"
#include "NotificationTestServer.h"
#include "PushService.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPDidPushObj.h"
#include "UserDefaults.h"
#include "ZPOpenChat.h"

namespace {

using json = nlohmann::json;

// Drives the launched app's push handling from two sides: a push streamed by the loopback HTTP
// service, and direct calls to the delegate's push registry methods. The results are read from the
// user defaults, the notification server, the delegate's pending call and the navigation stack.
// Several of the objects involved are reached through static calls and outlive a single test, so
// the fixture resets them on both sides of each one. A push has to be stored first and its
// notification clicked afterwards, because the click opens what was stored.
class PushDeliveryTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        notifications().clear();
        platform::DesktopNotifications::resetForTesting();
        platform::PushService::resetForTesting();
        QV_ZPDidPushObj::resetForTesting();
        ZPOpenChat::resetForTesting();
    }
    // The push objects are reset before the base class takes the shell down, the mirror image of
    // SetUp, where the base comes first.
    void TearDown() override {
        platform::PushService::resetForTesting();
        platform::DesktopNotifications::resetForTesting();
        QV_ZPDidPushObj::resetForTesting();
        ZPOpenChat::resetForTesting();
        ShellTest::TearDown();
    }
    static NotificationTestServer& notifications() { return NotificationTestServer::shared(); }
    // Bodies come in the order the server lists them. Comparing the whole vector therefore also
    // checks how many notifications were shown.
    static std::vector<std::string> shownBodies() {
        std::vector<std::string> bodies;
        for (const auto& shown : notifications().shown()) bodies.push_back(shown.body);
        return bodies;
    }
};

TEST_F(PushDeliveryTest, TheTokenIsKeptAsHexAndAClickedNotificationOpensAtOnceWhileOnline) {
    // Carries more than the app should keep: the aps block and a null messageId are both absent
    // from the stored copy checked further down.
    const json message = {{"aps", {{"alert", {{"title", "Peer"}, {"body", "Hello"}}}}},
                          {"messageType", "1"},
                          {"from", kPeer},
                          {"messageId", nullptr}};
    // The service answers in upper case while the stored and bound token is expected as "0aff", so
    // a token passed through unchanged would fail.
    http.reply("POST", "/push/register", TestReply::json(R"({"token":"0AFF"})"));
    // The stream is read as one JSON object per line, hence the newline after the dump.
    http.reply("GET", "/push/stream",
               TestReply::chunked({json{{"kind", "push"}, {"payload", message}}.dump() + "\n"}, 0.02, true));
    // No push service while the app launches: the push must arrive only once
    // XMPP is online, when the app registers below.
    BuildSettings::shared().set("pushServiceUrl", "");

    AppDelegate& app = launch();
    // Signed in, as the login screen leaves it (it starts signed out).
    ZPServer::sharedServer().isLogin = true;
    app.showMainUI();
    // The sender needs a stored row before the click, since a payload about a conversation that is
    // not stored opens nothing.
    auto peer = std::make_shared<QV_ZPUserObject>();
    peer->userId = kPeer;
    peer->userNickname = "Peer";
    ASSERT_TRUE(peer->insert());
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    // A non-zero badge makes the reset visible: the start call has to bring 7 down to 0 by itself,
    // as nothing is awaited before the check.
    platform::Application::shared().setApplicationIconBadgeNumber(7);
    BuildSettings::shared().set("pushServiceUrl", http.url("/push/"));
    app.startPushDidFinishLaunchingWithOptions(json::object());
    EXPECT_EQ(platform::Application::shared().applicationIconBadgeNumber(), 0);

    ASSERT_TRUE(runUntil([&] { return !notifications().shown().empty(); }));
    EXPECT_EQ(platform::UserDefaults::standard().string("apnsToken").value_or(""), "0aff");
    // The token came after the sign-in, so it is bound at once.
    ASSERT_TRUE(runUntil([&] { return !http.requestsTo("/user/apns/setToken").empty(); }));
    {
        // The newest request is taken in case the token was bound more than once. If the form has
        // no token field, the string stays empty and the comparison fails.
        const auto bound = http.requestsTo("/user/apns/setToken").back();
        std::string token;
        for (const auto& [name, value] : bound.form)
            if (name == "token") token = value;
        EXPECT_EQ(token, "0aff");
    }
    // Arrived while online: kept for what the router reads, nothing opened.
    auto kept = platform::UserDefaults::standard().dictionary(QV_ZPDidPushObj::kStoredPayloadKey);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, (json{{"messageType", "1"}, {"from", kPeer}}));
    // One subview is the root screen alone; an opened chat would make it two.
    EXPECT_EQ(app.navigation->subViews().size(), 1u);

    // The click names the notification by the id the server recorded. The chat is awaited because
    // it need not be open when click returns.
    notifications().click(notifications().shown().front().id);
    ASSERT_TRUE(runUntil([&] { return app.navigation->subViews().size() == 2; })) << "the click opened nothing";
    auto chat = std::dynamic_pointer_cast<QV_ZPChat_QVViewController>(app.navigation->subViews().back());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->chatPerson()->userId, kPeer);
    // Opening the chat uses the payload up, so a later sign-in has nothing left to open.
    EXPECT_FALSE(platform::UserDefaults::standard().dictionary(QV_ZPDidPushObj::kStoredPayloadKey));
}

// The cases share one app and run in order, because the pending call in uuid carries over. The
// first audio push sets uuid and shows nothing; the identical second push finds it set, empties it
// and shows the notification. Moving or removing one of these two changes what the other should
// expect.
TEST_F(PushDeliveryTest, CallPushesInTheBackgroundShowACallNotification) {
    AppDelegate& app = launch();
    app.showMainUI();
    const std::string voice = localized("Quvo_ZPMeetingObject_VoiceChat");
    const std::string video = localized("Quvo_ZPMeetingObject_VideoChat");
    // If both texts were equal, the expected bodies could not tell an audio call from a video
    // call.
    ASSERT_NE(voice, video);
    struct Case {
        const char* name;
        platform::ApplicationState state;
        const char* pushType;
        json payload;
        bool callPending;      // uuid set afterwards
        std::string body;      // the notification shown; empty: none
    };
    // Expected in place of the caller when the payload has no fromUserName, as in the meeting
    // case.
    const std::string me = platform::AppInfo::displayName();
    // Bodies are compared exactly, including the space before the line break that the voice text
    // has and the video text lacks. The type 110 is given once as a number and once as a string;
    // the numeric one must be understood as well.
    const std::vector<Case> cases{
        {"the first audio call wakes the app", platform::ApplicationState::Background, AppDelegate::kPushTypeVoIP,
         {{"fromUserName", "Ann"}, {"messageType", "100"}}, true, ""},
        {"a second one is shown", platform::ApplicationState::Background, AppDelegate::kPushTypeVoIP,
         {{"fromUserName", "Ann"}, {"messageType", "100"}}, false, voice + " \n Ann"},
        {"a video call", platform::ApplicationState::Background, AppDelegate::kPushTypeVoIP,
         {{"fromUserName", "Ben"}, {"messageType", 110}}, false, video + "\n Ben"},
        {"an audio meeting without a name", platform::ApplicationState::Background, AppDelegate::kPushTypeVoIP,
         {{"messageType", "120"}}, false, voice + " \n " + me},
        {"another kind of push", platform::ApplicationState::Background, AppDelegate::kPushTypeVoIP,
         {{"fromUserName", "Ann"}, {"messageType", "1"}}, false, ""},
        {"not a VoIP push", platform::ApplicationState::Background, "other",
         {{"fromUserName", "Ann"}, {"messageType", "110"}}, false, ""},
        {"while active", platform::ApplicationState::Active, AppDelegate::kPushTypeVoIP,
         {{"fromUserName", "Ann"}, {"messageType", "115"}}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Notifications from the previous case would otherwise be counted in this one.
        notifications().clear();
        setState(c.state);
        app.pushRegistryDidReceiveIncomingPushWithPayload(c.payload, c.pushType);
        // Checked for the silent cases too: a push that shows nothing must not leave a call
        // pending either, except for the first.
        EXPECT_EQ(!app.uuid.empty(), c.callPending);
        if (c.body.empty())
            EXPECT_TRUE(notifications().shown().empty());
        else
            EXPECT_EQ(shownBodies(), std::vector<std::string>{c.body});
    }
}

TEST_F(PushDeliveryTest, VoipCredentialsAreKeptAsHexAndDroppedForAnotherBundle) {
    AppDelegate& app = launch();
    // The explicit length makes this two raw bytes. The first one checks that a byte below 0x10
    // keeps its leading zero: 0x0a becomes "0a", not "a".
    app.pushRegistryDidUpdatePushCredentials(std::string("\x0a\xff", 2), AppDelegate::kPushTypeVoIP);
    EXPECT_EQ(platform::UserDefaults::standard().string("voipToken").value_or(""), "0aff");
    // Empty credentials must not overwrite a token that is already stored.
    app.pushRegistryDidUpdatePushCredentials("", AppDelegate::kPushTypeVoIP);
    EXPECT_EQ(platform::UserDefaults::standard().string("voipToken").value_or(""), "0aff");

    // The same call is made twice, and only the bundle identifier differs: the token survives the
    // first call and is gone after the second.
    app.startVoIPPush();
    EXPECT_TRUE(platform::UserDefaults::standard().string("voipToken"));
    BuildSettings::shared().set("productBundleIdentifier", "com.example.other");
    app.startVoIPPush();
    EXPECT_FALSE(platform::UserDefaults::standard().string("voipToken"));
    EXPECT_EQ(app.didPushObj, QV_ZPDidPushObj::sharedInstance());
}

} // namespace

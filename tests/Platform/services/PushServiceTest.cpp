// The push service client against a loopback push service, with desktop
// notifications on a private session bus.

#include "AppHome.h"
#include "HttpTestServer.h"
#include "NotificationTestServer.h"
#include "PushTestSupport.h"
#include "TestPatience.h"

#include "AppInfo.h"
#include "DesktopNotifications.h"
#include "DeviceInfo.h"
#include "HttpClient.h"
#include "NetworkReachability.h"
#include "PushService.h"
#include "RunLoop.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;
using platform::PushDelivery;
using platform::PushService;

// The token the service issues, as the service writes it and as bytes.
constexpr const char* kTokenHex = "0AFF00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDD";

// Registers a push client with a scripted HTTP server and follows what it does with the answers.
// The client posts to the register address, turns the hex token it gets into bytes for the app,
// and then opens a stream with that token, on which each event is one line of JSON like those
// built here. Payloads reach a recording app, and those with an alert also become desktop
// notifications. Network traffic is real and is waited for, while the delays before a retry run on
// a manual clock that the test advances. Replies must be scripted before the service is started.
std::string eventLine(const std::string& kind, const json& payload) {
    return json{{"kind", kind}, {"payload", payload}}.dump() + "\n";
}

// Puts the process-wide services into a fresh state around each test. The HTTP server is a plain
// member and so is new for each test, which means its list of requests starts empty.
class PushServiceTest : public AppHomeTest {
protected:
    void SetUp() override {
        AppHomeTest::SetUp();
        clock = platform::RunLoop::main().useManualClock();
        platform::HttpClient::shared().resetForTesting();
        platform::NetworkReachability::resetForTesting();
        notifications().clear();
        platform::DesktopNotifications::resetForTesting();
        PushService::resetForTesting();
        // Installed last, after the push service has been reset, so the recorder hears only from
        // the service this test starts.
        app = RecordingPushApp::install();
    }

    void TearDown() override {
        // The push service goes first, before the HTTP client its stream runs on and the run loop
        // its callbacks and delays need.
        PushService::resetForTesting();
        platform::DesktopNotifications::resetForTesting();
        platform::HttpClient::shared().resetForTesting();
        platform::NetworkReachability::resetForTesting();
        platform::RunLoop::main().resetForTesting();
        AppHomeTest::TearDown();
    }

    static NotificationTestServer& notifications() { return NotificationTestServer::shared(); }

    // The time limit ends a wait that would never succeed, so callers must check the result before
    // reading what they waited for.
    bool waitFor(const std::function<bool()>& condition) {
        return platform::RunLoop::main().runUntil(condition, kPatienceSeconds);
    }

    void serveToken(const std::string& hex = kTokenHex) {
        http.reply("POST", "/push/register", TestReply::json(json{{"token", hex}}.dump()));
    }

    void startService() {
        // Only the common part of the address is given; the client adds "register" and "stream" to
        // it, which are the paths the tests script.
        PushService::shared().setServiceUrl(http.url("/push/"));
        PushService::shared().registerForRemoteNotifications();
    }

    HttpTestServer http;
    std::shared_ptr<platform::ManualClock> clock;
    std::shared_ptr<RecordingPushApp> app;
};

TEST_F(PushServiceTest, TheIssuedTokenIsReportedAndEveryPayloadIsShownHandedOverAndHandedAgainWhenClicked) {
    serveToken();
    // The payloads cover three forms: an alert with title and body, an alert that is just a
    // string, and none at all.
    const json message = {{"aps", {{"alert", {{"title", "Bob"}, {"body", "Hello"}}}, {"sound", "default"}}},
                          {"messageType", "1"},
                          {"from", "10000002"}};
    const json kept = {{"aps", {{"alert", "Kept for you"}}}, {"messageType", "501"}, {"from", "10000003"}};
    const json silent = {{"aps", {{"content-available", 1}}}, {"messageType", "1"}};
    const std::string first = eventLine("launch", kept);
    // A line may come in pieces; empty lines only keep the stream alive.
    http.reply("GET", "/push/stream",
               TestReply::chunked({first.substr(0, 20), first.substr(20), "\n", eventLine("push", message),
                                   "not an event\n", eventLine("push", silent)},
                                  0.02, true));
    startService();

    ASSERT_TRUE(waitFor([&] { return app->delivered.size() == 3; }));
    ASSERT_EQ(app->tokens.size(), 1u);
    // 64 hex digits make 32 bytes. The length is passed explicitly because the third byte is zero,
    // where a string built from the pointer alone would end.
    EXPECT_EQ(app->tokens[0], std::string("\x0a\xff\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd"
                                          "\xee\xff\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd",
                                          32));
    EXPECT_TRUE(app->failures.empty());
    const auto registration = http.requestsTo("/push/register").at(0);
    EXPECT_EQ(registration.formValue("installId"), platform::DeviceInfo::installIdentifier());
    EXPECT_EQ(registration.formValue("appId"), platform::AppInfo::bundleIdentifier());
    // The token was issued in capitals but is sent back in lower case.
    EXPECT_EQ(http.requestsTo("/push/stream").at(0).queryValue("token"),
              "0aff00112233445566778899aabbccddeeff00112233445566778899aabbccdd");
    EXPECT_TRUE(PushService::shared().isReceiving());

    EXPECT_EQ(app->delivered[0].payload, kept);
    EXPECT_EQ(app->delivered[0].delivery, PushDelivery::Launch);
    EXPECT_EQ(app->delivered[1].payload, message);
    EXPECT_EQ(app->delivered[1].delivery, PushDelivery::Received);
    EXPECT_EQ(app->delivered[2].payload, silent);
    EXPECT_EQ(app->delivered[2].delivery, PushDelivery::Received);

    // The silent payload shows nothing.
    const auto shown = notifications().shown();
    ASSERT_EQ(shown.size(), 2u);
    // An alert that is only a string has no title, so the app's name stands in for it.
    EXPECT_EQ(shown[0].summary, platform::AppInfo::displayName());
    EXPECT_EQ(shown[0].body, "Kept for you");
    EXPECT_EQ(shown[1].summary, "Bob");
    EXPECT_EQ(shown[1].body, "Hello");
    EXPECT_EQ(shown[1].appName, platform::AppInfo::displayName());
    // "default" is the action a desktop invokes when the notification itself is clicked, so
    // without it the click below would have nothing to report.
    EXPECT_NE(std::find(shown[1].actions.begin(), shown[1].actions.end(), "default"), shown[1].actions.end());
    EXPECT_EQ(platform::DesktopNotifications::shared().pendingCount(), 2u);

    notifications().click(shown[1].id);
    // The click hands over the same payload a second time, now marked as tapped, so the app must
    // expect to see a message twice.
    ASSERT_TRUE(waitFor([&] { return app->delivered.size() == 4; }));
    EXPECT_EQ(app->delivered[3].payload, message);
    EXPECT_EQ(app->delivered[3].delivery, PushDelivery::Tapped);
    // The clicked notification is let go once the service closes it.
    EXPECT_TRUE(waitFor([] { return platform::DesktopNotifications::shared().pendingCount() == 1; }));
}

TEST_F(PushServiceTest, AFailedRegistrationIsReportedAndReceivesNothing) {
    struct Case {
        const char* name;
        std::string url;
        TestReply reply;
    };
    const std::vector<Case> cases = {
        {"no address", "", TestReply::json("{}")},
        {"server error", http.url("/push/"), TestReply::json(R"({"token":"0aff"})", 500)},
        {"no token in the reply", http.url("/push/"), TestReply::json(R"({"error":"no"})")},
        {"a token that is no hex", http.url("/push/"), TestReply::json(R"({"token":"0g"})")},
        {"nobody listening", "http://127.0.0.1:1/push/", TestReply::json("{}")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a new service and a new recorder, so a failure left from the case
        // before can't satisfy the wait.
        PushService::resetForTesting();
        app = RecordingPushApp::install();
        http.reply("POST", "/push/register", c.reply);
        PushService::shared().setServiceUrl(c.url);
        PushService::shared().registerForRemoteNotifications();
        // The failure must come later through the loop, even when no request is needed to know of
        // it.
        EXPECT_TRUE(app->failures.empty()) << "reported inside the call";
        ASSERT_TRUE(waitFor([&] { return !app->failures.empty(); }));
        EXPECT_TRUE(app->tokens.empty());
        EXPECT_FALSE(PushService::shared().isRegisteredForRemoteNotifications());
        EXPECT_EQ(platform::HttpClient::shared().activeCount(), 0u) << "no stream";
    }
    // The server's list covers all the cases together, so this one check shows that none of them
    // opened a stream.
    EXPECT_TRUE(http.requestsTo("/push/stream").empty());
}

TEST_F(PushServiceTest, AStreamThatFailsIsOpenedAgainAfterLongerAndLongerDelays) {
    serveToken();
    http.reply("GET", "/push/stream", TestReply::text("busy", 503));
    startService();
    auto& client = platform::HttpClient::shared();
    std::size_t streams = 1;
    for (const double delay : {1.0, 2.0, 4.0}) {
        SCOPED_TRACE(delay);
        // Waits for the failed stream to be finished as well as counted. Otherwise the check for
        // no activity below could still see the old request.
        ASSERT_TRUE(waitFor([&] { return client.activeCount() == 0 && http.requestsTo("/push/stream").size() == streams; }));
        // Stops just short of the delay and then completes it, which pins down its length: for 2
        // seconds, nothing at 1.9 and a new stream at 2.0. On the manual clock the three retries
        // come at 1, 3 and 7 seconds.
        clock->advance(delay - 0.1);
        EXPECT_EQ(client.activeCount(), 0u);
        clock->advance(0.1);
        ++streams;
        ASSERT_TRUE(waitFor([&] { return http.requestsTo("/push/stream").size() == streams; }));
    }
    // A busy stream says nothing against the token, so the retries keep using it and don't
    // register again.
    EXPECT_EQ(http.requestsTo("/push/register").size(), 1u);
}

TEST_F(PushServiceTest, AStreamForATokenTheServiceForgotLeadsToANewRegistration) {
    int registrations = 0;
    http.on("POST", "/push/register", [&](const RecordedRequest&, TestReply& reply) {
        // The first registration gets 0a0a, any later one 0b0b, so the token in a stream request
        // tells which registration it belongs to.
        reply = TestReply::json(json{{"token", ++registrations == 1 ? "0a0a" : "0b0b"}}.dump());
    });
    http.on("GET", "/push/stream", [](const RecordedRequest& request, TestReply& reply) {
        // Unlike the 503 above, a 404 here makes the client give up its token and register again.
        // The stream for the new token stays open, so the client ends up receiving.
        reply = request.queryValue("token") == "0a0a" ? TestReply::text("unknown", 404)
                                                      : TestReply::chunked({"\n"}, 0, true);
    });
    startService();
    ASSERT_TRUE(waitFor([&] { return app->tokens.size() == 2 && PushService::shared().isReceiving(); }));
    // The app is told of both tokens, in order, and has to replace the first with the second.
    EXPECT_EQ(app->tokens, (std::vector<std::string>{"\x0a\x0a", "\x0b\x0b"}));
}

} // namespace

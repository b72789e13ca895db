/*
 * Drives the event source against a loopback HTTP server and checks what it requests, which
 * messages it hands on and when it tries again. A typical test makes a source, connects, and pumps
 * the main run loop until messages have arrived or the log reports the end. It then moves the
 * manual clock to just before and just after the next try is due. The captured log is a signal as
 * well as a subject, so it must be cleared before a second end can be awaited. The HTTP client and
 * the build settings are shared between tests, hence their reset before and after.
 */
#include "QVL_EventSource.h"

#include "BuildSettings.h"
#include "HttpClient.h"
#include "HttpTestServer.h"
#include "Log.h"
#include "ManualClockTest.h"
#include "SseTestSupport.h"
#include "TestPatience.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kToken = "tok-7f3a9c21e4b8d605";
constexpr const char* kFeed = "/messages/feed";
constexpr const char* kSwitchOff = "/messages/feed/off";

// The feed against the loopback server, with the reconnect timers on the
// manual clock (the HTTP client itself runs on real time).
class SseFeed : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        platform::HttpClient::shared().resetForTesting();
        BuildSettings::resetForTesting();
        platform::setLogCapture(true);
        feed = QVL_EventSource::create();
        // Flattens a message to "id event data", with "-" for a field that is absent, so that one
        // string comparison covers all three.
        feed->onMessage([this](auto id, auto event, auto data) {
            messages.push_back((id ? *id : "-") + " " + (event ? *event : "-") + " " + (data ? *data : "-"));
        });
    }
    void TearDown() override {
        // The feed goes first because its callback writes to this fixture's messages; the shared
        // client it used is reset only afterwards.
        feed.reset();
        platform::HttpClient::shared().resetForTesting();
        BuildSettings::resetForTesting();
        ManualClockTest::TearDown();
    }

    static bool pumpUntil(const std::function<bool()>& done, double seconds = kPatienceSeconds) {
        return platform::RunLoop::main().runUntil(done, seconds);
    }
    static bool logHas(const std::string& text) {
        return platform::capturedLog().find(text) != std::string::npos;
    }
    // Waits until the stream's end has been reported to the feed.
    static bool waitForEnd(const char* line = "event feed: ended: statusCode:") {
        // Searches the whole captured log, so an earlier end satisfies it at once. Call
        // clearCapturedLog() before waiting for another one.
        return pumpUntil([line] { return logHas(line); });
    }
    static size_t active() { return platform::HttpClient::shared().activeCount(); }

    HttpTestServer server;
    std::shared_ptr<QVL_EventSource> feed;
    std::vector<std::string> messages;
};

} // namespace

TEST_F(SseFeed, DoesNothingWithoutAnEventSourceOrWithAnAddressThatIsNoUrl) {
    feed->connect();
    feed->disconnect();
    EXPECT_FALSE(feed->eventSource());
    // The space in the host makes this no URL: no source is made, and the connect() below starts
    // no request.
    feed->creatEventSourceWithHostUid("http://bad host:8095", kToken);
    EXPECT_FALSE(feed->eventSource());
    feed->connect();
    EXPECT_EQ(active(), 0u);

    feed->creatEventSourceWithHostUid(server.baseUrl(), kToken);
    auto made = feed->eventSource();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->readyState(), EventSourceState::closed) << "making it does not connect";
    // A bad address also leaves an existing source in place instead of replacing it with nothing.
    feed->closeEventSourceWithHostToken("no scheme at all", kToken);
    EXPECT_EQ(feed->eventSource(), made);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(SseFeed, OpensTheFeedWithTheBearerHeaderAndHandsOnEveryMessage) {
    server.reply("GET", kFeed,
                 eventStream({"id: 1\ndata: {\"body\":\"hush-body-42\"}\n\n", "event: user-connected\ndata: 10001\n\n",
                              "id: 2\nevent: message\ndata: ok\n\n", "data: <message/>\n\n"},
                             200, true));
    feed->creatEventSourceWithHostUid(server.baseUrl(), kToken);
    EXPECT_EQ(feed->eventSource()->url().string(), server.baseUrl() + "/messages/feed?device=tolmar&token=" + kToken);
    feed->connect();
    // Four events are sent but three arrive here: user-connected is only logged. The first event
    // names no type and is handed on as "message".
    ASSERT_TRUE(pumpUntil([&] { return messages.size() == 3; }));
    // An id carries over to the events after it.
    EXPECT_EQ(messages, (std::vector<std::string>{"1 message {\"body\":\"hush-body-42\"}", "2 message ok",
                                                  "2 message <message/>"}));

    const RecordedRequest request = *server.lastRequest();
    EXPECT_EQ(request.path, kFeed);
    EXPECT_EQ(request.queryValue("device"), "tolmar");
    EXPECT_EQ(request.queryValue("token"), kToken);
    EXPECT_EQ(request.header("Authorization"), "Bearer plain-skel-label");
    EXPECT_EQ(request.header("Accept"), "text/event-stream");
    EXPECT_FALSE(request.hasHeader("Last-Event-Id"));

    // The user-connected block has no id line of its own; its log line shows id:1, carried over
    // from the event before it.
    for (const char* line :
         {"event feed: created", "event feed: open", "event feed: message id:1 event:message",
          "event feed: user connected id:1 event:user-connected"})
        EXPECT_TRUE(logHas(line)) << line;
    const std::string log = platform::capturedLog();
    EXPECT_EQ(log.find(kToken), std::string::npos) << log;
    EXPECT_EQ(log.find("plain-skel-label"), std::string::npos) << log;
    EXPECT_EQ(log.find("hush-body-42"), std::string::npos) << "message contents stay out of the log";
}

TEST_F(SseFeed, TakesTheBearerTokenFromTheSettingsAndTheUserTokenAsOneQueryValue) {
    BuildSettings::shared().set(QVL_EventSource::kBearerSettingKey, "Zq81-local-feed0");
    server.reply("GET", kFeed, TestReply::text("", 200));
    // Each of these characters has a meaning in a URL. Unescaped, "&device=other" would become a
    // second device value and "#x" would be cut off as a fragment.
    const std::string oddToken = "a+b/c=&device=other#x";
    feed->creatEventSourceWithHostUid(server.baseUrl(), oddToken);
    feed->connect();
    ASSERT_TRUE(waitForEnd());
    const RecordedRequest request = *server.lastRequest();
    EXPECT_EQ(request.header("Authorization"), "Bearer Zq81-local-feed0");
    EXPECT_EQ(request.queryValue("token"), oddToken);
    // Exactly two pairs prove that the "&" inside the token did not split it.
    ASSERT_EQ(request.query.size(), 2u);
    EXPECT_EQ(request.query[0], (std::pair<std::string, std::string>{"device", "tolmar"}));
    EXPECT_EQ(platform::capturedLog().find("Zq81-local-feed0"), std::string::npos);
}

TEST_F(SseFeed, ComesBackAfterTheRetryTimeUnlessTheServerRefusedTheRequest) {
    // The body would parse as an event, so an empty message list shows that the content type alone
    // rules it out.
    TestReply html = TestReply::text("data: not an event\n\n");
    html.contentType = "text/html";
    struct Case {
        const char* what;
        TestReply reply;
        std::vector<std::string> messages;
        // Empty means that the feed must stay down for good.
        std::optional<double> delay; // seconds until the next try
    };
    // A wait of 3.0 is the default; "retry: 5000" turns it into 5.0, whether the line comes before
    // or after the data. In the 404 row the status decides: neither its retry line nor its event
    // counts, although the reply is typed as a stream.
    const Case cases[] = {
        {"204", TestReply::text("", 204), {}, 3.0},
        {"the normal end of a stream", eventStream({"id: 9\ndata: c\n\n"}), {"9 message c"}, 3.0},
        {"202 after a retry-only event", eventStream({"id: 7\ndata: a\n\n", "retry: 5000\n\n"}, 202),
         {"7 message a"}, 5.0},
        {"a later event keeps the retry time", eventStream({"retry: 5000\n\n", "id: 8\ndata: b\n\n"}),
         {"8 message b"}, 5.0},
        {"a reply that is no event stream", html, {}, 3.0},
        {"500", TestReply::text("boom", 500), {}, 3.0},
        {"no reply", TestReply::dropConnection(), {}, 3.0},
        {"401", TestReply::text("token refused", 401), {}, std::nullopt},
        {"403", TestReply::text("not yours", 403), {}, std::nullopt},
        {"404 typed as a stream", eventStream({"retry: 1000\n\n", "data: d\n\n"}, 404), {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.clearRequests();
        platform::clearCapturedLog();
        messages.clear();
        server.reply("GET", kFeed, c.reply);
        // A new feed for each case, so that no retry time, id or failure count of the case before
        // shifts the expected delay. The callback belongs to the feed and has to be set again.
        feed = QVL_EventSource::create();
        feed->onMessage([this](auto id, auto event, auto data) {
            messages.push_back((id ? *id : "-") + " " + (event ? *event : "-") + " " + (data ? *data : "-"));
        });
        feed->creatEventSourceWithHostUid(server.baseUrl(), kToken);
        feed->connect();
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(messages, c.messages);
        // (libcurl itself may try a dropped reused connection once more.)
        const size_t before = server.requestsTo(kFeed).size();
        if (!c.delay) {
            advance(3600);
            EXPECT_EQ(active(), 0u);
            EXPECT_EQ(server.requestsTo(kFeed).size(), before);
            continue;
        }
        // The next reply must be in place before the clock reaches the retry time, because the try
        // starts during advance().
        server.reply("GET", kFeed, eventStream({"data: again\n\n"}, 200, true));
        // For a delay of 3.0 this stops at 2.9 s, where nothing may run yet; the next step goes to
        // 3.1 s, where the try must have started.
        advance(*c.delay - 0.1);
        EXPECT_EQ(active(), 0u) << "not before the retry time";
        advance(0.2);
        EXPECT_EQ(active(), 1u);
        // The try starts on the manual clock, but the request reaches the server in real time, so
        // its arrival has to be pumped for.
        ASSERT_TRUE(pumpUntil([&] { return server.requestsTo(kFeed).size() == before + 1; }));
        EXPECT_FALSE(server.lastRequest()->hasHeader("Last-Event-Id")) << "reconnections never send the id";
        EXPECT_EQ(server.lastRequest()->header("Authorization"), "Bearer plain-skel-label");
        // Otherwise the request still active here would be counted by active() in the next case.
        feed->disconnect();
    }
}

TEST_F(SseFeed, WaitsLongerAfterEachFailureInARowAndAgainTheRetryTimeOnceAStreamOpens) {
    server.reply("GET", kFeed, TestReply::text("boom", 503));
    feed->creatEventSourceWithHostUid(server.baseUrl(), kToken);
    feed->connect();
    ASSERT_TRUE(waitForEnd());
    // Expects one try at the given delay after the previous end and waits for that try to end too,
    // which sets the next wait going. The log is cleared first so that the wait sees the new end.
    auto nextTry = [&](double delay) {
        SCOPED_TRACE(delay);
        platform::clearCapturedLog();
        advance(delay - 0.1);
        EXPECT_EQ(active(), 0u) << "not before " << delay << " s";
        advance(0.2);
        EXPECT_EQ(active(), 1u);
        return waitForEnd();
    };
    // The failed connect() above is the first failure and gives 3 s. Each further one doubles the
    // wait up to 64 times 3 s = 192 s, where it stays.
    for (double delay : {3.0, 6.0, 12.0, 24.0, 48.0, 96.0, 192.0, 192.0}) ASSERT_TRUE(nextTry(delay));
    // A stream that opens, even one that ends at once, brings the wait back
    // to the retry time.
    server.reply("GET", kFeed, eventStream({"data: up\n\n"}));
    // The last 503 still imposes its 192 s; only the try after it meets the new reply.
    ASSERT_TRUE(nextTry(192.0));
    EXPECT_EQ(messages, (std::vector<std::string>{"- message up"}));
    ASSERT_TRUE(nextTry(3.0));
    // A second 3 s wait shows that streams which open and then end do not add up as failures; two
    // in a row would give 6 s.
    ASSERT_TRUE(nextTry(3.0));
    EXPECT_EQ(messages.size(), 3u);
}

TEST(SseFeedBackoff, DoublesFromAtLeastOneSecondUpTo64TimesAndFiveMinutes) {
    struct Case {
        int64_t retry;
        unsigned failures;
        double seconds;
    };
    // The first failure waits the retry time, each further one doubles it: 10 s with 6 failures
    // would be 10 * 32 = 320 s and is cut to 300 s. A retry time above five minutes is kept as it
    // is (600 s). The one-second minimum applies only after a failure, so 0 ms gives 0 s with none
    // and 1 * 4 = 4 s with three.
    const Case cases[] = {
        {3000, 0, 3.0},     {3000, 1, 3.0},     {3000, 2, 6.0},     {3000, 7, 192.0}, {3000, 30, 192.0},
        {10000, 6, 300.0},  {600000, 3, 600.0}, {0, 0, 0.0},        {0, 1, 1.0},      {0, 3, 4.0},
        {-5, 0, 0.0},       {INT64_MAX, 9, static_cast<double>(INT64_MAX) / 1000.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.retry) + " ms, " + std::to_string(c.failures) + " failures");
        EXPECT_DOUBLE_EQ(QVL_EventSource::reconnectDelay(c.retry, c.failures), c.seconds);
    }
}

TEST_F(SseFeed, ADisconnectOrANewSourceDuringTheRetryWaitKeepsTheFeedDown) {
    server.reply("GET", kFeed, TestReply::text("", 204));
    server.reply("GET", kSwitchOff, TestReply::text("", 204));
    feed->creatEventSourceWithHostUid(server.baseUrl(), kToken);
    feed->connect();
    ASSERT_TRUE(waitForEnd());
    // The 204 has left a try due in 3 s; disconnecting must cancel it, and 60 s is far past that
    // time.
    feed->disconnect();
    advance(60);
    EXPECT_EQ(active(), 0u);

    platform::clearCapturedLog();
    feed->connect();
    ASSERT_TRUE(waitForEnd());
    // Replacing the source also drops the waiting try. Two feed requests in all, one for each
    // connect(), and none to the switch-off path, since the new source was never connected.
    feed->closeEventSourceWithHostToken(server.baseUrl(), kToken);
    advance(60);
    EXPECT_EQ(active(), 0u);
    EXPECT_EQ(server.requestsTo(kFeed).size(), 2u);
    EXPECT_TRUE(server.requestsTo(kSwitchOff).empty());

    // A feed that is gone reconnects nothing either.
    platform::clearCapturedLog();
    feed->creatEventSourceWithHostUid(server.baseUrl(), kToken);
    feed->connect();
    ASSERT_TRUE(waitForEnd());
    // Releases the test's reference while a try is still waiting; the waiting timer must not bring
    // the feed back.
    feed.reset();
    advance(60);
    EXPECT_EQ(active(), 0u);
}

TEST_F(SseFeed, TheSwitchOffRequestForwardsMessagesAndNeverReconnects) {
    server.reply("GET", kSwitchOff, eventStream({"data: ok\n\n"}, 202));
    feed->closeEventSourceWithHostToken(server.baseUrl(), kToken);
    ASSERT_TRUE(feed->eventSource());
    EXPECT_EQ(server.requestCount(), 0u) << "making it does not connect";
    feed->connect();
    // The switch-off source logs its end with a text of its own, which the default of waitForEnd()
    // would not match.
    ASSERT_TRUE(waitForEnd("event feed: switch-off ended:"));
    EXPECT_EQ(messages, (std::vector<std::string>{"- message ok"}));
    advance(60);
    EXPECT_EQ(active(), 0u);

    ASSERT_EQ(server.requestsTo(kSwitchOff).size(), 1u);
    const RecordedRequest request = server.requestsTo(kSwitchOff)[0];
    EXPECT_EQ(request.queryValue("device"), "tolmar");
    EXPECT_EQ(request.queryValue("token"), kToken);
    EXPECT_EQ(request.header("Authorization"), "Bearer plain-skel-label");
    EXPECT_TRUE(logHas("event feed: switching the feed off"));
    EXPECT_TRUE(logHas("event feed: switch-off open"));
    EXPECT_FALSE(logHas("event feed: message")) << "switch-off messages are not logged";
}

/*
 * Runs an EventSource against a local HTTP server and checks what it reports and what it sends. A
 * test scripts the server's reply, hooks a Calls recorder to the source, connects, and pumps the
 * main run loop until the expected call has arrived; then it compares the recorded lines, the
 * source's state and the request the server saw. The HTTP client is one shared object, so it is
 * reset around each test, and its count of active requests shows whether a source has let go of
 * its connection. Some tests also read the captured log, where dropped or refused input leaves its
 * only other trace.
 */
#include "EventSource.h"

#include "HttpClient.h"
#include "HttpTestServer.h"
#include "Log.h"
#include "RunLoop.h"
#include "SseTestSupport.h"
#include "TestPatience.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// An absent value becomes "-", which keeps it apart from an empty string in the recorded lines.
std::string text(const std::optional<std::string>& t) { return t ? *t : "-"; }

// Everything an event source reports, in the order it arrives.
struct Calls {
    // One line per callback: "open", then "message", id, event and data, or "complete", status,
    // reconnect flag and error. A normal end of a stream reads "complete 200 YES -": status 200,
    // come back, no error.
    std::vector<std::string> list;
    // Set by the completion callback alone, so it stays false when a request is cancelled or
    // replaced without a report.
    bool ended = false;

    // The callbacks keep a pointer to this object, so it must stay alive at the same address while
    // the run loop can still deliver calls. Assigning a fresh value to it is fine, as that leaves
    // the address unchanged.
    void attach(EventSource& source) {
        source.setOnOpen([this] { list.push_back("open"); });
        source.setOnMessage([this](auto id, auto event, auto data) {
            list.push_back("message " + text(id) + " " + text(event) + " " + text(data));
        });
        source.setOnComplete([this](std::optional<int64_t> status, std::optional<bool> reconnect,
                                    std::optional<EventSourceError> error) {
            list.push_back("complete " + (status ? std::to_string(*status) : std::string("-")) + " " +
                           (reconnect ? (*reconnect ? "YES" : "NO") : "-") + " " +
                           (error ? platform::httpErrorName(error->kind) : "-"));
            ended = true;
        });
    }
    // The tag takes the place of the word "message", so a line shows whether an event came through
    // a named listener or through the general message callback.
    EventSourceProtocol::EventHandler listener(const std::string& tag) {
        return [this, tag](auto id, auto event, auto data) {
            list.push_back(tag + " " + text(id) + " " + text(event) + " " + text(data));
        };
    }
    bool has(const std::string& call) const { return std::find(list.begin(), list.end(), call) != list.end(); }
};

class SseClient : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset before the test as well as after it, so requests left over from elsewhere do not
        // count in activeCount().
        platform::HttpClient::shared().resetForTesting();
        platform::setLogCapture(true);
    }
    void TearDown() override { platform::HttpClient::shared().resetForTesting(); }

    // Callbacks come in while this runs. The tests assert on the result before they look at the
    // recorded calls, so a wait that runs out stops the test there.
    static bool pumpUntil(const std::function<bool()>& done, double seconds = kPatienceSeconds) {
        return platform::RunLoop::main().runUntil(done, seconds);
    }
    // Pumps for a while to show that nothing more comes.
    static void pumpFor(double seconds) { platform::RunLoop::main().runUntil([] { return false; }, seconds); }

    // The source comes back unconnected, which leaves a test time to attach its callbacks before
    // it calls connect().
    std::shared_ptr<EventSource> source(const std::string& path, EventSourceProtocol::Headers headers = {}) {
        auto url = platform::Url::parse(server.url(path));
        EXPECT_TRUE(url.has_value());
        return EventSource::create(*url, std::move(headers));
    }

    // A fixture object is made anew for each test, so scripted replies and recorded requests never
    // carry over from one test to the next.
    HttpTestServer server;
};

} // namespace

TEST_F(SseClient, SendsTheStreamHeadersAndOpens) {
    // The last argument holds the connection open after the chunk. No completion can arrive, and
    // the state can be seen to stay at open.
    server.reply("GET", "/events", eventStream({"data: hi\n\n"}, 200, true));
    auto es = source("/events",
                     {{"X-Client", "zpchat"}, {"Accept", "application/json"}, {"cache-control", "max-age=5"}});
    EXPECT_EQ(es->readyState(), EventSourceState::closed);
    // 3000 milliseconds is the wait in force until a "retry" line in a stream sets another.
    EXPECT_EQ(es->retryTime(), 3000);
    EXPECT_FALSE(es->lastEventId());
    Calls calls;
    calls.attach(*es);

    es->connect("41");
    EXPECT_EQ(es->readyState(), EventSourceState::connecting);
    ASSERT_TRUE(pumpUntil([&] { return calls.list.size() >= 2; }));
    EXPECT_EQ(calls.list, (std::vector<std::string>{"open", "message - message hi"}));
    EXPECT_EQ(es->readyState(), EventSourceState::open);

    ASSERT_EQ(server.requestCount(), 1u);
    const RecordedRequest first = *server.lastRequest();
    EXPECT_EQ(first.method, "GET");
    EXPECT_EQ(first.header("X-Client"), "zpchat");
    EXPECT_EQ(first.header("Last-Event-Id"), "41");
    EXPECT_EQ(first.header("Cache-Control"), "no-cache");
    size_t accepts = 0;
    // Counts the fields by hand, because a lookup by name would not show a second Accept. The
    // caller asked for "application/json" and "max-age=5", and the stream's own values must
    // replace both, while X-Client passes through.
    for (const auto& [name, value] : first.headers) {
        if (name == "Accept" || name == "accept") {
            ++accepts;
            EXPECT_EQ(value, "text/event-stream");
        }
    }
    EXPECT_EQ(accepts, 1u);

    // Without an id no "Last-Event-Id" goes out; the earlier request ends
    // without a report.
    es->connect();
    ASSERT_TRUE(pumpUntil([&] { return server.requestCount() == 2; }));
    EXPECT_FALSE(server.lastRequest()->hasHeader("Last-Event-Id"));
    // Four lines are two from each request. That "ended" is still false shows that the second
    // connect() dropped the first request without a completion call.
    ASSERT_TRUE(pumpUntil([&] { return calls.list.size() >= 4; }));
    EXPECT_FALSE(calls.ended);
}

TEST_F(SseClient, HandsEventsToTheMessageCallbackAndToListenersByName) {
    // The chunks cover each route: an unnamed event goes to the message callback alone, one named
    // "message" goes there and to its listener, "user-connected" goes to its listener alone, and
    // "other" goes nowhere. The last chunk carries no data, so it dispatches nothing, but its
    // "retry" line still counts.
    server.reply("GET", "/events",
                 eventStream({"id: 1\ndata: unnamed\n\n", "id: 2\nevent: message\ndata: named\n\n",
                              "id: 3\nevent: user-connected\ndata: u1\n\n", "event: other\ndata: nobody\n\n",
                              ": comment\n\nretry: 4000\n\n"}));
    auto es = source("/events");
    Calls calls;
    calls.attach(*es);
    es->addEventListener("message", calls.listener("listener"));
    es->addEventListener("user-connected", calls.listener("listener"));
    es->addEventListener("gone", calls.listener("listener"));
    es->removeEventListener("gone");
    auto names = es->eventNames();
    // Sorted so that the check does not depend on the order in which the names are returned.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"message", "user-connected"}));

    es->connect();
    ASSERT_TRUE(pumpUntil([&] { return calls.ended; }));
    EXPECT_EQ(calls.list, (std::vector<std::string>{
                              "open",
                              "message 1 message unnamed",
                              "message 2 message named",
                              "listener 2 message named",
                              "listener 3 user-connected u1",
                              "complete 200 YES -",
                          }));
    // The id stays until an "id" line changes it.
    EXPECT_EQ(es->retryTime(), 4000);
    EXPECT_EQ(es->lastEventId(), "3");
}

TEST_F(SseClient, KeepsTheLastIdAndRetryTimeAcrossRequestsAndEachRequestParsesAfresh) {
    // "data: half" has no blank line after it, so the stream ends in the middle of an event.
    server.reply("GET", "/events", eventStream({"id: 9\nretry: 5000\ndata: a\n\n", "data: half"}));
    auto es = source("/events");
    Calls calls;
    calls.attach(*es);
    es->connect();
    ASSERT_TRUE(pumpUntil([&] { return calls.ended; }));
    EXPECT_EQ(es->lastEventId(), "9");
    EXPECT_EQ(es->retryTime(), 5000);

    server.reply("GET", "/events", eventStream({"data: b\n\n"}));
    // Clears the record of the first request; attaching again then sets the callbacks anew for the
    // second. Had the unfinished text been kept, the next chunk would have continued it and given
    // "halfdata: b" instead of "b".
    calls = {};
    calls.attach(*es);
    es->connect("9");
    // Checked before the run loop is pumped, so these values come from the earlier request and not
    // from the new reply.
    EXPECT_EQ(es->lastEventId(), "9");
    EXPECT_EQ(es->retryTime(), 5000);
    ASSERT_TRUE(pumpUntil([&] { return calls.ended; }));
    // The half event of the first request is gone; an event without an id
    // or retry line keeps both.
    EXPECT_EQ(calls.list, (std::vector<std::string>{"open", "message 9 message b", "complete 200 YES -"}));
    EXPECT_EQ(es->lastEventId(), "9");
    EXPECT_EQ(es->retryTime(), 5000);
}

TEST_F(SseClient, OnlyASuccessfulEventStreamReplyOpensAndTheEndSaysWhetherToComeBack) {
    const std::string body = "data: x\n\n";
    // Changes nothing but the content type of a good stream, so a refused row can only be refused
    // for its type.
    auto typed = [&](std::string contentType, bool holdOpen = false) {
        TestReply reply = eventStream({body}, 200, holdOpen);
        reply.contentType = std::move(contentType);
        return reply;
    };
    TestReply untyped = TestReply::text(body);
    untyped.contentType.clear();
    struct Case {
        const char* what;
        TestReply reply;
        std::vector<std::string> calls;
        EventSourceState stateAfter;
    };
    // What an accepted stream reports before its end; the table adds the completion line for each
    // row.
    const std::vector<std::string> read = {"open", "message - message x"};
    auto with = [](std::vector<std::string> list, const std::string& end) {
        list.push_back(end);
        return list;
    };
    // The reconnect flag and the state go together: YES leaves the source at connecting, NO at
    // closed. Here 300, 401 and 404 give NO, while 500, a dropped connection and a 2xx reply that
    // is no event stream give YES. The type is matched without regard to capitals or parameters,
    // but as a whole, so "text/event-streams" is refused.
    const Case cases[] = {
        {"200", eventStream({body}), with(read, "complete 200 YES -"), EventSourceState::connecting},
        {"202", eventStream({body}, 202), with(read, "complete 202 YES -"), EventSourceState::connecting},
        {"a type with a parameter, in capitals", typed("Text/Event-Stream; charset=utf-8"),
         with(read, "complete 200 YES -"), EventSourceState::connecting},
        {"204", TestReply::text("", 204), {"complete 204 YES -"}, EventSourceState::connecting},
        {"200 HTML", typed("text/html"), {"complete 200 YES -"}, EventSourceState::connecting},
        {"200 HTML held open", typed("text/html", true), {"complete 200 YES -"}, EventSourceState::connecting},
        {"200 of another type", typed("text/event-streams"), {"complete 200 YES -"}, EventSourceState::connecting},
        {"200 without a type", untyped, {"complete 200 YES -"}, EventSourceState::connecting},
        {"300", TestReply::text("moved", 300), {"complete 300 NO -"}, EventSourceState::closed},
        {"401", TestReply::text("who are you", 401), {"complete 401 NO -"}, EventSourceState::closed},
        {"404 typed as a stream", eventStream({body}, 404), {"complete 404 NO -"}, EventSourceState::closed},
        {"500 typed as a stream", eventStream({body}, 500), {"complete 500 YES -"}, EventSourceState::connecting},
        {"no reply", TestReply::dropConnection(), {"complete - YES connection failed"}, EventSourceState::connecting},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is shared by all rows. Without this, the "no reply" row would find the refusal
        // line written for the 500 row before it.
        platform::clearCapturedLog();
        server.reply("GET", "/events", c.reply);
        auto es = source("/events");
        Calls calls;
        calls.attach(*es);
        es->connect();
        ASSERT_TRUE(pumpUntil([&] { return calls.ended; }));
        // Time for a second completion or an unasked reconnect to show up. The source reports that
        // it may come back but starts no request in this time.
        pumpFor(0.05);
        EXPECT_EQ(calls.list, c.calls);
        EXPECT_EQ(es->readyState(), c.stateAfter);
        // Matters most for the HTML reply that is held open: the server does not end it, so the
        // source has to drop the request itself once it sees the type.
        EXPECT_EQ(platform::HttpClient::shared().activeCount(), 0u);
        // A row counts as refused when it never opened although a status came. "complete 204 YES
        // -" fits; "complete - YES connection failed" does not, because it begins with "complete -
        // ", and so no refusal line is expected for it.
        const bool refused = !calls.has("open") && c.calls.back().find("complete - ") != 0;
        EXPECT_EQ(platform::capturedLog().find("is no event stream") != std::string::npos, refused);
    }
}

TEST_F(SseClient, AfterDisconnectNothingMoreArrives) {
    std::vector<std::string> chunks = {"data: first\n\n"};
    // With the first, this makes 21 chunks at 0.05 seconds, about one second of stream, so plenty
    // is still to come when the source disconnects.
    for (int i = 0; i < 20; ++i) chunks.push_back("data: later\n\n");
    TestReply reply = eventStream(chunks, 200, true);
    reply.chunkInterval = 0.05;
    server.reply("GET", "/events", reply);
    auto es = source("/events");
    Calls calls;
    calls.attach(*es);
    es->connect();
    ASSERT_TRUE(pumpUntil([&] { return calls.has("message - message first"); }));
    es->disconnect();
    EXPECT_EQ(es->readyState(), EventSourceState::closed);
    // Checked without pumping in between: disconnect() has to cancel the request before it
    // returns.
    EXPECT_EQ(platform::HttpClient::shared().activeCount(), 0u);
    const auto seen = calls.list;
    // Long enough for about six more chunks, which must all go unreported.
    pumpFor(0.3);
    EXPECT_EQ(calls.list, seen);
    EXPECT_FALSE(calls.ended);
}

TEST_F(SseClient, AGoneClientCancelsItsRequestAndCallsNothing) {
    server.reply("GET", "/events", eventStream({"data: first\n\n", "data: second\n\n"}, 200, true));
    auto es = source("/events");
    Calls calls;
    calls.attach(*es);
    es->connect();
    ASSERT_TRUE(pumpUntil([&] { return calls.has("open"); }));
    // Lets go of the test's only reference while the request is running. The count is 0 right
    // after, so neither the request nor its callbacks keep the source alive.
    es.reset();
    EXPECT_EQ(platform::HttpClient::shared().activeCount(), 0u);
    const auto seen = calls.list;
    pumpFor(0.2);
    EXPECT_EQ(calls.list, seen);
}

TEST_F(SseClient, DropsOversizedEventsAndRepairsNonUtf8WithALogLineAndReadsOn) {
    std::vector<std::string> chunks = {"data: before\n\n", "data: "};
    const std::string piece(64 * 1024, 'z');
    // Pieces of 65536 bytes are added while the sum sent before is at most the limit. With 1048576
    // that makes 17 pieces, 1114112 bytes, so the event is sure to be over it.
    for (size_t sent = 0; sent <= EventStreamParser::kDefaultMaxEventBytes; sent += piece.size())
        chunks.push_back(piece);
    // The blank line ends the oversized event. The next event is a single byte that is not UTF-8
    // and arrives as the replacement character, EF BF BD. The one after it shows that reading goes
    // on.
    chunks.push_back("\n\ndata: \xFF\n\ndata: after\n\n");
    server.reply("GET", "/events", eventStream(chunks));
    auto es = source("/events");
    Calls calls;
    calls.attach(*es);
    es->connect();
    ASSERT_TRUE(pumpUntil([&] { return calls.ended; }));
    EXPECT_EQ(calls.list, (std::vector<std::string>{"open", "message - message before",
                                                    "message - message \xEF\xBF\xBD", "message - message after",
                                                    "complete 200 YES -"}));
    const std::string log = platform::capturedLog();
    EXPECT_NE(log.find("longer than 1048576 bytes dropped"), std::string::npos) << log;
    EXPECT_NE(log.find("1 line(s) not in UTF-8 read with replacement characters"), std::string::npos) << log;
}

TEST_F(SseClient, NeverSendsAHeaderThatWouldSplitTheRequest) {
    server.reply("GET", "/events", TestReply::text("", 204));
    // Sent as it is, the second value would end its own line and put a field X-Injected into the
    // request. The field is left out whole, and the request still goes out with the good one.
    auto es = source("/events", {{"X-Good", "yes"}, {"X-Bad", "a\r\nX-Injected: 1"}});
    Calls calls;
    calls.attach(*es);
    // A line break in the id is treated the same way: the request is made without "Last-Event-Id".
    es->connect("1\n2");
    ASSERT_TRUE(pumpUntil([&] { return calls.ended; }));
    const RecordedRequest request = *server.lastRequest();
    EXPECT_EQ(request.header("X-Good"), "yes");
    EXPECT_FALSE(request.hasHeader("X-Bad"));
    EXPECT_FALSE(request.hasHeader("X-Injected"));
    EXPECT_FALSE(request.hasHeader("Last-Event-Id"));
    EXPECT_NE(platform::capturedLog().find("header field X-Bad left out"), std::string::npos);
}

TEST_F(SseClient, FollowsARedirectWithItsHeaders) {
    // The second request has to carry the caller's Authorization as well as the stream's own
    // Accept, which is why the headers are read from the request to "/events" and not from the
    // first one.
    server.reply("GET", "/old", TestReply::redirect("/events", 307));
    server.reply("GET", "/events", eventStream({"data: moved\n\n"}));
    auto es = source("/old", {{"Authorization", "Bearer redirect-test-0001"}});
    Calls calls;
    calls.attach(*es);
    es->connect();
    ASSERT_TRUE(pumpUntil([&] { return calls.ended; }));
    EXPECT_TRUE(calls.has("message - message moved"));
    const auto moved = server.requestsTo("/events");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].header("Authorization"), "Bearer redirect-test-0001");
    EXPECT_EQ(moved[0].header("Accept"), "text/event-stream");
}

TEST_F(SseClient, ReadsAStreamThatArrivesOneByteAChunk) {
    // Every kind of line break, a CR LF cut between two chunks at every
    // turn, comments, a byte order mark, retry-only events and repeated ids.
    const std::string stream = "\xEF\xBB\xBF" "retry: 1500\n\n"
                               ": keep-alive\n\n"
                               "id: 5\ndata: first\n: a comment line\n\n"
                               ": a comment first\nevent: message\ndata: again\n\n"
                               "id: 6\rdata: a\rdata: b\r\ndata: c\n\n"
                               "event: user-connected\r\nid: 7\r\ndata: u\r\n\r\n"
                               "retry: 2500\r\r"
                               "id: 8\nid: 9\ndata: joined\nretry: 2000\n\n"
                               "data:  two spaces\n\n"
                               "id: 10\ndata: never ended\n";
    std::vector<std::string> bytes;
    // One character per chunk separates each CR from its LF. The pair must still count as one
    // break: taken as two, the one after "data: b" would make a blank line and dispatch "a" and
    // "b" without "c".
    for (char c : stream) bytes.emplace_back(1, c);
    TestReply reply = eventStream(bytes);
    reply.chunkInterval = 0.002;
    server.reply("GET", "/events", reply);
    auto es = source("/events");
    Calls calls;
    calls.attach(*es);
    es->addEventListener("user-connected", calls.listener("listener"));
    es->connect();
    ASSERT_TRUE(pumpUntil([&] { return calls.ended; }));
    // Several "data" lines are joined with line feeds, the later of two ids wins, and an event
    // without an id shows the last one, as "again" does with 5. Only one space after the colon is
    // removed, so "two spaces" keeps its second.
    EXPECT_EQ(calls.list, (std::vector<std::string>{
                              "open",
                              "message 5 message first",
                              "message 5 message again",
                              "message 6 message a\nb\nc",
                              "listener 7 user-connected u",
                              "message 9 message joined",
                              "message 9 message  two spaces",
                              "complete 200 YES -",
                          }));
    // The unfinished last event is never dispatched, and its id is not
    // taken; a "retry" line counts as soon as it is read.
    EXPECT_EQ(es->lastEventId(), "9");
    // The stream sets 1500, then 2500, then 2000, and the last one read stands.
    EXPECT_EQ(es->retryTime(), 2000);
}

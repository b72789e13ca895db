/*
 * Checks replies that are handed over piece by piece: the headers first, then data, then one
 * completion. Every test gives the client the handlers of a StreamLog, pumps the loop until the
 * log shows the awaited state, and compares the recorded events. Redirects, error statuses, failed
 * connections and a feed that never ends by itself are covered as well.
 */
#include "NetTestSupport.h"

#include <gtest/gtest.h>

using platform::HttpError;
using platform::HttpHandlers;
using platform::HttpRequest;
using platform::HttpResponse;

namespace {

// The order of a stream's events as the caller sees them.
struct StreamLog {
    // A run of data callbacks counts as one entry here, so the list shows the order of the phases
    // and not the number of chunks.
    std::vector<std::string> events;
    std::string data;
    int chunks = 0;
    // Both stay empty until their callback has run, which lets a test tell "not called" from a
    // response with status 0.
    std::optional<HttpResponse> headers;
    std::optional<HttpResponse> final;

    // The handlers point to this log, so it has to stay in place until the request has completed
    // or been cancelled.
    HttpHandlers handlers() {
        HttpHandlers h;
        h.onResponse = [this](const HttpResponse& r) {
            events.push_back("headers " + std::to_string(r.status));
            headers = r;
        };
        h.onData = [this](std::string_view chunk) {
            // Three chunks in a row add "data" once. The network may join or split chunks, so
            // listing each one would make the expected events uncertain.
            if (events.empty() || events.back() != "data") events.push_back("data");
            // Copies the bytes, so nothing of the view is used after the callback returns.
            data.append(chunk);
            ++chunks;
        };
        h.onComplete = [this](const HttpResponse& r) {
            events.push_back("complete");
            final = r;
        };
        return h;
    }
};

} // namespace

using HttpStream = NetTest;

// Sends three chunks with pauses between them and checks the order of events, the joined data and
// the headers on both sides.
TEST_F(HttpStream, AChunkedReplyArrivesInSeveralChunksAfterItsHeaders) {
    const std::vector<std::string> chunks = {"event: msg\ndata: one\n\n", "data: 二\n\n", "data: three\n\n"};
    server.on("GET", "/events", [&](const RecordedRequest&, TestReply& reply) {
        reply = TestReply::chunked(chunks, 0.05);
        // Set after the assignment, which replaces the whole reply including its content type.
        reply.contentType = "text/event-stream";
    });
    HttpRequest request = HttpRequest::stream(server.url("/events"));
    request.headers.add("Accept", "text/event-stream");
    request.headers.add("X-Session", "s-123");
    StreamLog log;
    client().start(request, log.handlers());

    ASSERT_TRUE(pumpUntil([&] { return log.final.has_value(); }));
    EXPECT_EQ(log.events, (std::vector<std::string>{"headers 200", "data", "complete"}));
    // Only "more than one" is required, because the exact number of pieces is up to the network. A
    // single call would mean that the reply had been collected first.
    EXPECT_GT(log.chunks, 1);
    EXPECT_EQ(log.data, chunks[0] + chunks[1] + chunks[2]);
    EXPECT_EQ(log.headers->contentType(), "text/event-stream");
    EXPECT_EQ(log.final->status, 200);
    EXPECT_EQ(log.final->error, HttpError::None);
    EXPECT_TRUE(log.final->body.empty()) << "streamed bodies are not kept";
    ASSERT_TRUE(server.lastRequest());
    EXPECT_EQ(server.lastRequest()->header("X-Session"), "s-123");
}

// Follows two redirects, the first to a bare path and the second to a full address, with different
// statuses.
TEST_F(HttpStream, RedirectsAreFollowedWithTheRequestHeaders) {
    server.reply("GET", "/feed", TestReply::redirect("/feed/v2", 302));
    server.reply("GET", "/feed/v2", TestReply::redirect(server.url("/feed/v3"), 307));
    server.reply("GET", "/feed/v3", TestReply::chunked({"a", "b"}, 0.02));
    HttpRequest request = HttpRequest::stream(server.url("/feed"));
    request.headers.add("X-Session", "s-9");
    StreamLog log;
    client().start(request, log.handlers());

    ASSERT_TRUE(pumpUntil([&] { return log.final.has_value(); }));
    // Only the last reply is announced: events for 302 or 307 would show up in this list.
    EXPECT_EQ(log.events, (std::vector<std::string>{"headers 200", "data", "complete"}));
    EXPECT_EQ(log.data, "ab");
    EXPECT_EQ(log.final->url, server.url("/feed/v3"));
    // The custom header has to be sent again on each hop, so it is checked at the last address and
    // not at the first.
    auto last = server.requestsTo("/feed/v3");
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].header("X-Session"), "s-9");
}

// A stream must always end in one completion, so that its owner learns that it is over, whether or
// not a reply ever came.
TEST_F(HttpStream, EndsWithAStatusWithOrWithoutAReply) {
    ClosedPort closed;
    server.reply("GET", "/gone", TestReply::text("gone", 410));
    server.reply("GET", "/drop", TestReply::dropConnection());
    struct Case {
        std::string url;
        std::vector<std::string> events;
        long status;
        HttpError error;
    };
    // The 410 is a proper reply and delivers headers and data like any other. The other two never
    // get a status, so the completion stands alone with status 0.
    const Case cases[] = {
        {server.url("/gone"), {"headers 410", "data", "complete"}, 410, HttpError::None},
        {closed.url("/events"), {"complete"}, 0, HttpError::ConnectionFailed},
        {server.url("/drop"), {"complete"}, 0, HttpError::ConnectionFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        StreamLog log;
        client().start(HttpRequest::stream(c.url), log.handlers());
        ASSERT_TRUE(pumpUntil([&] { return log.final.has_value(); }));
        EXPECT_EQ(log.events, c.events);
        EXPECT_EQ(log.final->status, c.status);
        EXPECT_EQ(log.final->error, c.error);
    }
}

TEST_F(HttpStream, AnOpenFeedDeliversChunksUntilCancelled) {
    // The last argument leaves the reply open after its two chunks, so the stream does not
    // complete by itself.
    server.reply("GET", "/live", TestReply::chunked({"first", "second"}, 0.02, true));
    StreamLog log;
    auto id = client().start(HttpRequest::stream(server.url("/live")), log.handlers());
    // Waits for the joined text and not for a number of calls, since the two chunks may arrive
    // together.
    ASSERT_TRUE(pumpUntil([&] { return log.data == "firstsecond"; }));
    EXPECT_TRUE(client().isActive(id));
    EXPECT_FALSE(log.final.has_value());
    // Ends the request while the log still exists. The handlers point to that local, so the feed
    // must not outlive it.
    client().cancel(id);
    EXPECT_EQ(client().activeCount(), 0u);
}

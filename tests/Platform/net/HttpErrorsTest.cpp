/*
 * Checks what a caller gets when no proper reply arrives: a time-out, a failed connection, or
 * something that is not valid HTTP. Each request is run to its end with fetch, and the error kind,
 * the status and the message are compared. Some tests switch the shared main loop to a manual
 * clock, because network events must get through even when the loop's own time stands still. The
 * last test reads the captured log instead of the response.
 */
#include "Log.h"
#include "NetTestSupport.h"

#include <gtest/gtest.h>

using platform::HttpError;
using platform::HttpRequest;
using platform::HttpResponse;
using platform::RunLoop;

using HttpErrors = NetTest;

TEST_F(HttpErrors, TotalTimeOutFiresWhateverTheLoopsClock) {
    // libcurl measures in real time; a loop on a manual clock must still
    // deliver the time-out while it is pumped.
    server.reply("GET", "/slow", TestReply::delayed(1.5));
    // The order matters: the manual clock is set on the shared main loop and is not taken back
    // here, so the system clock has to be tried first.
    for (bool manualClock : {false, true}) {
        SCOPED_TRACE(manualClock ? "manual clock" : "system clock");
        if (manualClock) RunLoop::main().useManualClock();
        HttpRequest request = HttpRequest::get(server.url("/slow"));
        // Far below the 1.5 seconds the server waits, so the time-out comes before any part of the
        // reply, and no status can be known.
        request.timeout = 0.3;
        HttpResponse reply = fetch(request);
        EXPECT_EQ(reply.error, HttpError::Timeout) << reply.errorMessage;
        EXPECT_FALSE(reply.hasStatus());
        EXPECT_FALSE(reply.errorMessage.empty());
    }
}

// The test body never moves the manual clock, so an ordinary request must not need it in order to
// complete.
TEST_F(HttpErrors, RequestsCompleteOnAManualClock) {
    RunLoop::main().useManualClock();
    server.reply("POST", "/echo", TestReply::text("done"));
    HttpResponse reply = fetch(HttpRequest::postForm(server.url("/echo"), {{"a", "1"}}));
    EXPECT_TRUE(reply.isSuccess()) << reply.errorMessage;
    EXPECT_EQ(reply.body, "done");
}

TEST_F(HttpErrors, BrokenConnectionsAndMalformedRepliesGiveClearErrors) {
    ClosedPort closed;
    server.reply("GET", "/drop", TestReply::dropConnection());
    RawReplyServer garbage("this is not http\r\n\r\n");
    // Sends 10 of the 100 bytes announced. The status line was fine, so this is the one case below
    // that has both a status and an error.
    RawReplyServer truncated("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten..");
    RawReplyServer badStatus("HTTP/1.1 abc\r\n\r\n");
    struct Case {
        const char* what;
        std::string url;
        HttpError error;
        long status;
    };
    // A connection that is refused, closed or cut gives ConnectionFailed. Replies that cannot be
    // parsed and addresses that cannot be used give Other. The last address lacks the closing
    // bracket of its IPv6 host.
    const Case cases[] = {
        {"refused", closed.url("/x"), HttpError::ConnectionFailed, 0},
        {"closed without reply", server.url("/drop"), HttpError::ConnectionFailed, 0},
        {"not http", garbage.url("/x"), HttpError::Other, 0},
        {"truncated body", truncated.url("/x"), HttpError::ConnectionFailed, 200},
        {"bad status line", badStatus.url("/x"), HttpError::Other, 0},
        {"unsupported scheme", "ftp://127.0.0.1/file", HttpError::Other, 0},
        {"not a url", "http://[::1", HttpError::Other, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpResponse reply = fetch(HttpRequest::get(c.url));
        EXPECT_EQ(reply.error, c.error) << reply.errorMessage;
        EXPECT_EQ(reply.status, c.status);
        EXPECT_FALSE(reply.errorMessage.empty());
    }
    // Proves that the request did reach the server, so the failure came from the dropped
    // connection and not from being unable to connect.
    EXPECT_FALSE(server.requestsTo("/drop").empty());
}

// Puts one secret in the query and another in the form body, lets the connection fail, and
// searches the log for both.
TEST_F(HttpErrors, FailuresAreLoggedWithoutSecrets) {
    // Capturing has to start before the request, or the line about its failure would be missed.
    platform::setLogCapture(true);
    ClosedPort closed;
    HttpResponse reply = fetch(HttpRequest::postForm(closed.url("/login?access_token=tok3nSECRETvalue"),
                                                     {{"password", "hunter2-plain-secret"}}));
    EXPECT_EQ(reply.error, HttpError::ConnectionFailed);
    std::string log = platform::capturedLog();
    // Without this check the two below would also pass on an empty log.
    EXPECT_NE(log.find("/login"), std::string::npos) << log;
    EXPECT_EQ(log.find("tok3nSECRETvalue"), std::string::npos) << log;
    EXPECT_EQ(log.find("hunter2-plain-secret"), std::string::npos) << log;
}

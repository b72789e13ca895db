/*
 * Checks that names, values and headers survive the trip to the server and back unchanged.
 * Requests are built with the form and query helpers, and the test server records what it decoded,
 * so sender and receiver are compared by meaning and not by exact encoding. The last test fixes
 * the border between a reply with a bad status and a transport error.
 */
#include "NetTestSupport.h"
#include "PercentEncoding.h"

#include <gtest/gtest.h>

using platform::HttpError;
using platform::HttpFields;
using platform::HttpRequest;
using platform::HttpResponse;
using platform::PercentEncoding;

using HttpForm = NetTest;

// Sends fields full of separators, spaces, line breaks and non-ASCII text, and expects the server
// to decode the very same list.
TEST_F(HttpForm, ServerDecodesExactlyTheFieldsSentInOrder) {
    // Names and values that break naive encoders, in an order that sorting
    // would change, with a repeated name.
    const HttpFields fields = {
        {"zeta", "last name first"},
        {"amp", "a&b&&c"},
        {"equals", "x=y==z"},
        {"plus", "1+1=2"},
        {"space", "  two  spaces  "},
        {"chinese", "你好，世界！"},
        {"名字", "值 = 一 & 二 + 三"},
        {"percent", "100% %41 %zz"},
        {"symbols", "?#/;:@,$'\"<>\\|^`{}[]~"},
        {"newline", "line1\r\nline2"},
        {"empty", ""},
        {"dup", "1"},
        {"dup", "2"},
    };
    server.reply("POST", "/form", TestReply::json(R"({"ok":1})"));

    HttpResponse reply = fetch(HttpRequest::postForm(server.url("/form"), fields));

    ASSERT_EQ(reply.error, HttpError::None) << reply.errorMessage;
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, R"({"ok":1})");
    EXPECT_EQ(reply.contentType(), "application/json");
    auto recorded = server.lastRequest();
    // Stops here if nothing was recorded, since the lines below dereference it.
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->method, "POST");
    EXPECT_EQ(recorded->header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    // Compares the whole list, so order, the repeated name and the empty value all count. A plus
    // sent unescaped would come back from "1+1=2" as a space, and an unescaped "%41" would come
    // back as "A".
    EXPECT_EQ(recorded->form, fields);
}

TEST_F(HttpForm, QueryAndRequestHeadersReachTheServerAndReplyHeadersReadWithoutCase) {
    // The assignment replaces the whole reply, so the extra headers have to be added after it.
    // Set-Cookie is added twice to check that repeated headers are kept apart.
    server.on("GET", "/info", [](const RecordedRequest&, TestReply& reply) {
        reply = TestReply::json("{}");
        reply.headers.emplace_back("X-Request-Trace", "t-1");
        reply.headers.emplace_back("Set-Cookie", "a=1");
        reply.headers.emplace_back("Set-Cookie", "b=2");
    });
    // An unescaped "&" in the first value would end it at "a b" and start a new field named "c".
    HttpRequest request = HttpRequest::get(
        PercentEncoding::appendQuery(server.url("/info"), {{"q", "a b&c"}, {"lang", "中文"}}));
    request.headers.add("X-Client-Version", "1.0 (test)");

    HttpResponse reply = fetch(request);

    ASSERT_TRUE(reply.isSuccess()) << reply.errorMessage;
    EXPECT_EQ(reply.headers.value("x-request-trace"), "t-1");
    EXPECT_EQ(reply.headers.value("CONTENT-TYPE"), "application/json");
    // Asks for every value of the name, in the order sent; a single joined string would fail here.
    EXPECT_EQ(reply.headers.values("set-cookie"), (std::vector<std::string>{"a=1", "b=2"}));
    auto recorded = server.lastRequest();
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->query, (TestFields{{"q", "a b&c"}, {"lang", "中文"}}));
    EXPECT_EQ(recorded->header("x-client-version"), "1.0 (test)");
}

// A reply that arrived whole has no transport error, whatever its status. Callers must therefore
// look at isSuccess or the status as well as at the error.
TEST_F(HttpForm, StatusesOutsideTwoHundredAreRepliesNotTransportErrors) {
    server.reply("GET", "/broken", TestReply::json(R"({"error":"boom"})", 500));
    server.reply("POST", "/denied", TestReply::text("no", 403));
    struct Case {
        HttpRequest request;
        long status;
        std::string body;
    };
    // No route is set for the first path, so its 404 and text are the test server's own answer.
    const Case cases[] = {
        {HttpRequest::get(server.url("/missing")), 404, "not found"},
        {HttpRequest::get(server.url("/broken")), 500, R"({"error":"boom"})"},
        {HttpRequest::postForm(server.url("/denied"), {{"a", "1"}}), 403, "no"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.url);
        HttpResponse reply = fetch(c.request);
        EXPECT_EQ(reply.error, HttpError::None);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
        EXPECT_FALSE(reply.isSuccess());
    }
    // Checks the status rule without a request: 204 is within the two hundreds, while the redirect
    // 302 is not a success.
    EXPECT_TRUE(HttpResponse::isSuccessStatus(204));
    EXPECT_FALSE(HttpResponse::isSuccessStatus(302));
}

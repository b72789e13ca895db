/*
 * Checks that a request stopped by id, by owner, from inside its own callback or by a client reset
 * calls nothing back afterwards. The tests start requests on the client, pump the loop until the
 * request is in flight, stop it, and compare what Calls recorded. Silence cannot be waited for
 * directly, so a later or slower request serves as a clock: once it has completed, a callback of
 * the stopped one would have shown up too. The recorded objects are locals that the handlers point
 * to, so they have to outlive the pumping.
 */
#include "NetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using platform::HttpError;
using platform::HttpHandlers;
using platform::HttpRequest;
using platform::HttpRequestId;
using platform::HttpResponse;

namespace {

// Counts every callback of one request, and keeps their order.
struct Calls {
    // One counter for each kind of callback, so a total of 0 proves complete silence and not just
    // a missing completion.
    int response = 0, data = 0, upload = 0, download = 0, complete = 0;
    std::vector<std::string> order;
    int total() const { return response + data + upload + download + complete; }

    // The handlers keep a pointer to this object. It must neither move nor go out of scope while a
    // request using them can still call back.
    HttpHandlers handlers() {
        HttpHandlers h;
        h.onResponse = [this](const HttpResponse&) { seen(response, "response"); };
        h.onData = [this](std::string_view) { seen(data, "data"); };
        h.onUploadProgress = [this](int64_t, int64_t) { seen(upload, "upload"); };
        h.onDownloadProgress = [this](int64_t, int64_t) { seen(download, "download"); };
        h.onComplete = [this](const HttpResponse&) { seen(complete, "complete"); };
        return h;
    }
    // The counter is passed by reference and must be a field of this object, so that counts and
    // order agree. Tests that replace a handler call this themselves to keep the record whole.
    void seen(int& counter, const char* what) {
        ++counter;
        order.push_back(what);
    }
};

// Takes the request by value, so a freshly built one can be tagged and passed to start in a single
// expression.
HttpRequest withOwner(HttpRequest request, const void* owner) {
    request.owner = owner;
    return request;
}

} // namespace

using HttpCancel = NetTest;

// Cancels one request of owner A by its id, and checks that a second request of the same owner and
// one of another owner still complete.
TEST_F(HttpCancel, ACancelledRequestCallsNothingBackWhileOthersComplete) {
    // The 0.2 second delay leaves a window in which the request has reached the server but has no
    // answer yet, which is when the cancel has to happen.
    server.reply("GET", "/slow", TestReply::delayed(0.2, "slow"));
    server.reply("GET", "/fast", TestReply::text("fast"));
    // Only the addresses of these two are used, as distinct owner marks; their values mean
    // nothing.
    int ownerA = 0, ownerB = 0;
    Calls cancelled, sameOwner, otherOwner, witness;

    HttpRequestId id = client().start(withOwner(HttpRequest::get(server.url("/slow")), &ownerA),
                                      cancelled.handlers());
    client().start(withOwner(HttpRequest::get(server.url("/fast")), &ownerA), sameOwner.handlers());
    client().start(withOwner(HttpRequest::get(server.url("/fast")), &ownerB), otherOwner.handlers());
    // Let the cancelled one reach the server before it is cancelled.
    ASSERT_TRUE(pumpUntil([&] { return !server.requestsTo("/slow").empty(); }));
    client().cancel(id);
    // Checked without pumping in between: the id must stop being active as soon as cancel returns.
    EXPECT_FALSE(client().isActive(id));
    // Started later to the same slow path: once it is answered, the
    // cancelled one would have been too.
    client().start(HttpRequest::get(server.url("/slow")), witness.handlers());

    // The same-owner request is awaited as well, which shows that cancelling by id does not spread
    // to the owner's other requests.
    ASSERT_TRUE(pumpUntil([&] { return witness.complete && sameOwner.complete && otherOwner.complete; }));
    EXPECT_EQ(cancelled.total(), 0);
    EXPECT_EQ(client().activeCount(), 0u);
    client().cancel(id); // again: nothing happens
}

// Puts three different kinds of request under one owner, a GET, a form post and a multipart post,
// and stops them with one call.
TEST_F(HttpCancel, CancelAllStopsEveryRequestOfOneOwnerOnly) {
    // Owner A's replies are held far longer than the test runs (the server
    // lets them go when it stops), so however slowly this machine runs
    // none can arrive before cancelAll: any that completes was not cancelled.
    server.reply("GET", "/held", TestReply::delayed(60, "slow"));
    // Both posts go to this path, so together with the GET the server should see three requests.
    server.reply("POST", "/upload", TestReply::delayed(60, "stored"));
    server.reply("GET", "/slow", TestReply::delayed(0.2, "slow"));
    int ownerA = 0, ownerB = 0;
    Calls a1, a2, a3, b1;
    client().start(withOwner(HttpRequest::get(server.url("/held")), &ownerA), a1.handlers());
    client().start(withOwner(HttpRequest::postForm(server.url("/upload"), {{"x", "1"}}), &ownerA), a2.handlers());
    client().start(withOwner(HttpRequest::postMultipart(server.url("/upload"), {},
                                                        {{"f", "f.bin", "", std::string(100000, 'x'), ""}}),
                             &ownerA),
                   a3.handlers());
    // All three must have reached the server first. Otherwise cancelAll might only drop requests
    // that were never sent, and the test would say nothing about running ones.
    ASSERT_TRUE(pumpUntil([&] { return server.requestCount() == 3; }));
    client().cancelAll(&ownerA);
    // Started after cancelAll, so its completion shows that the client goes on taking requests,
    // and the wait for it gives stray callbacks of owner A time to appear.
    client().start(withOwner(HttpRequest::get(server.url("/slow")), &ownerB), b1.handlers());

    ASSERT_TRUE(pumpUntil([&] { return b1.complete == 1; }));
    // Only completions and responses are summed. Upload progress may rightly have been reported
    // before the cancel, so total() could be above 0 here.
    EXPECT_EQ(a1.complete + a2.complete + a3.complete, 0);
    EXPECT_EQ(a1.response + a2.response + a3.response, 0);
    EXPECT_EQ(client().activeCount(), 0u);
}

// Runs the same check three times, cancelling from a different callback each time. The chosen
// callback must be the last one recorded and must have run once.
TEST_F(HttpCancel, CancellingFromInsideItsOwnCallbacksStopsTheRest) {
    server.reply("GET", "/feed", TestReply::chunked({"one", "two", "three"}, 0.05));
    server.reply("POST", "/upload", TestReply::text("stored"));
    // Takes longer than the feed above: four gaps of 0.06 make 0.24 seconds against two gaps of
    // 0.05, so its end comes after the feed's would have.
    server.reply("GET", "/slowfeed", TestReply::chunked({"a", "b", "c", "d", "e"}, 0.06));
    enum class Where { Response, Data, UploadProgress };
    for (Where where : {Where::Response, Where::Data, Where::UploadProgress}) {
        Calls calls;
        // The handlers capture this by reference because the real id is known only once start has
        // returned. That works since callbacks come from pumping the loop and not from inside
        // start.
        HttpRequestId id = 0;
        // Starts from the full set of counting handlers and replaces only one below, so any other
        // callback that follows the cancel is still recorded.
        HttpHandlers h = calls.handlers();
        HttpRequest request = HttpRequest::get(server.url("/feed"));
        std::string cancelling;
        if (where == Where::Response) {
            cancelling = "response";
            // Records first and cancels second, so the entry is in place before the request is
            // stopped.
            h.onResponse = [&](const HttpResponse&) { calls.seen(calls.response, "response"); client().cancel(id); };
        } else if (where == Where::Data) {
            cancelling = "data";
            h.onData = [&](std::string_view) { calls.seen(calls.data, "data"); client().cancel(id); };
        } else {
            cancelling = "upload";
            // A body of 2000000 bytes leaves plenty to send after the first progress report, so a
            // cancel without effect would show up as further upload entries.
            request = HttpRequest::postMultipart(server.url("/upload"), {},
                                                 {{"f", "f.bin", "", std::string(2000000, 'u'), ""}});
            h.onUploadProgress = [&](int64_t, int64_t) { calls.seen(calls.upload, "upload"); client().cancel(id); };
        }
        SCOPED_TRACE("cancel in " + cancelling);
        id = client().start(request, h);
        Calls witness;
        client().start(HttpRequest::get(server.url("/slowfeed")), witness.handlers());
        ASSERT_TRUE(pumpUntil([&] { return witness.complete == 1; }));
        // Has to be an ASSERT: calling back() on an empty vector is undefined.
        ASSERT_FALSE(calls.order.empty());
        EXPECT_EQ(calls.order.back(), cancelling) << "nothing after the cancelling callback";
        // Catches a repeat that the check of the last entry would miss. In the data case the
        // server has three chunks to send, yet only the first may be seen.
        EXPECT_EQ(std::count(calls.order.begin(), calls.order.end(), cancelling), 1);
        EXPECT_EQ(calls.complete, 0);
        EXPECT_FALSE(client().isActive(id));
    }
}

// Resets the client from within a data callback while a second request is still waiting for its
// answer. Neither request may call back after that.
TEST_F(HttpCancel, ResetInsideACallbackSilencesEverything) {
    server.reply("GET", "/feed", TestReply::chunked({"one", "two"}, 0.05));
    server.reply("GET", "/slow", TestReply::delayed(0.2));
    Calls other;
    int data = 0;
    HttpHandlers h;
    // Counts before resetting, so the handler touches none of its captures once the client has
    // dropped its requests.
    h.onData = [&](std::string_view) {
        ++data;
        client().resetForTesting();
    };
    // Still unanswered when the feed's first chunk arrives, because its reply is held for 0.2
    // seconds. It is the bystander that the reset has to silence.
    client().start(HttpRequest::get(server.url("/slow")), other.handlers());
    client().start(HttpRequest::get(server.url("/feed")), h);
    ASSERT_TRUE(pumpUntil([&] { return data > 0; }));
    EXPECT_EQ(client().activeCount(), 0u);
    // The client still works afterwards; by the time this later request to
    // the slow path is answered, the silenced one would have been too.
    EXPECT_EQ(fetch(HttpRequest::get(server.url("/slow"))).body, "late");
    // The feed has two chunks, so a count of 1 means the second was not delivered after the reset.
    EXPECT_EQ(data, 1);
    EXPECT_EQ(other.total(), 0);
}

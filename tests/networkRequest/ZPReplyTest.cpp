// Replies made per request (ZPReply): what reaches the owner and what the
// API client shows, an owner that has gone, the reply's life, and stopping
// an owner's requests, over real HTTP to the loopback server.

#include "ApiTestSupport.h"
#include "HttpTestServer.h"
#include "ZPReply.h"
#include "ZPServer+Account.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

// The one a reply answers for, as a screen would be.
struct ZPReplyTestOwner {
    // Entries stand in order of arrival: "start <action>", "ok <dumped json>", "fail <action>" and
    // "error". The tests compare the whole list, so an extra, missing or reordered callback fails
    // them.
    std::vector<std::string> heard;
};

} // namespace

class ZPReplyTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        // Set after the base set-up and before any request, so that the client's calls go to this
        // fixture's loopback server.
        server().config->apiUrl = http.url("/config");
    }

    // A reply that records what reaches the owner; onFail and onError
    // answer `failAnswer` and `errorAnswer`, or are left out when negative.
    ZPReplyBuilder recording(const std::shared_ptr<ZPReplyTestOwner>& owner, int failAnswer, int errorAnswer) {
        // The callbacks capture a bare pointer on purpose. A captured shared_ptr would keep the
        // owner alive through its own reply and hide any lifetime error; the price is that the
        // test must keep the owner while callbacks can run.
        ZPReplyTestOwner* self = owner.get();
        auto builder = zpreply(owner)
                           .onStart([self](const ZPReply::Request& r) { self->heard.push_back("start " + r->action); })
                           .onOk([self](const json& dict) { self->heard.push_back("ok " + dict.dump()); });
        if (failAnswer >= 0)
            builder.onFail([self, failAnswer](const ZPReply::Request& r, const json&) {
                self->heard.push_back("fail " + r->action);
                // The answer goes back to the client: 1 lets it show the message and 0 keeps the
                // screen quiet, as the "handled" and "shown" cases below rely on.
                return failAnswer;
            });
        if (errorAnswer >= 0)
            builder.onError([self, errorAnswer](const ZPConnectionError&) {
                self->heard.push_back("error");
                return errorAnswer;
            });
        return builder;
    }
    // Turns the main run loop until the server's list of running requests is empty. The result
    // must be asserted, since after a false one the requests may still be running and later checks
    // would look at a half-finished state.
    bool waitUntilNothingPending() {
        return platform::RunLoop::main().runUntil([&] { return server().arrayConnections.empty(); },
                                                  kPatienceSeconds);
    }
    std::string text(const char* key) { return QV_ZPConstant::sharedConstant().LocalizedWithStr(key); }

    HttpTestServer http;
};

// Each case sends the same request with another answer and other handlers, then checks what the
// owner heard, which toast appeared and when the reply was freed.
TEST_F(ZPReplyTest, TheOwnerHearsItsRequestAndTheAnswersDecideWhatShows) {
    const std::string refused = R"({"resultCode":0,"resultMsg":"refused here"})";
    struct Case {
        const char* what;
        TestReply reply;
        int failAnswer;  // -1: no onFail
        int errorAnswer; // -1: no onError
        // Holds only what follows the start entry, which is the same in each case and is added
        // before the comparison.
        std::vector<std::string> heard;
        bool toast;
    };
    // The two defaults differ: without onFail a refusal is shown, but without onError a transport
    // error stays silent. A handler that returns 0 suppresses the toast in either case.
    const std::vector<Case> cases = {
        {"success", TestReply::json(R"({"resultCode":1,"data":{"a":1}})"), 1, 1, {"ok {\"a\":1}"}, false},
        {"failure handled", TestReply::json(refused), 0, 1, {"fail user/get"}, false},
        {"failure shown", TestReply::json(refused), 1, 1, {"fail user/get"}, true},
        {"failure without onFail", TestReply::json(refused), -1, 1, {}, true},
        {"transport error shown", TestReply::dropConnection(), 1, 1, {"error"}, true},
        {"transport error handled", TestReply::dropConnection(), 1, 0, {"error"}, false},
        {"transport error without onError", TestReply::dropConnection(), 1, -1, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shell.toasts.clear();
        http.reply("POST", "/user/get", c.reply);
        auto owner = std::make_shared<ZPReplyTestOwner>();
        std::weak_ptr<ZPReply> reply;
        {
            // The inner scope ends the builder before the checks, so that its own hold on the
            // reply can't hide whether the request holds one.
            auto builder = recording(owner, c.failAnswer, c.errorAnswer);
            reply = builder.reply();
            server().getUser("10001", builder);
        }
        // Nobody but the request holds the reply while it runs.
        EXPECT_FALSE(reply.expired());
        ASSERT_TRUE(waitUntilNothingPending());
        // For "failure without onFail" the expected list is just "start user/get": the refusal
        // reaches the screen but not the owner.
        std::vector<std::string> heard = {"start user/get"};
        heard.insert(heard.end(), c.heard.begin(), c.heard.end());
        EXPECT_EQ(owner->heard, heard);
        // The reply must go as soon as its request has finished, even though the owner is still
        // alive here.
        EXPECT_TRUE(reply.expired());
        if (!c.toast) {
            EXPECT_TRUE(shell.toasts.empty());
        } else if (c.reply.closeWithoutReply) {
            // rfind with position 0 is a test for a prefix, so the toast may carry more text after
            // the network message.
            ASSERT_EQ(shell.toasts.size(), 1u);
            EXPECT_EQ(shell.toasts.front().rfind(text("ZPServer_ErrorNetwork"), 0), 0u) << shell.toasts.front();
        } else {
            EXPECT_EQ(shell.toasts, std::vector<std::string>{"refused here"});
        }
    }
}

// The expected toasts are not written down but measured: a plain caller is dropped in mid-request
// first, and the reply of a dropped owner must then leave the same toasts.
TEST_F(ZPReplyTest, AnOwnerThatHasGoneHearsNothingAndTheClientActsAsForAGoneCaller) {
    const std::string refused = R"({"resultCode":0,"resultMsg":"refused here"})";
    const std::vector<std::pair<const char*, TestReply>> replies = {
        {"success", TestReply::json(R"({"resultCode":1,"data":{}})")},
        {"failure", TestReply::json(refused)},
        {"transport error", TestReply::dropConnection()},
    };
    for (const auto& [what, answer] : replies) {
        SCOPED_TRACE(what);
        http.reply("POST", "/user/get", answer);
        // What a caller of its own that has gone leaves on the screen ...
        shell.toasts.clear();
        auto caller = makeCaller();
        server().getUser("10001", caller);
        // Dropped before the run loop turns again, so the answer finds no caller.
        caller.reset();
        ASSERT_TRUE(waitUntilNothingPending());
        // A copy, because the list is cleared for the second half of the round.
        const std::vector<std::string> goneCaller = shell.toasts;

        // ... is what an owner's reply leaves once the owner has gone.
        shell.toasts.clear();
        auto owner = std::make_shared<ZPReplyTestOwner>();
        ZPReplyTestOwner* seen = owner.get();
        bool ran = false;
        server().getUser("10001", zpreply(owner)
                                      .onOk([&] { ran = true; })
                                      .onFail([&] {
                                          ran = true;
                                          return 0;
                                      })
                                      .onError([&] {
                                          ran = true;
                                          return 0;
                                      }));
        // The pointer may be read only here, before the owner is reset. The handlers of this reply
        // set a flag and don't write to the owner, so the flag is what tells later whether one of
        // them ran.
        ASSERT_EQ(seen->heard.size(), 0u);
        owner.reset();
        ASSERT_TRUE(waitUntilNothingPending());
        EXPECT_FALSE(ran);
        EXPECT_EQ(shell.toasts, goneCaller);
    }
}

// Two requests belong to one owner and a third to another, so the test catches both a stop that
// ends at the first match and one that takes too many.
TEST_F(ZPReplyTest, StoppingAnOwnerStopsTheRequestsOfItsRepliesAlone) {
    // The delay keeps all three requests running until the stop has been made and checked.
    http.reply("POST", "/slow", TestReply::delayed(0.5, R"({"resultCode":1})"));
    auto mine = std::make_shared<ZPReplyTestOwner>();
    auto other = std::make_shared<ZPReplyTestOwner>();
    std::vector<std::weak_ptr<ZPReply>> myReplies;
    for (int i = 0; i < 2; ++i) {
        auto builder = recording(mine, 1, 1);
        myReplies.push_back(builder.reply());
        server().call("slow", {}, builder);
    }
    server().call("slow", {}, recording(other, 1, 1));
    ASSERT_EQ(server().arrayConnections.size(), 3u);

    server().stopConnection(mine);
    ASSERT_EQ(server().arrayConnections.size(), 1u);
    // Checked before the run loop turns again: stopping frees the replies at once, not when the
    // server's answer would have come.
    for (const auto& reply : myReplies) EXPECT_TRUE(reply.expired());
    ASSERT_TRUE(waitUntilNothingPending());
    // The stopped requests leave only their start entries, so a stop is reported neither as a
    // failure nor as an error.
    EXPECT_EQ(mine->heard, (std::vector<std::string>{"start slow", "start slow"}));
    // The answer has no data, so onOk gets a null json, which dumps as "null".
    EXPECT_EQ(other->heard, (std::vector<std::string>{"start slow", "ok null"}));
}

// One builder serves two calls that both give up early. Once the builder is gone the reply must be
// gone too, which shows that neither call kept it.
TEST_F(ZPReplyTest, ACallThatMakesNoRequestLetsItsReplyGo) {
    auto owner = std::make_shared<ZPReplyTestOwner>();
    std::weak_ptr<ZPReply> reply;
    {
        auto builder = recording(owner, 1, 1);
        reply = builder.reply();
        EXPECT_EQ(server().call("", {}, builder), nullptr);
        // The telephone is missing: nothing is sent.
        server().accounts().QV_sendSMSCodeWithTel(std::nullopt, "86", false, "abcd", builder);
    }
    EXPECT_TRUE(reply.expired());
    EXPECT_TRUE(server().arrayConnections.empty());
    // Even onStart stays silent, since no request was started.
    EXPECT_TRUE(owner->heard.empty());
}

namespace {

// A receiver of its own that hands everything on to a target it holds
// weakly, as OBSHanderTool's upload relay does.
struct ZPReplyTestRelay : ZPServerResult {
    std::weak_ptr<ZPServerResult> target;
    void QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>& c, const json& dict,
                                     const json& array) override {
        if (auto t = target.lock()) t->QV_didServerResult_QVSucces(c, dict, array);
    }
    int QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>& c, const json& dict) override {
        auto t = target.lock();
        // With the target gone the answer is 0, the same value a handler gives to keep the message
        // off the screen.
        return t ? t->QV_didServerResult_QVFailed(c, dict) : 0;
    }
    int QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>& c, const ZPConnectionError& e) override {
        auto t = target.lock();
        return t ? t->QV_didServerConnect_QVError(c, e) : 0;
    }
    void QV_didServerConnect_QVStart(const std::shared_ptr<QV_ZPConnection>& c) override {
        // The start has to be passed on as well, or the owner's list would lack its first entry.
        if (auto t = target.lock()) t->QV_didServerConnect_QVStart(c);
    }
};

} // namespace

// The server sees the relay as the caller, although the owner is the one who finally hears the
// result.
TEST_F(ZPReplyTest, ARelayedRequestKeepsItsReplyAndIsNotTheOwnersToStop) {
    http.reply("POST", "/slow", TestReply::delayed(0.3, R"({"resultCode":1})"));
    auto owner = std::make_shared<ZPReplyTestOwner>();
    auto relay = std::make_shared<ZPReplyTestRelay>();
    std::weak_ptr<ZPReply> reply;
    {
        auto builder = recording(owner, 1, 1);
        reply = builder.reply();
        // The target is weak and the builder ends with this scope, so neither of them can be what
        // keeps the reply alive in the check below.
        relay->target = builder;
        server().call("slow", {}, relay);
    }
    EXPECT_FALSE(reply.expired());
    // Its caller is the relay: stopping the owner leaves it running.
    server().stopConnection(owner);
    ASSERT_EQ(server().arrayConnections.size(), 1u);
    ASSERT_TRUE(waitUntilNothingPending());
    // The owner still hears the start and the result, both by way of the relay, after the attempt
    // to stop its requests.
    EXPECT_EQ(owner->heard, (std::vector<std::string>{"start slow", "ok null"}));
    EXPECT_TRUE(reply.expired());
}

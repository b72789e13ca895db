// The result protocol: how replies reach callers, the invalid-token path,
// bad replies and transport errors, over real HTTP to the loopback server.

#include "ApiTestSupport.h"
#include "HttpTestServer.h"
#include "AppInfo.h"
#include "FileSystem.h"
#include "JsonNesting.h"
#include "Log.h"
#include "SecureStore.h"
#include "UserDefaults.h"
#include "ZPEndpoints.h"

#include <gtest/gtest.h>

using nlohmann::json;

class ZPServerDispatchTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        server().config->apiUrl = http.url("/config");
    }

    // Scripts the answer, sends one POST and returns the last result the caller recorded. It waits
    // for a first result only, so a caller passed in should have none yet, and it can't be used
    // where the caller is meant to hear nothing.
    RecordingCaller::Event sendAndWait(const std::string& path, TestReply reply,
                                       const std::shared_ptr<RecordingCaller>& caller = nullptr) {
        auto c = caller ? caller : makeCaller();
        http.reply("POST", "/" + path, std::move(reply));
        server().call(path, zpendpoints::Token::None, {{"k", "v"}}, c);
        EXPECT_TRUE(c->waitForResults(1)) << path;
        // After a timeout there is no result to return. The empty event avoids calling back() on
        // an empty list, and the caller's own check of the kind then fails as well.
        return c->results().empty() ? RecordingCaller::Event{} : c->results().back();
    }

    std::string textOf(const char* key) { return QV_ZPConstant::sharedConstant().LocalizedWithStr(key); }

    HttpTestServer http;
};

// A code counts the same as a number or as text, and a missing code is a failure.
TEST_F(ZPServerDispatchTest, ResultCodesDecideSuccessAndFailure) {
    struct Case {
        const char* body;
        const char* kind;
    };
    // 999999 still succeeds and 1000000 fails, which marks the upper edge. The last value is 2^32
    // + 1, which cut to 32 bits would read as 1 and pass for a success.
    const Case cases[] = {
        {R"({"resultCode":1})", "success"},
        {R"({"resultCode":"1"})", "success"},
        {R"({"resultCode":-1})", "success"},
        {R"({"resultCode":999999})", "success"},
        {R"({"resultCode":0})", "failed"},
        {R"({"resultCode":1000000})", "failed"},
        {R"({"resultCode":"0"})", "failed"},
        {R"({"data":{}})", "failed"},
        {R"({"resultCode":4294967297})", "failed"}, // far outside 32 bits: no success by wrapping
    };
    for (const auto& c : cases) {
        const auto e = sendAndWait("user/get", TestReply::json(c.body));
        EXPECT_EQ(e.kind, c.kind) << c.body;
    }
}

// Success hands the caller two values, a dict and an array, and the path and the shape of the data
// decide which of them is filled.
TEST_F(ZPServerDispatchTest, DataReachesTheCallerByItsShape) {
    struct Case {
        const char* path;
        const char* body;
        // A null json here or in the array means that the caller must receive null in that place,
        // not an empty object or list.
        json dict;
        json array;
    };
    // On an ordinary path an object goes to the dict, a list to the array, and a text to neither.
    // A bare list succeeds even without a result code. Two paths pass the whole reply as the dict,
    // while question/check does so only when data is a list, and then fills the array too. Note
    // that json{1} is a list holding 1, not the number.
    const std::vector<Case> cases = {
        {"user/get", R"({"resultCode":1,"data":{"a":1}})", json{{"a", 1}}, nullptr},
        {"user/get", R"({"resultCode":1,"data":[1,2]})", nullptr, json{1, 2}},
        {"user/get", R"({"resultCode":1,"data":"text"})", nullptr, nullptr},
        {"user/get", R"({"resultCode":1})", nullptr, nullptr},
        {"user/get", R"([{"x":1}])", nullptr, json{{{"x", 1}}}},
        {"room/members/delete", R"({"resultCode":1,"data":{"a":1}})",
         json{{"resultCode", 1}, {"data", {{"a", 1}}}}, nullptr},
        {"question/check", R"({"resultCode":1,"data":[1]})", json{{"resultCode", 1}, {"data", {1}}},
         json{1}},
        {"question/check", R"({"resultCode":1,"data":{"b":2}})", json{{"b", 2}}, nullptr},
        {"user/transferToAdmin", R"({"resultCode":1,"data":{"a":1}})",
         json{{"resultCode", 1}, {"data", {{"a", 1}}}}, nullptr},
    };
    for (const auto& c : cases) {
        const auto e = sendAndWait(c.path, TestReply::json(c.body));
        EXPECT_EQ(e.kind, "success") << c.path << " " << c.body;
        EXPECT_EQ(e.dict, c.dict) << c.path << " " << c.body;
        EXPECT_EQ(e.array, c.array) << c.path << " " << c.body;
    }
    EXPECT_TRUE(server().arrayConnections.empty());
}

// Each refusal or unreadable body must give exactly one toast with the text for its kind. The
// second half covers the refusals that stay silent.
TEST_F(ZPServerDispatchTest, FailuresShowTheRightMessage) {
    struct Case {
        const char* body;
        const char* contentType;
        std::string message;
    };
    // An empty server message falls back to the general text. A whole HTML page and a cut-off one
    // get different texts. The bare string is valid JSON but neither an object nor a list, so it
    // counts as an unusable reply.
    const std::vector<Case> cases = {
        {R"({"resultCode":0,"resultMsg":"nope"})", "application/json", "nope"},
        {R"({"resultCode":0,"resultMsg":""})", "application/json", textOf("ZPServer_Error")},
        {"<html><body>502</body></html>", "text/html", textOf("ZPServer_ErrorSever")},
        {"<html", "text/html", textOf("ZPServer_ErrorReturn")},
        {"", "text/plain", textOf("ZPServer_ErrorReturn")},
        {"not json at all", "text/plain", textOf("ZPServer_ErrorReturn")},
        {"\"a bare string\"", "application/json", textOf("ZPServer_ErrorReturn")},
    };
    for (const auto& c : cases) {
        shell.toasts.clear();
        TestReply reply = TestReply::text(c.body);
        // Overwritten after the reply is built, so that each body travels with the content type of
        // its row.
        reply.contentType = c.contentType;
        const auto e = sendAndWait("user/get", reply);
        EXPECT_EQ(e.kind, "failed") << c.body;
        ASSERT_EQ(shell.toasts.size(), 1u) << c.body;
        EXPECT_EQ(shell.toasts.front(), c.message) << c.body;
    }

    // A caller that handles the failure itself suppresses the message; the
    // upload-offline report and the authorisation text are never shown.
    shell.toasts.clear();
    auto quiet = makeCaller();
    // An answer of 0 tells the client that the caller has dealt with the failure. The two requests
    // after this one use fresh callers, so their silence comes from the path and from the message
    // text.
    quiet->failedResult = 0;
    sendAndWait("user/get", TestReply::json(R"({"resultCode":0,"resultMsg":"x"})"), quiet);
    sendAndWait("user/outtime", TestReply::json(R"({"resultCode":0,"resultMsg":"x"})"));
    sendAndWait("user/get", TestReply::json(R"({"resultCode":0,"resultMsg":"授权认证失败"})"));
    EXPECT_TRUE(shell.toasts.empty());
}

// A refusal whose message speaks to developers (a field of the request, a
// body the server could not take, its own fault) shows the person's text
// of its key, to the person and to a caller that reads the message itself;
// any other refusal shows the server's own message.
TEST_F(ZPServerDispatchTest, ADevelopersRefusalShowsAPeoplesTextAndOtherRefusalsTheServersMessage) {
    struct Case {
        int code;
        const char* resultMsg;
        std::string shown;
    };
    // The code alone picks the text: the two messages under 1010101 differ but show the same one.
    // The last two rows have codes without a text of their own, so the server's words pass through
    // unchanged.
    const std::vector<Case> cases = {
        {1010101, R"(Field "price" must be an amount)", textOf("ZPServer_BadField")},
        {1010101, R"(Field "order" is missing)", textOf("ZPServer_BadField")},
        {1010102, "The body is too large", textOf("ZPServer_TooLarge")},
        {1010103, "Send the body as JSON", textOf("ZPServer_BadRequest")},
        {1059999, "The database is busy", textOf("ZPServer_ErrorSever")},
        {1040301, "Only the owner may do this", "Only the owner may do this"},
        {0, "nope", "nope"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resultMsg);
        shell.toasts.clear();
        // Built as json and then dumped, so that the quotes inside a message are escaped properly.
        const json body = {{"resultCode", c.code}, {"resultMsg", c.resultMsg}};
        const auto e = sendAndWait("user/get", TestReply::json(body.dump()));
        EXPECT_EQ(e.kind, "failed");
        EXPECT_EQ(shell.toasts, std::vector<std::string>{c.shown});
        // The replacement is made in the dict the caller receives, not just in the toast, while
        // the code beside it stays as the server sent it.
        EXPECT_EQ(e.dict.value("resultMsg", ""), c.shown);
        EXPECT_EQ(e.dict.value("resultCode", -1), c.code);
    }
}

// The depth counts objects and lists together, and a body past the limit ends in the ordinary
// failure for an unusable reply.
TEST_F(ZPServerDispatchTest, RepliesNestedPastTheLimitAreRefusedBeforeTheyAreParsed) {
    // The cases below are written around 64. If the limit changes, this stops the test first and
    // points to the numbers that need to follow.
    ASSERT_EQ(platform::kMaxJsonNesting, 64u);
    struct Case {
        std::size_t depth;
        const char* kind;
    };
    // Depth 64 is the reply object plus 63 lists, the deepest that passes. Depth 65 has one list
    // more and is refused, and 100000 must end in the same way.
    for (const Case c : {Case{64, "success"}, Case{65, "failed"}, Case{100000, "failed"}}) {
        SCOPED_TRACE(c.depth);
        shell.toasts.clear();
        // The reply object, its data list, then lists nested the rest.
        const std::string body = R"({"resultCode":1,"data":)" + std::string(c.depth - 1, '[') +
                                 std::string(c.depth - 1, ']') + "}";
        const auto e = sendAndWait("user/get", TestReply::json(body));
        EXPECT_EQ(e.kind, c.kind);
        const std::vector<std::string> toasts =
            std::string(c.kind) == "failed" ? std::vector<std::string>{textOf("ZPServer_ErrorReturn")}
                                            : std::vector<std::string>{};
        EXPECT_EQ(shell.toasts, toasts);
    }
    // The next reply is served as usual.
    EXPECT_EQ(sendAndWait("user/get", TestReply::json(R"({"resultCode":1,"data":{"a":1}})")).dict, json({{"a", 1}}));
}

// On the paths that sign a user in, result code 1 is not enough: a reply without a usable user id
// and token is turned into a failure with the toast for an unusable reply.
TEST_F(ZPServerDispatchTest, ASignInReplyNeedsANumericUserIdAndAToken) {
    struct Case {
        const char* what;
        json data; // null: the reply has no data
        bool signsIn;
    };
    const json token = "tok-1";
    // A user id may be a number or a text of digits, but not zero, signed or fractional, and the
    // token must be a text that isn't empty. Two rows are picked by position below, index 3 and
    // the last, so new rows belong between them.
    const std::vector<Case> cases = {
        {"no data", nullptr, false},
        {"no user id", {{"access_token", token}}, false},
        {"an empty user id", {{"userId", ""}, {"access_token", token}}, false},
        {"a word for a user id", {{"userId", "NOTANUMBER"}, {"access_token", token}}, false},
        {"a nil text for a user id", {{"userId", "(null)"}, {"access_token", token}}, false},
        {"user id 0", {{"userId", 0}, {"access_token", token}}, false},
        {"user id \"0\"", {{"userId", "0"}, {"access_token", token}}, false},
        {"a negative user id", {{"userId", -5}, {"access_token", token}}, false},
        {"a fraction for a user id", {{"userId", 10050.5}, {"access_token", token}}, false},
        {"a signed text for a user id", {{"userId", "+10050"}, {"access_token", token}}, false},
        {"a path for a user id", {{"userId", "../10050"}, {"access_token", token}}, false},
        {"no token", {{"userId", 10050}}, false},
        {"an empty token", {{"userId", 10050}, {"access_token", ""}}, false},
        {"a number for a token", {{"userId", 10050}, {"access_token", 7}}, false},
        {"a numeric text and a token", {{"userId", "10050"}, {"access_token", token}}, true},
        {"a number and a token", {{"userId", 10050}, {"access_token", token}}, true},
    };
    // Every case for the password login; for the other roads that sign in,
    // a word for a user id and the usable reply.
    const std::vector<Case> others = {cases[3], cases.back()};
    for (const char* path : {"user/login", "user/login/auto", "user/register", "user/registerSDK", "user/otherLogin",
                             "user/otherSetInviteCode", "user/bindingTelephone"}) {
        // The password login runs all 16 rows and the other six paths run 2 each. The path is made
        // a std::string because comparing two char pointers would compare addresses.
        for (const auto& c : std::string(path) == "user/login" ? cases : others) {
            SCOPED_TRACE(std::string(path) + ": " + c.what);
            shell.toasts.clear();
            // The code says success in every row, so a failure can come only from the check of the
            // data.
            json reply = {{"resultCode", 1}};
            // Without data the key is left out altogether, rather than sent as null.
            if (!c.data.is_null()) reply["data"] = c.data;
            const auto e = sendAndWait(path, TestReply::json(reply.dump()));
            EXPECT_EQ(e.kind, c.signsIn ? "success" : "failed");
            EXPECT_EQ(shell.toasts,
                      c.signsIn ? std::vector<std::string>{} : std::vector<std::string>{textOf("ZPServer_ErrorReturn")});
        }
    }
    // Any other reply's data is the caller's to judge.
    EXPECT_EQ(sendAndWait("user/get", TestReply::json(R"({"resultCode":1,"data":{"userId":"x"}})")).kind, "success");
}

// The codes that mean success elsewhere don't hold on this path: 1001 succeeds and 1 fails.
TEST_F(ZPServerDispatchTest, H5PaymentSucceedsOnlyWithItsOwnCode) {
    // This path is sent to the payment gateway's base address rather than the API's, so that
    // address must point to the loopback server too.
    BuildSettings::shared().set("h5PayGatewayBase", http.url("/"));
    const auto ok = sendAndWait("mobile/chongzhi/xlsubmit",
                                TestReply::json(R"({"resultCode":1001,"data":{"a":1}})"));
    EXPECT_EQ(ok.kind, "success");
    // The caller gets the whole reply as its dict, with the code, and not just the data.
    EXPECT_EQ(ok.dict, (json{{"resultCode", 1001}, {"data", {{"a", 1}}}}));
    const auto one = sendAndWait("mobile/chongzhi/xlsubmit", TestReply::json(R"({"resultCode":1})"));
    EXPECT_EQ(one.kind, "failed");
}

// A transport error reaches the caller as "error", a kind of its own beside "failed", and whether
// it is shown depends on the caller's answer.
TEST_F(ZPServerDispatchTest, TransportErrorsAndTheNextRequestStillWorks) {
    auto withMessage = makeCaller();
    const auto dropped = sendAndWait("user/get", TestReply::dropConnection(), withMessage);
    EXPECT_EQ(dropped.kind, "error");
    ASSERT_EQ(shell.toasts.size(), 1u);
    // Only the start of the toast is fixed; more text may follow the network message.
    EXPECT_EQ(shell.toasts.front().rfind(textOf("ZPServer_ErrorNetwork"), 0), 0u);

    shell.toasts.clear();
    // An HTTP status of 500 counts as a transport error, so its body is not read as a refusal.
    TestReply failing = TestReply::text("boom", 500);
    auto silent = makeCaller();
    silent->errorResult = 0;
    EXPECT_EQ(sendAndWait("user/get", failing, silent).kind, "error");
    EXPECT_TRUE(shell.toasts.empty());

    // After one dropped connection and one error status, an ordinary request must still succeed
    // and leave no connection behind.
    EXPECT_EQ(sendAndWait("user/get", TestReply::json(R"({"resultCode":1})")).kind, "success");
    EXPECT_TRUE(server().arrayConnections.empty());
}

// Covers the whole way out: three refusals at once, one alert, the stored credentials cleared, and
// the return to the login screen when the alert is tapped.
TEST_F(ZPServerDispatchTest, InvalidTokenGivesOneAlertAndReturnsToLogin) {
    // The sign-in is set up in each place it lives, in memory and in the app's and the extensions'
    // secure stores, so that the checks below show each one being cleared.
    server().isLogin = true;
    server().access_token = "tok-5f2c9a";
    platform::SecureStore::app().set("myToken", "tok-5f2c9a");
    platform::SecureStore::app().set("myUserPassword", "0123456789abcdef0123456789abcdef");
    platform::SecureStore::shared().set("myShareExtensionToken", "tok-5f2c9a");
    platform::SecureStore::shared().set("myShareExtensionPassword", "0123456789abcdef0123456789abcdef");

    http.reply("POST", "/user/get", TestReply::json(R"({"resultCode":1030101})"));
    auto caller = makeCaller();
    // All three requests leave before the run loop turns, so three refusals come back for one
    // token and the single alert below proves that they are merged.
    for (int i = 0; i < 3; ++i) server().getUser(std::string("7"), caller);
    // The callers hear nothing in this case, so the wait watches the server's record and the open
    // connections instead of the callers' results.
    ASSERT_TRUE(platform::RunLoop::main().runUntil(
        [&] { return http.requestsTo("/user/get").size() == 3 && server().arrayConnections.empty(); },
        kPatienceSeconds));
    clock->advance(0.5); // the alert is shown half a second later
    // The client deals with the refusal itself; the caller gets neither a failure nor an error.
    EXPECT_TRUE(caller->results().empty());
    ASSERT_EQ(shell.alerts.size(), 1u);
    EXPECT_EQ(shell.alerts.front()->message, localized("ZP_LoginExpired"));
    EXPECT_EQ(shell.alerts.front()->buttons.size(), 1u);
    EXPECT_TRUE(shell.toasts.empty());
    EXPECT_FALSE(server().access_token);
    EXPECT_FALSE(server().isLogin);
    EXPECT_FALSE(platform::SecureStore::app().contains("myToken"));
    EXPECT_FALSE(platform::SecureStore::shared().contains("myShareExtensionToken"));
    // The password digest goes with the token, for the app and its extensions.
    EXPECT_FALSE(platform::SecureStore::app().contains("myUserPassword"));
    EXPECT_FALSE(platform::SecureStore::shared().contains("myShareExtensionPassword"));

    auto& xmpp = ZPXMPP::sharedInstance();
    // Puts the chat connection into a logged-in state with a reconnect timer pending, so that the
    // tap has something to undo. The timer's callback does nothing.
    xmpp.isLogined = 1;
    xmpp.setReconnectTimer(platform::RunLoop::main().scheduleTimer(3, true, [] {}));
    shell.alerts.front()->tap(0);
    EXPECT_FALSE(xmpp.reconnectTimer);
    EXPECT_FALSE(xmpp.isReconnect());
    EXPECT_EQ(xmpp.isLogined, -1);
    EXPECT_EQ(shell.loginRoots, 1);
    EXPECT_EQ(shell.hiddenTopWindows, 1);
    EXPECT_TRUE(AppDelegateHooks::shared().isHaveTopWindow);
    EXPECT_FALSE(platform::SecureStore::app().contains("myUserPassword"));
}

// The same kind of code is judged by the path and the login state. Logout and ordinary requests
// before login get a plain failure, while the automatic login gets the alert.
TEST_F(ZPServerDispatchTest, InvalidTokenWithoutAnAlertIsAnOrdinaryFailure) {
    // On logout the code is an ordinary failure, also when logged in.
    server().isLogin = true;
    server().access_token = "tok";
    EXPECT_EQ(sendAndWait("user/logout", TestReply::json(R"({"resultCode":1030102})")).kind,
              "failed");
    // A refused logout leaves the token in place; clearing it is part of the alert path only.
    EXPECT_TRUE(server().access_token);

    // Before login, on another path than the automatic login, the caller
    // hears of it; no alert.
    server().isLogin = false;
    EXPECT_EQ(sendAndWait("user/get", TestReply::json(R"({"resultCode":1030102})")).kind, "failed");
    // Goes well past the half second after which an alert would appear, so that a late one would
    // be caught too.
    clock->advance(1);
    EXPECT_TRUE(shell.alerts.empty());

    // The automatic login before login still clears the token with an alert.
    platform::SecureStore::app().set("myToken", "tok");
    // sendAndWait won't do here, because this caller is expected to hear nothing and waiting for a
    // result would time out.
    auto autoCaller = makeCaller();
    http.reply("POST", "/user/login/auto", TestReply::json(R"({"resultCode":1030102})"));
    server().call("user/login/auto", zpendpoints::Token::None, {{"access_token", "tok"}}, autoCaller);
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return server().arrayConnections.empty(); },
                                                   kPatienceSeconds));
    clock->advance(0.5);
    EXPECT_TRUE(autoCaller->results().empty());
    EXPECT_EQ(shell.alerts.size(), 1u);
    EXPECT_FALSE(platform::SecureStore::app().contains("myToken"));
}

// A refusal counts against the sign-in only if the token the request carried is still the current
// one. Three requests show it: one with an old token, one with none and one with the current
// token.
TEST_F(ZPServerDispatchTest, ARefusalOfAnEarlierSignInsTokenLeavesTheNewSignInAlone) {
    // A request still on its way when the user signs in again comes back
    // refused for its old token: the new sign-in stays.
    server().isLogin = true;
    server().access_token = "tok-old";
    http.reply("POST", "/user/changeMsgNum", TestReply::json(R"({"resultCode":1030101})"));
    auto caller = makeCaller();
    // The token goes in as an explicit field, so the request keeps "tok-old" whatever the server
    // object holds later.
    server().call("user/changeMsgNum", zpendpoints::Token::None, {{"access_token", "tok-old"}}, caller);
    // Replaced after the request was made but before the run loop delivers its answer, which is
    // the overlap under test.
    server().access_token = "tok-new";
    platform::SecureStore::app().set("myToken", "tok-new");
    ASSERT_TRUE(caller->waitForResults(1));
    clock->advance(1);
    EXPECT_EQ(caller->results().front().kind, "failed");
    EXPECT_TRUE(shell.alerts.empty());
    EXPECT_EQ(server().access_token, std::optional<std::string>("tok-new"));
    EXPECT_TRUE(server().isLogin);
    EXPECT_TRUE(platform::SecureStore::app().contains("myToken"));

    // So does one of a request sent while signed out, with no token.
    http.reply("POST", "/user/changeMsgNum", TestReply::json(R"({"resultCode":1030101})"));
    server().call("user/changeMsgNum", zpendpoints::Token::None, {{"access_token", nullptr}}, caller);
    // Results add up on the same caller, so the second request is finished when there are two.
    ASSERT_TRUE(caller->waitForResults(2));
    clock->advance(1);
    EXPECT_EQ(caller->results().back().kind, "failed");
    EXPECT_TRUE(shell.alerts.empty());
    EXPECT_TRUE(server().isLogin);

    // The same refusal for the current token still signs out.
    http.reply("POST", "/user/get", TestReply::json(R"({"resultCode":1030101})"));
    // getUser sends the current token by itself, now "tok-new", so this time the refusal matches
    // and the user is signed out.
    server().getUser(std::string("7"), caller);
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return server().arrayConnections.empty(); },
                                                   kPatienceSeconds));
    clock->advance(0.5);
    EXPECT_EQ(shell.alerts.size(), 1u);
    EXPECT_FALSE(server().isLogin);
}

// The client must not keep its caller alive: the request ends in the normal way while the result
// has no one to go to.
TEST_F(ZPServerDispatchTest, RequestsOfAGoneCallerAreNotDelivered) {
    http.reply("POST", "/user/get", TestReply::json(R"({"resultCode":1})"));
    auto caller = makeCaller();
    std::weak_ptr<RecordingCaller> weak = caller;
    server().getUser(std::string("1"), caller);
    // Released before the run loop turns, so that the caller is gone by the time the answer
    // arrives.
    caller.reset();
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return server().arrayConnections.empty(); },
                                                   kPatienceSeconds));
    EXPECT_TRUE(weak.expired());
}

// An empty path is turned down before a connection exists, so the caller gets no start event
// either. That is why the events are checked and not just the results.
TEST_F(ZPServerDispatchTest, EmptyPathMakesNoRequestAndNoCallback) {
    auto caller = makeCaller();
    EXPECT_EQ(server().addTask("", std::nullopt, caller), nullptr);
    EXPECT_TRUE(caller->events.empty());
    EXPECT_TRUE(server().arrayConnections.empty());
    // A missing user id is treated in the same quiet way.
    server().getUser(std::nullopt, caller);
    EXPECT_TRUE(caller->events.empty());
}

// Runs one refused and one dropped request with the log captured, then searches the log and both
// defaults files for the token.
TEST_F(ZPServerDispatchTest, TheTokenNeverReachesTheLogOrTheDefaults) {
    const std::string token = "tok-secret-7f3a91c2";
    platform::SecureStore::app().set("myToken", token);
    platform::UserDefaults::standard().set("myUserId", "7");
    // The new server object has to read the token from the secure store, so the token is stored
    // first. The reset also loses the address given in SetUp, which is why it is set again.
    ZPServer::resetForTesting();
    server().config->apiUrl = http.url("/config");
    ASSERT_EQ(server().access_token, token);

    platform::setLogCapture(true);
    http.reply("POST", "/user/get", TestReply::json(R"({"resultCode":0,"resultMsg":"no"})"));
    // A dropped connection takes the error path, so that what is logged there is covered as well.
    http.reply("POST", "/getCurrentTime", TestReply::dropConnection());
    auto caller = makeCaller();
    server().getUser(std::string("7"), caller);
    server().getCurrentTimeToView(caller);
    ASSERT_TRUE(caller->waitForResults(2));
    // Writes the token to the log on purpose: the log itself must take it out, whatever a caller
    // passes in.
    ZPLOG_INFO("request fields: access_token={}", token);
    // Read while the capture is still on, before the next line ends it.
    const std::string log = platform::capturedLog();
    platform::setLogCapture(false);
    // Shows that the token really was sent, so its absence from the log isn't just because it was
    // never used.
    EXPECT_EQ(http.requestsTo("/user/get").back().formValue("access_token"), token);
    EXPECT_EQ(log.find(token), std::string::npos) << log;

    for (const auto& file : {platform::UserDefaults::standard().filePath(),
                             platform::UserDefaults::suite(platform::AppInfo::appGroupIdentifier())
                                 .filePath()}) {
        const auto bytes = platform::FileSystem::readFile(file);
        // A file that can't be read is passed over, since defaults that were never written may
        // have no file.
        if (bytes) {
            EXPECT_EQ(bytes->find(token), std::string::npos) << file;
        }
    }
}

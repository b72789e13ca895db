// The open authorisation of partner apps: the consent page's GETs straight
// over HTTP (query fields, no API signature) and the API client's posts,
// the request's own signature and clock, the callback address, and the
// one-time code for the user's profile.

#include "DevServerTestSupport.h"

#include "Log.h"
#include "ZPServer+OpenAuth.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

// Plays both sides of a partner app's authorisation against a server that knows two apps, one
// certified and with a callback address, one without either. Requests go out in two ways: through
// the client's openAuth() calls, or through consentGet as plain GETs whose signature, if any, the
// test computes itself. The web flow runs in two steps: "open/codeAuthorCheck" trades a login
// token and an address for a code, and "open/code/oauth" trades that code for the profile. Codes
// are bound to the server's clock, which the last test moves forward.
class DevServerOpenAuthTest : public DevServerTest {
protected:
    // Used to register the app, to sign for it and to search the log, so these sides cannot drift
    // apart.
    static constexpr const char* kPartnerSecret = "partner-app-secret-of-the-tests";
    static constexpr const char* kPartnerCallback = "https://partner.example.test/back";

    void SetUp() override {
        DevServerTest::SetUp();
        auto options = serverOptions();
        // The last test reads the request log, which needs this on.
        options.logRequests = true;
        // Each entry gives the app's id, secret, name, callback address and whether it is
        // certified. The second app has no address and is not certified.
        options.openApps = {{"partner-app", kPartnerSecret, "Partner", kPartnerCallback, true},
                            {"plain-app", "plain-app-secret-of-the-tests", "Plain", "", false}};
        startServer(options);
        // Signed in only after the server has started with these options, so the token comes from
        // the server under test.
        a = signedInAccount("13700003301");
    }

    // The consent page's signature of a request.
    enum class TokenPart { Separate, Joined };
    static std::string consentSecret(const std::string& appId, const std::string& userId, const std::string& token,
                                     const std::string& time, const std::string& appSecret, TokenPart part) {
        // The two forms differ in where the time goes: Joined hashes token and time together,
        // Separate appends the time to the token's digest. The server takes both, as the first two
        // rows of the consent test show. The app secret goes in as a digest, too.
        const std::string tokenPart = part == TokenPart::Joined ? md5(token + time) : md5(token) + time;
        return md5(appId + userId + tokenPart + md5(appSecret));
    }

    // A GET with query fields, as the consent page sends it.
    Raw consentGet(const std::string& path, const httplib::Params& params) const {
        auto c = rawClient();
        auto r = c.Get(("/" + path).c_str(), params, httplib::Headers{});
        // Without a reply the result is an empty Raw, which the callers' checks on the result code
        // then deal with.
        if (!r) return {};
        // With exceptions turned off, a body that is not JSON gives a discarded value, so it shows
        // up as a failed expectation and not as an exception out of the test.
        return {r->status, nlohmann::json::parse(r->body, nullptr, false)};
    }

    // "open/codeAuthorCheck" then "open/code/oauth" for the app: the profile reply.
    nlohmann::json profileFor(const std::string& appId, const std::string& callbackUrl) {
        auto checked = consentGet("open/codeAuthorCheck",
                                  {{"appId", appId}, {"state", a.token}, {"callbackUrl", callbackUrl}});
        // An ASSERT is not possible in a function that returns a value, so a refusal is only
        // recorded here.
        EXPECT_EQ(resultCode(checked.reply), 1) << checked.reply.dump();
        // Spends the code it has just been given, so each call to this helper goes through with a
        // fresh one.
        return consentGet("open/code/oauth", {{"code", checked.reply["data"].value("code", std::string())}}).reply;
    }

    Account a;
};

TEST_F(DevServerOpenAuthTest, TheAppRouteTellsACertifiedApp) {
    for (const auto& [appId, appSecret, flag] :
         {std::tuple{"partner-app", kPartnerSecret, 1}, std::tuple{"plain-app", "plain-app-secret-of-the-tests", 0}}) {
        auto caller = makeCaller();
        server().openAuth().QV_openOpenAuthInterfaceWithUserId(std::to_string(a.userId), appId, appSecret, 1,
                                                               caller);
        auto r = waitFor(caller);
        ASSERT_EQ(r.kind, "success") << appId << ": " << r.dict.dump();
        // A missing flag reads as -1, which cannot be taken for the 0 of an app that is not
        // certified.
        EXPECT_EQ(r.dict.value("flag", -1), flag) << appId;
        EXPECT_EQ(r.dict.value("userId", int64_t{0}), a.userId) << appId;
    }
}

TEST_F(DevServerOpenAuthTest, TheAppInfoNamesARegisteredAppAsItIsRegistered) {
    struct Case {
        const char* appId;
        std::string appName; // empty: refused
    };
    for (const Case& c : {Case{"partner-app", "Partner"}, Case{"plain-app", "Plain"}, Case{"no-such-app", ""}}) {
        SCOPED_TRACE(c.appId);
        auto caller = makeCaller();
        server().openAuth().QV_openAppInfoWithAppId(c.appId, caller);
        auto r = waitFor(caller);
        if (c.appName.empty()) {
            EXPECT_EQ(r.kind, "failed");
            EXPECT_EQ(r.dict.value("resultMsg", std::string()), "No partner app is registered with this app id");
        } else {
            ASSERT_EQ(r.kind, "success") << r.dict.dump();
            // Compares the whole reply, so a further field, such as the app's secret or its
            // callback address, would fail the test.
            EXPECT_EQ(r.dict, (nlohmann::json{{"appId", c.appId}, {"appName", c.appName}}));
        }
    }
}

TEST_F(DevServerOpenAuthTest, TheConsentCheckNeedsTheAppsSecretAFreshTimeAndItsSignature) {
    const auto other = signedInAccount("13700003302");
    actAs(a);
    // The times in the table count back from this one: 1699999760 is 240 seconds behind and still
    // taken, 1699999400 is 600 seconds behind and refused. The limit lies between the two.
    const std::string now = "1700000000";
    // Rows name only the fields they set, and the defaults describe a certified app that is let
    // through. Designated initialisers have to follow the order of declaration, so a new field
    // must be placed with the rows in mind.
    struct Case {
        const char* what;
        std::string appId = "partner-app";
        std::string appSecret = kPartnerSecret;
        std::string userId;
        std::string time;
        TokenPart part = TokenPart::Separate;
        std::string token;
        std::optional<std::string> secret = std::nullopt; // the computed one when unset
        int64_t code = 1;
    };
    const std::string me = std::to_string(a.userId);
    const std::vector<Case> cases = {
        {.what = "the token's digest, then the time", .userId = me, .time = now, .token = a.token},
        {.what = "token and time in one digest", .userId = me, .time = now, .part = TokenPart::Joined,
         .token = a.token},
        {.what = "four minutes behind", .userId = me, .time = "1699999760", .token = a.token},
        {.what = "ten minutes behind", .userId = me, .time = "1699999400", .token = a.token,
         .code = resultCodes::kBadSignature},
        {.what = "a wrong signature", .userId = me, .time = now, .token = a.token, .secret = md5("x"),
         .code = resultCodes::kBadSignature},
        {.what = "the API's signature", .userId = me, .time = now, .token = a.token,
         .secret = md5(std::string(kApiKey) + now), .code = resultCodes::kBadSignature},
        {.what = "a wrong app secret", .appSecret = "not-the-secret", .userId = me, .time = now, .token = a.token,
         .code = resultCodes::kNotPermitted},
        {.what = "an unknown app", .appId = "nobody-app", .userId = me, .time = now, .token = a.token,
         .code = resultCodes::kNotPermitted},
        {.what = "another user's id", .userId = std::to_string(other.userId), .time = now, .token = a.token,
         .code = resultCodes::kNotPermitted},
        {.what = "another user's token", .userId = me, .time = now, .token = other.token,
         .code = resultCodes::kNotPermitted},
        {.what = "no valid token", .userId = me, .time = now, .token = std::string(32, 'f'),
         .code = resultCodes::kTokenInvalid},
    };
    for (const auto& c : cases) {
        // Unless a row brings its own signature, it is computed from that row's values, wrong ones
        // included. With "not-the-secret" the signature therefore agrees with the fields sent, and
        // the refusal is kNotPermitted rather than kBadSignature. The same holds for the rows with
        // a foreign id or token.
        const std::string secret =
            c.secret.value_or(consentSecret(c.appId, c.userId, c.token, c.time, c.appSecret, c.part));
        auto r = consentGet("open/authInterface", {{"time", c.time},
                                                   {"appSecret", c.appSecret},
                                                   {"secret", secret},
                                                   {"appId", c.appId},
                                                   {"userId", c.userId},
                                                   {"type", "1"},
                                                   {"access_token", c.token}});
        EXPECT_EQ(resultCode(r.reply), c.code) << c.what << ": " << r.reply.dump();
        if (c.code == 1) {
            // The full data is compared: the flag and the user's id, and nothing else.
            EXPECT_EQ(r.reply["data"], (nlohmann::json{{"flag", 1}, {"userId", a.userId}})) << c.what;
        }
    }
}

TEST_F(DevServerOpenAuthTest, AWebCodeGoesToTheAppsAddressOnceForTheUsersProfile) {
    // Capture starts before the first request so that the searches at the end cover all of them.
    platform::setLogCapture(true);
    // The first three rows carry a valid login token and fail on the app or its address, with
    // kNotPermitted. The last has the right app and address and fails on the token, with a code of
    // its own.
    struct Refusal {
        const char* what;
        std::string appId;
        std::string state;
        std::string callbackUrl;
        int64_t code;
    } refusals[] = {
        {"another address", "partner-app", a.token, "https://elsewhere.example.test/back", resultCodes::kNotPermitted},
        {"another app's address", "plain-app", a.token, kPartnerCallback, resultCodes::kNotPermitted},
        {"an unknown app", "nobody-app", a.token, kPartnerCallback, resultCodes::kNotPermitted},
        {"no login token as state", "partner-app", std::string(32, 'f'), kPartnerCallback, resultCodes::kTokenInvalid},
    };
    for (const auto& r : refusals) {
        auto refused = consentGet("open/codeAuthorCheck",
                                  {{"appId", r.appId}, {"state", r.state}, {"callbackUrl", r.callbackUrl}});
        EXPECT_EQ(resultCode(refused.reply), r.code) << r.what;
    }

    // The app's own address through the API client, this server's through the consent page.
    auto caller = makeCaller();
    server().openAuth().QV_openCodeAuthorCheckAppId("partner-app", a.token, kPartnerCallback, caller);
    auto posted = waitFor(caller);
    ASSERT_EQ(posted.kind, "success") << posted.dict.dump();
    // The address comes back with the code, so the page knows where to send the user.
    EXPECT_EQ(posted.dict.value("callbackUrl", std::string()), kPartnerCallback);
    const std::string code = posted.dict.value("code", std::string());
    EXPECT_EQ(code.size(), 32u);

    auto profile = consentGet("open/code/oauth", {{"code", code}}).reply;
    ASSERT_EQ(resultCode(profile), 1) << profile.dump();
    const auto& user = profile["data"];
    const std::string openId = user.value("openId", std::string());
    EXPECT_EQ(openId.size(), 32u);
    EXPECT_EQ(openId.find(std::to_string(a.userId)), std::string::npos) << "the open id is no user id";
    EXPECT_EQ(user.value("nickName", std::string()), "Tester");
    EXPECT_EQ(user.value("sex", -1), 1);
    // The folder is the user id modulo 10000: id 10012345 would give "avatar/o/2345/10012345.jpg".
    EXPECT_EQ(user.value("image", std::string()), dev->baseUrl() + "avatar/o/" + std::to_string(a.userId % 10000) +
                                                      "/" + std::to_string(a.userId) + ".jpg");
    // Only the presence of these fields is checked, since their values depend on what the account
    // has filled in.
    for (const char* key : {"birthday", "cityId", "provinceId"}) EXPECT_TRUE(user.contains(key)) << key;
    EXPECT_EQ(resultCode(consentGet("open/code/oauth", {{"code", code}}).reply), resultCodes::kNotPermitted)
        << "used once";

    // The server's own "code/oauth" address is accepted for both apps, although neither has it
    // registered. The code is a new one, yet the open id stays the same, so a partner can
    // recognise a returning user.
    auto again = profileFor("partner-app", dev->baseUrl() + "code/oauth");
    EXPECT_EQ(again["data"].value("openId", std::string()), openId) << "one open id per app and user";
    auto plain = profileFor("plain-app", dev->baseUrl() + "code/oauth");
    EXPECT_NE(plain["data"].value("openId", std::string()), openId) << "another app, another open id";

    auto late = consentGet("open/codeAuthorCheck",
                           {{"appId", "partner-app"}, {"state", a.token}, {"callbackUrl", kPartnerCallback}});
    // The clock moves after the code was handed out and before it is used; the other way round the
    // code would still be fresh. 301 seconds are past its lifetime.
    serverTime = serverTime + 301;
    const std::string lateCode = late.reply["data"].value("code", std::string());
    EXPECT_EQ(resultCode(consentGet("open/code/oauth", {{"code", lateCode}}).reply), resultCodes::kNotPermitted)
        << "expired";
    // Comes before the two searches below because those would also pass on an empty log. The first
    // code went through both a reply and a query, so it would turn up if either were logged in
    // full.
    ASSERT_NE(platform::capturedLog().find("open/code/oauth: failed"), std::string::npos) << "the requests are logged";
    EXPECT_EQ(platform::capturedLog().find(kPartnerSecret), std::string::npos);
    EXPECT_EQ(platform::capturedLog().find(code), std::string::npos);
    // Turned off again so that later tests do not run with capture on.
    platform::setLogCapture(false);
}

} // namespace

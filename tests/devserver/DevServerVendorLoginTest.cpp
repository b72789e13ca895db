// WeChat and QQ logins through the stack: the vendor components' consents
// answered here, their codes and tokens issued by the stack's vendor part
// and checked by the API's external login and binding, through the client's
// own API pipeline.

#include "DevServerProsodySupport.h"

#include "QQLoginComponent.h"
#include "VendorConsent.h"
#include "VendorServices.h"
#include "WeChatComponent.h"
#include "ZPServer+OpenAuth.h"

#include <gtest/gtest.h>

namespace {

// The client registers itself under this id and the server is started with it, so both sides have
// to use the same constant.
constexpr const char* kWeChatAppId = "wx00112233445566aa";
constexpr const char* kWeChatSecret = "wechat-app-secret-of-the-tests";
constexpr const char* kQQAppId = "1109876543";
// The proof itself was not accepted: forged, spent, expired or belonging to someone else.
constexpr int64_t kRefused = 1040304;
// The proof was good but no account is bound to it. Registration and the binding login go on from
// this answer.
constexpr int64_t kNotBound = 1040305;

// Keeps the authorisation answer for the test to read. The cast gives null for another kind of
// response, so response is checked before use.
struct WeChatAnswer : platform::WeChatDelegate {
    std::shared_ptr<platform::WeChatAuthResponse> response;
    void onResp(const std::shared_ptr<platform::WeChatResponse>& r) override {
        response = std::dynamic_pointer_cast<platform::WeChatAuthResponse>(r);
    }
};

// Records what the QQ component reports. userInfo stays null until the answer arrives, and a test
// waits for that change.
struct QQSession : platform::QQSessionDelegate {
    bool loggedIn = false;
    nlohmann::json userInfo;
    void tencentDidLogin() override { loggedIn = true; }
    void tencentDidNotLogin(bool) override {}
    void tencentDidNotNetWork() override {}
    void getUserInfoResponse(const nlohmann::json& response) override { userInfo = response; }
};

// Stands in for the user and the vendor apps. A component's request for consent lands in consents,
// allowConsent answers it, the answer URL lands in opened, and the test hands that URL back to the
// component, which yields a code or token. That proof then goes through the client's own login,
// binding or registration calls to the server.
class DevServerVendorLoginTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        useSignUp({});
        // The opener and the presenter capture this fixture, so neither may be called once it is
        // gone.
        platform::VendorServices::setUrlOpener([this](const std::string& url) { opened.push_back(url); });
        platform::VendorConsent::setPresenter(
            [this](const std::shared_ptr<platform::VendorConsent>& consent) { consents.push_back(consent); });
        platform::WeChatComponent::registerApp(kWeChatAppId, "");
    }
    void TearDown() override {
        platform::VendorServices::resetForTesting();
        // An open id left on the client would make a later registration name that external
        // account.
        server().openId.clear();
        DevServerTest::TearDown();
    }

    // A server with the vendor apps registered and these sign-up switches.
    void useSignUp(const devserver::SignUpSwitches& signUp) {
        // This can be called again in the middle of a test to change the switches; accounts and
        // bindings made before are still there afterwards.
        auto options = serverOptions();
        options.weChatAppId = kWeChatAppId;
        options.weChatAppSecret = kWeChatSecret;
        options.qqAppId = kQQAppId;
        options.signUp = signUp;
        startServer(prosody ? withProsody(options, *prosody) : options);
        // The vendor address is that of the server just started, so it is set after each start.
        platform::VendorServices::setBaseUrl(dev->baseUrl());
    }

    // Allows the one consent shown as `account` and returns the answer URL.
    std::string allowConsent(const std::string& account) {
        // Exactly one consent may be waiting, otherwise it is unclear which request is being
        // answered. EXPECT with a return is used because the function returns a value.
        EXPECT_EQ(consents.size(), 1u);
        if (consents.size() != 1) return {};
        consents.front()->allow(account);
        consents.clear();
        // The answer URL does not have to be there when allow returns, so the main run loop is run
        // until it comes or the patience runs out.
        EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return !opened.empty(); }, kPatienceSeconds));
        const std::string url = opened.empty() ? std::string() : opened.front();
        // An old URL left here would end the next wait at once and be taken for the new answer.
        opened.clear();
        return url;
    }

    // One WeChat authorisation allowed in the WeChat app: its code.
    std::string weChatCode(const std::string& account) {
        // The state "login" is sent along and has to come back unchanged in the answer below.
        EXPECT_TRUE(platform::WeChatComponent::sendAuthReq({"snsapi_userinfo", "login", ""}));
        auto answer = std::make_shared<WeChatAnswer>();
        EXPECT_TRUE(platform::WeChatComponent::handleOpenURL(allowConsent(account), answer));
        // With no answer the code is empty, and the login that uses it then fails in the calling
        // test.
        if (!answer->response) return {};
        EXPECT_EQ(answer->response->errorCode, 0);
        EXPECT_EQ(answer->response->state, "login");
        return answer->response->code;
    }

    // One QQ authorisation allowed in the QQ app: the OAuth object with its
    // access token and open id.
    std::shared_ptr<platform::QQOAuth> qqAuthorization(const std::string& account) {
        // A new session for each authorisation starts with loggedIn false and no user info, so
        // nothing is carried over from the one before. It is held by the fixture so that a test
        // can read it later.
        qq = std::make_shared<QQSession>();
        auto oauth = platform::QQOAuth::make(kQQAppId, qq);
        EXPECT_TRUE(oauth->authorize({"get_user_info", "get_simple_userinfo"}, false));
        EXPECT_TRUE(platform::QQOAuth::handleOpenURL(allowConsent(account)));
        EXPECT_TRUE(qq->loggedIn);
        return oauth;
    }

    // Type 1 is QQ, where code holds the open id and token the access token. Type 2 is WeChat,
    // which has only the one-time code.
    RecordingCaller::Event otherLogin(int type, const std::string& code,
                                      const std::optional<std::string>& token = std::nullopt) {
        auto caller = makeCaller();
        QV_ZPUserObject user;
        server().openAuth().QV_otherLogin(user, type, code, caller, token);
        return waitFor(caller);
    }
    // Binds the external account to whoever is signed in. Here the type is text, "1" or "2", not a
    // number as in the login.
    RecordingCaller::Event bind(const std::string& code, const std::optional<std::string>& token,
                                const std::string& type) {
        auto caller = makeCaller();
        server().openAuth().QV_otherBindUserInfoWithOpenId(code, token, type, caller);
        return waitFor(caller);
    }
    // Clears the client's side only; no logout is sent to the server.
    void signOut() {
        server().isLogin = false;
        server().access_token.reset();
    }

    // Set before useSignUp: the accounts go to this Prosody too.
    std::unique_ptr<ProsodyServer> prosody;

    // What one authorisation yields, in the form the login takes it. Logging in uses it up, so a
    // later login needs a new one.
    struct Proof {
        int type;
        std::string code; // what the client keeps as its open id after the login
        std::optional<std::string> token;
    };
    // A fresh proof of the vendor account, the way each vendor gives one.
    Proof proofOf(int type, const std::string& account) {
        if (type == 2) return {2, weChatCode(account), std::nullopt};
        auto oauth = qqAuthorization(account);
        return {1, oauth->openId(), oauth->accessToken()};
    }

    // Registration after an external login: the client names the account
    // by the open id it keeps ("user/registerSDK").
    RecordingCaller::Event registerExternal(const Proof& proof, const std::string& phone) {
        // For WeChat this is the code the login has already spent, and no token is sent with it.
        // The registration therefore depends on the server remembering which account it verified
        // under this value.
        server().openId = proof.code;
        server().thirdType = proof.type;
        auto r = registerThroughClient(phone);
        server().openId.clear();
        return r;
    }

    // The login of the binding state: the typed number and password.
    RecordingCaller::Event bindingLogin(const Proof& proof, const std::string& phone, const std::string& password) {
        server().openId = proof.code;
        QV_ZPUserObject user;
        user.profile().telephone = phone;
        user.profile().areaCode = "86";
        // The client's user object carries the digest of the password, not the text.
        user.profile().password = md5(password);
        auto caller = makeCaller();
        server().openAuth().QV_thirdLogin(user, proof.type, proof.code, false, caller);
        auto r = waitFor(caller);
        // Cleared only after the reply, so that the whole exchange runs with the open id set.
        server().openId.clear();
        return r;
    }

    // Requests for consent not yet answered; allowConsent empties the list.
    std::vector<std::shared_ptr<platform::VendorConsent>> consents;
    // Answer URLs not yet handed back to a component.
    std::vector<std::string> opened;
    // The session of the latest QQ authorisation.
    std::shared_ptr<QQSession> qq;
};

TEST_F(DevServerVendorLoginTest, WeChatAuthorizationLogsTheBoundUserIn) {
    const auto a = signedInAccount("13700000301", "Alice");
    // Alice is still signed in, and that is what makes the binding hers.
    auto bound = bind(weChatCode("wx-alice"), std::nullopt, "2");
    ASSERT_EQ(bound.kind, "success") << bound.dict.dump();
    auto caller = makeCaller();
    server().openAuth().QV_getUserBindInfo(caller);
    EXPECT_EQ(waitFor(caller).array, nlohmann::json::parse(R"([{"type": 2}])"));

    signOut();
    // The code used for the binding is spent, so the login needs a new one for the same account.
    const std::string code = weChatCode("wx-alice");
    auto loggedIn = otherLogin(2, code);
    ASSERT_EQ(loggedIn.kind, "success") << loggedIn.dict.dump();
    EXPECT_EQ(loggedIn.dict.value("userId", int64_t{0}), a.userId);
    EXPECT_EQ(loggedIn.dict.value("nickname", std::string()), "Alice");
    EXPECT_EQ(loggedIn.dict.value("salt", std::string()), a.salt);
    signIn(loggedIn);
    caller = makeCaller();
    server().openAuth().QV_getUserBindInfo(caller);
    EXPECT_EQ(waitFor(caller).kind, "success") << "the login's token works";

    signOut();
    // Emptied so that the one toast counted below belongs to the refused login.
    shell.toasts.clear();
    auto again = otherLogin(2, code);
    EXPECT_EQ(again.kind, "failed");
    EXPECT_EQ(resultCode(again.dict), kRefused) << "a code serves once";
    ASSERT_EQ(shell.toasts.size(), 1u) << "the client shows the server's message";
    EXPECT_EQ(shell.toasts.front(), again.dict.value("resultMsg", std::string()));
}

TEST_F(DevServerVendorLoginTest, QQAuthorizationLogsTheBoundUserIn) {
    const auto b = signedInAccount("13700000302", "Bob");
    auto binding = qqAuthorization("qq-bob");
    ASSERT_EQ(bind(binding->openId(), binding->accessToken(), "1").kind, "success");

    signOut();
    auto oauth = qqAuthorization("qq-bob");
    EXPECT_EQ(oauth->openId(), binding->openId()) << "one open id per account and app";
    // Ninety days, 7776000 seconds, from now. The second of tolerance covers the time between
    // issuing the token and reading the clock here.
    EXPECT_NEAR(oauth->expirationDate(), platform::wallNow() + 90 * 24 * 3600, 1.0);
    auto loggedIn = otherLogin(1, oauth->openId(), oauth->accessToken());
    ASSERT_EQ(loggedIn.kind, "success") << loggedIn.dict.dump();
    EXPECT_EQ(loggedIn.dict.value("userId", int64_t{0}), b.userId);

    ASSERT_TRUE(oauth->getUserInfo());
    // The call above only starts the request; the answer comes through the run loop to the
    // session.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !qq->userInfo.is_null(); }, kPatienceSeconds));
    EXPECT_EQ(qq->userInfo.value("ret", -1), 0);
    // The nickname is the account name that was given when the consent was allowed.
    EXPECT_EQ(qq->userInfo.value("nickname", std::string()), "qq-bob");
}

// Carol is bound through both vendors first. The proofs refused below therefore cannot fail for
// want of a binding, and only the last case, an account nobody has bound, gets the other result
// code.
TEST_F(DevServerVendorLoginTest, ForgedReusedAndExpiredProofsAreRefused) {
    signedInAccount("13700000303");
    const auto qqBound = qqAuthorization("qq-carol");
    ASSERT_EQ(bind(qqBound->openId(), qqBound->accessToken(), "1").kind, "success");
    ASSERT_EQ(bind(weChatCode("wx-carol"), std::nullopt, "2").kind, "success");
    signOut();

    const auto qqLogin = [&](const std::string& account) {
        auto oauth = qqAuthorization(account);
        return Proof{1, oauth->openId(), oauth->accessToken()};
    };
    // The proofs are made by functions, run one at a time in the loop, because time and earlier
    // use decide what they are worth. The clock only moves forward, by 601 seconds and later by 91
    // days, so each case authorises afresh after the moves before it.
    struct Case {
        const char* what;
        std::function<Proof()> prepare;
        int64_t code;
    } cases[] = {
        {"forged WeChat code", [] { return Proof{2, std::string(32, 'a'), std::nullopt}; }, kRefused},
        {"WeChat code already exchanged",
         [&] {
             const std::string code = weChatCode("wx-carol");
             // The exchange is made directly first. An open id of 32 characters in the reply shows
             // that it went through and the code is spent.
             EXPECT_EQ(rawGet("/vendor/wechat/sns/oauth2/access_token?appid=" + std::string(kWeChatAppId) +
                              "&secret=" + kWeChatSecret + "&code=" + code + "&grant_type=authorization_code")
                           .reply.value("openid", std::string())
                           .size(),
                       32u);
             return Proof{2, code, std::nullopt};
         },
         kRefused},
        {"WeChat code expired",
         [&] {
             const std::string code = weChatCode("wx-carol");
             // One second more than ten minutes, past the life of a code.
             serverTime = serverTime + 601;
             return Proof{2, code, std::nullopt};
         },
         kRefused},
        {"QQ token used for a login already",
         [&] {
             auto proof = qqLogin("qq-carol");
             EXPECT_EQ(otherLogin(proof.type, proof.code, proof.token).kind, "success");
             // The first login succeeded, so the client is signed out again before the same proof
             // is tried a second time.
             signOut();
             return proof;
         },
         kRefused},
        {"QQ token of another account",
         [&] {
             // The token is a good one, but for another account than the open id it is sent with.
             auto proof = qqLogin("qq-mallory");
             proof.code = qqBound->openId();
             return proof;
         },
         kRefused},
        {"forged QQ token", [&] { return Proof{1, qqBound->openId(), std::string(32, 'b')}; }, kRefused},
        {"QQ token expired",
         [&] {
             auto proof = qqLogin("qq-carol");
             // One day past the ninety for which a token is issued.
             serverTime = serverTime + 91 * 24 * 3600;
             return proof;
         },
         kRefused},
        {"a WeChat account bound to nobody", [&] { return Proof{2, weChatCode("wx-dave"), std::nullopt}; },
         kNotBound},
    };
    for (const auto& c : cases) {
        const Proof proof = c.prepare();
        auto r = otherLogin(proof.type, proof.code, proof.token);
        EXPECT_EQ(r.kind, "failed") << c.what;
        EXPECT_EQ(resultCode(r.dict), c.code) << c.what;
        EXPECT_FALSE(server().isLogin) << c.what;
    }
}

TEST_F(DevServerVendorLoginTest, CodeExchangeTakesOnlyTheAppWithItsSecret) {
    signedInAccount("13700000304");
    // All five cases use this one code.
    const std::string code = weChatCode("wx-erin");
    const auto exchange = [&](const std::string& appId, const std::string& secret, const std::string& grant) {
        return rawGet("/vendor/wechat/sns/oauth2/access_token?appid=" + appId + "&secret=" + secret +
                      "&code=" + code + "&grant_type=" + grant)
            .reply;
    };
    // The order matters. The three refusals come first and must leave the code unspent, the fourth
    // case exchanges it, and the fifth then finds it used.
    struct Case {
        const char* what;
        std::string appId;
        std::string secret;
        std::string grant;
        int64_t errcode; // 0: exchanged
    } cases[] = {
        {"another app", "wx99999999999999ff", kWeChatSecret, "authorization_code", 40013},
        {"wrong secret", kWeChatAppId, "not-the-secret-of-the-app", "authorization_code", 40125},
        {"other grant type", kWeChatAppId, kWeChatSecret, "client_credential", 40002},
        {"the app with its secret", kWeChatAppId, kWeChatSecret, "authorization_code", 0},
        {"the same code again", kWeChatAppId, kWeChatSecret, "authorization_code", 40163},
    };
    for (const auto& c : cases) {
        const auto answer = exchange(c.appId, c.secret, c.grant);
        // A successful reply has no errcode, which reads as 0 here.
        EXPECT_EQ(answer.value("errcode", int64_t{0}), c.errcode) << c.what << ": " << answer.dump();
        EXPECT_EQ(answer.contains("openid"), c.errcode == 0) << c.what;
    }
}

TEST_F(DevServerVendorLoginTest, AnAccountRegisteredAfterANotBoundLoginIsBoundToIt) {
    int n = 0;
    for (int type : {1, 2}) {
        SCOPED_TRACE(type == 1 ? "QQ" : "WeChat");
        const std::string account = "ext-new-" + std::to_string(type);
        // The counter gives each round its own number: 13700001010, then 13700001011.
        const std::string phone = "137000010" + std::to_string(10 + n++);
        const Proof proof = proofOf(type, account);
        // This login has to come first: it is where the server verifies the external account and
        // finds it unbound.
        EXPECT_EQ(resultCode(otherLogin(proof.type, proof.code, proof.token).dict), kNotBound);

        auto registered = registerExternal(proof, phone);
        ASSERT_EQ(registered.kind, "success") << registered.dict.dump();
        EXPECT_EQ(registered.path, "user/registerSDK");
        EXPECT_FALSE(registered.dict.value("access_token", std::string()).empty());
        // The number is a new one, so the refusal comes from the proof, which has already been
        // used to bind an account.
        EXPECT_EQ(resultCode(registerExternal(proof, phone + "1").dict), kRefused) << "it binds one account";

        // The first proof was spent by the login above, so the vendor is asked again.
        const Proof later = proofOf(type, account);
        auto loggedIn = otherLogin(later.type, later.code, later.token);
        ASSERT_EQ(loggedIn.kind, "success") << loggedIn.dict.dump();
        EXPECT_EQ(loggedIn.dict.value("userId", int64_t{0}), registered.dict.value("userId", int64_t{0}));
    }

    // Only an account this server verified lately, and found unbound.
    EXPECT_EQ(resultCode(registerExternal({1, std::string(32, 'c'), std::nullopt}, "13700001020").dict), kRefused)
        << "never verified";
    const Proof stale = proofOf(2, "ext-stale");
    EXPECT_EQ(resultCode(otherLogin(stale.type, stale.code).dict), kNotBound);
    // The login was verified 601 seconds ago by now, which is too long for the registration to
    // build on.
    serverTime = serverTime + 601;
    EXPECT_EQ(resultCode(registerExternal(stale, "13700001021").dict), kRefused) << "verified too long ago";
}

TEST_F(DevServerVendorLoginTest, TheBindingStateLogsAnAccountInAndBindsTheExternalAccount) {
    const auto a = signedInAccount("13700001101", "Alice");
    signOut();
    const Proof proof = proofOf(2, "wx-binding");
    // The binding login below rests on this one, in which the server verified the WeChat account
    // and found it unbound.
    EXPECT_EQ(resultCode(otherLogin(proof.type, proof.code).dict), kNotBound);

    EXPECT_EQ(resultCode(bindingLogin(proof, "13700001199", a.password).dict), 1040306) << "no such number";
    // Neither the unknown number nor the wrong password may use up the verified account, since the
    // next attempt succeeds with the same proof.
    EXPECT_EQ(resultCode(bindingLogin(proof, a.phone, "wrong").dict), 1040102);
    auto bound = bindingLogin(proof, a.phone, a.password);
    ASSERT_EQ(bound.kind, "success") << bound.dict.dump();
    EXPECT_EQ(bound.dict.value("userId", int64_t{0}), a.userId);
    EXPECT_FALSE(bound.dict.value("access_token", std::string()).empty());

    // From here on the WeChat account alone is enough to reach Alice, without her number or
    // password.
    const Proof later = proofOf(2, "wx-binding");
    auto loggedIn = otherLogin(later.type, later.code);
    ASSERT_EQ(loggedIn.kind, "success") << loggedIn.dict.dump();
    EXPECT_EQ(loggedIn.dict.value("userId", int64_t{0}), a.userId);
}

TEST_F(DevServerVendorLoginTest, AnExternalLoginAsksForTheInvitationCodeUntilOneIsGiven) {
    // What the login answers, as "inviteStatus registerStatus", before and
    // after the account has given its code.
    struct Case {
        // The value for registerInviteCode. With 1 a code must be given, with 2 the question may
        // be answered without one.
        int mode;
        const char* before;
        const char* after;
    } cases[] = {{1, "2 0", "1 0"}, {2, "1 1", "1 0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Each round begins without invitation codes, undoing the switches of the round before, so
        // that the account can sign up and bind without having given one.
        useSignUp({});
        const std::string account = "wx-invited-" + std::to_string(c.mode);
        signedInAccount("1370000120" + std::to_string(c.mode));
        ASSERT_EQ(bind(weChatCode(account), std::nullopt, "2").kind, "success");
        signOut();
        devserver::SignUpSwitches signUp;
        signUp.registerInviteCode = c.mode;
        signUp.inviteCodes = {"GOOD"};
        // The restart turns the codes on for an account that already exists, which is the case
        // being tested.
        useSignUp(signUp);

        const auto statuses = [&](const RecordingCaller::Event& r) {
            return std::to_string(r.dict.value("inviteStatus", -1)) + " " +
                   std::to_string(r.dict.value("registerStatus", -1));
        };
        auto first = otherLogin(2, weChatCode(account));
        ASSERT_EQ(first.kind, "success");
        EXPECT_EQ(statuses(first), c.before);
        const std::string token = first.dict.value("access_token", std::string());
        const std::string userId = std::to_string(first.dict.value("userId", int64_t{0}));
        // The token and user id of the first login are passed explicitly, because the client was
        // never signed in with that reply.
        const auto setCode = [&](const std::optional<std::string>& code) {
            auto caller = makeCaller();
            server().openAuth().QV_otherSetInviteCode(code, token, userId, caller);
            return waitFor(caller);
        };
        // A wrong code is refused in both modes, even where leaving it out is allowed.
        auto bogus = setCode("bogus");
        EXPECT_EQ(bogus.kind, "failed");
        EXPECT_FALSE(bogus.dict["data"].value("resultMsg", std::string()).empty()) << "the message the client shows";
        if (c.mode == 1) {
            EXPECT_EQ(setCode(std::nullopt).kind, "failed") << "required";
        }
        // In mode 2 giving no code counts as an answer. It settles the question for good, as the
        // next login shows by changing from "1 1" to "1 0".
        auto given = setCode(c.mode == 1 ? std::optional<std::string>("GOOD") : std::nullopt);
        ASSERT_EQ(given.kind, "success") << given.dict.dump();
        EXPECT_EQ(std::to_string(given.dict.value("userId", int64_t{0})), userId);
        EXPECT_EQ(given.dict.value("access_token", std::string()), token) << "the reply completes the login";

        // The first code was spent by the login above, so a new one is needed to see the statuses
        // again.
        auto next = otherLogin(2, weChatCode(account));
        EXPECT_EQ(statuses(next), c.after);
    }
}

TEST_F(DevServerVendorLoginTest, AnExternallyMadeAccountTakesAPhoneAndPasswordForLaterLogins) {
    // Used twice: first as an account that may not set a password this way, later as the owner of
    // a number that is already taken.
    const auto plain = signedInAccount("13700001301"); // holds a number, no external account
    const auto bindPhone = [&](const std::string& phone, const std::string& password, const std::string& smsCode) {
        auto caller = makeCaller();
        server().openAuth().QV_bindPhonePassWord(phone, password, "86", smsCode, "0", caller);
        return waitFor(caller);
    };
    EXPECT_EQ(resultCode(bindPhone("13700001302", "new-secret", "").dict), 1040301)
        << "an account with its own password keeps it";

    devserver::SignUpSwitches signUp;
    signUp.smsCodes = true;
    // Has to exist before useSignUp, which reads it when it puts the server's options together.
    prosody = std::make_unique<ProsodyServer>();
    useSignUp(signUp);
    signOut();
    const Proof proof = proofOf(2, "wx-phoneless");
    EXPECT_EQ(resultCode(otherLogin(proof.type, proof.code).dict), kNotBound);
    const std::string first = "13700001303";
    // Done by hand instead of through registerExternal, because that helper cannot pass the SMS
    // options the registration needs now.
    server().openId = proof.code;
    server().thirdType = 2;
    auto made = registerThroughClient(first, {.registerType = 0, .isSmsRegister = true, .smsCode = smsCodeFor(first),
                                              .inviteCode = std::nullopt, .questions = std::nullopt});
    server().openId.clear();
    EXPECT_EQ(made.path, "user/registerSDK");
    ASSERT_EQ(made.kind, "success") << made.dict.dump();
    // The calls below act on the account the client is signed in to, so it becomes the new one.
    signIn(made);

    const std::string phone = "13700001304";
    EXPECT_EQ(resultCode(bindPhone(phone, "new-secret", "").dict), 1040301) << "no SMS code";
    // The SMS code is right for this number, so the refusal is about the number itself.
    EXPECT_EQ(resultCode(bindPhone(plain.phone, "new-secret", smsCodeFor(plain.phone)).dict), 1040101)
        << "another account's number";
    EXPECT_EQ(resultCode(bindPhone(phone, "short", smsCodeFor(phone)).dict), 1010101);
    // The next step asks for a second SMS code for the same number, so the server's clock is moved
    // 31 seconds on first.
    serverTime = serverTime + 31;
    auto bound = bindPhone(phone, "new-secret", smsCodeFor(phone));
    ASSERT_EQ(bound.kind, "success") << bound.dict.dump();

    auto later = login(phone, "new-secret");
    EXPECT_EQ(later.dict.value("userId", int64_t{0}), made.dict.value("userId", int64_t{0}));
    // The XMPP password is derived from the text and the account's salt, so Prosody has to be
    // given the new one when the password is set.
    EXPECT_EQ(xmppLogsIn(*prosody, later.dict.value("userId", int64_t{0}),
                         xmppPasswordOf("new-secret", later.dict.value("salt", std::string()))),
              true)
        << "the XMPP password follows the one set";
    EXPECT_EQ(resultCode(login(phone, "pw-" + first).dict), 1040102) << "the old password is gone";
    EXPECT_EQ(resultCode(login(first, "new-secret").dict), 1040102) << "the old number is gone";
    // No matching row reads as empty text. The password is looked for both as typed and as its
    // plain MD5.
    EXPECT_EQ(storedText("SELECT 1 FROM users WHERE passwordCheck IN (?, '" + md5("new-secret") + "')", "new-secret"),
              "")
        << "neither the text nor its bare digest is kept";
}

} // namespace

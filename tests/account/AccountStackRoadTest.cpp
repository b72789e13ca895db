// The account roads through the window against the whole local server
// stack (the development API server and a real Prosody): a phone
// registration with captcha and SMS code read off the stack, its profile
// step with the avatar chooser, one login and the chat online; the
// phone-input step's skip road with the SMS switch off and on; the WeChat
// login refused as not bound, the registration that binds it, the bind
// mode of the registration screen and the password login after it, and
// the binding state's login; the SMS login; a partner's sign-in request
// from before the sign-in, an authorisation link of an app and of a web
// page, and the QR login codes of each kind, all served by the stack.

#include "AccountStackRoadTestSupport.h"

#include "HttpClient.h"
#include "PercentEncoding.h"
#include "QV_AuthViewController.h"
#include "QV_PublicNumberLogin_QVVC.h"
#include "QV_ZPAuth_QVViewController.h"
#include "QV_ZPScanQR_QVViewController.h"
#include "UserDefaults.h"
#include "XmppStream.h"
#include "ZPServer+OpenAuth.h"
#include "ZPShareManage.h"

#include <chrono>

// Each case starts the whole stack and walks several screens.
ZPCHAT_TEST_TIME_LIMIT("AccountStackRoadTest", 120);

TEST_F(AccountStackRoadTest, PhoneRegistrationWithTheStacksCodesEndsOnlineAndAWrongCodeIsRefused) {
    devserver::SignUpSwitches signUp;
    signUp.smsCodes = true;
    signUp.regeditPhoneOrName = 0;
    ASSERT_NO_FATAL_FAILURE(startAndLaunch(signUp));
    NotificationRecorder registered(zpaccount::kRegistSuccessNotification);

    ASSERT_TRUE(driver->tap(row("ZP_Register")));
    ASSERT_TRUE(runUntil([&] { return top<QV_RegisterViewController>() != nullptr; }));
    settleScreens();
    auto screen = top<QV_RegisterViewController>();
    const std::string phone = "13900000081";
    const std::string code = fillRegistration(*screen, phone, "dana-pw1");
    ASSERT_EQ(code.size(), 6u);
    typeInto(screen->sms.code, code);
    endEditing();
    // The tip of the sent code goes (the countdown moves on meanwhile).
    clock->advance(2.5);
    driver->settle();
    driver->layout();
    ASSERT_FALSE(driver->writeSnapshot("stack-register-filled").empty());
    {
        const PixelProbe probe(app().window->snapshot());
        // The stack's drawn captcha shows in its button.
        const auto captcha = screen->sms.graphicButton->frameInWindow();
        EXPECT_GT(probe.count(captcha, [](platform::Color c) {
            return !PixelProbe::near(c, platform::Color::whiteColor(), 0.1);
        }), 20) << "no captcha image";
        const auto button = screen->registerButton->frameInWindow();
        EXPECT_TRUE(PixelProbe::near(probe.at(platform::Point(button.x() + 6, button.y() + button.height() / 2)),
                                     platform::Color::fromRgb(0xEF3C34), 0.1))
            << "the register button is not red";
    }

    ASSERT_TRUE(driver->tap(screen->registerButton));
    ASSERT_TRUE(runUntil([&] { return top<QV_PSRegisterBaseVC>() != nullptr; })) << "no profile step";
    settleScreens();
    auto step = top<QV_PSRegisterBaseVC>();
    EXPECT_EQ(step->smsCode.value_or(""), code);
    ASSERT_NO_FATAL_FAILURE(fillProfile(*step, "Dana"));
    ASSERT_FALSE(driver->writeSnapshot("stack-profile-filled").empty());
    {
        const PixelProbe probe(app().window->snapshot());
        const auto confirm = profileConfirm()->frameInWindow();
        EXPECT_TRUE(PixelProbe::near(probe.at(platform::Point(confirm.x() + 8, confirm.y() + confirm.height() / 2)),
                                     platform::Color::fromRgb(0xEF3C34)))
            << "the confirm button is not red";
        const auto avatar = driver->findByAccessibilityLabel("profile.avatar")->frameInWindow();
        EXPECT_FALSE(PixelProbe::near(probe.at(platform::Point(avatar.x() + 4, avatar.y() + 18)),
                                      platform::Color::whiteColor()));
    }

    const size_t before = served().size();
    ASSERT_TRUE(driver->tap(profileConfirm()));
    ASSERT_TRUE(runUntil([&] { return app().mainVc && ZPXMPP::sharedInstance().isLogined == 1; }))
        << "main screen: " << (app().mainVc != nullptr) << ", chat state " << ZPXMPP::sharedInstance().isLogined;
    EXPECT_FALSE(app().rootIsLoginScreen());
    const int64_t userId = userIdOf(phone);
    ASSERT_GT(userId, 0);
    ASSERT_TRUE(server().myself);
    EXPECT_EQ(server().myself->userId, std::to_string(userId));
    ASSERT_TRUE(runUntil([&] { return avatarStored(userId); })) << "the stack holds no avatar of the user";

    // The configuration, one registration (the login), the profile.
    const auto road = servedOf({"config", "user/register", "user/login", "user/get"}, before);
    ASSERT_GE(road.size(), 3u);
    EXPECT_EQ(road[0], "config ok");
    EXPECT_EQ(road[1], "user/register ok");
    EXPECT_EQ(road[2], "user/get ok");
    EXPECT_EQ(servedCount("user/login ok"), 0u);
    EXPECT_EQ(tokensOf(userId), 1) << "the registration is the one login";
    EXPECT_EQ(registered.count, 1);
    // The typed code was used by the registration with isSmsRegister 1: the
    // stack keeps none for the number any more.
    EXPECT_EQ(storedNumber("SELECT COUNT(*) FROM sms_codes WHERE telephone = ?", {"86" + phone}), 0);

    // A second registration: a wrong code is refused by the stack, and the
    // screen stays.
    said.clear();
    auto second = std::make_shared<QV_RegisterViewController>();
    second->registType = 0;
    second->init();
    push(second);
    const std::string phone2 = "13900000082";
    const std::string code2 = fillRegistration(*second, phone2, "erin-pw1");
    ASSERT_EQ(code2.size(), 6u);
    const std::string wrong = code2 == "111111" ? "222222" : "111111";
    typeInto(second->sms.code, wrong);
    endEditing();
    ASSERT_TRUE(driver->tap(second->registerButton));
    ASSERT_TRUE(runUntil([&] { return servedOf({"verify/telephone"}).size() >= 2; }));
    settleScreens();
    const auto checks = servedOf({"verify/telephone"});
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_NE(checks.back(), "verify/telephone ok") << "the stack took a wrong SMS code";
    EXPECT_EQ(top<QV_RegisterViewController>(), second);
    EXPECT_FALSE(said.empty()) << "the refusal was not shown";
    EXPECT_EQ(userIdOf(phone2), -1);
}

// The phone-input step (no screen of the app opens it: the test pushes it)
// registers without an SMS code: through its register button with the SMS
// switch off, through its skip button with it on.
void AccountStackRoadTest::skipRoad(bool smsOn) {
    {
        devserver::SignUpSwitches signUp;
        signUp.smsCodes = smsOn;
        signUp.regeditPhoneOrName = 0;
        ASSERT_NO_FATAL_FAILURE(startAndLaunch(signUp));
        auto step = std::make_shared<QV_inputPhone_QVVC>();
        step->init();
        push(step);
        const std::string phone = smsOn ? "13900000112" : "13900000111";
        typeInto(step->sms.phone, phone);
        typeInto(step->pwd, "frank-pw1");
        endEditing();
        if (smsOn) {
            // The code asked for, then the skip button after half a minute.
            ASSERT_FALSE(step->sms.code->isHidden()) << "no SMS row with the switch on";
            const std::string captcha = waitForCaptcha(phone);
            typeInto(step->sms.imgCode, captcha);
            endEditing();
            ASSERT_TRUE(driver->tap(step->sms.send));
            ASSERT_TRUE(runUntil([&] { return step->sms.smsSent; })) << "no code sent";
            clock->advance(31);
            driver->settle();
            driver->layout();
            ASSERT_FALSE(step->skipBtn->isHidden());
            ASSERT_TRUE(driver->tap(step->skipBtn));
        } else {
            ASSERT_TRUE(driver->tap(step->registerBtn));
        }
        ASSERT_TRUE(runUntil([&] { return top<QV_PSRegisterBaseVC>() != nullptr; })) << "no profile step";
        settleScreens();
        auto profile = top<QV_PSRegisterBaseVC>();
        EXPECT_FALSE(profile->isSmsRegister);
        typeNickname("Frank");
        said.clear();
        ASSERT_TRUE(driver->tap(profileConfirm()));
        if (!smsOn) {
            ASSERT_TRUE(runUntil([&] { return app().mainVc != nullptr; })) << "no main screen";
            EXPECT_EQ(servedCount("user/register ok"), 1u);
            EXPECT_GT(userIdOf(phone), 0);
            return;
        }
        // The stack refuses a phone registration without its SMS code; the
        // profile step shows its message and stays.
        ASSERT_TRUE(runUntil([&] { return !servedOf({"user/register"}).empty(); }));
        settleScreens();
        EXPECT_EQ(servedOf({"user/register"}), std::vector<std::string>{"user/register failed 1040301"});
        EXPECT_EQ(userIdOf(phone), -1);
        EXPECT_FALSE(app().mainVc);
        EXPECT_EQ(top<QV_PSRegisterBaseVC>(), profile);
        EXPECT_FALSE(said.empty()) << "the refusal was not shown";
    }
}

TEST_F(AccountStackRoadTest, WithTheSmsSwitchOffThePhoneInputStepRegistersWithoutACode) { skipRoad(false); }

TEST_F(AccountStackRoadTest, WithTheSmsSwitchOnTheStackRefusesThePhoneInputStepsSkipRoad) { skipRoad(true); }

TEST_F(AccountStackRoadTest, AnSmsLoginWithTheStacksCodeEndsInTheMainScreenAndTheCodeServesOnce) {
    devserver::SignUpSwitches signUp;
    signUp.smsCodes = true;
    ASSERT_NO_FATAL_FAILURE(startAndLaunch(signUp));
    devserver::NewUser person;
    person.phone = "13900000121";
    person.nickname = "Gina";
    std::string error;
    // Made the way an operator makes one, which asks for no SMS code.
    auto operatorOptions = stack->api().options();
    operatorOptions.signUp.smsCodes = false;
    const auto made = devserver::createUser(operatorOptions, person, "gina-pw1", &error);
    ASSERT_TRUE(made) << error;

    const auto openSmsLogin = [&] {
        auto screen = std::make_shared<QV_SMSLogin_QVViewController>();
        screen->qv_user = std::make_shared<QV_ZPUserObject>();
        push(screen);
        return screen;
    };
    auto screen = openSmsLogin();
    typeInto(screen->sms.phone, person.phone);
    endEditing();
    const std::string captcha = waitForCaptcha(person.phone);
    typeInto(screen->sms.imgCode, captcha);
    endEditing();
    ASSERT_TRUE(driver->tap(screen->sms.send));
    std::string code;
    ASSERT_TRUE(runUntil([&] { return !(code = stack->lastSmsCode("86" + person.phone)).empty(); }));
    typeInto(screen->sms.code, code);
    endEditing();
    ASSERT_TRUE(driver->tap(screen->qv_loginButton));
    ASSERT_TRUE(runUntil([&] { return app().mainVc != nullptr; })) << "no main screen";
    EXPECT_EQ(servedCount("user/login ok"), 1u);
    ASSERT_TRUE(server().myself);
    EXPECT_EQ(server().myself->userId, std::to_string(*made));
    // The chat's password is derived from the stored password digest, which
    // an SMS login has not got. The wait ends once the chat is online, or
    // once it is offline with no stream under way and no password to start
    // one with, which nothing but another login changes.
    const bool online = runUntil([] {
        auto& session = ZPXMPP::sharedInstance();
        if (session.isLogined == 1) return true;
        const auto* stream = session.stream();
        const auto password = platform::SecureStore::app().get("myUserPassword");
        return session.isLogined == -1 && (!stream || stream->state() == platform::XmppStream::State::Disconnected) &&
               (!password || password->empty());
    }, 8) && ZPXMPP::sharedInstance().isLogined == 1;
    std::printf("after the SMS login the chat is %s (state %d)\n", online ? "online" : "offline",
                static_cast<int>(ZPXMPP::sharedInstance().isLogined));

    // Signed out, the same code again: refused, the screen stays.
    ASSERT_NO_FATAL_FAILURE(logOut());
    said.clear();
    screen = openSmsLogin();
    typeInto(screen->sms.phone, person.phone);
    typeInto(screen->sms.code, code);
    endEditing();
    ASSERT_TRUE(driver->tap(screen->qv_loginButton));
    ASSERT_TRUE(runUntil([&] { return servedOf({"user/login"}).size() >= 2; }));
    settleScreens();
    EXPECT_EQ(servedOf({"user/login"}).back(), "user/login failed 1040102");
    EXPECT_TRUE(app().rootIsLoginScreen());
    EXPECT_EQ(top<QV_SMSLogin_QVViewController>(), screen);
    EXPECT_FALSE(said.empty()) << "the refusal was not shown";
}

TEST_F(AccountStackRoadTest, AWeChatAccountBoundToNobodyRegistersThenBindsAPhoneAndThatPhoneLogsIn) {
    devserver::SignUpSwitches signUp;
    signUp.smsCodes = true;
    signUp.regeditPhoneOrName = 0;
    ASSERT_NO_FATAL_FAILURE(startAndLaunch(signUp, true));

    // Refused as not bound: the binding state, the code kept as the id.
    ASSERT_NO_FATAL_FAILURE(weChatLogin("wx-henry"));
    ASSERT_TRUE(runUntil([&] { return login->isThirdLogin; })) << "no binding state";
    EXPECT_EQ(servedOf({"user/otherLogin"}), std::vector<std::string>{"user/otherLogin failed 1040305"});
    EXPECT_EQ(server().openId.size(), 32u) << "the WeChat code";
    EXPECT_EQ(server().thirdType, 2);
    settleScreens();

    // Registration from the form creates the account and binds it.
    ASSERT_TRUE(driver->tap(row("ZP_Register")));
    ASSERT_TRUE(runUntil([&] { return top<QV_RegisterViewController>() != nullptr; }));
    settleScreens();
    auto screen = top<QV_RegisterViewController>();
    const std::string phoneA = "13900000131";
    const std::string codeA = fillRegistration(*screen, phoneA, "henry-pw1");
    typeInto(screen->sms.code, codeA);
    endEditing();
    ASSERT_TRUE(driver->tap(screen->registerButton));
    ASSERT_TRUE(runUntil([&] { return top<QV_PSRegisterBaseVC>() != nullptr; })) << "no profile step";
    settleScreens();
    typeNickname("Henry");
    ASSERT_TRUE(driver->tap(profileConfirm()));
    ASSERT_TRUE(runUntil([&] { return app().mainVc != nullptr; })) << "no main screen";
    EXPECT_EQ(servedOf({"user/registerSDK", "user/register"}), std::vector<std::string>{"user/registerSDK ok"});
    const int64_t userId = userIdOf(phoneA);
    ASSERT_GT(userId, 0);
    EXPECT_EQ(storedNumber("SELECT userId FROM external_accounts WHERE type = ?", {int64_t{2}}), userId);
    EXPECT_EQ(tokensOf(userId), 1) << "the registration is the one login";

    // Signed in through WeChat, the bind mode sets a new number and password.
    auto bind = std::make_shared<QV_RegisterViewController>();
    bind->registType = 0;
    bind->isBindPhonePws = true;
    bind->init();
    push(bind);
    const std::string phoneB = "13900000132";
    const std::string codeB = fillRegistration(*bind, phoneB, "henry-pw2");
    typeInto(bind->sms.code, codeB);
    endEditing();
    ASSERT_TRUE(driver->tap(bind->registerButton));
    ASSERT_TRUE(runUntil([&] { return !servedOf({"user/otherBindPhonePassWord"}).empty(); }));
    settleScreens();
    EXPECT_EQ(servedOf({"user/otherBindPhonePassWord"}),
              std::vector<std::string>{"user/otherBindPhonePassWord ok"});
    EXPECT_NE(top<QV_RegisterViewController>(), bind) << "the bind screen stayed";
    EXPECT_EQ(userIdOf(phoneB), userId);
    // The code served once: the same binding again (through the API
    // client, as a second screen would need a fresh code) is refused.
    auto again = makeCaller();
    again->failedResult = 0;
    server().openAuth().QV_bindPhonePassWord(phoneB, "henry-pw2", "86", codeB, "0", again);
    ASSERT_TRUE(again->waitForResults(1));
    EXPECT_EQ(again->results().front().kind, "failed");
    EXPECT_EQ(servedOf({"user/otherBindPhonePassWord"}).back(), "user/otherBindPhonePassWord failed 1040301");

    // Signed out, the new number and password log in.
    ASSERT_NO_FATAL_FAILURE(logOut());
    ASSERT_NO_FATAL_FAILURE(passwordLogin(phoneB, "henry-pw2"));
    ASSERT_TRUE(runUntil([&] { return !app().rootIsLoginScreen(); })) << "no main screen after the password login";
    EXPECT_EQ(servedOf({"user/login"}).back(), "user/login ok");
    ASSERT_TRUE(server().myself);
    EXPECT_EQ(server().myself->userId, std::to_string(userId));
}

TEST_F(AccountStackRoadTest, TheBindingStateLogsAPasswordAccountInAndBindsItsWeChatAccount) {
    devserver::SignUpSwitches signUp;
    signUp.regeditPhoneOrName = 0;
    ASSERT_NO_FATAL_FAILURE(startAndLaunch(signUp, true));
    devserver::NewUser person;
    person.phone = "13900000141";
    person.nickname = "Iris";
    std::string error;
    const auto made = devserver::createUser(stack->api().options(), person, "iris-pw1", &error);
    ASSERT_TRUE(made) << error;

    ASSERT_NO_FATAL_FAILURE(weChatLogin("wx-iris"));
    ASSERT_TRUE(runUntil([&] { return login->isThirdLogin; })) << "no binding state";
    settleScreens();
    // The binding state's login: the account's number and password.
    ASSERT_NO_FATAL_FAILURE(passwordLogin(person.phone, "iris-pw1"));
    ASSERT_TRUE(runUntil([&] { return !app().rootIsLoginScreen(); })) << "no main screen after the binding";
    EXPECT_EQ(servedOf({"user/bindingTelephone", "user/login"}),
              std::vector<std::string>{"user/bindingTelephone ok"});
    EXPECT_EQ(storedNumber("SELECT userId FROM external_accounts WHERE type = ?", {int64_t{2}}), *made);
    ASSERT_TRUE(server().myself);
    EXPECT_EQ(server().myself->userId, std::to_string(*made));

    // Signed out, WeChat logs straight in.
    ASSERT_NO_FATAL_FAILURE(logOut());
    ASSERT_NO_FATAL_FAILURE(weChatLogin("wx-iris"));
    ASSERT_TRUE(runUntil([&] { return !app().rootIsLoginScreen(); })) << "no main screen after the WeChat login";
    EXPECT_EQ(servedOf({"user/otherLogin"}).back(), "user/otherLogin ok");
    ASSERT_TRUE(server().myself);
    EXPECT_EQ(server().myself->userId, std::to_string(*made));
}

namespace {

// ---- open authorisation and QR logins ------------------------------------------------------------

constexpr const char* kRoadPartnerScheme = "partnerapp";
constexpr const char* kRoadPartnerSecret = "partner-secret-of-the-roads";
constexpr const char* kRoadWebAppId = "webpartner";
constexpr const char* kRoadWebCallback = "https://partner.example.test/back";
// The stack's clock runs an hour ahead of the device's: what the client
// signs with the server's time only passes the stack's five-minute window.
constexpr double kRoadServerAhead = 3600;

ZPCHAT_TEST_TIME_LIMIT("OpenAuthStackRoadTest", 120);

class OpenAuthStackRoadTest : public AccountStackRoadTest {
protected:
    void TearDown() override {
        ZPShareManage::resetForTesting();
        AccountStackRoadTest::TearDown();
    }
    void startWithPartners() {
        ASSERT_NO_FATAL_FAILURE(startAndLaunch(devserver::SignUpSwitches{}, false, [](LocalStack::Options& o) {
            o.clock = [] {
                using namespace std::chrono;
                return duration<double>(system_clock::now().time_since_epoch()).count() + kRoadServerAhead;
            };
            o.openApps.push_back({kRoadPartnerScheme, kRoadPartnerSecret, "Partner", "", true});
            o.openApps.push_back({kRoadWebAppId, "web-secret-of-the-roads", "Web partner", kRoadWebCallback, true});
        }));
    }
    // An account made by the operator; its id.
    int64_t makePerson(const std::string& phone, const std::string& nickname, const std::string& password) {
        devserver::NewUser person;
        person.phone = phone;
        person.nickname = nickname;
        std::string error;
        const auto made = devserver::createUser(stack->api().options(), person, password, &error);
        EXPECT_TRUE(made) << error;
        return made.value_or(0);
    }
    void signInThroughTheForm(const std::string& phone, const std::string& password) {
        ASSERT_NO_FATAL_FAILURE(passwordLogin(phone, password));
        ASSERT_TRUE(runUntil([&] { return app().mainVc != nullptr && !app().rootIsLoginScreen(); }))
            << "no main screen";
        settleScreens();
    }
    std::vector<std::string> openedUrls() const {
        std::vector<std::string> out;
        for (const auto& opened : platform::Application::shared().openedURLs()) out.push_back(opened.url);
        return out;
    }
    // The JSON of a consent answer "<scheme>://ravolin/<escaped JSON>".
    static nlohmann::json consentAnswer(const std::string& url) {
        const std::string prefix = std::string(kRoadPartnerScheme) + "://ravolin/";
        if (url.rfind(prefix, 0) != 0) return nullptr;
        const auto text = platform::PercentEncoding::decode(url.substr(prefix.size()));
        return text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    }
};

TEST_F(OpenAuthStackRoadTest, APartnersRequestFromBeforeTheSignInIsConsentedOnceWithTheStacksProfile) {
    ASSERT_NO_FATAL_FAILURE(startWithPartners());
    const int64_t person = makePerson("13900000151", "Jade", "jade-pw1");
    // The partner asks while nobody is signed in: held, nothing sent.
    const std::string request =
        std::string("zpchat://") + kRoadPartnerScheme + "/RVL/" +
        platform::PercentEncoding::encode(
            nlohmann::json{{"type", 1}, {"info", {{"appName", "Partner"}, {"appSecret", kRoadPartnerSecret}}}}.dump());
    app().applicationOpenURLOptions(request, nlohmann::json::object());
    EXPECT_TRUE(app().hasPendingAuthRequest());
    EXPECT_FALSE(platform::UserDefaults::standard().contains(AppDelegate::kPendingAuthKey));

    ASSERT_NO_FATAL_FAILURE(signInThroughTheForm("13900000151", "jade-pw1"));
    EXPECT_GT(server().timeDifference, 1000 * (kRoadServerAhead - 60)) << "the server's clock was not learnt";
    std::shared_ptr<QV_AuthViewController> page;
    ASSERT_TRUE(runUntil([&] { return (page = top<QV_AuthViewController>()) != nullptr; })) << "no consent page";
    // The profile, or a refusal of the stack.
    const auto openServed = [&] { return servedOf({"open/authInterface", "open/codeAuthorCheck", "open/code/oauth"}); };
    ASSERT_TRUE(runUntil([&] {
        const auto all = openServed();
        return page->user.is_object() ||
               std::any_of(all.begin(), all.end(), [](const std::string& e) { return e.find("failed") != e.npos; });
    }));
    EXPECT_EQ(openServed(), (std::vector<std::string>{"open/authInterface ok", "open/codeAuthorCheck ok",
                                                             "open/code/oauth ok"}));
    ASSERT_TRUE(page->user.is_object()) << "the stack's profile did not arrive";
    EXPECT_EQ(page->user.value("nickName", ""), "Jade");
    const std::string openId = page->user.value("openId", "");
    EXPECT_FALSE(openId.empty());
    EXPECT_NE(openId, std::to_string(person)) << "the partner got the user id";

    settleScreens();
    ASSERT_TRUE(driver->tap(page->agreeButton));
    ASSERT_FALSE(openedUrls().empty());
    const nlohmann::json answer = consentAnswer(openedUrls().back());
    ASSERT_TRUE(answer.is_object()) << openedUrls().back();
    EXPECT_EQ(answer.value("result", false), true);
    EXPECT_EQ(answer["info"].value("openId", ""), openId);
    EXPECT_EQ(answer["info"].value("nickName", ""), "Jade");
    settleScreens();
    EXPECT_FALSE(top<QV_AuthViewController>());
    EXPECT_FALSE(app().hasPendingAuthRequest());

}

TEST_F(OpenAuthStackRoadTest, AnAuthorisationLinkIsAnsweredWithTheStacksUserAndAWebPageWithItsCode) {
    ASSERT_NO_FATAL_FAILURE(startWithPartners());
    const int64_t person = makePerson("13900000152", "Kai,userId=1", "kai-pw1");
    ASSERT_NO_FATAL_FAILURE(signInThroughTheForm("13900000152", "kai-pw1"));
    const auto presentedAuth = [&] {
        std::shared_ptr<QV_ZPAuth_QVViewController> screen;
        EXPECT_TRUE(runUntil([&] {
            screen = std::dynamic_pointer_cast<QV_ZPAuth_QVViewController>(app().window->topViewController());
            return screen != nullptr;
        })) << "no authorise-login screen";
        settleScreens();
        return screen;
    };

    // An app: the stack checks its secret and says it is certified.
    app().applicationOpenURLOptions(std::string("zpchat://open?type=Auth,appId=") + kRoadPartnerScheme +
                                        ",appSecret=" + kRoadPartnerSecret + ",urlSchemes=" + kRoadPartnerScheme,
                                    nlohmann::json::object());
    auto screen = presentedAuth();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(driver->tap(screen->loginButton));
    const std::string id = std::to_string(person);
    const std::string prefix = std::string(kRoadPartnerScheme) + "://type=Auth,userId=" + id +
                               ",nickName=Kai%2CuserId%3D1,avatarUrl=" +
                               platform::PercentEncoding::encode(stack->api().baseUrl() + "avatar/o/" +
                                                                 std::to_string(person % 10000) + "/" + id + ".jpg") +
                               ",birthday=";
    ASSERT_TRUE(runUntil([&] { return !openedUrls().empty() && openedUrls().back().rfind(prefix, 0) == 0; }))
        << (openedUrls().empty() ? std::string("nothing opened") : openedUrls().back());
    EXPECT_EQ(servedOf({"open/authInterface"}).back(), "open/authInterface ok");
    settleScreens();

    // A web page: the code comes back for its registered address, and the
    // stack takes that code once.
    app().applicationOpenURLOptions(std::string("zpchat://webauth?appId=") + kRoadWebAppId +
                                        ",callbackUrl=" + platform::PercentEncoding::encode(kRoadWebCallback),
                                    nlohmann::json::object());
    screen = presentedAuth();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->isWebAuth);
    ASSERT_TRUE(driver->tap(screen->loginButton));
    const std::string web = std::string(kRoadWebCallback) + "?code=";
    ASSERT_TRUE(runUntil([&] { return openedUrls().back().rfind(web, 0) == 0; })) << openedUrls().back();
    const std::string code = openedUrls().back().substr(web.size());
    EXPECT_EQ(servedOf({"open/codeAuthorCheck"}).back(), "open/codeAuthorCheck ok");
    platform::HttpResponse profile;
    bool done = false;
    platform::HttpClient::shared().start(
        platform::HttpRequest::get(stack->api().baseUrl() + "open/code/oauth?code=" + code),
        [&](const platform::HttpResponse& r) {
            profile = r;
            done = true;
        });
    ASSERT_TRUE(runUntil([&] { return done; }));
    const auto reply = nlohmann::json::parse(profile.body, nullptr, false);
    EXPECT_EQ(reply.value("resultCode", 0), 1) << profile.body;
    EXPECT_EQ(ZPTextOrEmpty(ZPEntry(reply, "data", "nickName")), "Kai,userId=1");
}

TEST_F(OpenAuthStackRoadTest, EachKindOfLoginCodeIsConfirmedByTheStackOnce) {
    ASSERT_NO_FATAL_FAILURE(startWithPartners());
    const int64_t person = makePerson("13900000153", "Lena", "lena-pw1");
    ASSERT_NO_FATAL_FAILURE(signInThroughTheForm("13900000153", "lena-pw1"));
    for (const auto kind : {devserver::QrLoginKind::PublicAccount, devserver::QrLoginKind::OpenPlatform,
                            devserver::QrLoginKind::Client}) {
        const std::string code = stack->issueQrLoginToken(kind);
        SCOPED_TRACE(code);
        ASSERT_FALSE(code.empty());
        const auto confirm = [&] {
            auto reader = std::make_shared<QV_ZPScanQR_QVViewController>();
            reader->init();
            push(reader);
            reader->captureOutput({code});
            settleScreens();
            return top<QV_PublicNumberLogin_QVVC>();
        };
        auto screen = confirm();
        ASSERT_TRUE(screen) << "the reader opened no confirmation";
        EXPECT_EQ(stack->qrLoginConfirmedBy(code), 0);
        ASSERT_TRUE(driver->tap(screen->loginButton));
        ASSERT_TRUE(runUntil([&] { return stack->qrLoginConfirmedBy(code) == person; })) << "not confirmed";
        ASSERT_TRUE(runUntil([&] { return top<QV_PublicNumberLogin_QVVC>() == nullptr; })) << "the screen stayed";

        // The same code again: the stack refuses, the screen stays.
        said.clear();
        screen = confirm();
        ASSERT_TRUE(screen);
        ASSERT_TRUE(driver->tap(screen->loginButton));
        ASSERT_TRUE(runUntil([&] { return !said.empty(); })) << "the refusal was not shown";
        settleScreens();
        EXPECT_EQ(top<QV_PublicNumberLogin_QVVC>(), screen);
        ASSERT_TRUE(driver->tap(screen->cancelButton));
        settleScreens();
        EXPECT_FALSE(top<QV_PublicNumberLogin_QVVC>());
    }
    EXPECT_EQ(servedOf({"mp/loginPublicAcc", "open/loginPublicOpenAcc", "user/login/scan"}).size(), 6u);
}

} // namespace

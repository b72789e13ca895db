// Where the login screen leads: registration (and the login after it), the
// password-reset screens by kind, and the located position it keeps.

#include "LoginScreenTestSupport.h"

#include "NoVek_forgetPwd_NoVekVC.h"
#include "QV_AuthViewController.h"
#include "QV_ForgetPwdForUserViewController.h"
#include "QV_RegisterViewController.h"
#include "QV_ZPUserObject.h"
#include "ZPAccountNotifications.h"

namespace {

// Drives the login screen through the window, then checks which screen lies on top or what the API
// client and the saved defaults hold. launchToForm serves a configuration before it launches,
// since the rows shown depend on it, then waits for the start-up decision; top() reads the last
// view of the navigation, which a test casts to the screen it expects. The last test builds its
// login screen by hand, because its flags are set before init(). Tests that loop over cases
// release the driver and the screen before resetting the shell, so that each case launches afresh.
class LoginNavigationTest : public LoginScreenTest {
protected:
    void launchToForm(nlohmann::json config) {
        serveConfig(std::move(config));
        launchToLogin();
        // An ASSERT in a void helper returns from the helper alone; after a failure here the
        // calling test still runs on.
        ASSERT_TRUE(waitForStartUp());
        driver->layout();
    }
    platform::ViewControllerRef top() const { return AppDelegate::shared().navigation->subViews().back(); }
};

TEST_F(LoginNavigationTest, TheRegisterRowOpensRegistrationForTheKindShown) {
    launchToForm({{"regeditPhoneOrName", 1}, {"isOpenRegister", 1}});
    ASSERT_TRUE(tapRow("ZP_Register"));
    auto registration = std::dynamic_pointer_cast<QV_RegisterViewController>(top());
    ASSERT_TRUE(registration);
    EXPECT_EQ(registration->registType, 1);
    EXPECT_FALSE(registration->iswWxinLogin);
}

// Posts the success notification by hand in both states of isLogin, so no registration screen is
// needed. The flag alone decides whether a login request follows.
TEST_F(LoginNavigationTest, AFinishedRegistrationLogsInOnlyWhenItsStepDidNot) {
    launchToForm({{"regeditPhoneOrName", 0}});
    // The profile step logged the new user in already.
    server().isLogin = true;
    platform::post(zpaccount::kRegistSuccessNotification, nullptr);
    // Gives a wrongly sent login time to reach the test server before the check that none did.
    settle(0.3, 0.0);
    EXPECT_TRUE(login->isRegistSuccess);
    EXPECT_TRUE(http.requestsTo("/user/login").empty()) << "a second login would replace the new token";

    // A registration that did not: one login, then straight to the main screen.
    server().isLogin = false;
    server().myself->profile().phone = kPhone;
    // The profile holds the password already hashed. The request must carry this value as it is,
    // whereas the phone number is hashed on sending.
    server().myself->profile().password = platform::md5Hex("new-pw");
    http.reply("POST", "/user/login", ok({{"userId", "10051"}, {"access_token", "tok-new"}}));
    platform::post(zpaccount::kRegistSuccessNotification, nullptr);
    // Posted twice in a row on purpose: the second notification arrives while the first login is
    // still under way and must not send another, hence the single request expected below.
    platform::post(zpaccount::kRegistSuccessNotification, nullptr);
    ASSERT_TRUE(waitFor([&] { return mainScreenShown(); }));
    const auto sent = http.requestsTo("/user/login");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("telephone"), platform::md5Hex(kPhone));
    EXPECT_EQ(sent[0].formValue("password"), platform::md5Hex("new-pw"));
    // This login leaves no remembered login name behind.
    EXPECT_FALSE(platform::UserDefaults::standard().contains("myUserLoginName"));
}

// Walks the combinations of account kind and security questions. Phone accounts reset by code,
// named accounts by questions, and a named account without questions has no way to reset, so its
// form must lack the link.
TEST_F(LoginNavigationTest, TheForgotLinkOpensTheResetOfTheKind) {
    struct Case {
        const char* name;
        nlohmann::json config;
        bool link;
        bool byQuestions;
    };
    const std::vector<Case> cases{
        {"phone", {{"regeditPhoneOrName", 0}}, true, false},
        {"account with questions", {{"regeditPhoneOrName", 1}, {"isQestionOpen", 1}}, true, true},
        {"account without questions", {{"regeditPhoneOrName", 1}, {"isQestionOpen", 0}}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        launchToForm(c.config);
        auto link = rowButton("ZP_ForgetPassWord");
        // Compares presence with expectation, so a link that shows where it should not fails as
        // well as a missing one. The third case ends its checks here.
        ASSERT_EQ(link != nullptr, c.link);
        if (c.link) {
            ASSERT_TRUE(driver->tap(link));
            if (c.byQuestions) {
                auto reset = std::dynamic_pointer_cast<QV_ForgetPwdForUserViewController>(top());
                ASSERT_TRUE(reset);
                EXPECT_EQ(reset->forgetStep, 1);
                EXPECT_TRUE(reset->userField);
            } else {
                auto reset = std::dynamic_pointer_cast<NoVek_forgetPwd_NoVekVC>(top());
                ASSERT_TRUE(reset);
                EXPECT_FALSE(reset->isModify);
                EXPECT_EQ(reset->forgetType, 0);
                // The reset form: the number with its calling code, the codes.
                EXPECT_TRUE(reset->sms.areaCodeBtn);
                EXPECT_TRUE(reset->sms.send);
                EXPECT_FALSE(reset->oldPwd);
            }
        }
        // The driver and the fixture's reference to the screen go first, so that neither holds on
        // to the old shell when its objects are reset.
        driver.reset();
        login.reset();
        resetShellObjects();
    }
}

// Calls the screen's location callback directly with a made-up place, then follows the values to
// the client, to the saved dictionary and back from there after a new configuration reply.
TEST_F(LoginNavigationTest, ALocatedPositionIsKeptForTheNextLogin) {
    // Locating on: the start-up decision starts the screen's locating.
    launchToForm({{"isOpenPositionService", 0}, {"XMPPDomain", "localhost"}});
    ASSERT_TRUE(login->userLocation);
    EXPECT_EQ(server().location, login->userLocation);
    auto location = std::make_shared<QV_ZPLocation>();
    login->location(*location, std::string("CN"), std::string("Shenzhen"), std::string("440300"),
                    std::string("Nanshan"), 22.5, 113.9);
    EXPECT_EQ(server().countryCode, "CN");
    EXPECT_EQ(server().cityName, "Shenzhen");
    // The city id comes in as the text "440300" and is kept as a number.
    EXPECT_EQ(server().cityId, 440300);
    EXPECT_EQ(server().address, "Nanshan");
    const auto kept = platform::UserDefaults::standard().dictionary("kLocationLogin");
    ASSERT_TRUE(kept);
    EXPECT_DOUBLE_EQ((*kept)["latitude"].get<double>(), 22.5);
    EXPECT_DOUBLE_EQ((*kept)["longitude"].get<double>(), 113.9);

    // The next configuration reply puts it on the client.
    server().latitude = 0;
    server().longitude = 0;
    server().getSetting(login->configReply());
    ASSERT_TRUE(waitFor([&] { return server().latitude == 22.5; }));
    EXPECT_DOUBLE_EQ(server().longitude, 113.9);
}

// Runs the same successful login under two flags. Switching user posts both notifications once and
// opens nothing here; a partner's request posts neither and puts the consent screen on top. In
// both cases the main screen stays away.
TEST_F(LoginNavigationTest, ASwitchOfUserAnnouncesTheLoginAndAPartnersRequestOpensItsConsent) {
    http.reply("POST", "/user/login", ok({{"userId", "10050"}, {"access_token", "tok-switch"}}));
    http.reply("POST", "/user/get", ok({{"userId", "10050"}}));
    struct Case {
        const char* name;
        bool switchUser;
        bool fromAuth;
    };
    for (const Case& c : {Case{"switch user", true, false}, Case{"partner", false, true}}) {
        SCOPED_TRACE(c.name);
        serveConfig({{"regeditPhoneOrName", 0}});
        AppDelegate& app = launch();
        auto& hooks = AppDelegateHooks::shared();
        // This test does not go through launchToLogin, so it has to install the toast recorder
        // itself.
        hooks.toast = [this](const std::string& text) { shell.toasts.push_back(text); };
        login = std::make_shared<QV_LoginViewController>();
        login->isSwitchUser = c.switchUser;
        login->isPushEntering = true;
        login->isFromAuth = c.fromAuth;
        login->shareInfoDic = {{"info", {{"appName", "Partner"}}}};
        login->fromSchema = "partner";
        login->init();
        // Forgets the requests recorded during the launch. Otherwise a /config request of the
        // launch could satisfy waitForStartUp before this screen had asked for its own.
        http.clearRequests();
        app.navigation->setRootViewController(login);
        ASSERT_TRUE(waitForStartUp());
        driver->layout();
        // Created after the start-up, so the counts cover just the login that follows.
        NotificationRecorder clickLogin(zpaccount::kXmppClickLoginNotification);
        NotificationRecorder updated(zpaccount::kUpdateUserNotification);
        ASSERT_TRUE(typeInto(login->nameField(), kPhone));
        ASSERT_TRUE(typeInto(login->passwordField(), "pw"));
        ASSERT_TRUE(tapRow("ZP_LoginNow"));
        ASSERT_TRUE(waitFor([&] { return !login->isLoginPending(); }));
        settle(0.2, 0.0);
        EXPECT_FALSE(mainScreenShown());
        EXPECT_EQ(clickLogin.count, c.switchUser ? 1 : 0);
        EXPECT_EQ(updated.count, c.switchUser ? 1 : 0);
        if (c.switchUser) {
            EXPECT_EQ(server().config->lastLoginType(), 0);
        }
        if (c.fromAuth) {
            auto consent = std::dynamic_pointer_cast<QV_AuthViewController>(top());
            ASSERT_TRUE(consent);
            // The consent screen receives the inner "info" object, not the whole shareInfoDic. The
            // extra parentheses keep the macro from splitting the braced value at its comma.
            EXPECT_EQ(consent->infoDic, (nlohmann::json{{"appName", "Partner"}}));
            EXPECT_EQ(consent->fromSchema, "partner");
            EXPECT_EQ(app.navigation->subViews().front(), login) << "the login screen stays beneath";
        }
        driver.reset();
        login.reset();
        resetShellObjects();
        // The next case meets nobody remembered.
        auto& defaults = platform::UserDefaults::standard();
        defaults.set("AutoLogin", false);
        defaults.remove("myUserLoginName");
        platform::SecureStore::app().remove("myToken");
    }
}

} // namespace

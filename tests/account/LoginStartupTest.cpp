// The login screen's start: the configuration fetch by reachability and its
// fallback, and the decision that follows each configuration reply (the
// automatic login half a second later, behind the launch cover; the form).

#include "LoginScreenTestSupport.h"

#include "ImageView.h"

namespace {

using LoginStartupTest = LoginScreenTest;

// Follows the login screen from launch to its first decision: whether the configuration is
// fetched, and whether the cover then gives way to the form or stays up for an automatic login.
// Reachability, saved credentials and server replies are set before the launch, since the screen
// acts on them as it starts. Network replies are awaited with the manual clock standing, and
// advance() alone moves it, so the half-second delay can be checked from both sides. Checks that
// nothing was sent come after a short settle, which gives a stray request time to arrive.
TEST_F(LoginStartupTest, WithoutNetworkNoConfigurationIsAskedForUntilTheNetworkComesUp) {
    platform::NetworkReachability::setStateForTesting(0u);
    serveConfig();
    launchToLogin();
    settle(0.3, 0.0);
    EXPECT_TRUE(http.requestsTo("/config").empty());
    EXPECT_TRUE(login->lunchImageView) << "the cover stays while nothing is known";

    platform::NetworkReachability::setStateForTesting(platform::NetworkReachability::kReachable);
    ASSERT_TRUE(waitForStartUp());
    EXPECT_EQ(http.requestsTo("/config").size(), 1u);
    EXPECT_FALSE(login->lunchImageView) << "nothing to log in with: the form shows";

    // Fetched once: later reports of the network ask for nothing more.
    platform::NetworkReachability::setStateForTesting(0u);
    // Going down and up again is a real change of state, so the screen does get a new report and
    // has to ignore it.
    platform::NetworkReachability::setStateForTesting(platform::NetworkReachability::kReachable);
    settle(0.3, 0.0);
    EXPECT_EQ(http.requestsTo("/config").size(), 1u);
}

// The server answers, but with resultCode 0, which counts as a failure just as a lost connection
// would. The client must then switch to the saved address, drop the cover and stay silent.
TEST_F(LoginStartupTest, AFailedConfigurationUsesTheLastAddressThatWorkedWithoutAnAlert) {
    const std::string last = http.url("/last/");
    platform::UserDefaults::standard().set("kLastApiUrl", last);
    http.reply("GET", "/config", TestReply::json(R"({"resultCode":0,"resultMsg":"down"})"));
    launchToLogin();
    ASSERT_TRUE(waitFor([&] { return server().config->apiUrl == last; }));
    settle(0.3, 0.0);
    EXPECT_TRUE(shell.toasts.empty());
    EXPECT_TRUE(shell.alerts.empty());
    EXPECT_FALSE(login->lunchImageView);
    // Monitoring goes on: the next report asks again.
    platform::NetworkReachability::setStateForTesting(platform::NetworkReachability::kReachable);
    // The repeated request may go to the original address or to the one under /last/, so both
    // counts are added: one from the start plus one from the new report makes two.
    EXPECT_TRUE(waitFor([&] { return http.requestsTo("/config").size() + http.requestsTo("/last/config").size() >= 2; }));
}

// Steps the clock around the delay: after 0.45 s nothing may have been sent, and 0.1 s later, at
// 0.55 s, the login must have gone out. The request carries the saved token, and the token in the
// reply then replaces it in the store.
TEST_F(LoginStartupTest, AutoLoginGoesHalfASecondAfterTheConfigurationAndShowsTheMainScreen) {
    platform::SecureStore::app().set("myToken", kSavedToken);
    platform::UserDefaults::standard().set("AutoLogin", true);
    serveConfig();
    http.reply("POST", "/user/login/auto",
               ok({{"userId", "10050"}, {"access_token", "tok-renewed"}, {"salt", "9c1f"}}));
    launchToLogin();
    ASSERT_TRUE(waitForStartUp());
    EXPECT_TRUE(login->lunchImageView) << "the cover hides the form while the automatic login runs";
    EXPECT_TRUE(http.requestsTo("/user/login/auto").empty());

    // A second configuration reply decides again, and sends nothing more.
    server().getSetting(login->configReply());
    ASSERT_TRUE(waitFor([&] { return http.requestsTo("/config").size() == 2; }));
    settle(0.2, 0.0);

    advance(0.45);
    settle(0.2, 0.0);
    EXPECT_TRUE(http.requestsTo("/user/login/auto").empty());
    advance(0.1);
    ASSERT_TRUE(waitFor([&] { return mainScreenShown(); }));
    const auto sent = http.requestsTo("/user/login/auto");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("access_token"), kSavedToken);
    EXPECT_EQ(platform::UserDefaults::standard().string("myUserPasswordSalt"), "9c1f");
    EXPECT_EQ(platform::SecureStore::app().get("myToken"), "tok-renewed");
    EXPECT_FALSE(AppDelegate::shared().rootIsLoginScreen());
    // Passes the delay once more, so a second login left scheduled by the repeated configuration
    // reply would show up in the count.
    advance(1.0);
    settle(0.2, 0.0);
    EXPECT_EQ(http.requestsTo("/user/login/auto").size(), 1u);
}

// Separates a server that says no from one that cannot be heard. A refusal with resultCode 0
// clears the token and password in both stores and on the client; a dropped connection proves
// nothing about them, so all stay for a later try.
TEST_F(LoginStartupTest, ARefusedAutoLoginForgetsTheCredentialsAndANetworkFailureKeepsThem) {
    struct Case {
        const char* name;
        TestReply reply;
        bool kept;
    };
    const std::vector<Case> cases{
        {"refused", refused(0, "no such login"), false},
        {"connection lost", TestReply::dropConnection(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& app = platform::SecureStore::app();
        auto& shared = platform::SecureStore::shared();
        // Written anew for each case, because the refused one before it has erased these entries.
        app.set("myToken", kSavedToken);
        app.set("myUserPassword", platform::md5Hex("pw"));
        shared.set("myShareExtensionToken", kSavedToken);
        shared.set("myShareExtensionPassword", platform::md5Hex("pw"));
        platform::UserDefaults::standard().set("AutoLogin", true);
        serveConfig();
        http.reply("POST", "/user/login/auto", c.reply);
        // Without this the second case could pass its request check on the login sent by the
        // first.
        http.clearRequests();
        launchToLogin();
        ASSERT_TRUE(waitForStartUp());
        advance(0.6);
        ASSERT_TRUE(waitFor([&] { return !login->isLoginPending(); }));
        // (libcurl tries a dropped keep-alive connection once more itself.)
        EXPECT_FALSE(http.requestsTo("/user/login/auto").empty());
        EXPECT_FALSE(mainScreenShown());
        EXPECT_FALSE(login->lunchImageView);
        EXPECT_EQ(app.contains("myToken"), c.kept);
        EXPECT_EQ(app.contains("myUserPassword"), c.kept);
        EXPECT_EQ(shared.contains("myShareExtensionToken"), c.kept);
        EXPECT_EQ(shared.contains("myShareExtensionPassword"), c.kept);
        EXPECT_EQ(server().access_token.has_value(), c.kept);
        // The person is told either way.
        EXPECT_FALSE(shell.toasts.empty());
        // Emptied so that the next case has to produce a toast of its own.
        shell.toasts.clear();
        driver.reset();
        login.reset();
        resetShellObjects();
    }
}

// The saved token alone is not enough: with the AutoLogin flag off, the screen goes to the form.
// Moving the clock a full second, twice the delay, shows that no login was merely waiting.
TEST_F(LoginStartupTest, WithAutomaticLoginOffASavedTokenSendsNothingAndShowsTheForm) {
    platform::SecureStore::app().set("myToken", kSavedToken);
    platform::UserDefaults::standard().set("AutoLogin", false);
    serveConfig();
    launchToLogin();
    ASSERT_TRUE(waitForStartUp());
    advance(1.0);
    settle(0.2, 0.0);
    EXPECT_TRUE(http.requestsTo("/user/login/auto").empty());
    EXPECT_TRUE(http.requestsTo("/user/login").empty());
    EXPECT_FALSE(login->lunchImageView);
    EXPECT_TRUE(rowButton("ZP_LoginNow"));
}

// Checked straight after the screen is shown, without waiting for the start-up decision, so the
// cover must be absent from the beginning and not just removed later.
TEST_F(LoginStartupTest, ThePushEnteredScreenHasNoCover) {
    serveConfig();
    AppDelegate& app = launch();
    app.showLoginUIPushEntering();
    login = std::dynamic_pointer_cast<QV_LoginViewController>(app.navigation->subViews().front());
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->isPushEntering);
    EXPECT_FALSE(login->lunchImageView);
}

} // namespace

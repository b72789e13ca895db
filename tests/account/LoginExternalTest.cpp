// The login screen's external logins through the vendor stand-ins: the
// bar, one request per WeChat answer and only for the screen's own state,
// the 3-second rule, QQ's token, the binding state after "not bound" and
// the invite-code dialog.

#include "LoginScreenTestSupport.h"

#include "Button.h"
#include "QQLoginComponent.h"
#include "QV_ContentModification_QVView.h"
#include "QV_RegisterViewController.h"
#include "Screen.h"
#include "TextField.h"
#include "UIView+CustomAlertView.h"

namespace {

// Each test runs the login screen from launch through an external login: it serves a
// configuration, taps a button of the bar, hands the vendor's answer back as a URL and then reads
// the recorded requests, the shared server object, the stored defaults and the toasts. The
// consents collected by the taps supply the state that WeChat's answer must repeat, so a test
// launches and asks before it answers. The server's reply then decides the path: "not bound" puts
// the screen in the binding state, where the log-in button sends the binding, while a new account
// leads to the invite-code dialog.
class LoginExternalTest : public LoginScreenTest {
protected:
    static constexpr const char* kWeChatAppId = "wx123";

    // The app id set here is also the scheme of the URL that answerWeChat builds, so both come
    // from one constant and the answer reaches the WeChat handling.
    void SetUp() override {
        LoginScreenTest::SetUp();
        BuildSettings::shared().set("wechatAppId", kWeChatAppId);
    }
    // The configuration has to be served before the launch, because the start-up decision is made
    // from it. The layout at the end gives the form its frames before a test looks up or taps
    // anything.
    void launchToForm(nlohmann::json config) {
        serveConfig(std::move(config));
        launchToLogin();
        ASSERT_TRUE(waitForStartUp());
        driver->layout();
    }
    // The buttons carry their image name as accessibility label, which is how one is told from
    // another. The result is null both when the bar does not exist and when it lacks that button.
    std::shared_ptr<platform::Button> barButton(const std::string& image) {
        if (!login->thirdLoginView) return nullptr;
        for (const auto& button : login->thirdLoginView->buttons())
            if (button->accessibilityLabel() == image) return button;
        return nullptr;
    }
    // WeChat's answer coming back into the app as its URL.
    static bool answerWeChat(const std::string& query) {
        return AppDelegate::shared().applicationOpenURLOptions(std::string(kWeChatAppId) + "://oauth?" + query,
                                                               nlohmann::json::object());
    }
    // Taps the WeChat button; the state of the consent it showed (empty
    // when none showed).
    std::string askWeChat() {
        // The count is taken before the tap, so an older consent is not mistaken for a new one
        // when the 3-second rule swallows the tap.
        const size_t before = consents.size();
        driver->tap(barButton(ThirdLoginView::kWeChatImage));
        return consents.size() > before ? consents.back()->state : std::string();
    }
    // The invite-code dialog on screen, or null.
    static std::shared_ptr<QV_ContentModification_QVView> inviteDialog() {
        for (const auto& view : UIView_CustomAlertView::presentedViews())
            if (auto dialog = std::dynamic_pointer_cast<QV_ContentModification_QVView>(view)) return dialog;
        return nullptr;
    }
};

TEST_F(LoginExternalTest, EachWeChatAnswerSendsOneRequestOnlyForTheStateThisScreenAskedWith) {
    // The refusal keeps the login screen up, which lets the test ask WeChat again further down.
    http.reply("POST", "/user/otherLogin", refused(QV_LoginViewController::kNotBoundCode, "not bound"));
    launchToForm({{"wechatLoginStatus", 1}});
    // WeChat alone: one centred button.
    ASSERT_EQ(login->thirdLoginView->buttons().size(), 1u);
    const platform::Rect frame = barButton(ThirdLoginView::kWeChatImage)->frame();
    // A lone button 45 points wide is centred: on a screen 375 points wide its left edge would be
    // at 165.
    EXPECT_DOUBLE_EQ(frame.origin.x, (platform::Screen::bounds().width() - 45) / 2);

    const std::string state = askWeChat();
    ASSERT_EQ(state.size(), 32u) << "the request carries a fresh random state";
    EXPECT_EQ(state, login->weChatState());
    EXPECT_EQ(consents.back()->permissions, std::vector<std::string>{"snsapi_userinfo"});

    EXPECT_TRUE(answerWeChat("code=C-1&state=" + state));
    ASSERT_TRUE(waitFor([&] { return !http.requestsTo("/user/otherLogin").empty(); }));
    // The same answer again starts nothing.
    EXPECT_TRUE(answerWeChat("code=C-1&state=" + state));
    // A request that must not happen cannot be waited for. The pause gives a wrongly started one
    // time to appear before the count.
    settle(0.3, 0.0);
    const auto sent = http.requestsTo("/user/otherLogin");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("code"), "C-1");
    EXPECT_EQ(sent[0].formValue("otherType"), "2");

    // Within 3 seconds no second request to WeChat; after them a new state.
    advance(1);
    EXPECT_EQ(askWeChat(), "");
    // Together with the second above, 3.5 seconds have now passed since the first tap, which is
    // beyond the limit.
    advance(2.5);
    const std::string second = askWeChat();
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second, state);
    // An answer with another request's state, or a refusal, sends nothing.
    EXPECT_TRUE(answerWeChat("code=C-2&state=" + state));
    // This state was issued by no request at all, whereas the one before it was real but already
    // replaced by the second request.
    EXPECT_TRUE(answerWeChat("code=C-3&state=someone-elses"));
    // Here the state is the current one, but WeChat's -2 means that the person cancelled, and the
    // answer has no code to send.
    EXPECT_TRUE(answerWeChat("errCode=-2&state=" + second));
    settle(0.3, 0.0);
    // The one request counted is still the one for C-1. None of the three later answers added to
    // it.
    EXPECT_EQ(http.requestsTo("/user/otherLogin").size(), 1u);
    EXPECT_TRUE(shell.alerts.empty());
}

TEST_F(LoginExternalTest, QQLogsInWithItsTokenAndTapsWithinThreeSecondsStartNothing) {
    http.reply("POST", "/user/otherLogin", refused(QV_LoginViewController::kNotBoundCode, "not bound"));
    // The QQ app id comes from the configuration and returns as part of the answer's scheme: "42"
    // gives tencent42.
    launchToForm({{"qqLoginStatus", 1}, {"wechatLoginStatus", 1}, {"qqLoginAppId", "42"}});
    ASSERT_TRUE(barButton(ThirdLoginView::kQQImage));
    ASSERT_TRUE(driver->tap(barButton(ThirdLoginView::kQQImage)));
    ASSERT_EQ(consents.size(), 1u);
    EXPECT_EQ(consents[0]->vendor, platform::Vendor::QQ);
    EXPECT_EQ(consents[0]->permissions.front(), "get_user_info");
    advance(1);
    // The tap itself must succeed, so the unchanged count of consents is due to the time rule and
    // not to a missing button.
    ASSERT_TRUE(driver->tap(barButton(ThirdLoginView::kQQImage)));
    EXPECT_EQ(consents.size(), 1u);

    // QQ's answer goes straight to its own handler and carries no state, unlike WeChat's, which
    // passes through the app delegate.
    ASSERT_TRUE(platform::QQOAuth::handleOpenURL("tencent42://oauth?access_token=T-1&openid=O-1&expires_in=600"));
    ASSERT_TRUE(waitFor([&] { return !http.requestsTo("/user/otherLogin").empty(); }));
    const auto sent = http.requestsTo("/user/otherLogin").front();
    EXPECT_EQ(sent.formValue("otherType"), "1");
    // For QQ the field "code" carries the open id and the token travels in "otherToken". For
    // WeChat the same field carries the code from the answer.
    EXPECT_EQ(sent.formValue("code"), "O-1");
    EXPECT_EQ(sent.formValue("otherToken"), "T-1");
    EXPECT_EQ(server().openId, "O-1");
    EXPECT_EQ(server().thirdType, ThirdLoginView::kQQ);
    EXPECT_FALSE(login->isWXLogin);

    // With the second above this makes four seconds since the first tap, so QQ may be asked again.
    advance(3);
    ASSERT_TRUE(driver->tap(barButton(ThirdLoginView::kQQImage)));
    EXPECT_EQ(consents.size(), 2u);
}

TEST_F(LoginExternalTest, NotBoundTellsThePersonAndTheBindingLogsInWithTheTypedPhoneAndPassword) {
    // The reply is written out by hand because it needs an open id in its data next to the
    // refusing code.
    http.reply("POST", "/user/otherLogin",
               TestReply::json(nlohmann::json{{"resultCode", QV_LoginViewController::kNotBoundCode},
                                              {"resultMsg", "not bound"},
                                              {"data", {{"openId", "wx-open-9"}}}}
                                   .dump()));
    int bindings = 0;
    // The counter picks the reply: the first binding is refused for want of an account, later ones
    // succeed. It also tells the test below when the first has been answered.
    http.on("POST", "/user/bindingTelephone", [&](const RecordedRequest&, TestReply& reply) {
        // The first phone has no account: registration opens.
        reply = ++bindings == 1 ? refused(QV_LoginViewController::kNoAccountCode, "no account")
                                : ok({{"userId", "10050"}, {"access_token", "tok-bound"}});
    });
    http.reply("POST", "/user/get", ok({{"userId", "10050"}}));
    launchToForm({{"wechatLoginStatus", 1}, {"regeditPhoneOrName", 0}});
    const std::string state = askWeChat();
    ASSERT_TRUE(answerWeChat("code=C-7&state=" + state));
    // This flag marks the binding state. The checks after it rely on the refusal having been
    // handled, not merely on the request having been sent.
    ASSERT_TRUE(waitFor([&] { return login->isThirdLogin; }));
    settle(0.2, 0.0);
    EXPECT_EQ(shell.toasts, std::vector<std::string>{localized("ZPLogin_BindAccountTip")});
    EXPECT_TRUE(shell.alerts.empty());
    EXPECT_EQ(server().openId, "wx-open-9");
    // A start-up decision in the binding state sends no empty binding.
    server().getSetting(login->configReply());
    // One of the two requests was made by the launch and the other by the repeated call above.
    ASSERT_TRUE(waitFor([&] { return http.requestsTo("/config").size() == 2; }));
    settle(0.2, 0.0);
    driver->layout();
    EXPECT_TRUE(http.requestsTo("/user/bindingTelephone").empty());

    // The binding needs the phone and the password: nothing empty goes.
    shell.toasts.clear();
    // With both fields empty the phone is asked for first, so there is exactly one toast and it
    // names the phone.
    ASSERT_TRUE(tapRow("ZP_LoginNow"));
    settle(0.2, 0.0);
    EXPECT_TRUE(http.requestsTo("/user/bindingTelephone").empty());
    EXPECT_EQ(shell.toasts, std::vector<std::string>{localized("ZP_InputPhone")});

    ASSERT_TRUE(typeInto(login->nameField(), "13900000001"));
    ASSERT_TRUE(typeInto(login->passwordField(), "bind-pw"));
    ASSERT_TRUE(tapRow("ZP_LoginNow"));
    // The counter shows that the server was asked, and the end of the pending login shows that the
    // screen has dealt with the reply. Either alone could let the checks below run too early.
    ASSERT_TRUE(waitFor([&] { return bindings == 1 && !login->isLoginPending(); }));
    EXPECT_TRUE(http.requestsTo("/user/login").empty()) << "the binding state sends no password login";
    EXPECT_TRUE(shell.alerts.empty());
    EXPECT_FALSE(mainScreenShown());
    // No account for that phone: registration opens, as after WeChat.
    auto nav = AppDelegate::shared().navigation;
    auto registration = std::dynamic_pointer_cast<QV_RegisterViewController>(nav->subViews().back());
    ASSERT_TRUE(registration);
    EXPECT_EQ(registration->registType, 0);
    // The form must be on top again before the next phone is typed, so the test pops the
    // registration screen and lets time pass.
    nav->popToRootViewController();
    advance(0.5);

    ASSERT_TRUE(typeInto(login->nameField(), "13900000002"));
    ASSERT_TRUE(typeInto(login->passwordField(), "bind-pw"));
    ASSERT_TRUE(tapRow("ZP_LoginNow"));
    ASSERT_TRUE(waitFor([&] { return mainScreenShown(); }));
    const auto sent = http.requestsTo("/user/bindingTelephone");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].formValue("type"), "2");
    // The open id outlived the first refusal: "no account" does not end the binding state, so the
    // second try can still name the same WeChat account.
    EXPECT_EQ(sent[1].formValue("loginInfo"), "wx-open-9");
    // The binding sends the phone readable with the country code in front, 86 and 13900000002
    // joined. The password login sends a digest of the phone instead. The name stored below has no
    // country code.
    EXPECT_EQ(sent[1].formValue("telephone"), "8613900000002");
    EXPECT_EQ(sent[1].formValue("password"), platform::md5Hex("bind-pw"));
    auto& defaults = platform::UserDefaults::standard();
    EXPECT_TRUE(defaults.boolValue("thirdLoginAuto"));
    EXPECT_TRUE(defaults.boolValue("AutoLogin"));
    EXPECT_EQ(defaults.string("myUserLoginName"), "13900000002");
    // A finished binding clears the open id, so it cannot be sent with a later login.
    EXPECT_TRUE(server().openId.empty());
    EXPECT_EQ(platform::SecureStore::app().get("myToken"), "tok-bound");
}

TEST_F(LoginExternalTest, AWeChatRefusalWithoutAnIdKeepsTheCodeSentAndItsKindForTheRegistrationAndBinding) {
    // WeChat never tells the app the open id, and a server may give none
    // back: the code it verified names the account.
    http.reply("POST", "/user/otherLogin", refused(QV_LoginViewController::kNotBoundCode, "not bound"));
    http.reply("POST", "/user/bindingTelephone", ok({{"userId", "10050"}, {"access_token", "tok-bound"}}));
    http.reply("POST", "/user/get", ok({{"userId", "10050"}}));
    launchToForm({{"wechatLoginStatus", 1}, {"regeditPhoneOrName", 0}});
    // 1 is the kind a QQ login sends. It is planted here as a leftover, so the check below shows
    // that the WeChat answer replaces it.
    server().thirdType = 1;
    const std::string state = askWeChat();
    ASSERT_TRUE(answerWeChat("code=C-8&state=" + state));
    ASSERT_TRUE(waitFor([&] { return login->isThirdLogin; }));
    settle(0.2, 0.0);
    // With no id in the reply, the code from the answer takes the open id's place, and the binding
    // below sends it as "loginInfo".
    EXPECT_EQ(server().openId, "C-8");
    EXPECT_EQ(server().thirdType, ThirdLoginView::kWeChat);

    ASSERT_TRUE(typeInto(login->nameField(), "13900000003"));
    ASSERT_TRUE(typeInto(login->passwordField(), "bind-pw"));
    ASSERT_TRUE(tapRow("ZP_LoginNow"));
    ASSERT_TRUE(waitFor([&] { return mainScreenShown(); }));
    const auto sent = http.requestsTo("/user/bindingTelephone");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("type"), "2");
    EXPECT_EQ(sent[0].formValue("loginInfo"), "C-8");
}

TEST_F(LoginExternalTest, ARefusedBindingEndsTheBindingStateSoTheNextTapIsAPasswordLogin) {
    http.reply("POST", "/user/otherLogin", refused(QV_LoginViewController::kNotBoundCode, "not bound"));
    http.reply("POST", "/user/bindingTelephone", refused(1040102, "wrong password"));
    http.reply("POST", "/user/login", refused(1040102, "wrong password"));
    launchToForm({{"wechatLoginStatus", 1}, {"regeditPhoneOrName", 0}});
    const std::string state = askWeChat();
    ASSERT_TRUE(answerWeChat("code=C-9&state=" + state));
    ASSERT_TRUE(waitFor([&] { return login->isThirdLogin; }));
    settle(0.2, 0.0);

    ASSERT_TRUE(typeInto(login->nameField(), "13900000004"));
    ASSERT_TRUE(typeInto(login->passwordField(), "typo-pw"));
    ASSERT_TRUE(tapRow("ZP_LoginNow"));
    // The request alone is not enough: the refusal also has to be handled, because that is what
    // clears the id and the flag checked next.
    ASSERT_TRUE(waitFor([&] { return !http.requestsTo("/user/bindingTelephone").empty() && !login->isLoginPending(); }));
    settle(0.2, 0.0);
    // Unlike the "no account" refusal, this one drops the open id and leaves the binding state.
    EXPECT_TRUE(server().openId.empty());
    EXPECT_FALSE(login->isThirdLogin);
    // The next tap is a password login, not a binding without an id.
    ASSERT_TRUE(tapRow("ZP_LoginNow"));
    ASSERT_TRUE(waitFor([&] { return !http.requestsTo("/user/login").empty(); }));
    EXPECT_EQ(http.requestsTo("/user/bindingTelephone").size(), 1u);
}

TEST_F(LoginExternalTest, TheInviteCodeDialogIsRequiredOrOptionalAsTheConfigurationSays) {
    struct Case {
        const char* name;
        // 1 makes the invite code compulsory and 2 makes it optional.
        int registerInviteCode;
        nlohmann::json reply;
        // A null key stands for an empty placeholder, as the required dialog has none.
        const char* placeholderKey;
    };
    const std::vector<Case> cases{
        {"required", 1, {{"inviteStatus", 2}, {"access_token", "tok-new"}, {"userId", 10050}}, nullptr},
        {"optional", 2, {{"registerStatus", 1}, {"access_token", "tok-new"}, {"userId", 10050}}, "ZPLogin_InviteCodeOptional"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool required = c.registerInviteCode == 1;
        http.reply("POST", "/user/otherLogin", ok(c.reply));
        http.reply("POST", "/user/otherSetInviteCode", ok({{"userId", "10050"}, {"access_token", "tok-invited"}}));
        http.reply("POST", "/user/get", ok({{"userId", "10050"}}));
        // The recorded requests would otherwise carry over between cases and spoil the counts
        // below.
        http.clearRequests();
        launchToForm({{"wechatLoginStatus", 1}, {"registerInviteCode", c.registerInviteCode}});
        const std::string state = askWeChat();
        ASSERT_TRUE(answerWeChat("code=C-9&state=" + state));
        ASSERT_TRUE(waitFor([&] { return inviteDialog() != nullptr; }));
        advance(1); // the dialog drops in
        driver->layout();
        auto dialog = inviteDialog();
        EXPECT_EQ(dialog->titleLabel()->text(), localized("ZPLogin_InviteCodeTitle"));
        ASSERT_TRUE(dialog->qv_cTextField);
        EXPECT_EQ(dialog->qv_cTextField->placeholder(), c.placeholderKey ? localized(c.placeholderKey) : "");
        shell.toasts.clear();
        if (required) {
            // Cancel and an empty confirm never finish the login.
            ASSERT_TRUE(driver->tap(dialog->button(0)));
            ASSERT_TRUE(driver->tap(dialog->button(1)));
            // There are two equal toasts, one for the cancel tap and one for the confirm tap with
            // nothing typed.
            EXPECT_EQ(shell.toasts, (std::vector<std::string>{localized("ZP_EnterInvitationCode"), localized("ZP_EnterInvitationCode")}));
            EXPECT_TRUE(inviteDialog());
            ASSERT_TRUE(driver->tap(dialog->qv_cTextField));
            ASSERT_TRUE(driver->typeText("INV-7"));
            advance(1); // the dialog moves above the keyboard
            driver->writeSnapshot("invite_required");
            ASSERT_TRUE(driver->tap(dialog->button(1)));
            ASSERT_TRUE(waitFor([&] { return mainScreenShown(); }));
            const auto sent = http.requestsTo("/user/otherSetInviteCode");
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].formValue("inviteCode"), "INV-7");
            // The invite request is sent with the token from the external login. Its reply brings
            // a new one, so the stored token ends as tok-invited and not tok-new.
            EXPECT_EQ(sent[0].formValue("access_token"), "tok-new");
            EXPECT_EQ(platform::SecureStore::app().get("myToken"), "tok-invited");
        } else {
            // Cancel logs in without a code.
            ASSERT_TRUE(driver->tap(dialog->button(0)));
            ASSERT_TRUE(waitFor([&] { return mainScreenShown(); }));
            EXPECT_TRUE(http.requestsTo("/user/otherSetInviteCode").empty());
            // Without a code there is no second reply, so the token of the external login is the
            // one kept.
            EXPECT_EQ(platform::SecureStore::app().get("myToken"), "tok-new");
        }
        auto& defaults = platform::UserDefaults::standard();
        EXPECT_TRUE(defaults.boolValue("isThirdPartyLogins"));
        EXPECT_TRUE(defaults.boolValue("thirdLoginAuto"));
        // Every case launches the app anew inside one test, so the screen, the shell objects, the
        // dialogs and the consents of this one are dropped by hand.
        driver.reset();
        login.reset();
        resetShellObjects();
        UIView_CustomAlertView::resetForTesting();
        consents.clear();
        // The next case starts without the login this one stored.
        defaults.set("AutoLogin", false);
        platform::SecureStore::app().remove("myToken");
        // Five seconds is more than the 3-second rule, so this case's tap cannot hold back the
        // next one's.
        advance(5);
    }
}

TEST_F(LoginExternalTest, WithNoExternalLoginOfferedTheBarIsEmpty) {
    // Only status 1 offers a login in these tests. Both 0 and 2 leave the button out, and the bar
    // itself still exists, without its caption.
    launchToForm({{"wechatLoginStatus", 0}, {"qqLoginStatus", 2}});
    ASSERT_TRUE(login->thirdLoginView);
    EXPECT_TRUE(login->thirdLoginView->buttons().empty());
    EXPECT_FALSE(login->thirdLoginView->captionLabel());
}

} // namespace

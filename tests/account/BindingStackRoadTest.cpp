// The bound-phone and account-binding roads through the window against the
// whole local server stack (the development API server with its WeChat and
// QQ stand-ins, and a real Prosody): a named account signs in, binds WeChat
// and QQ through the vendors' consents and unbinds QQ; then sets a phone
// number and password with the stack's captcha and SMS code, which the
// binding screen shows and a password login by that number accepts; then
// moves to another number (a wrong code refused first), after which only
// the new number logs in.

#include "StackRoadTestSupport.h"

#include "Button.h"
#include "DevServer.h"
#include "Label.h"
#include "Md5.h"
#include "QV_ChangeTheBoundPhoneNumber_QVViewController.h"
#include "QV_ZPAccountBinding_QVVC.h"
#include "QV_ZPImageView.h"
#include "QV_ZPUserObject.h"
#include "SecureStore.h"
#include "Switch.h"
#include "TestRun.h"
#include "ZPAccountLogin.h"

#include <optional>
#include <string>
#include <vector>

// Each case starts the whole stack and walks several screens.
ZPCHAT_TEST_TIME_LIMIT("BindingStackRoadTest", 120);

namespace {

constexpr const char* kBindingRoadApiKey = "binding-road-key";
constexpr const char* kBindingRoadWeChatId = "wx5e6f7a8b9c0d1e2f";
constexpr const char* kBindingRoadWeChatSecret = "wechat-secret-of-the-binding-roads";
constexpr const char* kBindingRoadQQId = "1105512345";

class BindingStackRoadTest : public StackRoadTest {
protected:
    // The stack with SMS codes and both vendors, the app launched on it
    // with the configuration taken.
    void startAndLaunch() {
        LocalStack::Options options;
        options.apiKey = kBindingRoadApiKey;
        options.signUp.smsCodes = true;
        options.signUp.regeditPhoneOrName = 2;
        options.weChatAppId = kBindingRoadWeChatId;
        options.weChatAppSecret = kBindingRoadWeChatSecret;
        options.qqAppId = kBindingRoadQQId;
        // QQ answers the app by its "tencent<app id>" address.
        BuildSettings::shared().set("appUrlSchemes",
                                    nlohmann::json::array({std::string("tencent") + kBindingRoadQQId}));
        ASSERT_NO_FATAL_FAILURE(startAndLaunchOn(options));
        ASSERT_TRUE(runUntil([&] { return server().config && !server().config->qqLoginAppId.empty(); }))
            << "no configuration from the stack";
    }

    int64_t boundKinds(int64_t userId, int64_t type) const {
        return storedNumber("SELECT COUNT(*) FROM external_accounts WHERE userId = ? AND type = ?", {userId, type});
    }

    // A tap on the switch, and a yes to its confirmation.
    void confirmFlip(const std::shared_ptr<platform::Switch>& toggle) {
        driver->layout();
        const size_t before = alerts.size();
        ASSERT_TRUE(driver->tap(toggle));
        ASSERT_TRUE(runUntil([&] { return alerts.size() > before; })) << "no confirmation";
        alerts.back()->tap(1);
    }
    // The vendor's consent, allowed as that vendor account.
    void allowConsent(const std::string& account) {
        ASSERT_TRUE(runUntil([&] { return !consents.empty(); })) << "no consent";
        auto consent = consents.back();
        consents.clear();
        consent->allow(account);
    }

    // Signs in through the API client as the sign-in form does, to the main
    // screen.
    void signIn(const std::string& account, const std::string& password) {
        auto user = std::make_shared<QV_ZPUserObject>();
        user->profile().account = account;
        user->profile().password = platform::md5Hex(password);
        auto caller = makeCaller();
        server().login(*user, 1, caller);
        ASSERT_TRUE(caller->waitForResults(1, 3 * kPatienceSeconds));
        ASSERT_EQ(caller->results().front().kind, "success");
        zpaccount::completeUserLogin(caller->results().front().dict, user, 1, [] {});
        ASSERT_TRUE(runUntil([&] { return app().mainVc != nullptr; })) << "no main screen";
        settleScreens();
    }
    // "user/login" of a phone number and password through the API client.
    std::string phoneLogin(const std::string& phone, const std::string& password) {
        QV_ZPUserObject user;
        user.profile().phone = phone;
        user.profile().areaCode = "86";
        user.profile().password = platform::md5Hex(password);
        auto caller = makeCaller();
        caller->failedResult = 0;
        server().login(user, 0, caller);
        if (!caller->waitForResults(1, 3 * kPatienceSeconds)) return "no answer";
        return caller->results().front().kind;
    }

    // On the bound-phone screen: the number, the stack's captcha, the code
    // the stack sent; returns that code.
    std::string requestCode(QV_ChangeTheBoundPhoneNumber_QVViewController& screen, const std::string& phone) {
        typeInto(screen.sms.phone, phone);
        // Starting to edit the captcha field fetches a captcha.
        driver->layout();
        EXPECT_TRUE(driver->tap(screen.sms.imgCode));
        const std::string captcha = waitForCaptcha(phone);
        screen.sms.imgCode->setText("");
        EXPECT_TRUE(driver->typeText(captcha));
        endEditing();
        EXPECT_TRUE(driver->tap(screen.sms.send));
        const std::string code = waitForSmsCode(phone, screen.sms.smsSent);
        // The tip of the sent code goes.
        passClock(2.5);
        return code;
    }

};

TEST_F(BindingStackRoadTest, ANamedAccountBindsWeChatAndQQThenSetsAPhoneAndPasswordThatLogIn) {
    ASSERT_NO_FATAL_FAILURE(startAndLaunch());
    devserver::NewUser person;
    person.account = "kate_binding";
    person.nickname = "Kate";
    std::string error;
    const auto made = devserver::createUser(stack->api().options(), person, "kate-pw1", &error);
    ASSERT_TRUE(made) << error;
    const int64_t userId = *made;
    ASSERT_NO_FATAL_FAILURE(signIn(person.account, "kate-pw1"));

    auto binding = std::make_shared<QV_ZPAccountBinding_QVVC>();
    push(binding);
    ASSERT_TRUE(servedAs("user/getBindInfo", 1, "user/getBindInfo ok"));
    settleScreens();
    EXPECT_FALSE(binding->wxBindStatus->isOn());
    EXPECT_FALSE(binding->wxBindQQStatus->isOn());
    EXPECT_EQ(binding->phoneLb->text(), localized("ZPBinding_NoPhone"));

    // WeChat: the consent allowed, the stack binds the account it proved.
    ASSERT_NO_FATAL_FAILURE(confirmFlip(binding->wxBindStatus));
    ASSERT_NO_FATAL_FAILURE(allowConsent("wx-kate"));
    ASSERT_TRUE(servedAs("user/otherBindUserInfo", 1, "user/otherBindUserInfo ok"));
    settleScreens();
    EXPECT_TRUE(binding->wxBindStatus->isOn());
    EXPECT_EQ(boundKinds(userId, 2), 1);

    // QQ the same way, then unbound again.
    ASSERT_NO_FATAL_FAILURE(confirmFlip(binding->wxBindQQStatus));
    ASSERT_NO_FATAL_FAILURE(allowConsent("qq-kate"));
    ASSERT_TRUE(servedAs("user/otherBindUserInfo", 2, "user/otherBindUserInfo ok"));
    settleScreens();
    EXPECT_TRUE(binding->wxBindQQStatus->isOn());
    EXPECT_EQ(boundKinds(userId, 1), 1);
    EXPECT_TRUE(server().openId.empty());
    ASSERT_NO_FATAL_FAILURE(confirmFlip(binding->wxBindQQStatus));
    ASSERT_TRUE(servedAs("user/unbind", 1, "user/unbind ok"));
    settleScreens();
    EXPECT_FALSE(binding->wxBindQQStatus->isOn());
    EXPECT_EQ(boundKinds(userId, 1), 0);
    EXPECT_EQ(boundKinds(userId, 2), 1);

    // A fresh binding screen reads the same from the stack.
    binding->actionQuit();
    settleScreens();
    binding = std::make_shared<QV_ZPAccountBinding_QVVC>();
    push(binding);
    ASSERT_TRUE(servedAs("user/getBindInfo", 2, "user/getBindInfo ok"));
    settleScreens();
    EXPECT_TRUE(binding->wxBindStatus->isOn());
    EXPECT_FALSE(binding->wxBindQQStatus->isOn());

    // Set mode, as a WeChat user without a phone opens it: the stack's
    // captcha and code, the password typed twice.
    auto phoneScreen = std::make_shared<QV_ChangeTheBoundPhoneNumber_QVViewController>();
    phoneScreen->topTitle = QV_ChangeTheBoundPhoneNumber_QVViewController::kSetModeTitle;
    push(phoneScreen);
    const std::string phone = "13900000211";
    const std::string code = requestCode(*phoneScreen, phone);
    ASSERT_EQ(code.size(), 6u);
    typeInto(phoneScreen->sms.code, code);
    typeInto(phoneScreen->loginPwsTF, "kate-pw2");
    typeInto(phoneScreen->loginConfirmPwsTF, "kate-pw2");
    endEditing();
    ASSERT_TRUE(driver->tap(phoneScreen->bindButton));
    ASSERT_TRUE(servedAs("user/otherBindPhonePassWord", 1, "user/otherBindPhonePassWord ok"));
    // The binding screen hears of it and reads the user again.
    ASSERT_TRUE(runUntil([&] { return binding->phoneLb->text() == phone; })) << binding->phoneLb->text();
    EXPECT_EQ(top<QV_ZPAccountBinding_QVVC>(), binding);
    EXPECT_EQ(userIdOf(phone), userId);
    EXPECT_EQ(platform::SecureStore::app().get("myUserPassword").value_or(""), platform::md5Hex("kate-pw2"));

    // The stack keeps the digest later logins send: the number and the new
    // password log in, the old password no more.
    EXPECT_EQ(phoneLogin(phone, "kate-pw2"), "success");
    EXPECT_EQ(phoneLogin(phone, "kate-pw1"), "failed");

    // The phone row now opens change mode: a new number, proved by its
    // code, the password as it is.
    said.clear();
    // The wait indicator of the user's fetch fades first.
    settleScreens();
    const size_t before = alerts.size();
    // The number lies on the row, which takes the tap.
    const auto number = binding->phoneLb->frameInWindow();
    ASSERT_TRUE(std::dynamic_pointer_cast<QV_ZPImageView>(driver->tapAt({number.midX(), number.midY()})));
    ASSERT_TRUE(runUntil([&] { return alerts.size() > before; })) << "the phone row asked nothing";
    EXPECT_EQ(alerts.back()->message, localized("ZPBinding_AskChangePhone"));
    alerts.back()->tap(1);
    ASSERT_TRUE(runUntil([&] { return top<QV_ChangeTheBoundPhoneNumber_QVViewController>() != nullptr; }));
    settleScreens();
    phoneScreen = top<QV_ChangeTheBoundPhoneNumber_QVViewController>();
    EXPECT_EQ(phoneScreen->topTitle, QV_ChangeTheBoundPhoneNumber_QVViewController::kChangeModeTitle);
    EXPECT_FALSE(phoneScreen->loginPwsTF);
    const std::string newPhone = "13900000212";
    const std::string newCode = requestCode(*phoneScreen, newPhone);
    ASSERT_EQ(newCode.size(), 6u);
    // A wrong code first: the stack refuses, the screen stays.
    typeInto(phoneScreen->sms.code, newCode == "111111" ? "222222" : "111111");
    endEditing();
    ASSERT_TRUE(driver->tap(phoneScreen->bindButton));
    ASSERT_TRUE(runUntil([&] { return servedOf({"user/otherBindPhonePassWord"}).size() == 2; }));
    settleScreens();
    EXPECT_NE(servedOf({"user/otherBindPhonePassWord"}).back(), "user/otherBindPhonePassWord ok");
    EXPECT_EQ(top<QV_ChangeTheBoundPhoneNumber_QVViewController>(), phoneScreen);
    EXPECT_FALSE(said.empty()) << "the refusal was not shown";
    typeInto(phoneScreen->sms.code, newCode);
    endEditing();
    ASSERT_TRUE(driver->tap(phoneScreen->bindButton));
    ASSERT_TRUE(servedAs("user/otherBindPhonePassWord", 3, "user/otherBindPhonePassWord ok"));
    ASSERT_TRUE(runUntil([&] { return binding->phoneLb->text() == newPhone; })) << binding->phoneLb->text();
    EXPECT_EQ(userIdOf(newPhone), userId);
    EXPECT_EQ(platform::SecureStore::app().get("myUserPassword").value_or(""), platform::md5Hex("kate-pw2"));
    EXPECT_EQ(phoneLogin(newPhone, "kate-pw2"), "success");
    EXPECT_EQ(phoneLogin(phone, "kate-pw2"), "failed") << "the old number still logs in";
    // The password typed in set mode never reached a log line.
    EXPECT_EQ(platform::capturedLog().find("kate-pw2"), std::string::npos);
}

} // namespace

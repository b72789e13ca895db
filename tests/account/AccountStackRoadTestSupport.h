#pragma once

// Fixture of the account roads on the whole local server stack (the
// development API server and a real Prosody): the stack started with the
// sign-up switches a road needs, the client's settings pointed at it, the
// app launched to its sign-in form with a driver on the window, the toasts
// and alerts recorded, waits on real sockets that move the manual clock on,
// the stack's served requests read back from its log lines, and helpers
// for the form, the registration, the profile step and the logins.

#include "ShellTestSupport.h"

#include "Button.h"
#include "Database.h"
#include "DevServer.h"
#include "LocalStack.h"
#include "Log.h"
#include "Md5.h"
#include "PixelProbe.h"
#include "QV_InputPhoneStepVC.h"
#include "QV_LoginTextField.h"
#include "QV_LoginViewController.h"
#include "QV_PSRegisterBaseVC.h"
#include "QV_RegisterViewController.h"
#include "QV_SMSLogin_QVViewController.h"
#include "QV_SettingHeadImgViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "QV_inputPhone_QVVC.h"
#include "SecureStore.h"
#include "TestRun.h"
#include "TextField.h"
#include "ThirdLoginView.h"
#include "VendorConsent.h"
#include "VendorServices.h"
#include "WXApiManager.h"
#include "WeChatComponent.h"
#include "ZPAccountNotifications.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

inline constexpr const char* kAccountRoadApiKey = "account-road-key";
inline constexpr const char* kAccountRoadWeChatId = "wx00aa11bb22cc33dd";
inline constexpr const char* kAccountRoadWeChatSecret = "wechat-secret-of-the-account-roads";
// Manual-clock seconds a round of a wait on real sockets moves on by.
inline constexpr double kAccountRoadStep = 0.05;

struct AccountRoadShellObjects : ShellTest {
    using ShellTest::resetShellObjects;
};

class AccountStackRoadTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        resetStoreObjects();
        ZPMultipleLogin::resetForTesting();
        AccountRoadShellObjects::resetShellObjects();
        platform::Screen::setProfile(platform::ScreenProfile::phone58());
        platform::UserDefaults::standard().set("kLocalLanguage", "en");
        QV_ZPConstant::sharedConstant().resetlocalized();
        // The stack's request lines ("devserver <path>: ok") are read back.
        platform::setLogCapture(true);
    }

    void TearDown() override {
        if (HasFailure()) {
            const std::string log = platform::capturedLog();
            std::fprintf(stderr, "--- end of the captured log ---\n%s\n",
                         log.substr(log.size() > 12000 ? log.size() - 12000 : 0).c_str());
        }
        platform::setLogCapture(false);
        platform::clearCapturedLog();
        driver.reset();
        ZPXMPP::resetForTesting();
        AccountRoadShellObjects::resetShellObjects();
        WXApiManager::resetForTesting();
        platform::VendorServices::resetForTesting();
        platform::VendorConsent::resetForTesting();
        platform::WeChatComponent::resetForTesting();
        stack.reset();
        resetStoreObjects();
        ApiTest::TearDown();
    }

    // The stack with these sign-up switches (and WeChat when asked), the
    // settings pointed at it, the app launched to its form.
    // `configure` may add to the stack's options before it starts.
    void startAndLaunch(const devserver::SignUpSwitches& signUp, bool weChat = false,
                        const std::function<void(LocalStack::Options&)>& configure = {}) {
        LocalStack::Options options;
        options.apiKey = kAccountRoadApiKey;
        options.xmppLogLevel = "info";
        options.logRequests = true;
        options.signUp = signUp;
        if (weChat) {
            options.weChatAppId = kAccountRoadWeChatId;
            options.weChatAppSecret = kAccountRoadWeChatSecret;
        }
        if (configure) configure(options);
        stack = std::make_unique<LocalStack>(options);
        auto& settings = BuildSettings::shared();
        settings.set("defaultConfigUrl", stack->configUrl());
        settings.set("pushServiceUrl", stack->api().baseUrl() + "push/");
        settings.set("xmppCaFile", stack->caFile());
        settings.set("apiKey", kAccountRoadApiKey);
        settings.set("reachabilityProbeHost", "127.0.0.1");
        if (weChat) {
            settings.set("wechatAppId", kAccountRoadWeChatId);
            platform::VendorServices::setBaseUrl(stack->api().baseUrl());
            platform::VendorConsent::setPresenter(
                [this](const std::shared_ptr<platform::VendorConsent>& consent) { consents.push_back(consent); });
        }
        AppDelegate& app = AppDelegate::shared();
        ASSERT_TRUE(app.didFinishLaunchingWithOptions(nlohmann::json::object()));
        driver = std::make_unique<UiTestDriver>(*app.window);
        auto& hooks = AppDelegateHooks::shared();
        hooks.toast = [this](const std::string& text) { said.push_back(text); };
        hooks.presentAlert = [this](const std::shared_ptr<AppAlert>& alert) {
            said.push_back(alert->message.empty() ? alert->title : alert->message);
        };
        login = std::dynamic_pointer_cast<QV_LoginViewController>(app.navigation->subViews().front());
        ASSERT_TRUE(login);
        ASSERT_TRUE(runUntil([&] {
            driver->layout();
            return !login->lunchImageView && login->nameField();
        })) << "the form did not show after the stack's configuration";
    }

    // Pumps the loop on real time until `done` holds, the manual clock
    // moving on at each round.
    bool runUntil(const std::function<bool()>& done, double seconds = 3 * kPatienceSeconds) {
        return platform::RunLoop::main().runUntil(
            [&] {
                clock->advance(kAccountRoadStep);
                return done();
            },
            seconds);
    }
    void settleScreens() {
        runUntil([] { return false; }, 0.6);
        driver->layout();
    }

    AppDelegate& app() { return AppDelegate::shared(); }
    template <class Screen>
    std::shared_ptr<Screen> top() const {
        const auto& views = AppDelegate::shared().navigation->subViews();
        return views.empty() ? nullptr : std::dynamic_pointer_cast<Screen>(views.back());
    }
    void push(const platform::ViewControllerRef& screen) {
        app().navigation->pushViewController(screen, false);
        driver->layout();
        driver->settle();
    }

    void typeInto(const std::shared_ptr<platform::TextField>& field, const std::string& text) {
        ASSERT_TRUE(field);
        driver->layout();
        ASSERT_TRUE(driver->tap(field)) << "the field is not reachable";
        field->setText("");
        if (!text.empty()) ASSERT_TRUE(driver->typeText(text));
    }
    static void endEditing() { TGBaseViewController::endEditingInKeyWindow(); }
    std::shared_ptr<platform::View> row(const char* key) {
        driver->layout();
        return driver->findByText(localized(key));
    }

    // The requests the stack served, in order: "<path> ok" or
    // "<path> failed <code>".
    std::vector<std::string> served() const {
        std::vector<std::string> out;
        static const std::regex line(R"(devserver ([^ :]+): (ok|failed (\d+)))");
        const std::string log = platform::capturedLog();
        for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
            out.push_back((*it)[1].str() + " " + ((*it)[3].matched ? "failed " + (*it)[3].str() : "ok"));
        return out;
    }
    size_t servedCount(const std::string& entry) const {
        const auto all = served();
        return static_cast<size_t>(std::count(all.begin(), all.end(), entry));
    }
    // The served entries from `from` on that start with one of `paths`.
    std::vector<std::string> servedOf(const std::vector<std::string>& paths, size_t from = 0) const {
        std::vector<std::string> out;
        const auto all = served();
        for (size_t i = from; i < all.size(); ++i)
            for (const auto& p : paths)
                if (all[i].rfind(p + " ", 0) == 0) out.push_back(all[i]);
        return out;
    }

    // One number the stack holds, read on a connection of its own.
    int64_t storedNumber(const std::string& sql, const platform::SqlValue& key) const {
        auto opened = platform::Database::open(stack->dataFolder() + "/devserver.sqlite", platform::OpenMode::ReadOnly);
        if (!opened) return -1;
        auto rs = opened.database->executeQuery(sql, key);
        return rs.next() ? rs.int64ForColumn(0) : -1;
    }
    int64_t userIdOf(const std::string& phone) const {
        return storedNumber("SELECT userId FROM users WHERE phone = ?", phone);
    }
    int64_t tokensOf(int64_t userId) const {
        return storedNumber("SELECT COUNT(*) FROM tokens WHERE userId = ?", userId);
    }
    // Whether the stack's uploads hold the user's original avatar.
    bool avatarStored(int64_t userId) const {
        namespace fs = std::filesystem;
        const fs::path root = fs::path(stack->dataFolder()) / "uploads" / "avatar" / "o";
        std::error_code ec;
        if (!fs::exists(root, ec)) return false;
        for (const auto& entry : fs::recursive_directory_iterator(root, ec))
            if (entry.path().filename() == std::to_string(userId) + ".jpg" && fs::file_size(entry.path(), ec) > 0)
                return true;
        return false;
    }

    // The captcha shown for the number, once the stack has drawn one.
    std::string waitForCaptcha(const std::string& phone) {
        std::string text;
        EXPECT_TRUE(runUntil([&] { return !(text = stack->captchaText("86" + phone)).empty(); }))
            << "no captcha waits for " << phone;
        return text;
    }

    // On the registration screen: number, password, the captcha, the SMS
    // code sent; returns the code the stack sent.
    std::string fillRegistration(QV_RegisterViewController& screen, const std::string& phone,
                                 const std::string& password) {
        typeInto(screen.phoneField, phone);
        typeInto(screen.passwordField, password);
        endEditing();
        const std::string captcha = waitForCaptcha(phone);
        typeInto(screen.imgCodeField, captcha);
        endEditing();
        EXPECT_TRUE(driver->tap(screen.sendButton));
        std::string code;
        EXPECT_TRUE(runUntil([&] { return screen.smsSent && !(code = stack->lastSmsCode("86" + phone)).empty(); }))
            << "no SMS code sent to " << phone;
        return code;
    }

    // The profile step: an avatar chosen in the chooser, the nickname.
    void fillProfile(QV_PSRegisterBaseVC& step, const std::string& nickname) {
        // The row takes the tap (the avatar itself is no control).
        driver->tap(driver->findByAccessibilityLabel("profile.avatar"));
        settleScreens();
        auto chooser = top<QV_SettingHeadImgViewController>();
        ASSERT_TRUE(chooser) << "the avatar row opened no chooser";
        chooser->selectBuiltIn(7);
        ASSERT_TRUE(driver->tap(chooser->confirmButton));
        settleScreens();
        ASSERT_FALSE(top<QV_SettingHeadImgViewController>());
        ASSERT_TRUE(chooser->chosenImage);
        EXPECT_EQ(step.selectedHeadImage, chooser->chosenImage);
        typeNickname(nickname);
    }
    void typeNickname(const std::string& nickname) {
        driver->layout();
        auto field = std::static_pointer_cast<platform::TextField>(driver->findByAccessibilityLabel("profile.nickname"));
        typeInto(field, nickname);
        endEditing();
        driver->settle();
        driver->layout();
    }
    std::shared_ptr<platform::Button> profileConfirm() {
        driver->layout();
        return std::static_pointer_cast<platform::Button>(driver->findByAccessibilityLabel("profile.confirm"));
    }

    // Signs the user out the way the app does, back to a fresh form.
    void logOut() {
        ZPXMPP::sharedInstance().loginOutMethod();
        ASSERT_TRUE(runUntil([&] {
            driver->layout();
            login = std::dynamic_pointer_cast<QV_LoginViewController>(app().navigation->subViews().front());
            // The stored user's form (a password field, no name field).
            return login && !login->dataArray.empty() && login->passwordField();
        })) << "no sign-in form after the logout";
    }

    // Password login through the form (another account than the stored one).
    void passwordLogin(const std::string& phone, const std::string& password) {
        driver->layout();
        if (!login->nameField()) ASSERT_TRUE(driver->tap(row("SwitchAccount")));
        ASSERT_TRUE(runUntil([&] {
            driver->layout();
            return login->nameField() != nullptr;
        })) << "no name field";
        if (login->currentLoginType != 0) ASSERT_TRUE(driver->tap(row("LoginWithPhoneNo")));
        typeInto(login->nameField(), phone);
        typeInto(login->passwordField(), password);
        ASSERT_TRUE(driver->tap(row("ZP_LoginNow")));
    }

    // A WeChat login from the form's bar, allowed as that WeChat account.
    void weChatLogin(const std::string& account) {
        driver->layout();
        std::shared_ptr<platform::Button> button;
        if (login->thirdLoginView)
            for (const auto& b : login->thirdLoginView->buttons())
                if (b->accessibilityLabel() == ThirdLoginView::kWeChatImage) button = b;
        ASSERT_TRUE(button) << "no WeChat button on the form";
        // The form's 3-second rule.
        clock->advance(3.5);
        consents.clear();
        ASSERT_TRUE(driver->tap(button));
        ASSERT_EQ(consents.size(), 1u) << "WeChat showed no consent";
        consents.front()->allow(account);
        consents.clear();
    }

    void skipRoad(bool smsOn);

    std::unique_ptr<LocalStack> stack;
    std::unique_ptr<UiTestDriver> driver;
    std::shared_ptr<QV_LoginViewController> login;
    std::vector<std::shared_ptr<platform::VendorConsent>> consents;
    std::vector<std::string> said;
};

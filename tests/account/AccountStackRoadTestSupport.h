#pragma once

// Fixture of the account roads on the whole local server stack (the
// development API server and a real Prosody), on the shared stack-road
// fixture: the stack started with the sign-up switches a road needs (and
// WeChat when asked), the app launched to its sign-in form, the stack's
// users, tokens and avatars read back, and helpers for the form, the
// registration, the profile step and the logins.

#include "StackRoadTestSupport.h"

#include "Button.h"
#include "DevServer.h"
#include "Md5.h"
#include "PixelProbe.h"
#include "QV_InputPhoneStepVC.h"
#include "QV_LoginTextField.h"
#include "QV_LoginViewController.h"
#include "QV_PSRegisterBaseVC.h"
#include "QV_RegisterViewController.h"
#include "QV_SMSLogin_QVViewController.h"
#include "QV_SettingHeadImgViewController.h"
#include "QV_ZPUserObject.h"
#include "QV_inputPhone_QVVC.h"
#include "SecureStore.h"
#include "TestRun.h"
#include "ThirdLoginView.h"
#include "ZPAccountNotifications.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class AccountStackRoadTest : public StackRoadTest {
protected:
    static constexpr const char* kAccountRoadApiKey = "account-road-key";
    static constexpr const char* kAccountRoadWeChatId = "wx00aa11bb22cc33dd";
    static constexpr const char* kAccountRoadWeChatSecret = "wechat-secret-of-the-account-roads";

    // The stack with these sign-up switches (and WeChat when asked), the
    // settings pointed at it, the app launched to its form.
    // `configure` may add to the stack's options before it starts.
    void startAndLaunch(const devserver::SignUpSwitches& signUp, bool weChat = false,
                        const std::function<void(LocalStack::Options&)>& configure = {}) {
        LocalStack::Options options;
        options.apiKey = kAccountRoadApiKey;
        options.signUp = signUp;
        if (weChat) {
            options.weChatAppId = kAccountRoadWeChatId;
            options.weChatAppSecret = kAccountRoadWeChatSecret;
        }
        if (configure) configure(options);
        ASSERT_NO_FATAL_FAILURE(startAndLaunchOn(options));
        login = std::dynamic_pointer_cast<QV_LoginViewController>(app().navigation->subViews().front());
        ASSERT_TRUE(login);
        ASSERT_TRUE(runUntil([&] {
            driver->layout();
            return !login->lunchImageView && login->nameField();
        })) << "the form did not show after the stack's configuration";
    }

    std::shared_ptr<platform::View> row(const char* key) {
        driver->layout();
        return driver->findByText(localized(key));
    }

    int64_t tokensOf(int64_t userId) const {
        return storedNumber("SELECT COUNT(*) FROM tokens WHERE userId = ?", {userId});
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

    // On the registration screen: number, password, the captcha, the SMS
    // code sent; returns the code the stack sent.
    std::string fillRegistration(QV_RegisterViewController& screen, const std::string& phone,
                                 const std::string& password) {
        typeInto(screen.sms.phone, phone);
        typeInto(screen.passwordField, password);
        endEditing();
        const std::string captcha = waitForCaptcha(phone);
        typeInto(screen.sms.imgCode, captcha);
        endEditing();
        EXPECT_TRUE(driver->tap(screen.sms.send));
        return waitForSmsCode(phone, screen.sms.smsSent);
    }

    // The profile step: an avatar chosen in the chooser, the nickname.
    void fillProfile(QV_PSRegisterBaseVC& step, const std::string& nickname) {
        // The row takes the tap (the avatar itself is no control).
        driver->tap(driver->findByAccessibilityLabel("profile.avatar"));
        settleScreens();
        auto chooser = top<QV_SettingHeadImgViewController>();
        ASSERT_TRUE(chooser) << "the avatar row opened no chooser";
        driver->layout();
        ASSERT_EQ(chooser->headButtons.size(), 16u);
        ASSERT_TRUE(driver->tap(chooser->headButtons[6]));
        ASSERT_TRUE(driver->tap(chooser->confirmBtn));
        settleScreens();
        ASSERT_FALSE(top<QV_SettingHeadImgViewController>());
        ASSERT_TRUE(chooser->selectedImage);
        EXPECT_EQ(step.selectedHeadImage, chooser->selectedImage);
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
    // The profile step's confirm, once the tip of the step before ("sent")
    // has gone from over the form.
    std::shared_ptr<platform::Button> profileConfirm() {
        runUntil([&] { return !driver->findByText(localized("ZPAlert_SendOK")); });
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
        if (!login->nameField()) {
            ASSERT_TRUE(driver->tap(row("SwitchAccount")));
        }
        ASSERT_TRUE(runUntil([&] {
            driver->layout();
            return login->nameField() != nullptr;
        })) << "no name field";
        if (login->currentLoginType != 0) {
            ASSERT_TRUE(driver->tap(row("LoginWithPhoneNo")));
        }
        typeInto(login->nameField(), phone);
        typeInto(login->passwordField(), password);
        ASSERT_TRUE(driver->tap(row("ZP_LoginNow")));
    }

    // A WeChat login from the form's bar, allowed as that WeChat account.
    void weChatLogin(const std::string& account) {
        // The button comes with the stack's configuration, which a busy
        // machine may still be fetching.
        std::shared_ptr<platform::Button> button;
        runUntil([&] {
            driver->layout();
            if (login->thirdLoginView)
                for (const auto& b : login->thirdLoginView->buttons())
                    if (b->accessibilityLabel() == ThirdLoginView::kWeChatImage) button = b;
            return button != nullptr;
        });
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

    std::shared_ptr<QV_LoginViewController> login;
};

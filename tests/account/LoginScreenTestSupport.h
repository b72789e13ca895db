#pragma once

// Fixture of the login screen's tests: the app shell's fixture without
// Prosody (the API client on a loopback HTTP test server, the manual clock,
// fresh shared objects, the phone58 screen), nobody signed in, the app
// launched to its login screen with a driver on the window, and the toasts
// and alerts the core asks for recorded.

#include "ShellTestSupport.h"

#include "Md5.h"
#include "NetworkReachability.h"
#include "QQLoginComponent.h"
#include "QV_LoginTextField.h"
#include "QV_LoginViewController.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "SecureStore.h"
#include "TableView.h"
#include "ThirdLoginView.h"
#include "UserDefaults.h"
#include "VendorConsent.h"
#include "WXApiManager.h"
#include "WeChatComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class LoginScreenTest : public ShellHttpTest {
protected:
    static constexpr const char* kPhone = "13800000000";
    static constexpr const char* kSavedToken = "tok-saved";

    void SetUp() override {
        ShellHttpTest::SetUp();
        resetLoginObjects();
        // Nobody is signed in: only the fixture's user id is remembered.
        server().isLogin = false;
        server().access_token.reset();
        platform::SecureStore::app().remove("myUserPassword");
        platform::VendorConsent::setPresenter(
            [this](const std::shared_ptr<platform::VendorConsent>& consent) { consents.push_back(consent); });
    }
    void TearDown() override {
        login.reset();
        resetLoginObjects();
        ShellHttpTest::TearDown();
    }
    static void resetLoginObjects() {
        WXApiManager::resetForTesting();
        platform::VendorConsent::resetForTesting();
        platform::WeChatComponent::resetForTesting();
        platform::QQOAuth::resetForTesting();
    }

    // The configuration reply: the data given, locating off unless given.
    void serveConfig(nlohmann::json data = nlohmann::json::object()) {
        if (!data.contains("isOpenPositionService")) data["isOpenPositionService"] = 1;
        http.reply("GET", "/config", TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", data}}.dump()));
    }
    static TestReply ok(const nlohmann::json& data) {
        return TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", data}}.dump());
    }
    static TestReply refused(int64_t code, const std::string& message) {
        return TestReply::json(nlohmann::json{{"resultCode", code}, {"resultMsg", message}}.dump());
    }

    // Launches to the login screen and records the toasts and alerts.
    QV_LoginViewController& launchToLogin() {
        AppDelegate& app = launch();
        auto& hooks = AppDelegateHooks::shared();
        hooks.toast = [this](const std::string& text) { shell.toasts.push_back(text); };
        hooks.presentAlert = [this](const std::shared_ptr<AppAlert>& alert) { shell.alerts.push_back(alert); };
        login = std::dynamic_pointer_cast<QV_LoginViewController>(app.navigation->subViews().front());
        EXPECT_TRUE(login);
        return *login;
    }
    // Runs the loop (the manual clock standing) until `done` holds.
    bool waitFor(const std::function<bool()>& done) { return runUntil(done, kPatienceSeconds, 0.0); }
    // Until the configuration reply has been taken and the start-up
    // decision that follows it has run.
    bool waitForStartUp() {
        return waitFor([&] { return !http.requestsTo("/config").empty() && !login->dataArray.empty(); }) &&
               (settle(0.2, 0.0), true);
    }
    bool mainScreenShown() const { return AppDelegate::shared().mainVc != nullptr; }

    // The form's row button with the text of that key.
    std::shared_ptr<platform::View> rowButton(const std::string& key) {
        driver->layout();
        return driver->findByText(localized(key));
    }
    bool tapRow(const std::string& key) { return driver->tap(rowButton(key)); }
    // Types into a field of the form, emptied first (the field keeps the
    // text until editing ends).
    bool typeInto(const std::shared_ptr<QV_LoginTextField>& field, const std::string& text) {
        driver->layout();
        if (!field || !driver->tap(field)) return false;
        field->setText("");
        return driver->typeText(text);
    }
    bool countToast(const std::string& key) const {
        return std::count(shell.toasts.begin(), shell.toasts.end(), localized(key)) > 0;
    }

    std::shared_ptr<QV_LoginViewController> login;
    std::vector<std::shared_ptr<platform::VendorConsent>> consents;
};

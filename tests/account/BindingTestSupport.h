#pragma once

// Shared by the tests of the bound-phone screen, the phone change's second
// step and the account-binding screen: the app launched against a loopback
// HTTP test server with the sign-in screen at its root, then a signed-in
// user (the API client's token and record), WeChat registered under a test
// app id and the vendors' consents recorded, the toasts, alerts and
// message overlays recorded, and waits on real sockets that leave the
// manual clock alone (countdowns and alert delays move only when a test
// advances it).

#include "ShellTestSupport.h"

#include "Button.h"
#include "Image.h"
#include "PixelProbe.h"
#include "QQLoginComponent.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "TGBaseViewController.h"
#include "SecureStore.h"
#include "TextField.h"
#include "UserDefaults.h"
#include "VendorConsent.h"
#include "WXApiManager.h"
#include "WeChatComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class BindingScreenTest : public ShellHttpTest {
protected:
    static constexpr const char* kBindingToken = "tok-binding";
    static constexpr const char* kBindingWeChatId = "wx0b1d2e3f";
    static constexpr const char* kBindingQQId = "4242";

    void SetUp() override {
        ShellHttpTest::SetUp();
        resetVendorObjects();
        BuildSettings::shared().set("wechatAppId", kBindingWeChatId);
        // The sign-in screen at the root stays quiet: nobody is signed in
        // while it starts.
        server().isLogin = false;
        server().access_token.reset();
        launch();
        auto& hooks = AppDelegateHooks::shared();
        hooks.toast = [this](const std::string& text) { toasts.push_back(text); };
        hooks.presentAlert = [this](const std::shared_ptr<AppAlert>& alert) { alerts.push_back(alert); };
        hooks.showMessageOverlay = [this](const std::string& text, double) { overlays.push_back(text); };
        platform::VendorConsent::setPresenter(
            [this](const std::shared_ptr<platform::VendorConsent>& consent) { consents.push_back(consent); });
        // Now the user of these screens is signed in.
        server().isLogin = true;
        server().access_token = kBindingToken;
        if (!server().config) server().config = std::make_shared<QV_VersionManageTool>();
        server().config->qqLoginAppId = kBindingQQId;
    }
    void TearDown() override {
        driver.reset();
        consents.clear();
        resetVendorObjects();
        ShellHttpTest::TearDown();
    }
    static void resetVendorObjects() {
        WXApiManager::resetForTesting();
        platform::VendorConsent::resetForTesting();
        platform::WeChatComponent::resetForTesting();
        platform::QQOAuth::resetForTesting();
    }

    AppDelegate& app() { return AppDelegate::shared(); }
    platform::ViewControllerRef top() { return app().navigation->subViews().back(); }
    bool stacked(const platform::ViewControllerRef& screen) {
        const auto& views = app().navigation->subViews();
        return std::find(views.begin(), views.end(), screen) != views.end();
    }

    // Pushes the screen over the sign-in screen, laid out.
    void show(const platform::ViewControllerRef& screen) {
        app().navigation->pushViewController(screen, false);
        driver->layout();
        driver->settle();
    }
    // Replaces the field's text by typing.
    void typeInto(const std::shared_ptr<platform::TextField>& field, const std::string& text) {
        ASSERT_TRUE(field);
        ASSERT_TRUE(driver->tap(field));
        field->setText("");
        if (!text.empty()) {
            ASSERT_TRUE(driver->typeText(text));
        }
    }
    static void endEditing() { TGBaseViewController::endEditingInKeyWindow(); }
    // Waits on real time without moving the manual clock.
    bool waitFor(const std::function<bool()>& done) { return runUntil(done, kPatienceSeconds, 0); }
    bool waitForRequests(const std::string& path, size_t count) {
        return waitFor([&] { return http.requestsTo(path).size() >= count; });
    }
    // Lets what the loop has queued (replies already read) run.
    void settleReplies() { settle(0.3, 0); }

    // The alert asked for last, once its half-second delay has passed.
    std::shared_ptr<AppAlert> nextAlert() {
        const size_t before = alerts.size();
        clock->advance(0.5);
        return alerts.size() > before ? alerts.back() : nullptr;
    }

    static std::string text(const std::string& key) { return localized(key); }
    bool toasted(const std::string& shown) const {
        return std::find(toasts.begin(), toasts.end(), shown) != toasts.end();
    }
    bool overlaid(const std::string& shown) const {
        return std::find(overlays.begin(), overlays.end(), shown) != overlays.end();
    }

    static TestReply ok(const nlohmann::json& data) {
        return TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", data}}.dump());
    }
    static TestReply refused(int64_t code, const std::string& message) {
        return TestReply::json(nlohmann::json{{"resultCode", code}, {"resultMsg", message}}.dump());
    }
    static TestReply captchaReply(platform::Color color) {
        TestReply reply = TestReply::text(platform::Image::solidColor(color, {70, 35})->pngData());
        reply.contentType = "image/png";
        return reply;
    }
    // The form field names of a request in the order they were sent.
    static std::vector<std::string> fieldNames(const RecordedRequest& request) {
        std::vector<std::string> names;
        for (const auto& [name, value] : request.form) names.push_back(name);
        return names;
    }
    // The names without the signature the API client adds to every signed
    // request ("time" and "secret").
    static std::vector<std::string> unsignedFieldNames(const RecordedRequest& request) {
        auto names = fieldNames(request);
        std::erase_if(names, [](const std::string& n) { return n == "time" || n == "secret"; });
        return names;
    }
    static bool signedRequest(const RecordedRequest& request) {
        return !request.formValue("time").empty() && !request.formValue("secret").empty();
    }

    std::vector<std::string> toasts;
    std::vector<std::shared_ptr<AppAlert>> alerts;
    std::vector<std::string> overlays;
    std::vector<std::shared_ptr<platform::VendorConsent>> consents;
};

#pragma once

// Fixture of the account roads through the window against the whole local
// server stack (the development API server with its vendor stand-ins, and
// a real Prosody): fresh shared objects, the phone58 screen in English, the
// stack's request lines captured ("devserver <path>: ok") and read back,
// the app launched on a stack of the test's options with its settings
// pointed there, the vendors' consents, toasts, overlays and alerts
// recorded, numbers read from the stack's database, and waits on real
// sockets that move the manual clock on at each round.

#include "ShellTestSupport.h"

#include "Database.h"
#include "HttpClient.h"
#include "LocalStack.h"
#include "Log.h"
#include "PushService.h"
#include "QQLoginComponent.h"
#include "QV_ZPConstant.h"
#include "TGBaseViewController.h"
#include "TextField.h"
#include "VendorConsent.h"
#include "VendorServices.h"
#include "WXApiManager.h"
#include "WeChatComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

class StackRoadTest : public ApiTest {
protected:
    // Manual-clock seconds a round of a wait on real sockets moves on by.
    static constexpr double kStackRoadStep = 0.05;

    struct ShellObjects : ShellTest {
        using ShellTest::resetShellObjects;
    };

    void SetUp() override {
        ApiTest::SetUp();
        resetStoreObjects();
        ZPMultipleLogin::resetForTesting();
        ShellObjects::resetShellObjects();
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
        ShellObjects::resetShellObjects();
        WXApiManager::resetForTesting();
        platform::VendorServices::resetForTesting();
        platform::VendorConsent::resetForTesting();
        platform::WeChatComponent::resetForTesting();
        platform::QQOAuth::resetForTesting();
        stack.reset();
        resetStoreObjects();
        ApiTest::TearDown();
    }

    // Starts the stack, points the settings at it (its API key, the
    // vendors' server), records what the app shows, and launches the app.
    // Settings the road needs besides are set before by the caller.
    void startAndLaunchOn(LocalStack::Options options) {
        options.xmppLogLevel = "info";
        options.logRequests = true;
        stack = std::make_unique<LocalStack>(options);
        auto& settings = BuildSettings::shared();
        settings.set("defaultConfigUrl", stack->configUrl());
        settings.set("pushServiceUrl", stack->api().baseUrl() + "push/");
        settings.set("xmppCaFile", stack->caFile());
        settings.set("apiKey", options.apiKey);
        settings.set("reachabilityProbeHost", "127.0.0.1");
        if (!options.weChatAppId.empty()) settings.set("wechatAppId", options.weChatAppId);
        platform::VendorServices::setBaseUrl(stack->api().baseUrl());
        platform::VendorConsent::setPresenter(
            [this](const std::shared_ptr<platform::VendorConsent>& consent) { consents.push_back(consent); });
        AppDelegate& app = AppDelegate::shared();
        ASSERT_TRUE(app.didFinishLaunchingWithOptions(nlohmann::json::object()));
        driver = std::make_unique<UiTestDriver>(*app.window);
        auto& hooks = AppDelegateHooks::shared();
        hooks.toast = [this](const std::string& text) { said.push_back(text); };
        hooks.showMessageOverlay = [this](const std::string& text, double) { said.push_back(text); };
        hooks.presentAlert = [this](const std::shared_ptr<AppAlert>& alert) {
            alerts.push_back(alert);
            said.push_back(alert->message.empty() ? alert->title : alert->message);
        };
    }

    // Pumps the loop on real time until `done` holds, the manual clock
    // moving on at each round.
    bool runUntil(const std::function<bool()>& done, double seconds = 3 * kPatienceSeconds) {
        return platform::RunLoop::main().runUntil(
            [&] {
                clock->advance(kStackRoadStep);
                return done();
            },
            seconds);
    }
    // Lets the replies the client awaits come in and the screens' clock
    // move past every transition: it ends after a second of that clock in
    // which no reply was awaited, or, whatever is awaited (a feed's open
    // stream, say), once the clock has moved a second and 0.6 s of real
    // time have passed, however few turns a busy machine gives the loop.
    // Until the clock has moved that second a turn waits at most 10 ms for
    // a socket (an idle loop's 50 ms would stretch the second to one of
    // real time); afterwards the usual 50 ms.
    void settleScreens() {
        const double movedFrom = clock->monotonicNow();
        double quietFrom = movedFrom;
        const auto realEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
        auto& loop = platform::RunLoop::main();
        for (;;) {
            const double now = clock->monotonicNow();
            const bool awaiting = awaitingReplies();
            if (awaiting) quietFrom = now;
            const bool moved = now - movedFrom >= 1.0;
            if (!awaiting && now - quietFrom >= 1.0) break;
            if (moved && std::chrono::steady_clock::now() >= realEnd) break;
            clock->advance(kStackRoadStep);
            loop.runOnce(moved ? 0.05 : 0.01);
        }
        driver->layout();
    }
    // Moves the screens' clock on by `seconds` in steps of a round, the
    // loop turning at each; a turn waits at most 10 ms for a socket.
    void passClock(double seconds) {
        const double from = clock->monotonicNow();
        auto& loop = platform::RunLoop::main();
        while (clock->monotonicNow() - from < seconds) {
            clock->advance(kStackRoadStep);
            loop.runOnce(0.01);
        }
        driver->layout();
    }
    // Whether an HTTP request of the client waits for its reply (the push
    // service's open stream is no such request).
    static bool awaitingReplies() {
        const size_t streams = platform::PushService::shared().isReceiving() ? 1 : 0;
        return platform::HttpClient::shared().activeCount() > streams;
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
        if (!text.empty()) {
            ASSERT_TRUE(driver->typeText(text));
        }
    }
    static void endEditing() { TGBaseViewController::endEditingInKeyWindow(); }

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
    // The served entries of these paths, from the `from`th served request
    // on.
    std::vector<std::string> servedOf(const std::vector<std::string>& paths, size_t from = 0) const {
        std::vector<std::string> out;
        const auto all = served();
        for (size_t i = from; i < all.size(); ++i) {
            const std::string path = all[i].substr(0, all[i].find(' '));
            if (std::find(paths.begin(), paths.end(), path) != paths.end()) out.push_back(all[i]);
        }
        return out;
    }
    // Waits until the stack has served `count` requests of the path, the
    // last one as `last`.
    bool servedAs(const std::string& path, size_t count, const std::string& last) {
        return runUntil([&] {
            const auto entries = servedOf({path});
            return entries.size() >= count && entries.back() == last;
        });
    }

    // One number the stack holds, read on a connection of its own.
    int64_t storedNumber(const std::string& sql, const std::vector<platform::SqlValue>& keys) const {
        auto opened = platform::Database::open(stack->dataFolder() + "/devserver.sqlite", platform::OpenMode::ReadOnly);
        if (!opened) return -1;
        auto rs = opened.database->executeQuery(sql, keys);
        return rs.next() ? rs.int64ForColumn(0) : -1;
    }
    int64_t userIdOf(const std::string& phone) const {
        return storedNumber("SELECT userId FROM users WHERE phone = ?", {phone});
    }

    // The captcha shown for the number, once the stack has drawn one.
    std::string waitForCaptcha(const std::string& phone) {
        std::string text;
        EXPECT_TRUE(runUntil([&] { return !(text = stack->captchaText("86" + phone)).empty(); }))
            << "no captcha waits for " << phone;
        return text;
    }
    // The SMS code the stack sent to the number, once the screen took it
    // as sent (`sent`).
    std::string waitForSmsCode(const std::string& phone, const bool& sent) {
        std::string code;
        EXPECT_TRUE(runUntil([&] { return sent && !(code = stack->lastSmsCode("86" + phone)).empty(); }))
            << "no SMS code sent to " << phone;
        return code;
    }

    std::unique_ptr<LocalStack> stack;
    std::unique_ptr<UiTestDriver> driver;
    std::vector<std::shared_ptr<platform::VendorConsent>> consents;
    std::vector<std::shared_ptr<AppAlert>> alerts;
    std::vector<std::string> said;
};

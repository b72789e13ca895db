#pragma once

// Shared by the tests of the SMS sign-in screen and the phone-input
// registration step: the app launched against a loopback HTTP test server
// (the API client on it, nobody signed in, English texts), the screen under
// test pushed on the app's navigator, the toasts recorded, and waits on
// real sockets that leave the manual clock alone (the countdowns move only
// when a test advances it).

#include "appShell/ui/ShellTestSupport.h"

#include "Button.h"
#include "Image.h"
#include "PixelProbe.h"
#include "QV_ZPConstant.h"
#include "TextField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

class SmsFlowsTest : public ShellHttpTest {
protected:
    void SetUp() override {
        ShellHttpTest::SetUp();
        // Nobody is signed in on these screens.
        server().isLogin = false;
        server().access_token.reset();
        launch();
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
    }

    AppDelegate& app() { return AppDelegate::shared(); }
    platform::ViewControllerRef top() { return app().navigation->subViews().back(); }

    // Pushes the screen over the login screen, laid out.
    void show(const platform::ViewControllerRef& screen) {
        app().navigation->pushViewController(screen, false);
        driver->layout();
        driver->settle();
    }
    // Taps the field and types into it (each character as typed).
    void typeInto(const std::shared_ptr<platform::TextField>& field, const std::string& text) {
        ASSERT_TRUE(driver->tap(field));
        ASSERT_TRUE(driver->typeText(text));
    }
    // Replaces the field's text by typing.
    void retype(const std::shared_ptr<platform::TextField>& field, const std::string& text) {
        ASSERT_TRUE(driver->tap(field));
        field->setText("");
        ASSERT_TRUE(driver->typeText(text));
    }
    // Waits on real time without moving the manual clock.
    bool waitFor(const std::function<bool()>& done) { return runUntil(done, kPatienceSeconds, 0); }
    bool waitForRequests(const std::string& path, size_t count) {
        return waitFor([&] { return http.requestsTo(path).size() >= count; });
    }
    // Lets what the loop has queued (replies already read) run.
    void settleReplies() { settle(0.3, 0); }

    static std::string text(const std::string& key) { return localized(key); }
    bool toasted(const std::string& key) const {
        return std::find(toasts.begin(), toasts.end(), localized(key)) != toasts.end();
    }
    // A PNG captcha of one colour.
    static std::string captchaPng(platform::Color color) {
        return platform::Image::solidColor(color, {70, 35})->pngData();
    }

    static TestReply captchaReply(platform::Color color) {
        TestReply reply = TestReply::text(captchaPng(color));
        reply.contentType = "image/png";
        return reply;
    }

    std::vector<std::string> toasts;
};

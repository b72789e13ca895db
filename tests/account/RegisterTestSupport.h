#pragma once

// Fixture of the registration screens' tests: the shell's fixture without
// Prosody (the API client on a loopback test server, the manual clock), the
// app launched on its window and signed out, the configuration switches of
// registration, the routes a registration road needs, and helpers that
// type into fields the way a person does.

#include "ShellTestSupport.h"

#include "Button.h"
#include "Canvas.h"
#include "Md5.h"
#include "QV_PSRegisterBaseVC.h"
#include "QV_PwsSecSettingViewController.h"
#include "QV_RegisterViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPTipBlackView.h"
#include "SecureStore.h"
#include "TextField.h"
#include "ZPAccountNotifications.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class RegisterFlowTest : public ShellHttpTest {
protected:
    static constexpr const char* kNewUserId = "10777";
    static constexpr const char* kNewToken = "tok-registered";
    static constexpr const char* kPhone = "13800138000";
    static constexpr const char* kPassword = "secret1";
    static constexpr const char* kSmsCode = "246810";

    void SetUp() override {
        ShellHttpTest::SetUp();
        for (const char* path : {"/friends/blacklist", "/friendGroup/list", "/getCurrentTime", "/room/list/his",
                                 "/friends/attention/list"})
            http.reply("POST", path, TestReply::json(R"({"resultCode":1,"data":[]})"));
        http.reply("GET", "/config", TestReply::json(R"({"resultCode":1,"data":{}})"));
        http.on("GET", "/getImgCode", [](const RecordedRequest&, TestReply& reply) {
            reply.body = captchaPng();
            reply.contentType = "image/png";
        });
        http.reply("POST", "/user/get",
                   TestReply::json(nlohmann::json{{"resultCode", 1},
                                                  {"data", {{"userId", kNewUserId}, {"nickname", "Newcomer"}}}}
                                       .dump()));
        http.reply("POST", "/upload/UploadAvatarServlet", TestReply::json(R"({"resultCode":1,"data":{}})"));
        auto& config = *server().config;
        config.uploadUrl = http.url("/");
        config.regeditPhoneOrName = 0;
        config.registerInviteCode = 0;
        config.isOpenSMSCode = 0;
        config.isQestionOpen = 0;
        // Signed out: registration starts from the sign-in screen.
        server().isLogin = false;
        server().access_token.reset();
        launch();
        // The sign-in screen under the registration fetches the configuration
        // as the network is reported; let that request land first, so that a
        // test counting what its screen sends does not see it late.
        EXPECT_TRUE(waitFor([&] { return !http.requestsTo("/config").empty(); }));
    }

    // A small PNG the captcha route serves.
    static std::string captchaPng() {
        platform::Canvas canvas(platform::Size(70, 35), 1);
        canvas.fillRect(platform::Rect(0, 0, 70, 35), platform::Color::fromRgb(0x2E7D32));
        const std::string path = ::testing::TempDir() + "/register-captcha.png";
        canvas.writePng(path);
        auto image = platform::Image::fromFile(path);
        return image ? image->pngData() : std::string();
    }

    // The registration screen, opened on the navigation stack.
    std::shared_ptr<QV_RegisterViewController> openRegister(int kind, bool bind = false) {
        auto screen = std::make_shared<QV_RegisterViewController>();
        screen->registType = kind;
        screen->isBindPhonePws = bind;
        screen->init();
        AppDelegate::shared().navigation->pushViewController(screen, false);
        driver->layout();
        driver->settle();
        return screen;
    }

    // Taps the field and types the text (editing stays on it).
    void typeInto(const std::shared_ptr<platform::TextField>& field, const std::string& text) {
        ASSERT_TRUE(field);
        if (!driver->tap(field)) {
            const auto frame = driver->visibleFrame(*field);
            auto hit = driver->viewAt(platform::Point(frame.x() + frame.width() / 2, frame.y() + frame.height() / 2));
            FAIL() << "the field is not reachable; frame " << frame.x() << "," << frame.y() << " " << frame.width()
                   << "x" << frame.height() << " hit " << (hit ? hit->className() : std::string("nothing"))
                   << (hit && hit->superview() ? " in " + hit->superview()->className() : std::string())
                   << (hit ? " at " + std::to_string(hit->frameInWindow().y()) + " h " +
                                 std::to_string(hit->frameInWindow().height())
                           : std::string());
        }
        if (!text.empty()) {
            ASSERT_TRUE(driver->typeText(text));
        }
    }
    void endEditing() { TGBaseViewController::endEditingInKeyWindow(); }
    // Closes a screen and lets its slide finish.
    void closeScreen(TGBaseViewController& screen) {
        screen.actionQuit();
        advance(0.5);
        driver->settle();
    }

    // Every tip and toast shown so far, in order.
    std::vector<std::string> messages() const {
        std::vector<std::string> out = driver->toastTexts();
        out.insert(out.end(), shell.toasts.begin(), shell.toasts.end());
        return out;
    }
    bool shown(const std::string& key) const { return said(localized(key)); }
    bool said(const std::string& text) const {
        const auto all = messages();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    std::string lastTip() const {
        const auto tips = driver->toastTexts();
        return tips.empty() ? std::string() : tips.back();
    }

    // Pumps the loop (real sockets) until `done`, the manual clock moving on
    // by 50 ms a round.
    bool waitFor(const std::function<bool()>& done, double seconds = 8) { return runUntil(done, seconds); }

    // The SMS route, with or without a code in the reply.
    void serveSms(bool withCode) {
        http.reply("POST", "/basic/randcode/sendSms",
                   TestReply::json(withCode ? nlohmann::json{{"resultCode", 1}, {"data", {{"code", kSmsCode}}}}.dump()
                                            : std::string(R"({"resultCode":1,"data":{}})")));
    }
    // Sends the SMS code from the screen (image code "abcd") and waits for
    // the reply.
    void sendSmsFrom(QV_RegisterViewController& screen) {
        typeInto(screen.sms.imgCode, "abcd");
        endEditing();
        driver->tap(screen.sms.send);
        ASSERT_TRUE(waitFor([&] { return screen.sms.smsSent; }));
    }
    // Fills a phone registration up to the register button.
    void fillPhoneForm(QV_RegisterViewController& screen, const std::string& password = kPassword) {
        typeInto(screen.sms.phone, kPhone);
        endEditing();
        sendSmsFrom(screen);
        typeInto(screen.sms.code, kSmsCode);
        typeInto(screen.passwordField, password);
        endEditing();
    }

    // The profile step on top of the stack, if it is there.
    std::shared_ptr<QV_PSRegisterBaseVC> profileStep() const {
        const auto& stack = AppDelegate::shared().navigation->subViews();
        return stack.empty() ? nullptr : std::dynamic_pointer_cast<QV_PSRegisterBaseVC>(stack.back());
    }
    template <class Screen>
    std::shared_ptr<Screen> topScreen() const {
        const auto& stack = AppDelegate::shared().navigation->subViews();
        return stack.empty() ? nullptr : std::dynamic_pointer_cast<Screen>(stack.back());
    }

    // The reply of "user/register": the login.
    void serveRegister(const std::string& path = "/user/register") {
        http.reply("POST", path,
                   TestReply::json(nlohmann::json{{"resultCode", 1},
                                                  {"data",
                                                   {{"userId", kNewUserId},
                                                    {"access_token", kNewToken},
                                                    {"nickname", "Newcomer"},
                                                    {"cv", {{"resumeId", "r-1"}}}}}}
                                       .dump()));
    }
};

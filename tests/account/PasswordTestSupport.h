#pragma once

// Shared by the tests of the password screens (the reset by SMS code and
// the change, the reset by a security question): the SMS screens' fixture
// (the app launched against a loopback HTTP test server, signed out,
// English texts, toasts recorded, waits that leave the manual clock alone)
// with a captcha route, the reply builders, a signed-in state for the
// change, and readers of what a request carried.

#include "SmsFlowsTestSupport.h"

#include "DeviceNoticeTestSupport.h"

#include "Md5.h"
#include "QV_ZPUserObject.h"
#include "SecureStore.h"
#include "TGBaseViewController.h"
#include "UserDefaults.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class PasswordScreensTest : public SmsFlowsTest {
protected:
    static constexpr const char* kPwdPhone = "13800000002";
    static constexpr const char* kPwdToken = "tok-password";

    void SetUp() override {
        SmsFlowsTest::SetUp();
        http.reply("GET", "/getImgCode", captchaReply(platform::Color::fromRgb(0x2060C0)));
        // The sign-in screen under the password screens fetches the
        // configuration at launch; only what the screen sends counts.
        EXPECT_TRUE(waitForRequests("/config", 1));
        settleReplies();
        http.clearRequests();
        toasts.clear();
    }

    static TestReply ok(const nlohmann::json& data = nlohmann::json::object()) {
        return TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", data}}.dump());
    }
    static TestReply refused(const nlohmann::json& reply) { return TestReply::json(reply.dump()); }

    // The fields a request carried, in order, without the signature.
    static std::vector<std::string> fieldNames(const RecordedRequest& request) {
        std::vector<std::string> names;
        for (const auto& [name, value] : request.form)
            if (name != "time" && name != "secret") names.push_back(name);
        return names;
    }
    bool hasField(const RecordedRequest& request, const std::string& name) const {
        for (const auto& field : request.form)
            if (field.first == name) return true;
        return false;
    }
    size_t countToasts(const std::string& text) const {
        return static_cast<size_t>(std::count(toasts.begin(), toasts.end(), text));
    }

    // Signed in as the session fixture's user, with every credential the
    // sign-in stores.
    void signInForChange(const std::string& telephone, const nlohmann::json& account) {
        auto& s = server();
        s.isLogin = true;
        s.access_token = kPwdToken;
        s.myself->profile().telephone = telephone;
        s.myself->profile().account = account;
        s.myself->userNickname = "Paula";
        platform::SecureStore::app().set("myToken", kPwdToken);
        platform::SecureStore::app().set("myUserPassword", platform::md5Hex("old-pw1"));
        platform::SecureStore::shared().set("myShareExtensionToken", kPwdToken);
        platform::SecureStore::shared().set("myShareExtensionPassword", platform::md5Hex("old-pw1"));
    }
    static void endEditing() { TGBaseViewController::endEditingInKeyWindow(); }
    // Past the submit button's pause, so that the next tap counts.
    void pastSubmitPause() { clock->advance(1.05); }
};

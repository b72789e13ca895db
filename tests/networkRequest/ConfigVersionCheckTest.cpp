// The app's version check over real HTTP: the request, the update alert and
// its buttons, and the failure messages.

#include "ApiTestSupport.h"
#include "AppInfo.h"
#include "DeviceInfo.h"
#include "HttpTestServer.h"
#include "QV_AppVersionUpdate.h"
#include "QV_ZPConstant.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// Each test sends its check through the shared QV_AppVersionUpdate object to a loopback server and
// then reads what the shell collected: alerts, toasts and opened addresses.
class ConfigVersionCheckTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        // The checker is shared by the whole process, so it is reset both before and after each
        // test to keep state from leaking either way.
        QV_AppVersionUpdate::resetForTesting();
        // The expected button texts in the table are Chinese, so the language must be fixed before
        // an alert is built.
        platform::DeviceInfo::setPreferredLanguagesForTesting({"zh-Hans-CN"});
        server().config->apiUrl = http.url("/config");
    }
    void TearDown() override {
        QV_AppVersionUpdate::resetForTesting();
        ApiTest::TearDown();
    }

    // Runs one check against `reply` and waits until the API client is done.
    void check(TestReply reply) {
        http.reply("POST", "/newVersion", std::move(reply));
        QV_AppVersionUpdate::shared()->checkVersion();
        ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return server().arrayConnections.empty(); }, kPatienceSeconds));
    }

    // A "resultCode" of 1 marks success; the failure test sends 0 and gets a toast instead of an
    // alert.
    static TestReply versionReply(const json& data) {
        return TestReply::json(json{{"resultCode", 1}, {"data", data}}.dump());
    }

    HttpTestServer http;
};

} // namespace

TEST_F(ConfigVersionCheckTest, TheRunningVersionAsANumber) {
    std::string digits = platform::AppInfo::shortVersion();
    // Dropping the dots joins the digits, so 1.10.0 becomes 1100.
    std::erase(digits, '.');
    EXPECT_EQ(QV_AppVersionUpdate::currentVersionNum(), std::stoll(digits));
}

TEST_F(ConfigVersionCheckTest, ANewerVersionOffersTheDownload) {
    // The rows are built relative to the running version, so the table stays valid when the app's
    // version changes.
    const int64_t current = QV_AppVersionUpdate::currentVersionNum();
    struct Case {
        const char* name;
        json data;
        bool alert;
        std::vector<std::string> buttons;
        std::string opened; // by the update button
    };
    // "versionNum" may come as a number or as text, and only a larger one raises the alert. A
    // "forceStatus" of 1 takes away the cancel button, and "thirdLoadURL" is opened when
    // "downloadUrl" offers nothing.
    const Case cases[] = {
        {"newer", {{"versionNum", current + 1}, {"projectName", "ZPChat"}, {"updateContent", "Faster"},
                   {"downloadUrl", "https://dl.test/app"}, {"forceStatus", 0}},
         true, {"去更新", "取消"}, "https://dl.test/app"},
        {"newer as text, forced", {{"versionNum", std::to_string(current + 5)}, {"downloadUrl", "https://dl.test/app"},
                                  {"forceStatus", 1}},
         true, {"去更新"}, "https://dl.test/app"},
        {"only the third-party link", {{"versionNum", current + 1}, {"downloadUrl", ""},
                                      {"thirdLoadURL", "https://store.test/app"}},
         true, {"去更新", "取消"}, "https://store.test/app"},
        {"same version", {{"versionNum", current}, {"downloadUrl", "https://dl.test/app"}}, false, {}, ""},
        {"older version", {{"versionNum", current - 1}}, false, {}, ""},
        {"no number", {{"downloadUrl", "https://dl.test/app"}}, false, {}, ""},
    };
    for (const auto& c : cases) {
        shell.alerts.clear();
        shell.openedUrls.clear();
        check(versionReply(c.data));
        ASSERT_EQ(shell.alerts.size(), c.alert ? 1u : 0u) << c.name;
        if (!c.alert) continue;
        const auto& alert = shell.alerts[0];
        // Rows that leave out the name or the notes expect blank text here; the alert still has to
        // appear.
        EXPECT_EQ(alert->title, c.data.value("projectName", "")) << c.name;
        EXPECT_EQ(alert->message, c.data.value("updateContent", "")) << c.name;
        EXPECT_EQ(alert->buttons, c.buttons) << c.name;
        // Button 0 is the update button in both layouts, forced or not; cancel, when offered, is
        // button 1.
        alert->tap(0);
        EXPECT_EQ(shell.openedUrls, std::vector<std::string>{c.opened}) << c.name;
    }

    const auto request = http.lastRequest();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->formValue("appType"), "2");
}

TEST_F(ConfigVersionCheckTest, TheDottedNameDecidesOverTheNumber) {
    struct Case {
        json reply;
        bool newer; // than a running 1.10.0
    };
    // Without a usable name the number is compared with the running version's joined digits, 1100,
    // so 1100 is not newer and "1101" is. Names are compared part by part: 1.9.10 is older because
    // 9 < 10, and 1.10 equals 1.10.0. A reply that is not an object never counts as newer.
    const Case cases[] = {
        {{{"versionNum", 1100}}, false},
        {{{"versionNum", "1101"}}, true},
        // Its digits joined (1910) would count as newer.
        {{{"versionName", "1.9.10"}, {"versionNum", 1910}}, false},
        {{{"versionName", "1.10.1"}, {"versionNum", 1}}, true},
        {{{"versionName", "1.10"}}, false},
        {{{"versionName", ""}, {"versionNum", 1101}}, true},
        {{{"downloadUrl", "https://dl.test/app"}}, false},
        {json::array({1101}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QV_AppVersionUpdate::isNewerRelease(c.reply, "1.10.0"), c.newer) << c.reply.dump();

    // Through the request: a newer name shows the alert whatever the number says.
    check(versionReply({{"versionName", "99.0"}, {"versionNum", 0}, {"downloadUrl", "https://dl.test/app"}}));
    EXPECT_EQ(shell.alerts.size(), 1u);
    shell.alerts.clear();
    // The opposite case: the name equals the running version, so the higher number must not raise
    // an alert.
    check(versionReply({{"versionName", platform::AppInfo::shortVersion()},
                        {"versionNum", QV_AppVersionUpdate::currentVersionNum() + 1}}));
    EXPECT_TRUE(shell.alerts.empty());
}

TEST_F(ConfigVersionCheckTest, CancelOpensNothing) {
    check(versionReply({{"versionNum", QV_AppVersionUpdate::currentVersionNum() + 1},
                        {"downloadUrl", "https://dl.test/app"}}));
    ASSERT_EQ(shell.alerts.size(), 1u);
    shell.alerts[0]->tap(1);
    EXPECT_TRUE(shell.openedUrls.empty());
}

TEST_F(ConfigVersionCheckTest, FailuresShowTheApiClientsMessage) {
    check(TestReply::json(R"({"resultCode":0,"resultMsg":"Version service down"})"));
    EXPECT_EQ(shell.toasts, std::vector<std::string>{"Version service down"});
    EXPECT_TRUE(shell.alerts.empty());
}

TEST_F(ConfigVersionCheckTest, ATransportErrorShowsTheNetworkMessage) {
    check(TestReply::dropConnection());
    ASSERT_EQ(shell.toasts.size(), 1u);
    const std::string networkError = QV_ZPConstant::sharedConstant().LocalizedWithStr("ZPServer_ErrorNetwork");
    // rfind() with position 0 tests only how the toast begins, so further detail after the
    // localized message is allowed.
    EXPECT_EQ(shell.toasts.front().rfind(networkError, 0), 0u) << shell.toasts.front();
    EXPECT_TRUE(shell.alerts.empty());
}

// The app's version check over real HTTP: the request, the update alert and
// its buttons, and the failure messages.

#include "ApiTestSupport.h"
#include "AppInfo.h"
#include "HttpTestServer.h"
#include "QV_AppVersionUpdate.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

class ConfigVersionCheckTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        QV_AppVersionUpdate::resetForTesting();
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

    static TestReply versionReply(const json& data) {
        return TestReply::json(json{{"resultCode", 1}, {"data", data}}.dump());
    }

    HttpTestServer http;
};

} // namespace

TEST_F(ConfigVersionCheckTest, TheRunningVersionAsANumber) {
    std::string digits = platform::AppInfo::shortVersion();
    std::erase(digits, '.');
    EXPECT_EQ(QV_AppVersionUpdate::currentVersionNum(), std::stoll(digits));
}

TEST_F(ConfigVersionCheckTest, ANewerVersionOffersTheDownload) {
    const int64_t current = QV_AppVersionUpdate::currentVersionNum();
    struct Case {
        const char* name;
        json data;
        bool alert;
        std::vector<std::string> buttons;
        std::string opened; // by the update button
    };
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
        EXPECT_EQ(alert->title, c.data.value("projectName", "")) << c.name;
        EXPECT_EQ(alert->message, c.data.value("updateContent", "")) << c.name;
        EXPECT_EQ(alert->buttons, c.buttons) << c.name;
        alert->tap(0);
        EXPECT_EQ(shell.openedUrls, std::vector<std::string>{c.opened}) << c.name;
    }

    const auto request = http.lastRequest();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->formValue("appType"), "2");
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

#pragma once

// Fixture of the web page's tests: the launched app on its main screen, the
// real web engine under Xvfb, and one development server per suite (the
// block list, the web-login authorisation, the sample web pages), whose
// user is the session's signed-in one.

#include "appShell/ui/ShellTestSupport.h"

#include "BuildSettings.h"
#include "Database.h"
#include "DevServer.h"
#include "HttpClient.h"
#include "Md5.h"
#include "QV_webpage_QVVC.h"
#include "TestPaths.h"
#include "TestPatience.h"
#include "WebEngine.h"
#include "WebPages.h"
#include "WebView.h"
#include "XvfbDisplay.h"
#include "ZPNavigation.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

class PageTest : public ShellHttpTest {
protected:
    static constexpr const char* kPageApiKey = "page-test-key";
    static constexpr const char* kPageAppId = "sample-shop";

    static void SetUpTestSuite() {
        zpchat::testing::ensureXDisplay();
        folder_ = std::make_unique<zpchat::testing::ScratchFolder>("page-devserver");
        devserver::Options o;
        o.dataFolder = folder_->path();
        o.port = 0;
        o.apiKey = kPageApiKey;
        o.logRequests = false;
        o.printSmsCodes = false;
        o.openApps = {{kPageAppId, "sample-secret", "Sample Shop", "", false}};
        dev_ = std::make_unique<devserver::DevServer>(o);
        dev_->start();
        auto db = devDatabase();
        ASSERT_TRUE(db->executeUpdate(
            "INSERT INTO users (userId, registerType, telephone, passwordCheck, salt, nickname, createTime, "
            "modifyTime) VALUES (?, 0, '8613700000731', '-', '-', 'Me', 0, 0)",
            {std::stoll(kMe)}));
        ASSERT_TRUE(db->executeUpdate(
            "INSERT INTO tokens (tokenDigest, userId, createTime, expireTime) VALUES (?, ?, 0, 4e12)",
            {platform::md5Hex(kToken), std::stoll(kMe)}));
    }
    static void TearDownTestSuite() {
        platform::HttpClient::shared().resetForTesting();
        dev_.reset();
        folder_.reset();
    }

    void SetUp() override {
        ShellHttpTest::SetUp();
        ASSERT_TRUE(platform::WebEngine::isAvailable());
        launchToMainScreen();
        BuildSettings::shared().set("apiKey", kPageApiKey);
        server().config->apiUrl = dev_->baseUrl();
        devDatabase()->executeUpdate("DELETE FROM blocked_urls", {});
    }
    void TearDown() override {
        if (page) page->actionQuit();
        page.reset();
        platform::HttpClient::shared().resetForTesting();
        ShellHttpTest::TearDown();
    }

    static std::shared_ptr<platform::Database> devDatabase() {
        auto opened = platform::Database::open(folder_->path() + "/devserver.sqlite");
        EXPECT_TRUE(opened) << opened.error;
        return opened.database;
    }
    static void block(const std::string& address) {
        ASSERT_TRUE(devDatabase()->executeUpdate("INSERT OR IGNORE INTO blocked_urls (url) VALUES (?)", {address}));
    }
    // A sample page's address on the development server.
    static std::string sample(const std::string& name) {
        return dev_->baseUrl() + devserver::kWebSamplePrefix + name;
    }
    static std::string devBase() { return dev_->baseUrl(); }

    bool waitFor(const std::function<bool()>& condition) {
        return platform::RunLoop::main().runUntil(condition, kPatienceSeconds);
    }
    // Time on the manual clock for the views (the slide of a push, the
    // progress line), then a layout and paint.
    void settle(double seconds = 0.6) {
        clock->advance(seconds);
        driver->settle();
    }

    // A page for `url`, set up by `configure`, initialised and pushed.
    std::shared_ptr<QV_webpage_QVVC> open(const std::string& url,
                                          const std::function<void(QV_webpage_QVVC&)>& configure = {}) {
        page = std::make_shared<QV_webpage_QVVC>();
        page->url = url;
        page->isSend = true;
        if (configure) configure(*page);
        page->init();
        ZPNavigation::push(page);
        settle();
        return page;
    }
    platform::WebEngine& engine() { return page->webView->engine(); }

    // The value of a script in the page, as JSON (null when it failed).
    nlohmann::json evaluate(const std::string& script) {
        bool done = false;
        nlohmann::json value;
        engine().evaluateScript(script, [&](std::optional<std::string> json, std::string) {
            if (json) value = nlohmann::json::parse(*json, nullptr, false);
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; }));
        return value;
    }
    // A tap on the page's element of that id, as a person's.
    bool tapElement(const std::string& id) {
        const auto centre = evaluate("(function () { var r = document.getElementById('" + id +
                                     "').getBoundingClientRect(); return [r.left + r.width / 2, r.top + "
                                     "r.height / 2]; })()");
        if (!centre.is_array() || centre.size() != 2) return false;
        const platform::Point at =
            page->webView->convertPointTo({centre[0].get<double>(), centre[1].get<double>()}, nullptr);
        driver->tapAt(at);
        return true;
    }
    // The page showing `address` with its title read.
    bool loaded(const std::string& address) {
        return waitFor([&] { return !engine().isLoading() && page->url == address && !page->titleStr.empty(); });
    }

    std::shared_ptr<QV_webpage_QVVC> page;

private:
    static inline std::unique_ptr<zpchat::testing::ScratchFolder> folder_;
    static inline std::unique_ptr<devserver::DevServer> dev_;
};

#pragma once

// Fixture of the web page menu's tests: the launched app on its main
// screen (the API client on the session's loopback server, a signed-in
// user), the real web engine under Xvfb, and a page pushed with the fields
// its loads would have filled.

#include "appShell/ui/ShellTestSupport.h"

#include "QV_ZPLinksShare_QVVC.h"
#include "QV_webpage_QVVC.h"
#include "ScrollView.h"
#include "TestPatience.h"
#include "UserDefaults.h"
#include "WebEngine.h"
#include "WebView.h"
#include "XvfbDisplay.h"
#include "ZPNavigation.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MenuTest : public ShellHttpTest {
protected:
    static void SetUpTestSuite() { zpchat::testing::ensureXDisplay(); }

    void SetUp() override {
        ShellHttpTest::SetUp();
        launchToMainScreen();
    }
    void TearDown() override {
        if (page && page->webView && platform::WebEngine::isAvailable()) page->webView->engine().clearFind();
        page.reset();
        platform::UserDefaults::standard().remove("isThirdPartyLogins");
        ShellHttpTest::TearDown();
    }

    bool waitFor(const std::function<bool()>& condition) {
        return platform::RunLoop::main().runUntil(condition, kPatienceSeconds);
    }
    // Time on the manual clock for the views, then a layout and paint.
    void settle(double seconds = 0.6) {
        clock->advance(seconds);
        driver->settle();
    }

    // A page with the fields its loads fill, pushed; with `markup` the page
    // shows it (from the loopback server's address) and is waited for.
    std::shared_ptr<QV_webpage_QVVC> open(const std::string& markup = {}) {
        page = std::make_shared<QV_webpage_QVVC>();
        page->isSend = true;
        page->init();
        page->url = "http://pages.test/article?id=7";
        page->titleStr = "An article";
        page->subTitle = page->url;
        page->images = {"http://pages.test/a.png", "http://pages.test/b+c.png"};
        ZPNavigation::push(page);
        settle();
        if (!markup.empty()) {
            EXPECT_TRUE(platform::WebEngine::isAvailable());
            page->webView->engine().loadHtml(markup, http.url("/"));
            EXPECT_TRUE(waitFor([&] { return !page->webView->engine().isLoading(); }));
        }
        return page;
    }

    // The value of a script in the page, as JSON (null when it failed).
    nlohmann::json evaluate(const std::string& script) {
        bool done = false;
        nlohmann::json value;
        page->webView->engine().evaluateScript(script, [&](std::optional<std::string> json, std::string) {
            if (json) value = nlohmann::json::parse(*json, nullptr, false);
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; }));
        return value;
    }

    // The entries of a menu row, as their frames' x.
    static std::vector<double> entryXs(const platform::ScrollView& row) {
        std::vector<double> xs;
        for (const auto& entry : row.subviews()) {
            if (entry->frame().size.width == 60 && entry->frame().size.height == 90) xs.push_back(entry->frame().origin.x);
        }
        return xs;
    }

    std::shared_ptr<QV_webpage_QVVC> page;
};

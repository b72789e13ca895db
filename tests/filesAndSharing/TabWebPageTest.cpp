// The tab's web page on the real engine: the block list before it loads
// (a refresh asks again when the answer never came), the back button
// following the history, and only the vendors' payment schemes handed out
// of the app.

#include "PageTestSupport.h"

#include "AppDelegateHooks.h"
#include "Application.h"
#include "Button.h"
#include "QV_WKWebView_ZPViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPWebviewProgress.h"
#include "PercentEncoding.h"
#include "ZPLabel.h"

#include <vector>

namespace {

// Served for both /tab and /alipay/news.html, so only the address tells the two pages apart.
constexpr const char* kTabPageHtml = R"(<html><head><title>tab</title></head><body>
<a id="vendor" href="https://127.0.0.1:9/alipay/news.html">News of a vendor</a></body></html>)";

} // namespace

class TabWebPageTest : public PageTest {
protected:
    // The address is set before view() is first asked for. A second call replaces the held
    // controller but leaves the earlier view on the window, so the test has to remove that one
    // itself.
    std::shared_ptr<QV_WKWebView_ZPViewController> showTab(const std::string& address) {
        tab = std::make_shared<QV_WKWebView_ZPViewController>();
        tab->url = address;
        AppDelegate::shared().window->addSubview(tab->view());
        settle();
        return tab;
    }
    // Valid only once tab->webView exists; waits that may run earlier test the pointer first.
    platform::WebEngine& tabEngine() { return tab->webView->engine(); }
    // The view leaves the window and the controller is released before the base fixture tears
    // down. The tab is null when a test ended before showTab.
    void TearDown() override {
        if (tab) tab->view()->removeFromSuperview();
        tab.reset();
        PageTest::TearDown();
    }
    std::shared_ptr<QV_WKWebView_ZPViewController> tab;
};

TEST_F(TabWebPageTest, OnlyTheVendorsPaymentSchemesGoOutAndTheBackButtonFollowsTheHistory) {
    TestReply reply = TestReply::text(kTabPageHtml);
    reply.contentType = "text/html";
    http.reply("GET", "/tab", reply);
    http.reply("GET", "/alipay/news.html", reply);
    showTab(http.url("/tab"));
    ASSERT_TRUE(waitFor([&] { return tab->webView != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return tabEngine().url() == http.url("/tab") && !tabEngine().isLoading(); }));
    EXPECT_TRUE(tab->backBtn->isHidden());

    // An ordinary page naming the vendor loads; the back button shows.
    const std::string vendorPage = http.url("/alipay/news.html");
    // The closing 0 becomes the script's result in place of the assigned address.
    tabEngine().evaluateScript("location.href = '" + vendorPage + "'; 0");
    ASSERT_TRUE(waitFor([&] { return tabEngine().url() == vendorPage && !tabEngine().isLoading(); }));
    ASSERT_TRUE(waitFor([&] { return !tab->backBtn->isHidden(); }));

    struct Row {
        const char* link;
        bool handedOut;
    };
    const std::vector<Row> rows = {
        {"alipays://platformapi/startapp?appId=20000067", true},
        {"weixin://wap/pay?prepayid%3Dwx1234", true},
        {"weixin://dl/chat", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.link);
        // The list of opened addresses grows from row to row, so each row compares with its own
        // starting count.
        const size_t before = platform::Application::shared().openedURLs().size();
        tabEngine().evaluateScript(std::string("location.href = '") + row.link + "'; 0");
        if (row.handedOut) {
            ASSERT_TRUE(waitFor([&] { return platform::Application::shared().openedURLs().size() > before; }));
            // The address arrives percent-decoded: "prepayid%3Dwx1234" in the link is expected as
            // "prepayid=wx1234".
            EXPECT_EQ(platform::Application::shared().openedURLs().back().url,
                      platform::PercentEncoding::decode(row.link).value_or(""));
        } else {
            // A refusal gives no event to wait for. The condition is never true, so the loop runs
            // the full 0.3 seconds and a late hand-over would still be counted.
            platform::RunLoop::main().runUntil([] { return false; }, 0.3);
            EXPECT_EQ(platform::Application::shared().openedURLs().size(), before);
        }
        // Handed out or refused, the link leaves the page where it was, so one step back below
        // still reaches /tab.
        EXPECT_EQ(tabEngine().url(), vendorPage);
    }

    ASSERT_TRUE(driver->tap(tab->backBtn));
    ASSERT_TRUE(waitFor([&] { return tabEngine().url() == http.url("/tab") && !tabEngine().isLoading(); }));
    EXPECT_TRUE(waitFor([&] { return tab->backBtn->isHidden(); }));
}

TEST_F(TabWebPageTest, ABlockedAddressShowsTheProhibitPageAndRefreshRetriesACheckThatFailed) {
    block(sample("blocked.html"));
    showTab(sample("blocked.html"));
    ASSERT_TRUE(waitFor([&] { return tab->webView && tabEngine().url().ends_with("/prohibit.html"); }));
    EXPECT_EQ(tab->titleLabel->text(), localized("ZP_TessuProtocolTitle"));
    // TearDown removes only the last tab shown, so this one comes off before showTab replaces it.
    tab->view()->removeFromSuperview();

    // The server cannot be reached: nothing loads until a refresh asks again.
    std::vector<std::string> toasts;
    AppDelegateHooks::shared().toast = [&](const std::string& t) { toasts.push_back(t); };
    server().config->apiUrl = "http://127.0.0.1:9/";
    showTab(sample("article.html"));
    // The toast marks the check as failed; a missing web view alone could also mean it is still
    // pending.
    ASSERT_TRUE(waitFor([&] { return !toasts.empty(); }));
    EXPECT_FALSE(tab->webView);
    // Restored before the tap, so the same controller's second check reaches the server and its
    // original address loads.
    server().config->apiUrl = devBase();
    ASSERT_TRUE(driver->tap(tab->refreshBtn));
    ASSERT_TRUE(waitFor([&] { return tab->webView && tabEngine().url() == sample("article.html"); }));
}

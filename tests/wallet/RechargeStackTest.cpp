// The recharge screen against the whole local stack (the development API
// server, which plays the payment gateway too, and its Prosody), one stack
// for the suite: each channel the stack offers, picked on the screen from
// the wallet home and paid the way its payer pays, credits the balance the
// stack's ledger keeps and the wallet home then shows. The gateway's order
// page opens in the app's web page on the real web engine, and its Pay
// button is tapped there as a person taps it.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "AppDelegateHooks.h"
#include "BuildSettings.h"
#include "Button.h"
#include "Database.h"
#include "DevServer.h"
#include "HttpClient.h"
#include "Label.h"
#include "Ledger.h"
#include "LocalStack.h"
#include "QV_MyWallet_QVViewController.h"
#include "QV_Recharge_QVViewController.h"
#include "QV_webpage_QVVC.h"
#include "StackClientSetup.h"
#include "TableView.h"
#include "TestPatience.h"
#include "TestRun.h"
#include "TextField.h"
#include "WebEngine.h"
#include "WebView.h"
#include "XvfbDisplay.h"
#include "ZPMoneyAction.h"
#include "ZPMoneyAmount.h"
#include "ZPNavigation.h"
#include "ZPServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

ZPCHAT_TEST_TIME_LIMIT("RechargeStackTest", 120);

namespace {

constexpr const char* kRechargeRoadKey = "recharge-road-key";

class RechargeStackTest : public ChatScreenTest {
protected:
    using RechargeScreen = QV_Recharge_QVViewController;

    static void SetUpTestSuite() {
        zpchat::testing::ensureXDisplay();
        LocalStack::Options options;
        options.apiKey = kRechargeRoadKey;
        options.xmppLogLevel = "info";
        stack = std::make_unique<LocalStack>(options);
    }
    static void TearDownTestSuite() { stack.reset(); }

    void SetUp() override {
        ChatScreenTest::SetUp();
        ASSERT_TRUE(stack);
        ASSERT_TRUE(platform::WebEngine::isAvailable());
        client = makeStackClient(*stack, clock);
        ASSERT_TRUE(client);
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
        AppDelegateHooks::shared().showMessageOverlay = [this](const std::string& text, double) {
            toasts.push_back(text);
        };
        // The stack is the gateway, with its own test merchant.
        const devserver::Options defaults;
        auto& settings = BuildSettings::shared();
        settings.set("h5PayGatewayBase", stack->api().baseUrl());
        settings.set("h5OrderAppId", defaults.h5OrderAppId);
        settings.set("h5OrderApiKey", defaults.h5OrderApiKey);
        settings.set("h5OrderCallbackUrl", stack->api().baseUrl() + "pay/callbackUrl");
        static int accounts = 0;
        const std::string phone = std::to_string(13900007300LL + accounts++);
        user = stack->signedInUser(phone, "Ann");
        ASSERT_EQ(stack->api().changeBalance(user.userId, 2000), 2000);
        ASSERT_TRUE(client->signIn(phone, user.password).ok());
        ASSERT_TRUE(client->loginXmpp());
        auto& config = *server().config;
        config.aliPayStatus = 0;
        config.wechatPayStatus = 0;
        config.yunPayStatus = 1;
    }
    void TearDown() override {
        if (window) window->setRootViewController(nullptr);
        platform::HttpClient::shared().resetForTesting();
        client.reset();
        AppDelegateHooks::resetForTesting();
        ChatScreenTest::TearDown();
    }

    int64_t stackBalance() const { return stack->api().changeBalance(user.userId, 0).value_or(-1); }
    // The user's recharges in the stack's journal: fen of each, in order.
    std::vector<int64_t> recharges() const {
        std::vector<int64_t> fen;
        auto opened = platform::Database::open(stack->dataFolder() + "/devserver.sqlite", platform::OpenMode::ReadOnly);
        if (!opened) return fen;
        auto rs = opened.database->executeQuery("SELECT fen FROM ledger_journal WHERE userId = ? AND kind = ? ORDER BY seq",
                                                {user.userId, static_cast<int64_t>(devserver::ledger::Kind::Recharged)});
        while (rs && rs.next()) fen.push_back(rs.int64ForColumn(0));
        return fen;
    }
    bool waitFor(const std::function<bool()>& condition) {
        return client->runUntil(condition);
    }
    std::shared_ptr<platform::ViewController> top() const { return navigation->topViewController(); }

    // The value of a script in the page, as JSON (null when it failed).
    nlohmann::json evaluate(QV_webpage_QVVC& page, const std::string& script) {
        bool done = false;
        nlohmann::json value;
        page.webView->engine().evaluateScript(script, [&](std::optional<std::string> json, std::string) {
            if (json) value = nlohmann::json::parse(*json, nullptr, false);
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; }));
        return value;
    }
    // Whether the page shows an element of that id.
    bool shows(QV_webpage_QVVC& page, const std::string& id) {
        return evaluate(page, "document.getElementById('" + id + "') !== null") == true;
    }
    // A tap on the page's element of that id, as a person's.
    bool tapElement(QV_webpage_QVVC& page, const std::string& id) {
        const auto centre = evaluate(page, "(function () { var r = document.getElementById('" + id +
                                               "').getBoundingClientRect(); return [r.left + r.width / 2, r.top + "
                                               "r.height / 2]; })()");
        if (!centre.is_array() || centre.size() != 2) return false;
        driver->tapAt(page.webView->convertPointTo({centre[0].get<double>(), centre[1].get<double>()}, nullptr));
        return true;
    }

    static std::unique_ptr<LocalStack> stack;
    std::unique_ptr<StackClient> client;
    LocalStack::SignedInUser user;
    std::vector<std::string> toasts;
};

std::unique_ptr<LocalStack> RechargeStackTest::stack;

// Each channel the stack offers: picked on the recharge screen, opened from
// the wallet home, and paid by its payer.
TEST_F(RechargeStackTest, EachOfferedChannelCreditsTheStacksLedgerAndTheWalletHomeShowsIt) {
    struct Case {
        RechargeScreen::Channel channel;
        const char* typed;
        int64_t fen;
    } cases[] = {
        {RechargeScreen::Channel::Gateway, "1.5", 150},
    };
    auto home = std::make_shared<QV_MyWallet_QVViewController>();
    home->init();
    navigation->pushViewController(home, false);
    ASSERT_TRUE(waitFor([&] { return home->qv_moneyLabel->text() == "¥20.00"; })) << home->qv_moneyLabel->text();
    int64_t expected = 2000;
    std::vector<int64_t> credited;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto screen = std::make_shared<RechargeScreen>();
        screen->init();
        navigation->pushViewController(screen, false);
        settle(0.6);
        int row = -1;
        for (size_t i = 0; i < screen->qv_zfList.size(); ++i)
            if (RechargeScreen::channelOf(screen->qv_zfList[i]) == c.channel) row = static_cast<int>(i);
        ASSERT_GE(row, 0);
        screen->qv_moneyText->setText(c.typed);
        ASSERT_TRUE(driver->tap(screen->qv_zfTable->cellForRowAtIndexPath({0, row})));
        settle(0.1);
        ASSERT_TRUE(driver->tap(screen->qv_rechargeButton));
        settle(0.6);

        // The gateway's order page, in the app's web page: its Pay button.
        auto page = std::dynamic_pointer_cast<QV_webpage_QVVC>(top());
        ASSERT_TRUE(page);
        ASSERT_TRUE(waitFor([&] { return !page->webView->engine().isLoading() && !page->titleStr.empty(); }));
        ASSERT_TRUE(shows(*page, "pay")) << page->url;
        EXPECT_FALSE(driver->writeSnapshot("recharge-gateway-order-page").empty());
        ASSERT_TRUE(tapElement(*page, "pay"));
        ASSERT_TRUE(waitFor([&] {
            return !page->webView->engine().isLoading() && page->url.find("recharge/gatewayPay") != std::string::npos;
        })) << page->url;
        EXPECT_TRUE(shows(*page, "paid")) << "the gateway took the payment";
        settle(0.3);
        EXPECT_FALSE(driver->writeSnapshot("recharge-gateway-paid").empty());

        expected += c.fen;
        credited.push_back(c.fen);
        EXPECT_EQ(stackBalance(), expected);
        EXPECT_EQ(recharges(), credited);
        // The stack's notice of the payment refreshes the wallet home.
        const std::string shown = "¥" + ZPMoneyAmount::fromFen(expected).twoDecimals();
        ASSERT_TRUE(waitFor([&] { return home->qv_moneyLabel->text() == shown; })) << home->qv_moneyLabel->text();
        // Back through the page's history, then off the screen.
        for (int step = 0; step < 3 && top() == page; ++step) {
            ASSERT_TRUE(waitFor([&] { return !page->webView->engine().isLoading(); }));
            page->actionQuit();
            settle(0.6);
        }
        EXPECT_EQ(top(), screen);
        screen->actionQuit();
        settle(0.6);
        EXPECT_TRUE(top() == home);
    }
    EXPECT_TRUE(toasts.empty()) << toasts.front();
}

} // namespace

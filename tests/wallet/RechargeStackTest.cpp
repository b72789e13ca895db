// The recharge screen against the whole local stack (the development API
// server, which plays WeChat and the payment gateway too, and its Prosody),
// one stack for the suite: each channel the stack offers, picked on the
// screen over the wallet home and paid the way its payer pays (the gateway's
// order page in the app's web page on the real web engine, its Pay button
// tapped there; WeChat's consent; a bank transfer the operator confirms),
// is credited once in the stack's ledger and shown by the wallet home. The
// Alipay order is signed but stays open: no Alipay payer exists here.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "AppAlert.h"
#include "AppDelegateHooks.h"
#include "BuildSettings.h"
#include "Button.h"
#include "Database.h"
#include "DevServer.h"
#include "HttpClient.h"
#include "Label.h"
#include "Ledger.h"
#include "LocalStack.h"
#include "QV_AddBankCard_QVView.h"
#include "QV_BankRecharge_QVVC.h"
#include "QV_MyWallet_QVViewController.h"
#include "QV_Recharge_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_webpage_QVVC.h"
#include "Recharges.h"
#include "StackClientSetup.h"
#include "TableView.h"
#include "TestPatience.h"
#include "TestRun.h"
#include "TextField.h"
#include "UserDefaults.h"
#include "VendorConsent.h"
#include "VendorServices.h"
#include "WXApiManager.h"
#include "WeChatComponent.h"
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
constexpr const char* kRechargeRoadAppId = "wx5566778899aabb00";
constexpr const char* kRechargeRoadAppSecret = "recharge-road-app-secret";

class RechargeStackTest : public ChatScreenTest {
protected:
    using RechargeScreen = QV_Recharge_QVViewController;

    static void SetUpTestSuite() {
        zpchat::testing::ensureXDisplay();
        LocalStack::Options options;
        options.apiKey = kRechargeRoadKey;
        options.xmppLogLevel = "info";
        options.weChatAppId = kRechargeRoadAppId;
        options.weChatAppSecret = kRechargeRoadAppSecret;
        options.wallet.aliPay = true;
        options.wallet.weChatPay = true;
        options.wallet.yunPay = true;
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
        AppDelegateHooks::shared().presentAlert = [this](const std::shared_ptr<AppAlert>& alert) {
            alerts.push_back(alert);
        };
        // The stack plays WeChat, whose app is installed, and the gateway,
        // with its own test merchant.
        platform::WeChatComponent::registerApp(kRechargeRoadAppId, "");
        platform::WeChatComponent::setWXAppInstalled(true);
        platform::VendorServices::setBaseUrl(stack->api().baseUrl());
        platform::VendorServices::setUrlOpener([](const std::string& url) {
            platform::WeChatComponent::handleOpenURL(url, WXApiManager::sharedManager());
        });
        platform::VendorConsent::setPresenter(
            [this](const std::shared_ptr<platform::VendorConsent>& consent) { consents.push_back(consent); });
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
        config.aliPayStatus = 1;
        config.wechatPayStatus = 1;
        config.yunPayStatus = 1;
    }
    void TearDown() override {
        platform::VendorConsent::setPresenter(nullptr);
        platform::VendorServices::resetForTesting();
        platform::WeChatComponent::resetForTesting();
        if (window) window->setRootViewController(nullptr);
        platform::HttpClient::shared().resetForTesting();
        client.reset();
        AppDelegateHooks::resetForTesting();
        ChatScreenTest::TearDown();
    }

    int64_t stackBalance() const { return stack->api().changeBalance(user.userId, 0).value_or(-1); }
    // The user's top-ups in the stack's journal: fen of each, in order.
    std::vector<int64_t> recharges() const {
        std::vector<int64_t> fen;
        auto opened = platform::Database::open(stack->dataFolder() + "/devserver.sqlite", platform::OpenMode::ReadOnly);
        if (!opened) return fen;
        auto rs = opened.database->executeQuery("SELECT fen FROM ledger_journal WHERE userId = ? AND kind IN (?, ?) ORDER BY seq",
            {user.userId, static_cast<int64_t>(devserver::ledger::Kind::Recharged),
             static_cast<int64_t>(devserver::ledger::Kind::BankTopUp)});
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

    // The gateway's order page, in the app's web page: its Pay button
    // tapped, then back through the page's history and off the screen.
    void payOnGatewayPage(const std::shared_ptr<RechargeScreen>& screen) {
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
        for (int step = 0; step < 3 && top() == page; ++step) {
            ASSERT_TRUE(waitFor([&] { return !page->webView->engine().isLoading(); }));
            page->actionQuit();
            settle(0.6);
        }
        EXPECT_TRUE(top() == screen);
        screen->actionQuit();
        settle(0.6);
    }
    // WeChat's consent allowed; the success alert confirmed, after which
    // the screen asks for the balance and closes.
    void payInWeChat(const std::shared_ptr<RechargeScreen>& screen) {
        ASSERT_TRUE(waitFor([&] { return !consents.empty(); }));
        ASSERT_EQ(consents.size(), 1u);
        consents.front()->allow("ann-at-wechat");
        consents.clear();
        ASSERT_TRUE(waitFor([&] {
            settle(0.1);
            return !alerts.empty();
        }));
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0]->message, localized("ZPMoney_PaySuccess"));
        alerts.front()->tap(0);
        alerts.clear();
        ASSERT_TRUE(waitFor([&] {
            settle(0.1);
            return top() != screen;
        }));
        settle(0.6);
    }
    // The bank-transfer top-up: the first paying card added on its pop-up
    // places the order, the operator confirms the transfer, and the
    // stack's notice of the credit closes the screen on its alert.
    void payByBankTransfer(const std::shared_ptr<RechargeScreen>& screen) {
        auto bank = std::dynamic_pointer_cast<QV_BankRecharge_QVVC>(top());
        ASSERT_TRUE(bank);
        EXPECT_EQ(bank->money, "4.1") << "the amount as typed";
        ASSERT_TRUE(waitFor([&] { return !ZPServer::sharedServer().hasRequestsOf(bank); }));
        settle(1.2);
        ASSERT_TRUE(bank->addBankView) << "no card bound yet";
        bank->addBankView->namePopView->inputTF->setText("Ann");
        bank->addBankView->cardNumPopView->inputTF->setText("6225880012345678");
        bank->addBankView->submit();
        ASSERT_TRUE(waitFor([&] { return bank->isOrderRunning(); }));
        ASSERT_TRUE(waitFor([&] { return !ZPServer::sharedServer().hasRequestsOf(bank); }));
        toasts.clear(); // the screen's own: add a card, then the card added
        settle(0.3);
        ASSERT_TRUE(driver->answerAlert(size_t{0})) << "the order's alert";
        settle(0.3);
        std::string refused;
        ASSERT_TRUE(stack->stackCommand("confirm-bank-order", {{"user", std::to_string(user.userId)}}, &refused))
            << refused;
        ASSERT_TRUE(waitFor([&] {
            settle(0.1);
            return !alerts.empty();
        }));
        alerts.front()->tap(0);
        alerts.clear();
        settle(0.6);
        EXPECT_TRUE(top() == screen);
        screen->actionQuit();
        settle(0.6);
    }
    // The user's orders of that pay type still open on the stack.
    int64_t openOrders(int64_t payType) const {
        auto opened = platform::Database::open(stack->dataFolder() + "/devserver.sqlite", platform::OpenMode::ReadOnly);
        if (!opened) return -1;
        auto rs = opened.database->executeQuery(
            "SELECT count(*) FROM recharge_orders WHERE userId = ? AND payType = ? AND status = 0",
            {user.userId, payType});
        return rs && rs.next() ? rs.int64ForColumn(0) : -1;
    }

    static std::unique_ptr<LocalStack> stack;
    std::unique_ptr<StackClient> client;
    std::vector<std::shared_ptr<platform::VendorConsent>> consents;
    std::vector<std::shared_ptr<AppAlert>> alerts;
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
        // What the stack credits: no Alipay payer exists here (its step
        // has no effect), so its order stays open.
        int64_t fen;
        // Whether the wallet home underneath hears of it: the gateway's
        // notice and the recharge screen's user update refresh it; the
        // bank screen's credit alert only closes that screen, so a new
        // wallet home shows the credit.
        bool heard;
    } cases[] = {
        {RechargeScreen::Channel::Gateway, "1.5", 150, true},
        {RechargeScreen::Channel::WeChat, "2.25", 225, true},
        {RechargeScreen::Channel::Alipay, "3", 0, true},
        {RechargeScreen::Channel::Bank, "4.1", 410, false},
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
        switch (c.channel) {
        case RechargeScreen::Channel::Gateway: ASSERT_NO_FATAL_FAILURE(payOnGatewayPage(screen)); break;
        case RechargeScreen::Channel::WeChat: ASSERT_NO_FATAL_FAILURE(payInWeChat(screen)); break;
        case RechargeScreen::Channel::Bank: ASSERT_NO_FATAL_FAILURE(payByBankTransfer(screen)); break;
        default:
            ASSERT_TRUE(waitFor([&] { return !ZPServer::sharedServer().hasRequestsOf(screen); }));
            EXPECT_EQ(openOrders(devserver::recharge::kAliPay), 1) << "the stack signed the order";
            screen->actionQuit();
            settle(0.6);
            break;
        }
        expected += c.fen;
        if (c.fen) credited.push_back(c.fen);
        EXPECT_EQ(stackBalance(), expected);
        EXPECT_EQ(recharges(), credited);
        EXPECT_TRUE(top() == home);
        if (!c.heard) {
            home->actionQuit();
            settle(0.6);
            home = std::make_shared<QV_MyWallet_QVViewController>();
            home->init();
            navigation->pushViewController(home, false);
        }
        // The wallet home shows the stack's balance.
        const std::string shown = "¥" + ZPMoneyAmount::fromFen(expected).twoDecimals();
        ASSERT_TRUE(waitFor([&] { return home->qv_moneyLabel->text() == shown; })) << home->qv_moneyLabel->text();
    }
    settle(0.3);
    EXPECT_FALSE(driver->writeSnapshot("wallet-home-after-top-ups").empty());
    // The channels as a Chinese reader sees them.
    platform::UserDefaults::standard().set("kLocalLanguage", "zh");
    QV_ZPConstant::resetForTesting();
    auto screen = std::make_shared<RechargeScreen>();
    screen->init();
    navigation->pushViewController(screen, false);
    settle(0.6);
    EXPECT_FALSE(driver->writeSnapshot("recharge-channels-zh").empty());
    screen->actionQuit();
    settle(0.6);
    platform::UserDefaults::standard().set("kLocalLanguage", nlohmann::json());
    QV_ZPConstant::resetForTesting();
    EXPECT_TRUE(toasts.empty()) << toasts.front();
}

} // namespace

// The withdrawal to WeChat or Alipay against the whole local stack (the
// development API server with its vendor stand-ins, and its Prosody), one
// stack for the suite: the WeChat consent answered, its code issued by the
// stack and bound there, the transfer in fen verified and paid out less
// the fee, the balance the screen then shows being the stack's; and the
// Alipay leg with an id the stack bound, and without one.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Database.h"
#include "HttpClient.h"
#include "LocalStack.h"
#include "QV_ZPCashWithDraw_QVViewController.h"
#include "QV_ZPConstant.h"
#include "StackClientSetup.h"
#include "TableView.h"
#include "TestRun.h"
#include "TextField.h"
#include "UserDefaults.h"
#include "VendorConsent.h"
#include "VendorServices.h"
#include "WXApiManager.h"
#include "WeChatComponent.h"
#include "Withdrawals.h"
#include "ZPMoneyAction.h"
#include "ZPServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Takes a withdrawal from typed amount to stored payout, then compares what the screen shows with
// what the stack holds. SetUp signs in a new user with 5000 fen and turns the vendor hooks into
// lists the test can read. withdraw() drives the screen up to the six digits, a held consent is
// allowed by the test where WeChat needs one, and answered() pumps the loop until the screen's
// requests are done. The stack is shared by both tests, so separate accounts keep their balances
// and payouts apart. The client, hooks and settings are set up again for each test.
ZPCHAT_TEST_TIME_LIMIT("VendorWithdrawalStackTest", 120);

namespace {

constexpr const char* kVendorRoadKey = "vendor-withdrawal-key";
// Given to the stack in SetUpTestSuite and registered with the WeChat component in SetUp; the two
// have to name the same app.
constexpr const char* kVendorRoadAppId = "wx1122334455667788";
constexpr const char* kVendorRoadAppSecret = "vendor-withdrawal-app-secret";
// Set on the stack for the user and later typed into the sheet, so both uses must stay equal.
constexpr const char* kVendorRoadPay = "135790";
constexpr const char* kVendorRoadAlipayId = "2088000000000042";

class VendorWithdrawalStackTest : public ChatScreenTest {
protected:
    using WithdrawScreen = QV_ZPCashWithDraw_QVViewController;

    static void SetUpTestSuite() {
        LocalStack::Options options;
        options.apiKey = kVendorRoadKey;
        options.xmppLogLevel = "info";
        options.weChatAppId = kVendorRoadAppId;
        options.weChatAppSecret = kVendorRoadAppSecret;
        stack = std::make_unique<LocalStack>(options);
    }
    static void TearDownTestSuite() { stack.reset(); }

    void SetUp() override {
        ChatScreenTest::SetUp();
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(stack);
        client = makeStackClient(*stack, clock);
        ASSERT_TRUE(client);
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
        // Toasts and overlays go into one list, so said() finds a message whichever way it was
        // shown.
        AppDelegateHooks::shared().showMessageOverlay = [this](const std::string& text, double) {
            toasts.push_back(text);
        };
        platform::WeChatComponent::registerApp(kVendorRoadAppId, "");
        platform::WeChatComponent::setWXAppInstalled(true);
        platform::VendorServices::setBaseUrl(stack->api().baseUrl());
        // Opening a vendor URL feeds it straight back into the WeChat component, with WXApiManager
        // as the receiver, so the consent's answer arrives without leaving the test.
        platform::VendorServices::setUrlOpener([](const std::string& url) {
            platform::WeChatComponent::handleOpenURL(url, WXApiManager::sharedManager());
        });
        // Consents are kept, not answered, so the test decides when to allow one and under which
        // account.
        platform::VendorConsent::setPresenter(
            [this](const std::shared_ptr<platform::VendorConsent>& consent) { consents.push_back(consent); });
        // Ann with 50.00 and a pay password, signed in in the app.
        static int accounts = 0;
        // The counter outlives the single test: the first gets 13900007100, the second
        // 13900007101. A repeated number would bring an earlier test's balance and payouts along.
        const std::string phone = std::to_string(13900007100LL + accounts++);
        user = stack->signedInUser(phone, "Ann");
        ASSERT_TRUE(stack->setPayPassword(user.userId, kVendorRoadPay));
        // The call returns the new balance, so this also proves that the account started at zero.
        ASSERT_EQ(stack->api().changeBalance(user.userId, 5000), 5000);
        ASSERT_TRUE(client->signIn(phone, user.password).ok());
        platform::UserDefaults::standard().set("payPassword", 1);
        // The screen checks the amount against this cached figure, so it has to match what the
        // stack was just given.
        ZPMoneyAction::storeBalance(ZPMoneyAmount::fromFen(5000));
    }
    void TearDown() override {
        // The presenter and the message hooks capture this fixture and live in shared objects, so
        // they are cleared before the fixture goes.
        platform::VendorConsent::setPresenter(nullptr);
        platform::VendorServices::resetForTesting();
        platform::WeChatComponent::resetForTesting();
        // The window can still be null when SetUp stopped early.
        if (window) window->setRootViewController(nullptr);
        platform::HttpClient::shared().resetForTesting();
        client.reset();
        AppDelegateHooks::resetForTesting();
        ChatScreenTest::TearDown();
    }

    // A change by zero reads the balance; a failed call gives -1, which no expected balance
    // equals.
    int64_t stackBalance() const { return stack->api().changeBalance(user.userId, 0).value_or(-1); }
    // The user's payouts as the stack keeps them.
    nlohmann::json payouts() const {
        auto opened = platform::Database::open(stack->dataFolder() + "/devserver.sqlite", platform::OpenMode::ReadOnly);
        // A database that cannot be opened gives an empty list, which the size checks in the tests
        // then report.
        if (!opened) return nlohmann::json::array();
        return devserver::withdrawals::payoutsOf(*opened.database, user.userId);
    }
    bool said(const std::string& key) const {
        return std::find(toasts.begin(), toasts.end(), localized(key)) != toasts.end();
    }

    std::shared_ptr<WithdrawScreen> openScreen() {
        auto screen = std::make_shared<WithdrawScreen>();
        navigation->pushViewController(screen, false);
        settle(0.3);
        return screen;
    }
    // The amount typed, the row picked, the button and the six digits.
    void withdraw(WithdrawScreen& screen, const std::string& amount, int64_t row) {
        screen.countTextField->setText(amount);
        ASSERT_TRUE(driver->tap(screen.qv_zfTable->cellForRowAtIndexPath({0, static_cast<int>(row)})));
        settle(0.1);
        ASSERT_TRUE(driver->tap(screen.withdrawButton));
        settle(0.1);
        // typeText names no field, so the sheet has to be up before the digits are sent.
        ASSERT_TRUE(screen.verVC());
        ASSERT_TRUE(driver->typeText(kVendorRoadPay));
        settle(0.1);
    }
    // Pumps the loop on real sockets until the screen's requests are
    // answered.
    void answered(const std::shared_ptr<platform::ViewController>& screen) {
        // The condition already holds when nothing is outstanding, so call this after the step
        // that starts the requests.
        EXPECT_TRUE(client->runUntil([&] { return !ZPServer::sharedServer().hasRequestsOf(screen); }));
        settle(0.3);
    }

    static std::unique_ptr<LocalStack> stack;
    std::unique_ptr<StackClient> client;
    LocalStack::SignedInUser user;
    std::vector<std::shared_ptr<platform::VendorConsent>> consents;
    std::vector<std::string> toasts;
};

std::unique_ptr<LocalStack> VendorWithdrawalStackTest::stack;

TEST_F(VendorWithdrawalStackTest, TheConsentsCodeIsBoundOnTheStackAndTheTransferInFenIsPaidOutLessTheFee) {
    auto screen = openScreen();
    withdraw(*screen, "8.2", WithdrawScreen::kWeChatRow);
    ASSERT_EQ(consents.size(), 1u);
    consents.front()->allow("ann-at-wechat");
    consents.clear();
    // The code comes back through the answer URL; the two requests follow.
    ASSERT_TRUE(client->runUntil([&] { return !screen->verVC(); }));
    // The sheet is gone once the transfer succeeds, but the balance fetch that follows may still
    // be out; the cached balance below depends on it.
    answered(screen);

    EXPECT_TRUE(said("ZP_WithdrawalSuccess"));
    // 5000 - 820 = 4180: the user is charged the amount alone, and the fee comes out of what is
    // paid out.
    EXPECT_EQ(stackBalance(), 4180);
    EXPECT_EQ(ZPMoneyAction::cachedBalance(), ZPMoneyAmount::fromFen(4180));
    EXPECT_EQ(screen->countTextField->text(), "");
    const auto paid = payouts();
    ASSERT_EQ(paid.size(), 1u) << paid.dump();
    EXPECT_EQ(paid[0].value("vendor", ""), "WeChat");
    EXPECT_EQ(paid[0].value("amount", ""), "8.20");
    EXPECT_EQ(paid[0].value("fee", ""), "0.05");
    // 8.20 - 0.05 = 8.15.
    EXPECT_EQ(paid[0].value("paidOut", ""), "8.15");
}

TEST_F(VendorWithdrawalStackTest, TheAlipayLegPaysTheIdTheStackBoundAndStopsWithoutOne) {
    // None bound: nothing more is sent, the sheet waits.
    auto screen = openScreen();
    withdraw(*screen, "2", WithdrawScreen::kAlipayRow);
    answered(screen);
    // Without a bound id the digits lead to no transfer, so the sheet is still there and the
    // balance whole.
    EXPECT_TRUE(screen->verVC());
    EXPECT_EQ(stackBalance(), 5000);
    screen->actionQuit();
    settle(0.6);

    // Bound over the API as the user, past the screen, which has to find the id by asking the
    // stack.
    const auto bound = stack->requestAs(user, "user/bind/aliPayUserId", {{"aliUserId", kVendorRoadAlipayId}});
    ASSERT_EQ(bound.value("resultCode", 0), 1) << bound.dump();
    screen = openScreen();
    withdraw(*screen, "2", WithdrawScreen::kAlipayRow);
    answered(screen);
    // 5000 - 200 = 4800.
    EXPECT_EQ(stackBalance(), 4800);
    EXPECT_TRUE(said("ZP_WithdrawalSuccess"));
    // Success closes the screen on this leg. If the top screen is of another class the cast gives
    // null, which also differs from the screen.
    EXPECT_NE(std::dynamic_pointer_cast<WithdrawScreen>(navigation->topViewController()), screen);
    const auto paid = payouts();
    // One payout in all, so the first attempt left none behind.
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0].value("payee", ""), kVendorRoadAlipayId);
    // A rate of 0.6 %, as VendorWithdrawalTest sets, gives 1.2 fen on 2.00; the 2 fen expected
    // here fit rounding up.
    EXPECT_EQ(paid[0].value("fee", ""), "0.02");
}

} // namespace

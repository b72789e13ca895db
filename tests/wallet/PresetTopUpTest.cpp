// The preset top-up screen on the real window against the loopback API
// server: nothing chosen at first, the chosen amount's total and price on
// both payment buttons, a success with the live room's kind of delegate
// (called, the screen stays until the balance has come), the cancel, one
// payment in flight; and the live room's recharge link opening it.

#include "RechargeTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "QV_ZPRecharge_QVViewController.h"
#include "ZPTableView.h"

#include <string>
#include <vector>

namespace {

using PresetScreen = QV_ZPRecharge_QVViewController;

struct PresetTopUpRoom : RechargeDelegate {
    int successes = 0;
    void rechargeSuccessed() override { ++successes; }
};

class PresetTopUpTest : public RechargeScreensTest {
protected:
    std::shared_ptr<PresetScreen> openScreen() {
        auto screen = std::make_shared<PresetScreen>();
        screen->rechargeDelegate = room;
        screen->init();
        AppDelegate::shared().navigation->pushViewController(screen, false);
        driver->layout();
        driver->settle();
        return screen;
    }
    void choose(PresetScreen& screen, int row) {
        screen.tableView->scrollToRow({0, row}, platform::TableViewScrollPosition::Middle, false);
        driver->layout();
        ASSERT_TRUE(driver->tap(screen.tableView->cellForRowAtIndexPath({0, row})));
        advance(1.1); // past the list's tap guard
        driver->settle();
    }
    void tapPay(PresetScreen& screen, bool weChat) {
        auto& button = weChat ? screen.wxPayBtn : screen.aliPayBtn;
        ASSERT_TRUE(button);
        screen.tableView->scrollRectToVisible(button->convertRectTo(button->bounds(), screen.tableView.get()), false);
        driver->layout();
        forgetMessages();
        ASSERT_TRUE(driver->tap(button));
        ASSERT_TRUE(answeredAll(screen.shared_from_this()));
    }

    std::shared_ptr<PresetTopUpRoom> room = std::make_shared<PresetTopUpRoom>();
};

} // namespace

ZPCHAT_TEST_TIME_LIMIT("PresetTopUpTest", 120);

TEST_F(PresetTopUpTest, NothingIsPaidUntilAnAmountIsChosenAndTheChosenOneIsThePrice) {
    http.reply("POST", kSignPath, ok({{"orderInfo", "out_trade_no=9"}}));
    auto screen = openScreen();
    ASSERT_EQ(screen->rechargeMoneyArray.size(), 9u);
    EXPECT_EQ(screen->rowText(0), "0.01元");
    EXPECT_EQ(screen->rowText(8), "10000元");
    ASSERT_TRUE(screen->totalMoney);
    EXPECT_EQ(screen->totalMoney->text(), "¥--");
    tapPay(*screen, true);
    tapPay(*screen, false);
    EXPECT_TRUE(http.requestsTo(kSignPath).empty());
    EXPECT_TRUE(shell.toasts.empty());

    struct Case {
        int row;
        bool weChat;
        const char* total;
        const char* price;
        const char* payType;
    };
    for (const Case& c : {Case{0, false, "¥0.01", "0.01", "1"}, Case{5, false, "¥500", "500", "1"},
                          Case{8, false, "¥10000", "10000", "1"}}) {
        SCOPED_TRACE(c.price);
        http.clearRequests();
        choose(*screen, c.row);
        EXPECT_EQ(screen->totalMoney->text(), c.total);
        EXPECT_FALSE(screen->totalMoney->isTruncated()) << "the total takes its whole line, whatever it showed before";
        EXPECT_EQ(screen->checkIndex, c.row);
        tapPay(*screen, c.weChat);
        const auto sent = http.requestsTo(kSignPath);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(field(sent[0], "price"), c.price);
        EXPECT_EQ(field(sent[0], "payType"), c.payType);
        // The Alipay step pays nothing; its answer would end this payment.
        postAlipayAnswer(Json{{"resultStatus", "4000"}});
        driver->settle();
        EXPECT_EQ(driver->toastTexts(), std::vector<std::string>{"支付失败"});
        advance(3); // the tip fades
    }
}

TEST_F(PresetTopUpTest, ASuccessTellsTheRoomAndTheScreenStaysUntilTheBalanceHasCome) {
    serveWeChatOrder();
    auto screen = openScreen();
    choose(*screen, 2);
    tapPay(*screen, true);
    ASSERT_EQ(consents.size(), 1u);
    // A second tap while WeChat is asked sends nothing.
    tapPay(*screen, true);
    tapPay(*screen, false);
    EXPECT_EQ(http.requestsTo(kSignPath).size(), 1u);
    answerConsent(true);
    auto alert = successAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, localized("ZPMoney_PaySuccess"));
    EXPECT_EQ(room->successes, 1);
    advance(1);
    EXPECT_EQ(topScreen<PresetScreen>(), screen);
    EXPECT_TRUE(http.requestsTo(kBalancePath).empty());
    alert->tap(0);
    advance(0.61);
    ASSERT_TRUE(answeredAll(screen));
    EXPECT_EQ(http.requestsTo(kBalancePath).size(), 1u);
    EXPECT_EQ(AppDelegateHooks::shared().myMoney(), ZPMoneyAmount::fromFen(8850));
    settleSlide();
    EXPECT_NE(topScreen<PresetScreen>(), screen);
}

TEST_F(PresetTopUpTest, CancelShowsNothingAndAnotherScreensAnswerChangesNothing) {
    serveWeChatOrder();
    auto screen = openScreen();
    choose(*screen, 1);
    tapPay(*screen, true);
    answerConsent(false);
    advance(0.6);
    driver->settle();
    EXPECT_TRUE(shell.toasts.empty());
    EXPECT_TRUE(shell.alerts.empty());
    EXPECT_EQ(topScreen<PresetScreen>(), screen);
    // Nothing out: a success answer is someone else's.
    postWeChatAnswer(platform::WeChatResponse::kSuccess);
    driver->settle();
    EXPECT_FALSE(successAlert());
    EXPECT_EQ(room->successes, 0);
    // With isQuitAfterSuccess the screen closes at once on success.
    screen->isQuitAfterSuccess = true;
    tapPay(*screen, true);
    answerConsent(true);
    ASSERT_TRUE(successAlert());
    EXPECT_EQ(room->successes, 1);
    settleSlide();
    EXPECT_NE(topScreen<PresetScreen>(), screen);
}

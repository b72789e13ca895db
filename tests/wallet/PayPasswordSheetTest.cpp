// The pay-password sheet over a money screen: what it shows for each kind of
// money action, how it takes the six digits and hands them on, and that it
// never closes or clears itself on its own account.
#include "PayPasswordTestSupport.h"

#include "Label.h"
#include "Md5.h"
#include "PixelProbe.h"
#include "QV_ZPConstant.h"
#include "TestRun.h"
#include "UserDefaults.h"

#include <vector>

namespace {

using PayPasswordSheetTest = PayPasswordTest;

bool payPasswordSheetInk(platform::Color c) { return c.red < 0.3 && c.green < 0.3 && c.blue < 0.3; }

} // namespace

ZPCHAT_TEST_TIME_LIMIT("PayPasswordSheetTest", 90);

TEST_F(PayPasswordSheetTest, TheRedPacketTitleIsCapitalisedInEnglish) {
    platform::UserDefaults::standard().set("kLocalLanguage", "en");
    QV_ZPConstant::resetForTesting();
    auto opener = openOpener();
    auto sheet = showSheet(*opener, QV_ZPVerifyPay_QVVC::kTypeRedPacket, "8", "");
    EXPECT_EQ(driver->textOf(sheet->typeLab), "Red packet");
    platform::UserDefaults::standard().set("kLocalLanguage", nlohmann::json());
    QV_ZPConstant::resetForTesting();
}

TEST_F(PayPasswordSheetTest, EachKindShowsItsTitleAmountFeeRowsAndCardHeight) {
    struct Case {
        int64_t type;
        nlohmann::json amount;
        std::string title;
        // The configuration's "transferRate" (null: absent).
        nlohmann::json rate;
        std::string typeText;
        std::string amountText;
        // Empty: no fee rows.
        std::string fee;
        std::string rateText;
        double height;
    };
    const std::vector<Case> cases = {
        // A withdrawal: the fee is the exact ceiling of amount x rate to the
        // fen, the rate as configured.
        {0, "100", "", 0.6, "提现", "¥100.00", "0.60", "0.6%", 302},
        {0, "10", "", 0.6, "提现", "¥10.00", "0.06", "0.6%", 302},
        {0, "50", "", 1, "提现", "¥50.00", "0.50", "1%", 302},
        {0, "0.01", "", "0.6", "提现", "¥0.01", "0.01", "0.6%", 302},
        {0, "88.8", "", 1.5, "提现", "¥88.80", "1.34", "1.5%", 302},
        {0, "200", "", nullptr, "提现", "¥200.00", "0.00", "0%", 302},
        {0, "abc", "", 0.6, "提现", "¥0.00", "0.00", "0.6%", 302},
        // The other kinds: no fee rows, the short card.
        {1, "8.", "", 0.6, "红包", "¥8.00", "", "", 232},
        {2, "12.5", "", 0.6, "转账", "¥12.50", "", "", 232},
        {3, "0.29", "", 0.6, "付款", "¥0.29", "", "", 232},
        // An order's money may be a number; its title is the order's.
        {4, 12, "会员充值", 0.6, "会员充值", "¥12.00", "", "", 232},
        {4, "abc", "", 0.6, "", "¥0.00", "", "", 232},
        {7, "1", "会员充值", 0.6, "红包", "¥1.00", "", "", 232},
        {-1, nullptr, "", 0.6, "红包", "¥0.00", "", "", 232},
    };
    auto opener = openOpener();
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " amount " + c.amount.dump() + " rate " + c.rate.dump());
        server().config->transferRate = c.rate;
        auto sheet = showSheet(*opener, c.type, c.amount, c.title);
        EXPECT_EQ(driver->textOf(sheet->headingLab), "请输入支付密码");
        EXPECT_EQ(driver->textOf(sheet->typeLab), c.typeText);
        EXPECT_EQ(driver->textOf(sheet->RMBLab), c.amountText);
        const bool fee = !c.fee.empty();
        for (const auto& label : {sheet->serviceChargeTitleLabel, sheet->serviceChargeContentLabel,
                                  sheet->serviceChargeRateTitleLabel, sheet->serviceChargeRateContentLabel})
            EXPECT_EQ(label && label->window(), fee);
        if (fee) {
            EXPECT_EQ(driver->textOf(sheet->serviceChargeTitleLabel), "手续费");
            EXPECT_EQ(driver->textOf(sheet->serviceChargeContentLabel), c.fee);
            EXPECT_EQ(driver->textOf(sheet->serviceChargeRateTitleLabel), "费率");
            EXPECT_EQ(driver->textOf(sheet->serviceChargeRateContentLabel), c.rateText);
        }
        // The card: 20 in from the sides, 160 from the top; the boxes 16 in
        // from its sides, clear of its bottom.
        const auto card = sheet->baseView->frameInWindow();
        EXPECT_EQ(card.height(), c.height);
        EXPECT_EQ(card.x(), QV_ZPVerifyPay_QVVC::kCardInset);
        EXPECT_EQ(card.y(), QV_ZPVerifyPay_QVVC::kCardTop);
        EXPECT_EQ(card.maxX(), sheet->view()->bounds().width() - QV_ZPVerifyPay_QVVC::kCardInset);
        const auto boxes = sheet->boxView->frameInWindow();
        EXPECT_EQ(boxes.x() - card.x(), QV_ZPVerifyPay_QVVC::kBoxInset);
        EXPECT_EQ(boxes.height(), QV_ZPVerifyPay_QVVC::kBoxHeight);
        EXPECT_LT(boxes.maxY(), card.maxY());
        EXPECT_GT(boxes.y(), driver->frameInWindow(*sheet->RMBLab).maxY());
        // Values set after init() do not reach the views.
        sheet->type = 2;
        sheet->qv_RMB = "999";
        sheet->init();
        EXPECT_EQ(driver->textOf(sheet->RMBLab), c.amountText);
        if (c.type == 0 && c.amount == "88.8") driver->writeSnapshot("withdrawal");
        sheet->view()->removeFromSuperview();
    }
}

TEST_F(PayPasswordSheetTest, SixDigitsAtMostShowAsDotsAndTheSixthIsHandedOnAfterTheKeystroke) {
    auto opener = openOpener();
    auto sheet = showSheet(*opener, 2, "8.50");
    // The hidden field takes the typing as soon as the sheet is shown.
    ASSERT_TRUE(sheet->textField->isFirstResponder());
    EXPECT_TRUE(sheet->textField->isHidden());
    ASSERT_TRUE(driver->typeText("12"));
    driver->typeText("a");
    ASSERT_TRUE(driver->typeText("345"));
    driver->settle();
    EXPECT_EQ(sheet->textField->text(), "12345");
    EXPECT_EQ(shownDots(*sheet), 5u);
    EXPECT_FALSE(driver->findByTextContaining("12345"));
    EXPECT_TRUE(opener->received.empty());
    driver->layout();
    driver->writeSnapshot("pay-password-sheet");
    {
        // A round dot in the fifth box, none in the sixth; the card is white
        // and the screen around it dimmed.
        const PixelProbe probe(AppDelegate::shared().window->snapshot());
        const auto fifth = sheet->dotArray[4]->frameInWindow();
        const auto sixth = sheet->dotArray[5]->frameInWindow();
        EXPECT_TRUE(payPasswordSheetInk(probe.at(fifth.center())));
        EXPECT_GT(probe.count(fifth, payPasswordSheetInk), 40);
        // Round: the corners of its square stay light.
        EXPECT_FALSE(payPasswordSheetInk(probe.at({fifth.x() + 0.5, fifth.y() + 0.5})));
        EXPECT_EQ(probe.count(sixth.inset(-4, -4), payPasswordSheetInk), 0);
        const auto card = sheet->baseView->frameInWindow();
        EXPECT_TRUE(PixelProbe::near(probe.at({card.x() + 40, card.maxY() - 10}), platform::Color::whiteColor()));
        const auto behind = probe.at({10, card.maxY() + 60});
        EXPECT_LT(behind.red, 0.6);
        EXPECT_GT(behind.red, 0.3);
    }

    // The sixth digit: the callback comes from the run loop after the
    // keystroke, with the digits; a seventh is refused.
    ASSERT_TRUE(driver->typeText("6"));
    EXPECT_TRUE(opener->received.empty());
    driver->settle();
    EXPECT_EQ(opener->received, std::vector<std::string>{"123456"});
    driver->typeText("7");
    driver->settle();
    EXPECT_EQ(sheet->textField->text(), "123456");
    EXPECT_EQ(shownDots(*sheet), 6u);
    EXPECT_EQ(opener->received.size(), 1u);
    EXPECT_EQ(sheet->QV_getMD5Password(), platform::md5Hex("123456"));

    // Deleting one and typing another sends the new six digits again.
    ASSERT_TRUE(driver->deleteBackward());
    driver->settle();
    EXPECT_EQ(shownDots(*sheet), 5u);
    ASSERT_TRUE(driver->typeText("9"));
    driver->settle();
    EXPECT_EQ(opener->received, (std::vector<std::string>{"123456", "123459"}));

    // Return ends editing; the sheet stays up with its digits.
    driver->pressReturn();
    driver->settle();
    EXPECT_FALSE(sheet->textField->isFirstResponder());
    EXPECT_TRUE(sheet->view()->superview());
    EXPECT_EQ(sheet->textField->text(), "123459");
}

TEST_F(PayPasswordSheetTest, ClearingEmptiesTheBoxesAndSendsNothing) {
    auto opener = openOpener();
    auto sheet = showSheet(*opener, 1, "8");
    ASSERT_TRUE(driver->typeText("654321"));
    driver->settle();
    ASSERT_EQ(opener->received.size(), 1u);
    sheet->QV_clearUpPassword();
    driver->settle();
    EXPECT_EQ(sheet->textField->text(), "");
    EXPECT_EQ(shownDots(*sheet), 0u);
    EXPECT_EQ(opener->received.size(), 1u);
    EXPECT_EQ(opener->dismissed, 0);
    // The user types again on the same sheet.
    ASSERT_TRUE(driver->typeText("111111"));
    driver->settle();
    EXPECT_EQ(opener->received, (std::vector<std::string>{"654321", "111111"}));
}

TEST_F(PayPasswordSheetTest, OnlyALiveDelegateThatAnswersIsToldAndTheSheetNeverClosesItself) {
    // The close button asks the delegate, which takes the view away.
    auto opener = openOpener();
    auto sheet = showSheet(*opener, 3, "5");
    ASSERT_TRUE(driver->tap(sheet->disBtn));
    EXPECT_TRUE(sheet->view()->superview());
    driver->settle();
    EXPECT_EQ(opener->dismissed, 1);
    EXPECT_FALSE(sheet->view()->superview());
    EXPECT_FALSE(driver->findByText("请输入支付密码"));

    // A delegate of another class answers neither selector: the sixth digit
    // and the close button do nothing, and the sheet stays.
    auto stranger = std::make_shared<ZPSelectorTarget>();
    sheet = showSheet(*opener, 3, "5");
    sheet->delegate = stranger;
    ASSERT_TRUE(driver->typeText("123456"));
    driver->settle();
    ASSERT_TRUE(driver->tap(sheet->disBtn));
    driver->settle();
    EXPECT_TRUE(opener->received.empty());
    EXPECT_EQ(opener->dismissed, 1);
    EXPECT_TRUE(sheet->view()->superview());
    sheet->view()->removeFromSuperview();

    // A sheet without a close selector stays when closed.
    sheet = showSheet(*opener, 3, "5");
    sheet->didDismissVC = {};
    ASSERT_TRUE(driver->tap(sheet->disBtn));
    driver->settle();
    EXPECT_EQ(opener->dismissed, 1);
    EXPECT_TRUE(sheet->view()->superview());
    sheet->view()->removeFromSuperview();

    // A delegate that has gone by the time the call runs gets nothing.
    auto gone = std::make_shared<PayPasswordSheetOpener>();
    sheet = showSheet(*opener, 3, "5");
    sheet->delegate = gone;
    ASSERT_TRUE(driver->typeText("123456"));
    std::weak_ptr<PayPasswordSheetOpener> watch = gone;
    gone.reset();
    driver->settle();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(opener->received.empty());
}

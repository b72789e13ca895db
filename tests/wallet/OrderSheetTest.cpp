// The outside-app order sheet presented over a screen: what it shows of the
// order, the pay button handing the order back once under repeated taps (the
// run loop's manual clock), and closing without a word to the opener.
#include "PayPasswordTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_SkinManage.h"
#include "QV_ZPSkPay_QVVC.h"
#include "TestRun.h"

#include <vector>

namespace {

class OrderSheetOpener : public QV_ZPSkPay_QVVCDelegate {
public:
    void skPayVC(QV_ZPSkPay_QVVC&, const nlohmann::json& payDic) override { orders.push_back(payDic); }
    std::vector<nlohmann::json> orders;
};

class OrderSheetTest : public PayPasswordTest {
protected:
    void SetUp() override {
        PayPasswordTest::SetUp();
        screen = openOpener();
    }
    std::shared_ptr<QV_ZPSkPay_QVVC> present(const nlohmann::json& order,
                                             const std::shared_ptr<QV_ZPSkPay_QVVCDelegate>& delegate) {
        auto sheet = std::make_shared<QV_ZPSkPay_QVVC>();
        sheet->payDic = order;
        sheet->delegate = delegate;
        screen->presentViewController(sheet, true);
        advance(0.35);
        driver->settle();
        driver->layout();
        return sheet;
    }
    bool shownNow(const QV_ZPSkPay_QVVC& sheet) {
        advance(0.35);
        driver->settle();
        return screen->presentedViewController().get() == &sheet;
    }
    std::shared_ptr<PayPasswordSheetOpener> screen;
};

} // namespace

ZPCHAT_TEST_TIME_LIMIT("OrderSheetTest", 60);

TEST_F(OrderSheetTest, TheSheetShowsTheOrdersAmountTextAndTheBalanceAsTheWayToPay) {
    struct Case {
        nlohmann::json order;
        std::string money;
        std::string desc;
    };
    const std::vector<Case> cases = {
        {{{"money", "12"}, {"desc", "会员月卡"}}, "¥12.00", "会员月卡"},
        {{{"money", 8.5}, {"desc", "充值"}}, "¥8.50", "充值"},
        {{{"money", "0.295"}}, "¥0.30", ""},
        {nlohmann::json::object(), "¥0.00", ""},
        {{{"money", "abc"}, {"desc", 7}}, "¥0.00", ""},
    };
    auto opener = std::make_shared<OrderSheetOpener>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order.dump());
        auto sheet = present(c.order, opener);
        EXPECT_EQ(driver->textOf(sheet->titleLabel), "确认付款");
        EXPECT_EQ(driver->textOf(sheet->moneyLabel), c.money);
        EXPECT_EQ(driver->textOf(sheet->descLabel), c.desc);
        EXPECT_EQ(driver->textOf(sheet->wayLabel), "余额");
        EXPECT_EQ(driver->textOf(sheet->payBtn), "确认支付");
        EXPECT_TRUE(driver->findByText("订单信息"));
        EXPECT_TRUE(driver->findByText("付款方式"));
        // The white part from 300 points down to the bottom; the button 50
        // above its bottom.
        const auto content = sheet->contentView->frameInWindow();
        const auto window = AppDelegate::shared().window->bounds();
        EXPECT_EQ(content.y(), QV_ZPSkPay_QVVC::kContentTop);
        EXPECT_EQ(content.maxY(), window.maxY());
        EXPECT_EQ(content.width(), window.width());
        EXPECT_EQ(content.maxY() - sheet->payBtn->frameInWindow().maxY(), QV_ZPSkPay_QVVC::kButtonBottom);
        if (c.money == "¥12.00") {
            driver->writeSnapshot("order");
            const PixelProbe probe(AppDelegate::shared().window->snapshot());
            // The button in the theme colour, the cover grey over the screen,
            // the close button's cross drawn.
            const auto button = probe.at({sheet->payBtn->frameInWindow().x() + 6, sheet->payBtn->frameInWindow().center().y});
            EXPECT_TRUE(PixelProbe::near(button, QV_SkinManage::sharedInstance().themeColor().withAlpha(1), 0.08))
                << PixelProbe::describe(button);
            const auto cover = probe.at({20, content.y() - 40});
            EXPECT_LT(cover.red, 0.9);
            EXPECT_GT(probe.count(sheet->closeBtn->frameInWindow(), [](platform::Color p) { return p.red < 0.75; }), 4);
        }
        sheet->QV_cancelBtnAction();
        EXPECT_FALSE(shownNow(*sheet));
    }
    EXPECT_TRUE(opener->orders.empty());
}

TEST_F(OrderSheetTest, PayHandsTheOrderBackOnceUnderRepeatedTapsAndCloses) {
    auto opener = std::make_shared<OrderSheetOpener>();
    const nlohmann::json order = {{"money", "12"}, {"desc", "会员月卡"}, {"prepayId", "p-1"}};
    auto sheet = present(order, opener);
    ASSERT_TRUE(driver->tap(sheet->payBtn));
    // A second tap half a second later, while the sheet goes: dropped.
    advance(0.5);
    sheet->payBtn->sendActions(platform::ControlEvent::TouchUpInside);
    driver->settle();
    ASSERT_EQ(opener->orders.size(), 1u);
    EXPECT_EQ(opener->orders.front(), order);
    EXPECT_FALSE(shownNow(*sheet));
    // A second later the button would take a tap again.
    advance(1);
    sheet->payBtn->sendActions(platform::ControlEvent::TouchUpInside);
    EXPECT_EQ(opener->orders.size(), 2u);
}

TEST_F(OrderSheetTest, CloseTellsNobodyAndWithoutADelegatePayOnlyCloses) {
    auto opener = std::make_shared<OrderSheetOpener>();
    auto sheet = present({{"money", "5"}}, opener);
    ASSERT_TRUE(driver->tap(sheet->closeBtn));
    EXPECT_FALSE(shownNow(*sheet));
    EXPECT_TRUE(opener->orders.empty());

    // An opener that has gone: pay closes the sheet and calls nobody.
    auto gone = std::make_shared<OrderSheetOpener>();
    sheet = present({{"money", "5"}}, gone);
    gone.reset();
    ASSERT_TRUE(driver->tap(sheet->payBtn));
    EXPECT_FALSE(shownNow(*sheet));
}

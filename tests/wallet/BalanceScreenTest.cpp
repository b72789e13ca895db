// The older balance screen, the pay-centre menu and the password prompt on
// the window against the development server in this process (its ledger in
// a real SQLite file) on the manual clock: a balance request at every
// appearance, a pop back included, counted at the server, and the cached
// balance on a user update without one; the toast-only recharge and
// withdrawal, the pay-password mode by the flag, the bill from the header
// and from the menu; the prompt over the window, its block called only with
// a password, dismissed by a tap outside the card and shown again with what
// it held; the drawn card, dim and buttons.

#include "WalletScreensTestSupport.h"

#include "BarButtonItem.h"
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_VerifyPassAlertView.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMoneyMenu_QVViewController.h"
#include "QV_ZPMyMoney_QVViewController.h"
#include "QV_ZPPayPassword_QVVC.h"
#include "QV_ZPRecordCode_QVVC.h"
#include "TextField.h"
#include "UserDefaults.h"
#include "ZPAccountNotifications.h"
#include "ZPMoneyAction.h"
#include "ZPServer.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using Balance = QV_ZPMyMoney_QVViewController;
using Menu = QV_ZPMoneyMenu_QVViewController;
using Prompt = QV_VerifyPassAlertView;

constexpr const char* kBalanceScreenPath = "user/getUserMoeny";

class BalanceScreenTest : public WalletScreensTest {
protected:
    void SetUp() override {
        WalletScreensTest::SetUp();
        ASSERT_EQ(dev->changeBalance(account.userId, 5000), 5000);
    }
    void TearDown() override {
        platform::UserDefaults::standard().remove("payPassword");
        WalletScreensTest::TearDown();
    }

    std::shared_ptr<Balance> openBalance() {
        auto screen = std::make_shared<Balance>();
        screen->init();
        pushAndSettle(screen);
        return screen;
    }
    std::shared_ptr<Menu> openMenu() {
        auto screen = std::make_shared<Menu>();
        screen->init();
        pushAndSettle(screen);
        return screen;
    }
    // Waits until every request of the screen has been answered.
    bool answered(const std::shared_ptr<platform::ViewController>& screen) {
        const bool done = runUntil([&] { return !server().hasRequestsOf(screen); });
        settle(0.1);
        return done;
    }
    void close(TGBaseViewController& screen) {
        screen.actionQuit();
        settle();
    }
    // Closes whatever lies above `screen`.
    void backTo(const std::shared_ptr<TGBaseViewController>& screen) {
        while (navigation->subViews().back() != screen) {
            auto above = top<TGBaseViewController>();
            if (!above) break;
            close(*above);
        }
    }
    PixelProbe rendered() {
        driver->layout();
        return PixelProbe(window->snapshot());
    }
};

} // namespace

TEST_F(BalanceScreenTest, EveryAppearanceAsksTheServerAndAUserUpdateShowsTheCachedBalance) {
    auto screen = openBalance();
    ASSERT_TRUE(answered(screen));
    EXPECT_EQ(servedCount(kBalanceScreenPath), 1u);
    EXPECT_EQ(titleOf(*screen), "我的余额");
    EXPECT_EQ(screen->balanceLabel()->text(), "\xC2\xA5" "50.00");
    EXPECT_EQ(ZPMoneyAction::cachedBalance(), ZPMoneyAmount::fromFen(5000));

    // Another screen over it and back, twice: an appearance each time.
    for (size_t round = 2; round <= 3; ++round) {
        ASSERT_TRUE(dev->changeBalance(account.userId, 100));
        auto above = std::make_shared<TGBaseViewController>(TGBaseViewController::kScreenDefaults);
        above->createHeadAndFoot();
        pushAndSettle(above);
        EXPECT_EQ(servedCount(kBalanceScreenPath), round - 1);
        close(*above);
        ASSERT_EQ(top<Balance>(), screen);
        ASSERT_TRUE(servedAtLeast(kBalanceScreenPath, round));
        ASSERT_TRUE(answered(screen));
        EXPECT_EQ(servedCount(kBalanceScreenPath), round);
        EXPECT_EQ(screen->balanceLabel()->text(),
                  "\xC2\xA5" + ZPMoneyAmount::fromFen(5000 + 100 * int64_t(round - 1)).twoDecimals());
    }

    // A user update shows the cached balance and asks nothing.
    ZPMoneyAction::storeBalance(ZPMoneyAmount::fromFen(1234));
    platform::post(zpaccount::kUpdateUserNotification, nullptr);
    EXPECT_EQ(screen->balanceLabel()->text(), "\xC2\xA5" "12.34");
    settle();
    EXPECT_EQ(servedCount(kBalanceScreenPath), 3u);

    // The layout, top to bottom, and the drawn buttons.
    const double width = screen->qv_tableBody->bounds().width();
    EXPECT_EQ(screen->iconView()->frame(), platform::Rect((width - 90) / 2, 65, 90, 100));
    EXPECT_EQ(screen->myMoneyLabel()->frame().y(), 185);
    EXPECT_EQ(screen->myMoneyLabel()->text(), "我的零钱");
    EXPECT_EQ(screen->balanceLabel()->frame().y(), 210);
    const std::vector<std::shared_ptr<platform::Button>> buttons = {screen->rechargeBtn(), screen->withdrawalsBtn(),
                                                                    screen->changePayPswBtn()};
    EXPECT_EQ(buttons[0]->frame(), platform::Rect(15, screen->balanceLabel()->frame().maxY() + 40, width - 30, 40));
    EXPECT_EQ(buttons[1]->frame().y(), buttons[0]->frame().maxY() + 20);
    EXPECT_EQ(buttons[2]->frame().y(), buttons[1]->frame().maxY() + 20);
    EXPECT_EQ(buttons[0]->title(), "充值");
    EXPECT_EQ(buttons[1]->title(), "提现");
    EXPECT_EQ(buttons[2]->title(), "修改支付密码");
    EXPECT_EQ(screen->listButton()->title(), "消费记录");
    EXPECT_EQ(screen->listButton()->frame().size, (platform::Size{70, 35}));
    const auto probe = rendered();
    const auto inside = [](const platform::Button& b) {
        const auto f = b.frameInWindow();
        return platform::Point{f.x() + 6, f.y() + f.height() / 2};
    };
    EXPECT_TRUE(PixelProbe::near(probe.at(inside(*buttons[0])), Balance::kGreen))
        << PixelProbe::describe(probe.at(inside(*buttons[0])));
    EXPECT_TRUE(PixelProbe::near(probe.at(inside(*buttons[1])), platform::Color::whiteColor()));
    const auto body = screen->qv_tableBody->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at({body.x() + 5, body.y() + 30}), Balance::kBodyColor));
    EXPECT_FALSE(driver->writeSnapshot("balance").empty());

    // Gone, it hears no update.
    close(*screen);
    platform::post(zpaccount::kUpdateUserNotification, nullptr);
    settle();
    EXPECT_EQ(servedCount(kBalanceScreenPath), 3u);
}

TEST_F(BalanceScreenTest, RechargeAndWithdrawalOnlyToastAndThePayPasswordModeFollowsTheFlag) {
    auto screen = openBalance();
    ASSERT_TRUE(answered(screen));
    for (const auto& button : {screen->rechargeBtn(), screen->withdrawalsBtn()}) {
        SCOPED_TRACE(button->title());
        shell.toasts.clear();
        ASSERT_TRUE(driver->tap(button));
        settle();
        EXPECT_EQ(shell.toasts, std::vector<std::string>{"暂不开放"});
        EXPECT_EQ(top<Balance>(), screen);
    }

    struct Case {
        int flag;
        int64_t mode;
    };
    for (const auto& c : {Case{0, QV_ZPPayPassword_QVVC::kSetNew}, Case{1, QV_ZPPayPassword_QVVC::kChange}}) {
        SCOPED_TRACE(c.flag);
        platform::UserDefaults::standard().set("payPassword", c.flag);
        server().myself->profile().isPayPassword = c.flag ? 0 : 1;
        ASSERT_TRUE(driver->tap(screen->changePayPswBtn()));
        settle();
        auto step = top<QV_ZPPayPassword_QVVC>();
        ASSERT_TRUE(step);
        EXPECT_EQ(step->type, c.mode);
        EXPECT_EQ(step->enterType, QV_ZPPayPassword_QVVC::kEnterWallet);
        EXPECT_EQ(server().myself->profile().isPayPassword, c.flag);
        backTo(screen);
    }

    // The header's spending records: the bill.
    ASSERT_TRUE(driver->tap(screen->listButton()));
    settle();
    EXPECT_TRUE(top<QV_ZPRecordCode_QVVC>());
    backTo(screen);
    close(*screen);
}

TEST_F(BalanceScreenTest, TheMenusRowsOpenTheBillAndThePayPasswordScreen) {
    platform::UserDefaults::standard().set("payPassword", 1);
    auto menu = openMenu();
    EXPECT_EQ(titleOf(*menu), "支付中心");
    const double width = platform::Screen::width();
    ASSERT_TRUE(menu->billRow && menu->payPasswordRow);
    EXPECT_EQ(menu->billRow->frame(), platform::Rect(0, 9, width, 50));
    EXPECT_EQ(menu->payPasswordRow->frame(), platform::Rect(0, 59, width, 50));
    EXPECT_TRUE(driver->findByText("账单"));
    EXPECT_TRUE(driver->findByText("设置支付密码"));
    const auto probe = rendered();
    const auto row = menu->billRow->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at({row.x() + 10, row.y() + 5}), platform::Color::whiteColor()));
    EXPECT_TRUE(PixelProbe::near(probe.at({row.x() + 10, row.y() - 4}), Balance::kBodyColor));
    EXPECT_FALSE(driver->writeSnapshot("pay-centre").empty());

    ASSERT_TRUE(driver->tap(menu->billRow));
    settle();
    EXPECT_TRUE(top<QV_ZPRecordCode_QVVC>());
    backTo(menu);
    settle();
    ASSERT_TRUE(driver->tap(menu->payPasswordRow));
    settle();
    auto step = top<QV_ZPPayPassword_QVVC>();
    ASSERT_TRUE(step);
    EXPECT_EQ(step->type, QV_ZPPayPassword_QVVC::kChange);
    EXPECT_EQ(step->enterType, QV_ZPPayPassword_QVVC::kEnterWallet);
    backTo(menu);
    close(*menu);
}

TEST_F(BalanceScreenTest, ThePromptCallsItsBlockOnlyWithAPasswordAndStaysUp) {
    driver->layout();
    const auto under = PixelProbe(window->snapshot()).at({10, 40});
    auto prompt = Prompt::initWithTitle("验证登录密码");
    EXPECT_EQ(prompt->superview().get(), window.get());
    EXPECT_EQ(prompt->frame(), platform::Screen::bounds());
    const platform::Rect screenBounds = platform::Screen::bounds();
    EXPECT_EQ(prompt->cardView->frame(),
              platform::Rect(20, screenBounds.height() / 4 - 0.5, screenBounds.width() - 40, 228));
    EXPECT_EQ(prompt->titleLabel->text(), "验证登录密码");
    EXPECT_TRUE(prompt->textField->isSecureTextEntry());
    EXPECT_EQ(prompt->cancelButton->title(), "取消");
    EXPECT_EQ(prompt->confirmButton->title(), "发送");
    EXPECT_EQ(prompt->tipsLabel->text(), "");

    // Drawn: the dim over what lies below, the white card, the red send.
    const auto probe = rendered();
    const platform::Color dimmed{under.red / 2, under.green / 2, under.blue / 2, 1};
    EXPECT_TRUE(PixelProbe::near(probe.at({10, 40}), dimmed)) << PixelProbe::describe(probe.at({10, 40}));
    const auto card = prompt->cardView->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at({card.x() + 30, card.y() + 40}), platform::Color::whiteColor()));
    const auto send = prompt->confirmButton->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at({send.x() + 5, send.y() + send.height() / 2}), Prompt::kSendColor));
    EXPECT_FALSE(driver->writeSnapshot("password-prompt").empty());

    std::vector<std::string> heard;
    prompt->confirmBlock = [&](const std::string& password, const std::shared_ptr<platform::Label>& tips) {
        heard.push_back(password);
        EXPECT_EQ(tips, prompt->tipsLabel);
        tips->setText("密码错误");
    };
    // Nothing typed: the tip toast, no call.
    ASSERT_TRUE(driver->tap(prompt->confirmButton));
    EXPECT_EQ(driver->toastTexts(), std::vector<std::string>{"请输入密码"});
    EXPECT_TRUE(heard.empty());
    settle(3); // the tip goes
    // Typed: one call with it; the prompt stays, the block's tip shows.
    ASSERT_TRUE(driver->tap(prompt->textField));
    ASSERT_TRUE(driver->typeText("s3cret"));
    ASSERT_TRUE(driver->tap(prompt->confirmButton));
    EXPECT_EQ(heard, std::vector<std::string>{"s3cret"});
    EXPECT_EQ(prompt->superview().get(), window.get());
    EXPECT_EQ(prompt->tipsLabel->text(), "密码错误");

    // Dismissed and shown again with what it held.
    prompt->dismissAlert();
    EXPECT_FALSE(prompt->superview());
    prompt->showAlert();
    EXPECT_EQ(prompt->superview().get(), window.get());
    EXPECT_EQ(prompt->textField->text(), "s3cret");
    ASSERT_TRUE(driver->tap(prompt->confirmButton));
    EXPECT_EQ(heard.size(), 2u);

    // A tap on the card keeps it; one on the dim outside dismisses it.
    driver->tapAt({card.x() + card.width() / 2, card.y() + 62});
    settle(0.1);
    EXPECT_EQ(prompt->superview().get(), window.get());
    driver->tapAt({card.x() + card.width() / 2, card.maxY() + 40});
    settle(0.1);
    EXPECT_FALSE(prompt->superview());

    // Cancel and the close button dismiss it too.
    for (const auto& button : {prompt->cancelButton, prompt->closeButton}) {
        prompt->showAlert();
        ASSERT_TRUE(driver->tap(button));
        EXPECT_FALSE(prompt->superview());
    }
    EXPECT_EQ(heard.size(), 2u);
}

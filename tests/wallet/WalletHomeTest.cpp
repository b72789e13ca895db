// The wallet home on the real window against the loopback API server: its
// buttons and card height by the web-payment switches (with the drawn
// colours), each tap to its screen by the switches and the pay-password
// flag, the balance (the first reply, then the cached value at once and the
// server's after a user update or a web-payment notice), the pay-password
// alert, and the me tab's wallet row.

#include "TransferTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "QV_H5Transaction_ZPViewController.h"
#include "QV_MineViewController.h"
#include "QV_MyWallet_QVViewController.h"
#include "QV_Recharge_QVViewController.h"
#include "QV_WithdrawalToBackground_QVViewController.h"
#include "QV_ZPCashWithDraw_QVViewController.h"
#include "QV_ZPPayPassword_QVVC.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPRecordCode_QVVC.h"
#include "ScrollView.h"
#include "TestRun.h"
#include "UserDefaults.h"
#include "ZPAccountNotifications.h"
#include "ZPMoneyAction.h"
#include "ZPSessionNotifications.h"

#include <string>
#include <typeinfo>
#include <vector>

namespace {

using WalletHome = QV_MyWallet_QVViewController;

// Builds the wallet home under chosen switches and follows each button to the screen it opens,
// then checks how the balance label moves between the cached and the fetched value. A test sets
// the switches and the pay-password flag first and opens the home afterwards, because the buttons
// are laid out once. tapAndName() taps, names the screen that came up and returns to the home. The
// configuration, the stored flag, the recorded messages and the navigation stack are shared, so
// each case sets what it needs and closes its screens.
class WalletHomeTest : public TransferScreensTest {
protected:
    void SetUp() override {
        TransferScreensTest::SetUp();
        shell.install();
        serveBalance("58.00");
    }
    void TearDown() override {
        // The defaults are shared storage, and the flag would otherwise reach whatever runs next.
        platform::UserDefaults::standard().remove("payPassword");
        TransferScreensTest::TearDown();
    }

    struct Switches {
        // Kept as JSON so that a case can give a number, a text such as "1", or nothing. The cases
        // fill the fields by position, so a change of their order changes what the rows mean.
        Json hmPay, hmWithdraw, ali, wechat, yun, aliWithdraw, wechatWithdraw, toAdmin;
    };
    void setSwitches(const Switches& s) {
        auto& config = *server().config;
        config.hmPayStatus = s.hmPay;
        config.hmWithdrawStatus = s.hmWithdraw;
        config.aliPayStatus = s.ali;
        config.wechatPayStatus = s.wechat;
        config.yunPayStatus = s.yun;
        config.aliWithdrawStatus = s.aliWithdraw;
        config.wechatWithdrawStatus = s.wechatWithdraw;
        config.isWithdrawToAdmin = s.toAdmin;
    }
    std::shared_ptr<WalletHome> openHome() {
        auto screen = std::make_shared<WalletHome>();
        return pushMoneyScreen(screen);
    }
    static std::vector<std::string> titles(const WalletHome& home) {
        std::vector<std::string> out;
        for (const auto& button : home.qv_buttons) out.push_back(button->title());
        return out;
    }
    std::shared_ptr<platform::Button> button(const WalletHome& home, const std::string& title) {
        for (const auto& b : home.qv_buttons)
            if (b->title() == title) return b;
        // Records the failure and returns null, so a caller that goes on has to check for it.
        ADD_FAILURE() << "no button " << title;
        return nullptr;
    }
    // The screen on top, and back to `home`.
    std::string tapAndName(WalletHome& home, const std::string& title) {
        // Messages from opening the home are dropped, so those found afterwards belong to this
        // tap.
        forgetMessages();
        auto b = button(home, title);
        if (!b) return {};
        EXPECT_TRUE(driver->tap(b));
        driver->settle();
        // Moves the manual clock on, so that a screen sliding in has arrived before the top one is
        // read.
        advance(0.5);
        driver->settle();
        auto top = AppDelegate::shared().navigation->topViewController();
        // typeid on a reference to a polymorphic object gives its real class, which the test
        // compares with typeid names of the expected classes.
        const platform::ViewController& shown = *top;
        // "home" means that the tap pushed nothing.
        const std::string name = top.get() == &home ? std::string("home") : typeid(shown).name();
        // Closes as many screens as the tap opened, until the home is on top again.
        while (AppDelegate::shared().navigation->topViewController().get() != &home) {
            auto screen = std::dynamic_pointer_cast<TGBaseViewController>(
                AppDelegate::shared().navigation->topViewController());
            // closeScreen needs this base class; without the break another kind of screen would
            // keep the loop going forever.
            if (!screen) break;
            closeScreen(*screen);
        }
        return name;
    }
    // Closes a screen that had the keyboard up, and lets the keyboard go.
    void closeWithKeyboard(TGBaseViewController& screen) {
        closeScreen(screen);
        endEditing();
        advance(0.5);
        driver->settle();
    }
    std::string balanceText(const WalletHome& home) const { return home.qv_moneyLabel->text(); }
    // Overlays are not cleared here, only toasts and alerts.
    void forgetMessages() {
        shell.toasts.clear();
        shell.alerts.clear();
    }
};

// button() compares whole titles, so "充值" does not find "H5充值".
const std::string kRecharge = "充值", kWebRecharge = "H5充值", kWithdraw = "提现", kWebWithdraw = "H5提现";

} // namespace

ZPCHAT_TEST_TIME_LIMIT("WalletHomeTest", 120);

TEST_F(WalletHomeTest, TheButtonsAndTheCardFollowTheWebPaymentSwitches) {
    struct Case {
        Json hmPay, hmWithdraw;
        std::vector<std::string> buttons;
        double height;
    };
    // A default JSON value is null and stands for a switch that is not set.
    const Json absent;
    // Each web button follows its own switch, except that a web top-up of 2 hides the web
    // withdrawal too. The card grows from 328 by 56 for a switch that is on, so 440 holds four
    // buttons. The row {2, 1} has two buttons on a card of 384, so the height cannot be worked out
    // from the number of buttons. The texts "0" and "1" count like the numbers.
    const std::vector<Case> cases = {
        {1, 1, {kRecharge, kWebRecharge, kWithdraw, kWebWithdraw}, 440},
        {1, 0, {kRecharge, kWebRecharge, kWithdraw}, 384},
        {2, 1, {kRecharge, kWithdraw}, 384},
        {2, absent, {kRecharge, kWithdraw}, 328},
        {absent, 1, {kRecharge, kWithdraw, kWebWithdraw}, 384},
        {"0", "1", {kRecharge, kWithdraw, kWebWithdraw}, 384},
        {absent, absent, {kRecharge, kWithdraw}, 328},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hmPay.dump() + " x " + c.hmWithdraw.dump());
        setSwitches({c.hmPay, c.hmWithdraw, 0, 0, 0, 0, 0, 0});
        auto home = openHome();
        EXPECT_EQ(titles(*home), c.buttons);
        EXPECT_EQ(home->qv_card->frame().height(), c.height);
        EXPECT_EQ(balanceText(*home), "\xC2\xA5" "58.00");
        // One every 56 points from 20 below the balance; red for the top-ups,
        // white for the others.
        const auto probe = rendered();
        for (size_t i = 0; i < home->qv_buttons.size(); ++i) {
            const auto& b = home->qv_buttons[i];
            // With four buttons the last one starts 3 * 56 = 168 points below the first.
            EXPECT_EQ(b->frame().y(), home->qv_buttons[0]->frame().y() + 56.0 * double(i));
            const auto frame = b->frameInWindow();
            // Six points in from the left edge at mid height, to hit the fill and not the title.
            const platform::Point inside{frame.x() + 6, frame.y() + frame.height() / 2};
            const bool red = c.buttons[i] == kRecharge || c.buttons[i] == kWebRecharge;
            EXPECT_TRUE(PixelProbe::near(probe.at(inside), red ? ZPHouseStyle::kHouseRed : platform::Color::whiteColor()))
                << c.buttons[i] << " " << PixelProbe::describe(probe.at(inside));
        }
        EXPECT_EQ(home->qv_buttons[0]->frame().y(),
                  home->qv_moneyLabel->frame().y() + home->qv_moneyLabel->frame().height() + 20);
        // A later change of the configuration leaves the screen as built.
        setSwitches({1, 1, 0, 0, 0, 0, 0, 0});
        // Both web switches are on by now, so a screen that followed them would show four buttons.
        EXPECT_EQ(titles(*home), c.buttons);
        closeScreen(*home);
    }
}

TEST_F(WalletHomeTest, EachButtonOpensItsScreenByTheSwitchesAndThePayPassword) {
    // The names differ between compilers, so the expected ones are taken from typeid as well and
    // never written out.
    const std::string recharge = typeid(QV_Recharge_QVViewController).name();
    const std::string web = typeid(QV_H5Transaction_ZPViewController).name();
    const std::string review = typeid(QV_WithdrawalToBackground_QVViewController).name();
    const std::string vendor = typeid(QV_ZPCashWithDraw_QVViewController).name();
    const std::string gate = typeid(QV_ZPPayPassword_QVVC).name();
    struct Case {
        const char* what;
        Switches switches;
        bool payPassword;
        std::string title;
        std::string opens; // "home": a toast instead
    };
    // For the top-up one vendor or bank switch is enough, as a number or as text. For the
    // withdrawal the last switch wins over the vendor ones: with all three on, the review screen
    // opens. Review asks for a pay password before it opens, while the vendor screen opens without
    // one and checks it at its own button.
    const std::vector<Case> cases = {
        {"no switch", {0, 0, 0, 0, 0, 0, 0, 0}, true, kRecharge, "home"},
        {"Alipay on", {0, 0, 1, 0, 0, 0, 0, 0}, true, kRecharge, recharge},
        {"bank on", {0, 0, 0, 0, "1", 0, 0, 0}, true, kRecharge, recharge},
        {"web top-up", {1, 0, 0, 0, 0, 0, 0, 0}, true, kWebRecharge, web},
        {"web withdrawal", {0, 1, 0, 0, 0, 0, 0, 0}, true, kWebWithdraw, web},
        {"no withdrawal switch", {0, 0, 1, 1, 1, 0, 0, 0}, true, kWithdraw, "home"},
        {"vendor apps", {0, 0, 0, 0, 0, 1, 0, 0}, true, kWithdraw, vendor},
        {"vendor apps without a pay password", {0, 0, 0, 0, 0, 0, 1, 0}, false, kWithdraw, vendor},
        {"review", {0, 0, 0, 0, 0, 1, 1, 1}, true, kWithdraw, review},
        {"review without a pay password", {0, 0, 0, 0, 0, 0, 0, 1}, false, kWithdraw, gate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setSwitches(c.switches);
        // Written as 0 and not removed, so the gate must look at the value and not at whether the
        // key exists.
        platform::UserDefaults::standard().set("payPassword", c.payPassword ? 1 : 0);
        auto home = openHome();
        EXPECT_EQ(tapAndName(*home, c.title), c.opens);
        if (c.opens == "home") {
            // Exactly one toast, and with "home" as the name no screen either.
            EXPECT_EQ(shell.toasts, std::vector<std::string>{"暂不开放"});
        } else {
            EXPECT_TRUE(shell.toasts.empty());
        }
        closeScreen(*home);
    }
}

TEST_F(WalletHomeTest, TheWebScreensAndTheGateGetTheirTypes) {
    // The last switch together with the missing pay password sends the withdrawal button to the
    // gate.
    setSwitches({1, 1, 0, 0, 0, 0, 0, 1});
    platform::UserDefaults::standard().set("payPassword", 0);
    auto home = openHome();
    auto& navigation = *AppDelegate::shared().navigation;
    // One screen class serves both web payments, and its type tells them apart: 1 for the top-up,
    // 2 for the withdrawal.
    for (const auto& [title, type] : std::vector<std::pair<std::string, int64_t>>{{kWebRecharge, 1}, {kWebWithdraw, 2}}) {
        ASSERT_TRUE(driver->tap(button(*home, title))) << title << " at " << button(*home, title)->frameInWindow().y();
        driver->settle();
        auto web = std::dynamic_pointer_cast<QV_H5Transaction_ZPViewController>(navigation.topViewController());
        ASSERT_TRUE(web) << title;
        EXPECT_EQ(web->transactionType, type);
        closeWithKeyboard(*web);
    }
    ASSERT_TRUE(driver->tap(button(*home, kWithdraw)));
    driver->settle();
    auto step = std::dynamic_pointer_cast<QV_ZPPayPassword_QVVC>(navigation.topViewController());
    ASSERT_TRUE(step);
    EXPECT_EQ(step->type, QV_ZPPayPassword_QVVC::kSetNew);
    // The enter type tells the password screen where it was opened from, here and from the alert
    // below.
    EXPECT_EQ(step->enterType, QV_ZPPayPassword_QVVC::kEnterWallet);
    closeWithKeyboard(*step);

    // The bill button in the header opens the bill.
    ASSERT_TRUE(driver->tap(home->qv_recordButton));
    driver->settle();
    auto bill = std::dynamic_pointer_cast<QV_ZPRecordCode_QVVC>(navigation.topViewController());
    ASSERT_TRUE(bill);
    closeScreen(*bill);

    // The pay-password alert: no title, one confirm, which opens the first
    // pay password's screen returning here.
    std::shared_ptr<AppAlert> shown;
    // Keeps the alert instead of showing it. The hook refers to a local variable, so it must not
    // be called after this test returns.
    AppDelegateHooks::shared().presentAlert = [&](const std::shared_ptr<AppAlert>& alert) { shown = alert; };
    home->setPaypassForFirstTime();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "");
    EXPECT_EQ(shown->message, "您还未设置支付密码，请设置支付密码。");
    EXPECT_EQ(shown->buttons, std::vector<std::string>{"确定"});
    // Index 0 is the confirm button, the only one the alert has.
    shown->tap(0);
    driver->settle();
    step = std::dynamic_pointer_cast<QV_ZPPayPassword_QVVC>(navigation.topViewController());
    ASSERT_TRUE(step);
    EXPECT_EQ(step->type, QV_ZPPayPassword_QVVC::kSetNew);
    EXPECT_EQ(step->enterType, QV_ZPPayPassword_QVVC::kEnterWallet);
    closeScreen(*step);
    closeScreen(*home);
}

TEST_F(WalletHomeTest, AnUpdateShowsTheCachedBalanceAtOnceThenTheServersAndLeavingStopsListening) {
    setSwitches({0, 0, 0, 0, 0, 0, 0, 0});
    // Until the first reply the label is empty.
    http.reply("POST", kBalancePath, TestReply::delayed(0.2, ok({{"balance", 58}}).body));
    // Pushed by hand because openHome() returns with the balance already on the label, as the
    // first test relies on, and this one has to see it empty.
    auto screen = std::make_shared<WalletHome>();
    screen->init();
    AppDelegate::shared().navigation->pushViewController(screen, false);
    EXPECT_EQ(balanceText(*screen), "");
    // Now the delayed first reply is let in.
    ASSERT_TRUE(answeredAll(screen));
    EXPECT_EQ(balanceText(*screen), "\xC2\xA5" "58.00");

    struct Case {
        const char* what;
        std::function<void()> post;
    };
    // Both notices have to lead to the same two steps, the cached value and then one fetch.
    const std::vector<Case> cases = {
        {"a user update", [] { platform::post(zpaccount::kUpdateUserNotification, nullptr); }},
        {"a web-payment notice",
         [] {
             auto notice = std::make_shared<QV_ZPMessageObject>();
             notice->type = 99;
             notice->fromUserId = "1100";
             platform::post(zpsession::kH5PaymentNotification, notice);
         }},
    };
    // Raised before each use, so the cases serve 60.01 and 60.02 and no reply can be mistaken for
    // the one before it.
    int64_t fen = 6000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 12.34 differs from the label and from the coming reply, so seeing it proves that the
        // cache was read.
        ZPMoneyAction::storeBalance(ZPMoneyAmount::fromFen(1234));
        serveBalance(ZPMoneyAmount::fromFen(++fen).twoDecimals());
        const size_t asked = http.requestsTo(kBalancePath).size();
        c.post();
        // Read before the loop has run again, so no reply can have arrived and the value must come
        // from the cache.
        EXPECT_EQ(balanceText(*screen), "\xC2\xA5" "12.34");
        ASSERT_TRUE(answeredAll(screen));
        // One notice, one fetch.
        EXPECT_EQ(http.requestsTo(kBalancePath).size(), asked + 1);
        EXPECT_EQ(balanceText(*screen), "\xC2\xA5" + ZPMoneyAmount::fromFen(fen).twoDecimals());
    }

    // A refusal shows the server's message and keeps the label; a transport
    // error shows nothing.
    http.reply("POST", kBalancePath, refused("balance unavailable"));
    forgetMessages();
    platform::post(zpaccount::kUpdateUserNotification, nullptr);
    ASSERT_TRUE(answeredAll(screen));
    // The refusal's own text is shown, with nothing added.
    EXPECT_EQ(shell.toasts, std::vector<std::string>{"balance unavailable"});
    // No reply comes at all now, so there is no server message to show.
    http.reply("POST", kBalancePath, TestReply::dropConnection());
    forgetMessages();
    platform::post(zpaccount::kUpdateUserNotification, nullptr);
    ASSERT_TRUE(answeredAll(screen));
    EXPECT_TRUE(shell.toasts.empty());
    // 60.02 is the last balance served. An update first puts the cached value on the label, so
    // this also shows that the fetched balance had been stored in place of 12.34.
    EXPECT_EQ(balanceText(*screen), "\xC2\xA5" "60.02");

    // The test keeps its own pointer to the screen, so the silence below comes from leaving it and
    // not from its destruction.
    closeScreen(*screen);
    const size_t asked = http.requestsTo(kBalancePath).size();
    platform::post(zpaccount::kUpdateUserNotification, nullptr);
    driver->settle();
    // Neither the update nor anything it set off asked for the balance again.
    EXPECT_EQ(http.requestsTo(kBalancePath).size(), asked);
}

TEST_F(WalletHomeTest, TheMeTabsWalletRowOpensTheWalletHome) {
    // The wallet row shows with the red packets only.
    AppDelegateHooks::shared().isShowRedPacket = "1";
    auto mine = std::make_shared<QV_MineViewController>();
    mine->init();
    AppDelegate::shared().navigation->pushViewController(mine, false);
    driver->layout();
    driver->settle();
    // The row exists before the profile has come; only the tap has to wait.
    const auto walletRow = mine->buttonWithTag(QV_MineViewController::kWalletTag);
    ASSERT_TRUE(walletRow);
    // The header's profile fetch holds the wait indicator, which takes
    // every touch, until it is answered.
    ASSERT_TRUE(runUntil([] { return !QV_ZPProgressIndicator::sharedInstance()->isShowing(); }));
    driver->settle();
    ASSERT_EQ(mine->qv_dataArray.size(), 3u);
    // The wallet stands second of the three rows, and the first entry of a row is its title.
    EXPECT_EQ(mine->qv_dataArray[1][0], localized("ZP_MyBalance"));
    ASSERT_TRUE(driver->tap(walletRow));
    driver->settle();
    auto home = std::dynamic_pointer_cast<WalletHome>(AppDelegate::shared().navigation->topViewController());
    ASSERT_TRUE(home);
    ASSERT_TRUE(answeredAll(home));
    // The home has slid in fully before its title and label are read.
    advance(0.5);
    driver->settle();
    EXPECT_EQ(home->qv_headerTitle ? home->title() : std::string(), "钱包");
    EXPECT_EQ(balanceText(*home), "\xC2\xA5" "58.00");
    driver->layout();
    EXPECT_FALSE(driver->writeSnapshot().empty());
    closeScreen(*home);
    closeScreen(*mine);
    // The hooks are shared, so the red-packet setting is cleared again after use.
    AppDelegateHooks::shared().isShowRedPacket = nullptr;
}

// The withdrawal to WeChat or Alipay on the real window against the
// loopback API server: the amount filter, the minimum and the balance
// checked in fen, the gate without a pay password, the sheet with its fee;
// the WeChat leg from the consent's code through "user/bind/wxcode" to
// "transfer/wx/pay" in fen with its digest over the open id, started only
// by the answer to this screen's own request while the sheet waits; the
// Alipay leg with the bound id or none; the sheet emptied a second after an
// Alipay refusal on the manual clock and kept after a WeChat one.

#include "RechargeTestSupport.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "Md5.h"
#include "QV_Recharge_QVViewController.h"
#include "QV_ZPCashWithDraw_QVViewController.h"
#include "QV_ZPPayPassword_QVVC.h"
#include "TestRun.h"
#include "TextField.h"
#include "UserDefaults.h"
#include "ZPAccountNotifications.h"
#include "ZPMoneyAction.h"
#include "ZPMoneyDigest.h"

#include <string>
#include <vector>

namespace {

using WithdrawScreen = QV_ZPCashWithDraw_QVViewController;
using platform::Point;

// Drives the withdrawal screen with taps and key presses, lets a loopback server answer by path,
// and checks the recorded requests together with what the screen shows. SetUp installs replies for
// the successful course, and a test overrides the one it wants to fail, delay or vary.
// openScreen() comes first, then openSheet(), then the digits. On the Alipay row the digits start
// the requests themselves, while on the WeChat row they raise a consent, which allowConsent() or
// postAuthAnswer() must answer. The cached balance, the server's configuration and the
// pay-password flag are shared state that the screen's checks depend on, so they are set before
// the button is tapped.
class VendorWithdrawalTest : public RechargeScreensTest {
protected:
    static constexpr const char* kAuthorizePath = "/vendor/wechat/connect/authorize";
    static constexpr const char* kWxCodePath = "/user/bind/wxcode";
    static constexpr const char* kWxPayPath = "/transfer/wx/pay";
    static constexpr const char* kAliInfoPath = "/user/bind/getAliPayAuthInfo";
    static constexpr const char* kAliBindPath = "/user/bind/aliPayUserId";
    static constexpr const char* kAliPayPath = "/alipay/transfer";
    static constexpr const char* kOpenId = "oid-ann-at-wechat";
    static constexpr const char* kAlipayId = "2088000000000001";
    static constexpr const char* kDigits = "123456";

    void SetUp() override {
        RechargeScreensTest::SetUp();
        platform::UserDefaults::standard().set("payPassword", 1);
        auto& config = *server().config;
        // The minimum is text in yuan, while the cached balance below is in fen: 10000 is 100.00.
        config.minWithdrawToAdmin = "1";
        // A percentage, not a fraction: 0.6 takes 0.6 % of the amount.
        config.transferRate = 0.6;
        ZPMoneyAction::storeBalance(ZPMoneyAmount::fromFen(10000));
        http.reply("POST", kAuthorizePath, TestReply::json(R"({"code": "wx-code-1"})"));
        http.reply("POST", kWxCodePath, ok({{"openid", kOpenId}}));
        // An empty object is enough for success; the screen needs nothing out of the transfer's
        // reply.
        http.reply("POST", kWxPayPath, ok(Json::object()));
        http.reply("POST", kAliPayPath, ok(Json::object()));
        // What is left of 100.00 after the 8.20 that the WeChat test withdraws.
        serveBalance("91.80");
        // Counts the user updates: a successful withdrawal is expected to post one, a refused one
        // none.
        updates = platform::observe(zpaccount::kUpdateUserNotification, [this](const std::shared_ptr<QV_PSRegisterBaseVC>&) { ++updated; });
    }

    std::shared_ptr<WithdrawScreen> openScreen() {
        auto screen = std::make_shared<WithdrawScreen>();
        AppDelegate::shared().navigation->pushViewController(screen, false);
        driver->layout();
        driver->settle();
        return screen;
    }
    // Types the amount key by key into an empty field.
    void typeAmount(WithdrawScreen& screen, const std::string& keys) {
        screen.countTextField->setText("");
        typeInto(screen.countTextField, "");
        // The filter judges the text each key would give, and a refused key leaves the field as it
        // was, so "100000" ends as "10000".
        driver->typeText(keys);
        driver->layout();
    }
    // Types the amount, picks the row, taps the button; the sheet, if any.
    std::shared_ptr<QV_ZPVerifyPay_QVVC> openSheet(WithdrawScreen& screen, const std::string& amount, int64_t row) {
        typeAmount(screen, amount);
        EXPECT_TRUE(driver->tap(screen.qv_zfTable->cellForRowAtIndexPath({0, static_cast<int>(row)})));
        driver->settle();
        // Cleared after the typing, so that said() hears just what the button caused and not a
        // message about a refused key.
        shell.toasts.clear();
        EXPECT_TRUE(driver->tap(screen.withdrawButton));
        driver->settle();
        // Null when a check refused the amount or the pay-password gate opened instead.
        return screen.verVC();
    }
    // WeChat's consent allowed; waits until the screen's requests are
    // answered.
    void allowConsent(WithdrawScreen& screen) {
        // Exactly one consent may be waiting; the list is emptied below so that the next one
        // counts as one again.
        ASSERT_EQ(consents.size(), 1u);
        auto consent = consents.front();
        consents.clear();
        consent->allow("ann-at-wechat");
        // Wait for the binding request to arrive first. Before the code has come back the screen
        // may have nothing outstanding, and answeredAll would then be satisfied too early.
        ASSERT_TRUE(waitFor([&] { return !http.requestsTo(kWxCodePath).empty(); }));
        ASSERT_TRUE(answeredAll(screen.shared_from_this()));
    }
    // Posts the answer directly, past the consent, so a test can choose a wrong, repeated or late
    // state.
    static void postAuthAnswer(const std::string& state, const std::string& code) {
        auto answer = std::make_shared<platform::WeChatAuthResponse>();
        answer->state = state;
        answer->code = code;
        platform::post(WXApiManager::kWxSendAuthRespNotification, answer);
    }
    static std::string digest(const std::string& payee, const std::string& amount, const std::string& time) {
        using platform::md5Hex;
        const auto signer = zpmoneydigest::Signer::current();
        // Works out the expected digest apart from the screen: key, payee and user id, then the
        // MD5 of token, amount and time, then the MD5 of the digits. The amount must be the exact
        // text that was sent, "820" for WeChat but "12.5" for Alipay, as another spelling of the
        // same sum gives another digest.
        return md5Hex(signer.key + payee + kMe + md5Hex(std::string(kToken) + amount + time) + md5Hex(kDigits));
    }

    int updated = 0;
    platform::ObserverToken updates;
};

} // namespace

ZPCHAT_TEST_TIME_LIMIT("VendorWithdrawalTest", 120);

// The filter judges a whole text, including the unfinished ones met while typing. The empty text
// must pass or the field could not be cleared, and "12." must pass or no decimals could follow. A
// leading zero may be followed by a point alone, so "0.5" passes and "01" does not.
TEST(VendorWithdrawalFilter, TakesAtMostFiveWholeDigitsAndTwoDecimals) {
    struct Case {
        const char* text;
        bool accepted;
    };
    for (const Case& c : {Case{"", true}, Case{"0", true}, Case{"0.", true}, Case{"0.5", true}, Case{"0.55", true},
                          Case{"12.", true}, Case{"99999", true}, Case{"99999.99", true}, Case{"10000.5", true},
                          Case{"00", false}, Case{"01", false}, Case{".5", false}, Case{"0.555", false},
                          Case{"1.234", false}, Case{"100000", false}, Case{"1..2", false}, Case{"1a", false},
                          Case{"-1", false}, Case{" 1", false}, Case{"1,5", false}}) {
        EXPECT_EQ(WithdrawScreen::acceptsAmountText(c.text), c.accepted) << c.text;
    }
}

TEST_F(VendorWithdrawalTest, TheFieldKeepsOnlyWhatTheFilterTakesAndTheScreenShowsItsCards) {
    auto screen = openScreen();
    EXPECT_TRUE(screen->countTextField->isFirstResponder());
    struct Case {
        const char* keys;
        const char* field;
    };
    // In ".5" the point is refused on the empty field and the 5 is then taken by itself, which
    // leaves "5". In "12.345" just the last key is lost.
    for (const Case& c : {Case{"00", "0"}, Case{".5", "5"}, Case{"100000", "10000"}, Case{"12.345", "12.34"},
                          Case{"99999.99", "99999.99"}, Case{"0.05", "0.05"}}) {
        SCOPED_TRACE(c.keys);
        typeAmount(*screen, c.keys);
        EXPECT_EQ(screen->countTextField->text(), c.field);
    }
    // Withdraw-all writes the cached balance, filter or not.
    ZPMoneyAction::storeBalance(ZPMoneyAmount::fromFen(123456789));
    // 123456789 fen has seven whole digits, more than the filter would let through by typing.
    screen->QV_drawAllBtnAction();
    EXPECT_EQ(screen->countTextField->text(), "1234567.89");

    // Alipay is chosen on opening; a tap moves the mark.
    auto checked = [&](int row) {
        auto cell = std::dynamic_pointer_cast<QV_Recharge_TableViewCell>(
            screen->qv_zfTable->cellForRowAtIndexPath({0, row}));
        // A missing cell counts as unmarked, so the checks for a marked row are the ones that
        // prove the cells exist.
        return cell && cell->isChecked();
    };
    EXPECT_TRUE(checked(0));
    EXPECT_FALSE(checked(1));
    ASSERT_TRUE(driver->tap(screen->qv_zfTable->cellForRowAtIndexPath({0, 1})));
    driver->settle();
    EXPECT_EQ(screen->qv_checkIndex, WithdrawScreen::kWeChatRow);
    EXPECT_FALSE(checked(0));
    EXPECT_TRUE(checked(1));
    // Picking a row also puts the keyboard away.
    EXPECT_FALSE(screen->countTextField->isFirstResponder());

    // The cached balance changed after the screen opened, so the line is redrawn from it before it
    // is read.
    screen->refreshBalanceLine();
    EXPECT_EQ(driver->textOf(screen->balanceLabel), "可用余额：¥1234567.89元");
    driver->layout();
    driver->writeSnapshot("vendor-withdrawal");
    const PixelProbe probe = rendered();
    const auto button = screen->withdrawButton->frameInWindow();
    // Sampled near the left edge at mid height, to meet the button's fill and not its title.
    EXPECT_TRUE(PixelProbe::near(probe.at(Point{button.x() + 4, button.center().y}), ZPHouseStyle::kHouseRed, 0.03));
    const auto all = screen->drawAllButton->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at(Point{all.x() + 2, all.y() + 2}), platform::Color::whiteColor(), 0.03));
    // The channels' icons: Alipay's blue, WeChat's green.
    for (const auto& [row, colour] : {std::pair{0, platform::Color::fromRgb(0x1677FF)},
                                      std::pair{1, platform::Color::fromRgb(0x2DC100)}}) {
        auto cell = std::dynamic_pointer_cast<QV_Recharge_TableViewCell>(
            screen->qv_zfTable->cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(cell);
        const auto icon = cell->qv_iconImg->frameInWindow();
        // Three points inside the icon's corner, with a slightly wider tolerance than the button
        // checks use.
        EXPECT_TRUE(PixelProbe::near(probe.at(Point{icon.x() + 3, icon.y() + 3}), colour, 0.05)) << row;
    }
}

TEST_F(VendorWithdrawalTest, ARefusedKeyThatIsNoPartOfAnAmountSaysWhy) {
    auto screen = openScreen();
    using K = AmountKeys;
    // A refused character is dropped and the typing goes on: "1e3" loses its e and leaves "13". A
    // wrong character and a third decimal have different messages.
    for (const AmountKeys& c : {K{"1e3", "13", {"只能输入数字和一个小数点"}}, K{"-5", "5", {"只能输入数字和一个小数点"}},
                                K{"12.345", "12.34", {"最多两位小数"}},
                                // The screen's own limits refuse without a word.
                                K{"100000", "10000", {}}, K{"00", "0", {}}}) {
        SCOPED_TRACE(c.keys);
        shell.toasts.clear();
        typeAmount(*screen, c.keys);
        EXPECT_EQ(screen->countTextField->text(), c.field);
        // The whole list is compared, so one refused key must give exactly one message, and an
        // empty list proves the silence of the screen's own limits.
        EXPECT_EQ(shell.toasts, c.toasts);
    }
}

TEST_F(VendorWithdrawalTest, TheMinimumIsCheckedThenTheBalanceInFen) {
    struct Case {
        const char* minimum;
        int64_t balanceFen;
        const char* amount;
        const char* toast; // nullptr: the sheet opens
    };
    // The 9.99 case breaks both rules, being under the minimum of 10 and over the balance of 900
    // fen, and the minimum's message must win. The pair at 8.2 pins the fen: 820 is just enough
    // and 819 is not. In floating point 8.2 * 100 comes out just below 820, so cutting it off
    // would give 819 and let the second case through. An empty minimum sets no lower limit, so
    // 0.01 passes.
    for (const Case& c : {
             Case{"1", 10000, "", "请输入提现金额"},
             Case{"1", 10000, "0", "请输入提现金额"},
             Case{"10", 900, "9.99", "请输入至少10.00以上金额"},
             Case{"10", 999, "10", "余额不足"},
             Case{"", 1, "0.01", nullptr},
             Case{"0.5", 820, "8.2", nullptr},
             Case{"0.5", 819, "8.2", "余额不足"},
             Case{"1", 9999999, "99999.99", nullptr},
         }) {
        SCOPED_TRACE(std::string(c.minimum) + " / " + c.amount);
        server().config->minWithdrawToAdmin = c.minimum;
        ZPMoneyAction::storeBalance(ZPMoneyAmount::fromFen(c.balanceFen));
        auto screen = openScreen();
        const auto sheet = openSheet(*screen, c.amount, WithdrawScreen::kAlipayRow);
        // A case without a message expects the sheet, and a case with one expects no sheet.
        EXPECT_EQ(bool(sheet), c.toast == nullptr);
        if (c.toast) {
            EXPECT_TRUE(said(c.toast));
        }
        closeScreen(*screen);
        driver->wait(3);
    }
    // Opening the sheet sends nothing by itself; the Alipay lookup waits for the digits.
    EXPECT_TRUE(http.requestsTo(kAliInfoPath).empty());

    // Without a pay password the gate opens instead (enter type 0).
    platform::UserDefaults::standard().remove("payPassword");
    auto screen = openScreen();
    EXPECT_FALSE(openSheet(*screen, "5", WithdrawScreen::kAlipayRow));
    // The gate slides in, so the top screen is read after the movement has ended.
    settleSlide();
    auto pay = topScreen<QV_ZPPayPassword_QVVC>();
    ASSERT_TRUE(pay);
    EXPECT_EQ(pay->enterType, QV_ZPPayPassword_QVVC::kEnterWallet);
}

TEST_F(VendorWithdrawalTest, TheConsentsCodeBindsTheOpenIdAndTheTransferCarriesFenSignedOverIt) {
    auto screen = openScreen();
    auto sheet = openSheet(*screen, "8.2", WithdrawScreen::kWeChatRow);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->type, QV_ZPVerifyPay_QVVC::kTypeWithdrawal);
    // The sheet gets the text as typed, not padded to "8.20".
    EXPECT_EQ(sheet->qv_RMB, "8.2");
    // 0.6 % of 8.20 is 4.92 fen: 0.05 on the sheet.
    EXPECT_EQ(driver->textOf(sheet->serviceChargeContentLabel), "0.05");
    // The picked row decides the leg, and this flag records it.
    EXPECT_FALSE(screen->isAlipay);

    ASSERT_TRUE(driver->typeText(kDigits));
    driver->settle();
    ASSERT_EQ(consents.size(), 1u);
    // Read before the consent is allowed, to be compared with the state that WeChat's side
    // receives.
    const std::string state = screen->weChatState();
    EXPECT_EQ(state.size(), 32u);
    // Counted beforehand, so the check below measures the one request that allowing the consent
    // adds.
    const auto authorize = http.requestsTo(kAuthorizePath);
    allowConsent(*screen);
    ASSERT_EQ(http.requestsTo(kAuthorizePath).size(), authorize.size() + 1);
    EXPECT_EQ(http.requestsTo(kAuthorizePath).back().formValue("state"), state);
    EXPECT_EQ(http.requestsTo(kAuthorizePath).back().formValue("scope"), WithdrawScreen::kAuthScope);

    const auto bound = http.requestsTo(kWxCodePath);
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(bound[0].formValue("code"), "wx-code-1");
    const auto paid = http.requestsTo(kWxPayPath);
    ASSERT_EQ(paid.size(), 1u);
    // 8.2 yuan goes out as 820 fen, without a decimal point.
    EXPECT_EQ(paid[0].formValue("amount"), "820");
    const std::string time = paid[0].formValue("time");
    // The time when it was signed: the waits since may have moved the
    // manual clock on by a second or two.
    EXPECT_LE(std::stoll(time), server().signingTime());
    EXPECT_GE(std::stoll(time), server().signingTime() - 3);
    // The open id in the digest comes from the binding's reply, so the transfer can be signed only
    // after that reply is in.
    EXPECT_EQ(paid[0].formValue("secret"), digest(kOpenId, "820", time));
    // The digits may travel inside the digest but never as a plain form value, in either request.
    for (const auto& request : {bound[0], paid[0]})
        for (const auto& [name, value] : request.form) EXPECT_NE(value, kDigits) << name;

    // Success: the toast, the field emptied, the sheet gone, the balance
    // fetched and shown, the update posted once.
    EXPECT_TRUE(said("提现成功"));
    EXPECT_EQ(screen->countTextField->text(), "");
    EXPECT_FALSE(screen->verVC());
    // The test still holds the sheet that the screen let go, and can see that its digits were
    // wiped.
    EXPECT_EQ(sheet->textField->text(), "");
    EXPECT_EQ(http.requestsTo(kBalancePath).size(), 1u);
    EXPECT_EQ(ZPMoneyAction::cachedBalance(), ZPMoneyAmount::fromFen(9180));
    EXPECT_EQ(driver->textOf(screen->balanceLabel), "可用余额：¥91.80元");
    EXPECT_EQ(updated, 1);
    // After WeChat the screen stays open, unlike after Alipay.
    EXPECT_EQ(topScreen<WithdrawScreen>(), screen);
}

// A WeChat answer reaches the screen as a notification that a login or another request can post as
// well. The state ties it to this screen's request, the waiting sheet ties it to a withdrawal
// still wanted, and each state serves once. Without these rules a foreign or repeated code could
// start a transfer.
TEST_F(VendorWithdrawalTest, OnlyTheAnswerToItsOwnRequestWhileTheSheetWaitsStartsTheLeg) {
    auto screen = openScreen();
    // Nothing waits: an answer (a login's, say) starts nothing.
    postAuthAnswer("", "wx-code-login");
    postAuthAnswer("MyApp", "wx-code-login");
    driver->settle();
    ASSERT_TRUE(openSheet(*screen, "8.2", WithdrawScreen::kWeChatRow));
    ASSERT_TRUE(driver->typeText(kDigits));
    driver->settle();
    const std::string state = screen->weChatState();
    // The checks below rest on a real state; an empty one would tell no request from another.
    ASSERT_FALSE(state.empty());
    // Another request's answer while this one waits.
    postAuthAnswer(state + "0", "wx-code-other");
    driver->settle();
    // The wrong state was the right one with a character added, so a comparison of the beginning
    // alone would have let it through.
    EXPECT_TRUE(http.requestsTo(kWxCodePath).empty());

    // Its own answer once, then the same answer again.
    postAuthAnswer(state, "wx-code-own");
    ASSERT_TRUE(answeredAll(screen));
    // The same state and code again: a screen that did not use up its state would bind and pay a
    // second time.
    postAuthAnswer(state, "wx-code-own");
    ASSERT_TRUE(answeredAll(screen));
    const auto bound = http.requestsTo(kWxCodePath);
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(bound[0].formValue("code"), "wx-code-own");
    EXPECT_EQ(http.requestsTo(kWxPayPath).size(), 1u);

    // A sheet closed before its answer came: nothing is sent.
    ASSERT_TRUE(openSheet(*screen, "2", WithdrawScreen::kWeChatRow));
    ASSERT_TRUE(driver->typeText(kDigits));
    driver->settle();
    // The second sheet asks for a consent of its own, so its state is read anew.
    const std::string second = screen->weChatState();
    ASSERT_FALSE(second.empty());
    // Closed with the sheet's own button, after the consent was raised and before its answer.
    ASSERT_TRUE(driver->tap(screen->verVC()->disBtn));
    driver->settle();
    EXPECT_FALSE(screen->verVC());
    postAuthAnswer(second, "wx-code-late");
    driver->settle();
    // Still the one request from the first sheet.
    EXPECT_EQ(http.requestsTo(kWxCodePath).size(), 1u);
}

TEST_F(VendorWithdrawalTest, AWeChatRefusalLeavesTheDigitsAndAnAlipayRefusalEmptiesThemASecondLater) {
    // Replaces the successful reply from SetUp; the binding before it still succeeds.
    http.reply("POST", kWxPayPath, refused("提现失败"));
    auto screen = openScreen();
    auto sheet = openSheet(*screen, "8.2", WithdrawScreen::kWeChatRow);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(driver->typeText(kDigits));
    driver->settle();
    allowConsent(*screen);
    EXPECT_TRUE(said("提现失败"));
    // Well past the one second after which an Alipay refusal empties the sheet, so the digits are
    // seen to stay and not just to be late in going.
    advance(1.5);
    driver->settle();
    EXPECT_EQ(screen->verVC(), sheet);
    EXPECT_EQ(sheet->textField->text(), kDigits);
    closeScreen(*screen);

    http.reply("POST", kAliInfoPath, ok({{"aliUserId", kAlipayId}, {"authInfo", "apiname=com.alipay.account.auth"}}));
    http.reply("POST", kAliPayPath, refused("余额不足"));
    screen = openScreen();
    sheet = openSheet(*screen, "12.5", WithdrawScreen::kAlipayRow);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(driver->typeText(kDigits));
    ASSERT_TRUE(answeredAll(screen));
    EXPECT_TRUE(said("余额不足"));
    // 0.9 and then 0.2 seconds close in on the one-second delay from both sides: the digits are
    // still there before it and gone at 1.1.
    advance(0.9);
    driver->settle();
    EXPECT_EQ(sheet->textField->text(), kDigits);
    advance(0.2);
    driver->settle();
    EXPECT_EQ(sheet->textField->text(), "");
    // The same sheet stays up, emptied, for another try.
    EXPECT_EQ(screen->verVC(), sheet);
    // Neither refusal posted an update.
    EXPECT_EQ(updated, 0);
}

TEST_F(VendorWithdrawalTest, TheAlipayLegGoesOnOnlyWithABoundIdAndCarriesTheTypedText) {
    struct Case {
        const char* name;
        Json reply;
        bool sent;
    };
    // An id counts as bound only when it is text that does not spell a null in one of these forms.
    // A missing key, a real null and a number all stop the leg before the transfer. The bound id
    // stands last, so the counts of updates and messages below belong to it alone.
    for (const Case& c : {
             Case{"a text \"(null)\"", {{"aliUserId", "(null)"}, {"authInfo", "x"}}, false},
             Case{"null", {{"aliUserId", nullptr}, {"authInfo", "x"}}, false},
             Case{"\"<null>\"", {{"aliUserId", "<null>"}}, false},
             Case{"\"NULL\"", {{"aliUserId", "NULL"}}, false},
             Case{"none", {{"authInfo", "x"}}, false},
             Case{"a number", {{"aliUserId", 2088}}, false},
             Case{"a bound id", {{"aliUserId", kAlipayId}, {"authInfo", "x"}}, true},
         }) {
        SCOPED_TRACE(c.name);
        // Requests are forgotten for each case, or the counts below would add up over the loop.
        http.clearRequests();
        http.reply("POST", kAliInfoPath, ok(c.reply));
        auto screen = openScreen();
        ASSERT_TRUE(openSheet(*screen, "12.5", WithdrawScreen::kAlipayRow));
        EXPECT_TRUE(screen->isAlipay);
        ASSERT_TRUE(driver->typeText(kDigits));
        ASSERT_TRUE(answeredAll(screen));
        EXPECT_EQ(http.requestsTo(kAliInfoPath).size(), 1u);
        const auto sent = http.requestsTo(kAliPayPath);
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
        if (!c.sent) {
            // The leg stopped without closing anything, so the screen has to be closed here before
            // the next case.
            EXPECT_TRUE(screen->verVC());
            closeScreen(*screen);
            continue;
        }
        // This leg sends yuan as typed, neither "1250" nor "12.50", and the digest covers that
        // same text.
        EXPECT_EQ(sent[0].formValue("amount"), "12.5");
        EXPECT_EQ(sent[0].formValue("secret"), digest(kAlipayId, "12.5", sent[0].formValue("time")));
        // Success: the update, the message, the screen closed.
        EXPECT_EQ(updated, 1);
        // The message is an overlay and not a toast here, on the leg that closes its screen.
        EXPECT_NE(std::find(shell.overlays.begin(), shell.overlays.end(), "提现成功"), shell.overlays.end());
        settleSlide();
        EXPECT_NE(topScreen<WithdrawScreen>(), screen);
    }
    EXPECT_TRUE(http.requestsTo(kWxCodePath).empty());
}

TEST_F(VendorWithdrawalTest, AnAlipayIdHandedOverIsBoundThenWithdrawnTo) {
    // The binding succeeds with no data in its reply, so the transfer has to use the id that was
    // handed over.
    http.reply("POST", kAliBindPath, ok(nullptr));
    auto screen = openScreen();
    ASSERT_TRUE(openSheet(*screen, "3", WithdrawScreen::kAlipayRow));
    // The digits have to be in the sheet first, since the transfer's digest is made over them.
    screen->verVC()->textField->setText(kDigits);
    screen->alipayGetUserId(kAlipayId);
    ASSERT_TRUE(answeredAll(screen));
    const auto bound = http.requestsTo(kAliBindPath);
    // One binding, then one transfer signed over the same id.
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(bound[0].formValue("aliUserId"), kAlipayId);
    const auto sent = http.requestsTo(kAliPayPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("amount"), "3");
    EXPECT_EQ(sent[0].formValue("secret"), digest(kAlipayId, "3", sent[0].formValue("time")));
}

TEST_F(VendorWithdrawalTest, AnOpenIdThatComesAfterItsSheetClosedPaysNothing) {
    // The delay leaves time to close the first sheet while its binding request is still out.
    http.reply("POST", kWxCodePath, TestReply::delayed(0.4, Json{{"resultCode", 1}, {"data", {{"openid", kOpenId}}}}.dump()));
    auto screen = openScreen();
    ASSERT_TRUE(openSheet(*screen, "8.2", WithdrawScreen::kWeChatRow));
    ASSERT_TRUE(driver->typeText(kDigits));
    driver->settle();
    postAuthAnswer(screen->weChatState(), "wx-code-own");
    // The request has to reach the server before the sheet is closed, or this would repeat the
    // case of the late answer.
    ASSERT_TRUE(waitFor([&] { return !http.requestsTo(kWxCodePath).empty(); }));
    // Closed while the binding is out (the wait indicator covers the
    // screen, so only the code closes it), and a new sheet typed in.
    screen->QV_dismiss_QVVerifyPayVC();
    screen->countTextField->setText("3");
    // Called directly because the wait indicator would take a tap on the button.
    screen->payMethod();
    driver->settle();
    ASSERT_TRUE(screen->verVC());
    ASSERT_TRUE(driver->typeText(kDigits));
    // Lets the delayed open id arrive while the second sheet stands there with its digits
    // complete.
    ASSERT_TRUE(answeredAll(screen));
    // The late id belongs to the closed sheet. Paying with it would use the new sheet's amount of
    // 3 and its digits without that sheet's own consent.
    EXPECT_TRUE(http.requestsTo(kWxPayPath).empty());
    EXPECT_TRUE(screen->verVC());
}

// The recharge screen on the real window against the loopback API server:
// its channel rows by the configuration's switches and the WeChat app's
// presence, the amount checks and the price as typed, the WeChat order
// handed to the WeChat component and paid on its consent (the alert, the
// balance 0.6 s after the confirm on the manual clock, the close), the
// cancel and the failures, one payment in flight, answers that are not the
// screen's own, and the gateway's order page address.

#include "RechargeTestSupport.h"

#include "Button.h"
#include "Font.h"
#include "Log.h"
#include "PercentEncoding.h"
#include "QV_BankRecharge_QVVC.h"
#include "QV_Recharge_QVViewController.h"
#include "QV_webpage_QVVC.h"
#include "TextField.h"
#include "Url.h"
#include "BuildSettings.h"
#include "ZPAccountNotifications.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using RechargeScreen = QV_Recharge_QVViewController;

// Checks what the recharge screen shows, sends and opens, from the configured switches to the end
// of a payment. Each test sets the switches on the loopback server first and opens the screen
// afterwards, because the rows stay as built at opening. A payment then goes through recharge(),
// which fills the field, picks a row by name and taps the button. The request lands in http, a
// WeChat order comes back as a consent for the test to answer, and Alipay's answer is posted by
// hand. Toasts gather in shell from the button tap on.
class RechargeTest : public RechargeScreensTest {
protected:
    // Takes Json rather than int so that a case can serve a switch as a number, a text or null.
    // Call it before openScreen(): a screen already open keeps its old rows.
    void switches(const Json& ali, const Json& wechat, const Json& yun) {
        auto& config = *server().config;
        config.aliPayStatus = ali;
        config.wechatPayStatus = wechat;
        config.yunPayStatus = yun;
    }
    // Pushes without animation and then lays out and settles, so the rows have their frames and
    // can be tapped as soon as this returns.
    std::shared_ptr<RechargeScreen> openScreen() {
        auto screen = std::make_shared<RechargeScreen>();
        screen->init();
        AppDelegate::shared().navigation->pushViewController(screen, false);
        driver->layout();
        driver->settle();
        return screen;
    }
    // A row without a "name" gives an empty text instead of throwing, so it shows up as a mismatch
    // in the compared list.
    static std::vector<std::string> names(const RechargeScreen& screen) {
        std::vector<std::string> out;
        for (const auto& row : screen.qv_zfList) out.push_back(row.value("name", ""));
        return out;
    }
    // Types the amount, picks the row named `row` and taps the button.
    void recharge(RechargeScreen& screen, const std::string& amount, const std::string& row) {
        // Sets the text whole instead of typing it, so an amount the keys would refuse, such as
        // "1e3", reaches the button's own check unchanged.
        screen.qv_moneyText->setText(amount);
        const auto all = names(screen);
        const auto at = std::find(all.begin(), all.end(), row);
        // A failed ASSERT leaves only this helper; the calling test goes on, so the row's name is
        // printed here to tell which call failed.
        ASSERT_NE(at, all.end()) << row;
        ASSERT_TRUE(driver->tap(screen.qv_zfTable->cellForRowAtIndexPath({0, int(at - all.begin())})));
        driver->settle();
        driver->layout();
        // Cleared after the row is picked and before the button is tapped, so what callers find in
        // shell.toasts and shell.alerts comes from the payment alone.
        forgetMessages();
        ASSERT_TRUE(driver->tap(screen.qv_rechargeButton));
        driver->settle();
    }
    // Rows selected by their check button's picture.
    static std::vector<bool> checks(RechargeScreen& screen) {
        std::vector<bool> out;
        for (size_t i = 0; i < screen.qv_zfList.size(); ++i) {
            auto cell = std::dynamic_pointer_cast<QV_Recharge_TableViewCell>(
                screen.qv_zfTable->cellForRowAtIndexPath({0, int(i)}));
            // A missing cell, or one of another class, counts as unchecked; the result keeps one
            // entry per row either way.
            out.push_back(cell && cell->isChecked());
        }
        return out;
    }
};

} // namespace

ZPCHAT_TEST_TIME_LIMIT("RechargeTest", 120);

// Opens a new screen for each case, as the rows are decided at opening. Each screen is checked for
// its rows, the table's height, the first row's check and the move of the check to the last row.
TEST_F(RechargeTest, TheChannelRowsFollowTheSwitchesAndTheWeChatApp) {
    const std::string ali = "支付宝支付", wx = "微信支付", bank = "银行转账", web = "网页支付";
    struct Case {
        Json ali, wechat, yun;
        bool installed;
        std::vector<std::string> rows;
    };
    // A default-constructed Json is null: the switch is served with no value, which must hide the
    // row just as 0 does.
    const Json off;
    // A switch is on for 1 or "1" and off for 0, 2, "0", "2" and null. The third switch brings two
    // rows, the bank's and the web's. WeChat also needs the app: in the case {2, 1, "0"} without
    // it, 2 hides Alipay, the missing app hides WeChat and "0" hides the other two, which leaves
    // no row.
    const std::vector<Case> cases = {
        {1, 1, 1, true, {ali, wx, bank, web}},
        {1, 1, 1, false, {ali, bank, web}},
        {0, "1", 0, true, {wx}},
        {off, off, 1, true, {bank, web}},
        {2, 1, "0", false, {}},
        {1, off, "2", true, {ali}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ali.dump() + " " + c.wechat.dump() + " " + c.yun.dump() + (c.installed ? " installed" : ""));
        switches(c.ali, c.wechat, c.yun);
        platform::WeChatComponent::setWXAppInstalled(c.installed);
        auto screen = openScreen();
        EXPECT_EQ(names(*screen), c.rows);
        // The table is exactly as high as its rows, so with no rows its height must be 0.
        EXPECT_EQ(screen->qv_zfTable->frame().height(), RechargeScreen::kRowHeight * double(c.rows.size()));
        if (!c.rows.empty()) {
            std::vector<bool> first(c.rows.size(), false);
            first[0] = true;
            EXPECT_EQ(checks(*screen), first);
            // Where there is a single row, the last row is also the first, so this tap must leave
            // an already checked row checked.
            ASSERT_TRUE(driver->tap(screen->qv_zfTable->cellForRowAtIndexPath({0, int(c.rows.size()) - 1})));
            driver->settle();
            driver->layout();
            EXPECT_EQ(screen->qv_checkIndex, int64_t(c.rows.size()) - 1);
            std::vector<bool> last(c.rows.size(), false);
            last.back() = true;
            EXPECT_EQ(checks(*screen), last);
        } else {
            // Nothing to pay through: the button says so.
            screen->qv_moneyText->setText("5");
            forgetMessages();
            ASSERT_TRUE(driver->tap(screen->qv_rechargeButton));
            EXPECT_EQ(shell.toasts, std::vector<std::string>{"暂不开放"});
        }
        // The list stays as built when the configuration changes.
        const auto built = names(*screen);
        // With null for all three switches a rebuilt list would be empty, so equal names prove
        // that the open screen did not read the configuration again.
        switches(off, off, off);
        driver->layout();
        EXPECT_EQ(names(*screen), built);
        closeScreen(*screen);
    }
}

// Compares one pixel of each icon with the colour expected under that row's name, so two icons
// swapped between rows fail as well as a missing one.
TEST_F(RechargeTest, EveryChannelRowShowsItsIcon) {
    switches(1, 1, 1);
    auto screen = openScreen();
    const std::map<std::string, platform::Color> colours = {{"支付宝支付", platform::Color::fromRgb(0x1677FF)},
                                                            {"微信支付", platform::Color::fromRgb(0x2DC100)},
                                                            {"银行转账", platform::Color::fromRgb(0xC8372D)},
                                                            {"网页支付", platform::Color::fromRgb(0x6A5ACD)}};
    // The sizes must agree before the loop: a row missing from the screen would otherwise go
    // unnoticed, since the loop runs over the rows that are there.
    ASSERT_EQ(names(*screen).size(), colours.size());
    const PixelProbe probe = rendered();
    for (size_t row = 0; row < screen->qv_zfList.size(); ++row) {
        const std::string name = screen->qv_zfList[row].value("name", "");
        SCOPED_TRACE(name);
        auto cell = std::dynamic_pointer_cast<QV_Recharge_TableViewCell>(
            screen->qv_zfTable->cellForRowAtIndexPath({0, int(row)}));
        ASSERT_TRUE(cell);
        const auto icon = cell->qv_iconImg->frameInWindow();
        // The point lies a fifth of the icon's size in from its left and top edges, taken in
        // window coordinates because the probe covers the whole window.
        const auto at = probe.at(platform::Point{icon.x() + icon.width() / 5, icon.y() + icon.height() / 5});
        EXPECT_TRUE(PixelProbe::near(at, colours.at(name), 0.05)) << PixelProbe::describe(at);
    }
    driver->writeSnapshot("channels");
}

// Covers both sides of the button's amount check: the refused texts toast and send no request, and
// the accepted ones go out as the same characters that were entered.
TEST_F(RechargeTest, AZeroAmountSendsNothingAndAnyOtherGoesAsTyped) {
    switches(1, 1, 1);
    http.reply("POST", kSignPath, ok({{"orderInfo", "out_trade_no=1&total_amount=12.50"}}));
    // A text that reached the field without the keys (set or pasted whole)
    // is still refused with what is wrong with it.
    struct Refused {
        const char* text;
        const char* toast;
    };
    // An empty field and a lone point count as zero. "0.001" is refused for its three decimals,
    // not as a zero, and a sign or an exponent makes the text no amount at all.
    for (const Refused& r : {Refused{"", "金额不能为0"}, Refused{"0", "金额不能为0"}, Refused{"0.00", "金额不能为0"},
                             Refused{".", "金额不能为0"}, Refused{"0.001", "最多两位小数"},
                             Refused{"12.345", "最多两位小数"}, Refused{"abc", "请输入金额"}, Refused{"1e3", "请输入金额"},
                             Refused{"-1", "请输入金额"}}) {
        SCOPED_TRACE(r.text);
        auto screen = openScreen();
        recharge(*screen, r.text, "支付宝支付");
        EXPECT_EQ(shell.toasts, std::vector<std::string>{r.toast});
        closeScreen(*screen);
    }
    // Asked once after the loop, so it covers all nine refused texts together.
    EXPECT_TRUE(http.requestsTo(kSignPath).empty());

    struct Case {
        const char* typed;
        const char* row;
        const char* payType;
    };
    // "8." must arrive as "8.", neither trimmed to "8" nor padded to "8.00". The cases also fix
    // the payType of the two channels: "1" for Alipay and "2" for WeChat.
    for (const Case& c : {Case{"12.50", "支付宝支付", "1"}, Case{"8.", "微信支付", "2"}, Case{"0.01", "支付宝支付", "1"}}) {
        SCOPED_TRACE(c.typed);
        // The server keeps its requests from one case to the next, so they are dropped here to let
        // the count below be exactly one.
        http.clearRequests();
        auto screen = openScreen();
        recharge(*screen, c.typed, c.row);
        ASSERT_TRUE(answeredAll(screen));
        const auto sent = http.requestsTo(kSignPath);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(field(sent[0], "price"), c.typed);
        EXPECT_EQ(field(sent[0], "payType"), c.payType);
        EXPECT_NE(field(sent[0], "secret"), "<none>");
        EXPECT_TRUE(shell.toasts.empty());
        closeScreen(*screen);
    }
}

// Types key by key, unlike recharge(), so the field's own filter is at work. A refused key is
// dropped and the rest stay: "1e3" loses its e and leaves "13", and "12.345" loses the 5 and
// leaves "12.34".
TEST_F(RechargeTest, TheAmountFieldTakesOnlyAnAmountAndSaysWhyAKeyIsRefused) {
    switches(1, 1, 1);
    using K = AmountKeys;
    for (const AmountKeys& c : {K{"12.50", "12.50", {}}, K{"1e3", "13", {"只能输入数字和一个小数点"}},
                                K{"-1", "1", {"只能输入数字和一个小数点"}}, K{"12.345", "12.34", {"最多两位小数"}},
                                K{"0.001", "0.00", {"最多两位小数"}}}) {
        SCOPED_TRACE(c.keys);
        // The field has the keyboard as the screen opens.
        auto screen = openScreen();
        // Checked before typing, because the test never taps the field: the keys have somewhere to
        // go only if the screen gave it the keyboard.
        ASSERT_TRUE(screen->qv_moneyText->isFirstResponder());
        forgetMessages();
        driver->typeText(c.keys);
        driver->settle();
        EXPECT_EQ(screen->qv_moneyText->text(), c.field);
        // Each refused text here holds one bad key, so exactly one toast is expected; a hint
        // repeated for the same key would fail.
        EXPECT_EQ(shell.toasts, c.toasts);
        // The field keeps the keyboard through the hint.
        EXPECT_TRUE(screen->qv_moneyText->isFirstResponder());
        closeScreen(*screen);
    }
}

// Follows one WeChat payment through all its steps: signed order, consent, confirm request, alert,
// balance request, close. The manual clock stands between the alert's confirm and the balance, so
// both sides of the 0.6 s can be checked.
TEST_F(RechargeTest, AWeChatOrderPaidOnItsConsentAlertsThenFetchesTheBalanceAndCloses) {
    switches(0, 1, 0);
    serveWeChatOrder("wx-prepay-77");
    // The counter is shared with the observer's closure, which keeps it alive for as long as the
    // closure exists, whatever becomes of this local.
    auto heardUpdate = std::make_shared<int>(0);
    auto token = platform::observe(zpaccount::kUpdateUserNotification,
                                   [heardUpdate](const std::shared_ptr<QV_PSRegisterBaseVC>&) { ++*heardUpdate; });
    auto screen = openScreen();
    recharge(*screen, "12.50", "微信支付");
    ASSERT_TRUE(answeredAll(screen));
    // The consent shows the server's order, and WeChat Pay is told its fields.
    ASSERT_EQ(consents.size(), 1u);
    EXPECT_EQ(consents[0]->purpose, platform::VendorConsent::Purpose::Payment);
    EXPECT_EQ(consents[0]->state, "wx-prepay-77");
    // Returns only after WeChat's answer has come back as a notification, so the confirm request
    // has already been recorded by the next line.
    answerConsent(true);
    const auto reported = http.requestsTo(kWeChatPayPath);
    ASSERT_EQ(reported.size(), 1u);
    const Json order = weChatOrder("wx-prepay-77");
    // The order's keys are in mixed case and the form's in lower case, so partnerId must come out
    // as partnerid. Comparing with the same order the server gave shows that the values pass
    // through unchanged.
    EXPECT_EQ(field(reported[0], "partnerid"), order["partnerId"]);
    EXPECT_EQ(field(reported[0], "prepayid"), "wx-prepay-77");
    EXPECT_EQ(field(reported[0], "noncestr"), order["nonceStr"]);
    EXPECT_EQ(field(reported[0], "timestamp"), "1700000123");
    EXPECT_EQ(field(reported[0], "package"), "Sign=WXPay");
    EXPECT_EQ(field(reported[0], "sign"), order["sign"]);

    // successAlert() moves the clock by 0.6 s itself and returns null if there is any second
    // alert.
    auto alert = successAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, localized("ZPMoney_PaySuccess"));
    EXPECT_EQ(alert->buttons.size(), 1u);
    EXPECT_TRUE(shell.toasts.empty());
    // Nothing is asked until the confirm, then not before 0.6 s.
    advance(2);
    EXPECT_TRUE(http.requestsTo(kBalancePath).empty());
    alert->tap(0);
    // 0.5 s is short of the delay; the later 0.11 s brings the total to 0.61 s, just past it.
    advance(0.5);
    driver->settle();
    EXPECT_TRUE(http.requestsTo(kBalancePath).empty());
    EXPECT_EQ(topScreen<RechargeScreen>(), screen);
    advance(0.11);
    ASSERT_TRUE(answeredAll(screen));
    EXPECT_EQ(http.requestsTo(kBalancePath).size(), 1u);
    // The fixture serves a balance of "88.50", which is 8850 fen; the app's stored money must take
    // it over from the answer.
    EXPECT_EQ(AppDelegateHooks::shared().myMoney(), ZPMoneyAmount::fromFen(8850));
    EXPECT_EQ(*heardUpdate, 1);
    // The close slides, so the screen is looked for only after the slide is over.
    settleSlide();
    EXPECT_NE(topScreen<RechargeScreen>(), screen);
    // WeChat Pay was told once.
    EXPECT_EQ(http.requestsTo(kWeChatPayPath).size(), 1u);
}

// Runs six payments in a row on the same screen, so each one also proves that the outcome before
// it left the screen free to pay again.
TEST_F(RechargeTest, CancelShowsNothingAndFailuresToastWhileTheScreenStays) {
    switches(1, 1, 0);
    serveWeChatOrder();
    auto screen = openScreen();
    // Cancelled in WeChat: nothing at all, and another payment may start.
    recharge(*screen, "3", "微信支付");
    ASSERT_TRUE(answeredAll(screen));
    answerConsent(false);
    // Gives the clock the same 0.6 s that successAlert() allows, so a message that came late would
    // be seen here.
    advance(0.6);
    driver->settle();
    EXPECT_TRUE(shell.toasts.empty());
    EXPECT_TRUE(shell.alerts.empty());
    EXPECT_FALSE(screen->payment().isPending());
    // WeChat Pay refuses.
    http.reply("POST", kWeChatPayPath, TestReply::json(R"({"errcode": 40097})"));
    recharge(*screen, "3", "微信支付");
    ASSERT_TRUE(answeredAll(screen));
    answerConsent(true);
    // Consent was given, but the confirm answered with a non-zero errcode, so the payment counts
    // as failed although the user agreed.
    EXPECT_EQ(shell.toasts, std::vector<std::string>{"支付失败"});
    EXPECT_TRUE(shell.alerts.empty());
    // Alipay's answers: 9000 pays; anything else fails.
    http.reply("POST", kSignPath, ok({{"orderInfo", "out_trade_no=2"}}));
    struct Case {
        const char* name;
        std::optional<Json> result;
        bool paid;
    };
    // "no object" posts the notification with nothing attached, and "no resultStatus" attaches an
    // empty object; both must end as an ordinary failure. The paid case stands last, and its alert
    // is left unconfirmed.
    const std::vector<Case> cases = {{"no resultStatus", Json::object(), false},
                                     {"6001", Json{{"resultStatus", "6001"}}, false},
                                     {"no object", std::nullopt, false},
                                     {"9000", Json{{"resultStatus", "9000"}}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recharge(*screen, "3", "支付宝支付");
        ASSERT_TRUE(answeredAll(screen));
        postAlipayAnswer(c.result);
        driver->settle();
        EXPECT_EQ(shell.toasts, c.paid ? std::vector<std::string>{} : std::vector<std::string>{"支付失败"});
        EXPECT_EQ(bool(successAlert()), c.paid);
    }
    // A success closes the screen only after its alert is confirmed, which this test never does,
    // so the screen is still on top.
    EXPECT_EQ(topScreen<RechargeScreen>(), screen);
}

// WeChat's and Alipay's answers arrive as notifications that every open recharge screen can hear.
// A screen must act only while a payment of its own is out, and only on the answer of that
// payment's channel.
TEST_F(RechargeTest, OnePaymentIsInFlightAndOnlyItsOwnAnswerCounts) {
    switches(1, 1, 0);
    serveWeChatOrder();
    auto screen = openScreen();
    // An answer while nothing is out changes nothing.
    postWeChatAnswer(platform::WeChatResponse::kSuccess);
    postAlipayAnswer(Json{{"resultStatus", "9000"}});
    driver->settle();
    EXPECT_FALSE(successAlert());
    EXPECT_TRUE(shell.toasts.empty());

    recharge(*screen, "5", "微信支付");
    ASSERT_TRUE(answeredAll(screen));
    ASSERT_EQ(consents.size(), 1u);
    // A second tap, on either channel, sends nothing while WeChat is asked.
    ASSERT_TRUE(driver->tap(screen->qv_rechargeButton));
    // Choosing the other row is still allowed during a payment; it is the button that must send
    // nothing.
    recharge(*screen, "5", "支付宝支付");
    ASSERT_TRUE(answeredAll(screen));
    // Counted from the start of the test, so the one request is that of the first tap.
    EXPECT_EQ(http.requestsTo(kSignPath).size(), 1u);
    EXPECT_EQ(consents.size(), 1u);
    // Alipay's answer is not this payment's.
    postAlipayAnswer(Json{{"resultStatus", "9000"}});
    driver->settle();
    EXPECT_FALSE(successAlert());

    // A second recharge screen with nothing out of its own hears WeChat's
    // answer to the first one and does nothing.
    auto other = openScreen();
    answerConsent(true);
    auto alert = successAlert();
    ASSERT_TRUE(alert);
    // The alert's delegate tells which screen raised it. The cast goes to the delegate base
    // because the two pointers can be compared only as the same type.
    EXPECT_EQ(alert->delegate.lock().get(), static_cast<AppAlertDelegate*>(screen.get()));
    EXPECT_FALSE(other->payment().isPending());
    closeScreen(*other);
    // Paid: the next tap may send again.
    EXPECT_FALSE(screen->payment().isPending());
}

// One screen makes six orders in turn, returning to it from each order page. The address is
// checked both decoded, by its query items, and raw, for the encoding.
TEST_F(RechargeTest, TheGatewayRowOpensTheOrderPageWithEncodedValuesAndAFreshOrderNumber) {
    switches(0, 0, 1);
    BuildSettings::shared().set("h5PayGatewayBase", "http://127.0.0.1:8092/");
    BuildSettings::shared().set("h5OrderAppId", "1234567890123456789");
    BuildSettings::shared().set("h5OrderApiKey", "0123456789abcdef0123456789abcdef");
    // Holds a query of its own: unencoded, its "&" would end the value early and b=2 would become
    // a separate item of the order page's address.
    BuildSettings::shared().set("h5OrderCallbackUrl", "http://127.0.0.1:8092/pay/callbackUrl?a=1&b=2");
    auto screen = openScreen();
    platform::setLogCapture(true);
    struct Case {
        const char* typed;
        const char* fen;
    };
    std::set<std::string> orderNumbers;
    // The amount goes out in whole fen. In binary floating point 0.29 * 100 is slightly below 29,
    // so cutting off the fraction would give 28 where "29" is expected. 100 comes twice to show
    // that an equal amount still gets a new order number.
    for (const Case& c : {Case{"0.53", "53"}, Case{"1.05", "105"}, Case{"0.29", "29"}, Case{"100", "10000"},
                          Case{"100", "10000"}, Case{"0.01", "1"}}) {
        SCOPED_TRACE(c.typed);
        recharge(*screen, c.typed, "网页支付");
        settleSlide();
        auto page = topScreen<QV_webpage_QVVC>();
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->qv_isGotoBack);
        EXPECT_TRUE(page->isSend);
        const std::string prefix = "http://127.0.0.1:8092/business/api/h5Order?";
        // rfind with position 0 can match only at the start, so a result of 0 means that the
        // address begins with the prefix. The base ends in a slash, which must not be doubled.
        ASSERT_EQ(page->url.rfind(prefix, 0), 0u) << page->url;
        const auto url = platform::Url::parse(page->url);
        ASSERT_TRUE(url);
        std::map<std::string, std::string> query;
        for (const auto& [name, value] : url->queryItems()) query[name] = value;
        EXPECT_EQ(query["appId"], "1234567890123456789");
        EXPECT_EQ(query["apiKey"], "0123456789abcdef0123456789abcdef");
        EXPECT_EQ(query["userName"], std::to_string(server().user_id()));
        EXPECT_EQ(query["callbackUrl"], "http://127.0.0.1:8092/pay/callbackUrl?a=1&b=2");
        EXPECT_EQ(query["serialAmount"], c.fen);
        const std::string number = query["tOrderNumber"];
        EXPECT_EQ(number.size(), 32u);
        EXPECT_EQ(number.find_first_not_of("0123456789abcdef"), std::string::npos) << number;
        orderNumbers.insert(number);
        // The callback address's own "&" and "=" are encoded.
        EXPECT_NE(page->url.find("callbackUrl=http%3A%2F%2F127.0.0.1%3A8092%2Fpay%2FcallbackUrl%3Fa%3D1%26b%3D2"),
                  std::string::npos)
            << page->url;
        closeScreen(*page);
    }
    // A set drops duplicates, so six entries for six taps mean that no number was used twice, not
    // even for the two orders of 100.
    EXPECT_EQ(orderNumbers.size(), 6u);
    // The address carries the merchant key: never in the log.
    EXPECT_EQ(platform::capturedLog().find("0123456789abcdef0123456789abcdef"), std::string::npos);
    EXPECT_EQ(platform::capturedLog().find("h5Order"), std::string::npos);
    platform::setLogCapture(false);
    EXPECT_TRUE(http.requestsTo(kSignPath).empty());
}

// The third switch alone shows the bank row too. The amount is handed on as text, so "12.5" must
// not become "12.50", and the bank row asks for no signed order.
TEST_F(RechargeTest, TheBankRowOpensTheBankTransferTopUpWithTheAmountAsTyped) {
    switches(0, 0, 1);
    auto screen = openScreen();
    recharge(*screen, "12.5", "银行转账");
    settleSlide();
    auto bank = topScreen<QV_BankRecharge_QVVC>();
    ASSERT_TRUE(bank);
    EXPECT_EQ(bank->money, "12.5");
    EXPECT_TRUE(http.requestsTo(kSignPath).empty());
    closeScreen(*bank);
}

TEST_F(RechargeTest, SnapshotOfTheScreenWithAllFourRows) {
    switches(1, 1, 1);
    auto screen = openScreen();
    screen->qv_moneyText->setText("12.50");
    // The amount field takes the keyboard when the screen opens, so editing is ended before the
    // picture is taken.
    endEditing();
    auto probe = rendered();
    driver->writeSnapshot();
    // Converting to a null view gives window coordinates, which are those the probe reads.
    const auto button = screen->qv_rechargeButton->convertRectTo(screen->qv_rechargeButton->bounds(), nullptr);
    const auto red = probe.at(platform::Point{button.x() + 6, button.center().y});
    EXPECT_TRUE(PixelProbe::near(red, ZPHouseStyle::kHouseRed, 0.03)) << PixelProbe::describe(red);
    const auto table = screen->qv_zfTable->convertRectTo(screen->qv_zfTable->bounds(), nullptr);
    // The rows are white on the grey page.
    const auto row = probe.at(platform::Point{table.maxX() - 8, table.y() + 30});
    EXPECT_TRUE(PixelProbe::near(row, platform::Color::whiteColor(), 0.02)) << PixelProbe::describe(row);
    const auto page = probe.at(platform::Point{2, table.maxY() + 8});
    // The tolerance is much tighter than the row's 0.02, so that even a very light grey counts as
    // different from white.
    EXPECT_FALSE(PixelProbe::near(page, platform::Color::whiteColor(), 0.005)) << PixelProbe::describe(page);
}

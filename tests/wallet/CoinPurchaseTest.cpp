// The coin purchase and its payment on the window, on the manual clock:
// against the development server in this process (its coin portal's pay
// types and orders in a real SQLite file) the rows of the portal's pay
// types, the order placed and its detail opened while the payment closes
// 0.3 s later; against scripted loopback replies the name mapping with an
// unmatched type, a failed pay-type reply that leaves the configuration's
// rows (whose submit goes nowhere), the coin-count and account checks, the
// order's fields, a refused order and one without "resultCode", and a
// vendor pay result that changes nothing.

#include "WalletScreensTestSupport.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "NoVek_OrderInfo_NVViewController.h"
#include "NotificationCenter.h"
#include "QV_ConfirmPayment_QVViewController.h"
#include "QV_MyOrderList_QVViewController.h"
#include "QV_NewRecharge_QVTableViewCell.h"
#include "QV_NewRecharge_QVViewController.h"
#include "QV_PayTypeModel.h"
#include "QV_VersionManageTool.h"
#include "TextField.h"
#include "WXApiManager.h"
#include "WeChatComponent.h"
#include "ZPServer+Wallet.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;
using Purchase = QV_NewRecharge_QVViewController;
using Payment = QV_ConfirmPayment_QVViewController;
// The scripted server is addressed by paths with a leading slash, while servedCount names the same
// routes without it, so the two spellings are not interchangeable.
constexpr const char* kPayTypesPath = "/portal/index/GetZhxx";
constexpr const char* kOrderPath = "/portal/index/PostCz";

// A purchase test opens the screen, fills the form and submits it, then finds the payment with
// top<Payment>(). By default the requests reach the development server; a test that calls
// scripted() has to queue its replies before the screen opens.
class CoinPurchaseTest : public WalletScreensTest {
protected:
    // These flags shape the rows the configuration gives: Alipay and bank, no WeChat. The portal's
    // own list has all three, so a test can tell from the row names which source filled the table.
    // The base set-up runs first because the server's configuration is changed here.
    void SetUp() override {
        WalletScreensTest::SetUp();
        server().config->aliPayStatus = 1;
        server().config->wechatPayStatus = 0;
        server().config->yunPayStatus = 1;
    }

    // The API on the scripted loopback server from here on.
    void scripted() { server().config->apiUrl = http.url("/config"); }
    // The outer "resultCode" of 1 only says that the call went through. An order reply carries a
    // second "resultCode" inside "data", which is the one the order cases vary.
    static TestReply ok(const json& data) { return TestReply::json(json{{"resultCode", 1}, {"data", data}}.dump()); }
    static TestReply refused(const std::string& message) {
        return TestReply::json(json{{"resultCode", 0}, {"resultMsg", message}}.dump());
    }

    // Returns once the screen has no request left, so the rows are the final ones, whether the
    // pay-type call succeeded or failed. The check inside is an EXPECT because a gtest ASSERT
    // cannot be used in a function that returns a value.
    std::shared_ptr<Purchase> openPurchase() {
        auto screen = std::make_shared<Purchase>();
        screen->init();
        pushAndSettle(screen);
        EXPECT_TRUE(runUntil([&] { return !server().hasRequestsOf(screen); }));
        settle(0.1);
        return screen;
    }
    std::vector<std::string> rowNames(const Purchase& screen) const {
        std::vector<std::string> names;
        for (const auto& row : screen.listArray) names.push_back(row.value("name", ""));
        return names;
    }
    // A row without "zfid" reads as "-", which keeps it apart from a row whose id is an empty
    // string.
    std::vector<std::string> rowIds(const Purchase& screen) const {
        std::vector<std::string> ids;
        for (const auto& row : screen.listArray) ids.push_back(row.value("zfid", "-"));
        return ids;
    }
    // Lays out first so that the cell reflects the current choice of row. The result is null when
    // there is no cell there or it has another class, so callers that look inside it assert first.
    std::shared_ptr<QV_NewRecharge_QVTableViewCell> rowCell(Purchase& screen, int row) {
        driver->layout();
        return std::dynamic_pointer_cast<QV_NewRecharge_QVTableViewCell>(
            screen.listTable->cellForRowAtIndexPath({0, row}));
    }
    // Types into a field through the window, from empty.
    void typeInto(const std::shared_ptr<platform::TextField>& field, const std::string& keys) {
        // An ASSERT in a helper ends the helper, not the test that called it; the test runs on
        // with the failure recorded.
        ASSERT_TRUE(field);
        // The old text is dropped directly, not by keys. Where the total must follow the clearing,
        // the test deletes by keys instead.
        field->setText("");
        ASSERT_TRUE(driver->tap(*field));
        ASSERT_TRUE(driver->typeText(keys));
        driver->layout();
    }
    // Choose a row before calling this: choosing another one empties the account field, and the
    // submit would then stop at the missing account.
    void fill(Purchase& screen, const std::string& count, const std::string& account) {
        typeInto(screen.recMoneyTextField, count);
        typeInto(screen.accountTextField, account);
    }
    // Overlays are cleared before the tap, so what toasted() finds afterwards comes from this
    // submit and not from keys refused while typing.
    void submit(Purchase& screen) {
        shell.overlays.clear();
        ASSERT_TRUE(driver->tap(screen.submitButton));
        settle(0.1);
    }
    bool toasted(const std::string& t) const {
        return std::find(shell.overlays.begin(), shell.overlays.end(), t) != shell.overlays.end();
    }
};

// ---- the pay types ------------------------------------------------------------------------------

TEST_F(CoinPurchaseTest, PayTypeNamesGiveRowsByTheirFirstMatch) {
    // The names are matched by what they contain, and Alipay wins over WeChat: "支付宝或微信" holds both
    // words and gets the Alipay icon, while "企业微信转账" matches on the two characters in its middle.
    struct Case {
        const char* zfmc;
        const char* icon; // nullptr: no row
    } cases[] = {
        {"支付宝", Purchase::kAlipayIcon},       {"支付宝扫码付", Purchase::kAlipayIcon},
        {"企业微信转账", Purchase::kWeChatIcon}, {"银行卡", Purchase::kBankIcon},
        {"支付宝或微信", Purchase::kAlipayIcon}, {"其他", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto row = Purchase::rowOfPayType({"7", c.zfmc});
        // The null icon has to be handled before the comparisons below, since comparing a
        // std::string with a null C string is undefined.
        if (!c.icon) {
            EXPECT_FALSE(row) << c.zfmc;
            continue;
        }
        ASSERT_TRUE(row) << c.zfmc;
        EXPECT_EQ(row->value("icon", ""), c.icon) << c.zfmc;
        EXPECT_EQ(row->value("zfid", ""), "7") << c.zfmc;
    }
    // Numbers come as text.
    const auto model = QV_PayTypeModel::fromJson({{"zfid", 3}, {"zfmc", "银行卡"}});
    EXPECT_EQ(model.zfid, "3");
    // The bare number 1 is skipped as it is no object, while the object without "zfmc" still
    // counts, which leaves one entry.
    EXPECT_EQ(QV_PayTypeModel::listFromArray(json::array({1, {{"zfid", "2"}}})).size(), 1u);
}

// The WeChat row is the telling one: its flag is off in the configuration, so it can only have
// come from the portal's reply.
TEST_F(CoinPurchaseTest, TheStacksPayTypesReplaceTheConfigurationsRows) {
    auto screen = openPurchase();
    EXPECT_EQ(servedCount("portal/index/GetZhxx"), 1u);
    EXPECT_EQ(rowNames(*screen), (std::vector<std::string>{text("ZPRecharge_Alipay"), text("ZPRecharge_WeChat"),
                                                           text("ZPRecharge_Bank")}));
    EXPECT_EQ(rowIds(*screen), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(screen->checkIndex, 0);
}

TEST_F(CoinPurchaseTest, AnUnmatchedPayTypeGetsNoRowAndTheOthersSubmitTheirOwn) {
    scripted();
    // Queued before the screen opens, because opening it sends the request. One id is text and the
    // other a number, so both forms pass through the parsing.
    http.reply("POST", kPayTypesPath,
               ok(json::array({{{"zfid", "8"}, {"zfmc", "其他"}}, {{"zfid", 9}, {"zfmc", "银行转账"}}})));
    auto screen = openPurchase();
    EXPECT_EQ(rowNames(*screen), std::vector<std::string>{text("ZPRecharge_Bank")});
    fill(*screen, "12", "6222 0000");
    submit(*screen);
    auto payment = top<Payment>();
    ASSERT_TRUE(payment);
    // The bank row is first in the table but second in the reply. An index into the unfiltered
    // reply would submit "8" here, so the id has to come from the row itself.
    EXPECT_EQ(payment->zfid, "9");
    EXPECT_EQ(payment->pay_money, "12");
    EXPECT_EQ(payment->accountNumber, "6222 0000") << "the account with its inner spaces";
    EXPECT_EQ(payment->paymentType, 0);
}

TEST_F(CoinPurchaseTest, AFailedPayTypeReplyKeepsTheConfigurationsRowsWhichSubmitNothing) {
    scripted();
    http.reply("POST", kPayTypesPath, refused("busy"));
    auto screen = openPurchase();
    // Alipay and bank are exactly the flags set to 1 in SetUp, and the "-" ids below show that
    // such rows carry no pay type.
    EXPECT_EQ(rowNames(*screen), (std::vector<std::string>{text("ZPRecharge_Alipay"), text("ZPRecharge_Bank")}));
    EXPECT_EQ(rowIds(*screen), (std::vector<std::string>{"-", "-"}));
    fill(*screen, "100", "ann@example.com");
    submit(*screen);
    EXPECT_EQ(top<Purchase>(), screen) << "no row carries a pay type";
    // The form is filled in correctly and submit() emptied the overlays, so this shows that the
    // missing pay type stops the submit without any message.
    EXPECT_TRUE(shell.overlays.empty());
}

// ---- the form -----------------------------------------------------------------------------------

TEST_F(CoinPurchaseTest, TheCoinCountIsAWholeNumberFromOneToTenThousand) {
    struct Case {
        const char* typed;
        bool passes;
        const char* payLabel;
    } cases[] = {
        {"1", true, "￥1"},    {"10000", true, "￥10000"}, {"0", false, "￥0.00"}, {"0.5", false, "￥0.00"},
        {"10001", false, "￥0.00"}, {"abc", false, "￥0.00"}, {"", false, "￥0.00"},
    };
    // Here whole strings go straight to the static functions. "0.5" fails as a text, although
    // typing the same keys into the field further down leaves a valid "5".
    for (const auto& c : cases) {
        EXPECT_EQ(Purchase::coinCountOfText(c.typed).has_value(), c.passes) << c.typed;
        EXPECT_EQ(Purchase::payLabelText(c.typed), c.payLabel) << c.typed;
    }
    // Through the window the field takes only such a count: a refused key
    // says what the field takes, and the total follows what stays.
    struct Typed {
        // Each key is judged by the text it would produce. For "0.5" the 0 and the point are
        // refused and the 5 stays; for "1e3" the e is refused, leaving "13"; for "10001" the last
        // key would exceed 10000, so "1000" stays. The flag is true when at least one key was
        // refused.
        const char* keys;
        const char* field;
        bool refused;
    } typed[] = {
        {"1", "1", false},   {"10000", "10000", false}, {"0", "", true},     {"0.5", "5", true},
        {"10001", "1000", true}, {"99999", "9999", true}, {"1e3", "13", true}, {"abc", "", true},
        {"", "", false},
    };
    auto screen = openPurchase();
    for (const auto& c : typed) {
        SCOPED_TRACE(c.keys);
        // Cleared by keys, as a person clears it, so the total follows.
        ASSERT_TRUE(driver->tap(*screen->recMoneyTextField));
        // The field holds ASCII digits at most, so its size in bytes equals the number of
        // deletions needed. In the first round it is empty and the count is 0.
        ASSERT_TRUE(driver->deleteBackward(int(screen->recMoneyTextField->text().size())));
        // Cleared after the deletions, so the toast checked below can only stem from the keys
        // typed next.
        shell.overlays.clear();
        ASSERT_TRUE(driver->typeText(c.keys));
        driver->layout();
        EXPECT_EQ(screen->recMoneyTextField->text(), c.field);
        EXPECT_EQ(toasted(text("ZPCoin_CountPlaceholder")), c.refused);
        EXPECT_EQ(screen->pMoneyLabel->text(), Purchase::payLabelText(c.field));
        typeInto(screen->accountTextField, "ann");
        submit(*screen);
        // An empty field must stop at the count check although an account is filled in; any other
        // remainder must arrive on the payment exactly as it stands in the field.
        if (*c.field) {
            ASSERT_TRUE(top<Payment>());
            EXPECT_EQ(top<Payment>()->pay_money, c.field);
            // Leaves the payment so that the next round starts on the same purchase screen again.
            top<Payment>()->actionQuit();
            settle();
        } else {
            EXPECT_EQ(top<Purchase>(), screen);
            EXPECT_TRUE(toasted(text("ZPCoin_EnterCount")));
        }
    }
}

TEST_F(CoinPurchaseTest, TheAccountFieldSitsInTheChosenRowAndComesBackEmpty) {
    auto screen = openPurchase();
    auto first = rowCell(*screen, 0);
    ASSERT_TRUE(first && first->accountPanel);
    // The chosen row is taller because it has to hold the account panel; the other rows keep the
    // plain height and have no panel.
    EXPECT_DOUBLE_EQ(first->frame().height(), QV_NewRecharge_QVTableViewCell::kChosenRowHeight);
    EXPECT_DOUBLE_EQ(rowCell(*screen, 1)->frame().height(), QV_NewRecharge_QVTableViewCell::kRowHeight);
    EXPECT_FALSE(rowCell(*screen, 1)->accountPanel);
    EXPECT_TRUE(screen->accountTextField->isDescendantOf(*first->accountPanel));

    // Spaces only are no account.
    fill(*screen, "100", "   ");
    // The count of 100 is valid, so the account is the one check left that can refuse this form.
    submit(*screen);
    EXPECT_TRUE(toasted(text("ZPCoin_EnterAccount")));
    EXPECT_EQ(top<Purchase>(), screen);

    // Another row takes the field, empty again.
    typeInto(screen->accountTextField, "ann");
    ASSERT_TRUE(driver->tap(*rowCell(*screen, 2)));
    settle(0.1);
    EXPECT_EQ(screen->checkIndex, 2);
    auto third = rowCell(*screen, 2);
    ASSERT_TRUE(third && third->accountPanel);
    // The same text field object has moved into the third row's panel; there is one field for the
    // whole table, and its tag below follows the chosen row.
    EXPECT_TRUE(screen->accountTextField->isDescendantOf(*third->accountPanel));
    EXPECT_EQ(screen->accountTextField->text(), "");
    EXPECT_EQ(screen->accountTextField->tag(), 2);
    EXPECT_FALSE(rowCell(*screen, 0)->accountPanel);
    EXPECT_DOUBLE_EQ(rowCell(*screen, 2)->frame().height(), QV_NewRecharge_QVTableViewCell::kChosenRowHeight);

    // The chosen row's check is the blue disc, the others' the grey ring.
    const platform::Color chosen = centreColour(*rowCell(*screen, 2)->checkImageView);
    EXPECT_GT(chosen.blue, 0.8);
    EXPECT_LT(chosen.red, 0.3);
    const platform::Color other = centreColour(*rowCell(*screen, 0)->checkImageView);
    EXPECT_GT(other.red, 0.9) << "the ring's empty middle";

    typeInto(screen->accountTextField, "6222");
    driver->writeSnapshot("coin-purchase");
}

TEST_F(CoinPurchaseTest, TheOrdersButtonOpensTheCoinOrders) {
    auto screen = openPurchase();
    ASSERT_TRUE(driver->tap(screen->myOrdersButton));
    settle();
    EXPECT_TRUE(top<QV_MyOrderList_QVViewController>());
}

// ---- the payment --------------------------------------------------------------------------------

TEST_F(CoinPurchaseTest, APlacedOrderOpensTheDetailAndThePaymentClosesAMomentLater) {
    auto screen = openPurchase();
    // Chosen before the form is filled, since a change of row empties the account.
    ASSERT_TRUE(driver->tap(*rowCell(*screen, 2)));
    settle(0.1);
    fill(*screen, "100", "Ann Lee");
    submit(*screen);
    auto payment = top<Payment>();
    ASSERT_TRUE(payment);
    settle();
    // One coin costs one yuan, so 100 coins show as ￥100.
    EXPECT_EQ(payment->valueLabels.at(0)->text(), "100 QU币");
    EXPECT_EQ(payment->valueLabels.at(1)->text(), "￥100");
    EXPECT_EQ(payment->kindName->text(), text("ZPCoin_KindBank"));
    driver->writeSnapshot("coin-payment");

    ASSERT_TRUE(driver->tap(payment->rechargeButton));
    // Stops as soon as the detail is on top. Settling further at this point could run past the
    // close delay, and the payment would already be gone when the next check looks for it below
    // the detail.
    ASSERT_TRUE(runUntil([&] { return top<NoVek_OrderInfo_NVViewController>() != nullptr; }));
    EXPECT_EQ(servedCount("portal/index/PostCz"), 1u);
    const auto& stack = navigation->subViews();
    EXPECT_NE(std::find(stack.begin(), stack.end(), payment), stack.end()) << "still below the detail";
    // The extra 0.1 s takes the manual clock just past the delay, so the timed close has run.
    settle(Payment::kCloseDelay + 0.1);
    const auto& after = navigation->subViews();
    EXPECT_EQ(std::find(after.begin(), after.end(), payment), after.end());
    EXPECT_TRUE(top<NoVek_OrderInfo_NVViewController>());

    // The stack holds the order as the open one.
    auto caller = makeCaller();
    // Asks the server anew instead of reading the screen, which shows that the order was stored.
    // Its "types" is the portal's own name for the pay type.
    server().wallet().paySystem_getOrderWithToView(caller);
    const auto open = waitFor(caller);
    ASSERT_EQ(open.kind, "success") << open.dict.dump();
    EXPECT_EQ(open.dict.value("money", ""), "100");
    EXPECT_EQ(open.dict.value("types", ""), "银行卡");
}

TEST_F(CoinPurchaseTest, TheOrderCarriesMoneyPayTypeAndAccountAndOnlyResultCodeOnePlacesIt) {
    scripted();
    http.reply("POST", kPayTypesPath, ok(json::array({{{"zfid", "2"}, {"zfmc", "微信支付"}}})));
    auto screen = openPurchase();
    fill(*screen, "30", "wx 01");
    submit(*screen);
    auto payment = top<Payment>();
    ASSERT_TRUE(payment);
    settle();
    EXPECT_EQ(payment->kindName->text(), text("ZPCoin_KindWeChat"));

    // Every reply is a success on the outside; the inner code decides. A 0, no code at all and the
    // text "2" all count as refused, and each shows its own message.
    struct Case {
        json data;
        const char* toast;
    } cases[] = {
        {{{"resultCode", 0}, {"resultMsg", "no acceptor"}}, "no acceptor"},
        {{{"resultMsg", "no code"}}, "no code"},
        {{{"resultCode", "2"}, {"resultMsg", "later"}}, "later"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast);
        http.reply("POST", kOrderPath, ok(c.data));
        shell.overlays.clear();
        // Counted before each tap because the server's record grows over the rounds; each tap must
        // add exactly one order request.
        const size_t before = http.requestsTo(kOrderPath).size();
        ASSERT_TRUE(driver->tap(payment->rechargeButton));
        ASSERT_TRUE(runUntil([&] { return !server().hasRequestsOf(payment); }));
        // Longer than the 0.3 s close delay, so a payment that wrongly took the order as placed
        // would have left the top by now.
        settle(0.5);
        ASSERT_EQ(http.requestsTo(kOrderPath).size(), before + 1);
        EXPECT_TRUE(toasted(c.toast));
        EXPECT_EQ(top<Payment>(), payment);
    }
    // The payment screen stays the same through all three refusals, so the last request also shows
    // that a refusal does not disturb the order's fields.
    const auto sent = http.requestsTo(kOrderPath).back();
    EXPECT_EQ(sent.formValue("money"), "30");
    EXPECT_EQ(sent.formValue("zfid"), "2");
    EXPECT_EQ(sent.formValue("zfzh"), "wx 01");
    EXPECT_EQ(sent.formValue("accessToken"), account.token);
}

TEST_F(CoinPurchaseTest, AVendorPayResultChangesNothingOnThePayment) {
    auto screen = openPurchase();
    fill(*screen, "5", "ann");
    submit(*screen);
    auto payment = top<Payment>();
    ASSERT_TRUE(payment);
    settle();
    // Alerts and served requests are compared with their counts from before the results, as
    // opening the screens has already made some requests.
    const size_t alerts = driver->alerts().size();
    const auto servedBefore = served().size();
    for (int code : {0, -2, -1}) {
        auto response = std::make_shared<platform::WeChatPayResponse>();
        response->errorCode = code;
        platform::post(WXApiManager::kWxPayFinishNotification, std::shared_ptr<platform::WeChatResponse>(response));
    }
    // Gives any delayed reaction, such as a timed close or a follow-up request, time to show
    // before the checks.
    settle(1.5);
    EXPECT_EQ(driver->alerts().size(), alerts);
    EXPECT_TRUE(shell.alerts.empty());
    EXPECT_TRUE(shell.overlays.empty());
    EXPECT_TRUE(shell.toasts.empty());
    EXPECT_EQ(served().size(), servedBefore) << "no balance asked";
    EXPECT_EQ(top<Payment>(), payment);
}

} // namespace

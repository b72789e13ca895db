// The bank-transfer top-up on the real window against scripted loopback
// replies, on the manual clock: the bound cards and their tails, the
// no-card toast and the add-card pop-up a second later, the pop-up's
// checks, a binding that places the one order (a later binding places
// nothing), the ten-minute countdown and its expiry alert, the operator's
// accounts in tabs with copy buttons, a refused order, a card's deletion,
// and the credit notice (98) that closes the screen only while the order
// runs.

#include "TransferTestSupport.h"
#include "WalletScreensTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "Pasteboard.h"
#include "QV_AddBankCard_QVView.h"
#include "QV_BankRechargeCells.h"
#include "QV_BankRecharge_QVVC.h"
#include "QV_ZPMessageObject.h"
#include "Screen.h"
#include "TestRun.h"
#include "TextField.h"
#include "ZPSessionNotifications.h"

#include <algorithm>
#include <vector>

namespace {

using BankScreen = QV_BankRecharge_QVVC;

// The same constants script the replies in SetUp and count the traffic in posted(), so a changed
// path moves both sides of a test together.
constexpr const char* kBankCardsPath = "/bank/getBankInfoByUserId";
constexpr const char* kBankBindPath = "/bank/userBindBandInfo";
constexpr const char* kBankDeletePath = "/bank/delBankInfoById";
constexpr const char* kBankMethodsPath = "/pay/getPayMethod";
constexpr const char* kBankOrderPath = "/pay/getOrderDetails";

// The id goes in under both bankId and id with one value, so the deletion test's "b1" holds
// whichever of the two keys is read.
nlohmann::json bankTopUpCard(const std::string& bank, const std::string& number, const std::string& holder,
                             const std::string& bankId) {
    return {{"bankName", bank}, {"bankNumber", number}, {"bankUserName", holder}, {"bankId", bankId}, {"id", bankId}};
}

// SetUp scripts the case of a user with no card, two operator accounts, and a server that accepts
// bindings and orders. A test changes a reply by scripting the same path again, and has to do so
// before the step that sends the request. For the card list, that usually means before open().
class BankTopUpTest : public TransferScreensTest {
protected:
    void SetUp() override {
        TransferScreensTest::SetUp();
        // Toasts are recorded in the order they come. The clock time of the latest one is kept
        // too, because the first test measures the pop-up's delay from it.
        AppDelegateHooks::shared().showMessageOverlay = [this](const std::string& text, double) {
            toasts.push_back(text);
            lastToastAt = clock->monotonicNow();
        };
        // With no card by default, a plain open() ends in the add-card toast and pop-up. Tests
        // that want an order at once call serveCards() with a card before opening.
        serveCards(Json::array());
        // The two accounts differ in bank, holder, number and branch, so a detail row left over
        // from the other tab would show up in a comparison.
        http.reply("POST", kBankMethodsPath,
                   ok(Json::array({
                       {{"id", "1"}, {"bankName", "工商银行"}, {"accountName", "运营甲"}, {"bankNumber", "6222000011112222"},
                        {"accountAddr", "北京分行"}, {"payType", "3"}, {"name", "icbc"}, {"status", "1"}},
                       {{"id", "2"}, {"bankName", "建设银行"}, {"accountName", "运营乙"}, {"bankNumber", "6217000033334444"},
                        {"accountAddr", "上海分行"}, {"payType", "3"}, {"name", "ccb"}, {"status", "1"}},
                   })));
        // A resultCode of 1 starts the order and its countdown. The refusal test scripts 0 in the
        // same place.
        http.reply("POST", kBankOrderPath, ok({{"resultCode", 1}, {"orderId", "o-1"}}));
        http.reply("POST", kBankBindPath, ok({{"code", 1}, {"msg", "ok"}}));
        http.reply("POST", kBankDeletePath, ok(Json::object()));
    }

    void serveCards(const Json& cards) { http.reply("POST", kBankCardsPath, ok({{"pageData", cards}})); }

    // The amount is set before the push because a user with a bound card gets the order placed
    // during opening, without a tap.
    std::shared_ptr<BankScreen> open(const std::string& money = "100.50") {
        auto screen = std::make_shared<BankScreen>();
        screen->money = money;
        return pushMoneyScreen(screen);
    }
    // The count runs from the start of the test and is not reset by toasts.clear(), so expected
    // numbers add up over the whole test.
    size_t posted(const char* path) const { return http.requestsTo(path).size(); }
    bool toasted(const std::string& text) const { return std::count(toasts.begin(), toasts.end(), text) > 0; }
    bool onStack(const std::shared_ptr<BankScreen>& screen) const {
        const auto& stack = AppDelegate::shared().navigation->viewControllers();
        return std::find(stack.begin(), stack.end(), screen) != stack.end();
    }
    // An empty result means either that there is no countdown cell or that its label is blank.
    // Both count as no countdown running.
    std::string timeShown(BankScreen& screen) const {
        return screen.rechargeTimeCell ? screen.rechargeTimeCell->timeLabel->text() : std::string();
    }
    // Layout runs first so that a reload made by the step before is reflected in the cell handed
    // back.
    std::shared_ptr<platform::TableViewCell> row(BankScreen& screen, int section, int index) {
        driver->layout();
        return screen.tableView->cellForRowAtIndexPath(platform::IndexPath{section, index});
    }
    // A missing row, or one of another class, gives "(no row)", so a failed comparison can be told
    // from a card with an empty title.
    std::string cardRowTitle(BankScreen& screen, int index) {
        auto cell = std::dynamic_pointer_cast<QV_PayCard_QVCell>(row(screen, BankScreen::kSectionPayCards, index));
        return cell ? cell->titleLabel->text() : std::string("(no row)");
    }
    // Fills the pop-up's two fields and taps submit.
    void submitCard(BankScreen& screen, const std::string& name, const std::string& number) {
        // The pop-up must already be open. A failed ASSERT leaves only this helper, not the test
        // that called it, so the caller's next checks still run.
        ASSERT_TRUE(screen.addBankView);
        // After a refused binding the pop-up keeps its texts. Clearing both fields first keeps one
        // case's input from running into the next, and lets an empty argument really mean an empty
        // field.
        screen.addBankView->namePopView->inputTF->setText("");
        screen.addBankView->cardNumPopView->inputTF->setText("");
        if (!name.empty()) typeInto(screen.addBankView->namePopView->inputTF, name);
        if (!number.empty()) typeInto(screen.addBankView->cardNumPopView->inputTF, number);
        ASSERT_TRUE(driver->tap(screen.addBankView->submitBtn));
        driver->settle();
    }
    // Whether a blocking overlay is up over the screen's view.
    bool overlayShown(BankScreen& screen) const {
        // Overlays elsewhere in the window are left out by comparing the superview with this
        // screen's view, and a hidden one counts as gone.
        const auto huds = driver->findAllByClass("ProgressHud");
        return std::any_of(huds.begin(), huds.end(),
                           [&](const auto& hud) { return hud->superview() == screen.view() && !hud->isHidden(); });
    }
    // Sends the payment account's top-up notice as the session does.
    void notice(const std::string& content) {
        // Only the content varies between calls. The type and sender stay fixed, so a notice that
        // is ignored is ignored for its content or for the state of the order.
        auto msg = std::make_shared<QV_ZPMessageObject>();
        msg->type = 98;
        msg->fromUserId = "1100";
        msg->content = content;
        platform::post(zpsession::kBankCardNotification, msg);
        driver->settle();
        // The clock moves on 0.6 seconds so that anything the notice starts within that time has
        // happened before the caller checks that nothing did. This also uses up 0.6 seconds of a
        // running countdown.
        advance(0.6);
        driver->settle();
    }

    // Tests clear this list before a step and then compare the whole of it, which checks that
    // exactly one toast came as well as its words.
    std::vector<std::string> toasts;
    double lastToastAt = 0;
};

} // namespace

ZPCHAT_TEST_TIME_LIMIT("BankTopUpTest", 90);

TEST_F(BankTopUpTest, WithoutACardTheToastComesThenThePopUpAndTheFirstBindingPlacesTheOneOrder) {
    auto screen = open();
    EXPECT_TRUE(toasted("请先添加银行卡"));
    // The flag stays true while the screen still owes its order and turns false once the order is
    // placed. That is how a later binding can leave the order count alone.
    EXPECT_TRUE(screen->isNeedRecharge);
    EXPECT_EQ(posted(kBankOrderPath), 0u);
    EXPECT_EQ(screen->rechargeTimeCell->promptLabel->text(), "请先添加银行卡");
    EXPECT_EQ(timeShown(*screen), "");
    // The pop-up a second after the toast on the clock, not before.
    const double sinceToast = clock->monotonicNow() - lastToastAt;
    // This guards the next step: had opening used up more than 0.9 seconds, the wait to 0.95 would
    // be almost nothing or negative. If opening took 0.3, for example, the next advance is 0.65,
    // and the one after it ends at 1.05.
    ASSERT_LT(sinceToast, 0.9);
    advance(0.95 - sinceToast);
    driver->settle();
    EXPECT_FALSE(screen->addBankView);
    // Past the second by more than the clock's rounding of the steps above.
    advance(0.1);
    driver->settle();
    driver->layout();
    ASSERT_TRUE(screen->addBankView);
    // The pop-up belongs to the screen's own view and fills its bounds, so it covers this screen
    // and goes with it.
    EXPECT_EQ(screen->addBankView->superview().get(), screen->view().get());
    EXPECT_EQ(screen->addBankView->frame(), screen->view()->bounds());
    EXPECT_TRUE(driver->findByText("添加银行卡"));
    driver->writeSnapshot("popup");

    // The pop-up's checks: the name first, then the number; spaces pass.
    struct Check {
        const char* name;
        const char* number;
        const char* toast;
    };
    for (const Check& c : {Check{"", "", "请输入账户名字"}, Check{"", "6225", "请输入账户名字"},
                           Check{"张三", "", "请输入银行卡号"}}) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.number);
        toasts.clear();
        submitCard(*screen, c.name, c.number);
        EXPECT_EQ(toasts, std::vector<std::string>{c.toast});
        // These checks are made on the device, so a blank field costs no request.
        EXPECT_EQ(posted(kBankBindPath), 0u);
    }

    // A refused binding shows the server's words (or "添加失败"); the pop-up
    // stays with what was typed, and no order goes out.
    struct Refusal {
        TestReply reply;
        const char* toast;
    };
    // The three replies fix where the words are looked for: msg inside data wins over the outer
    // msg, the outer one is used when data has none, and with neither the fixed text "添加失败"
    // appears.
    for (const Refusal& r : {Refusal{ok({{"code", 0}, {"msg", "卡号有误"}}), "卡号有误"},
                             Refusal{ok({{"code", 0}}), "添加失败"},
                             Refusal{ok({{"code", 0}, {"data", {{"msg", "已绑定"}}}, {"msg", "x"}}), "已绑定"}}) {
        SCOPED_TRACE(r.toast);
        http.reply("POST", kBankBindPath, r.reply);
        toasts.clear();
        // Earlier passes have already posted to this path, so each pass compares with its own
        // starting count.
        const size_t before = posted(kBankBindPath);
        submitCard(*screen, "  ", "6225880012345678");
        ASSERT_TRUE(answeredAll(screen));
        EXPECT_EQ(posted(kBankBindPath), before + 1) << "a name of spaces passes";
        EXPECT_EQ(toasts, std::vector<std::string>{r.toast});
        ASSERT_TRUE(screen->addBankView);
        EXPECT_TRUE(screen->addBankView->superview());
        EXPECT_EQ(screen->addBankView->cardNumPopView->inputTF->text(), "6225880012345678");
        EXPECT_FALSE(overlayShown(*screen)) << "the binding's overlay is gone";
    }
    // A server refusal shows the server's message through the API client.
    http.reply("POST", kBankBindPath, refused("系统繁忙"));
    // Here the reply itself is a refusal, unlike the accepted replies with code 0 above. Its
    // message comes through the API client and is therefore looked up with said(), not in the
    // exact toast list.
    submitCard(*screen, "张三", "6225880012345678");
    ASSERT_TRUE(answeredAll(screen));
    EXPECT_TRUE(said("系统繁忙"));
    EXPECT_FALSE(overlayShown(*screen)) << "the binding's overlay is gone";
    ASSERT_TRUE(screen->addBankView);
    // Three seconds on, no delayed order has followed any of the refusals.
    advance(3);
    driver->settle();
    EXPECT_EQ(posted(kBankOrderPath), 0u);

    // The binding: the texts as typed, signed by the screen's secret; the
    // pop-up goes, the cards come again, and the order is placed at once.
    http.reply("POST", kBankBindPath, ok({{"code", 1}}));
    // The new list has to be scripted before the submit, because a successful binding fetches the
    // cards again straight away and that answer is what releases the order.
    serveCards(Json::array({bankTopUpCard("招商银行", "6225880012345678", "张三", "b1")}));
    toasts.clear();
    submitCard(*screen, " 张三", "6225880012345678");
    ASSERT_TRUE(answeredAll(screen));
    // Five posts so far: three refusals with code 0, one server refusal, and this success. The
    // checks on empty fields sent none.
    ASSERT_EQ(posted(kBankBindPath), 5u);
    const auto bind = http.requestsTo(kBankBindPath).back();
    // The leading space arrives as typed, so the name is not trimmed on the way.
    EXPECT_EQ(bind.formValue("realName"), " 张三");
    EXPECT_EQ(bind.formValue("cardNum"), "6225880012345678");
    EXPECT_FALSE(bind.formValue("secret").empty());
    EXPECT_FALSE(bind.formValue("time").empty());
    EXPECT_TRUE(toasted("添加成功"));
    EXPECT_FALSE(screen->addBankView);
    EXPECT_FALSE(driver->findByText("添加银行卡"));
    ASSERT_EQ(posted(kBankOrderPath), 1u);
    EXPECT_EQ(http.requestsTo(kBankOrderPath)[0].formValue("serialAmount"), "100.50");
    EXPECT_FALSE(screen->isNeedRecharge);
    // The tail leaves out the first nine characters: "6225880012345678" loses "622588001" and
    // shows "2345678".
    EXPECT_EQ(cardRowTitle(*screen, 1), "招商银行(尾号2345678)");
    EXPECT_EQ(screen->rechargeTimeCell->promptLabel->text(), "请在10分钟内完成转账");
    // The manual clock stands still between advances, so the full ten minutes can be compared
    // exactly.
    EXPECT_EQ(timeShown(*screen), "10:00");
    auto alert = driver->topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "订单添加成功");
    EXPECT_EQ(alert->message(), "订单已添加成功，请您线下及时完成打款，核对无误后，我们将为你账户添加额度。");
    ASSERT_TRUE(driver->answerAlert("确定"));
    EXPECT_TRUE(onStack(screen)) << "the order alert only closes itself";

    // A second card from the header row places nothing; the countdown runs on.
    advance(5);
    driver->settle();
    // The header row reopens the pop-up at the user's wish, without the toast and the wait of the
    // first time.
    ASSERT_TRUE(driver->tap(row(*screen, BankScreen::kSectionPayCards, 0)));
    driver->settle();
    serveCards(Json::array({bankTopUpCard("招商银行", "6225880012345678", "张三", "b1"),
                            bankTopUpCard("农业银行", "123456789", "张三", "b2")}));
    submitCard(*screen, "张三", "123456789");
    ASSERT_TRUE(answeredAll(screen));
    EXPECT_EQ(posted(kBankBindPath), 6u);
    EXPECT_EQ(posted(kBankOrderPath), 1u) << "one order per screen";
    // Ten minutes less the five seconds advanced above. A countdown restarted by the second
    // binding would show "10:00" again.
    EXPECT_EQ(timeShown(*screen), "09:55");
    EXPECT_EQ(cardRowTitle(*screen, 2), "农业银行(尾号123456789)") << "a short number shows whole";
}

TEST_F(BankTopUpTest, BoundCardsPlaceTheOrderAtOnceAndTheCountdownRunsToItsExpiryAlert) {
    // The numbers have sixteen, nine and ten characters, to cover a long tail, a number too short
    // to cut, and the shortest one that is cut, which leaves the single digit "0".
    serveCards(Json::array({bankTopUpCard("招商银行", "6225880012345678", "张三", "b1"),
                            bankTopUpCard("农业银行", "123456789", "李四", "b2"),
                            bankTopUpCard("中国银行", "1234567890", "王五", "b3")}));
    auto screen = open("8.");
    ASSERT_EQ(posted(kBankOrderPath), 1u) << "no tap needed";
    EXPECT_EQ(http.requestsTo(kBankOrderPath)[0].formValue("serialAmount"), "8.") << "the amount as typed";
    EXPECT_FALSE(toasted("请先添加银行卡"));
    // The order's alert is answered now so that the later check for no alert speaks only of the
    // expiry.
    ASSERT_TRUE(driver->answerAlert("确定"));

    // Card rows: tails from the tenth character, the holder on the button.
    struct Row {
        int index;
        const char* title;
        const char* button;
    };
    for (const Row& r : {Row{0, "付款银行卡", "添加"}, Row{1, "招商银行(尾号2345678)", "张三(已绑定)"},
                         Row{2, "农业银行(尾号123456789)", "李四(已绑定)"}, Row{3, "中国银行(尾号0)", "王五(已绑定)"}}) {
        auto cell = std::dynamic_pointer_cast<QV_PayCard_QVCell>(row(*screen, BankScreen::kSectionPayCards, r.index));
        ASSERT_TRUE(cell) << r.index;
        EXPECT_EQ(cell->titleLabel->text(), r.title);
        EXPECT_EQ(cell->addBtnTitle(), r.button);
        // Row 0 is the header, so the card at position n of the list sits in row n + 1.
        EXPECT_EQ(cell->type(), r.index == 0 ? QV_PayCard_QVCell::kTypeHeader : QV_PayCard_QVCell::kTypeCard);
    }

    // The countdown on the clock: 10:00, 09:59 a second on, 00:00 and the
    // expiry alert at ten minutes, whose button closes the screen.
    EXPECT_EQ(timeShown(*screen), "10:00");
    advance(1);
    driver->settle();
    EXPECT_EQ(timeShown(*screen), "09:59");
    // A reload may set up the time row again, so the remaining time must come from the running
    // order and not start over with the cell.
    screen->tableView->reloadData();
    driver->layout();
    EXPECT_EQ(timeShown(*screen), "09:59") << "a reload keeps the countdown";
    // 1 + 538 = 539 seconds have passed, which leaves 61, shown as "01:01". Another 60 leave
    // "00:01", and one more reaches 600 and the expiry.
    advance(538);
    driver->settle();
    EXPECT_EQ(timeShown(*screen), "01:01");
    advance(60);
    driver->settle();
    EXPECT_EQ(timeShown(*screen), "00:01");
    EXPECT_FALSE(driver->topAlert());
    driver->writeSnapshot("counting");
    advance(1);
    driver->settle();
    EXPECT_EQ(timeShown(*screen), "00:00");
    auto alert = driver->topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "此订单已过期，如果您未付款请重新下单后支付！");
    advance(5);
    driver->settle();
    EXPECT_EQ(timeShown(*screen), "00:00") << "the timer stopped";
    ASSERT_TRUE(driver->answerAlert("确定"));
    // Closing slides the screen away, so the stack is checked only once that has finished.
    settleSlide();
    EXPECT_FALSE(onStack(screen));
}

TEST_F(BankTopUpTest, TheCreditNoticeClosesTheScreenOnlyWhileItsOrderRuns) {
    // Before any order: no card yet, the notice leaves the screen open.
    auto waiting = open();
    notice(R"({"payStatus":1})");
    EXPECT_FALSE(driver->topAlert());
    EXPECT_TRUE(onStack(waiting));
    // Each screen is closed before the next one opens, so a notice meets one top-up screen at a
    // time.
    closeScreen(*waiting);

    // A refused order: "充值失败", no countdown, the notice changes nothing.
    serveCards(Json::array({bankTopUpCard("招商银行", "6225880012345678", "张三", "b1")}));
    // The request itself succeeds and the refusal lies in resultCode, so it is the screen that has
    // to notice it.
    http.reply("POST", kBankOrderPath, ok({{"resultCode", 0}}));
    toasts.clear();
    auto refused = open();
    EXPECT_EQ(toasts, std::vector<std::string>{"充值失败"});
    EXPECT_EQ(timeShown(*refused), "");
    // This state decides what a notice does: with no order running, even payStatus 1 brings no
    // alert.
    EXPECT_FALSE(refused->isOrderRunning());
    notice(R"({"payStatus":1})");
    EXPECT_FALSE(driver->topAlert());
    closeScreen(*refused);

    // A running order: other contents are ignored; payStatus 1 brings the
    // alert whose button closes the screen.
    http.reply("POST", kBankOrderPath, ok({{"resultCode", 1}}));
    auto running = open();
    ASSERT_TRUE(driver->answerAlert("确定"));
    // The contents cover a wrong value, text that is not JSON, an empty string, a value of the
    // wrong type and an array in place of an object. Five notices move the clock by about three
    // seconds, far from the expiry, so the order is still running when the valid one comes.
    for (const char* content : {R"({"payStatus":0})", "not json", "", R"({"payStatus":"x"})", "[1]"}) {
        SCOPED_TRACE(content);
        notice(content);
        EXPECT_FALSE(driver->topAlert());
        EXPECT_TRUE(onStack(running));
    }
    // The extra amount field does no harm; payStatus decides.
    notice(R"({"payStatus":1,"amount":"100.50"})");
    auto alert = driver->topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "充值成功！");
    EXPECT_EQ(alert->buttonTitles().size(), 1u);
    ASSERT_TRUE(driver->answerAlert(size_t{0}));
    settleSlide();
    EXPECT_FALSE(onStack(running));
}

TEST_F(BankTopUpTest, TabsShowEachAccountAndTheCopyButtonsFillThePasteboard) {
    serveCards(Json::array({bankTopUpCard("招商银行", "6225880012345678", "张三", "b1")}));
    auto screen = open();
    ASSERT_TRUE(driver->answerAlert("确定"));
    // Each call looks the three rows up afresh, so the same lambda serves before and after the tab
    // change. Title and content are joined, which ties every value to its caption.
    const auto details = [&] {
        std::vector<std::string> shown;
        for (int i = 0; i < 3; ++i) {
            auto cell = std::dynamic_pointer_cast<QV_RechargeBankInfo_QVCell>(row(*screen, BankScreen::kSectionDetails, i));
            shown.push_back(cell ? cell->titleLabel->text() + cell->contentlabel->text() : "(no row)");
        }
        return shown;
    };
    // The first account is shown without any tap.
    EXPECT_EQ(details(), (std::vector<std::string>{"入款姓名:运营甲", "银行账户:6222000011112222", "支行名称:北京分行"}));
    const auto tabs = driver->findAllByClass("QV_SelectBank_QVItem");
    ASSERT_EQ(tabs.size(), 2u);
    // The tabs share the screen's width less 20. On a width of 320 that makes 150 for each of the
    // two.
    EXPECT_NEAR(tabs[0]->frame().width(), (platform::Screen::width() - 20) / 2, 0.5);
    // The tab is picked by its bank name, so the test does not depend on the order in which the
    // search returns the views.
    const auto second = std::find_if(tabs.begin(), tabs.end(), [](const auto& tab) {
        auto item = std::dynamic_pointer_cast<QV_SelectBank_QVItem>(tab);
        return item && item->checkBtn->titleLabel()->text() == "建设银行";
    });
    ASSERT_NE(second, tabs.end());
    ASSERT_TRUE(driver->tap(*second));
    driver->settle();
    EXPECT_EQ(details(), (std::vector<std::string>{"入款姓名:运营乙", "银行账户:6217000033334444", "支行名称:上海分行"}));
    auto tabRow = std::dynamic_pointer_cast<QV_SelectBank_QVCell>(row(*screen, BankScreen::kSectionBanks, 0));
    ASSERT_TRUE(tabRow);
    // The index counts from zero, so 1 is the second account.
    EXPECT_EQ(tabRow->selectIndex, 1);
    driver->writeSnapshot("second-tab");

    // Each copy button puts its row's text on the pasteboard.
    for (int i = 0; i < 3; ++i) {
        auto cell = std::dynamic_pointer_cast<QV_RechargeBankInfo_QVCell>(row(*screen, BankScreen::kSectionDetails, i));
        ASSERT_TRUE(cell);
        toasts.clear();
        ASSERT_TRUE(driver->tap(cell->copiedBtn)) << i;
        driver->settle();
        EXPECT_EQ(platform::Pasteboard::general().string(), cell->contentlabel->text());
        EXPECT_EQ(toasts, std::vector<std::string>{"已复制到剪切板"});
    }
    // Each copy replaced the one before, so the last row's branch name is what remains.
    EXPECT_EQ(platform::Pasteboard::general().string(), "上海分行");
}

TEST_F(BankTopUpTest, NoAccountsLeaveTheDetailsEmptyAndDeletingTheOnlyCardPlacesNoNewOrder) {
    http.reply("POST", kBankMethodsPath, ok(Json::array()));
    serveCards(Json::array({bankTopUpCard("招商银行", "6225880012345678", "张三", "b1")}));
    auto screen = open();
    ASSERT_TRUE(driver->answerAlert("确定"));
    // With no accounts there are no tabs, yet the three detail rows stay in place. Their values
    // are empty and their copy buttons hidden, so there is nothing blank to copy.
    EXPECT_TRUE(driver->findAllByClass("QV_SelectBank_QVItem").empty());
    for (int i = 0; i < 3; ++i) {
        auto cell = std::dynamic_pointer_cast<QV_RechargeBankInfo_QVCell>(row(*screen, BankScreen::kSectionDetails, i));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->contentlabel->text(), "");
        EXPECT_TRUE(cell->copiedBtn->isHidden());
    }

    // The card row's one swipe action deletes it by its bank id.
    EXPECT_TRUE(screen->tableView->actionsForRow({BankScreen::kSectionPayCards, 0}).empty()) << "the header row stays";
    const auto actions = screen->tableView->actionsForRow({BankScreen::kSectionPayCards, 1});
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].title, "删除");
    // The empty list is scripted before the handler runs, because a deletion leads to a fresh
    // list.
    serveCards(Json::array());
    // The action's handler is called directly, in place of a swipe on the row.
    actions[0].handler({BankScreen::kSectionPayCards, 1});
    ASSERT_TRUE(answeredAll(screen));
    ASSERT_EQ(posted(kBankDeletePath), 1u);
    EXPECT_EQ(http.requestsTo(kBankDeletePath)[0].formValue("bankId"), "b1");
    EXPECT_FALSE(http.requestsTo(kBankDeletePath)[0].formValue("secret").empty());
    EXPECT_EQ(screen->tableView->numberOfRows(BankScreen::kSectionPayCards), 1);
    EXPECT_EQ(cardRowTitle(*screen, 0), "付款银行卡");
    // The one order dates from the opening, when the card was still bound. Losing the last card
    // neither repeats it nor asks for another.
    EXPECT_EQ(posted(kBankOrderPath), 1u);
    EXPECT_FALSE(toasted("请先添加银行卡")) << "only the first list asks for a card";
    // Two seconds are more than the one-second delay of the first pop-up, so a delayed one would
    // be up by now.
    advance(2);
    driver->settle();
    EXPECT_FALSE(screen->addBankView);
}

TEST_F(BankTopUpTest, ThePopUpsCoverClosesItAndItsCardOnlyHidesTheKeyboard) {
    auto screen = open();
    // The toast came during opening, so a full second from here is enough for the pop-up.
    advance(1);
    driver->settle();
    driver->layout();
    // Holding the old pop-up keeps it alive after it closes. Its superview can then still be asked
    // for, and the comparison with the new one is between two distinct live objects.
    auto popup = screen->addBankView;
    ASSERT_TRUE(popup);
    typeInto(popup->namePopView->inputTF, "张三");
    EXPECT_TRUE(popup->namePopView->inputTF->isFirstResponder());
    // The frame is taken in window coordinates because tapAt() gets points worked out from it. The
    // first tap lands 58 below the card's top edge, inside the card; the second lands 40 below its
    // bottom edge, on the cover.
    const auto card = popup->bgView->frameInWindow();
    driver->tapAt(platform::Point(card.x() + card.width() / 2, card.y() + 58));
    driver->settle();
    EXPECT_FALSE(popup->namePopView->inputTF->isFirstResponder());
    EXPECT_TRUE(popup->superview());
    driver->tapAt(platform::Point(card.x() + card.width() / 2, card.maxY() + 40));
    driver->settle();
    EXPECT_FALSE(popup->superview()) << "the dimmed cover dismisses it";
    // The header row brings a fresh one with empty fields.
    ASSERT_TRUE(driver->tap(row(*screen, BankScreen::kSectionPayCards, 0)));
    driver->settle();
    ASSERT_TRUE(screen->addBankView);
    EXPECT_NE(screen->addBankView, popup);
    // The name typed into the old pop-up is not carried over to the new one.
    EXPECT_EQ(screen->addBankView->namePopView->inputTF->text(), "");
}

// ---- the road through the local stack ------------------------------------------------------------

namespace {

// The screen against the development server in this process: the real card
// secret, binding and order, and the stack's confirmation, whose 98 notice
// (taken where the XMPP side takes the stack's messages) reaches the screen
// as the session posts it.
class BankTopUpStackTest : public WalletScreensTest {
protected:
    static constexpr const char* kRoomMessagesPath = "/zin_room_messages/";

    void SetUp() override {
        // The receiving end has its reply ready before the server starts, and its address goes
        // into the options that startServer() takes.
        xmpp.reply("POST", kRoomMessagesPath, TestReply::json("{}"));
        WalletScreensTest::SetUp();
        auto options = serverOptions();
        options.roomMessagesUrl = xmpp.url(kRoomMessagesPath);
        startServer(options);
        // Alerts are caught here, so this test reads and taps them through appAlerts and not
        // through the driver.
        AppDelegateHooks::shared().presentAlert = [this](const std::shared_ptr<AppAlert>& alert) {
            appAlerts.push_back(alert);
        };
    }

    HttpTestServer xmpp;
    std::vector<std::shared_ptr<AppAlert>> appAlerts;
};

} // namespace

TEST_F(BankTopUpStackTest, TheStacksConfirmationBringsTheNoticeThatClosesTheScreen) {
    auto screen = std::make_shared<BankScreen>();
    screen->money = "10";
    screen->init();
    pushAndSettle(screen);
    ASSERT_TRUE(runUntil([&] { return !server().hasRequestsOf(screen); }));
    // The wait is longer than the second between the toast and the pop-up.
    settle(1.2);
    ASSERT_TRUE(screen->addBankView) << "no card bound yet";
    EXPECT_FALSE(screen->banks.empty()) << "the operator's accounts";

    // The fields are filled and submit() is called directly, without typing or tapping. The other
    // tests cover those.
    screen->addBankView->namePopView->inputTF->setText("Sticker");
    screen->addBankView->cardNumPopView->inputTF->setText("6225880012345678");
    screen->addBankView->submit();
    // Waiting for the order first matters: binding, card list and order follow one another, and a
    // pause between two requests could pass for the end. The second wait then lets the remaining
    // requests finish.
    ASSERT_TRUE(runUntil([&] { return screen->isOrderRunning(); }));
    ASSERT_TRUE(runUntil([&] { return !server().hasRequestsOf(screen); }));
    settle();
    ASSERT_EQ(screen->payBanks.size(), 1u);
    EXPECT_EQ(QV_BankList_QVModel::cardTail(screen->payBanks[0].bankNumber), "2345678");

    // The confirmation names the user by phone, and the stack finds the order placed above for
    // that user.
    const auto confirmed = stackCommand({{"command", "confirm-bank-order"}, {"user", account.phone}});
    EXPECT_EQ(confirmed.value("resultCode", 0), 1) << confirmed.dump();
    const auto told = postedRoomMessages(xmpp, kRoomMessagesPath, kFeedSecret);
    ASSERT_EQ(told.size(), 1u);
    // This is a reference into told, which therefore has to stay alive while body is read.
    const auto& body = told[0]["body"];
    ASSERT_EQ(body.value("type", 0), 98);
    auto msg = std::make_shared<QV_ZPMessageObject>();
    msg->type = 98;
    // Sender and content are taken from what the stack really sent, so a change in the stack's
    // format would fail here, unlike the hand-written notices above.
    msg->fromUserId = body.value("fromUserId", std::string());
    msg->content = body.value("content", std::string());
    platform::post(zpsession::kBankCardNotification, msg);
    settle();
    ASSERT_EQ(appAlerts.size(), 1u);
    EXPECT_EQ(appAlerts[0]->message, "充值成功！");
    appAlerts[0]->tap(0);
    settle();
    // top() is asked for this screen's type, so the check passes as long as this very screen is no
    // longer on top.
    EXPECT_NE(top<BankScreen>(), screen);
}

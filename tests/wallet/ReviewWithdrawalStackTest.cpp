// The withdrawals the operator reviews, on the window against the
// development server in this process (its ledger and accounts in a real
// SQLite file) on the manual clock: the first account preselected in the
// row, the typed amount's checks before the sheet, "12.50" booked as 12.5
// to the row's account by its type, the success page in the screen's place
// whose back posts the update, the operator's approval and refusal in the
// bill with the fen back; another result code's message and the sheet
// emptied a second later, and a failure's own toast, against scripted
// replies; and the withdrawal to a member account as "account:amount"
// with an empty type.

#include "WalletScreensTestSupport.h"

#include "Database.h"
#include "ImageView.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "PixelProbe.h"
#include "QV_VersionManageTool.h"
#include "QV_WithdrawalList_QVViewController.h"
#include "QV_WithdrawalToBackground_QVViewController.h"
#include "QV_ZPVerifyPay_QVVC.h"
#include "TextField.h"
#include "UserDefaults.h"
#include "ZPAccountNotifications.h"
#include "ZPJsonRead.h"
#include "ZPMoneyAction.h"
#include "ZPMoneyDigest.h"
#include "ZPServer+Wallet.h"
#include "ZP_NewWithdrawViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using ReviewScreen = QV_WithdrawalToBackground_QVViewController;

// Plays withdrawals through the real screens: a test pushes a screen, types an amount, taps
// confirm, enters the six digits on the pay sheet, then compares what is shown with what the
// development server booked. The set-up has to come first, since the screens work from its
// balance, its minimum and its two accounts. The helpers are called in the order openScreen,
// confirm, pay, and each waits for its step to settle. One test points the client at a scripted
// server instead, for replies the stack does not give. The update counter is shared with a
// notification observer and shows when a screen asks for the balance again.
class ReviewWithdrawalStackTest : public WalletScreensTest {
protected:
    static constexpr const char* kPay = "135790";

    void SetUp() override {
        WalletScreensTest::SetUp();
        ASSERT_TRUE(dev->setPayPassword(account.userId, kPay));
        // The same 5000 fen go into the server's ledger and into the client's stored balance, so
        // 50 yuan is the limit on both sides.
        ASSERT_EQ(dev->changeBalance(account.userId, 5000), 5000);
        ZPMoneyAction::storeBalance(ZPMoneyAmount::fromFen(5000));
        platform::UserDefaults::standard().set("payPassword", 1);
        // This is the source of the 10.00 in the minimum toasts.
        server().config->minWithdrawToAdmin = "10";
        // Added before the card, so that it is the first account and the one the screen
        // preselects.
        alipay = addAccount({{"type", "1"}, {"alipayName", "Ann"}, {"alipayNumber", "ann@example.com"}});
        card = addAccount(
            {{"type", "5"}, {"bankUserName", "Ann"}, {"bankCardNo", "6222020000000001"}, {"bankName", "ICBC"}});
        ASSERT_FALSE(alipay.empty() || card.empty());
        // The observer captures its own copy of the shared pointer, so the counter lives as long
        // as either of them needs it.
        updates = std::make_shared<int>(0);
        updateToken = platform::observe(zpaccount::kUpdateUserNotification,
                                        [count = updates](const std::shared_ptr<QV_PSRegisterBaseVC>&) { ++*count; });
    }

    // An account of mine added through the stack's path; its id as the list
    // gives it.
    std::string addAccount(const nlohmann::json& param) {
        auto caller = makeCaller();
        server().wallet().QV_addWithdrawalAccountWithParam(param, caller);
        const auto added = waitFor(caller);
        EXPECT_EQ(added.kind, "success") << added.dict.dump();
        caller = makeCaller();
        server().wallet().QV_getWithdrawalAccountListWithParam(nlohmann::json::object(), caller);
        const auto accounts = ReviewScreen::accountsOfReply(waitFor(caller).dict);
        std::string id;
        // The match is by type alone and the last one wins, which is enough while a test adds one
        // account of each type. The key of the id depends on the type, for example "alipayId" or
        // "bankId", so it is asked for and not fixed here. Without a match the id stays empty,
        // which the set-up refuses.
        for (const auto& account : accounts)
            if (ZPTextOrEmpty(ZPEntry(account, "type")) == ZPTextOrEmpty(ZPEntry(param, "type")))
                id = ZPTextOrEmpty(ZPEntry(account, QV_WithdrawalList_QVViewController::accountIdKey(account).c_str()));
        return id;
    }

    // The requests the stack booked, oldest first: "fen type context status".
    std::vector<std::string> booked() {
        // Reads the server's own table and not a reply, so the tests see what was really stored.
        // Requests created at the same time keep their insertion order through rowid.
        std::vector<std::string> rows;
        auto opened = platform::Database::open(dataFolder + "/devserver.sqlite", platform::OpenMode::ReadOnly);
        if (!opened) return rows;
        auto rs = opened.database->executeQuery(
            "SELECT fen, type, context, status FROM review_withdrawals ORDER BY createTime, rowid");
        while (rs && rs.next())
            rows.push_back(std::to_string(rs.int64ForColumn(0)) + " " + rs.stringForColumn(1) + " " +
                           rs.stringForColumn(2) + " " + std::to_string(rs.int64ForColumn(3)));
        return rows;
    }

    // A change by 0 leaves the balance alone and returns it; -1 stands for no answer and equals no
    // balance the tests expect.
    int64_t fen() { return dev->changeBalance(account.userId, 0).value_or(-1); }

    std::shared_ptr<ReviewScreen> openScreen() {
        auto screen = std::make_shared<ReviewScreen>();
        screen->init();
        pushAndSettle(screen);
        // The screen loads the accounts by request, so the row and the selected account can be
        // relied on only once none of its requests is open.
        EXPECT_TRUE(runUntil([&] { return !server().hasRequestsOf(screen); }));
        settle(0.1);
        return screen;
    }

    // The tests call this again after the choice of account has changed instead of keeping the
    // earlier cell. The cast gives null for a cell of another kind.
    std::shared_ptr<QV_RechargeSelectAccount_QVCell> accountRow(ReviewScreen& screen) {
        driver->layout();
        return std::dynamic_pointer_cast<QV_RechargeSelectAccount_QVCell>(
            screen.pMementTable->cellForRowAtIndexPath({0, 0}));
    }

    // Types the amount and taps the confirm button.
    void confirm(ReviewScreen& screen, const std::string& amount) {
        screen.moneyTextField->setText(amount);
        // A failed ASSERT leaves only this helper and not the test, so each caller checks for the
        // sheet itself.
        ASSERT_TRUE(driver->tap(screen.qv_confirmButton));
        settle(0.1);
    }
    // The six digits on the sheet, then the request's answer.
    void pay(const std::shared_ptr<TGBaseViewController>& screen) {
        // No button follows the digits: the sixth one sends the request, and the wait ends when
        // its answer has arrived.
        ASSERT_TRUE(driver->typeText(kPay));
        ASSERT_TRUE(runUntil([&] { return !server().hasRequestsOf(screen); }));
        settle(0.1);
    }

    // Searches all toasts collected so far, so a test that repeats a step clears them first.
    bool toasted(const std::string& text) const {
        return std::find(shell.toasts.begin(), shell.toasts.end(), text) != shell.toasts.end();
    }

    // The bill's type 15 rows, newest first: their review states.
    std::vector<int64_t> reviewStates() {
        auto caller = makeCaller();
        // One page of 50 rows is enough for the few entries a test makes.
        server().call("user/consumeRecord/list", {{"pageIndex", 0}, {"pageSize", 50}}, caller);
        const auto bill = waitFor(caller);
        std::vector<int64_t> states;
        for (const auto& row : bill.dict.value("pageData", nlohmann::json::array()))
            if (row.value("type", int64_t{0}) == 15) states.push_back(row.value("status", int64_t{0}));
        return states;
    }

    std::string alipay, card;
    std::shared_ptr<int> updates;
    platform::ObserverToken updateToken;
};

} // namespace

ZPCHAT_TEST_TIME_LIMIT("ReviewWithdrawalStackTest", 90);

TEST_F(ReviewWithdrawalStackTest, TheAmountGoesInItsShortestFormToTheRowsAccountAndTheSuccessPageTakesTheScreensPlace) {
    auto screen = openScreen();
    ASSERT_EQ(ZPTextOrEmpty(ZPEntry(screen->selectedAccountDic, "alipayId")), alipay) << "the first account";
    auto row = accountRow(*screen);
    ASSERT_TRUE(row);
    EXPECT_EQ(driver->textOf(row->qv_withdrawalToAccountLabel), "ann@example.com");
    EXPECT_EQ(driver->textOf(screen->qv_balanceLabel), text("ZPMoney_blance") + "¥50.00");
    {
        const PixelProbe probe(window->snapshot());
        const auto button = screen->qv_confirmButton->frameInWindow();
        // Sampled 6 points in from the left edge at mid height, to read the button's fill rather
        // than its title.
        EXPECT_TRUE(PixelProbe::near(probe.at({button.x() + 6, button.midY()}), ZPHouseStyle::kHouseRed, 0.05));
        const auto arrow = row->qv_arrowImageView->frameInWindow();
        EXPECT_GT(arrow.width(), 0);
        EXPECT_TRUE(row->qv_arrowImageView->image());
    }
    // The row opens the accounts list with the choice; the list's block
    // hands another account back.
    ASSERT_TRUE(driver->tap(row->qv_tapButton));
    settle();
    auto list = top<QV_WithdrawalList_QVViewController>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->titleName, "选择提现方式");
    EXPECT_EQ(list->selectedAccountDic, screen->selectedAccountDic);
    ASSERT_TRUE(list->selectAccountBlock);
    // The block is called directly, as a choice in the list would do, and the list is then closed
    // by hand. The screen must take over the card from this dictionary.
    list->selectAccountBlock({{"type", "5"}, {"bankId", card}, {"bankName", "ICBC"}, {"bankCardNo", "6222020000000001"}});
    list->actionQuit();
    settle();
    ASSERT_EQ(top<ReviewScreen>(), screen);
    row = accountRow(*screen);
    // The escaped bytes are full-width brackets in UTF-8; between them stand only the last four
    // digits of the card number.
    EXPECT_EQ(driver->textOf(row->qv_withdrawalToAccountLabel), "ICBC\xEF\xBC\x88" "**** 0001\xEF\xBC\x89");
    {
        const PixelProbe probe(window->snapshot());
        const auto icon = row->qv_iconImageView->frameInWindow();
        EXPECT_FALSE(PixelProbe::near(probe.at({icon.midX(), icon.midY()}), platform::Color::whiteColor(), 0.05))
            << "the bank card's icon is drawn";
    }

    confirm(*screen, "12.50");
    auto sheet = screen->verVC();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->type, QV_ZPVerifyPay_QVVC::kTypeWithdrawal);
    // The sheet shows the amount as typed, while the request carries the short form "12.5".
    EXPECT_EQ(sheet->qv_RMB, "12.50");
    pay(screen);
    // 12.50 yuan are 1250 fen, 5 is the card's type and 2 the state of a request still waiting for
    // the operator. The fen leave the balance at booking, not at approval: 5000 - 1250 = 3750.
    EXPECT_EQ(booked(), std::vector<std::string>({"1250 5 " + card + " 2"})) << "12.5 to the card, by its type";
    EXPECT_EQ(fen(), 3750);

    // The helper waits only 0.1 seconds after the answer; the change of page needs longer.
    settle(0.6);
    auto page = top<QV_SuccessfulWithdrawal_QVViewController>();
    ASSERT_TRUE(page) << "the success page";
    const auto& stacked = navigation->subViews();
    EXPECT_EQ(std::count(stacked.begin(), stacked.end(), screen), 0) << "the screen has gone from under the page";
    // Only home and the success page remain, so going back cannot lead to the form that has
    // already been paid.
    EXPECT_EQ(stacked.size(), 2u);
    EXPECT_EQ(driver->textOf(page->qv_titleLabel), "提现成功");
    {
        const PixelProbe probe(window->snapshot());
        const auto picture = page->qv_imageView->frameInWindow();
        EXPECT_FALSE(PixelProbe::near(probe.at({picture.midX() - 20, picture.midY()}), platform::Color::whiteColor(), 0.05))
            << "the success picture is drawn";
    }
    // The update is posted on leaving the page, not when it appears, hence 0 here and 1 after the
    // way back.
    EXPECT_EQ(*updates, 0);
    EXPECT_TRUE(backToHome(*page));
    EXPECT_EQ(*updates, 1) << "leaving the page asks for the balance again";

    // The operator approves it; a second one, refused, gives its fen back.
    EXPECT_EQ(resultCode(stackCommand({{"command", "approve-withdrawal"}, {"user", std::to_string(account.userId)}})), 1);
    // Brings the client's stored balance in line with the ledger's 3750 fen before the next screen
    // opens, so that 37.50 is exactly the whole balance.
    ZPMoneyAction::storeBalance(ZPMoneyAmount::fromFen(fen()));
    screen = openScreen();
    confirm(*screen, "37.50");
    ASSERT_TRUE(screen->verVC()) << "the whole balance";
    pay(screen);
    EXPECT_EQ(fen(), 0);
    settle(0.6);
    ASSERT_TRUE(backToHome(*top<QV_SuccessfulWithdrawal_QVViewController>()));
    EXPECT_EQ(resultCode(stackCommand({{"command", "refuse-withdrawal"}, {"user", std::to_string(account.userId)}})), 1);
    EXPECT_EQ(fen(), 3750) << "the refused fen are back";
    // Newest first: the refused 37.50 is in state 3 and the approved 12.50 in state 1. Only the
    // refusal returns fen, so the balance goes from 0 back to 3750 and the approved 1250 stay
    // gone.
    EXPECT_EQ(reviewStates(), std::vector<int64_t>({3, 1}));
    expectLedgerWhole();
}

TEST_F(ReviewWithdrawalStackTest, AnAmountThatIsNoneZeroOrBelowTheMinimumStopsBeforeTheSheet) {
    auto screen = openScreen();
    struct Case {
        const char* typed;
        std::string toast;
    };
    const std::string minimum = "请输入至少10.00以上金额";
    // Text that is no proper amount gets the same toast as one below the minimum. "12.345" shows
    // that a third decimal is refused and not rounded, as 12.35 would pass. "9.99" and "50.01"
    // each miss their limit by one fen.
    for (const auto& c : {
             Case{"", "请输入提现金额"},
             Case{"   ", "请输入提现金额"},
             Case{"0", minimum},
             Case{"0.00", minimum},
             Case{"abc", minimum},
             Case{"12a", minimum},
             Case{"12.345", minimum},
             Case{"-12", minimum},
             Case{"9.99", minimum},
             Case{"50.01", "余额不足"},
         }) {
        SCOPED_TRACE(c.typed);
        // Several cases expect the same toast, so one left from the case before would hide a
        // missing one.
        shell.toasts.clear();
        confirm(*screen, c.typed);
        EXPECT_FALSE(screen->verVC());
        EXPECT_TRUE(toasted(c.toast)) << (shell.toasts.empty() ? "no toast" : shell.toasts.back());
    }
    // A tap into the field edits it; one beside the fields closes the
    // keyboard.
    ASSERT_TRUE(driver->tap(screen->moneyTextField));
    EXPECT_TRUE(screen->moneyTextField->isFirstResponder());
    const auto notes = screen->qv_notesLabel->frameInWindow();
    driver->tapAt({notes.midX(), notes.midY()});
    EXPECT_FALSE(screen->moneyTextField->isFirstResponder());
    // Spaces do not count; the minimum and the whole balance pass.
    for (const char* typed : {" 1 0 ", "50", "50.0", "10."}) {
        SCOPED_TRACE(typed);
        confirm(*screen, typed);
        EXPECT_TRUE(screen->verVC());
        // Closes the sheet unpaid, so that the next amount has to open its own and nothing is
        // booked.
        screen->QV_dismiss_QVVerifyPayVC();
    }
    // Without an account: the row offers the choice and the confirm says so.
    screen->chooseAccount(nlohmann::json::object());
    auto row = accountRow(*screen);
    EXPECT_EQ(row->qv_tapButton->title(), text("ZP_SelectWithdrawalAccount"));
    EXPECT_EQ(driver->textOf(row->qv_withdrawalToAccountLabel), "");
    shell.toasts.clear();
    confirm(*screen, "12");
    EXPECT_FALSE(screen->verVC());
    EXPECT_TRUE(toasted("请选择提现账号"));
    // Neither the refused amounts nor the sheets closed unpaid have reached the ledger.
    EXPECT_TRUE(booked().empty());
    EXPECT_EQ(fen(), 5000);
}

TEST_F(ReviewWithdrawalStackTest, AnotherResultCodeShowsItsMessageAndEmptiesTheSheetASecondLater) {
    // Replies the stack never gives, from a scripted server.
    server().config->apiUrl = http.url("/");
    // The reply holds a single method of another kind, so it becomes the preselected account. Its
    // label joins otherNode1 and otherNode2 to "Pay 77", and its type and otherId are what the
    // request must carry later.
    http.reply("POST", "/user/withdrawMethodGet",
               TestReply::json(nlohmann::json{{"resultCode", 1},
                                              {"data", {{"otherMethod", {{{"type", 7}, {"otherId", "o-7"},
                                                                           {"otherNode1", "Pay"}, {"otherNode2", "77"}}}}}}}
                                   .dump()));
    // Code 2 is neither the success 1 nor the refusal 0, and it alone takes the path that shows
    // the server's message and empties the sheet later.
    http.reply("POST", "/user/transferToAdmin",
               TestReply::json(nlohmann::json{{"resultCode", 2}, {"resultMsg", "今日提现次数已满"}}.dump()));
    auto screen = openScreen();
    EXPECT_EQ(driver->textOf(accountRow(*screen)->qv_withdrawalToAccountLabel), "Pay 77");
    confirm(*screen, "12.50");
    auto sheet = screen->verVC();
    ASSERT_TRUE(sheet);
    shell.toasts.clear();
    pay(screen);
    const auto sent = http.requestsTo("/user/transferToAdmin");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("amount"), "12.5");
    EXPECT_EQ(sent[0].formValue("type"), "7");
    EXPECT_EQ(sent[0].formValue("context"), "o-7");
    const std::string time = sent[0].formValue("time");
    // The digest is computed again from the time the request itself carried. It covers the short
    // form "12.5", so the amount that is signed and the amount that is sent have to be the same
    // text.
    EXPECT_EQ(sent[0].formValue("secret"),
              zpmoneydigest::withdrawalForReview(zpmoneydigest::Signer::current(), std::stoll(time), "12.5", kPay));
    // The pay password may enter the digest but must not appear as the value of a form field.
    for (const auto& [name, value] : sent[0].form) EXPECT_NE(value, kPay) << name;
    EXPECT_EQ(shell.toasts, std::vector<std::string>({"今日提现次数已满"}));
    EXPECT_EQ(screen->verVC(), sheet) << "the sheet stays";
    // Only 0.1 seconds have passed since the answer, so the six digits are still there; the 1.1
    // seconds below go beyond the one second delay.
    EXPECT_EQ(sheet->textField->text().size(), 6u);
    settle(1.1);
    EXPECT_EQ(sheet->textField->text(), "") << "emptied a second later";
    EXPECT_FALSE(top<QV_SuccessfulWithdrawal_QVViewController>());

    // A refusal shows the screen's own message, not the server's.
    http.reply("POST", "/user/transferToAdmin",
               TestReply::json(nlohmann::json{{"resultCode", 0}, {"resultMsg", "server text"}}.dump()));
    shell.toasts.clear();
    // The same sheet serves again: it has been emptied, so six new digits send a second request.
    pay(screen);
    EXPECT_EQ(shell.toasts, std::vector<std::string>({"提现失败,请重试!"}));
    EXPECT_EQ(top<ReviewScreen>(), screen);
}

TEST_F(ReviewWithdrawalStackTest, TheMemberAccountGoesAsAccountColonAmountWithAnEmptyType) {
    // Built by hand, since openScreen makes the other kind of screen. This one has no account row;
    // the member account is typed into a field.
    auto screen = std::make_shared<ZP_NewWithdrawViewController>();
    screen->init();
    pushAndSettle(screen);
    struct Case {
        const char* amount;
        const char* account;
        std::string toast;
    };
    // An account of only spaces counts as none. The toast for an empty amount differs from the
    // other screen's by its closing mark, so the two texts are not interchangeable.
    for (const auto& c : {
             Case{"", "ab12", "请输入提现金额!"},
             Case{"9.99", "ab12", "请输入至少10.00以上金额"},
             Case{"50.01", "ab12", "余额不足"},
             Case{"10", " ", "请输入会员账号"},
         }) {
        SCOPED_TRACE(c.amount);
        shell.toasts.clear();
        screen->qv_countTextField->setText(c.amount);
        screen->qv_accTextField->setText(c.account);
        ASSERT_TRUE(driver->tap(screen->qv_withdrawButton));
        settle(0.1);
        EXPECT_FALSE(screen->verVC());
        EXPECT_TRUE(toasted(c.toast)) << (shell.toasts.empty() ? "no toast" : shell.toasts.back());
    }
    {
        const PixelProbe probe(window->snapshot());
        const auto button = screen->qv_withdrawButton->frameInWindow();
        EXPECT_TRUE(PixelProbe::near(probe.at({button.x() + 6, button.midY()}),
                                     ZP_NewWithdrawViewController::kButtonColor, 0.05));
    }
    screen->qv_countTextField->setText("10");
    // The inner space is there to be dropped: the booked context has to read "ab12".
    screen->qv_accTextField->setText("ab 12");
    ASSERT_TRUE(driver->tap(screen->qv_withdrawButton));
    settle(0.1);
    ASSERT_TRUE(screen->verVC());
    shell.toasts.clear();
    pay(screen);
    // The two spaces in a row enclose the empty type. The context joins account and amount as
    // "ab12:10", and 10 yuan are 1000 fen, which leaves 4000 of the 5000.
    EXPECT_EQ(booked(), std::vector<std::string>({"1000  ab12:10 2"}));
    EXPECT_EQ(fen(), 4000);
    EXPECT_TRUE(toasted("请求成功,等待后台审核!"));
    // This screen has no success page: it shows a toast, posts the update at once and returns home
    // by itself.
    EXPECT_EQ(*updates, 1);
    settle(0.6);
    EXPECT_EQ(top<TGBaseViewController>(), home);
}

// The coin withdrawal's three screens on the window against the development
// server in this process (its coin portal's balances and withdrawals in a
// real SQLite file), on the manual clock: the fee exact in hundredths, the
// entry's checks before the confirmation, "PostTb" with what was typed, the
// status screen with that withdrawal's amount, fee, address and order
// number, the confirmation gone so that back lands on the entry, and more
// coins than held refused by the stack.

#include "WalletScreensTestSupport.h"

#include "Button.h"
#include "CoinPortal.h"
#include "Database.h"
#include "Label.h"
#include "NoVek_ConfirmWithdraw_NoVekVC.h"
#include "NoVek_WithdrawCoinCells.h"
#include "NoVek_WithdrawCoin_NoVekVC.h"
#include "NoVek_WithdrawStatus_NoVekVC.h"
#include "Pasteboard.h"
#include "TextField.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Entry = NoVek_WithdrawCoin_NoVekVC;
using Confirm = NoVek_ConfirmWithdraw_NoVekVC;
using Status = NoVek_WithdrawStatus_NoVekVC;

// The helpers drive the entry, the confirmation and the status screen through their table cells,
// addressed by section. Balances are set by a command to the development server and read back from
// its database file, so the coin checks do not depend on what a screen displays.
class CoinWithdrawalTest : public WalletScreensTest {
protected:
    // The command names the user by phone, while coins() looks the same account up by user id. The
    // reply must echo the new balance, otherwise the test would go on from an unknown one.
    void setCoins(int64_t coins) {
        const auto set = stackCommand({{"command", "set-coins"}, {"user", account.phone}, {"coins", coins}});
        ASSERT_EQ(set.dump().find("\"coins\":" + std::to_string(coins)) != std::string::npos, true) << set.dump();
    }
    int64_t coins() {
        // Opened read-only so that the check cannot alter the server's data. If the file does not
        // open, -1 is returned, which matches none of the balances the tests expect.
        auto opened = platform::Database::open(dataFolder + "/devserver.sqlite", platform::OpenMode::ReadOnly);
        return opened ? devserver::coinportal::coinsOf(*opened.database, account.userId) : -1;
    }

    std::shared_ptr<Entry> openEntry() {
        auto entry = std::make_shared<Entry>();
        entry->init();
        pushAndSettle(entry);
        return entry;
    }
    // Lays out before the lookup so that a reloaded table has its cells. A missing cell or one of
    // another class gives null.
    template <class Cell>
    std::shared_ptr<Cell> cellAt(platform::TableView& table, int section, int row = 0) {
        driver->layout();
        return std::dynamic_pointer_cast<Cell>(table.cellForRowAtIndexPath({section, row}));
    }
    // Types after whatever the field already holds, so a test that enters twice must empty the
    // entry first.
    void typeInto(const std::shared_ptr<platform::TextField>& field, const std::string& keys) {
        ASSERT_TRUE(field);
        ASSERT_TRUE(driver->tap(*field));
        ASSERT_TRUE(driver->typeText(keys));
        driver->layout();
    }
    // Types the amount and the address on the entry and taps its button.
    void enter(Entry& entry, const std::string& amount, const std::string& address) {
        // Section 0 holds the amount, section 1 the address and section 2 the button. An empty
        // argument leaves its field untouched, which is how a test submits a form with a gap.
        if (!amount.empty()) typeInto(cellAt<NoVek_InputCoinNum_NoVekCell>(*entry.tableView, 0)->inputTF, amount);
        if (!address.empty())
            typeInto(cellAt<NoVek_InputCoinAddress_NoVekCell>(*entry.tableView, 1)->inputTF, address);
        // Cleared after the typing and before the tap, so that a toast found later belongs to the
        // button.
        shell.overlays.clear();
        auto button = cellAt<NoVek_BtnInCenter_NoVekCell>(*entry.tableView, 2);
        ASSERT_TRUE(button && driver->tap(*button->button));
        settle();
    }
    // The three summary lines of a section, title and content.
    std::vector<std::string> summary(platform::TableView& table, int section) {
        std::vector<std::string> lines;
        for (int row = 0; row < 3; ++row) {
            auto cell = cellAt<NoVek_TitleWithContent_NoVekCell>(table, section, row);
            // Title and content are joined, so one string pins the label, the value and the unit.
            // A missing line reads "-" and fails the comparison instead of crashing.
            lines.push_back(cell ? cell->titleLabel->text() + cell->contentLabel->text() : "-");
        }
        return lines;
    }
    // Waits for the reply and then settles, so that the move to the status screen is finished. A
    // successful post takes the confirmation off the stack, so the caller must hold a shared
    // pointer to keep this reference valid.
    void postWithdrawal(Confirm& confirm) {
        auto button = cellAt<NoVek_BtnInCenter_NoVekCell>(*confirm.tableView, 1);
        ASSERT_TRUE(button && driver->tap(*button->button));
        ASSERT_TRUE(runUntil([&] { return !confirm.isPosting(); }));
        settle();
    }
    bool toasted(const std::string& t) const {
        return std::find(shell.overlays.begin(), shell.overlays.end(), t) != shell.overlays.end();
    }
};

// Each whole coin costs 5 hundredths: 7 coins make 35, written "0.35", and 1 coin makes 5, written
// "0.05" with its zero. The amount is read as a leading whole number, so "12abc" counts as 12 and
// gives "0.60", and " 40" gives "2.00"; an empty or negative amount costs nothing.
TEST_F(CoinWithdrawalTest, TheFeeIsFivePercentOfTheWholeCoinsExactInHundredths) {
    const std::pair<const char*, const char*> cases[] = {
        {"100", "5.00"}, {"7", "0.35"},   {"10000", "500.00"}, {"20000", "1000.00"},
        {"1", "0.05"},   {"", "0.00"},    {"12abc", "0.60"},   {"-3", "0.00"},
        {"99", "4.95"},  {" 40", "2.00"},
    };
    for (const auto& [amount, fee] : cases) EXPECT_EQ(Confirm::feeText(amount), fee) << amount;
}

TEST_F(CoinWithdrawalTest, TheEntryRefusesAnEmptyOrZeroAmountAndAnEmptyAddress) {
    setCoins(100);
    auto entry = openEntry();
    driver->writeSnapshot("coin-withdrawal-entry");
    struct Case {
        const char* amount;
        const char* address;
        const char* toastKey;
    } cases[] = {
        {"", "addr-1", "ZPCoin_WithdrawEnterAmount"},
        {"0", "addr-1", "ZPCoin_WithdrawEnterAmount"},
        {"5", "", "ZPCoin_WithdrawEnterAddress"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toastKey);
        // The entry keeps the typed values in its own members, so they are emptied and the table
        // reloaded; otherwise the text of the previous case would still be there when the next one
        // types.
        entry->withdrawCount.clear();
        entry->addressStr.clear();
        entry->tableView->reloadData();
        enter(*entry, c.amount, c.address);
        EXPECT_TRUE(toasted(text(c.toastKey)));
        EXPECT_EQ(top<Entry>(), entry);
    }
    // The refusals happen on the entry itself: no request went out and the balance is untouched.
    EXPECT_EQ(servedCount("portal/index/PostTb"), 0u);
    EXPECT_EQ(coins(), 100);
}

TEST_F(CoinWithdrawalTest, AWithdrawalPostsWhatWasTypedAndTheStatusShowsIt) {
    setCoins(100);
    auto entry = openEntry();
    // Mixed case and an inner space show that the address travels unchanged through all three
    // screens.
    enter(*entry, "40", "0xAbC 123");
    EXPECT_EQ(entry->withdrawCount, "40");
    EXPECT_EQ(entry->addressStr, "0xAbC 123");
    auto confirm = top<Confirm>();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->coinNum, "40");
    EXPECT_EQ(confirm->coinAddress, "0xAbC 123");
    EXPECT_EQ(summary(*confirm->tableView, 0), (std::vector<std::string>{"提现数量:40QU币", "交易费用:2.00QU币",
                                                                      "提币地址:0xAbC 123"}));
    driver->writeSnapshot("coin-withdrawal-confirm");

    postWithdrawal(*confirm);
    EXPECT_EQ(servedCount("portal/index/PostTb"), 1u);
    auto status = top<Status>();
    ASSERT_TRUE(status);
    // 100 less 40 leaves 60: the fee of 2.00 is shown but not taken from the balance on top of the
    // amount.
    EXPECT_EQ(coins(), 60);
    EXPECT_EQ(status->type, 0);
    EXPECT_EQ(status->coinNum, "40");
    EXPECT_EQ(status->fee, "2.00");
    EXPECT_EQ(status->coinAddress, "0xAbC 123");
    // The number is not known beforehand, so it is only checked to exist here and then used as the
    // expected value for the row and the pasteboard.
    EXPECT_FALSE(status->order_id.empty()) << "the stack's order number";
    auto state = cellAt<NoVek_WithdrawStatus_NoVekCell>(*status->tableView, 0);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->titleLabel->text(), text("ZPCoin_StateWaiting"));
    EXPECT_EQ(summary(*status->tableView, 1), (std::vector<std::string>{"提现数量:40QU币", "交易费用:2.00QU币",
                                                                     "提币地址:0xAbC 123"}));
    auto orderRow = cellAt<NoVek_WithdrawInfo_NoVekCell>(*status->tableView, 2, 0);
    ASSERT_TRUE(orderRow);
    EXPECT_EQ(orderRow->titleLabel->text(), text("ZPCoin_OrderNumber") + status->order_id);
    // Asserted before the tap, because the copy button is shown on some rows of this section and
    // not on others; the third row has none.
    ASSERT_TRUE(orderRow->isShowCopy());
    ASSERT_TRUE(driver->tap(*orderRow->copiedBtn));
    // The copy holds the bare number, without the title that precedes it in the label.
    EXPECT_EQ(platform::Pasteboard::general().string().value_or(""), status->order_id);
    EXPECT_TRUE(toasted(text("ZPCoin_Copied")));
    EXPECT_FALSE(cellAt<NoVek_WithdrawInfo_NoVekCell>(*status->tableView, 2, 2)->isShowCopy());
    driver->writeSnapshot("coin-withdrawal-status");

    // The confirmation has gone: back lands on the entry, and nothing posts twice.
    const auto& stack = navigation->subViews();
    EXPECT_EQ(std::find(stack.begin(), stack.end(), confirm), stack.end());
    // Goes back by the screen's own button, so the landing place is the one a user would reach.
    ASSERT_TRUE(driver->tap(status->qv_gotoBackBtn));
    settle();
    EXPECT_EQ(top<Entry>(), entry);
    EXPECT_EQ(servedCount("portal/index/PostTb"), 1u);
    EXPECT_EQ(coins(), 60);
}

TEST_F(CoinWithdrawalTest, MoreCoinsThanHeldAreRefusedByTheStackAndTheConfirmationStays) {
    setCoins(10);
    auto entry = openEntry();
    // The entry does not compare the amount with the balance: 40 coins against 10 held still reach
    // the confirmation.
    enter(*entry, "40", "addr-9");
    auto confirm = top<Confirm>();
    ASSERT_TRUE(confirm);
    shell.overlays.clear();
    postWithdrawal(*confirm);
    // The request did go out once, so the refusal came from the server; the confirmation stays on
    // top and the 10 coins are kept.
    EXPECT_EQ(servedCount("portal/index/PostTb"), 1u);
    EXPECT_EQ(top<Confirm>(), confirm);
    EXPECT_FALSE(shell.overlays.empty()) << "the stack's message";
    EXPECT_EQ(coins(), 10);
}

} // namespace

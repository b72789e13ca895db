// The transfer records with a friend against the development server's
// ledger: 21 transfers to the friend, signed with the money digest as the
// transfer screen signs them, come back newest first, 20 on page 0 and the
// last on page 1 asked for by a pull-up, each with its description, its
// amount as two decimals and the waiting transfer's state.

#include "WalletScreensTestSupport.h"

#include "Label.h"
#include "Md5.h"
#include "QV_ZPRecord_QVCell.h"
#include "QV_ZPTransferRecordTableVC.h"
#include "ZPServer+Wallet.h"

#include <string>

namespace {

class TransferRecordStackTest : public WalletScreensTest {
protected:
    static constexpr const char* kPay = "246810";

    // A transfer of `money` yuan (its shortest form) from the signed-in
    // account to `to`, signed at the server's second.
    void transfer(const Account& to, const std::string& money) {
        const int64_t time = static_cast<int64_t>(serverTime.load());
        const std::string secret = md5(md5(std::string(kApiKey) + std::to_string(time) + money) +
                                       std::to_string(account.userId) + account.token + md5(kPay));
        auto caller = makeCaller();
        server().wallet().QV_transferToPeopleWithUserId(std::to_string(to.userId), money, "", time, secret, caller);
        const auto r = waitFor(caller);
        ASSERT_EQ(r.kind, "success") << money << " " << r.dict.dump();
    }
};

TEST_F(TransferRecordStackTest, TheLedgersTransfersToAFriendComeAPageAtATime) {
    const Account bob = signedInAccount("13700006690", "Bob");
    actAs(account);
    ASSERT_TRUE(dev->setPayPassword(account.userId, kPay));
    ASSERT_TRUE(dev->changeBalance(account.userId, 100000));
    for (int i = 1; i <= 21; ++i) transfer(bob, std::to_string(i));

    auto records = std::make_shared<QV_ZPTransferRecordTableVC>();
    records->qv_userId = std::to_string(bob.userId);
    pushAndSettle(records);
    ASSERT_TRUE(runUntil([&] { return !server().hasRequestsOf(records); }));
    settle(0.2);
    ASSERT_EQ(records->array.size(), 20u);
    EXPECT_EQ(servedCount("friend/consumeRecordList"), 1u);
    // Newest first: the last transfer, 21 yuan.
    const auto& newest = records->array.front();
    EXPECT_EQ(newest.desc, "Transfer to Bob");
    EXPECT_EQ(newest.money.fen(), -2100);
    EXPECT_EQ(newest.status, QV_ZPRecordModel::kStatusPaid);
    driver->layout();
    auto cell = std::dynamic_pointer_cast<QV_ZPRecord_QVCell>(records->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->money->text(), "-21.00");
    EXPECT_EQ(cell->status->text(), text("ZP_PayToComplete"));
    EXPECT_EQ(cell->desc->text(), "Transfer to Bob");

    records->QV_scrollToPageDown();
    ASSERT_TRUE(runUntil([&] { return records->array.size() == 21; }));
    EXPECT_EQ(records->array.back().money.fen(), -100);
    EXPECT_EQ(servedCount("friend/consumeRecordList"), 2u);
}

} // namespace

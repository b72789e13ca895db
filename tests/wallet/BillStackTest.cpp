// The bill against the development server's ledger: 25 operator bookings
// come back newest first, 20 on page 0, and the user scrolling on past the
// last card brings in the other five, and on past the end asks for no page
// beyond the server's last.

#include "WalletScreensTestSupport.h"

#include "QV_ZPConstant.h"
#include "QV_ZPRecordCode_QVVC.h"
#include "UserDefaults.h"

#include <nlohmann/json.hpp>

#include <string>

namespace {

using BillStackTest = WalletScreensTest;

TEST_F(BillStackTest, ScrollingOnPastTheLastCardBringsInTheNextPageAndNoneBeyondTheLast) {
    actAs(account);
    for (int i = 1; i <= 25; ++i) ASSERT_TRUE(dev->changeBalance(account.userId, i % 2 ? 100 * i : -10));
    for (const char* language : {"en", "zh"}) {
        SCOPED_TRACE(language);
        platform::UserDefaults::standard().set("kLocalLanguage", language);
        QV_ZPConstant::resetForTesting();
        const size_t before = servedCount("user/consumeRecord/list");
        auto bill = std::make_shared<QV_ZPRecordCode_QVVC>();
        pushAndSettle(bill);
        ASSERT_TRUE(runUntil([&] { return !server().hasRequestsOf(bill); }));
        settle(0.2);
        ASSERT_EQ(bill->qv_dataArr.size(), 20u);
        const auto frame = bill->tableView->frameInWindow();
        // On past the end, and on again: no page beyond the server's last.
        for (int i = 0; i < 15 && (bill->qv_dataArr.size() == 20 || i < 4); ++i) {
            driver->drag({frame.midX(), frame.maxY() - 40}, {frame.midX(), frame.minY() + 40}, 8);
            settle(0.3);
            runUntil([&] { return !server().hasRequestsOf(bill); });
        }
        EXPECT_EQ(bill->qv_dataArr.size(), 25u);
        EXPECT_EQ(servedCount("user/consumeRecord/list"), before + 2);
        EXPECT_EQ(bill->tableView->numberOfSections(), 25);
        driver->writeSnapshot(std::string("bill-last-page-") + language);
        navigation->popViewController(false);
        settle();
    }
    platform::UserDefaults::standard().set("kLocalLanguage", nlohmann::json());
    QV_ZPConstant::resetForTesting();
}

} // namespace

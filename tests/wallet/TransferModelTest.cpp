// The transfer record: what a "zinTransfer/getTransferInfo" dictionary
// becomes, with its times formatted in the device's zone and a missing time
// left empty.

#include "QV_ZPTransferModel.h"

#include "DateFormatter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

class TransferModelTest : public ::testing::Test {
protected:
    void SetUp() override { platform::DateFormatter::setDefaultTimeZone("Asia/Shanghai"); }
    void TearDown() override { platform::DateFormatter::setDefaultTimeZone(""); }
};

TEST_F(TransferModelTest, ADictionaryFillsEveryFieldAndTheTimesAreFormatted) {
    QV_ZPTransferModel model;
    model.getTransferDataWithDict({{"userId", 10001},
                                   {"toUserId", "10002"},
                                   {"userName", "Ann"},
                                   {"reamrk", "rent"},
                                   {"money", 8.5},
                                   {"status", 2},
                                   {"createTime", 1700000000},
                                   {"receiptTime", "1700000061"}});
    EXPECT_EQ(model.userId, 10001);
    EXPECT_EQ(model.toUserId, 10002);
    EXPECT_EQ(model.userName, "Ann");
    EXPECT_EQ(model.reamrk, "rent");
    EXPECT_EQ(model.money, ZPMoneyAmount::fromFen(850));
    EXPECT_EQ(model.moneyDisplay(), "¥8.50");
    EXPECT_EQ(model.status, QV_ZPTransferModel::kStatusReceived);
    EXPECT_EQ(model.createTime, "2023-11-15 06:13:20");
    EXPECT_EQ(model.receiptTime, "2023-11-15 06:14:21");
    // No return time: an empty line, not the start of 1970.
    EXPECT_EQ(model.outTime, "");

    // A later dictionary replaces everything; what it lacks goes empty.
    model.getTransferDataWithDict({{"status", -1}, {"outTime", 1700086400}, {"money", "12.50"}});
    EXPECT_EQ(model.status, QV_ZPTransferModel::kStatusReturned);
    EXPECT_EQ(model.userId, 0);
    EXPECT_EQ(model.userName, "");
    EXPECT_EQ(model.createTime, "");
    EXPECT_EQ(model.outTime, "2023-11-16 06:13:20");
    EXPECT_EQ(model.moneyDisplay(), "¥12.50");
}

TEST_F(TransferModelTest, TimesThatAreMissingOrNoNumberFormatToNothing) {
    for (const auto& value : {nlohmann::json(), nlohmann::json("<null>"), nlohmann::json("soon"),
                              nlohmann::json::array(), nlohmann::json::object()})
        EXPECT_EQ(QV_ZPTransferModel::getTime(value), "") << value.dump();
    EXPECT_EQ(QV_ZPTransferModel::getTime(0), "1970-01-01 08:00:00");
}

TEST_F(TransferModelTest, AReplyThatIsNoDictionaryLeavesTheRecordAsItWas) {
    QV_ZPTransferModel model;
    model.getTransferDataWithDict({{"status", 1}, {"userId", 7}});
    model.getTransferDataWithDict(nlohmann::json::array({1, 2}));
    model.getTransferDataWithDict("status");
    EXPECT_EQ(model.status, QV_ZPTransferModel::kStatusWaiting);
    EXPECT_EQ(model.userId, 7);
    // An unknown status stays what the server said: no known state.
    // An unreadable amount counts as none.
    model.getTransferDataWithDict({{"status", 0}, {"money", "8,5"}});
    EXPECT_EQ(model.status, 0);
    EXPECT_EQ(model.money, ZPMoneyAmount());
}

} // namespace

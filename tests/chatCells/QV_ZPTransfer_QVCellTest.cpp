// The transfer bubble: the note line (the note, or the payee's remark or
// nickname for my transfer, a fixed line for a received one), the amount,
// the layout, the dimmed received transfer and the tap with its row; the
// server's amount over the one the message claims.

#include "QV_ZPCard_QVCellTestSupport.h"

#include "HttpClient.h"
#include "QV_ZPImageView.h"
#include "QV_ZPTransfer_QVCell.h"

namespace {

using platform::Rect;

class TransferCellTest : public ChatCardCellTest {
protected:
    static constexpr const char* kInfoPath = "/zinTransfer/getTransferInfo";

    void SetUp() override {
        ChatCardCellTest::SetUp();
        QV_ZPTransfer_QVCell::resetAmountsForTesting();
    }
    void TearDown() override {
        QV_ZPTransfer_QVCell::resetAmountsForTesting();
        ChatCardCellTest::TearDown();
    }
    // Waits until the transfers asked for have been answered and the
    // answers have reached the bubbles.
    bool infoAnswered(size_t asked) {
        const bool got = runUntil([&] {
            return http.requestsTo(kInfoPath).size() >= asked && platform::HttpClient::shared().activeCount() == 0;
        });
        step(0.1);
        return got;
    }
    void storeFriend(const std::string& id, const std::string& nickname, const std::optional<std::string>& remark) {
        QV_ZPUserObject row;
        row.userId = id;
        row.userNickname = nickname;
        row.remarkName = remark;
        ASSERT_TRUE(row.insert());
    }
};

TEST_F(TransferCellTest, TheNoteLineNamesThePayeeWhenThereIsNoNote) {
    ASSERT_NO_FATAL_FAILURE(storeFriend("10201", "Ivy", std::string("Auntie Ivy")));
    ASSERT_NO_FATAL_FAILURE(storeFriend("10202", "Jack", std::nullopt));
    ASSERT_NO_FATAL_FAILURE(storeFriend("10203", "Kim", std::string("")));
    struct Case {
        bool mine;
        const char* note;
        const char* payee;
        std::string line;
    };
    const std::string to = localized("ZP_TransferTo");
    const Case cases[] = {
        {true, "Rent for May", "10201", "Rent for May"},
        {false, "Rent for May", kMe, "Rent for May"},
        {true, "", "10201", to + "Auntie Ivy"},
        {true, "", "10202", to + "Jack"},
        {true, "", "10203", to + "Kim"},
        // A payee without a friend row: the line alone.
        {true, "", "10299", to},
        {false, "", kMe, localized("ZP_TransferToYou")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Msg m;
        m.type = Msg::kTypeTransfer;
        m.fromUserId = c.mine ? kMe : kFriend;
        m.toUserId = c.payee;
        m.setFileName(std::string(c.note));
        EXPECT_EQ(QV_ZPTransfer_QVCell::noteLine(m), c.line);
    }
    EXPECT_NE(to, "ZP_TransferTo");
}

// The amount travels in its shortest form ("8.5"); the bubble shows two
// decimals, and a text that is no amount as it came.
TEST_F(TransferCellTest, TheAmountShowsTwoDecimals) {
    const std::pair<const char*, const char*> cases[] = {
        {"8.5", "¥8.50"}, {"8", "¥8.00"}, {"0.29", "¥0.29"}, {"12.50", "¥12.50"}, {"lots", "¥lots"}};
    std::vector<MsgRef> list;
    int n = 0;
    for (const auto& [sent, shown] : cases) list.push_back(storeKind("d" + std::to_string(n++), Msg::kTypeTransfer, true, sent, "tr", ""));
    show(list);
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto cell = QV_ZPBaseChat_QVCell::make<QV_ZPTransfer_QVCell>("QV_ZPTransfer_QVCell");
        cell->msg = list[i];
        cell->setCellData();
        EXPECT_EQ(cell->moneyLabel->text(), cases[i].second) << cases[i].first;
        EXPECT_EQ(list[i]->content, cases[i].first) << "what was sent stays as it is";
    }
}

TEST_F(TransferCellTest, AmountLayoutDimmingAndTheTapWithItsRow) {
    auto mine = storeKind("t1", Msg::kTypeTransfer, true, "12.50", "tr1", "Lunch");
    auto received = storeKind("t2", Msg::kTypeTransfer, false, "99.00", "tr2", "", 2);
    show({mine, received});
    auto own = cellAt<QV_ZPTransfer_QVCell>(0);
    auto theirs = cellAt<QV_ZPTransfer_QVCell>(1);
    ASSERT_TRUE(own && theirs);
    EXPECT_EQ(own->bubbleBg->frame(), Rect(375 - 58 - 220, 10, 220, 87));
    EXPECT_EQ(theirs->bubbleBg->frame(), Rect(58, 10, 220, 87));
    EXPECT_EQ(own->headImageView->frame(), Rect(12, 11, 36, 36));
    EXPECT_EQ(own->moneyLabel->frame(), Rect(56, 34, 160, 20));
    EXPECT_EQ(own->title->frame(), Rect(13, 66, 194, 17));
    EXPECT_EQ(own->moneyLabel->text(), "¥12.50");
    EXPECT_EQ(own->nameLabel->text(), "Lunch");
    EXPECT_EQ(theirs->nameLabel->text(), localized("ZP_TransferToYou"));
    EXPECT_EQ(own->title->text(), localized("ZP_Transfer"));
    EXPECT_DOUBLE_EQ(own->imageBackground->alpha(), 1);
    EXPECT_DOUBLE_EQ(theirs->imageBackground->alpha(), 0.7);

    NotificationRecorder taps(zpchatcells::kTransferDidTouchNotification);
    EXPECT_TRUE(driver->tap(theirs->bubbleBg));
    step(0.1);
    ASSERT_EQ(taps.count, 1);
    EXPECT_EQ(taps.objects[0], received);
    EXPECT_EQ(received->index, 1);
    // A reused cell takes the next transfer's state: no longer dimmed.
    theirs->msg = mine;
    theirs->setCellData();
    EXPECT_DOUBLE_EQ(theirs->imageBackground->alpha(), 1);
    EXPECT_EQ(theirs->nameLabel->text(), "Lunch");
}

// The message's amount is the sender's word; the server's transfer is the
// money. Each transfer id is asked for once, whatever number of bubbles
// show it, and a claim the server does not bear out is named in the caption.
TEST_F(TransferCellTest, TheBubbleShowsTheServersAmountAndNamesAFalseClaim) {
    server().config->apiUrl = http.url("/");
    http.on("POST", kInfoPath, [](const RecordedRequest& request, TestReply& reply) {
        const std::string id = request.formValue("id");
        const double money = id == "tr-honest" ? 12.5 : 0.01;
        reply = TestReply::json(nlohmann::json{{"resultCode", 1},
                                              {"data", {{"money", money}, {"status", 1}, {"userId", 10201}}}}
                                   .dump());
    });
    auto inflated = storeKind("c1", Msg::kTypeTransfer, false, "1000000", "tr-inflated", "");
    auto again = storeKind("c2", Msg::kTypeTransfer, false, "1000000", "tr-inflated", "");
    auto honest = storeKind("c3", Msg::kTypeTransfer, true, "12.50", "tr-honest", "Lunch");
    show({inflated, again, honest});
    ASSERT_TRUE(infoAnswered(2));
    driver->layout();
    EXPECT_EQ(http.requestsTo(kInfoPath).size(), 2u) << "one question per transfer";

    const std::string claimed = localized("ZP_TransferClaimed%@");
    ASSERT_NE(claimed, "ZP_TransferClaimed%@");
    const std::string falseClaim = claimed.substr(0, claimed.find("%@")) + "¥1000000.00" +
                                   claimed.substr(claimed.find("%@") + 2);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        auto cell = cellAt<QV_ZPTransfer_QVCell>(row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->moneyLabel->text(), "¥0.01");
        EXPECT_EQ(cell->title->text(), falseClaim);
    }
    auto fair = cellAt<QV_ZPTransfer_QVCell>(2);
    ASSERT_TRUE(fair);
    EXPECT_EQ(fair->moneyLabel->text(), "¥12.50");
    EXPECT_EQ(fair->title->text(), localized("ZP_Transfer"));
    EXPECT_FALSE(driver->writeSnapshot("transfer-bubbles-claims").empty());

    // A bubble shown again reads the answer it already has.
    fair->msg = inflated;
    fair->setCellData();
    EXPECT_EQ(fair->moneyLabel->text(), "¥0.01");
    EXPECT_EQ(fair->title->text(), falseClaim);
    step(1);
    EXPECT_EQ(http.requestsTo(kInfoPath).size(), 2u);
}

TEST_F(TransferCellTest, SnapshotOfBothSides) {
    auto mine = storeKind("s1", Msg::kTypeTransfer, true, "12.50", "tr1", "Lunch");
    auto theirs = storeKind("s2", Msg::kTypeTransfer, false, "99.00", "tr2", "");
    show({mine, theirs});
    EXPECT_FALSE(driver->writeSnapshot("transfer-bubbles").empty());
    const PixelProbe probe(window->snapshot());
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        auto cell = cellAt<QV_ZPTransfer_QVCell>(row);
        const Rect card = inWindow(cell->imageBackground);
        EXPECT_TRUE(PixelProbe::near(probe.at({card.maxX() - 8, card.y() + 40}), platform::Color::fromRgb(0xFA9D3B)));
        // The white ring of the mark and the white amount.
        const auto isWhite = [](platform::Color c) { return c.red > 0.95 && c.green > 0.95 && c.blue > 0.95; };
        EXPECT_GT(probe.count(inWindow(cell->headImageView), isWhite), 30);
        EXPECT_GT(probe.count(inWindow(cell->moneyLabel), isWhite), 10);
    }
}

} // namespace

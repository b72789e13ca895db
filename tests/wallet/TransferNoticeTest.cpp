// The payment notices: the cards of every kind read from a real store
// (titles, amounts, the other party by role, the top-ups' states and their
// colours, the row heights, the two times of a returned transfer), a notice
// that holds no JSON object left out and logged, a payee's receipt kept as
// its text shown as that text, the newest selected and in view, and the
// older notices read a page at a time as the top comes into view, the rows
// in view staying where they were; and the messages tab's
// row of the payment account opening the list.

#include "WalletScreensTestSupport.h"

#include "Label.h"
#include "Log.h"
#include "PixelProbe.h"
#include "QV_ZPTransferNotice_QVCell.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPMsg_QVViewController.h"
#include "QV_ZPTransferNotice_QVVC.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "UserDefaults.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using Cell = QV_ZPTransferNotice_QVCell;
using json = nlohmann::json;
constexpr double kNoticeTime = 1700000000;

class TransferNoticeTest : public WalletScreensTest {
protected:
    std::shared_ptr<QV_ZPTransferNotice_QVVC> openNotices() {
        auto notices = std::make_shared<QV_ZPTransferNotice_QVVC>();
        notices->init();
        pushAndSettle(notices);
        return notices;
    }
    static std::vector<std::string> idsOf(const QV_ZPTransferNotice_QVVC& list) {
        std::vector<std::string> ids;
        for (const auto& m : list.array) ids.push_back(m->messageId.value_or(""));
        return ids;
    }
    // The row's cell, scrolled into view.
    std::shared_ptr<Cell> cellAt(QV_ZPTransferNotice_QVVC& list, int row) {
        list.tableView->scrollToRow({0, row}, platform::TableViewScrollPosition::Middle, false);
        driver->layout();
        return std::dynamic_pointer_cast<Cell>(list.tableView->cellForRowAtIndexPath({0, row}));
    }
    static std::string longNote() {
        std::string note;
        for (int i = 0; i < 12; ++i) note += "银行转账已到账，请在钱包中查看余额。";
        return note;
    }
};

TEST_F(TransferNoticeTest, EveryKindOfNoticeShowsItsCardAndTheNewestIsInView) {
    const std::string other = "20002";
    storeNotice("n89", 89,
                json{{"userId", me()}, {"toUserId", other}, {"userName", "Bob"}, {"reamrk", "rent"}, {"money", 8.5},
                     {"status", -1}, {"createTime", 1700000000}, {"outTime", "1700086400"}},
                kNoticeTime);
    storeNotice("n90", 90,
                json{{"userId", me()}, {"userName", "Me"}, {"toUserId", other}, {"toUserName", "Bob"},
                     {"money", "12.5"}, {"type", 1}, {"createTime", 1700000100}},
                kNoticeTime + 60);
    storeNotice("text", 90, std::string("paid 12.50 to Bob"), kNoticeTime + 90);
    storeNotice("n91", 91,
                json{{"userId", "20003"}, {"userName", "Carol"}, {"toUserId", me()}, {"toUserName", "Me"},
                     {"money", 0.29}, {"type", 1}},
                kNoticeTime + 120);
    storeNotice("list", 91, std::string("[1, 2]"), kNoticeTime + 150);
    storeNotice("n92", 92,
                json{{"userId", me()}, {"userName", "Me"}, {"toUserName", "Dan"}, {"money", 100}, {"type", 2}},
                kNoticeTime + 180);
    storeNotice("n93", 93, json{{"userId", "20005"}, {"userName", "Eve"}, {"money", "1.05"}, {"type", 2}},
                kNoticeTime + 240);
    storeNotice("n98", 98, json{{"amount", 50}, {"statusMsg", "到账"}, {"payStatus", 1}}, kNoticeTime + 300);
    storeNotice("n99", 99, json{{"amount", "20.00"}, {"statusMsg", longNote()}, {"payStatus", 0}}, kNoticeTime + 360);

    auto list = openNotices();
    ASSERT_EQ(top<QV_ZPTransferNotice_QVVC>(), list);
    EXPECT_EQ(titleOf(*list), text("ZP_PaymentNo."));
    // Oldest first; the two notices that hold no JSON object are left out, logged.
    EXPECT_EQ(idsOf(*list), (std::vector<std::string>{"n89", "n90", "n91", "n92", "n93", "n98", "n99"}));
    const std::string log = platform::capturedLog();
    EXPECT_NE(log.find("notice text of type 90 holds no JSON object"), std::string::npos) << log;
    EXPECT_NE(log.find("notice list of type 91 holds no JSON object"), std::string::npos) << log;
    EXPECT_FALSE(list->mayHaveOlderNotices());
    // The newest is selected and in view.
    const auto newest = platform::IndexPath(0, 6);
    EXPECT_EQ(list->tableView->indexPathForSelectedRow(), std::optional<platform::IndexPath>(newest));
    const auto shown = list->tableView->indexPathsForVisibleRows();
    EXPECT_NE(std::find(shown.begin(), shown.end(), newest), shown.end());
    const std::string snapshot = driver->writeSnapshot("payment-notices-newest");
    EXPECT_FALSE(snapshot.empty());

    struct Case {
        const char* title;
        const char* moneyTitle;
        const char* money;
        const char* secondTitle;
        std::string second;
        std::string note;
        double height; // 0: a top-up, its note's height plus 197
        bool times;
    };
    const std::vector<Case> cases = {
        {"ZP_RefundNoticeOfOverdueTransfer", "ZP_Refunds", "¥8.50", "ZP_TheRefundWay", text("ZP_ReturnedToTheChange"),
         text("ZP_TransferIsOverdueAndTheChange"), 271, true},
        {"ZP_PaymentNo.", "ZP_GetMoney", "¥12.50", "ZP_Payee", "Bob", text("ZP_PaymentToFriend"), 215, false},
        {"ZP_ReceiptNotice", "ZP_GetMoney", "¥0.29", "ZP_Drawee", "Carol", text("ZP_PaymentReceived"), 215, false},
        {"ZP_PaymentNo.", "ZP_GetMoney", "¥100.00", "ZP_Drawee", "Dan", text("ZP_PaymentToFriend"), 215, false},
        {"ZP_ReceiptNotice", "ZP_GetMoney", "¥1.05", "ZP_Payee", "Eve", text("ZP_PaymentReceived"), 215, false},
        {"ZP_RechargeNotice", "ZP_AmountCredited", "¥50.00", "ZP_CurrentStatus", text("ZP_RechargeSucceeded"), "到账",
         0, false},
        {"ZP_RechargeNotice", "ZP_AmountCredited", "¥20.00", "ZP_CurrentStatus", text("ZP_RechargeProcessing"),
         longNote(), 0, false},
    };
    // Scrolled through in both directions, so reused cells show their own notice.
    for (const int row : {6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6}) {
        const Case& c = cases[static_cast<size_t>(row)];
        SCOPED_TRACE(idsOf(*list)[static_cast<size_t>(row)]);
        auto cell = cellAt(*list, row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->title->text(), text(c.title));
        EXPECT_EQ(cell->moneyTit->text(), text(c.moneyTitle));
        EXPECT_EQ(cell->moneyLab->text(), c.money);
        EXPECT_EQ(cell->payTit->text(), text(c.secondTitle));
        EXPECT_EQ(cell->nameLab->text(), c.second);
        EXPECT_EQ(cell->noteLab->text(), c.note);
        EXPECT_FALSE(cell->noteLab->isTruncated());
        EXPECT_EQ(cell->backLab->isHidden(), !c.times);
        EXPECT_EQ(cell->sendTime->isHidden(), !c.times);
        const double height = list->tableView->rectForRow({0, row}).height();
        // A row is 15 taller than its card, which sits 10 from the row's top.
        EXPECT_DOUBLE_EQ(cell->baseView->frame().height() + Cell::kRowExtra, height);
        EXPECT_DOUBLE_EQ(cell->baseView->frame().minY(), 10);
        if (c.height > 0) {
            EXPECT_DOUBLE_EQ(height, c.height);
        } else {
            // A top-up's row grows by exactly its note's height.
            EXPECT_DOUBLE_EQ(height, 197 + cell->noteLab->frame().height());
        }
    }
    // The long top-up note takes several lines.
    EXPECT_GT(list->tableView->rectForRow({0, 6}).height(), list->tableView->rectForRow({0, 5}).height() + 40);

    // The returned transfer's two times, in the device's zone.
    auto refund = cellAt(*list, 0);
    EXPECT_EQ(refund->backLab->text(), text("ZP_ReturnTheTime"));
    EXPECT_EQ(refund->backTime->text(), "2023-11-16 06:13:20");
    EXPECT_EQ(refund->sendLab->text(), text("ZP_TransferTime"));
    EXPECT_EQ(refund->sendTime->text(), "2023-11-15 06:13:20");
    // The top-ups' states in their colours.
    EXPECT_EQ(cellAt(*list, 5)->nameLab->textColor(), Cell::creditedColor());
    EXPECT_EQ(cellAt(*list, 6)->nameLab->textColor(), Cell::processingColor());
    EXPECT_EQ(cellAt(*list, 1)->nameLab->textColor(), platform::Color::lightGrayColor());
}

TEST_F(TransferNoticeTest, InEveryLanguageTheReturnCardsRowTitlesAndNoteFitTheirPlaces) {
    storeNotice("n89", 89,
                json{{"userId", me()}, {"toUserId", "20002"}, {"userName", "Bob"}, {"money", 8}, {"status", -1},
                     {"createTime", kNoticeTime - 86400}, {"outTime", kNoticeTime}},
                kNoticeTime);
    for (const char* language : {"zh", "big5", "en", "malay", "th"}) {
        SCOPED_TRACE(language);
        platform::UserDefaults::standard().set("kLocalLanguage", language);
        QV_ZPConstant::resetForTesting();
        auto list = openNotices();
        auto cell = cellAt(*list, 0);
        ASSERT_TRUE(cell);
        // The titles are single lines beside their values, the note one line
        // on a card of fixed height: none may be cut short.
        const auto naturalWidth = [](const platform::Label& label) {
            return label.sizeThatFits(platform::Size(1e4, label.frame().height())).width;
        };
        for (const auto& title : {cell->payTit, cell->noteTit, cell->backLab, cell->sendLab}) {
            EXPECT_LE(naturalWidth(*title), Cell::kRowTitleWidth) << title->text();
        }
        EXPECT_LE(naturalWidth(*cell->noteLab), cell->noteLab->frame().width()) << cell->noteLab->text();
        navigation->popViewController(false);
        settle();
    }
    platform::UserDefaults::standard().set("kLocalLanguage", nlohmann::json());
    QV_ZPConstant::resetForTesting();
}

TEST_F(TransferNoticeTest, ACreditedTopUpIsDrawnGreenOnAWhiteCardOverTheListBackground) {
    storeNotice("n98", 98, json{{"amount", 50}, {"statusMsg", "到账"}, {"payStatus", 1}}, kNoticeTime);
    storeNotice("n90", 90, json{{"userId", me()}, {"toUserName", "Bob"}, {"money", 3}, {"type", 1}}, kNoticeTime + 60);
    auto list = openNotices();
    ASSERT_EQ(list->array.size(), 2u);
    auto cell = cellAt(*list, 0);
    ASSERT_TRUE(cell);
    driver->writeSnapshot("payment-notices-top-up");
    const PixelProbe probe(window->snapshot());
    // Inside the card, right of its title: white; below the card: the list's grey.
    const auto card = cell->baseView->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at({card.maxX() - 20, card.minY() + 5}), platform::Color::whiteColor()))
        << PixelProbe::describe(probe.at({card.maxX() - 20, card.minY() + 5}));
    const platform::Color listGrey = platform::Color::rgba(239 / 255.0, 239 / 255.0, 244 / 255.0);
    EXPECT_TRUE(PixelProbe::near(probe.at({card.midX(), card.maxY() + 3}), listGrey))
        << PixelProbe::describe(probe.at({card.midX(), card.maxY() + 3}));
    // The state's text is drawn in the credited green.
    const auto status = cell->nameLab->frameInWindow();
    const auto green = probe.inkBounds(status, [](platform::Color c) {
        return PixelProbe::near(c, Cell::creditedColor(), 0.12);
    });
    EXPECT_FALSE(green.isEmpty()) << "no green text in the state row";
    // The title is drawn in the notice blue-grey, not the state's green.
    const auto titleGreen = probe.inkBounds(cell->title->frameInWindow(), [](platform::Color c) {
        return PixelProbe::near(c, Cell::creditedColor(), 0.12);
    });
    EXPECT_TRUE(titleGreen.isEmpty());
}

TEST_F(TransferNoticeTest, OlderNoticesArriveAPageAtATimeAsTheTopComesIntoView) {
    // 45 notices, the 21st from the oldest no JSON: three pages of 20.
    for (int i = 0; i < 45; ++i) {
        const std::string id = "p" + std::to_string(i);
        if (i == 20) storeNotice(id, 90, std::string("garbled"), kNoticeTime + i);
        else storeNotice(id, 90, json{{"userId", me()}, {"toUserName", "Bob"}, {"money", i}, {"type", 1}}, kNoticeTime + i);
    }
    auto list = openNotices();
    ASSERT_EQ(list->array.size(), 20u);
    EXPECT_EQ(idsOf(*list).front(), "p25");
    EXPECT_EQ(idsOf(*list).back(), "p44");
    EXPECT_TRUE(list->mayHaveOlderNotices());
    EXPECT_EQ(list->tableView->indexPathForSelectedRow(), std::optional<platform::IndexPath>({0, 19}));

    // Scrolled to the top: the page before comes in above, the rows in view stay.
    const auto onScreenTop = [&](size_t row) {
        return list->tableView->rectForRow({0, static_cast<int>(row)}).minY() - list->tableView->contentOffset().y;
    };
    // Where the top row is on screen once scrolled to the top, before the
    // table has shown it.
    const auto scrollToTop = [&] {
        list->tableView->setContentOffset(platform::Point(0, list->tableView->minimumContentOffset().y));
        const double at = onScreenTop(0);
        driver->layout();
        settle(0.2);
        return at;
    };
    const double wasAt = scrollToTop();
    ASSERT_TRUE(runUntil([&] { return list->array.size() > 20; }));
    EXPECT_EQ(list->array.size(), 39u);
    EXPECT_EQ(idsOf(*list)[19], "p25");
    EXPECT_EQ(idsOf(*list)[18], "p24");
    EXPECT_EQ(idsOf(*list)[15], "p21");
    EXPECT_EQ(idsOf(*list)[14], "p19") << "the garbled notice is left out";
    EXPECT_DOUBLE_EQ(onScreenTop(19), wasAt);
    // The newest stays the selected row.
    EXPECT_EQ(list->tableView->indexPathForSelectedRow(), std::optional<platform::IndexPath>({0, 38}));

    scrollToTop();
    ASSERT_TRUE(runUntil([&] { return list->array.size() > 39; }));
    EXPECT_EQ(list->array.size(), 44u);
    EXPECT_EQ(idsOf(*list).front(), "p0");
    EXPECT_FALSE(list->mayHaveOlderNotices());
    scrollToTop();
    settle(0.2);
    EXPECT_EQ(list->array.size(), 44u);
    for (size_t i = 1; i < list->array.size(); ++i)
        EXPECT_LT(*list->array[i - 1]->timeSend, *list->array[i]->timeSend) << i;
}

TEST_F(TransferNoticeTest, ANewestPageOfNothingButUnreadableNoticesShowsTheOnesBeforeIt) {
    for (int i = 0; i < 3; ++i)
        storeNotice("ok" + std::to_string(i), 91, json{{"userName", "Carol"}, {"money", i}, {"type", 1}}, kNoticeTime + i);
    for (int i = 0; i < 20; ++i) storeNotice("bad" + std::to_string(i), 91, std::string("{"), kNoticeTime + 10 + i);
    auto list = openNotices();
    EXPECT_EQ(idsOf(*list), (std::vector<std::string>{"ok0", "ok1", "ok2"}));
    EXPECT_FALSE(list->mayHaveOlderNotices());
    EXPECT_EQ(list->tableView->indexPathForSelectedRow(), std::optional<platform::IndexPath>({0, 2}));
}

TEST_F(TransferNoticeTest, AReceivedTransfersNoticeShowsItsTextInEveryLanguage) {
    storeNotice("n90", 90, json{{"userId", me()}, {"toUserName", "Bob"}, {"money", 3}, {"type", 1}}, kNoticeTime);
    // The payee's receipt, as the payment account tells the payer: kept as
    // its text.
    const auto receipt = [&](const std::string& id, double at) {
        auto m = std::make_shared<QV_ZPMessageObject>();
        m->messageId = id;
        m->type = QV_ZPMessageObject::kTypeTransferReceived;
        m->content = json{{"userId", me()}, {"toUserId", "20002"}, {"money", 8.5}, {"status", 2}}.dump();
        m->fromUserId = "1100";
        m->fromUserName = "Bob";
        m->toUserId = me();
        m->timeSend = at;
        m->isTimeSendCorrected = true;
        EXPECT_TRUE(m->insert()) << id;
    };
    for (const char* language : {"en", "zh"}) {
        SCOPED_TRACE(language);
        platform::UserDefaults::standard().set("kLocalLanguage", language);
        QV_ZPConstant::resetForTesting();
        receipt(std::string("r-") + language, kNoticeTime + (language[0] == 'e' ? 60 : 120));
        auto list = openNotices();
        const int last = static_cast<int>(list->array.size()) - 1;
        ASSERT_GE(last, 1);
        EXPECT_EQ(idsOf(*list).back(), std::string("r-") + language);
        auto cell = cellAt(*list, last);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->textLab->text(), "Bob" + text("ZP_ReceivedYourTransfer"));
        EXPECT_FALSE(cell->textLab->isHidden());
        EXPECT_FALSE(cell->textLab->isTruncated());
        EXPECT_TRUE(cell->moneyLab->isHidden());
        EXPECT_DOUBLE_EQ(cell->baseView->frame().height() + Cell::kRowExtra,
                         list->tableView->rectForRow({0, last}).height());
        driver->writeSnapshot(std::string("payment-notices-receipt-") + language);
        // The text is drawn on the card.
        const PixelProbe probe(window->snapshot());
        EXPECT_FALSE(probe.inkBounds(cell->textLab->frameInWindow(), platform::Color::whiteColor()).isEmpty());
        // A code payment's card above it keeps its own rows.
        auto card = cellAt(*list, 0);
        EXPECT_TRUE(card->textLab->isHidden());
        EXPECT_FALSE(card->moneyLab->isHidden());
        EXPECT_EQ(card->moneyLab->text(), "¥3.00");
        navigation->popViewController(false);
        settle();
    }
    platform::UserDefaults::standard().set("kLocalLanguage", nlohmann::json());
    QV_ZPConstant::resetForTesting();
}

TEST_F(TransferNoticeTest, ThePaymentAccountsRowOfTheMessagesTabOpensTheNotices) {
    auto row = std::make_shared<QV_ZPUserObject>();
    row->userId = "1100";
    row->userNickname = "Payments";
    row->status = 8;
    ASSERT_TRUE(row->insert());
    storeNotice("n90", 90, json{{"userId", me()}, {"toUserName", "Bob"}, {"money", 3}, {"type", 1}}, clock->wallNow() - 5)
        ->updateLastSend(1);
    auto tab = std::make_shared<QV_ZPMsg_QVViewController>();
    tab->init();
    navigation->pushViewController(tab, false);
    settle();
    int at = -1;
    for (size_t i = 0; i < tab->shownRows().size(); ++i)
        if (tab->shownRows()[i]->user && tab->shownRows()[i]->user->userId == "1100") at = static_cast<int>(i);
    ASSERT_GE(at, 0) << "no row of the payment account";
    tab->didSelectRow(*tab->tableView, {0, at});
    settle();
    auto notices = top<QV_ZPTransferNotice_QVVC>();
    ASSERT_TRUE(notices);
    EXPECT_EQ(idsOf(*notices), std::vector<std::string>{"n90"});
}

} // namespace

// The followed public accounts opened from the find tab: the stored public
// accounts and fixed senders oldest first with their times, the payment
// sender opening its notices and an account its chat, the two fixed senders
// never swiped, an unfollow that keeps its row until the server agrees and
// then takes it from the list and the store, a refusal that keeps both, and
// the picture.

#include "ContactsTestSupport.h"

#include "PixelProbe.h"
#include "QV_FindViewController.h"
#include "QV_ZPPublicNumber_QVVC.h"
#include "QV_ZPTransferNotice_QVVC.h"
#include "QV_ZP_QVCell.h"
#include "TimeUtil.h"
#include "ZPLabel.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

class PublicNumberTest : public ContactsTest {
protected:
    using PublicNumbers = QV_ZPPublicNumber_QVVC;
    static constexpr const char* kNews = "100100";
    static constexpr const char* kShop = "100200";

    void SetUp() override {
        ContactsTest::SetUp();
        // Oldest first: the system sender, the payment sender, two accounts.
        storeAt("10000", "System", 8, 1700000000);
        storeAt("1100", "Payments", 8, 1700000100);
        storeAt(kNews, "News Daily", 2, 1700000200);
        storeAt(kShop, "Shop", 8, 1700000300);
        storeRow("200001", "Ann"); // a friend: not here
    }
    void TearDown() override {
        gateOpen = true;
        ContactsTest::TearDown();
    }
    static void storeAt(const std::string& id, const std::string& name, int status, double created) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = id;
        row->userNickname = name;
        row->status = status;
        row->userType = 2;
        row->timeCreate = created;
        ASSERT_TRUE(row->insert()) << id;
        ASSERT_TRUE(db()->executeUpdate("UPDATE friend SET timeCreate=? WHERE userId=?", {created, id}));
    }
    // The public accounts as the find tab's entry 6 opens them.
    std::shared_ptr<PublicNumbers> openPublicNumbers() {
        auto find = std::make_shared<QV_FindViewController>();
        find->init();
        navigation->pushViewController(find, false);
        settle();
        const auto entry = find->entryButton(QV_FindViewController::kPublicNumberTag);
        EXPECT_TRUE(entry);
        if (!entry) return nullptr;
        EXPECT_EQ(entry->tag(), 6);
        EXPECT_TRUE(driver->tap(entry));
        settle();
        auto list = std::dynamic_pointer_cast<PublicNumbers>(navigation->topViewController());
        EXPECT_TRUE(list);
        return list;
    }
    static std::vector<std::string> idsOf(const PublicNumbers& list) {
        std::vector<std::string> ids;
        for (const auto& row : list.array) ids.push_back(row->userId);
        return ids;
    }
    static int rowOf(const PublicNumbers& list, const std::string& id) {
        for (size_t i = 0; i < list.array.size(); ++i)
            if (list.array[i]->userId == id) return static_cast<int>(i);
        return -1;
    }
    // "friends/attention/delete" answered with `body` once the gate opens
    // (the server's thread waits for it, at most 30 s).
    void serveUnfollow(std::string body) {
        gateOpen = false;
        http.on("POST", "/friends/attention/delete", [this, body](const RecordedRequest&, TestReply& reply) {
            for (int i = 0; i < 3000 && !gateOpen; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            reply = TestReply::json(body);
        });
    }
    std::atomic<bool> gateOpen{true};
};

TEST_F(PublicNumberTest, OldestFirstTheFixedSendersStayAndTapsOpenNoticesOrTheChat) {
    auto list = openPublicNumbers();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), localized("ZP_PublicNumber"));
    EXPECT_EQ(idsOf(*list), (std::vector<std::string>{"10000", "1100", kNews, kShop}));
    EXPECT_EQ(list->tableView->numberOfRows(0), 4);
    window->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<QV_ZP_QVCell>(list->tableView->cellForRowAtIndexPath({0, 2}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->lbTitle->text(), "News Daily");
    EXPECT_EQ(cell->timeLabel->text(), TimeUtil::formatDate(1700000200, "MM-dd HH:mm"));
    // The system and payment senders cannot be swiped; accounts can.
    EXPECT_TRUE(list->tableView->actionsForRow({0, 0}).empty());
    EXPECT_TRUE(list->tableView->actionsForRow({0, 1}).empty());
    const auto actions = list->tableView->actionsForRow({0, 2});
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].title, localized("ZP_Delete"));

    list->didSelectRow(*list->tableView, {0, 1});
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<QV_ZPTransferNotice_QVVC>(navigation->topViewController()));
    navigation->popViewController(false);
    settle(1.2); // past the list's tap guard
    list->didSelectRow(*list->tableView, {0, 3});
    settle();
    auto chat = std::dynamic_pointer_cast<Chat>(navigation->topViewController());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->chatPerson()->userId, kShop);
    EXPECT_EQ(chat->title, "Shop");
}

TEST_F(PublicNumberTest, AnUnfollowKeepsTheRowUntilTheServerAgreesThenLeavesTheStore) {
    auto list = openPublicNumbers();
    ASSERT_TRUE(list);
    serveUnfollow(R"({"resultCode":1})");
    ASSERT_TRUE(list->tableView->performRowAction({0, rowOf(*list, kNews)}, localized("ZP_Delete")));
    ASSERT_TRUE(runUntil([&] { return http.requestsTo("/friends/attention/delete").size() == 1; }));
    settle(1);
    // Asked, not answered: the row is still there, in the list and the store.
    EXPECT_EQ(list->pendingUnfollows().count(kNews), 1u);
    EXPECT_GE(rowOf(*list, kNews), 0);
    EXPECT_EQ(list->tableView->numberOfRows(0), 4);
    EXPECT_TRUE(hasRow(kNews));
    // A second swipe meanwhile sends nothing more.
    list->unfollow(list->array[static_cast<size_t>(rowOf(*list, kNews))]);
    gateOpen = true;
    ASSERT_TRUE(runUntil([&] { return list->pendingUnfollows().empty(); }));
    settle();
    EXPECT_EQ(http.requestsTo("/friends/attention/delete").size(), 1u);
    EXPECT_EQ(http.requestsTo("/friends/attention/delete")[0].formValue("toUserId"), kNews);
    EXPECT_EQ(rowOf(*list, kNews), -1);
    EXPECT_EQ(list->tableView->numberOfRows(0), 3);
    EXPECT_FALSE(hasRow(kNews));
    // Opened again, the account stays gone.
    list->QV_getServerData();
    EXPECT_EQ(idsOf(*list), (std::vector<std::string>{"10000", "1100", kShop}));
}

TEST_F(PublicNumberTest, ARefusedUnfollowKeepsTheRowAndTheStore) {
    auto list = openPublicNumbers();
    ASSERT_TRUE(list);
    serveUnfollow(R"({"resultCode":0,"resultMsg":"not followed"})");
    gateOpen = true;
    ASSERT_TRUE(list->tableView->performRowAction({0, rowOf(*list, kShop)}, localized("ZP_Delete")));
    ASSERT_TRUE(runUntil([&] { return http.requestsTo("/friends/attention/delete").size() == 1; }));
    ASSERT_TRUE(runUntil([&] { return list->pendingUnfollows().empty(); }));
    settle();
    EXPECT_GE(rowOf(*list, kShop), 0);
    EXPECT_EQ(list->tableView->numberOfRows(0), 4);
    EXPECT_TRUE(hasRow(kShop));
}

TEST_F(PublicNumberTest, ThePicture) {
    auto list = openPublicNumbers();
    ASSERT_TRUE(list);
    window->layoutIfNeeded();
    EXPECT_FALSE(driver->writeSnapshot("public-accounts").empty());
    const PixelProbe probe(window->snapshot());
    // The time of the third row, in its label's colour, at the right.
    auto cell = std::dynamic_pointer_cast<QV_ZP_QVCell>(list->tableView->cellForRowAtIndexPath({0, 2}));
    ASSERT_TRUE(cell);
    const platform::Rect time = cell->timeLabel->convertRectTo(cell->timeLabel->bounds(), window.get());
    EXPECT_NEAR(time.x(), platform::Screen::width() - 140, 1);
    const platform::Color ink = cell->timeLabel->textColor();
    EXPECT_GT(probe.count(time, [&](platform::Color c) { return PixelProbe::near(c, ink, 0.15); }), 4);
    // Rows are 54 points: the fourth starts 3 x 54 below the first.
    const platform::Rect first = list->tableView->rectForRow({0, 0});
    const platform::Rect fourth = list->tableView->rectForRow({0, 3});
    EXPECT_DOUBLE_EQ(fourth.y() - first.y(), 3 * PublicNumbers::kRowHeight);
    // Under the rows, the list's white background.
    const platform::Rect below = list->tableView->convertRectTo(
        platform::Rect(0, fourth.maxY() + 20, 10, 10), window.get());
    EXPECT_TRUE(PixelProbe::near(probe.at({below.x() + 200, below.y() + 5}), platform::Color::whiteColor()));
}

} // namespace

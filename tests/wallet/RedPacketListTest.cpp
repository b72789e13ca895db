// The red-packet lists over a loopback server: the received and sent tabs'
// rows (names by kind, UTC+8 times whatever the process's zone), page 0
// replacing, later pages appending, an empty later page changing nothing;
// a tab switch while a page is on its way shows only the new tab's rows;
// a failed pull-up is asked again.

#include "WalletScreensTestSupport.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_ZPRPacketList_QVCell.h"
#include "QV_ZPRedPacketList_QVVC.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using json = nlohmann::json;
constexpr const char* kReceivedPath = "/redPacket/getRedReceiveList";
constexpr const char* kSentPath = "/redPacket/getSendRedPacketList";
constexpr int64_t kListT0 = 1700000000; // 2023-11-15 06:13 in UTC+8

class RedPacketListTest : public WalletScreensTest {
protected:
    void SetUp() override {
        WalletScreensTest::SetUp();
        server().config->apiUrl = http.url("/config");
    }
    void TearDown() override {
        gateOpen = true;
        WalletScreensTest::TearDown();
    }

    // `count` received rows named "<prefix><i>".
    static json received(const std::string& prefix, int count) {
        json rows = json::array();
        for (int i = 0; i < count; ++i)
            rows.push_back({{"sendName", prefix + std::to_string(i)}, {"time", kListT0 + 60 * i}, {"money", i + 0.5}});
        return rows;
    }
    static TestReply page(const json& rows) { return TestReply::json(json{{"resultCode", 1}, {"data", rows}}.dump()); }

    // Answers each path's pages from its queue in turn (an empty page once
    // the queue is empty); a queued null is a refusal. A request of `heldPath`
    // waits until the gate opens.
    void serve(const std::string& path) {
        http.on("POST", path, [this, path](const RecordedRequest&, TestReply& reply) {
            if (path == heldPath)
                for (int i = 0; i < 3000 && !gateOpen; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::lock_guard<std::mutex> lock(mutex);
            auto& queue = pages[path];
            if (queue.empty()) {
                reply = page(json::array());
                return;
            }
            const json next = queue.front();
            queue.pop_front();
            reply = next.is_null() ? TestReply::json(R"({"resultCode":0,"resultMsg":"busy"})") : page(next);
        });
    }
    void queue(const std::string& path, json rows) {
        std::lock_guard<std::mutex> lock(mutex);
        pages[path].push_back(std::move(rows));
    }
    std::vector<std::string> asked(const std::string& path) const {
        std::vector<std::string> out;
        for (const auto& r : http.requestsTo(path)) out.push_back(r.formValue("pageIndex"));
        return out;
    }
    std::shared_ptr<QV_ZPRedPacketList_QVVC> openLists() {
        serve(kReceivedPath);
        serve(kSentPath);
        auto lists = std::make_shared<QV_ZPRedPacketList_QVVC>();
        pushAndSettle(lists);
        return lists;
    }
    // Waits until `count` requests of the path have been answered.
    void answered(QV_ZPRedPacketList_QVVC& lists, const std::string& path, size_t count) {
        ASSERT_TRUE(runUntil([&] { return http.requestsTo(path).size() >= count && !lists.QV_isLoading(); }));
        settle(0.2);
    }
    std::shared_ptr<QV_ZPRPacketList_QVCell> row(QV_ZPRedPacketList_QVVC& lists, int r) {
        return std::dynamic_pointer_cast<QV_ZPRPacketList_QVCell>(lists.tableView->cellForRowAtIndexPath({0, r}));
    }
    static std::vector<std::string> names(const QV_ZPRedPacketList_QVVC& lists, const char* key = "sendName") {
        std::vector<std::string> out;
        for (const auto& r : lists.array) out.push_back(r.value(key, std::string()));
        return out;
    }

    std::mutex mutex;
    std::map<std::string, std::deque<json>> pages;
    std::string heldPath;
    std::atomic<bool> gateOpen{true};
};

TEST_F(RedPacketListTest, ReceivedAndSentRowsWithNamesByKindAndTimesInTheDevicesZone) {
    const char* before = std::getenv("TZ");
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv("TZ", "Europe/London", 1);
    ::tzset();
    platform::DateFormatter::setDefaultTimeZone("Europe/London");

    queue(kReceivedPath, received("Ann", 2));
    queue(kSentPath, json::array({{{"type", 1}, {"sendTime", kListT0}, {"money", 5}},
                                  {{"type", 2}, {"sendTime", kListT0 + 3600}, {"money", "0.5"}},
                                  {{"type", 3}, {"sendTime", kListT0 + 86400}, {"money", 12.345}},
                                  {{"type", 7}, {"sendTime", kListT0}, {"money", 1}}}));
    auto lists = openLists();
    answered(*lists, kReceivedPath, 1);
    // (Two rows show the last one: the next page is asked for by itself.)
    EXPECT_EQ(asked(kReceivedPath).front(), "0");
    EXPECT_EQ(driver->textOf(lists->titleLabel), text("ZP_RedPacketRecord"));
    EXPECT_EQ(lists->getBtn->tag(), 1000);
    EXPECT_EQ(lists->sendBtn->tag(), 1001);
    EXPECT_TRUE(lists->getBtn->isSelected());
    EXPECT_FALSE(lists->sendBtn->isSelected());

    struct Row {
        int row;
        std::string name, time, money;
    };
    const auto check = [&](const std::vector<Row>& rows) {
        ASSERT_EQ(lists->tableView->numberOfRows(0), static_cast<int>(rows.size()));
        for (const auto& r : rows) {
            SCOPED_TRACE(r.row);
            auto cell = row(*lists, r.row);
            ASSERT_TRUE(cell);
            EXPECT_EQ(driver->textOf(cell->nameLabel), r.name);
            EXPECT_EQ(driver->textOf(cell->timeLabel), r.time);
            EXPECT_EQ(driver->textOf(cell->moneyLabel), r.money + " " + text("ZP_ChinaMoney"));
            // No avatar, no reply text, no best-luck mark.
            EXPECT_TRUE(cell->headerImage->isHidden());
            EXPECT_TRUE(cell->contentLab->isHidden());
            EXPECT_FALSE(cell->isBestLuckShown());
            EXPECT_LT(cell->nameLabel->frame().minX(), 20);
            EXPECT_DOUBLE_EQ(lists->tableView->rectForRow({0, r.row}).height(), 60);
        }
    };
    check({{0, "Ann0", "2023-11-14 22:13", "0.50"}, {1, "Ann1", "2023-11-14 22:14", "1.50"}});

    ASSERT_TRUE(driver->tap(lists->sendBtn));
    answered(*lists, kSentPath, 1);
    EXPECT_EQ(asked(kSentPath).front(), "0");
    EXPECT_EQ(lists->selIndex, 1);
    EXPECT_TRUE(lists->sendBtn->isSelected());
    EXPECT_FALSE(lists->getBtn->isSelected());
    check({{0, text("ZP_UsualGift"), "2023-11-14 22:13", "5.00"},
           {1, text("ZP_LuckGift"), "2023-11-14 23:13", "0.50"},
           {2, text("ZP_MesGift"), "2023-11-15 22:13", "12.35"},
           {3, "", "2023-11-14 22:13", "1.00"}});
    EXPECT_FALSE(driver->writeSnapshot("red_packet_lists_sent").empty());

    // The tab shown, tapped again: its first page again, still selected.
    // (Called directly: the wait indicator of the next page may be up.)
    answered(*lists, kSentPath, 2);
    queue(kSentPath, json::array({{{"type", 2}, {"sendTime", kListT0}, {"money", 2}}}));
    lists->btnAction(*lists->sendBtn);
    answered(*lists, kSentPath, 3);
    EXPECT_EQ(asked(kSentPath), (std::vector<std::string>{"0", "1", "0"}));
    EXPECT_TRUE(lists->sendBtn->isSelected());
    check({{0, text("ZP_LuckGift"), "2023-11-14 22:13", "2.00"}});

    ASSERT_TRUE(runUntil([&] { return !ZPServer::sharedServer().hasRequestsOf(lists); }));
    settle(0.3);
    ASSERT_TRUE(driver->tap(lists->closeButton));
    settle();
    EXPECT_EQ(top<TGBaseViewController>(), home);

    if (saved) ::setenv("TZ", saved->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
    platform::DateFormatter::setDefaultTimeZone("Asia/Shanghai");
}

TEST_F(RedPacketListTest, PageZeroReplacesLaterPagesAppendAndAnEmptyOneChangesNothing) {
    queue(kReceivedPath, received("a", 15));
    queue(kReceivedPath, received("b", 15));
    auto lists = openLists();
    answered(*lists, kReceivedPath, 1);
    ASSERT_EQ(lists->array.size(), 15u);

    lists->QV_scrollToPageDown();
    answered(*lists, kReceivedPath, 2);
    EXPECT_EQ(lists->array.size(), 30u);
    EXPECT_EQ(lists->array[15].value("sendName", ""), "b0");
    // The queue is empty: an empty page 2.
    lists->QV_scrollToPageDown();
    answered(*lists, kReceivedPath, 3);
    EXPECT_EQ(lists->array.size(), 30u);
    EXPECT_EQ(asked(kReceivedPath), (std::vector<std::string>{"0", "1", "2"}));

    // A pull-down: page 0 replaces all.
    queue(kReceivedPath, received("fresh", 15));
    lists->QV_scrollToPageUp();
    answered(*lists, kReceivedPath, 4);
    EXPECT_EQ(asked(kReceivedPath).back(), "0");
    EXPECT_EQ(names(*lists).front(), "fresh0");
    EXPECT_EQ(lists->array.size(), 15u);
    EXPECT_EQ(lists->tableView->numberOfRows(0), 15);

    // An empty page 0 empties it.
    lists->QV_scrollToPageUp();
    answered(*lists, kReceivedPath, 5);
    EXPECT_TRUE(lists->array.empty());
    EXPECT_EQ(lists->tableView->numberOfRows(0), 0);
}

TEST_F(RedPacketListTest, ATabSwitchWhileAPageIsOnItsWayShowsOnlyTheNewTabsRows) {
    heldPath = kReceivedPath;
    gateOpen = false;
    queue(kReceivedPath, received("got", 3));
    queue(kSentPath, json::array({{{"type", 1}, {"sendTime", kListT0}, {"money", 1}, {"sendName", "sent"}}}));
    auto lists = openLists();
    ASSERT_TRUE(runUntil([&] { return http.requestsTo(kReceivedPath).size() == 1; }));
    // (The wait indicator is up: the tab's own action.)
    lists->btnAction(*lists->sendBtn);
    ASSERT_TRUE(runUntil([&] { return lists->array.size() == 1; }));
    gateOpen = true;
    // The received page comes in late and is dropped.
    ASSERT_TRUE(runUntil([&] { return !ZPServer::sharedServer().hasRequestsOf(lists); }));
    settle(0.3);
    EXPECT_EQ(names(*lists), std::vector<std::string>{"sent"});
    EXPECT_EQ(lists->tableView->numberOfRows(0), 1);
    EXPECT_EQ(driver->textOf(row(*lists, 0)->nameLabel), text("ZP_UsualGift"));
}

TEST_F(RedPacketListTest, AFailedPullUpIsAskedAgain) {
    queue(kReceivedPath, received("a", 15));
    queue(kReceivedPath, json()); // page 1 refused
    queue(kReceivedPath, received("b", 15));
    auto lists = openLists();
    answered(*lists, kReceivedPath, 1);
    lists->QV_scrollToPageDown();
    answered(*lists, kReceivedPath, 2);
    // The API client shows the server's message; the rows stay.
    EXPECT_EQ(shell.toasts, std::vector<std::string>{"busy"});
    EXPECT_EQ(lists->array.size(), 15u);

    lists->QV_scrollToPageDown();
    answered(*lists, kReceivedPath, 3);
    EXPECT_EQ(asked(kReceivedPath), (std::vector<std::string>{"0", "1", "1"}));
    EXPECT_EQ(lists->array.size(), 30u);
    EXPECT_EQ(lists->array[15].value("sendName", ""), "b0");
}

} // namespace

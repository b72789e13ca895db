// The transfer records with a friend: opened from the chat settings' records
// row for that friend; pages 0, 1 and 2 from a loopback server, a pull-down
// back to page 0 replacing the list; a refused page asked again by the next
// pull-up; the reply to an older request dropped once a newer one was asked;
// the rows' texts.

#include "WalletScreensTestSupport.h"

#include "Label.h"
#include "QV_RoomData.h"
#include "QV_ZPChatSetting_QVVC.h"
#include "QV_ZPRecord_QVCell.h"
#include "QV_ZPTransferRecordTableVC.h"
#include "QV_ZPUserObject.h"
#include "RefreshControl.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using json = nlohmann::json;
constexpr const char* kRecordsPath = "/friend/consumeRecordList";
constexpr const char* kFriendId = "10234";

class TransferRecordTest : public WalletScreensTest {
protected:
    void TearDown() override {
        gateOpen = true;
        WalletScreensTest::TearDown();
    }
    // `count` records named "<prefix><i>", their states -1, 0, 1, 2 and 3 in turn.
    static json page(const std::string& prefix, int count) {
        json records = json::array();
        for (int i = 0; i < count; ++i)
            records.push_back({{"money", i + 0.5}, {"desc", prefix + std::to_string(i)}, {"payType", 1},
                               {"time", 1700000000 + i}, {"status", i % 5 == 4 ? 3 : i % 4 - 1}});
        return records;
    }
    static TestReply pageReply(const json& records) {
        return TestReply::json(json{{"resultCode", 1}, {"data", {{"pageIndex", 0}, {"pageData", records}}}}.dump());
    }
    // Answers each page index from `pages` ("0" twice: the second time from
    // `again`), holding a page in `held` until the gate opens.
    void serve(std::map<std::string, json> pages, json again = json::array(), std::string held = "") {
        http.on("POST", kRecordsPath,
                [this, pages = std::move(pages), again = std::move(again), held](const RecordedRequest& r,
                                                                                 TestReply& reply) {
                    const std::string index = r.formValue("pageIndex");
                    if (index == held)
                        for (int i = 0; i < 3000 && !gateOpen; ++i)
                            std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    if (index == "0" && ++pageZeroAsked > 1) {
                        reply = pageReply(again);
                        return;
                    }
                    const auto at = pages.find(index);
                    reply = at == pages.end() ? TestReply::json(R"({"resultCode":0,"resultMsg":"busy"})")
                                              : pageReply(at->second);
                });
    }
    std::vector<std::string> pagesAsked() const {
        std::vector<std::string> asked;
        for (const auto& r : http.requestsTo(kRecordsPath)) asked.push_back(r.formValue("pageIndex"));
        return asked;
    }
    std::shared_ptr<QV_ZPTransferRecordTableVC> openRecords() {
        server().config->apiUrl = http.url("/config");
        auto records = std::make_shared<QV_ZPTransferRecordTableVC>();
        records->qv_userId = kFriendId;
        pushAndSettle(records);
        return records;
    }
    // Waits for the n-th request and its reply.
    void answered(QV_ZPTransferRecordTableVC& records, size_t n) {
        ASSERT_TRUE(runUntil([&] { return http.requestsTo(kRecordsPath).size() >= n && !records.QV_isLoading(); }));
        settle(0.2);
    }
    static std::vector<std::string> descs(const QV_ZPTransferRecordTableVC& records) {
        std::vector<std::string> out;
        for (const auto& r : records.array) out.push_back(r.desc);
        return out;
    }

    std::atomic<bool> gateOpen{true};
    std::atomic<int> pageZeroAsked{0};
};

TEST_F(TransferRecordTest, TheChatSettingsRowOpensTheRecordsOfThatFriend) {
    auto partner = std::make_shared<QV_ZPUserObject>();
    partner->userId = kFriendId;
    partner->userNickname = "Bob";
    auto settings = std::make_shared<QV_ZPChatSetting_QVVC>();
    settings->user = partner;
    settings->room = std::make_shared<QV_RoomData>();
    settings->init();
    pushAndSettle(settings);
    settle();
    // The row under the history search, in the same card.
    ASSERT_TRUE(settings->rows.count("ZP_ViewTransferRecords"));
    const auto row = settings->rows["ZP_ViewTransferRecords"];
    EXPECT_EQ(row->superview(), settings->searchCard);
    EXPECT_GT(row->frame().minY(), settings->rows["ZP_LookupChatRecords"]->frame().minY());

    serve({{"0", page("r", 2)}});
    server().config->apiUrl = http.url("/config");
    ASSERT_TRUE(driver->tap(*settings->rows["ZP_ViewTransferRecords"]));
    settle();
    auto records = top<QV_ZPTransferRecordTableVC>();
    ASSERT_TRUE(records);
    EXPECT_EQ(records->qv_userId, kFriendId);
    EXPECT_EQ(titleOf(*records), text("ZP_TransferTheDetail"));
    answered(*records, 1);
    const auto first = http.requestsTo(kRecordsPath).front();
    EXPECT_EQ(first.formValue("toUserId"), kFriendId);
    EXPECT_EQ(first.formValue("pageIndex"), "0");
    EXPECT_EQ(first.formValue("pageSize"), "20");
    EXPECT_EQ(descs(*records), (std::vector<std::string>{"r0", "r1"}));
}

TEST_F(TransferRecordTest, PagesZeroOneTwoThenAPullDownShowsOnlyPageZero) {
    serve({{"0", page("a", 20)}, {"1", page("b", 20)}, {"2", page("c", 3)}, {"3", json::array()}}, page("fresh", 2));
    auto records = openRecords();
    answered(*records, 1);
    ASSERT_EQ(records->array.size(), 20u);

    // The rows: description, date, two decimals without a sign, the state's text.
    struct Row {
        int row;
        const char* money;
        const char* date;
        std::string state;
    };
    for (const Row& r : {Row{0, "0.50", "2023-11-15", text("ZP_TradingClosed")},
                         Row{1, "1.50", "2023-11-15", text("ZP_Create")},
                         Row{2, "2.50", "2023-11-15", text("ZP_PayToComplete")},
                         Row{3, "3.50", "2023-11-15", text("ZP_CompleteTheTransaction")},
                         Row{4, "4.50", "2023-11-15", ""}}) {
        SCOPED_TRACE(r.row);
        auto cell = std::dynamic_pointer_cast<QV_ZPRecord_QVCell>(
            records->tableView->cellForRowAtIndexPath({0, r.row}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->desc->text(), "a" + std::to_string(r.row));
        EXPECT_EQ(cell->money->text(), r.money);
        EXPECT_EQ(cell->time->text(), r.date);
        EXPECT_EQ(cell->status->text(), r.state);
        EXPECT_DOUBLE_EQ(records->tableView->rectForRow({0, r.row}).height(), 58);
    }

    records->QV_scrollToPageDown();
    answered(*records, 2);
    records->QV_scrollToPageDown();
    answered(*records, 3);
    EXPECT_EQ(records->array.size(), 43u);
    EXPECT_EQ(records->array[20].desc, "b0");
    EXPECT_EQ(records->array[42].desc, "c2");
    // An empty page after the first leaves the list as it was.
    records->QV_scrollToPageDown();
    answered(*records, 4);
    EXPECT_EQ(records->array.size(), 43u);

    records->QV_scrollToPageUp();
    answered(*records, 5);
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"0", "1", "2", "3", "0"}));
    EXPECT_EQ(descs(*records), (std::vector<std::string>{"fresh0", "fresh1"}));
    EXPECT_EQ(records->tableView->numberOfRows(0), 2);
    settle(1.2);
    EXPECT_FALSE(records->header->isRefreshing());
}

TEST_F(TransferRecordTest, AFailedPageIsAskedAgainAndAnOlderRequestsReplyIsDropped) {
    // Page 1 is refused at first: no "1" in the pages served.
    serve({{"0", page("a", 20)}}, page("fresh", 2), "2");
    auto records = openRecords();
    answered(*records, 1);
    records->QV_scrollToPageDown();
    answered(*records, 2);
    EXPECT_EQ(shell.toasts, std::vector<std::string>{"busy"});
    EXPECT_EQ(records->array.size(), 20u);

    // The next pull-up asks for page 1 again.
    serve({{"0", page("a", 20)}, {"1", page("b", 20)}, {"2", page("late", 20)}}, page("fresh", 2), "2");
    records->QV_scrollToPageDown();
    answered(*records, 3);
    EXPECT_EQ(records->array.size(), 40u);

    // Page 2 is held; a pull-down meanwhile asks for page 0 at once.
    gateOpen = false;
    records->QV_scrollToPageDown();
    ASSERT_TRUE(runUntil([&] { return http.requestsTo(kRecordsPath).size() == 4; }));
    records->QV_scrollToPageUp();
    ASSERT_TRUE(runUntil([&] { return http.requestsTo(kRecordsPath).size() == 5; }));
    ASSERT_TRUE(runUntil([&] { return records->array.size() == 2; }));
    gateOpen = true;
    ASSERT_TRUE(runUntil([&] { return !server().hasRequestsOf(records); }));
    settle(0.2);
    // Page 2's late reply is not taken; the next pull-up asks for page 1.
    EXPECT_EQ(descs(*records), (std::vector<std::string>{"fresh0", "fresh1"}));
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"0", "1", "1", "2", "0"}));
    records->QV_scrollToPageDown();
    answered(*records, 6);
    EXPECT_EQ(pagesAsked().back(), "1");
    EXPECT_EQ(shell.toasts, std::vector<std::string>{"busy"});
}

} // namespace

// A list screen loading its pages from the API over loopback: while its
// request is pending a second page request is not sent, also after the
// pull-down's second has ended its indicator; once the request has come
// back the next page goes out, whether or not the screen said it stopped.

#include "HttpClient.h"
#include "HttpTestServer.h"
#include "LoadMoreControl.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConnection.h"
#include "QV_ZPTableViewController.h"
#include "RefreshControl.h"
#include "TestPatience.h"
#include "WidgetScreensTest.h"
#include "ZPServer+Friend.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The server's handler and the request counts both go by this path.
constexpr const char* kBlacklistPath = "/friends/blacklist";

// The black list, a page at a time.
class BlacklistScreen : public QV_ZPTableViewController, public ZPServerResult {
public:
    // Calls QV_stopLoading when a page has come.
    bool stopsLoading = false;
    // Asks through a reply instead of as the receiver.
    bool throughReply = false;
    // Counts the pages that came back by either route, and is what screenHeard waits for.
    int results = 0;
    std::vector<nlohmann::json> people;

    // Asks for the current page by one of two routes, and both end in pageCame. Passing the screen
    // as the receiver uses shared_from_this, so the screen has to be owned by a shared_ptr.
    void QV_getServerData() override {
        _isLoading = true;
        if (throughReply)
            ZPServer::sharedServer().friends().QV_listBlacklistWithPage(
                _page, reply().onOk([this](const nlohmann::json&, const nlohmann::json& array) { pageCame(array); }));
        else
            ZPServer::sharedServer().friends().QV_listBlacklistWithPage(
                _page, std::static_pointer_cast<BlacklistScreen>(shared_from_this()));
    }
    void QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>&, const nlohmann::json&,
                                     const nlohmann::json& array) override {
        pageCame(array);
    }
    // The rows are added before reloadData, because the table then asks numberOfRows, which counts
    // them. A result that is no array still counts as an answer but adds no rows.
    void pageCame(const nlohmann::json& array) {
        ++results;
        if (array.is_array())
            for (const auto& person : array) people.push_back(person);
        // When this is off the screen leaves its own _isLoading set, so a test can see whether the
        // flag is cleared without its help.
        if (stopsLoading) QV_stopLoading();
        tableView->reloadData();
    }
    int numberOfRows(platform::TableView&, int) override { return static_cast<int>(people.size()); }

    // The screen's requests the API client holds.
    size_t pendingRequests() const {
        const auto& pending = ZPServer::sharedServer().arrayConnections;
        return static_cast<size_t>(std::ranges::count_if(pending, [this](const auto& c) {
            return c->toView.lock().get() == static_cast<const ZPServerResult*>(this);
        }));
    }
};

// Replies held back until the test lets them go.
class HeldBlacklistReplies {
public:
    // Blocks the server's handler until release, or until the patience runs out, after which the
    // reply goes out anyway. The predicate covers a release that came before the wait.
    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(static_cast<int>(kPatienceSeconds)), [this] { return released_; });
    }
    // Opens the gate for good: later requests pass straight through, which is why tests release
    // once and then load a second page. The lock is dropped before notifying, so a woken handler
    // need not wait for it.
    void release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
};

class ListScreenPagingTest : public WidgetScreensTest {
protected:
    // The API address must point at the loopback server before the list is pushed and can ask for
    // anything. Every page answers with the same two people, so two pages make four rows.
    void SetUp() override {
        WidgetScreensTest::SetUp();
        ZPServer::resetForTesting();
        ZPServer::sharedServer().config->apiUrl = http.url("/config");
        // The handler holds its own share of the gate, so the gate lives as long as the handler
        // does.
        http.on("POST", kBlacklistPath, [held = held](const RecordedRequest&, TestReply& reply) {
            held->wait();
            reply = TestReply::json(R"({"resultCode":1,"data":[{"userId":"10000051"},{"userId":"10000052"}]})");
        });
        list = std::make_shared<BlacklistScreen>();
        list->qv_isGotoBack = true;
        list->qv_heightFooter = 0;
        list->QV_createHeadAndFoot();
        pushAndSettle(list);
    }
    // The gate opens first, otherwise a handler still waiting would hold things up until its
    // patience ran out.
    void TearDown() override {
        held->release();
        list.reset();
        ZPServer::resetForTesting();
        platform::HttpClient::shared().resetForTesting();
        WidgetScreensTest::TearDown();
    }

    // Runs the main loop until the server has received at least this many requests, false on
    // timeout. It succeeds while replies are still held, since a request is recorded before its
    // handler answers.
    bool serverGot(size_t count) {
        return platform::RunLoop::main().runUntil([&] { return http.requestsTo(kBlacklistPath).size() >= count; },
                                                  kPatienceSeconds);
    }
    bool screenHeard(int count) {
        return platform::RunLoop::main().runUntil([&] { return list->results >= count; }, kPatienceSeconds);
    }
    // The page numbers in order of arrival, which shows both skipped and repeated pages.
    std::vector<std::string> pagesAsked() const {
        std::vector<std::string> pages;
        for (const auto& request : http.requestsTo(kBlacklistPath)) pages.push_back(request.queryValue("pageIndex"));
        return pages;
    }

    std::shared_ptr<HeldBlacklistReplies> held = std::make_shared<HeldBlacklistReplies>();
    HttpTestServer http;
    std::shared_ptr<BlacklistScreen> list;
};

TEST_F(ListScreenPagingTest, ASecondPageIsNotAskedForWhileOneIsLoading) {
    list->footer->beginRefreshing(); // pulled up
    ASSERT_TRUE(serverGot(1));
    EXPECT_EQ(list->_page, 1);
    EXPECT_TRUE(list->QV_isLoading());

    // Automatic paging and the pull-down meanwhile send nothing.
    list->QV_scrollToPageDown();
    list->header->beginRefreshing();
    EXPECT_EQ(list->pendingRequests(), 1u);
    // The refused attempts must not move the page either, or the next real request would skip one.
    EXPECT_EQ(list->_page, 1);
    advance(1); // the pull-down's indicator ends; the load goes on
    EXPECT_FALSE(list->header->isRefreshing());
    EXPECT_TRUE(list->QV_isLoading());
    list->QV_scrollToPageDown();
    EXPECT_EQ(list->pendingRequests(), 1u);

    // The page comes back; the screen did not say it stopped, yet the next
    // page goes out.
    held->release();
    ASSERT_TRUE(screenHeard(1));
    EXPECT_EQ(list->people.size(), 2u);
    EXPECT_FALSE(list->QV_isLoading());
    // The screen set this itself and never called QV_stopLoading, so it was cleared by the
    // answer's arrival.
    EXPECT_FALSE(list->_isLoading);
    list->QV_scrollToPageDown();
    ASSERT_TRUE(screenHeard(2));
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2"}));
}

TEST_F(ListScreenPagingTest, APageAskedThroughAReplyCountsAsLoadingUntilItComesBack) {
    list->throughReply = true;
    list->footer->beginRefreshing();
    ASSERT_TRUE(serverGot(1));
    list->QV_scrollToPageDown();
    EXPECT_TRUE(list->QV_isLoading());
    EXPECT_EQ(list->_page, 1);
    held->release();
    ASSERT_TRUE(screenHeard(1));
    EXPECT_FALSE(list->QV_isLoading());
    // The paging attempt made during the load was dropped, not queued: nothing went out after the
    // answer.
    EXPECT_EQ(pagesAsked(), std::vector<std::string>{"1"});
}

TEST_F(ListScreenPagingTest, APullDownLoadingLongerThanItsSecondHoldsOffTheNextPage) {
    list->stopsLoading = true;
    // A page other than 0, so the pull-down's return to the first page is visible.
    list->_page = 3;
    list->header->beginRefreshing();
    ASSERT_TRUE(serverGot(1));
    EXPECT_EQ(list->_page, 0);
    advance(0.5);
    EXPECT_TRUE(list->header->isRefreshing());
    advance(0.5);
    EXPECT_FALSE(list->header->isRefreshing());
    EXPECT_TRUE(list->_isLoading);
    list->QV_scrollToPageDown();
    EXPECT_EQ(list->pendingRequests(), 1u);
    // Had the refused page-down counted, this would be 1 and the next request would ask for page
    // 2.
    EXPECT_EQ(list->_page, 0);

    held->release();
    ASSERT_TRUE(screenHeard(1));
    EXPECT_FALSE(list->_isLoading); // the screen stopped loading
    list->QV_scrollToPageDown();
    ASSERT_TRUE(screenHeard(2));
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(list->people.size(), 4u);
}

TEST_F(ListScreenPagingTest, LeavingCancelsTheScreensRequest) {
    list->footer->beginRefreshing();
    ASSERT_TRUE(serverGot(1));
    ASSERT_TRUE(driver->tap(list->qv_gotoBackBtn));
    // The request is gone as soon as the button is tapped, before the transition has run.
    EXPECT_EQ(list->pendingRequests(), 0u);
    EXPECT_FALSE(list->QV_isLoading());
    // The server answers only now, after the screen has left, and results staying 0 shows that the
    // answer no longer reaches it.
    held->release();
    advance(platform::ViewController::kTransitionDuration);
    EXPECT_EQ(navigation->subViews().size(), 1u);
    EXPECT_EQ(list->results, 0);
}

} // namespace

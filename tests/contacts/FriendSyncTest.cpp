// The friend sync: the progress screen stores a server friend list once, in
// batches on the run loop, and finishes once; the friend list's refresh
// pages the list and stores lists of any length; friends gone from a list
// known to be complete are removed locally (messages kept), and only
// one-to-one friends; the pager's failed pages and its cancel.

#include "ContactsTestSupport.h"

#include "AppDelegateHooks.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "QV_ZPProgress_QVVC.h"
#include "ZPContactsNotifications.h"
#include "ZPFriendListPager.h"
#include "ZPServer.h"
#include "ZPStoreNotifications.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

class FriendSyncTest : public ContactsTest {
protected:
    // Counts the rows whose userId, read as a number, lies in the n ids from first, both ends
    // included: 500000 with 1000 covers 500000 to 500999. With n 0 the range ends before it starts
    // and the count is 0.
    static int64_t storedFrom(int first, int n) {
        return count("SELECT count(*) FROM friend WHERE CAST(userId AS INTEGER) BETWEEN " + std::to_string(first) +
                     " AND " + std::to_string(first + n - 1));
    }
};

TEST_F(FriendSyncTest, FiveHundredThroughTheShownProgressScreenAreStoredOnceAndFinishOnce) {
    // Both recorders exist before init(), so a notification posted at any point of the store is
    // counted.
    NotificationRecorder newFriends(zpstore::kNewFriendNotification);
    NotificationRecorder chats(zpcontacts::kChatViewDisappearNotification);
    auto progress = std::make_shared<QV_ZPProgress_QVVC>();
    progress->dataArray = friendList(500);
    progress->init();
    // The main screen shows it for more than 300.
    navigation->pushViewController(progress, true);
    EXPECT_FALSE(progress->isDone()) << "stored over several turns of the loop";
    ASSERT_TRUE(runUntil([&] { return progress->isDone(); }));
    // Waits on after isDone(), so the screen has time to close and a second finish would show up
    // in the counts below.
    settle(1);
    EXPECT_EQ(storedFrom(300000, 500), 500);
    EXPECT_EQ(progress->progressLabel->text(), "500/500");
    EXPECT_EQ(progress->sysCountLabel->text(), localized("Quvo_ZPProgress_QuvoVC_SFriendCount") + "500");
    EXPECT_GT(progress->store->turns(), 1u);
    EXPECT_EQ(progress->store->storedCount(), 500u);
    EXPECT_EQ(progress->finishCount, 1);
    EXPECT_EQ(newFriends.count, 1);
    EXPECT_EQ(chats.count, 1);
    EXPECT_TRUE(progress->wasShown());
    EXPECT_NE(navigation->topViewController(), progress) << "it closed itself";
}

TEST_F(FriendSyncTest, ListsOfAnyLengthAreStoredOnceShortIdsSkipped) {
    // With 0 the list holds just the two short ids, so a run that stores nothing must still finish
    // and notify once. The rounds reuse the same ids: at 1000 the three rows of the round before
    // lie in the range, and storing them again as new rows would make the count 1003.
    for (const int n : {0, 3, 1000, 1200}) {
        SCOPED_TRACE(n);
        NotificationRecorder newFriends(zpstore::kNewFriendNotification);
        auto list = friendList(n, 400000);
        list.push_back(item("10001", "New friends"));
        list.push_back(item("12345", "Five"));
        auto progress = std::make_shared<QV_ZPProgress_QVVC>();
        progress->dataArray = list;
        progress->init(); // never shown, as the friend list makes it
        ASSERT_TRUE(runUntil([&] { return progress->isDone(); }));
        EXPECT_EQ(storedFrom(400000, n), n);
        EXPECT_EQ(progress->store->storedCount(), static_cast<size_t>(n));
        EXPECT_EQ(progress->store->skippedCount(), 2u);
        EXPECT_FALSE(hasRow("12345"));
        EXPECT_EQ(progress->finishCount, 1);
        EXPECT_EQ(newFriends.count, 1);
        EXPECT_FALSE(db()->inTransaction()) << "committed";
    }
}

TEST_F(FriendSyncTest, ANewerListReplacesAPendingOneAndOnlyItFinishes) {
    NotificationRecorder newFriends(zpstore::kNewFriendNotification);
    auto first = std::make_shared<QV_ZPProgress_QVVC>();
    first->dataArray = friendList(1000, 500000);
    first->init();
    // The first list has to be pending here, or the second init() would have nothing to replace.
    ASSERT_FALSE(first->isDone());
    auto second = std::make_shared<QV_ZPProgress_QVVC>();
    second->dataArray = friendList(400, 600000);
    second->init();
    ASSERT_TRUE(runUntil([&] { return second->isDone(); }));
    // Gives the replaced list time in which a leftover batch or a late finish would show.
    runFor(0.5);
    EXPECT_TRUE(first->wasReplaced());
    EXPECT_FALSE(first->isDone());
    EXPECT_EQ(newFriends.count, 1);
    // The run loop does not turn between the two init() calls, so of the 1000 friends just one
    // batch is expected to have been written.
    EXPECT_EQ(storedFrom(500000, 1000), static_cast<int64_t>(ZPFriendListStore::kBatchSize))
        << "the first batch of the replaced list stays";
    EXPECT_EQ(storedFrom(600000, 400), 400);
    EXPECT_FALSE(db()->inTransaction());
}

TEST_F(FriendSyncTest, OnlyAKnownCompleteListRemovesMissingFriendsAndOnlyOneToOneFriends) {
    struct Case {
        const char* name;
        bool ignoresSize;
        bool ignoresIndex;
        int total;
        bool removed;
    };
    // A page is asked for with 12 friends. Thirty friends come as 12, 12 and 6, and the short page
    // proves the end. A server that ignores the size sends all 30 at once, which also proves a
    // whole list. One that ignores the index repeats the same full 12, so the end is never proved:
    // 12 friends are stored and nobody is removed.
    const Case cases[] = {
        {"a last page shorter than 12", false, false, 30, true},
        {"a first page longer than 12", true, false, 30, true},
        {"12 on every page, the index ignored", false, true, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the friends of the round before; its 30 rows would otherwise spoil the count of
        // 12 expected in the last case.
        ASSERT_TRUE(db()->executeUpdate("DELETE FROM friend"));
        http.clearRequests();
        storeRow("700001", "Gone friend");
        // The message id carries the case name because the DELETE above empties only the friend
        // table: messages of earlier rounds remain, and the count of 1 below must mean this
        // round's message.
        storeText(std::string("gone-") + c.name, "an old message", false, 60, "700001");
        // From here on the rows are missing from the served list just as 700001 is, but none is a
        // plain one-to-one friend, so they must survive even a complete list.
        storeRow("700002", "A room", 2, 1);
        storeRow("700003", "My tablet", 10, 0, 1);
        storeRow("700004", "A public account", 2, 0, 0, 2);
        storeRow("700005", "A colleague", 2, 0, 0, 0, 7);
        storeRow("10000", "System", 8);
        storeRow(kMe, "Me");
        serveFriendList(friendList(c.total, 800000), c.ignoresSize, c.ignoresIndex);
        auto tab = openTab();
        auto friends = tab->friendVC();
        ASSERT_TRUE(friends);
        friends->getFriend();
        ASSERT_TRUE(runUntil([&] { return friends->progressVC && friends->progressVC->isDone(); }));
        EXPECT_EQ(hasRow("700001"), !c.removed);
        EXPECT_EQ(count("SELECT count(*) FROM msg_700001 WHERE messageId='gone-" + std::string(c.name) + "'"), 1)
            << "its messages are kept";
        for (const char* kept : {"700002", "700003", "700004", "700005", "10000", kMe}) EXPECT_TRUE(hasRow(kept)) << kept;
        EXPECT_EQ(storedFrom(800000, c.total), c.ignoresIndex ? 12 : c.total);
        navigation->popToRootViewController(false);
        settle();
    }
}

TEST_F(FriendSyncTest, APullDownStoresAWholeListOfTwelveHundredAndAsksOnceWhileItRuns) {
    serveFriendList(friendList(1200), true);
    auto tab = openTab();
    auto friends = tab->friendVC();
    // Drops the requests made while the tab opened, so the count below covers the pull-down alone.
    http.clearRequests();
    friends->QV_scrollToPageUp();
    // Asks again while the first fetch is running; this must not send a request. The server
    // returns all 1200 on the first page, which is longer than 12, so no second page is needed and
    // one request is the whole traffic.
    friends->getFriend();
    ASSERT_TRUE(runUntil([&] { return friends->progressVC && friends->progressVC->isDone(); }));
    EXPECT_EQ(http.requestsTo("/friends/attention/list").size(), 1u);
    EXPECT_EQ(storedFrom(300000, 1200), 1200);
    // The stored list shows, grouped.
    ASSERT_TRUE(runUntil([&] { return friends->sortsShown() == friends->sortsStarted(); }));
    // As many sorts are shown as were started, so no regrouping is pending and the index and its
    // section are final.
    ASSERT_EQ(friends->indexArray, std::vector<std::string>{"F"});
    EXPECT_EQ(friends->letterResultArr.front().size(), 1200u);
}

TEST_F(FriendSyncTest, APagersFailedPageEndsTheFetchByItsPlaceAndACancelledFetchStopsItsPage) {
    struct Case {
        const char* what;
        int failingPage;
        bool dropped; // the connection drops instead of a refusal
        // What the failure callback returns: 1 lets the message show, 0 keeps it back. In the
        // later-page case the callback is not called, so the value has no effect there.
        int callerAnswer;
        bool callerAsked;
        int handedOver; // friends handed to the caller; -1: none
        bool messageShown;
    };
    const std::vector<Case> cases = {
        {"the first page refused, the caller lets it show", 0, false, 1, true, -1, true},
        {"the first page refused, the caller handles it", 0, false, 0, true, -1, false},
        {"the first page's connection drops", 0, true, 1, true, -1, true},
        {"a later page refused: the friends so far, nothing shown", 1, false, 1, false, 12, false},
    };
    auto shown = std::make_shared<std::vector<std::string>>();
    // The hook shares ownership of the list, so the list stays alive for as long as the hook is
    // set, even if an ASSERT leaves the test early.
    AppDelegateHooks::shared().toast = [shown](const std::string& text) { shown->push_back(text); };
    const nlohmann::json fullPage = friendList(12);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shown->clear();
        http.on("POST", "/friends/attention/list", [&c, fullPage](const RecordedRequest& request, TestReply& reply) {
            // The leading "0" makes a missing pageIndex read as 0 where stoi would throw on an
            // empty string; "01" still reads as 1. Each page but the failing one is a full 12, so
            // the pager goes on to the next page.
            if (std::stoi("0" + request.queryValue("pageIndex")) != c.failingPage)
                reply = TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", fullPage}}.dump());
            else
                reply = c.dropped ? TestReply::dropConnection()
                                  : TestReply::json(R"({"resultCode":0,"resultMsg":"no list now"})");
        });
        auto pager = ZPFriendListPager::create();
        // Stays -1 if the list callback never runs, which tells "nothing handed over" from an
        // empty list.
        int handedOver = -1;
        bool callerAsked = false;
        ASSERT_TRUE(pager->start(
            [&](const nlohmann::json& list, bool complete) {
                handedOver = static_cast<int>(list.size());
                // A fetch cut short by a failed page must never count as complete, since a
                // complete list lets missing friends be removed.
                EXPECT_FALSE(complete);
            },
            [&] {
                callerAsked = true;
                return c.callerAnswer;
            }));
        ASSERT_TRUE(runUntil([&] { return !pager->isRunning(); }));
        runFor(0.2);
        EXPECT_EQ(handedOver, c.handedOver);
        EXPECT_EQ(callerAsked, c.callerAsked);
        EXPECT_EQ(!shown->empty(), c.messageShown);
    }
    AppDelegateHooks::shared().toast = nullptr;

    // A cancelled fetch: its page request stops and nothing is handed over.
    serveFriendList(friendList(3));
    auto pager = ZPFriendListPager::create();
    bool handed = false;
    ASSERT_TRUE(pager->start([&](const nlohmann::json&, bool) { handed = true; }));
    pager->cancel();
    // Checked before the loop turns again, so cancel() itself must have taken the request off the
    // server's connections.
    EXPECT_TRUE(std::ranges::none_of(ZPServer::sharedServer().arrayConnections,
                                     [](const auto& request) { return request->action == "friends/attention/list"; }));
    runFor(0.5);
    EXPECT_FALSE(handed);
}

} // namespace

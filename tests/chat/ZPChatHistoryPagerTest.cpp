// The chat's history beyond the store: the archive page asked when the
// store runs dry, a group's gap tasks, and the open-time sync with its
// windows, its further pages and the download time it moves on. Against
// the real per-user store and scripted archive routes over loopback.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "ZPChatHistoryPager.h"
#include "StatementTrace.h"
#include "ZPStoreNotifications.h"
#include "ZPServer.h"
#include "ZPSynTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <future>
#include <set>

namespace {

using Pager = ZPChatHistoryPager;

// Fixture for the tests below. They script a route of `http`, prepare a row and messages in the
// store, open a chat, and then compare three things: the requests received, the rows in the store
// and the chat's own list. The item builders and page() make the replies; the row helpers decide
// through downloadTime whether opening the chat starts a sync.
class ZPChatHistoryPagerTest : public ChatScreenTest {
protected:
    // Long enough for the store to read it as a room.
    static constexpr const char* kGroupJid = "0a1b2c3d4e5f60718293a4b5";
    // Kept different from kGroupJid so that a mix-up shows. Rows, gap tasks and the chat carry
    // this one as roomId, while the requests are expected to send kGroupJid in their "roomId"
    // field.
    static constexpr const char* kGroupId = "room-91";
    static constexpr const char* kPeerPath = "/vornel/zin_msgs";
    static constexpr const char* kGroupPath = "/vornel/zin_muc_msgs";

    // Rounds down, because the tests compare request times to the exact millisecond: 12.3456 s
    // gives 12345, not 12346.
    static int64_t ms(double seconds) { return static_cast<int64_t>(std::floor(seconds * 1000)); }
    // std::stoll throws when the value does not start with a number, so a field without a usable
    // number fails the test instead of passing as 0.
    static int64_t field(const RecordedRequest& r, const char* name) { return std::stoll(r.formValue(name)); }

    // A one-to-one archive item from the friend (or another peer), as the
    // server lists it.
    static nlohmann::json peerItem(const std::string& id, double sent, const std::string& from = kFriend) {
        // The message itself is a JSON document of its own, carried inside the item as text. Its
        // "timeSend" repeats the item's, in seconds.
        const nlohmann::json body = {{"messageId", id},     {"type", 1},          {"content", "old " + id},
                                     {"fromUserId", from}, {"toUserId", kMe}, {"timeSend", sent},
                                     {"fromUserName", kFriendName}};
        // Each double quote of the inner document becomes &quot;, so the body cannot be parsed as
        // JSON until that is undone. groupItem leaves its body plain, so the two builders cover
        // both forms.
        std::string escaped;
        for (const char c : body.dump()) escaped += c == '"' ? std::string("&quot;") : std::string(1, c);
        return {{"messageId", id},
                {"body", escaped},
                {"message", std::string("<message from=\"") + from + "@chat.local/phone\" to=\"" + kMe +
                                "@chat.local\" type=\"chat\"><body>x</body></message>"},
                {"timeSend", sent}};
    }
    // A group archive item; `itemTime` is the item's own "timeSend".
    static nlohmann::json groupItem(const std::string& id, double sent, double itemTime) {
        // The body keeps the send time in seconds whatever `itemTime` says. The two are separate
        // so that a case can list the outer time in milliseconds while the message stays the same.
        const nlohmann::json body = {{"messageId", id},     {"type", 1},           {"content", "room " + id},
                                     {"fromUserId", "20001"}, {"toUserId", kGroupJid}, {"timeSend", sent},
                                     {"fromUserName", "Bo"}};
        return {{"messageId", id}, {"body", body.dump()}, {"timeSend", itemTime}};
    }
    // Wraps the items as a successful reply with resultCode 1. The refusals in the tests below use
    // resultCode 0 and carry no data.
    static std::string page(const nlohmann::json& items) {
        return nlohmann::json{{"resultCode", 1}, {"data", items}}.dump();
    }

    // The friend's row, its archive fetched up to its newest message, so
    // that opening it syncs nothing.
    std::shared_ptr<QV_ZPUserObject> syncedFriendRow() {
        auto row = friendRow();
        row->downloadTime = row->timeSend;
        // EXPECT rather than ASSERT, since the ASSERT macros return without a value and so cannot
        // stand in a function that returns one.
        EXPECT_TRUE(row->updateDownloadTime());
        return row;
    }
    // The two times decide what opening does. Equal times leave nothing to sync, a downloadTime
    // before timeSend gives a sync window, and no timeSend at all leaves just the gap tasks to ask
    // for.
    std::shared_ptr<QV_ZPUserObject> groupRow(std::optional<double> timeSend, double downloadTime) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = kGroupJid;
        row->roomId = kGroupId;
        row->userNickname = "Team";
        row->timeSend = timeSend;
        EXPECT_TRUE(row->insertRoom());
        // Set once more after insertRoom(), so the object handed to the chat holds the caller's
        // time whatever the insert left in it.
        row->timeSend = timeSend;
        row->downloadTime = downloadTime;
        EXPECT_TRUE(row->updateDownloadTime());
        return row;
    }
    // Jid, room and row are all in place before init() and push(), because opening already loads
    // the first page and the gap tasks and may start a sync with them.
    std::shared_ptr<Chat> openGroup(const std::shared_ptr<QV_ZPUserObject>& row) {
        auto chat = std::make_shared<Chat>();
        chat->title = "Team";
        chat->roomJid = kGroupJid;
        chat->roomId = kGroupId;
        chat->room = std::make_shared<QV_RoomData>();
        chat->room->roomId = kGroupId;
        chat->setChatPerson(row);
        chat->init();
        push(chat);
        return chat;
    }
    // Waits for at least `count` requests, so it cannot notice one too many. Tests that need an
    // exact number let things settle and then check the size.
    bool waitForRequests(const char* path, size_t count) {
        return runUntil([&] { return http.requestsTo(path).size() >= count; }, 10);
    }
    // The sync's requests of that path, without archive pages (which start
    // at the archive's earliest time).
    std::vector<RecordedRequest> syncRequestsTo(const char* path) {
        std::vector<RecordedRequest> sync;
        for (const auto& r : http.requestsTo(path))
            if (r.formValue("startTime") != std::to_string(ZPChatHistoryPager::kEarliestArchiveMs)) sync.push_back(r);
        return sync;
    }
    // Reads the row from the store again instead of trusting the object the chat holds. A missing
    // row and a row without a time both give nullopt, which compares unequal to any number, so a
    // wait on this value simply goes on.
    static std::optional<double> storedDownloadTime(const std::string& id) {
        auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(id);
        return row ? row->downloadTime : std::nullopt;
    }
    // A failed fetch counts as 0 messages, so it fails the checks, which all expect more than
    // that.
    static size_t storedCount(const std::string& id) {
        return QV_ZPMessageObject::sharedInstance()->fetchAllMessageListWithUser(id).value_or(
                                                          std::vector<MsgRef>{})
            .size();
    }
};

// Each case stores 3 messages, pulls down twice and looks at the list after the archive's reply
// has gone through the store. 5 archived plus 3 stored gives 8, shown whole; 48 plus 3 gives 51
// and 60 plus 3 gives 63, both cut to the newest 15.
TEST_F(ZPChatHistoryPagerTest, ADryStoreAsksTheArchiveOnceAndShowsTheStoredReplyTrimmedWhenLong) {
    struct Case {
        const char* name;
        int archived;
        size_t shown;
        bool headerPull;
    };
    const Case cases[] = {{"a short reply shows all", 5, 8, false},
                          {"48 archived make 51 shown, trimmed to 15", 48, 15, true},
                          {"60 archived, trimmed to 15", 60, 15, true}};
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new peer for each case (10070, 10071, 10072), so the rows and messages of one case
        // cannot count in the next.
        const std::string peer = std::to_string(10070 + run++);
        http.clearRequests();
        auto row = friendRow(peer, "Peer");
        row->downloadTime = row->timeSend;
        ASSERT_TRUE(row->updateDownloadTime());
        for (int i = 0; i < 3; ++i)
            storeText(peer + "-s" + std::to_string(i), "stored", false, 300.0 - i * 10, peer);
        nlohmann::json items = nlohmann::json::array();
        // The send time of "-s0", the oldest of the three stored at 300, 290 and 280 seconds ago.
        // The endTime check below is exact to the millisecond, so the test clock must read the
        // same here as when the message was stored.
        const double oldestStored = clock->wallNow() - 300;
        // The archived messages start 1000 seconds before the oldest stored one and follow each
        // other by a second. Even the last of 60 lies 941 seconds before it, so they belong in
        // front of the stored ones.
        for (int i = 0; i < c.archived; ++i)
            items.push_back(peerItem(peer + "-a" + std::to_string(i), oldestStored - 1000 + i, peer));
        http.reply("POST", kPeerPath, TestReply::json(page(items)));

        auto chat = openChat(row);
        ASSERT_EQ(chat->array.size(), 3u);
        EXPECT_TRUE(http.requestsTo(kPeerPath).empty()) << "no sync is due";
        // The first pull-down finds the store dry, the second asks the archive.
        chat->QV_getServerData();
        settle();
        EXPECT_TRUE(http.requestsTo(kPeerPath).empty());
        // The flag is what the dry store leaves behind: with it set, the next pull-down goes to
        // the server instead of the store.
        EXPECT_TRUE(chat->isGetServerMsg);
        chat->QV_getServerData();
        // Either sign ends the wait: the flag going off, or the list no longer having its 3 stored
        // messages.
        ASSERT_TRUE(runUntil([&] { return !chat->isGetServerMsg || chat->array.size() != 3; }, 10));
        settle();

        const auto asked = http.requestsTo(kPeerPath);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].formValue("receiver"), peer);
        EXPECT_EQ(field(asked[0], "startTime"), Pager::kEarliestArchiveMs);
        // The range ends at the oldest message already stored, so the page brings what lies before
        // it.
        EXPECT_EQ(field(asked[0], "endTime"), ms(oldestStored));
        EXPECT_EQ(field(asked[0], "pageIndex"), 0);
        EXPECT_EQ(field(asked[0], "pageSize"), Pager::kPeerArchivePage);

        EXPECT_EQ(storedCount(peer), 3u + c.archived);
        ASSERT_EQ(chat->array.size(), c.shown);
        EXPECT_EQ(chat->tableView->numberOfRows(0), static_cast<int>(c.shown));
        // Trimming cuts at the old end, so the newest stored message stays last. With 48 archived,
        // the 15 left are "-a36" to "-a47" and the three stored ones.
        EXPECT_EQ(shownIds(*chat).back(), peer + "-s2");
        if (c.shown < 15) {
            EXPECT_EQ(shownIds(*chat).front(), peer + "-a0");
        }
        EXPECT_EQ(chat->qv_isShowHeaderPull(), c.headerPull);
        EXPECT_EQ(chat->scrollLine, c.shown == 15 ? 0 : 1);
        // Closes this case's chat before the next one opens, so that a single chat is there to
        // react.
        chat->actionQuit();
        settle();
    }
}

// A refusal must cost nothing but the wait: the list stays, the flag stays set, and so the third
// pull-down goes straight to the archive without first finding the store dry again.
TEST_F(ZPChatHistoryPagerTest, AFailedArchivePageLeavesTheListAndAsksAgainOnTheNextPullDown) {
    auto row = syncedFriendRow();
    storeText("s1", "stored", false, 300);
    // The transfer itself succeeds here; the refusal is in resultCode 0.
    http.reply("POST", kPeerPath, TestReply::json(R"({"resultCode":0,"resultMsg":"busy"})"));
    auto chat = openChat(row);
    chat->QV_getServerData();
    settle();
    chat->QV_getServerData();
    ASSERT_TRUE(waitForRequests(kPeerPath, 1));
    settle();
    EXPECT_EQ(shownIds(*chat), std::vector<std::string>{"s1"});
    EXPECT_TRUE(chat->isGetServerMsg);
    chat->QV_getServerData();
    ASSERT_TRUE(waitForRequests(kPeerPath, 2));
    // Nothing was stored, so the oldest message is still "s1" and the second request ends at the
    // same time as the first.
    EXPECT_EQ(http.requestsTo(kPeerPath)[1].formValue("endTime"), http.requestsTo(kPeerPath)[0].formValue("endTime"));
}

// A full page may have more behind it, so the task stays and its end moves back to the oldest item
// received. A page of 99 is not full, so the gap holds nothing more and the task goes from both
// the store and the chat's taskList.
TEST_F(ZPChatHistoryPagerTest, AGapTaskIsAskedAndNarrowedByAFullPageOrDeletedByAShortOne) {
    struct Case {
        const char* name;
        int items;
        bool itemTimeInMilliseconds; // as the local stack lists it
        bool narrowed;
    };
    const Case cases[] = {{"100 items narrow the gap", 100, false, true},
                          {"100 items with times in milliseconds", 100, true, true},
                          {"99 items close it", 99, false, false}};
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        http.clearRequests();
        // All cases use the same group, so its tasks, row and messages are removed first. The
        // message ids get a new prefix for each case as well.
        ZPSynTask::sharedInstance().deleteTaskWithRoomId(kGroupId);
        QV_ZPUserObject::deleteUserAndMsg(kGroupJid);
        const double gapStart = clock->wallNow() - 86400;
        const double gapEnd = clock->wallNow() - 3600;
        // The task is stored before the chat opens, because the chat is expected to have it in
        // taskList right after opening.
        ZPSynTask task;
        task.startTime = gapStart;
        task.endTime = gapEnd;
        task.userId = kGroupJid;
        task.roomId = kGroupId;
        ASSERT_TRUE(task.insert());

        nlohmann::json items = nlohmann::json::array();
        const std::string prefix = "g" + std::to_string(run++) + "-";
        // Newest first: the last item is the oldest of the page.
        for (int i = 0; i < c.items; ++i) {
            // One second apart, from gapEnd - 10 down to gapEnd - 109 for 100 items, which is well
            // inside a gap of 82800 seconds.
            const double sent = gapEnd - 10 - i;
            // The outer time may be in milliseconds, but the task's new end is expected in seconds
            // in both cases. Taken over as listed, it would lie far beyond the gap.
            items.push_back(groupItem(prefix + std::to_string(i), sent, c.itemTimeInMilliseconds ? sent * 1000 : sent));
        }
        http.reply("POST", kGroupPath, TestReply::json(page(items)));

        // Without a newest time the row gives the sync no window, so the one request counted below
        // is the gap's.
        auto chat = openGroup(groupRow(std::nullopt, 0));
        ASSERT_EQ(chat->taskList.size(), 1u);
        EXPECT_TRUE(chat->array.empty());
        EXPECT_TRUE(chat->isGetServerMsg) << "the first page came back empty";
        // One pull-down is enough here, since opening an empty chat has already set the flag that
        // sends the next pull to the server.
        chat->QV_getServerData();
        ASSERT_TRUE(waitForRequests(kGroupPath, 1));
        ASSERT_TRUE(runUntil([&] { return !chat->isGetServerMsg; }, 10));
        settle();

        const auto asked = http.requestsTo(kGroupPath);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].formValue("roomId"), kGroupJid);
        // The request covers exactly the task's range, not the earliest archive time that a
        // one-to-one chat starts from.
        EXPECT_EQ(field(asked[0], "startTime"), ms(gapStart));
        EXPECT_EQ(field(asked[0], "endTime"), ms(gapEnd));
        EXPECT_EQ(field(asked[0], "pageIndex"), 0);
        EXPECT_EQ(field(asked[0], "pageSize"), Pager::kGroupArchivePage);

        const auto stored = ZPSynTask::sharedInstance().getTaskWithUserId(kGroupJid);
        if (c.narrowed) {
            ASSERT_EQ(stored.size(), 1u);
            ASSERT_EQ(chat->taskList.size(), 1u);
            const double oldest = gapEnd - 10 - (c.items - 1);
            ASSERT_TRUE(stored[0]->endTime);
            // The new end is compared within a millisecond, because a time multiplied by 1000 and
            // divided again need not come back bit for bit.
            EXPECT_NEAR(*stored[0]->endTime, oldest, 1e-3);
            EXPECT_NEAR(*stored[0]->startTime, gapStart, 1e-3);
        } else {
            EXPECT_TRUE(stored.empty());
            EXPECT_TRUE(chat->taskList.empty());
        }
        EXPECT_EQ(chat->array.size(), 15u) << "the whole stored chat, trimmed";
        chat->actionQuit();
        settle();
    }
}

// With a positive number of days, the window starts at the later of the download time and that
// many days before the newest message. With 3 days, a download 10 days back starts at 259200
// seconds before it, and one 2 days back at 172800. With 0 the download time alone counts, and -2
// turns the sync off.
TEST_F(ZPChatHistoryPagerTest, TheSyncWindowFollowsTheDownloadTimeAndTheUsersDays) {
    struct Case {
        const char* name;
        // Held as JSON because the setting can be a number or text; 3 and "3" must give the same
        // window.
        nlohmann::json days;
        double downloadedAgo; // before the newest message; < 0: never downloaded
        bool asks;
        double startAgo; // before the newest message; < 0: 1970
    };
    const Case cases[] = {
        {"3 days: only 3 days before the newest message", 3, 10 * 86400.0, true, 3 * 86400.0},
        {"3 days as text", "3", 10 * 86400.0, true, 3 * 86400.0},
        {"3 days, downloaded 2 days before: from the download time", 3, 2 * 86400.0, true, 2 * 86400.0},
        {"0: no limit", 0, 10 * 86400.0, true, 10 * 86400.0},
        {"0, never downloaded: from 1970", 0, -1, true, -1},
        {"-2: never", -2, 10 * 86400.0, false, 0},
        {"already downloaded", 3, 0, false, 0},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        http.clearRequests();
        http.reply("POST", kPeerPath, TestReply::json(page(nlohmann::json::array())));
        me()->profile().chatSyncTimeLen = c.days;
        const std::string peer = std::to_string(10080 + run++);
        auto row = friendRow(peer, "Peer");
        const double newest = clock->wallNow() - 60;
        // The row's newest time is 60 seconds ago, while the one stored message is 120 seconds
        // old. The window is therefore measured from the row and not from what the store holds.
        row->timeSend = newest;
        // A chat that was never downloaded is written as 0, which is also the start time expected
        // for it when there is no day limit.
        row->downloadTime = c.downloadedAgo < 0 ? 0 : newest - c.downloadedAgo;
        ASSERT_TRUE(row->updateDownloadTime());
        storeText(peer + "-m", "stored", false, 120, peer);
        // The window ends at the moment of opening, not at the newest message, so the clock is
        // read just before the chat opens.
        const double openedAt = clock->wallNow();

        auto chat = openChat(row);
        // When no request is expected there is nothing to wait for; settling gives a wrong one
        // time to show up in the count.
        if (c.asks) {
            ASSERT_TRUE(waitForRequests(kPeerPath, 1));
        }
        settle();
        EXPECT_EQ(shownIds(*chat), std::vector<std::string>{peer + "-m"});
        const auto asked = http.requestsTo(kPeerPath);
        // ASSERT, because the lines after it read asked[0].
        ASSERT_EQ(asked.size(), c.asks ? 1u : 0u);
        if (!c.asks) {
            chat->actionQuit();
            settle();
            continue;
        }
        EXPECT_EQ(asked[0].formValue("receiver"), peer);
        EXPECT_EQ(field(asked[0], "startTime"), c.startAgo < 0 ? 0 : ms(newest - c.startAgo));
        EXPECT_EQ(field(asked[0], "endTime"), ms(openedAt));
        EXPECT_EQ(field(asked[0], "pageIndex"), 0);
        // An empty reply ends the sync: the row is fetched up to its newest message.
        ASSERT_TRUE(runUntil([&] { return storedDownloadTime(peer) == newest; }, 10));
        chat->actionQuit();
        settle();
    }
}

// Paging goes on while a page is both full and brings something new. Ids 0-99, 100-199 and 200-229
// take three requests, the last being short. A second page repeating 0-99 ends it after two. When
// each page is full and new, the cap is what stops it.
TEST_F(ZPChatHistoryPagerTest, TheSyncAsksFurtherPagesWhileTheyAreFullAndNewUpToTheCap) {
    struct Case {
        const char* name;
        std::vector<int> firstIdOfPage; // each page holds ids firstId .. firstId + size - 1
        std::vector<int> sizes;
        int asked;
        int lastId; // the newest item, sent at the row's newest time
    };
    const Case cases[] = {
        {"a short page ends it", {0, 100, 200}, {100, 100, 30}, 3, 229},
        {"a full page of known ids ends it", {0, 0}, {100, 100}, 2, 99},
        {"the cap ends it", {}, {}, Pager::kSyncPageCap, Pager::kSyncPageCap * 100 - 1},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        http.clearRequests();
        const std::string prefix = "p" + std::to_string(run++) + "-";
        const double newest = clock->wallNow() - 60;
        // Each page is built from the request's pageIndex; with no pages
        // listed every page is full and new.
        http.on("POST", kGroupPath, [c, prefix, newest](const RecordedRequest& r, TestReply& reply) {
            const size_t index = static_cast<size_t>(std::stoi(r.formValue("pageIndex")));
            // at() throws for an index past the listed pages, so a request too many does not get a
            // normal page from this handler.
            const int first = c.sizes.empty() ? static_cast<int>(index) * 100 : c.firstIdOfPage.at(index);
            const int size = c.sizes.empty() ? 100 : c.sizes.at(index);
            nlohmann::json items = nlohmann::json::array();
            for (int i = 0; i < size; ++i) {
                // Ids and send times rise together, with lastId sent exactly at `newest`. In the
                // first case id 0 is sent 229 seconds before it and id 229 at it, so the finished
                // sync leaves the row's download time at that value.
                const double sent = newest - c.lastId + first + i;
                items.push_back(groupItem(prefix + std::to_string(first + i), sent, sent));
            }
            reply = TestReply::json(page(items));
        });
        ZPSynTask::sharedInstance().deleteTaskWithRoomId(kGroupId);
        QV_ZPUserObject::deleteUserAndMsg(kGroupJid);
        // A download time 30 days back gives the sync a window to ask for.
        auto row = groupRow(newest, newest - 30 * 86400);
        auto chat = openGroup(row);
        ASSERT_TRUE(waitForRequests(kGroupPath, static_cast<size_t>(c.asked)));
        ASSERT_TRUE(runUntil([&] { return storedDownloadTime(kGroupJid) == newest; }, 20));
        settle();

        const auto asked = http.requestsTo(kGroupPath);
        ASSERT_EQ(asked.size(), static_cast<size_t>(c.asked));
        for (size_t i = 0; i < asked.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(field(asked[i], "pageIndex"), static_cast<int64_t>(i));
            // The window must stand still while pageIndex moves. A page number counts within its
            // range, so moving an end between two pages could skip items or repeat them.
            EXPECT_EQ(asked[i].formValue("startTime"), asked[0].formValue("startTime"));
            EXPECT_EQ(asked[i].formValue("endTime"), asked[0].formValue("endTime"));
            EXPECT_EQ(field(asked[i], "pageSize"), Pager::kGroupArchivePage);
            EXPECT_EQ(asked[i].formValue("roomId"), kGroupJid);
        }
        EXPECT_EQ(field(asked[0], "startTime"), ms(newest - 30 * 86400)) << "a group has no day limit";
        EXPECT_EQ(chat->array.size(), 15u) << "one load of the whole chat, trimmed";
        chat->actionQuit();
        settle();
    }
}

// The download time marks where the next sync starts. Written before the last page is stored, it
// would make a chat closed in between skip the rest for good, so the test stops the sync between
// its two pages and looks at the row there.
TEST_F(ZPChatHistoryPagerTest, TheDownloadTimeIsWrittenAloneOnlyAfterTheLastPageIsStored) {
    const double newest = clock->wallNow() - 60;
    // The second page is held back until the test has looked at the row.
    std::promise<void> release;
    // A shared_future can be copied into the handler along with the lambda; a plain future cannot.
    std::shared_future<void> released = release.get_future().share();
    http.on("POST", kGroupPath, [&, released](const RecordedRequest& r, TestReply& reply) {
        const int index = std::stoi(r.formValue("pageIndex"));
        // 100 items make the first page full, so a second is asked; 40 make that one short, so it
        // is the last.
        const int size = index == 0 ? 100 : 40;
        // The wait is bounded, so the handler ends by itself even if the test fails before it
        // releases the page.
        if (index == 1) released.wait_for(std::chrono::seconds(30));
        nlohmann::json items = nlohmann::json::array();
        for (int i = 0; i < size; ++i) {
            // The second page ends with the conversation's newest message.
            const double sent = newest - (index == 0 ? 1000 : 40) + i + (index == 1 ? 1 : 0);
            // The first page runs from newest - 1000 to newest - 901 and the second from newest -
            // 39 to newest, so the two neither overlap nor share ids.
            items.push_back(groupItem("d" + std::to_string(index) + "-" + std::to_string(i), sent, sent));
        }
        reply = TestReply::json(page(items));
    });
    auto row = groupRow(newest, 0);
    auto chat = openGroup(row);
    ASSERT_TRUE(waitForRequests(kGroupPath, 2));
    settle(0.2);
    // The first page is stored; the row has not moved on.
    EXPECT_EQ(storedCount(kGroupJid), 100u);
    EXPECT_EQ(storedDownloadTime(kGroupJid), 0.0);
    EXPECT_TRUE(chat->array.empty()) << "nothing is shown before the last page";
    // Meanwhile the row's name changes elsewhere; the sync must not write it back.
    auto elsewhere = QV_ZPUserObject::sharedUserInstance()->getUserById(kGroupJid);
    ASSERT_TRUE(elsewhere);
    // The chat still holds its own row object with the old name "Team". Saving that whole object
    // at the end of the sync would undo this change, so the download time has to be written by
    // itself.
    elsewhere->userNickname = "Team renamed";
    ASSERT_TRUE(elsewhere->QV_updateUserNickname());

    release.set_value();
    ASSERT_TRUE(runUntil([&] { return storedDownloadTime(kGroupJid) == newest; }, 10));
    settle();
    // 100 from the first page and 40 from the second.
    EXPECT_EQ(storedCount(kGroupJid), 140u);
    EXPECT_EQ(QV_ZPUserObject::sharedUserInstance()->getUserById(kGroupJid)->userNickname, "Team renamed");
    EXPECT_EQ(http.requestsTo(kGroupPath).size(), 2u);
    EXPECT_EQ(chat->array.size(), 15u);
    EXPECT_EQ(shownIds(*chat).back(), "d1-39");
}

// A second sync starts while the first still waits for its page. Once the second has finished, the
// first one's reply must change nothing: not the store, the list or the download time, and it must
// not lead to another request.
TEST_F(ZPChatHistoryPagerTest, APageOfAnEarlierSyncThatComesBackLateIsDropped) {
    // 0 means no day limit, so the window reaches back to the download time of 5 days ago.
    me()->profile().chatSyncTimeLen = 0;
    const std::string peer = "10095";
    auto row = friendRow(peer, "Peer");
    const double newest = clock->wallNow() - 60;
    row->timeSend = newest;
    row->downloadTime = newest - 5 * 86400;
    ASSERT_TRUE(row->updateDownloadTime());
    // The first run's page is held back until a second run has ended.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The second request is served while the first is still held, so two handler calls can overlap
    // and the counter has to be atomic. Sharing it through a pointer lets the copied handler count
    // in the same place.
    auto served = std::make_shared<std::atomic<int>>(0);
    http.on("POST", kPeerPath, [released, served, peer, newest](const RecordedRequest&, TestReply& reply) {
        const bool first = (*served)++ == 0;
        if (first) released.wait_for(std::chrono::seconds(30));
        // The late item differs in id and lies between the row's old newest time and the fresh
        // item. If it were taken in, it would show as a second message in the store and the list.
        const auto item = first ? peerItem(peer + "-late", newest + 1, peer) : peerItem(peer + "-fresh", newest + 5, peer);
        reply = TestReply::json(page(nlohmann::json::array({item})));
    });
    auto chat = openChat(row);
    ASSERT_TRUE(waitForRequests(kPeerPath, 1));
    // This is what starts the second run. The cast drops the fraction, which loses less than a
    // second, so the time posted is still later than the row's newest.
    platform::post(zpstore::kChatVCMessageSyncNotification, static_cast<std::int64_t>(newest + 5));
    ASSERT_TRUE(waitForRequests(kPeerPath, 2));
    ASSERT_TRUE(runUntil([&] { return storedDownloadTime(peer) == newest + 5; }, 10));

    release.set_value();
    // Waits until the server has no connection left, so the late reply has really come in. Without
    // this, the checks below could pass just because it was still under way.
    ASSERT_TRUE(runUntil([&] { return ZPServer::sharedServer().arrayConnections.empty(); }, 10));
    settle();
    EXPECT_EQ(storedCount(peer), 1u) << "the late page is neither stored nor shown";
    EXPECT_EQ(shownIds(*chat), std::vector<std::string>{peer + "-fresh"});
    EXPECT_EQ(syncRequestsTo(kPeerPath).size(), 2u) << "no further page of the earlier run";
    EXPECT_EQ(storedDownloadTime(peer), newest + 5);
    chat->actionQuit();
    settle();
}

// A failed sync must leave the download time alone, both in the store and in the chat's row, since
// the next window starts from it. One case fails inside a proper reply, the other with HTTP status
// 500.
TEST_F(ZPChatHistoryPagerTest, AFailedSyncAsksTheSameRangeAgainNextTime) {
    struct Case {
        const char* name;
        TestReply failure;
    };
    const Case cases[] = {{"the server refuses", TestReply::json(R"({"resultCode":0,"resultMsg":"no"})")},
                          {"the transfer fails", TestReply::text("down", 500)}};
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        http.clearRequests();
        me()->profile().chatSyncTimeLen = 0;
        const std::string peer = std::to_string(10090 + run++);
        auto row = friendRow(peer, "Peer");
        const double newest = clock->wallNow() - 60;
        row->timeSend = newest;
        row->downloadTime = newest - 5 * 86400;
        ASSERT_TRUE(row->updateDownloadTime());
        http.reply("POST", kPeerPath, c.failure);
        auto chat = openChat(row);
        ASSERT_TRUE(waitForRequests(kPeerPath, 1));
        settle();
        EXPECT_EQ(storedDownloadTime(peer), newest - 5 * 86400);
        EXPECT_EQ(row->downloadTime, newest - 5 * 86400);

        // A newer message of this chat reported by the recent-chat merge.
        http.reply("POST", kPeerPath, TestReply::json(page(nlohmann::json::array({peerItem(peer + "-x", newest + 5, peer)}))));
        platform::post(zpstore::kChatVCMessageSyncNotification, static_cast<std::int64_t>(newest + 5));
        // Counts sync requests only, so an archive page asked in between cannot pass for the
        // second sync.
        ASSERT_TRUE(runUntil([&] { return syncRequestsTo(kPeerPath).size() >= 2; }, 10));
        ASSERT_TRUE(runUntil([&] { return storedDownloadTime(peer) == newest + 5; }, 10));
        settle();
        const auto asked = syncRequestsTo(kPeerPath);
        // The same start as before, although the newest time has moved on by 5 seconds: the range
        // that failed is asked again in full, from its first page.
        EXPECT_EQ(asked[1].formValue("startTime"), asked[0].formValue("startTime"));
        EXPECT_EQ(field(asked[1], "startTime"), ms(newest - 5 * 86400));
        EXPECT_EQ(field(asked[1], "pageIndex"), 0);
        EXPECT_EQ(shownIds(*chat), std::vector<std::string>{peer + "-x"});
        chat->actionQuit();
        settle();
    }
}

} // namespace

TEST_F(ZPChatHistoryPagerTest, PullDownsWalkTheStoredChatByKeyOnceEachInOrderAcrossEqualSendTimes) {
    // 70 texts over 9 send times, stored out of time order.
    for (int i = 0; i < 70; ++i)
        storeText("t" + std::to_string(i), "text", i % 3 == 0, 900 - static_cast<double>((i * 4) % 9) * 60);
    auto row = syncedFriendRow();
    // The store's own full listing serves as the reference for the order, including the order
    // among messages with equal send times.
    std::vector<std::string> stored;
    for (const auto& m : Msg::sharedInstance()->fetchAllMessageListWithUser(kFriend).value_or(std::vector<MsgRef>{}))
        stored.push_back(m->messageId.value_or(""));
    ASSERT_EQ(stored.size(), 70u);

    // The 9 send times hold 7 or 8 texts each. Three of them make at most 24 and four at least 28,
    // so a first page of 25 has to end in the middle of a group. Paging by time alone would then
    // skip or repeat the rest of that group; the key must also tell equal times apart.
    auto chat = openChat(row, 25);
    EXPECT_EQ(chat->array.size(), 25u);
    // At 25 a pull, the 45 texts left need two pulls. The further ones must add nothing, neither
    // doubles nor gaps.
    for (int pull = 0; pull < 5; ++pull) {
        chat->pager().pageUp();
        settle();
    }
    EXPECT_EQ(shownIds(*chat), stored);
}

// ---- what the chat asks of the store -------------------------------------------------------------

TEST_F(ZPChatHistoryPagerTest, EveryStatementTheChatRunsOnItsTablesWhenItOpensIsServedByAnIndex) {
    auto db = ZPXMPP::sharedInstance().openUserDb(kMe);
    ASSERT_TRUE(db);
    // A chat of every kind of row the open reads: texts of both sides with
    // shared send times, receipts, a password red packet, an opened
    // read-once text and an unheard voice of the friend's; and a group with
    // a gap, whose texts of mine show their readers.
    for (int i = 0; i < 45; ++i)
        storeText("t" + std::to_string(i), "text " + std::to_string(i), i % 3 == 0, 4000 - (i / 2) * 60);
    // A receipt's content is the id of the message it confirms, so r0 to r4 belong to t0 to t4.
    for (int i = 0; i < 5; ++i)
        storeText("r" + std::to_string(i), "t" + std::to_string(i), false, 3000, kFriend, Msg::kTypeReadReceipt);
    storeText("packet", "luck", false, 2000, kFriend, Msg::kTypeRedPacket, [](Msg& m) {
        m.setFileName(std::string("3"));
        m.objectId = "packet-1";
    });
    storeText("burn", "read once", false, 1000, kFriend, Msg::kTypeText, [this](Msg& m) {
        m.isReadDel = 1;
        m.setFileName(std::to_string(static_cast<int64_t>(clock->wallNow()) - 1));
    });
    storeText("voice", "/tmp/v.amr", false, 30, kFriend, Msg::kTypeVoice, [](Msg& m) { m.isRead = 0; });
    auto row = syncedFriendRow();
    // Newest and download time are equal, so opening the room starts no sync and its statements
    // come from paging and the gap.
    auto room = groupRow(clock->wallNow() - 10, clock->wallNow() - 10);
    // Set on the object that openGroup hands to the chat; this test does not write it to the
    // store.
    room->showRead = 1;
    ZPSynTask gap;
    gap.startTime = clock->wallNow() - 86400;
    gap.endTime = clock->wallNow() - 7200;
    gap.userId = kGroupJid;
    gap.roomId = kGroupId;
    ASSERT_TRUE(gap.insert());
    for (int i = 0; i < 30; ++i) {
        storeText("g" + std::to_string(i), "room text", i % 2 == 0, 3600 - i * 10, kGroupJid, Msg::kTypeText,
                  [](Msg& m) { m.isGroup = true; });
        // Every second text gets a receipt from another member, so looking up readers finds 15 of
        // them.
        if (i % 2 == 0)
            storeText("gr" + std::to_string(i), "g" + std::to_string(i), false, 100, kGroupJid,
                      Msg::kTypeReadReceipt, [](Msg& m) {
                          m.isGroup = true;
                          m.fromUserId = "20001";
                      });
    }

    // Declared outside the block so that the trace ends before the query plans are asked for
    // below; the test's own queries stay out of the list.
    std::vector<std::string> statements;
    {
        // Started after the messages are stored, so the inserts that prepare the test are not
        // checked.
        platform::StatementTrace trace(db);
        for (const bool group : {false, true}) {
            // The friend's chat opens with a page of 3, which leaves plenty of stored messages for
            // the two pageUp() calls to fetch by key.
            auto chat = group ? openGroup(room) : openChat(row, 3);
            chat->pager().pageUp();
            settle();
            chat->pager().pageUp();
            settle();
            navigation->popViewController(false);
            settle();
        }
        statements = trace.statements();
    }
    // Each statement on a message table or the gap table searches an index
    // (or the row key); none reads the table through.
    const auto traced = [](const std::string& sql) {
        return sql.find("\"msg_") != std::string::npos || sql.find("\"synTask\"") != std::string::npos;
    };
    // Collects which of the expected kinds of query really ran. Without it, a chat that asked the
    // store nothing would pass the loop below.
    std::set<std::string> seen;
    for (const auto& sql : statements) {
        if (!traced(sql) || sql.starts_with("CREATE")) continue;
        SCOPED_TRACE(sql);
        const auto plan = platform::StatementTrace::queryPlan(*db, sql);
        // A plain INSERT can have an empty plan, since it looks nothing up. For other statements
        // an empty plan would mean that nothing was checked.
        if (!sql.starts_with("INSERT")) {
            ASSERT_FALSE(plan.empty());
        }
        for (const auto& line : plan) {
            // SQLite's query plan says SCAN where it walks a table or an index from end to end,
            // and SEARCH where it goes straight to the matching rows; USING then names the index
            // or the primary key.
            EXPECT_FALSE(line.starts_with("SCAN ")) << line;
            if (line.starts_with("SEARCH ")) {
                EXPECT_NE(line.find(" USING "), std::string::npos) << line;
            }
        }
        // These are pieces of the SQL as the store writes it, matched letter for letter. Rewording
        // one of those queries fails the count at the end even if it still uses its index, so the
        // pieces have to change along with it.
        for (const char* kind : {"ORDER BY timeSend DESC, messageNo DESC LIMIT", "(timeSend, messageNo) <",
                                 "type=28 AND fileName=", "type=26 AND content=", "from \"synTask\" where userId"})
            if (sql.find(kind) != std::string::npos) seen.insert(kind);
    }
    // The first pages, the pages by key, the password packets, the readers
    // and the room's gaps were all among them.
    EXPECT_EQ(seen.size(), 5u);
}

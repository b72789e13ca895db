// The list of live rooms and the way into a room, headless: the chat
// screen's fixture (a signed-in user's database, the session's room pool
// without a connection, the manual clock) with loopback HTTP as the API and
// scripted replies.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "HttpTestServer.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_SkinManage.h"
#include "TextsShownCut.h"
#include "UserDefaults.h"
#include "WorkerPool.h"
#include "LoadMoreControl.h"
#include "NotificationCenter.h"
#include "ZPLiveNotifications.h"
#include "QV_AnchorNVViewController.h"
#include "QV_CreateLiveRoomNVVC.h"
#include "QV_ZPLiveJid_QVManager.h"
#include "QV_ZPPlayer_QVViewController.h"
#include "QV_ZPCollectionView.h"
#include "QV_ZPConnection.h"
#include "QV_ZPImageView.h"
#include "QV_ZPLive_QVCell.h"
#include "QV_ZPLive_QVViewController.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "ZPXMPP.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;
using List = QV_ZPLive_QVViewController;
using platform::Rect;

// Fixture for the list's tests. The reply to /liveRoom/list is built from `pages` on each request,
// so a test changes what is live by assigning a page, even after the list is open. Two kinds of
// time are kept apart: advance() moves the manual clock that drives delays and timers, while
// requested(), answered(), pump() and drain() let HTTP replies and queued calls through with the
// clock still. A test fills `pages`, calls openList(), acts on the screen, moves the clock, waits
// for the reply, then checks the recorded requests and the screen on top.
class LiveListTest : public ChatScreenTest {
protected:
    // The API replies go out at once: no test here depends on the pace.
    static void SetUpTestSuite() { HttpTestServer::setReplyWithoutDelay(true); }
    // The switch is static and outlives this suite, so it is put back for suites that run later in
    // the same process.
    static void TearDownTestSuite() { HttpTestServer::setReplyWithoutDelay(false); }
    void SetUp() override {
        ChatScreenTest::SetUp();
        server().config->apiUrl = http.url("/");
        server().myself->userNickname = "Me";
        // Pages are looked up per request, not copied here. A page without an entry is a
        // successful empty array: with pages 0 and 1 filled, pageIndex=2 gets []. A request
        // without a numeric pageIndex would make stoi throw.
        http.on("POST", "/liveRoom/list", [this](const RecordedRequest& r, TestReply& reply) {
            const int asked = std::stoi(r.queryValue("pageIndex"));
            const auto it = pages.find(asked);
            reply = ok(it == pages.end() ? Json::array() : it->second);
        });
        // These are defaults for the way in and for deleting. A test that needs a refusal or a
        // slow reply registers its own for the same path.
        replyOk("/liveRoom/enterInto");
        replyOk("/liveRoom/start");
        replyOk("/liveRoom/delete");
    }

    void TearDown() override {
        ChatScreenTest::TearDown();
        // The jid registry, the saved language and the constants are process-wide and would leak
        // into the next test. The language key goes before the constants are reset, the same order
        // as in useLanguage().
        QV_ZPLiveJid_QVManager::resetForTesting();
        platform::UserDefaults::standard().remove("kLocalLanguage");
        QV_ZPConstant::resetForTesting();
    }

    static TestReply ok(const Json& data = Json::object()) {
        return TestReply::json(Json{{"resultCode", 1}, {"data", data}}.dump());
    }
    // The refusal sits in the body, as resultCode 0 without data. Tests using it exercise the
    // client's handling of a server's "no", not of a broken connection.
    static TestReply refused() { return TestReply::json(Json{{"resultCode", 0}, {"resultMsg", "no"}}.dump()); }
    void replyOk(const std::string& path, const Json& data = Json::object()) { http.reply("POST", path, ok(data)); }

    // A room item as the list sends it; the anchor 20000 + n unless given.
    static Json roomItem(int n, int64_t anchor = 0, int state = 0) {
        // An anchor of 0 means "not given": roomItem(1) belongs to 20001, roomItem(1, myId()) to
        // the signed-in user. A state of 1 makes the room a disabled one for the list.
        return Json{{"roomId", "r" + std::to_string(n)},
                    {"userId", anchor ? anchor : 20000 + n},
                    {"jid", "livejid" + std::to_string(n)},
                    {"name", "Room " + std::to_string(n)},
                    {"nickName", "Anchor " + std::to_string(n)},
                    {"notice", "hello"},
                    {"url", "rtmp://127.0.0.1/live/r" + std::to_string(n)},
                    {"numbers", n},
                    {"status", 1},
                    {"currentState", state}};
    }
    // Ids run on from `first`: roomsFrom(12, 10) gives r12 to r21, so neighbouring pages can be
    // built without overlap.
    static Json roomsFrom(int first, int count) {
        Json rooms = Json::array();
        for (int i = 0; i < count; ++i) rooms.push_back(roomItem(first + i));
        return rooms;
    }
    static int64_t myId() { return std::stoll(kMe); }
    // The interface language, as the language setting chooses it.
    static void useLanguage(const std::string& code) {
        // Stored first, then reset, so that the constants start afresh with the new code in place.
        // Call it before building a screen whose texts are to be checked.
        platform::UserDefaults::standard().set("kLocalLanguage", code);
        QV_ZPConstant::resetForTesting();
    }

    // Real time passes while the manual clock stands still: replies come in.
    bool requested(const std::string& path, size_t n = 1) {
        // True once the server has recorded n requests, counted since the last clearRequests().
        // The reply may still be on its way, which lets a test look at the state in between; use
        // answered() when the reply's effects matter.
        const bool got = runUntil([&] { return http.requestsTo(path).size() >= n; }, kPatienceSeconds, 0);
        pump();
        return got;
    }
    // Runs what the loop has (replies being read, queued calls) without
    // moving the clock.
    void pump(double seconds = 0.2) {
        // The condition is never true, so this runs for its full length of real time. That is how
        // tests show that a request was not sent.
        runUntil([] { return false; }, seconds, 0);
    }
    // Whether the client still waits on a reply from `path`.
    static bool awaitingReply(const std::string& path) {
        // Pending connections carry their action without the leading slash. Just one is removed,
        // so "//liveRoom/getLiveRoom" is matched as "/liveRoom/getLiveRoom".
        const std::string action = path.substr(1);
        return std::ranges::any_of(ZPServer::sharedServer().arrayConnections,
                                   [&](const auto& c) { return c && c->action == action; });
    }
    // Runs what the loop has ready without moving the clock or waiting.
    void drain() {
        // Stops as soon as a turn of the loop finds nothing to run. The limit of 100 keeps calls
        // that queue further calls from hanging the test.
        for (int round = 0; round < 100 && platform::RunLoop::main().runOnce(0); ++round) {
        }
    }
    // The n-th request to `path` was made and the client has handled its
    // reply (the request left the client's pending list), then whatever the
    // reply queued has run.
    bool answered(const std::string& path, size_t n = 1) {
        // Both halves are needed: the count alone is reached while the reply is still travelling,
        // and the empty pending list alone is also true before the request was made. `n` is
        // cumulative, so the first reload after openList() is request 2.
        const bool got = runUntil([&] { return http.requestsTo(path).size() >= n && !awaitingReply(path); },
                                  kPatienceSeconds, 0);
        drain();
        return got;
    }

    std::shared_ptr<List> openList() {
        // Fill `pages` before calling this, since the first page is loaded on opening. A test that
        // opens several lists clears the recorded requests in between, so that the count starts
        // from zero again.
        auto list = std::make_shared<List>();
        list->init();
        navigation->pushViewController(list, false);
        // EXPECT rather than ASSERT, because googletest's ASSERT macros return without a value and
        // cannot be used in a function that returns one.
        EXPECT_TRUE(answered("/liveRoom/list"));
        advance(1); // the wait indicator fades out
        drain();
        // Lays out the cells now, so that tests can fetch them with cellForItem() straight away.
        window->layoutIfNeeded();
        return list;
    }
    static std::vector<std::string> roomIds(const List& list) {
        std::vector<std::string> ids;
        // An item without a roomId gives an empty string instead of being skipped, so the result
        // has as many entries as the list.
        for (const auto& item : list.qv_livingArray) ids.push_back(item.value("roomId", ""));
        return ids;
    }
    static QV_ZPRoomPool& pool() { return ZPXMPP::sharedInstance().roomPool(); }
    std::vector<std::string> alertMessages() const {
        std::vector<std::string> texts;
        for (const auto& a : shell.alerts) texts.push_back(a->message);
        return texts;
    }

    std::map<int, Json> pages;
};

// ---- paging ------------------------------------------------------------------------------------

TEST_F(LiveListTest, PagesOfTwelveAppendUntilAShortPageAndPageZeroReplaces) {
    // The sizes sit around the limit for a last page: 12 is full, 10 still keeps the footer, 9
    // hides it. The ids run from r0 to r30 without a gap.
    pages[0] = roomsFrom(0, 12);
    pages[1] = roomsFrom(12, 10);
    pages[2] = roomsFrom(22, 9);
    auto list = openList();
    const auto first = http.requestsTo("/liveRoom/list").front();
    EXPECT_EQ(first.queryValue("pageSize"), "12");
    EXPECT_EQ(first.queryValue("pageIndex"), "0");
    EXPECT_EQ(first.formValue("status"), "1");
    EXPECT_EQ(list->numberOfItems(*list->collectionView, 0), 12);
    EXPECT_FALSE(list->refreshFooter->isHidden());

    list->QV_scrollToPageDown();
    ASSERT_TRUE(answered("/liveRoom/list", 2));
    EXPECT_EQ(list->qv_livingArray.size(), 22u);
    EXPECT_FALSE(list->refreshFooter->isHidden()) << "a page of 10 is not the last";

    list->QV_scrollToPageDown();
    // Third request, page 2: 12 + 10 + 9 makes 31 rooms, and the last id is r30 because counting
    // starts at r0.
    ASSERT_TRUE(answered("/liveRoom/list", 3));
    EXPECT_EQ(list->qv_livingArray.size(), 31u);
    EXPECT_EQ(roomIds(*list).back(), "r30");
    EXPECT_TRUE(list->refreshFooter->isHidden()) << "a page of 9 is the last";

    // An empty page appends nothing.
    list->QV_scrollToPageDown();
    // The hidden footer does not stop a direct call: a fourth request still goes out, for a page
    // that `pages` does not hold.
    ASSERT_TRUE(answered("/liveRoom/list", 4));
    EXPECT_EQ(list->qv_livingArray.size(), 31u);

    // New ids and a smaller count tell replacing from appending: appended, the list would hold 33
    // rooms instead of r100 and r101 alone.
    pages[0] = roomsFrom(100, 2);
    list->QV_scrollToPageUp();
    ASSERT_TRUE(answered("/liveRoom/list", 5));
    EXPECT_EQ(http.requestsTo("/liveRoom/list").back().queryValue("pageIndex"), "0");
    EXPECT_EQ(roomIds(*list), (std::vector<std::string>{"r100", "r101"}));
    EXPECT_EQ(list->page, 0);
}

TEST_F(LiveListTest, TheRefreshAfterLeavingReloadsPageZeroReplacingTheList) {
    pages[0] = roomsFrom(0, 12);
    pages[1] = roomsFrom(12, 12);
    auto list = openList();
    list->QV_scrollToPageDown();
    ASSERT_TRUE(answered("/liveRoom/list", 2));
    ASSERT_EQ(list->qv_livingArray.size(), 24u);

    // The three rooms are already in the list, so a reload that appended would leave 27 entries
    // with r0 to r2 twice.
    pages[0] = roomsFrom(0, 3);
    platform::post(zplive::kLiveListRefreshNotification);
    ASSERT_TRUE(answered("/liveRoom/list", 3));
    EXPECT_EQ(http.requestsTo("/liveRoom/list").back().queryValue("pageIndex"), "0");
    EXPECT_EQ(roomIds(*list), (std::vector<std::string>{"r0", "r1", "r2"}));
    EXPECT_TRUE(list->refreshFooter->isHidden());

    // Gone with the list: no more reloads.
    list->actionQuit();
    platform::post(zplive::kLiveListRefreshNotification);
    // No request is expected, so there is nothing to wait for. Half a second of real time gives a
    // wrongly sent one the chance to arrive before the count is checked.
    pump(0.5);
    EXPECT_EQ(http.requestsTo("/liveRoom/list").size(), 3u);
}

// A room that ended elsewhere leaves the list on screen by itself; the
// looks go quietly, and not while another screen covers the list.
TEST_F(LiveListTest, WhileOnScreenTheListFollowsTheRoomsThatEnded) {
    pages[0] = roomsFrom(0, 2);
    auto list = openList();
    ASSERT_EQ(roomIds(*list), (std::vector<std::string>{"r0", "r1"}));
    pages[0] = roomsFrom(1, 1);
    // The looks are timed from the list's appearance, which falls within
    // the second openList lets pass.
    advance(List::kFollowInterval - 2);
    // With the second spent in openList() the clock now stands about one second short of the
    // interval. The advance(2) below carries it about one second past, so the look falls between
    // the two checks whatever its exact start.
    drain();
    EXPECT_EQ(http.requestsTo("/liveRoom/list").size(), 1u);
    advance(2);
    ASSERT_TRUE(answered("/liveRoom/list", 2));
    EXPECT_EQ(roomIds(*list), (std::vector<std::string>{"r1"})) << "the ended room stays listed";
    // Unlike a load the user asked for, a look shows no wait indicator.
    EXPECT_FALSE(list->wait->isShowing());

    // A failed look changes nothing and tells nobody.
    http.reply("POST", "/liveRoom/list", refused());
    // The refusal now answers the list path instead of `pages`, so r1 staying listed means that
    // the old rooms were kept, not loaded again.
    advance(List::kFollowInterval);
    ASSERT_TRUE(answered("/liveRoom/list", 3));
    EXPECT_EQ(roomIds(*list), (std::vector<std::string>{"r1"}));
    EXPECT_TRUE(shell.toasts.empty());
    EXPECT_TRUE(shell.alerts.empty());

    // Covered by another screen: no looks.
    auto other = std::make_shared<TGBaseViewController>(TGBaseViewController::kScreenDefaults);
    navigation->pushViewController(other, false);
    // Long enough for three looks. The count has to stay at 3: the opening load, the good look and
    // the refused one.
    advance(List::kFollowInterval * 3);
    drain();
    EXPECT_EQ(http.requestsTo("/liveRoom/list").size(), 3u);
}

TEST_F(LiveListTest, AFailedPageLeavesTheListAndIsAskedForAgain) {
    pages[0] = roomsFrom(0, 12);
    auto list = openList();
    http.reply("POST", "/liveRoom/list", refused());
    list->QV_scrollToPageDown();
    ASSERT_TRUE(answered("/liveRoom/list", 2));
    EXPECT_EQ(list->qv_livingArray.size(), 12u);
    // `page` stays at the last page that arrived. Had it moved on with the request, the twelve
    // rooms of page 1 would be skipped by the next scroll.
    EXPECT_EQ(list->page, 0);
    EXPECT_FALSE(list->wait->isShowing());
}

// ---- entering as a viewer ----------------------------------------------------------------------

TEST_F(LiveListTest, ATappedRoomIsJoinedAtOnceAndEnteredSixTenthsOfASecondLater) {
    pages[0] = roomsFrom(0, 3);
    // The room screen's requests stay on their way while the test looks.
    for (const char* path : {"/liveRoom/giftlist", "/liveRoom/memberList", "/user/getUserMoeny"})
        http.reply("POST", path, TestReply::delayed(kPatienceSeconds));
    auto list = openList();
    list->didSelectItem(*list->collectionView, {0, 1});
    // Checked before the clock moves or a reply is read: the join happens within the tap itself,
    // ahead of the server's consent to enter.
    auto joined = pool().getRoom("livejid1");
    ASSERT_TRUE(joined) << "the room's chat is joined from the pool";
    EXPECT_EQ(list->chatRoom, joined);
    EXPECT_EQ(joined->historySeconds(true), 0);
    EXPECT_EQ(list->wait->caption(), localized("ZPAlert_AddLiveRoomIng"));
    EXPECT_EQ(list->myLiveDict.value("roomId", ""), "r1");

    // Stops 0.05 s short of the delay and then moves 0.06 s, so the request has to fall in the
    // 0.01 s around its due time, neither earlier nor much later.
    advance(List::kEnterDelay - 0.05);
    pump();
    EXPECT_TRUE(http.requestsTo("/liveRoom/enterInto").empty());
    advance(0.06);
    ASSERT_TRUE(answered("/liveRoom/enterInto"));
    EXPECT_EQ(http.requestsTo("/liveRoom/enterInto").front().formValue("roomId"), "r1");
    EXPECT_TRUE(pool().getRoom("livejid1")) << "still in the room's chat";

    // What the viewer shows comes from the tapped list item. The numeric userId arrives as text,
    // and `numbers` (1 for r1) as `count`.
    auto viewer = std::dynamic_pointer_cast<QV_ZPPlayer_QVViewController>(navigation->topViewController());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->qv_liveUrl, "rtmp://127.0.0.1/live/r1");
    EXPECT_EQ(viewer->userId, "20001");
    EXPECT_EQ(viewer->name, "Room 1");
    EXPECT_EQ(viewer->nickName, "Anchor 1");
    EXPECT_EQ(viewer->notice, "hello");
    EXPECT_EQ(viewer->qv_jid(), "livejid1");
    EXPECT_EQ(viewer->qv_liveRoomId, "r1");
    EXPECT_EQ(viewer->count, 1);
    EXPECT_TRUE(QV_ZPLiveJid_QVManager::containsJid("livejid1"));
    // The room screen's own requests follow the way in, in this order (as
    // the client sent them: they may reach the server in any order).
    std::vector<std::string> sent;
    // The three requests are still pending here because their replies are held back for
    // kPatienceSeconds; answered ones would have left this list. The enter request is filtered out
    // as it is not the room screen's own.
    for (const auto& connection : server().arrayConnections)
        if (connection && connection->action != "liveRoom/enterInto") sent.push_back(connection->action);
    EXPECT_EQ(sent, (std::vector<std::string>{"liveRoom/giftlist", "liveRoom/memberList", "user/getUserMoeny"}));
}

TEST_F(LiveListTest, LeavingReloadsPageZeroAndTheJidLeavesTheRegistryThirtySecondsLater) {
    pages[0] = roomsFrom(0, 12);
    pages[1] = roomsFrom(12, 12);
    replyOk("/liveRoom/quit");
    auto list = openList();
    list->QV_scrollToPageDown();
    ASSERT_TRUE(answered("/liveRoom/list", 2));
    // Item 13 lies on the second page (12 + 1), so the reload of page 0 on leaving has an appended
    // page to throw away.
    list->didSelectItem(*list->collectionView, {0, 13});
    advance(List::kEnterDelay + 0.01);
    ASSERT_TRUE(answered("/liveRoom/enterInto"));
    auto viewer = std::dynamic_pointer_cast<QV_ZPPlayer_QVViewController>(navigation->topViewController());
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(QV_ZPLiveJid_QVManager::containsJid("livejid13"));

    // Changed before leaving, so that the reload shows in the ids. It is the third list request,
    // after pages 0 and 1.
    pages[0] = roomsFrom(0, 2);
    viewer->quitLiveRoom();
    ASSERT_TRUE(answered("/liveRoom/quit"));
    EXPECT_EQ(http.requestsTo("/liveRoom/quit").front().formValue("roomId"), "r13");
    ASSERT_TRUE(answered("/liveRoom/list", 3)) << "the quit reply refreshes the list";
    EXPECT_EQ(http.requestsTo("/liveRoom/list").back().queryValue("pageIndex"), "0");
    EXPECT_EQ(roomIds(*list), (std::vector<std::string>{"r0", "r1"}));

    // Leaving does not take the jid out at once; the removal waits on the manual clock, which has
    // not moved since the quit.
    EXPECT_TRUE(QV_ZPLiveJid_QVManager::containsJid("livejid13"));
    advance(QV_ZPLiveJid_QVManager::kRemoveAfterLeavingDelay);
    EXPECT_FALSE(QV_ZPLiveJid_QVManager::containsJid("livejid13"));
}

TEST_F(LiveListTest, TheOwnRoomTappedInTheListOpensTheAnchorScreen) {
    // The same tap as for a viewer; only the item's userId differs. It equals the signed-in user,
    // and that decides for the anchor screen.
    pages[0] = Json::array({roomItem(0), roomItem(1, myId())});
    auto list = openList();
    list->didSelectItem(*list->collectionView, {0, 1});
    advance(List::kEnterDelay + 0.01);
    ASSERT_TRUE(answered("/liveRoom/enterInto"));
    auto anchor = std::dynamic_pointer_cast<QV_AnchorNVViewController>(navigation->topViewController());
    ASSERT_TRUE(anchor);
    EXPECT_EQ(anchor->qv_liveRoomId, "r1");
    EXPECT_EQ(anchor->userId, kMe);
}

TEST_F(LiveListTest, ADisabledRoomIsNotEntered) {
    pages[0] = Json::array({roomItem(0, 0, 1)});
    auto list = openList();
    list->didSelectItem(*list->collectionView, {0, 0});
    EXPECT_EQ(shell.toasts, std::vector<std::string>{localized("ZP_TheStudioHasBeenDisabled")});
    // The disabled room is turned away before the join, so there is no chat room to leave. The
    // second that follows outlasts the enter delay and would bring out a request that was merely
    // postponed.
    EXPECT_FALSE(pool().getRoom("livejid0"));
    advance(1);
    pump(0.5);
    EXPECT_TRUE(http.requestsTo("/liveRoom/enterInto").empty());
}

TEST_F(LiveListTest, OfTwoTapsWithinHalfASecondOnlyTheFirstEnters) {
    pages[0] = roomsFrom(0, 3);
    auto list = openList();
    list->didSelectItem(*list->collectionView, {0, 0});
    // In numbers, with a guard of 0.5 s and an enter delay of 0.6 s: the second tap falls at 0.4 s
    // and is ignored, and at 0.65 s the first has entered. An accepted second tap would be due at
    // 1.0 s, which the later advance(1) passes.
    advance(List::kTapGuard - 0.1);
    list->didSelectItem(*list->collectionView, {0, 2});
    EXPECT_FALSE(pool().getRoom("livejid2"));
    advance(0.25);
    ASSERT_TRUE(answered("/liveRoom/enterInto"));
    advance(1);
    pump(0.5);
    ASSERT_EQ(http.requestsTo("/liveRoom/enterInto").size(), 1u);
    EXPECT_EQ(http.requestsTo("/liveRoom/enterInto").front().formValue("roomId"), "r0");
}

TEST_F(LiveListTest, AFailedEnterLeavesTheRoomsChat) {
    pages[0] = roomsFrom(0, 2);
    http.reply("POST", "/liveRoom/enterInto", refused());
    auto list = openList();
    list->didSelectItem(*list->collectionView, {0, 0});
    // The join came before the server was asked, so a refusal has to undo it: the room leaves the
    // pool and the list lets go of `chatRoom`.
    ASSERT_TRUE(pool().getRoom("livejid0"));
    advance(List::kEnterDelay);
    ASSERT_TRUE(answered("/liveRoom/enterInto"));
    EXPECT_FALSE(pool().getRoom("livejid0"));
    EXPECT_FALSE(list->chatRoom);
    // The refusal has the list ask for what is live now.
    ASSERT_TRUE(answered("/liveRoom/list", 2));
    EXPECT_FALSE(list->wait->isShowing());
    EXPECT_EQ(navigation->topViewController(), list);
}

TEST_F(LiveListTest, TheAvatarOfTheThirdRoomOpensItsAnchorsProfile) {
    pages[0] = roomsFrom(0, 4);
    auto list = openList();
    // The third cell may lie below the visible part. Scrolling and laying out make sure it exists
    // before it is fetched.
    list->collectionView->scrollToItem({0, 2}, platform::CollectionViewScrollPosition::Start, false);
    window->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<QV_ZPLive_QVCell>(list->collectionView->cellForItem({0, 2}));
    ASSERT_TRUE(cell);
    // The avatar's tag carries the item's index, which ties the tap to its room: index 2 leads to
    // anchor 20002.
    EXPECT_EQ(cell->headImg->tag(), 2);
    ASSERT_TRUE(driver->tap(cell->headImg));
    settle(0.1);
    auto profile = std::dynamic_pointer_cast<QV_ZPUserInfo_QVVC>(navigation->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->qv_userId, "20002");
    EXPECT_EQ(profile->qv_fromAddType, 6);
}

// ---- the own room ------------------------------------------------------------------------------

TEST_F(LiveListTest, WithoutAnOwnRoomTheHeadersButtonOpensTheCreateForm) {
    // A reply with a userId but no room fields is how having no own room looks to the client.
    replyOk("//liveRoom/getLiveRoom", Json{{"userId", myId()}});
    auto list = openList();
    ASSERT_TRUE(driver->tap(list->createButton));
    ASSERT_TRUE(answered("//liveRoom/getLiveRoom"));
    EXPECT_EQ(http.requestsTo("//liveRoom/getLiveRoom").front().formValue("userId"), kMe);
    auto form = std::dynamic_pointer_cast<QV_CreateLiveRoomNVVC>(navigation->topViewController());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->qv_userId, kMe);
    // The delegate is held weakly, hence the lock(). The cast gives the list's address as that
    // base class, which can differ from the address of the whole object.
    EXPECT_EQ(form->delegate.lock().get(), static_cast<ZPCreateLiveRoomDelegate*>(list.get()));
}

TEST_F(LiveListTest, ADisabledOwnRoomGoesNoFurther) {
    Json own = roomItem(5, myId(), 1);
    replyOk("//liveRoom/getLiveRoom", own);
    auto list = openList();
    list->createButtonAction();
    ASSERT_TRUE(answered("//liveRoom/getLiveRoom"));
    EXPECT_EQ(shell.toasts, std::vector<std::string>{localized("ZPLiveVC_OwnRoomDisabled")});
    // The restart question would show after half a second, so a whole one proves that it was not
    // merely late.
    advance(1);
    pump();
    EXPECT_TRUE(shell.alerts.empty());
    EXPECT_FALSE(list->wait->isShowing());
}

TEST_F(LiveListTest, AnOwnRoomIsRestartedOnlyWhenConfirmedThenJoinedAndEnteredHalfASecondLater) {
    // `pages` stays empty: the own room is known from this reply alone and need not be in the
    // list.
    replyOk("//liveRoom/getLiveRoom", roomItem(5, myId()));
    auto list = openList();
    list->createButtonAction();
    ASSERT_TRUE(answered("//liveRoom/getLiveRoom"));
    advance(0.5); // the alert shows half a second later
    runUntil([&] { return !shell.alerts.empty(); }, kPatienceSeconds, 0);
    ASSERT_EQ(shell.alerts.size(), 1u);
    EXPECT_EQ(shell.alerts[0]->message, localized("ZPLive_createexistRoom"));
    EXPECT_EQ(shell.alerts[0]->tag, List::kRestartAlertTag);
    // Button 0 is cancel, button 1 confirms. The shell keeps the alert after a tap, so the same
    // object serves for both answers.
    shell.alerts[0]->tap(0);
    pump(0.5);
    EXPECT_TRUE(http.requestsTo("/liveRoom/start").empty()) << "cancel does nothing";

    shell.alerts[0]->tap(1);
    ASSERT_TRUE(answered("/liveRoom/start"));
    const auto start = http.requestsTo("/liveRoom/start").front();
    EXPECT_EQ(start.formValue("roomId"), "r5");
    EXPECT_EQ(start.formValue("status"), "1");
    EXPECT_TRUE(pool().getRoom("livejid5")) << "joined on the start reply";
    // The enter delay runs from the start reply that was just handled. As with a tapped room, 0.05
    // s short and then 0.06 s more bracket the due time.
    advance(List::kRestartEnterDelay - 0.05);
    pump();
    EXPECT_TRUE(http.requestsTo("/liveRoom/enterInto").empty());
    advance(0.06);
    ASSERT_TRUE(answered("/liveRoom/enterInto"));
    EXPECT_EQ(http.requestsTo("/liveRoom/enterInto").front().formValue("roomId"), "r5");
    EXPECT_TRUE(std::dynamic_pointer_cast<QV_AnchorNVViewController>(navigation->topViewController()));
}

// ---- a new room --------------------------------------------------------------------------------

TEST_F(LiveListTest, ANewRoomGetsAFreshChatRoomThenIsCreatedOnTheServer) {
    Json created = roomItem(9, myId());
    created[QV_AnchorNVViewController::kPublishUrlKey] = "rtmp://127.0.0.1/live/r9?key=k9";
    // The half second of delay leaves the state before the reply open to inspection: the chat
    // room, its fields and the wait caption are checked in that gap.
    http.reply("POST", "/liveRoom/create", TestReply::delayed(0.5, Json{{"resultCode", 1}, {"data", created}}.dump()));
    auto list = openList();
    list->createLiveRoomDelegate("Mine", "Come in");
    ASSERT_TRUE(list->room);
    // The client makes up the jid itself, 32 lower-case hex digits. It must exist before the
    // request, which carries it to the server.
    const std::string jid = list->room->roomJid.value_or("");
    EXPECT_EQ(jid.size(), 32u);
    EXPECT_TRUE(std::all_of(jid.begin(), jid.end(), [](char c) { return std::isxdigit(c) && !std::isupper(c); }));
    EXPECT_EQ(list->room->name, "Mine");
    EXPECT_EQ(list->room->desc, "Come in");
    EXPECT_EQ(list->room->userId, myId());
    EXPECT_EQ(list->room->userNickName, "Me");
    ASSERT_TRUE(pool().getRoom(jid)) << "the chat room exists before the server is asked";
    EXPECT_EQ(list->wait->caption(), localized("ZPAlert_CreatRoomIng"));

    ASSERT_TRUE(answered("/liveRoom/create"));
    const auto create = http.requestsTo("/liveRoom/create").front();
    EXPECT_EQ(create.formValue("userId"), kMe);
    EXPECT_EQ(create.formValue("nickName"), "Me");
    EXPECT_EQ(create.formValue("name"), "Mine");
    EXPECT_EQ(create.formValue("notice"), "Come in");
    EXPECT_EQ(create.formValue("jid"), jid);

    const auto anchorOnTop = [&] {
        return std::dynamic_pointer_cast<QV_AnchorNVViewController>(navigation->topViewController());
    };
    // Waits for the screen itself in real time, since it need not be on top the moment the reply
    // has been handled.
    runUntil([&] { return anchorOnTop() != nullptr; }, kPatienceSeconds, 0);
    auto anchor = anchorOnTop();
    ASSERT_TRUE(anchor) << "the reply opens the anchor screen";
    EXPECT_EQ(anchor->qv_liveRoomId, "r9");
    EXPECT_EQ(anchor->qv_publishUrl, "rtmp://127.0.0.1/live/r9?key=k9");
}

TEST_F(LiveListTest, AFailedCreateDestroysItsChatRoom) {
    http.reply("POST", "/liveRoom/create", refused());
    auto list = openList();
    list->createLiveRoomDelegate("Mine", "Mine");
    // The jid is noted before the reply comes in, so that the pool can still be asked about this
    // very room after the failure.
    const std::string jid = list->room->roomJid.value_or("");
    ASSERT_TRUE(pool().getRoom(jid));
    ASSERT_TRUE(answered("/liveRoom/create"));
    EXPECT_FALSE(pool().getRoom(jid));
    EXPECT_FALSE(list->chatRoom);
    EXPECT_FALSE(list->wait->isShowing());
}

// ---- deleting ----------------------------------------------------------------------------------

TEST_F(LiveListTest, TheOwnRoomGoesOnceTheServerAgreedToDeleteIt) {
    pages[0] = Json::array({roomItem(0), roomItem(1, myId()), roomItem(2)});
    // The delay of 0.3 s is longer than the 0.2 s that requested() pumps after the request
    // arrives. The list can therefore be seen with all three rooms before the reply removes one.
    http.reply("POST", "/liveRoom/delete", TestReply::delayed(0.3, Json{{"resultCode", 1}}.dump()));
    auto list = openList();
    auto cell = std::dynamic_pointer_cast<QV_ZPLive_QVCell>(list->collectionView->cellForItem({0, 1}));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver->longPress(cell));
    EXPECT_FALSE(cell->qv_btnDelete->isHidden());
    // The long press shows the button and tags it with the item's index, which tells the delete
    // which room is meant.
    EXPECT_EQ(cell->qv_btnDelete->tag(), 1);
    ASSERT_TRUE(driver->tap(cell->qv_btnDelete));
    ASSERT_TRUE(requested("/liveRoom/delete"));
    EXPECT_EQ(http.requestsTo("/liveRoom/delete").front().formValue("roomId"), "r1");
    EXPECT_EQ(roomIds(*list).size(), 3u) << "kept until the server agreed";
    ASSERT_TRUE(runUntil([&] { return roomIds(*list).size() == 2; }, kPatienceSeconds, 0));
    EXPECT_EQ(roomIds(*list), (std::vector<std::string>{"r0", "r2"}));
    EXPECT_TRUE(shell.alerts.empty());
}

TEST_F(LiveListTest, SomebodyElsesRoomIsDeletedOnlyAfterTheWarning) {
    pages[0] = roomsFrom(0, 2);
    http.reply("POST", "/liveRoom/delete", refused());
    auto list = openList();
    list->longPressAt(0);
    auto cell = std::dynamic_pointer_cast<QV_ZPLive_QVCell>(list->collectionView->cellForItem({0, 0}));
    ASSERT_TRUE(cell);
    list->btnDelete(*cell->qv_btnDelete);
    ASSERT_EQ(shell.alerts.size(), 1u);
    const auto warning = shell.alerts[0];
    EXPECT_EQ(warning->title, localized("ZP_Tip"));
    EXPECT_EQ(warning->message, localized("ZPLiveVC_NotRoomOwner"));
    EXPECT_EQ(warning->buttons, (std::vector<std::string>{localized("ZP_Cencal"), localized("ZPLiveVC_StillDelete")}));
    // Cancelling hides the delete button as well, so the cell has to be pressed again below before
    // the second try.
    warning->tap(0);
    EXPECT_TRUE(cell->qv_btnDelete->isHidden());
    pump(0.3);
    EXPECT_TRUE(http.requestsTo("/liveRoom/delete").empty());

    list->longPressAt(0);
    list->btnDelete(*cell->qv_btnDelete);
    // Each try raises its own warning; back() is the new one, as the cancelled one stays in the
    // shell's list.
    shell.alerts.back()->tap(1);
    ASSERT_TRUE(answered("/liveRoom/delete"));
    EXPECT_EQ(roomIds(*list).size(), 2u) << "the server refused";
}

} // namespace

// ---- how the list looks --------------------------------------------------------------------------

TEST_F(LiveListTest, AnEmptyListSaysSoAndOffersToCreateARoom) {
    // Empty data, so there is no own room and the button leads to the create form.
    replyOk("//liveRoom/getLiveRoom");
    for (const char* language : {"en", "zh"}) {
        SCOPED_TRACE(language);
        // Set before the list is built, so that its texts are made in this language.
        useLanguage(language);
        auto list = openList();
        const auto& grid = *list->collectionView;
        ASSERT_TRUE(list->collectionView->saysItIsEmpty());
        ASSERT_TRUE(list->emptyCreateButton && !list->emptyCreateButton->isHidden());
        EXPECT_EQ(driver->textOf(list->emptyCreateButton), localized("ZPLiveVC_CreatLiveRoom"));
        // Under the empty text, whole, in the theme colour.
        const Rect button = list->emptyCreateButton->frameInWindow();
        EXPECT_GT(button.minY(), grid.emptyText().hintLabel()->frameInWindow().maxY());
        EXPECT_LT(button.maxY(), grid.frameInWindow().maxY());
        EXPECT_EQ(textsShownCut(*driver), "");
        driver->writeSnapshot(std::string("empty-") + language);
        const PixelProbe probe(window->snapshot());
        // The sample is taken one button height in from the left edge and 8 above the middle:
        // clear of the corner and off the line the title sits on. The tolerance of 0.1 allows for
        // small differences in drawing.
        const auto fill = probe.at({button.minX() + button.height(), button.midY() - 8});
        EXPECT_TRUE(PixelProbe::near(fill, QV_SkinManage::sharedInstance().themeColor(), 0.1))
            << PixelProbe::describe(fill);

        // It does what the header's button does: without an own room, the
        // create form.
        ASSERT_TRUE(driver->tap(list->emptyCreateButton));
        ASSERT_TRUE(answered("//liveRoom/getLiveRoom"));
        EXPECT_TRUE(std::dynamic_pointer_cast<QV_CreateLiveRoomNVVC>(navigation->topViewController()));
        // Back from the create form to the same list, which the next step fills with a room.
        navigation->popToViewController<List>(false);

        // Rooms came: the offer goes.
        pages[0] = roomsFrom(0, 1);
        list->QV_scrollToPageUp();
        ASSERT_TRUE(answered("/liveRoom/list", 2));
        EXPECT_TRUE(list->emptyCreateButton->isHidden());
        // The next language starts from the same state: no rooms, no list on the stack and no
        // recorded requests. Without the last, the waits would count requests of this round.
        pages.clear();
        navigation->popViewController(false);
        http.clearRequests();
        drain();
    }
}

TEST_F(LiveListTest, ARoomsCellNamesItsAnchorAndShowsItsCountAndLiveMarkWhole) {
    // No picture of the anchor: every avatar address answers 404.
    server().config->downloadAvatarUrl = http.url("/");
    ScopedDesktopImageLoader loader;
    for (const char* language : {"en", "zh"}) {
        SCOPED_TRACE(language);
        useLanguage(language);
        pages[0] = Json::array({roomItem(1)});
        // The room's name and the anchor's differ, so the tile's text shows which of the two it
        // was made from.
        pages[0][0]["name"] = "Ann's evening show";
        pages[0][0]["nickName"] = "Ann";
        // One viewer selects the wording for a single person, checked against the count label
        // below.
        pages[0][0]["numbers"] = 1;
        auto list = openList();
        auto cell = std::dynamic_pointer_cast<QV_ZPLive_QVCell>(list->collectionView->cellForItem({0, 0}));
        ASSERT_TRUE(cell);
        // Returns the text of the first label directly under the view, or an empty string when
        // there is none; deeper views are not searched.
        const auto tileOf = [](const platform::View& view) -> std::string {
            for (const auto& sub : view.subviews())
                if (auto tile = std::dynamic_pointer_cast<platform::Label>(sub)) return tile->text();
            return "";
        };
        ASSERT_TRUE(runUntil([&] { return !tileOf(*cell->headImg).empty(); }, kPatienceSeconds, 0))
            << "no tile on the avatar";
        // The cover's check below expects nothing to be there, which would also hold if work were
        // still under way. Waiting for the workers and then running what they queued makes the
        // absence mean something.
        platform::WorkerPool::shared().waitIdle();
        drain();
        EXPECT_EQ(tileOf(*cell->headImg), "Ann") << "the anchor's name, not the room's";
        EXPECT_EQ(tileOf(*cell->coverView), "") << "the cover keeps its picture";
        EXPECT_EQ(cell->countLabel->text(), "1" + localized("ZPLiveVC_countOnePerson"));
        EXPECT_EQ(textsShownCut(*driver), "");
        driver->writeSnapshot(std::string("room-") + language);
        // The red live mark ends before the cell's edge.
        const PixelProbe probe(window->snapshot());
        const Rect mark = cell->livinglabel->frameInWindow();
        // Finds the box around the strongly red pixels inside the label's frame. The width check
        // comes first, since finding no red at all would otherwise pass the check of the right
        // edge.
        const Rect ink = probe.inkBounds(mark, [](platform::Color p) { return p.red > 0.7 && p.green < 0.4; });
        EXPECT_GT(ink.width(), 5);
        EXPECT_LE(ink.maxX(), cell->frameInWindow().maxX() - 3);
        navigation->popViewController(false);
        http.clearRequests();
        drain();
    }
}

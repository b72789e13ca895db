// The sticker store and my sticker packs against the development server's
// packs: adding and removing a pack with what each announces, the store
// reloading under my packs, a pack's grid of real GIFs, paging and failures
// from a scripted server, and a look at the store's rows.

#include "HZStickerScreensTestSupport.h"

#include "Button.h"
#include "AppDelegate.h"
#include "HZAddEmoticonCell.h"
#include "HZAddEmoticonViewController.h"
#include "HZEmoticonDetailViewController.h"
#include "HZMyEmotSettingCell.h"
#include "HZMyEmotViewController.h"
#include "HZShowEmotCollectionViewCell.h"
#include "ImageView.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "UIFactory.h"
#include "ZPEmoticonNotifications.h"
#include "emojiViewController.h"

namespace {

using nlohmann::json;

// Taps through the store, my packs and a pack's grid, and compares three things after each step:
// the list the screen holds, the requests the server received, and the add and remove
// announcements counted here. Adding or removing goes to the server first; the announcement and
// the reloaded list follow its answer, so the tests wait for the new state and settle before
// counting. The paging and missing-list tests point the API client at the scripted server before
// opening a screen, since a screen loads its first page on opening.
class StickerStoreTest : public HZStickerScreensTest {
protected:
    void SetUp() override {
        // The base fixture is set up first, and counting starts before any screen exists, so no
        // announcement of a test is missed.
        HZStickerScreensTest::SetUp();
        addedToken_ = platform::observe(zpemoticon::kUpdateMyDownloadEmjioAddNotification,
                                         [this](const platform::Notification&) { ++added; });
        removedToken_ = platform::observe(zpemoticon::kUpdateMyDownloadEmjioNotification,
                                           [this](const platform::Notification&) { ++removed; });
    }

    std::shared_ptr<HZAddEmoticonViewController> openStore() {
        auto store = std::make_shared<HZAddEmoticonViewController>();
        pushAndSettle(store);
        // EXPECT is used because a GoogleTest ASSERT cannot appear in a function that returns a
        // value. The wait needs a first page with at least one pack; an empty one would count as a
        // failure here.
        EXPECT_TRUE(runUntil([&] { return !store->allDataArr.empty(); })) << "the store's first page did not come";
        settle();
        return store;
    }
    // Lays out first so that the row's cell reflects the current list. The cast gives null when
    // the cell is of another class, so check the result before use wherever that is possible.
    template <class Cell>
    std::shared_ptr<Cell> rowOf(QV_ZPTableViewController& screen, int row) {
        driver->layout();
        return std::dynamic_pointer_cast<Cell>(screen.tableView->cellForRowAtIndexPath(platform::IndexPath(0, row)));
    }

    // Waits until the store's list shows the row's pack with that status.
    bool statusShown(HZAddEmoticonViewController& store, size_t row, int status) {
        // The bounds check covers a list that is short or empty during a reload, and the default
        // of -1 keeps a record without a status from matching 0 or 1. The status has to be a
        // number: nlohmann's value() throws when a string is stored where an int is asked for, as
        // in the scripted pages below.
        return runUntil([&] {
            return row < store.allDataArr.size() && store.allDataArr[row].value("emoDownStatus", -1) == status;
        });
    }

    // Kept apart from the removals so that a test can show that one action does not also announce
    // the other.
    int added = 0;
    int removed = 0;

private:
    platform::ObserverToken addedToken_;
    platform::ObserverToken removedToken_;
};

TEST_F(StickerStoreTest, AddingAPackReloadsTheFirstPageAndAnnouncesIt) {
    // The app's emoticon panel, which listens for the announcement.
    auto panel = emojiViewController::initWithFrame(emojiViewController::standardFrame());
    // The app delegate is shared by the whole process, so the panel is taken out again at the end
    // of the test.
    AppDelegate::shared().faceView = panel;
    // The panel's first request must be over before the pack is added. Otherwise its answer could
    // already contain the new pack, and the tab would prove nothing about the announcement.
    ASSERT_TRUE(runUntil([&] { return servedCount("user/emojiUserList/page") >= 1; }));
    settle();
    EXPECT_TRUE(panel->ZuGifEmotDataArray.empty());
    auto store = openStore();
    EXPECT_EQ(store->title(), "表情商店");
    EXPECT_EQ(servedCount("user/emojiUserStoreList/page"), 1u);
    const json packs = storePacks();
    ASSERT_EQ(store->allDataArr.size(), packs.size());
    auto row = rowOf<HZAddEmoticonCell>(*store, 0);
    ASSERT_TRUE(row);
    EXPECT_EQ(driver->textOf(row->contentL), packs[0]["emoPackName"].get<std::string>());
    EXPECT_EQ(driver->textOf(row->desLabel), packs[0]["emoPackProfile"].get<std::string>());
    EXPECT_FALSE(row->addBtn->isHidden());
    EXPECT_TRUE(row->aleadyAddBtn->isHidden());

    ASSERT_TRUE(driver->tap(row->addBtn));
    // Nothing changes before the server has confirmed.
    EXPECT_FALSE(row->addBtn->isHidden());
    EXPECT_EQ(added, 0);
    // The status changes with the reloaded page, not with the tap, so this wait covers both the
    // add request and the reload after it.
    ASSERT_TRUE(statusShown(*store, 0, 1));
    settle();
    // One load came from opening the store and at least one more from the add. The add itself must
    // have been sent exactly once.
    EXPECT_GE(servedCount("user/emojiUserStoreList/page"), 2u);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(servedCount("user/emojiUserList/add"), 1u);
    EXPECT_EQ(myPackIds(), std::vector<int64_t>{packs[0]["emoPackId"].get<int64_t>()});
    // The cell is fetched again because the reload may have put another one in this row.
    row = rowOf<HZAddEmoticonCell>(*store, 0);
    EXPECT_TRUE(row->addBtn->isHidden());
    EXPECT_FALSE(row->aleadyAddBtn->isHidden());
    EXPECT_FALSE(rowOf<HZAddEmoticonCell>(*store, 1)->addBtn->isHidden());
    EXPECT_EQ(removed, 0);
    // The panel asked for the user's packs again and gained the pack's tab.
    ASSERT_TRUE(runUntil([&] { return panel->ZuGifEmotDataArray.size() == 1; }));
    EXPECT_EQ(panel->ZuGifEmotDataArray[0]["emoPackId"], packs[0]["emoPackId"]);
    // Each tab needs both a button and a scroll view, so the two lists have to grow together; with
    // one pack they hold three each.
    EXPECT_EQ(panel->bottomBarToolBtnArray.size(), 3u);
    EXPECT_EQ(panel->ScrollViewArray.size(), 3u);
    AppDelegate::shared().faceView.reset();
}

TEST_F(StickerStoreTest, RemovingInMyPacksAnnouncesItAndTheStoreReloads) {
    auto store = openStore();
    // The id is noted now, since the list it comes from is replaced by the reload after the add.
    const int64_t packId = store->allDataArr[1]["emoPackId"].get<int64_t>();
    ASSERT_TRUE(driver->tap(rowOf<HZAddEmoticonCell>(*store, 1)->addBtn));
    ASSERT_TRUE(statusShown(*store, 1, 1));
    settle();

    // A second tap within the second opens nothing more.
    ASSERT_TRUE(driver->tap(store->settingBtn));
    driver->tap(store->settingBtn);
    settle();
    auto mine = top<HZMyEmotViewController>();
    ASSERT_TRUE(mine);
    // A second my-packs screen from the double tap would make this four.
    EXPECT_EQ(navigation->subViews().size(), 3u);
    ASSERT_TRUE(runUntil([&] { return mine->allDataArr.size() == 1; }));
    settle();
    EXPECT_EQ(mine->title(), "我的表情");
    auto row = rowOf<HZMyEmotSettingCell>(*mine, 0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->dataDic()["emoPackId"].get<int64_t>(), packId);
    EXPECT_EQ(driver->textOf(row->titleL), store->allDataArr[1]["emoPackName"].get<std::string>());

    // Opening the store and adding the pack have already loaded the page, so the count is taken
    // just before the removal and the wait asks for one more than that.
    const size_t storeLoads = servedCount("user/emojiUserStoreList/page");
    ASSERT_TRUE(driver->tap(row->RemoveBtn));
    ASSERT_TRUE(runUntil([&] { return removed == 1 && mine->allDataArr.empty(); }));
    ASSERT_TRUE(servedAtLeast("user/emojiUserStoreList/page", storeLoads + 1));
    // The store lies under my packs at this point; it reloads while covered, without waiting to be
    // shown again.
    ASSERT_TRUE(statusShown(*store, 1, 0));
    settle();
    EXPECT_EQ(servedCount("user/emojiUserList/delete"), 1u);
    EXPECT_TRUE(myPackIds().empty());
    EXPECT_EQ(mine->tableView->numberOfRows(0), 0);
    // This is still the one announcement from the add at the start: removing posts the other
    // notice.
    EXPECT_EQ(added, 1);
    // The store below shows the pack as not added again.
    EXPECT_FALSE(rowOf<HZAddEmoticonCell>(*store, 1)->addBtn->isHidden());
    EXPECT_EQ(store->allDataArr[1]["emoDownStatus"], 0);
}

TEST_F(StickerStoreTest, ARowOpensItsPacksGridOfCachedGifs) {
    auto store = openStore();
    // A copy, because the item list below is a reference into it and has to stay valid whatever
    // happens to the store's own list.
    const json pack = store->allDataArr[0];
    const auto rowFrame = rowOf<HZAddEmoticonCell>(*store, 0)->frameInWindow();
    // The tap lands on the row's body, 120 points from its left edge at mid height, and not on the
    // add button, which would send a request instead of opening the pack.
    ASSERT_TRUE(driver->tapAt({rowFrame.x() + 120, rowFrame.midY()}));
    settle();
    auto detail = top<HZEmoticonDetailViewController>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->title(), pack["emoPackName"].get<std::string>());
    const json& items = pack["imEmojiStoreListInfo"];
    ASSERT_EQ(detail->collectionView->numberOfItems(0), static_cast<int>(items.size()));
    // Four to a row, 15 points in from the sides, below the header.
    const double side = (platform::Screen::width() - 30) / 4;
    const auto first = detail->collectionView->frameForItem(platform::IndexPath::forItem(0, 0));
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->width(), side);
    // The item's 15 is measured inside the grid. The side margin and the header's height belong to
    // the grid's own frame, checked below.
    EXPECT_DOUBLE_EQ(first->y(), 15);
    EXPECT_DOUBLE_EQ(detail->collectionView->frame().x(), 15);
    EXPECT_DOUBLE_EQ(detail->collectionView->frame().y(), detail->qv_heightHeader);

    for (int item = 0; item < static_cast<int>(items.size()); ++item) {
        SCOPED_TRACE(item);
        auto cell = std::dynamic_pointer_cast<HZShowEmotCollectionViewCell>(
            detail->collectionView->cellForItem(platform::IndexPath::forItem(item, 0)));
        ASSERT_TRUE(cell);
        // The pictures arrive one by one, so each cell gets its own wait. More than one frame then
        // shows that a real animation was decoded, not a still.
        ASSERT_TRUE(runUntil([&] { return cell->iconImageView->isAnimating(); }));
        EXPECT_GT(cell->iconImageView->image()->frames().size(), 1u);
        const std::string url = items[static_cast<size_t>(item)]["fileUrl"].get<std::string>();
        EXPECT_TRUE(platform::FileSystem::exists(ZPAnimatedImageLoader::cachePathForURL(url))) << url;
    }
}

// Pages and failures from a scripted server: page 0 replaces, later pages
// append, a page past the end adds nothing, and a failure shows the
// server's message and changes nothing.
TEST_F(StickerStoreTest, PagesAppendAndFailuresChangeNothing) {
    server().config->apiUrl = http.url("/config");
    // Makes a successful page with the ids first to first + count - 1: page(20, 3) holds 20, 21
    // and 22. With a count of 0 the answer is still a success, with an empty list.
    const auto page = [](int first, int count) {
        json list = json::array();
        for (int i = first; i < first + count; ++i)
            list.push_back({{"emoPackId", i}, {"emoPackName", "Pack " + std::to_string(i)}, {"emoDownStatus", "0"}});
        return TestReply::json(json{{"resultCode", 1}, {"data", list}}.dump());
    };
    // The scripted server does not look at the page index; it gives whatever reply was set last.
    // Each new reply therefore has to be in place before the pull-up that should receive it.
    http.reply("POST", "/user/emojiUserStoreList/page", page(0, 20));
    auto store = openStore();
    ASSERT_EQ(store->allDataArr.size(), 20u);

    // Lists the page indexes in the order they were asked for, so both a repeated and a skipped
    // page show up.
    const auto pagesAsked = [&] {
        std::vector<std::string> pages;
        for (const auto& r : http.requestsTo("/user/emojiUserStoreList/page")) pages.push_back(r.formValue("pageIndex"));
        return pages;
    };
    http.reply("POST", "/user/emojiUserStoreList/page", page(20, 3));
    store->QV_scrollToPageDown();
    ASSERT_TRUE(runUntil([&] { return store->allDataArr.size() == 23; }));
    // Two pull-ups in a row: the second comes while page 2 is on its way and
    // asks for nothing; the next page is asked for once page 2 has answered.
    http.reply("POST", "/user/emojiUserStoreList/page", page(0, 0));
    store->QV_scrollToPageDown();
    store->QV_scrollToPageDown();
    // An empty page leaves the list at 23, so there is no change in size to wait for; the end of
    // loading is the signal.
    ASSERT_TRUE(runUntil([&] { return !store->QV_isLoading(); }));
    settle();
    // Opening and three pull-ups made three requests, not four. The empty page 2 still counts as
    // answered, so the next pull-up asks for 3.
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"0", "1", "2"}));
    // A page that fails is the one the next pull-up asks for again.
    http.reply("POST", "/user/emojiUserStoreList/page", TestReply::json(R"({"resultCode":0,"resultMsg":"busy"})"));
    store->QV_scrollToPageDown();
    ASSERT_TRUE(runUntil([&] { return !shell.toasts.empty(); }));
    settle();
    EXPECT_EQ(shell.toasts, std::vector<std::string>{"busy"});
    // The failed add below waits for any toast, so the one from the failed page has to go first.
    shell.toasts.clear();
    http.reply("POST", "/user/emojiUserStoreList/page", page(0, 0));
    store->QV_scrollToPageDown();
    ASSERT_TRUE(runUntil([&] { return http.requestsTo("/user/emojiUserStoreList/page").size() == 5; }));
    settle();
    EXPECT_EQ(store->allDataArr.size(), 23u);
    // Index 3 appears twice: the failure did not move the index on, so no page is skipped after an
    // error.
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"0", "1", "2", "3", "3"}));

    http.reply("POST", "/user/emojiUserList/add", TestReply::json(R"({"resultCode":0,"resultMsg":"full"})"));
    ASSERT_TRUE(driver->tap(rowOf<HZAddEmoticonCell>(*store, 0)->addBtn));
    ASSERT_TRUE(runUntil([&] { return !shell.toasts.empty(); }));
    settle();
    EXPECT_EQ(shell.toasts, std::vector<std::string>{"full"});
    // Row 0 holds the first scripted pack, whose id is 0, so this shows that the row's pack id is
    // sent, and that an id of 0 is not dropped.
    EXPECT_EQ(http.requestsTo("/user/emojiUserList/add").front().formValue("customEmoId"), "0");
    // Still the five page requests from before: a refused add neither reloads the store nor
    // announces anything.
    EXPECT_EQ(http.requestsTo("/user/emojiUserStoreList/page").size(), 5u);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(store->allDataArr.size(), 23u);
}

TEST_F(StickerStoreTest, MyPacksWithoutAListUnderTheStoreKeyShowNone) {
    server().config->apiUrl = http.url("/config");
    // The first answer puts one pack in the list. Without it the empty list at the end could
    // simply be a list that was never filled.
    http.reply("POST", "/user/emojiUserList/page",
               TestReply::json(R"({"resultCode":1,"data":[{"imEmojiStore":[{"emoPackId":7,"emoPackName":"Seven"}]}]})"));
    auto mine = std::make_shared<HZMyEmotViewController>();
    pushAndSettle(mine);
    ASSERT_TRUE(runUntil([&] { return mine->allDataArr.size() == 1; }));
    // The key is there but holds a string where a list belongs. The answer counts as a success, so
    // the reload must clear the old pack and not keep it.
    http.reply("POST", "/user/emojiUserList/page", TestReply::json(R"({"resultCode":1,"data":[{"imEmojiStore":"none"}]})"));
    mine->QV_scrollToPageUp();
    ASSERT_TRUE(runUntil([&] { return mine->allDataArr.empty(); }));
    settle();
    EXPECT_EQ(mine->tableView->numberOfRows(0), 0);
}

TEST_F(StickerStoreTest, SnapshotOfTheStore) {
    auto store = openStore();
    // Adding the first pack puts both looks of a row in one picture: the mark in row 0 and the add
    // button in row 1.
    ASSERT_TRUE(driver->tap(rowOf<HZAddEmoticonCell>(*store, 0)->addBtn));
    ASSERT_TRUE(statusShown(*store, 0, 1));
    settle();
    const std::string path = driver->writeSnapshot("sticker_store");
    EXPECT_FALSE(path.empty());
    // The picture is fixed at this moment, while the frames are read afterwards. They match as
    // long as nothing scrolls or reloads in between.
    PixelProbe probe(window->snapshot());
    // Row 1's add button: its red border.
    auto second = rowOf<HZAddEmoticonCell>(*store, 1);
    // The middle of the top edge avoids any rounded corners, and half a point down lands inside
    // the thin border line.
    const auto button = second->addBtn->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at({button.midX(), button.y() + 0.5}), platform::Color::fromRgb(0xEF3C34), 0.15))
        << PixelProbe::describe(probe.at({button.midX(), button.y() + 0.5}));
    // Row 0's mark: its grey border.
    const auto mark = rowOf<HZAddEmoticonCell>(*store, 0)->aleadyAddBtn->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at({mark.midX(), mark.y() + 0.5}), platform::Color::fromRgb(0xCCCCCC), 0.15))
        << PixelProbe::describe(probe.at({mark.midX(), mark.y() + 0.5}));
    // The cover shows a picture (not the white row).
    const auto cover = second->iconImageV->frameInWindow();
    EXPECT_GT(probe.count(cover, [](platform::Color c) { return !PixelProbe::near(c, platform::Color::whiteColor()); }),
              0);
    // Below the last row: the page background.
    const auto last = rowOf<HZAddEmoticonCell>(*store, static_cast<int>(store->allDataArr.size()) - 1);
    const double below = last->frameInWindow().maxY() + 20;
    // With enough packs the rows fill the screen, and a point 20 below the last one would lie
    // outside the picture, so the check is skipped.
    if (below < platform::Screen::height()) {
        EXPECT_TRUE(PixelProbe::near(probe.at({10, below}), UIFactory::sharedUIFactory().globalBgColor))
            << PixelProbe::describe(probe.at({10, below}));
    }
}

} // namespace

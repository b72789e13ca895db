// The short-video grid: the categories it asks for (none for all, "1" to
// "7" for the topics) and its title, paging by pull-up and pull-down with
// the loading guard, a failed page that leaves the pulls working, the top
// bar sliding on scroll, the cells (caption band, first frame, a late frame
// dropped), and a tapped video opening the home on the grid's list, which
// stays there after the home's own reply. Headless, loopback HTTP, the
// manual clock.

#include "HomeTestSupport.h"

#include "AppPaths.h"
#include "Button.h"
#include "FileSystem.h"
#include "GKDYVideoView.h"
#include "ImageView.h"
#include "Label.h"
#include "LoadMoreControl.h"
#include "PixelProbe.h"
#include "QV_GKDYHome_QVViewController.h"
#include "QV_GKDYPlayer_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPRecordVideo_QVVC.h"
#include "RefreshControl.h"
#include "Screen.h"
#include "VideoClips.h"
#include "WorkerPool.h"
#include "ZPSmallVideoCell.h"
#include "ZPSmallVideoViewController.h"

#include <gtest/gtest.h>

namespace {

using Grid = ZPSmallVideoViewController;
using Ids = std::vector<std::string>;

class SmallVideoGridTest : public ShortVideoHomeTest {
protected:
    // The grid as a square page would open it, its first reply in.
    std::shared_ptr<Grid> openGrid() {
        auto grid = std::make_shared<Grid>();
        grid->init();
        navigation->pushViewController(grid, false);
        EXPECT_TRUE(waitForList(1, grid->weak_from_this()));
        driver->layout();
        return grid;
    }
    // Runs one grid request through: the one `action` starts.
    void load(Grid& grid, const std::function<void()>& action) {
        const size_t before = listRequests().size();
        action();
        EXPECT_TRUE(waitForList(before + 1, grid.weak_from_this()));
        driver->layout();
    }
    static std::string lastLable(const std::vector<RecordedRequest>& requests) {
        return requests.empty() ? "<no request>" : lableOf(requests.back());
    }
};

TEST_F(SmallVideoGridTest, eachCategoryAsksForItsLableAndAllVideosForNone) {
    answerVideos(videoPosts({2, 1}));
    auto grid = openGrid();
    EXPECT_EQ(grid->type, Grid::kAllVideos);
    EXPECT_EQ(lastLable(listRequests()), "<none>");
    EXPECT_EQ(listRequests().back().formValue("pageIndex"), "0");
    EXPECT_EQ(driver->textOf(grid->qv_titleLabel), "推荐");
    ASSERT_EQ(grid->categoryButtons.size(), 8u);
    // Under the top bar: 64, or 88 below a tall status bar.
    const double top = Grid::stripTop();
    EXPECT_EQ(top, platform::Screen::statusBarHeight() > 20 ? 88 : 64);
    EXPECT_EQ(grid->categoryButtons[7]->frame(), platform::Rect(440, top, 40, 60));
    EXPECT_EQ(grid->qv_headView()->contentSize().width, 500);
    {
        const auto snapshot = driver->writeSnapshot("grid");
        const PixelProbe probe(window->snapshot());
        // The food badge's colour in the strip; the grid's black between
        // the strip and the cells.
        EXPECT_TRUE(PixelProbe::near(probe.at({100, top + 10}), platform::Color::fromRgb(0xF08A24), 0.1)) << snapshot;
        EXPECT_TRUE(PixelProbe::near(probe.at({5, Grid::headerHeight() - 4}), platform::Color::blackColor())) << snapshot;
    }

    struct Case {
        size_t button;
        std::string lable;
        const char* titleKey;
    } cases[] = {{1, "1", "ZP_Food"},   {2, "2", "ZP_Attractions"}, {3, "3", "ZP_Culture"},
                 {4, "4", "ZP_HaveFun"}, {5, "5", "ZP_Hotel"},       {6, "6", "ZP_Shopping"},
                 {7, "7", "ZP_Movement"}, {0, "<none>", "Quvo_ZPSearchUser_QuvoVC_All"},
                 // The same category again reloads its first page.
                 {0, "<none>", "Quvo_ZPSearchUser_QuvoVC_All"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.titleKey);
        ASSERT_NE(localized(c.titleKey), c.titleKey);
        load(*grid, [&] {
            const auto& button = grid->categoryButtons[c.button];
            // The strip scrolls sideways: bring the button into view.
            grid->qv_headView()->scrollRectToVisible(button->frame(), false);
            driver->settle();
            ASSERT_TRUE(driver->tap(button));
        });
        EXPECT_EQ(lastLable(listRequests()), c.lable);
        EXPECT_EQ(listRequests().back().formValue("pageIndex"), "0");
        EXPECT_EQ(grid->qv_titleLabel->text(), localized(c.titleKey));
        EXPECT_EQ(postIds(grid->array), Ids({"2", "1"}));
        EXPECT_EQ(grid->page, 1);
    }
}

TEST_F(SmallVideoGridTest, pullUpAppendsPagesPullDownStartsOverAndAnEmptyReplyStillAdvances) {
    answerVideos(videoPosts({6, 5}));
    auto grid = openGrid();
    answerVideos(videoPosts({4, 3}));
    load(*grid, [&] { grid->footer->beginRefreshing(); });
    EXPECT_EQ(listRequests().back().formValue("pageIndex"), "1");
    EXPECT_EQ(postIds(grid->array), Ids({"6", "5", "4", "3"}));
    EXPECT_FALSE(grid->isLoading);
    EXPECT_FALSE(grid->footer->isRefreshing());

    answerVideos(nlohmann::json::array());
    load(*grid, [&] { grid->QV_scrollToPageDown(); });
    EXPECT_EQ(listRequests().back().formValue("pageIndex"), "2");
    EXPECT_EQ(grid->page, 3);
    EXPECT_EQ(grid->array.size(), 4u);

    // While a request is under way a pull asks nothing more.
    answerVideos(videoPosts({9}));
    const size_t before = listRequests().size();
    grid->QV_getServerData();
    grid->QV_scrollToPageDown();
    grid->QV_scrollToPageUp();
    ASSERT_TRUE(waitForList(before + 1, grid->weak_from_this()));
    EXPECT_EQ(listRequests().size(), before + 1);

    // Pull-down: page 0 replaces the list; the loading state ends a second
    // later whatever the reply does.
    grid->page = 5;
    grid->QV_scrollToPageUp();
    EXPECT_TRUE(grid->isLoading);
    ASSERT_TRUE(waitForList(before + 2, grid->weak_from_this()));
    EXPECT_EQ(listRequests().back().formValue("pageIndex"), "0");
    EXPECT_EQ(postIds(grid->array), Ids({"9"}));
    EXPECT_EQ(grid->page, 1);
}

TEST_F(SmallVideoGridTest, aPullDownEndsTheLoadingStateASecondLaterWhileItsReplyIsStillOut) {
    // A full page, so that the grid's end (where the pull-up starts by
    // itself) is out of sight.
    auto list = nlohmann::json::array();
    for (int i = 40; i > 20; --i) list.push_back(videoPost(i));
    answerVideos(list);
    auto grid = openGrid();
    http.on("POST", kVideoListPath, held.handler(R"({"resultCode":1,"data":[]})"));
    grid->header->beginRefreshing();
    EXPECT_TRUE(grid->isLoading);
    advance(Grid::kPullDownStop - 0.05);
    EXPECT_TRUE(grid->isLoading);
    advance(0.1);
    EXPECT_FALSE(grid->isLoading);
    EXPECT_FALSE(grid->header->isRefreshing());
    held.release();
    ASSERT_TRUE(waitForList(2, grid->weak_from_this()));
    EXPECT_TRUE(grid->array.empty());
    EXPECT_EQ(grid->page, 1);
}

TEST_F(SmallVideoGridTest, aFailedPageIsSilentAndThePullsWorkAgain) {
    answerVideos(videoPosts({2, 1}));
    auto grid = openGrid();
    http.on("POST", kVideoListPath, [](const RecordedRequest&, TestReply& reply) {
        reply = TestReply::json(R"({"resultCode":0,"resultMsg":"busy"})");
    });
    load(*grid, [&] { grid->footer->beginRefreshing(); });
    EXPECT_FALSE(grid->isLoading);
    EXPECT_FALSE(grid->footer->isRefreshing());
    EXPECT_EQ(grid->page, 1);
    EXPECT_EQ(grid->array.size(), 2u);
    EXPECT_TRUE(toasts.empty());
    EXPECT_TRUE(driver->alerts().empty());
    // The next pull asks for the same page again.
    load(*grid, [&] { grid->QV_scrollToPageDown(); });
    EXPECT_EQ(listRequests().back().formValue("pageIndex"), "1");
}

TEST_F(SmallVideoGridTest, theTopBarSlidesAwayScrollingDownAndBackScrollingUp) {
    auto list = nlohmann::json::array();
    for (int i = 40; i > 20; --i) list.push_back(videoPost(i));
    answerVideos(list);
    auto grid = openGrid();
    const double bar = platform::Screen::statusBarHeight() > 20 ? 88 : 64;
    ASSERT_EQ(grid->qv_navigationView->frame(), platform::Rect(0, 0, platform::Screen::width(), bar));
    struct Case {
        double y;
        double barTop;
    } cases[] = {{bar + 200, -bar}, {bar + 300, -bar}, {bar + 250, 0}, {bar + 260, -bar}, {bar, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        grid->qv_collectionView()->setContentOffset({0, c.y});
        advance(Grid::kSlideDuration);
        driver->settle();
        EXPECT_EQ(grid->qv_navigationView->frame().y(), c.barTop);
        EXPECT_EQ(grid->qv_lastOffsetY, c.y);
    }
}

TEST_F(SmallVideoGridTest, aCellShowsItsVideosFirstFrameCaptionAndCountsAndDropsALateFrame) {
    const std::string clip = platform::AppPaths::home() + "/clips/green.mp4";
    ASSERT_TRUE(platform::FileSystem::createDirectories(platform::AppPaths::home() + "/clips"));
    mediatest::VideoClip green;
    green.color = [](int, int, int) { return platform::Color::greenColor(); };
    ASSERT_TRUE(mediatest::writeVideoClip(clip, green));

    auto withClip = QV_GKDYVideoModel::modelsFromArray(videoPosts({7})).front();
    withClip->video_url = clip;
    withClip->agree_num = "12";
    auto untitled = QV_GKDYVideoModel::modelsFromArray(nlohmann::json::array({videoPost(8, "")})).front();

    auto cell = std::make_shared<ZPSmallVideoCell>(platform::Rect(0, 0, 185.5, 360), Grid::kCellIdentifier);
    cell->setupDataWithModel(withClip);
    EXPECT_EQ(cell->detail->text(), "clip");
    EXPECT_FALSE(cell->detail->isHidden());
    EXPECT_EQ(cell->detail->frame(),
              platform::Rect(0, ZPSmallVideoCell::kCoverHeight - withClip->height, 185.5, withClip->height));
    EXPECT_EQ(cell->name->text(), "Ann");
    EXPECT_EQ(cell->likeBtn->title(), "12");
    EXPECT_TRUE(loop().runUntil([&] { return cell->videoImgView->image() != nullptr; }, kPatienceSeconds));

    // Given another video before its frame comes, the cell keeps the old
    // video's frame off.
    cell->setupDataWithModel(withClip);
    cell->setupDataWithModel(untitled);
    platform::WorkerPool::shared().waitIdle();
    for (int i = 0; i < 20; ++i) loop().runOnce(0);
    EXPECT_EQ(cell->videoImgView->image(), nullptr);
    EXPECT_TRUE(cell->detail->isHidden());
}

TEST_F(SmallVideoGridTest, aTappedVideoOpensTheHomeOnTheGridsListAndItStaysAfterTheHomesReply) {
    answerVideos(videoPosts({13, 12, 11, 10}));
    auto grid = openGrid();
    load(*grid, [&] { ASSERT_TRUE(driver->tap(grid->categoryButtons[3])); });
    answerVideos(videoPosts({99, 98}));
    const size_t before = listRequests().size();
    auto third = grid->qv_collectionView()->cellForItem(platform::IndexPath::forItem(2, 0));
    ASSERT_TRUE(third);
    ASSERT_TRUE(driver->tap(third));
    auto home = std::dynamic_pointer_cast<QV_GKDYHome_QVViewController>(top());
    ASSERT_TRUE(home);
    ASSERT_TRUE(waitForList(before + 1, home->weak_from_this()));
    // The home's own first page: all videos.
    EXPECT_EQ(lastLable(listRequests()), "<none>");
    EXPECT_EQ(home->title(), localized("ZP_Culture"));
    const auto& pager = home->qv_playerVC()->qv_videoView();
    EXPECT_EQ(postIds(pager->qv_videos), Ids({"13", "12", "11", "10"}));
    EXPECT_EQ(pager->qv_index, 2);
    EXPECT_EQ(pager->qv_currentPlayIndex, 2);
    EXPECT_EQ(postIds(home->smallVideos), Ids({"99", "98"}));
}

TEST_F(SmallVideoGridTest, addOpensTheRecorderAndBackLeaves) {
    auto grid = openGrid();
    ASSERT_TRUE(driver->tap(grid->qv_addBtn));
    advance(platform::ViewController::kTransitionDuration);
    auto recorder = std::dynamic_pointer_cast<QV_ZPRecordVideo_QVVC>(top());
    ASSERT_TRUE(recorder);
    recorder->actionQuit();
    advance(platform::ViewController::kTransitionDuration);
    ASSERT_EQ(top(), grid);
    ASSERT_TRUE(driver->tap(grid->qv_backBtn));
    advance(platform::ViewController::kTransitionDuration);
    EXPECT_EQ(top(), WidgetScreensTest::home);
}

} // namespace

// The short-video home: its first page (no category) handed to the pager,
// the reload after a video post with the new video first, an opener's list
// kept over the first reply, the shoot button with and without a camera,
// an empty first page saying so, the back button, the left swipe to the author page and the container's
// hand-back rule, and where the bars sit on both phones. Headless, loopback
// HTTP, the manual clock.

#include "HomeTestSupport.h"

#include "Button.h"
#include "GKDYScrollView.h"
#include "GKDYVideoView.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_GKDYHome_QVViewController.h"
#include "QV_GKDYPersonal_QVViewController.h"
#include "QV_GKDYPlayer_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPRecordVideo_QVVC.h"
#include "Screen.h"
#include "ZPMediaNotifications.h"

#include <gtest/gtest.h>

namespace {

using Home = QV_GKDYHome_QVViewController;
using Ids = std::vector<std::string>;

// Shared opening steps for the home's tests. The manual clock stands still until a test advances
// it, so transitions end only when told to.
class GKDYHomeTest : public ShortVideoHomeTest {
protected:
    // The home as the find tab opens it, its first reply in.
    std::shared_ptr<Home> openHome() {
        // Counted before the home exists, so the wait is for one request more than there were,
        // however many a test has already caused.
        const size_t before = listRequests().size();
        // The home has to be owned by a shared_ptr, since weak_from_this() would otherwise give an
        // empty pointer to the wait below.
        auto home = std::make_shared<Home>();
        home->qv_titleStr = localized("ZP_Recommended");
        home->init();
        navigation->pushViewController(home, false);
        EXPECT_TRUE(waitForList(before + 1, home->weak_from_this()));
        return home;
    }
    // Returned by reference out of the player screen, so the home must stay alive while a caller
    // uses it.
    static const std::shared_ptr<GKDYVideoView>& pager(Home& home) { return home.qv_playerVC()->qv_videoView(); }
};

TEST_F(GKDYHomeTest, theFirstPageAsksForNoCategoryAndStartsThePagerAtItsFirstVideo) {
    // The answer is set before the home opens, because opening sends the list request.
    answerVideos(videoPosts({30, 20, 10}));
    auto home = openHome();
    const auto requests = listRequests();
    // Exactly one request: opening the home must not load the same page twice.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].formValue("pageIndex"), "0");
    EXPECT_EQ(lableOf(requests[0]), "<none>");
    EXPECT_EQ(postIds(home->smallVideos), Ids({"30", "20", "10"}));
    EXPECT_EQ(postIds(pager(*home)->qv_videos), Ids({"30", "20", "10"}));
    EXPECT_EQ(pager(*home)->qv_index, 0);
    // The player screen is the container's one page, pinned full screen.
    ASSERT_EQ(home->childVCs.size(), 1u);
    EXPECT_EQ(home->childVCs[0], home->qv_playerVC());
    // Content one screen wide leaves the container no second page to scroll to sideways.
    EXPECT_EQ(home->mainScrolView->contentSize().width, platform::Screen::width());
    EXPECT_EQ(pager(*home)->frame(), home->qv_playerVC()->view()->bounds());
    EXPECT_EQ(home->title(), localized("ZP_Recommended"));
}

TEST_F(GKDYHomeTest, aVideoPostReloadsTheListWithTheNewVideoFirstEvenUnderAnotherScreen) {
    answerVideos(videoPosts({20, 10}));
    auto home = openHome();
    // Covered by another screen, as the composer covers it.
    auto cover = std::make_shared<TGBaseViewController>();
    // A plain screen is enough: the test needs the home off the top of the stack, not a real
    // composer.
    cover->createHeadAndFoot();
    navigation->pushViewController(cover, false);
    answerVideos(videoPosts({40, 20, 10}));
    // Nothing brings the home back to the front or taps it, so the notification by itself has to
    // cause the second list request.
    platform::post(zpmedia::kPostVideoSuccess);
    ASSERT_TRUE(waitForList(2, home->weak_from_this()));
    EXPECT_EQ(lableOf(listRequests()[1]), "<none>");
    EXPECT_EQ(postIds(pager(*home)->qv_videos), Ids({"40", "20", "10"}));
    // The play position has to return to 0 as well, so that the new video 40 is the one playing.
    EXPECT_EQ(pager(*home)->qv_currentPlayIndex, 0);
}

TEST_F(GKDYHomeTest, anOpenersListAndVideoStayWhenTheFirstReplyComesAndALaterPostReplacesThem) {
    // The server's ids and the opener's share no value, so the ids alone tell which list the pager
    // holds.
    answerVideos(videoPosts({9, 8}));
    const auto gridList = QV_GKDYVideoModel::modelsFromArray(videoPosts({7, 6, 5, 4}));
    auto home = std::make_shared<Home>();
    home->qv_titleStr = "T";
    home->init();
    // Called before the push and before the first reply is waited for. Index 2 of 7, 6, 5, 4 is
    // video 5.
    home->showVideos(gridList, 2);
    navigation->pushViewController(home, false);
    ASSERT_TRUE(waitForList(1, home->weak_from_this()));
    EXPECT_EQ(postIds(pager(*home)->qv_videos), Ids({"7", "6", "5", "4"}));
    EXPECT_EQ(pager(*home)->qv_index, 2);
    EXPECT_EQ(pager(*home)->qv_currentPlayIndex, 2);
    // The first reply is still kept in the home's own list; it is just not passed on to the pager.
    EXPECT_EQ(postIds(home->smallVideos), Ids({"9", "8"}));

    // A later reload does replace the opener's list. The index has to go back to 0, as the old 2
    // would lie past the end of a list of two.
    platform::post(zpmedia::kPostVideoSuccess);
    ASSERT_TRUE(waitForList(2, home->weak_from_this()));
    EXPECT_EQ(postIds(pager(*home)->qv_videos), Ids({"9", "8"}));
    EXPECT_EQ(pager(*home)->qv_index, 0);
}

TEST_F(GKDYHomeTest, anEmptyFirstPageSaysThereAreNoVideosUntilAPostBringsOne) {
    // An empty array is a successful reply without posts, unlike the refusal in the next test,
    // which must not touch the pager's list.
    answerVideos(nlohmann::json::array());
    auto home = openHome();
    const auto& pages = pager(*home);
    ASSERT_TRUE(pages->emptyText().isShown());
    EXPECT_EQ(pages->emptyText().label()->text(), localized("ZPEmpty_ShortVideos"));
    EXPECT_FALSE(pages->emptyText().hintLabel()) << "the shoot button is no +";
    // Frames are settled before the picture is written.
    driver->layout();
    driver->writeSnapshot("empty-pager");
    // A posted video comes first in the reloaded list; the lines go.
    answerVideos(videoPosts({7}));
    const size_t before = listRequests().size();
    platform::post(zpmedia::kPostVideoSuccess);
    ASSERT_TRUE(waitForList(before + 1, home->weak_from_this()));
    EXPECT_FALSE(pages->emptyText().isShown());
    EXPECT_EQ(postIds(pages->qv_videos), Ids({"7"}));
}

TEST_F(GKDYHomeTest, aFailedFirstPageIsSilentAndThePagerKeepsItsList) {
    answerVideos(videoPosts({3, 2}));
    auto home = openHome();
    // The handler is replaced after the first page has arrived, so the pager has a list to lose.
    // The reply is well-formed JSON whose resultCode reports a refusal.
    http.on("POST", kVideoListPath, [](const RecordedRequest&, TestReply& reply) {
        reply = TestReply::json(R"({"resultCode":0,"resultMsg":"no"})");
    });
    platform::post(zpmedia::kPostVideoSuccess);
    ASSERT_TRUE(waitForList(2, home->weak_from_this()));
    EXPECT_EQ(postIds(pager(*home)->qv_videos), Ids({"3", "2"}));
    // Both ways of telling the user are checked, since silence means neither a toast nor an alert.
    EXPECT_TRUE(toasts.empty());
    EXPECT_TRUE(driver->alerts().empty());
}

TEST_F(GKDYHomeTest, shootOpensTheRecorderWithACameraAndTellsWhenThereIsNone) {
    auto home = openHome();
    // The camera list belongs to a shared object, so it holds for the tap below until it is reset
    // further down.
    platform::CaptureDevices::shared().setCameras({});
    ASSERT_TRUE(driver->tap(home->shootBtn));
    driver->settle();
    EXPECT_EQ(top(), home);
    EXPECT_EQ(toasts, std::vector<std::string>({"未检测到摄像头"}));

    platform::CaptureDevices::resetForTesting();
    // Checked before the tap, so that a missing camera is not mistaken for a recorder that fails
    // to open.
    ASSERT_GE(platform::CaptureDevices::shared().cameraCount(), 1u);
    ASSERT_TRUE(driver->tap(home->shootBtn));
    // The push finishes only once the clock has moved on by the length of its transition.
    advance(platform::ViewController::kTransitionDuration);
    auto recorder = std::dynamic_pointer_cast<QV_ZPRecordVideo_QVVC>(top());
    ASSERT_TRUE(recorder);
    recorder->actionQuit();
    advance(platform::ViewController::kTransitionDuration);
    EXPECT_EQ(top(), home);
}

TEST_F(GKDYHomeTest, backLeavesAndALeftSwipeOpensTheAuthorPage) {
    answerVideos(videoPosts({5}));
    auto home = openHome();
    const double w = platform::Screen::width();
    // Half way down the screen, clear of the back and shoot buttons at the top.
    const double y = platform::Screen::height() / 2;
    // A short stroke opens nothing.
    driver->pan({w - 40, y}, {w - 60, y});
    driver->settle();
    EXPECT_EQ(top(), home);
    // The first stroke covers 20 points. This one runs to 40% of the width: on a screen 375 wide
    // from 335 to 150, which is 185 points.
    driver->pan({w - 40, y}, {w * 0.4, y});
    advance(platform::ViewController::kTransitionDuration);
    auto personal = std::dynamic_pointer_cast<QV_GKDYPersonal_QVViewController>(top());
    ASSERT_TRUE(personal);
    // A post leaves the author's id empty.
    EXPECT_EQ(personal->qv_uid, "");
    // Dismissed without animation, so settling is enough and the clock need not move.
    navigation->QV_dismiss_QVViewController(personal, false);
    driver->settle();
    ASSERT_EQ(top(), home);

    ASSERT_TRUE(driver->tap(home->exitBtn));
    advance(platform::ViewController::kTransitionDuration);
    // The local variable home hides the fixture's member of the same name, the screen below this
    // one, so that one needs its class name.
    EXPECT_EQ(top(), WidgetScreensTest::home);
}

TEST_F(GKDYHomeTest, aRightSwipeFromTheLeftEdgeIsTheNavigatorsBackSwipe) {
    auto home = std::make_shared<Home>();
    home->qv_titleStr = "T";
    home->init();
    pushAndSettle(home);
    ASSERT_TRUE(waitForList(1, home->weak_from_this()));
    const double y = platform::Screen::height() / 2;
    // The finger lands 4 points from the edge and moves right while the container rests at offset
    // 0, the case the rule test below expects to be handed back.
    driver->pan({4, y}, {platform::Screen::width() * 0.8, y});
    advance(platform::ViewController::kTransitionDuration);
    EXPECT_EQ(top(), WidgetScreensTest::home);
}

// The rule is a static function of four numbers, so it is tested without a window or a fixture.
TEST(GKDYScrollViewRule, aPanIsHandedBackOnlyAtTheContainersEdges) {
    struct Case {
        // dx is the sideways move, positive to the right; touchX is where the finger is and
        // offsetX how far the container has scrolled. The width is 375 throughout, so a touchX of
        // 375 is already outside and is not handed back.
        double dx, touchX, offsetX;
        bool handsBack;
    } cases[] = {
        {30, 100, 0, true},     // right at the left edge: the back swipe
        {30, 100, 375, false},  // right one screen in
        {30, 375, 0, false},    // the touch at the right edge itself
        {-30, 300, 375, true},  // left one screen in
        {-30, 300, 0, false},   // left at the left edge: the container's own
        {0, 100, 0, false},     // no horizontal move
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << " " << c.touchX << " " << c.offsetX);
        EXPECT_EQ(GKDYScrollView::handsBack(c.dx, c.touchX, c.offsetX, 375), c.handsBack);
    }
}

class GKDYHomeLayoutTest : public GKDYHomeTest, public testing::WithParamInterface<platform::ScreenProfile> {
protected:
    // The parameter picks the phone, so the one test body below runs once for each profile in the
    // list at the end.
    platform::ScreenProfile screenProfile() const override { return GetParam(); }
};

TEST_P(GKDYHomeLayoutTest, theBarsSitByTheStatusBarAndDrawWhiteOverThePlayer) {
    // Tops move down by 24 on the taller status bar: the back button from 5 to 29, the title from
    // 30 to 54.
    const bool tall = GetParam().statusBarHeight > 20;
    auto home = openHome();
    const double w = platform::Screen::width();
    EXPECT_EQ(home->exitBtn->frame(), platform::Rect(0, tall ? 29 : 5, 100, 100));
    EXPECT_EQ(home->titleLabel->frame(), platform::Rect(0, tall ? 54 : 30, w, 20));
    const auto shoot = home->shootBtn->frame();
    // The button is placed from the right: on a width of 375 it spans 300 to 365, with 10 points
    // left over.
    EXPECT_EQ(shoot.maxX(), w - 10);
    EXPECT_EQ(shoot.size, platform::Size(65, 25));
    EXPECT_EQ(shoot.midY(), home->titleLabel->frame().midY());
    EXPECT_EQ(driver->textOf(home->titleLabel), "推荐");
    EXPECT_EQ(home->shootBtn->titleLabel()->text(), "拍摄");

    driver->layout();
    const auto snapshot = driver->writeSnapshot(std::string("short_video_home_") + GetParam().name);
    // The checks read pixels of the drawn window, which would also catch a bar with the right
    // frame hidden behind the player.
    const PixelProbe probe(window->snapshot());
    // The player's black page behind the bars; the back chevron and the
    // shoot title white.
    EXPECT_TRUE(PixelProbe::near(probe.at({w / 2, platform::Screen::height() / 2}), platform::Color::blackColor()))
        << snapshot;
    // The tolerance lets nearly white pixels on softened glyph edges count as well.
    const auto white = [](platform::Color c) { return PixelProbe::near(c, platform::Color::whiteColor(), 0.2); };
    // The chevron is much smaller than its 100 by 100 button, so only a 31-point square inside it
    // is searched, starting 18 below the button's top: at 23 or at 47.
    const double backTop = (tall ? 29 : 5) + 18;
    // More than 20 white pixels show that something is drawn there; the shape is left to the
    // snapshot.
    EXPECT_GT(probe.count(platform::Rect(10, backTop, 31, 31), white), 20) << snapshot;
    EXPECT_GT(probe.count(shoot, white), 20) << snapshot;
}

// The profile's name becomes part of the test's name, so names in this list must differ and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Phones, GKDYHomeLayoutTest,
                         testing::Values(platform::ScreenProfile::phone47(), platform::ScreenProfile::phone58()),
                         [](const testing::TestParamInfo<platform::ScreenProfile>& info) { return info.param.name; });

} // namespace

// The album pager over photos served on loopback: a page per photo with its
// loading text, the turning rule, each picture asked for once however the
// pages scroll, the close button's toggle and the way out.

#include "MediaBrowserTestSupport.h"

#include "Label.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "ScrollView.h"
#include "ZPNavigation.h"
#include "photosViewController.h"

#include <gtest/gtest.h>

#include <map>

using platform::Color;
using platform::Rect;

namespace {

// The fixture serves three photos and hands the tests their JSON in `photos`; a test opens the
// pager on them and checks its views and the server's request log. The base SetUp runs first,
// because `navigation` and `http` are used right after it, and the base TearDown runs last.
class photosViewControllerTest : public MediaBrowserTest {
protected:
    void SetUp() override {
        MediaBrowserTest::SetUp();
        // The source outlives a single call, so it holds a weak pointer: it must not keep the
        // navigation alive, and once that is gone it yields null.
        ZPNavigation::setAppNavigatorSource([nav = std::weak_ptr<ZPNavigation>(navigation)] { return nav.lock(); });
        const Color colors[] = {Color::redColor(), Color::greenColor(), Color::blueColor()};
        for (int i = 0; i < 3; ++i) {
            const std::string path = "/album/" + std::to_string(i) + ".png";
            // A different colour for every photo lets one pixel tell which page is showing.
            http.reply("GET", path, imageReply(picture({300, 400}, colors[i])->pngData()));
            photos.push_back({{"oUrl", http.url(path)}, {"id", i}});
        }
    }
    void TearDown() override {
        // Cleared before the base is torn down, so nothing can ask this test's source afterwards.
        ZPNavigation::setAppNavigatorSource({});
        MediaBrowserTest::TearDown();
    }
    // How often each picture was asked for.
    std::map<std::string, int> requestsByPath() {
        std::map<std::string, int> counts;
        for (const auto& r : http.requests()) ++counts[r.path];
        return counts;
    }

    nlohmann::json photos = nlohmann::json::array();
};

TEST_F(photosViewControllerTest, ThreePhotosMakeThreeScreensEachLoadedOnceWhateverScrolls) {
    // An empty album makes no pager and pushes nothing, so home stays on top.
    EXPECT_FALSE(photosViewController::showPhotos(nlohmann::json::array()));
    EXPECT_EQ(top(), home);

    auto pager = photosViewController::showPhotos(photos);
    ASSERT_TRUE(pager);
    advance(platform::ViewController::kTransitionDuration + 0.05);
    EXPECT_EQ(top(), pager);
    EXPECT_EQ(pager->photoCount, 3);
    EXPECT_EQ(pager->sv->contentSize().width, 375 * 3);
    EXPECT_EQ(pager->sv->tag(), photosViewController::kPagerTag);
    ASSERT_EQ(pager->loadingLabels.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pager->loadingLabels[i]->text(), localized("photosViewController_Reading1") + std::to_string(i + 1) +
                                                       localized("photosViewController_Reading2") + "..");
        EXPECT_EQ(pager->loadingLabels[i]->frame(), Rect(0, 812 * 0.45, 375, 20));
        EXPECT_EQ(pager->pages[i]->frame(), Rect(375 * i, 0, 375, 812));
    }
    // Before a picture comes its page reads "loading photo 1".
    EXPECT_TRUE(driver->findByText(pager->loadingLabels[0]->text()));
    // Waits for the off-screen pages too: their pictures are fetched without the pages being
    // scrolled to.
    ASSERT_TRUE(waitFor([&] {
        for (const auto& picture : pager->imageViews)
            if (!picture->image()) return false;
        return true;
    }));
    EXPECT_TRUE(PixelProbe::near(pixelAt({187.5, 406}), Color::redColor()));
    EXPECT_FALSE(driver->writeSnapshot("pager").empty());

    // Scrolling and turning back and forth asks for nothing again.
    for (double x : {100.0, 375.0, 535.0, 750.0, 200.0, 0.0}) {
        // The end of the scroll is reported by hand at each offset, some of them between pages:
        // 100 falls back to page 0, 200 goes on to page 1.
        pager->sv->setContentOffset({x, 0});
        pager->scrollViewDidEndDecelerating(*pager->sv);
    }
    // The callback is also handed an inner page instead of the pager; that must start no request
    // either.
    pager->scrollViewDidScroll(*pager->pages[1]);
    // Lets running requests finish, so that a repeated one would be in the log before it is
    // counted.
    waitFor([&] { return platform::HttpClient::shared().activeCount() == 0; });
    const std::map<std::string, int> once{{"/album/0.png", 1}, {"/album/1.png", 1}, {"/album/2.png", 1}};
    EXPECT_EQ(requestsByPath(), once);

    // A real swipe turns to the next page.
    driver->pan({300, 406}, {40, 406}, 0.2);
    // Time for the pager to come to rest. The finger moved 260 points left, past the 160 that turn
    // a page, so it stops at 375.
    advance(1.5);
    EXPECT_EQ(pager->qv_page, 1);
    EXPECT_EQ(pager->sv->contentOffset().x, 375);
    EXPECT_TRUE(PixelProbe::near(pixelAt({187.5, 406}), Color::greenColor()));
}

TEST_F(photosViewControllerTest, ASwipeEnding160PointsIntoThePageTurnsToIt) {
    struct Case {
        double x;
        int32_t page;
    };
    // The threshold is 160 points into the next page, not half of it. 535 - 375 = 160 turns to
    // page 2; 534 is one point short and stays on page 1.
    for (const Case c : {Case{535, 2}, Case{534, 1}, Case{0, 0}, Case{159, 0}, Case{160, 1}, Case{750, 2}}) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(photosViewController::pageForOffset(c.x, 375), c.page);
    }
    auto pager = photosViewController::showPhotos(photos);
    ASSERT_TRUE(pager);
    advance(platform::ViewController::kTransitionDuration + 0.05);
    pager->sv->setContentOffset({535, 0});
    pager->scrollViewDidEndDecelerating(*pager->sv);
    EXPECT_EQ(pager->qv_page, 2);
    EXPECT_EQ(pager->sv->contentOffset().x, 750);
}

TEST_F(photosViewControllerTest, ATapOnAPictureTogglesTheCloseButtonWhichCloses) {
    auto pager = photosViewController::showPhotos(photos);
    ASSERT_TRUE(pager);
    advance(platform::ViewController::kTransitionDuration + 0.05);
    EXPECT_EQ(pager->iv->frame(), Rect(375 - 41, 0, 41, 41));
    EXPECT_FALSE(pager->iv->isHidden());
    ASSERT_TRUE(driver->tap(pager->imageViews[0]));
    advance(0.1);
    EXPECT_TRUE(pager->iv->isHidden());
    // Without this wait the second tap would fall within the image view's guard interval after the
    // first.
    advance(QV_ZPImageView::kGuardInterval);
    ASSERT_TRUE(driver->tap(pager->imageViews[0]));
    advance(0.1);
    EXPECT_FALSE(pager->iv->isHidden());
    ASSERT_TRUE(driver->tap(pager->iv));
    advance(platform::ViewController::kTransitionDuration + 0.1);
    EXPECT_EQ(top(), home);
}

} // namespace

#include "ScrollView.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

class Recorder : public ScrollViewDelegate {
public:
    std::vector<std::string> events;
    std::shared_ptr<View> zoomView;
    int scrolls = 0;
    void scrollViewDidScroll(ScrollView&) override { ++scrolls; }
    void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("willBeginDragging"); }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
        events.push_back(decelerate ? "didEndDragging decelerate" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { events.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { events.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { events.push_back("didEndScrollingAnimation"); }
    std::shared_ptr<View> viewForZooming(ScrollView&) override { return zoomView; }
    void scrollViewDidZoom(ScrollView&) override { events.push_back("didZoom"); }
};

class ScrollViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        scroll = add(std::make_shared<ScrollView>(Rect(0, 100, 300, 400)));
        scroll->setContentSize({300, 2000});
        recorder = std::make_shared<Recorder>();
        scroll->setDelegate(recorder);
        content = std::make_shared<View>(Rect(0, 0, 300, 2000));
        scroll->addSubview(content);
    }
    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<Recorder> recorder;
    std::shared_ptr<View> content;
};

TEST_F(ScrollViewTest, AFlickDeceleratesAndReportsItsPhases) {
    driver->drag({150, 450}, {150, 150}, 5);
    EXPECT_TRUE(scroll->isDecelerating());
    EXPECT_TRUE(scroll->isShowingScrollIndicators());
    EXPECT_FALSE(scroll->verticalScrollIndicatorFrame().isEmpty());
    advance(10);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"willBeginDragging", "didEndDragging decelerate",
                                                          "willBeginDecelerating", "didEndDecelerating"}));
    EXPECT_GT(scroll->contentOffset().y, 292);
    EXPECT_LE(scroll->contentOffset().y, 1600);
    EXPECT_GT(recorder->scrolls, 10);
    advance(1);
    EXPECT_FALSE(scroll->isShowingScrollIndicators());

    // A touch stops the moving content where it is, and is no tap.
    driver->drag({150, 450}, {150, 150}, 5);
    advance(0.1);
    const double moving = scroll->contentOffset().y;
    Touch t;
    t.locationInWindow = {150, 300};
    window->sendTouchesBegan({t});
    advance(1);
    EXPECT_EQ(scroll->contentOffset().y, moving);
    window->sendTouchesEnded({t});
}

TEST_F(ScrollViewTest, EdgesBounceOrClamp) {
    struct Case {
        const char* name;
        bool bounces;
        Point from, to;
        double whileHeld;
        double atRest;
    };
    const Case cases[] = {
        // 200 points down minus the 8-point slop, at half speed past the top.
        {"bounces at the top", true, {150, 150}, {150, 350}, -96, 0},
        {"clamps at the top", false, {150, 150}, {150, 350}, 0, 0},
        {"bounces at the bottom", true, {150, 450}, {150, 250}, 1600 + 96, 1600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setBounces(c.bounces);
        scroll->setContentOffset({0, c.from.y < c.to.y ? 0.0 : 1600.0});
        Touch t;
        t.locationInWindow = c.from;
        window->sendTouchesBegan({t});
        for (int i = 1; i <= 40; ++i) {
            t.locationInWindow = {c.from.x, c.from.y + (c.to.y - c.from.y) * i / 40};
            window->sendTouchesMoved({t});
        }
        EXPECT_DOUBLE_EQ(scroll->contentOffset().y, c.whileHeld);
        window->sendTouchesEnded({t});
        advance(5);
        EXPECT_DOUBLE_EQ(scroll->contentOffset().y, c.atRest);
        EXPECT_FALSE(scroll->isDecelerating());
    }
}

TEST_F(ScrollViewTest, AnimatedOffsetsInsetsAndVisibleRects) {
    scroll->setContentOffset({0, 500}, true);
    EXPECT_TRUE(scroll->isAnimatingScroll());
    advance(0.1);
    EXPECT_GT(scroll->contentOffset().y, 0);
    EXPECT_LT(scroll->contentOffset().y, 500);
    advance(0.3);
    EXPECT_EQ(scroll->contentOffset().y, 500);
    EXPECT_EQ(recorder->events, std::vector<std::string>{"didEndScrollingAnimation"});

    scroll->setContentInset({20, 0, 30, 0});
    EXPECT_EQ(scroll->minimumContentOffset(), Point(0, -20));
    EXPECT_EQ(scroll->maximumContentOffset(), Point(0, 1630));
    scroll->scrollRectToVisible(Rect(0, 1000, 10, 50), false);
    EXPECT_EQ(scroll->contentOffset().y, 650);
    scroll->scrollRectToVisible(Rect(0, 800, 10, 50), false);
    EXPECT_EQ(scroll->contentOffset().y, 650); // already in view
    scroll->scrollRectToVisible(Rect(0, 100, 10, 50), false);
    EXPECT_EQ(scroll->contentOffset().y, 100);
    // The content moves with the offset: a subview's place in the window.
    EXPECT_EQ(content->frameInWindow().y(), 0);
}

TEST_F(ScrollViewTest, PagingSnapsToWholePages) {
    scroll->setContentSize({1200, 400});
    scroll->setPagingEnabled(true);
    // A slow drag less than half a page goes back; more than half moves on.
    struct Case {
        double from, to;
        int steps;
        double page;
    };
    const Case cases[] = {{250, 150, 50, 0}, {250, 50, 50, 300}, {250, 200, 2, 600}};
    for (const Case& c : cases) {
        driver->drag({c.from, 300}, {c.to, 300}, c.steps);
        advance(1);
        EXPECT_EQ(scroll->contentOffset().x, c.page) << c.from << " -> " << c.to;
        EXPECT_FALSE(scroll->isDecelerating());
    }
}

TEST_F(ScrollViewTest, ZoomScalesTheZoomViewWithinLimits) {
    recorder->zoomView = content;
    content->setFrame(Rect(0, 0, 300, 400));
    scroll->setMinimumZoomScale(0.5);
    scroll->setMaximumZoomScale(3);
    struct Case {
        double asked, got;
    };
    for (Case c : {Case{2, 2}, Case{5, 3}, Case{0.1, 0.5}, Case{1, 1}}) {
        scroll->setZoomScale(c.asked);
        EXPECT_EQ(scroll->zoomScale(), c.got);
        EXPECT_EQ(content->frame(), Rect(0, 0, 300 * c.got, 400 * c.got));
        EXPECT_EQ(scroll->contentSize(), Size(300 * c.got, 400 * c.got));
    }
    EXPECT_EQ(recorder->events.back(), "didZoom");
}

} // namespace

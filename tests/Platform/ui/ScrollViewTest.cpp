/*
 * Drives a scroll view through touches, wheel notches and calls from code, and checks where the
 * content stands during and after each. The fixture's view is 300 by 400 with content 300 by 2000,
 * so vertical offsets run from 0 to 1600 until a test changes the sizes. A recorder set as the
 * delegate keeps the order of the reported phases and supplies the view to zoom. Simulated time
 * passes through advance(), so a test can look at a glide or a bounce midway and again at rest. In
 * several tables the cases build on each other: each starts from the offset or scale the one
 * before left.
 */
#include "ScrollView.h"
#include "Screen.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Phases go into events by name, while scroll steps are only counted, as their number depends on
// the frames a movement takes. End scales are kept as numbers so they can be compared with a
// tolerance. As long as zoomView is null the scroll view is told there is nothing to zoom.
class ScrollRecorder : public ScrollViewDelegate {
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
    // Notes whether the scroll view counted itself as zooming at the very moment of the report;
    // asking after the gesture would be too late.
    void scrollViewDidZoom(ScrollView& s) override {
        events.push_back("didZoom");
        zoomingSeen.push_back(s.isZooming());
    }
    void scrollViewWillBeginZooming(ScrollView&, View&) override { events.push_back("willBeginZooming"); }
    void scrollViewDidEndZooming(ScrollView&, View&, double scale) override { endScales.push_back(scale); }
    std::vector<bool> zoomingSeen;
    std::vector<double> endScales;
};

class ScrollViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        scroll = add(std::make_shared<ScrollView>(Rect(0, 100, 300, 400)));
        scroll->setContentSize({300, 2000});
        recorder = std::make_shared<ScrollRecorder>();
        scroll->setDelegate(recorder);
        content = std::make_shared<View>(Rect(0, 0, 300, 2000));
        scroll->addSubview(content);
    }
    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<ScrollRecorder> recorder;
    std::shared_ptr<View> content;
};

// The finger travels 300 points, of which 8 go to the slop, so the drag alone gives 292. An offset
// above that shows the deceleration added distance, and 1600 is the end of the content.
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
    // The offset is read in mid-flight, just before the touch; a full second under the finger must
    // not change it.
    const double moving = scroll->contentOffset().y;
    Touch t;
    t.locationInWindow = {150, 300};
    window->sendTouchesBegan({t});
    advance(1);
    EXPECT_EQ(scroll->contentOffset().y, moving);
    window->sendTouchesEnded({t});
}

// On its way after a flick or an animated scroll the content stands on
// whole pixels of the screen (a frame can then move what it drew).
TEST_F(ScrollViewTest, MovingContentStandsOnWholePixels) {
    const double scale = Screen::scale();
    // Scaled to pixels, the offset must be an integer; the small tolerance absorbs rounding in the
    // multiplication.
    const auto onWholePixels = [&] {
        const double y = scroll->contentOffset().y * scale;
        return std::fabs(y - std::round(y)) < 1e-9;
    };
    driver->drag({150, 450}, {150, 160}, 5);
    ASSERT_TRUE(scroll->isDecelerating());
    int steps = 0;
    // The limit of 600 frames, ten seconds, keeps the test from hanging if the content never came
    // to rest. The check on steps afterwards makes sure that enough frames were really looked at.
    for (; scroll->isDecelerating() && steps < 600; ++steps) {
        advance(1.0 / 60);
        EXPECT_TRUE(onWholePixels()) << "at " << scroll->contentOffset().y;
    }
    EXPECT_GT(steps, 10);
    // 333.3 is deliberately between pixels: positions on the way are rounded, but the final one
    // must be exactly what was asked for.
    scroll->setContentOffset({0, 333.3}, true);
    advance(0.1);
    EXPECT_TRUE(onWholePixels()) << "at " << scroll->contentOffset().y;
    advance(0.3);
    EXPECT_EQ(scroll->contentOffset().y, 333.3) << "the end is where it was sent";
}

// A wheel notch glides over the next frames, easing out, and ends exactly
// at its distance; a notch on the way adds to the distance left.
TEST_F(ScrollViewTest, WheelNotchesGlideOverFramesAndAddUp) {
    scroll->setContentOffset({0, 100});
    scroll->scrollByWheel({0, 40});
    EXPECT_TRUE(scroll->isWheelScrolling());
    // A wheel glide is a state of its own, apart from an animated offset, and reports no phases:
    // the recorder must still be empty at the end of the test.
    EXPECT_FALSE(scroll->isAnimatingScroll());
    std::vector<double> seen;
    for (int i = 0; i < 60 && scroll->isWheelScrolling(); ++i) {
        advance(1.0 / 60);
        seen.push_back(scroll->contentOffset().y);
    }
    EXPECT_FALSE(scroll->isWheelScrolling());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 140);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // At least four frames strictly between start and end rule out a jump, and the sorted check
    // rules out stepping back.
    EXPECT_GE(std::count_if(seen.begin(), seen.end(), [](double y) { return y > 100 && y < 140; }), 4);

    // Twenty notches a second: each frame moves, and the glide ends at the
    // sum.
    double last = scroll->contentOffset().y;
    // Three frames of 1/60 s per notch make the twenty a second. Each notch arrives while the last
    // glide may still be running, and its 40 points must neither be lost nor stall a frame: 140 +
    // 3 * 40 = 260.
    for (int notch = 0; notch < 3; ++notch) {
        scroll->scrollByWheel({0, 40});
        for (int frame = 0; frame < 3; ++frame) {
            advance(1.0 / 60);
            EXPECT_GT(scroll->contentOffset().y, last);
            last = scroll->contentOffset().y;
        }
    }
    advance(2 * ScrollView::kWheelDuration);
    EXPECT_EQ(scroll->contentOffset().y, 260);
    // Back the other way on the way: still the sum.
    scroll->scrollByWheel({0, 40});
    advance(1.0 / 60);
    // The reversal is added to the distance left, not to the place reached: 260 + 40 - 80 = 220,
    // however far the first notch had got.
    scroll->scrollByWheel({0, -80});
    advance(2 * ScrollView::kWheelDuration);
    EXPECT_EQ(scroll->contentOffset().y, 220);
    EXPECT_TRUE(recorder->events.empty());
}

// At an end of the content the glide stops at the edge, never past it.
TEST_F(ScrollViewTest, WheelGlidesStopAtTheEdges) {
    struct Case {
        const char* name;
        double from;
        std::vector<double> notches;
        double end;
    };
    // The target is held to the range: 1580 + 40 would be 1620 and three notches from 1500 would
    // be 1740, yet both end at 1600; 20 - 40 ends at 0.
    const Case cases[] = {
        {"the bottom", 1580, {40}, 1600},
        {"the top", 20, {-40}, 0},
        {"the bottom, notches on the way", 1500, {80, 80, 80}, 1600},
        {"already at the bottom", 1600, {40}, 1600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setContentOffset({0, c.from});
        for (double notch : c.notches) {
            scroll->scrollByWheel({0, notch});
            advance(1.0 / 60);
            EXPECT_GE(scroll->contentOffset().y, 0);
            EXPECT_LE(scroll->contentOffset().y, 1600);
        }
        // Twenty more frames let the glide finish, with the range checked on each of them so that
        // a brief overshoot would show as well.
        for (int i = 0; i < 20; ++i) {
            advance(1.0 / 60);
            EXPECT_GE(scroll->contentOffset().y, 0);
            EXPECT_LE(scroll->contentOffset().y, 1600);
        }
        EXPECT_EQ(scroll->contentOffset().y, c.end);
        EXPECT_FALSE(scroll->isWheelScrolling());
    }
}

// A touch or a scroll from the code stops the wheel's glide where it is.
TEST_F(ScrollViewTest, ATouchOrASetOffsetStopsTheWheelGlide) {
    scroll->setContentOffset({0, 100});
    scroll->scrollByWheel({0, 120});
    // Two frames into a glide from 100 to 220, so the content is caught strictly between the two.
    advance(2.0 / 60);
    const double touched = scroll->contentOffset().y;
    ASSERT_GT(touched, 100);
    ASSERT_LT(touched, 220);
    Touch t;
    t.locationInWindow = {150, 300};
    window->sendTouchesBegan({t});
    EXPECT_FALSE(scroll->isWheelScrolling());
    advance(0.5);
    EXPECT_EQ(scroll->contentOffset().y, touched);
    window->sendTouchesEnded({t});

    scroll->scrollByWheel({0, 120});
    advance(2.0 / 60);
    scroll->setContentOffset({0, 700});
    EXPECT_FALSE(scroll->isWheelScrolling());
    advance(0.5);
    EXPECT_EQ(scroll->contentOffset().y, 700);

    // This glide sets out from 700 towards 820. The animated scroll has to replace it: were the
    // rest of the wheel's distance still added, the content would not end at 300.
    scroll->scrollByWheel({0, 120});
    advance(2.0 / 60);
    scroll->setContentOffset({0, 300}, true);
    advance(0.5);
    EXPECT_EQ(scroll->contentOffset().y, 300);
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
        // The direction of the drag picks the edge to start from: a finger moving down pulls at
        // the top (0), one moving up at the bottom (1600). No part of the drag then goes into
        // ordinary scrolling.
        scroll->setContentOffset({0, c.from.y < c.to.y ? 0.0 : 1600.0});
        Touch t;
        t.locationInWindow = c.from;
        window->sendTouchesBegan({t});
        for (int i = 1; i <= 40; ++i) {
            t.locationInWindow = {c.from.x, c.from.y + (c.to.y - c.from.y) * i / 40};
            window->sendTouchesMoved({t});
        }
        // The moves are 5 points each, so the slop is passed on the second one and taken off the
        // total once: (200 - 8) / 2 = 96 past the edge with bounces, nothing without.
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

    // The insets widen the range at both ends: 20 above the top gives -20, and 30 below the bottom
    // gives 1600 + 30 = 1630.
    scroll->setContentInset({20, 0, 30, 0});
    EXPECT_EQ(scroll->minimumContentOffset(), Point(0, -20));
    EXPECT_EQ(scroll->maximumContentOffset(), Point(0, 1630));
    // The content moves only as far as needed. From 500 the view shows 500 to 900, so the
    // rectangle's lower edge at 1050 is brought to the view's lower edge: 1050 - 400 = 650. A
    // rectangle above the view is brought to its upper edge instead, which gives 100 further down.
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
    // Four pages of 300, and no room vertically. Each drag starts from the page the last one
    // reached.
    scroll->setContentSize({1200, 400});
    scroll->setPagingEnabled(true);
    // A slow drag less than half a page goes back; more than half moves on.
    struct Case {
        double from, to;
        int steps;
        double page;
    };
    // After the slop, 100 points give 92, under half a page (150), so the content goes back to 0;
    // 200 give 192 and it moves on to 300. The last drag covers only 42 points, but in two steps:
    // its speed carries it to the next page, 600.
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
    // Every size is reckoned from the unscaled 300 by 400, not from the previous case: 3 after 2
    // gives a width of 900, not 1800. Requests outside 0.5 to 3 end at the nearer limit.
    for (Case c : {Case{2, 2}, Case{5, 3}, Case{0.1, 0.5}, Case{1, 1}}) {
        scroll->setZoomScale(c.asked);
        EXPECT_EQ(scroll->zoomScale(), c.got);
        EXPECT_EQ(content->frame(), Rect(0, 0, 300 * c.got, 400 * c.got));
        EXPECT_EQ(scroll->contentSize(), Size(300 * c.got, 400 * c.got));
    }
    EXPECT_EQ(recorder->events.back(), "didZoom");
}

TEST_F(ScrollViewTest, APinchZoomsAboutTheFingersWithinLimits) {
    recorder->zoomView = content;
    content->setFrame(Rect(0, 0, 300, 400));
    scroll->setContentSize({300, 400});
    // Without room between the limits there is no pinch.
    EXPECT_EQ(scroll->pinchGestureRecognizer(), nullptr);
    driver->pinch({200, 300}, 100, 200);
    EXPECT_EQ(scroll->zoomScale(), 1);

    scroll->setMaximumZoomScale(3);
    ASSERT_NE(scroll->pinchGestureRecognizer(), nullptr);
    struct Case {
        double from, to; // finger distances
        double scale;
        Point offset;
    };
    // The fingers stay at (200, 200) of the scroll view: the content point
    // under them stays there, as far as the offset range allows.
    const Case cases[] = {{100, 200, 2, {200, 200}}, {100, 500, 3, {400, 400}}, {200, 20, 1, {0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        recorder->events.clear();
        recorder->zoomingSeen.clear();
        driver->pinch({200, 300}, c.from, c.to);
        EXPECT_NEAR(scroll->zoomScale(), c.scale, 1e-9);
        EXPECT_NEAR(scroll->contentOffset().x, c.offset.x, 1e-6);
        EXPECT_NEAR(scroll->contentOffset().y, c.offset.y, 1e-6);
        EXPECT_NEAR(content->frame().width(), 300 * c.scale, 1e-6);
        EXPECT_NEAR(scroll->contentSize().height, 400 * c.scale, 1e-6);
        ASSERT_FALSE(recorder->events.empty());
        EXPECT_EQ(recorder->events.front(), "willBeginZooming");
        // Each didZoom during a pinch must find isZooming() true; only after the end is it false.
        EXPECT_EQ(std::count(recorder->zoomingSeen.begin(), recorder->zoomingSeen.end(), false), 0);
        ASSERT_FALSE(recorder->endScales.empty());
        EXPECT_NEAR(recorder->endScales.back(), c.scale, 1e-9);
        EXPECT_FALSE(scroll->isZooming());
    }
    // endScales is not cleared between the cases, so three entries mean exactly one end for each
    // pinch.
    EXPECT_EQ(recorder->endScales.size(), 3u);

    // No view to zoom: the pinch does not begin.
    recorder->zoomView = nullptr;
    driver->pinch({200, 300}, 100, 200);
    EXPECT_EQ(recorder->endScales.size(), 3u);
    // Equal limits take the recogniser away.
    scroll->setMaximumZoomScale(1);
    EXPECT_EQ(scroll->pinchGestureRecognizer(), nullptr);
}

// The enclosing view is a pager of three 300-point pages that moves only sideways; the inner view
// fills the middle page and at first moves only up and down.
TEST_F(ScrollViewTest, ADragTheInnerViewCannotTakeMovesTheEnclosingOne) {
    scroll->setContentSize({900, 400});
    scroll->setPagingEnabled(true);
    auto inner = std::make_shared<ScrollView>(Rect(300, 0, 300, 400));
    inner->setContentSize({300, 1000});
    scroll->addSubview(inner);
    scroll->setContentOffset({300, 0});
    // Along the inner view's own axis it scrolls itself.
    driver->drag({150, 400}, {150, 200}, 20);
    advance(2);
    EXPECT_GT(inner->contentOffset().y, 0);
    EXPECT_EQ(scroll->contentOffset().x, 300);

    struct Step {
        const char* name;
        Size innerContent;
        double innerX; // the inner view's place in the pager
        double from, to;
        double innerOffset, pagerOffset; // after the drag
    };
    // The steps run on from each other. The first turns the pager from 300 to 600, so the inner
    // view is then placed at 600 to stay under the finger. With content 600 wide it can scroll to
    // 600 - 300 = 300 and back to 0. In the last step it already stands at 0 and cannot follow, so
    // the 192 points go to the pager and turn it back to 300.
    const Step steps[] = {
        {"across a view that fits: the pager turns", {300, 1000}, 300, 250, 50, 0, 600},
        {"a wide view scrolls itself", {600, 400}, 600, 250, 50, 300, 600},
        {"and back", {600, 400}, 600, 50, 250, 0, 600},
        {"pushed against its edge: the pager turns", {600, 400}, 600, 50, 250, 0, 300},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        inner->setContentSize(step.innerContent);
        inner->setFrame(Rect(step.innerX, 0, 300, 400));
        driver->drag({step.from, 300}, {step.to, 300}, 20);
        advance(1);
        EXPECT_EQ(inner->contentOffset().x, step.innerOffset);
        EXPECT_EQ(scroll->contentOffset().x, step.pagerOffset);
    }
}

} // namespace

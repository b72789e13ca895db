/*
 * Checks three small indicators: a page control stepped by taps, a spinner turned by the clock and
 * a progress bar filled by its value. Each test puts one view in the window, changes it through
 * touches, time or setters, then compares its state and often the pixels of a snapshot. Several
 * steps build on the state left by the one before, so their order matters.
 */
#include "ActivityIndicatorView.h"
#include "PageControl.h"
#include "PixelProbe.h"
#include "ProgressView.h"
#include "UiTest.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class IndicatorTest : public UiTest {};

} // namespace

TEST_F(IndicatorTest, PageControlTapsStepOnePageTowardsTheTouch) {
    auto pages = add(std::make_shared<PageControl>(Rect(0, 400, 375, 37)));
    pages->setNumberOfPages(4);
    pages->setCurrentPage(1);
    int changes = 0;
    pages->addTarget(ControlEvent::ValueChanged, [&](Control&) { ++changes; });

    // Each row holds the state after its tap, starting from page 1 with no changes. `changes` is a
    // running total: it stands still in the third and last rows, where the page does not move.
    struct Step {
        double x;
        int page;
        int changes;
    };
    // Right of the current dot, then left, then on it, then past the end.
    for (Step s : std::vector<Step>{{300, 2, 1}, {20, 1, 2}, {0, 1, 2}, {370, 2, 3}, {370, 3, 4}, {370, 3, 4}}) {
        // An x of 0 stands for the middle of the current dot, which moves with the page and so is
        // worked out at each step.
        double x = s.x == 0 ? pages->frameInWindow().minX() + pages->dotRect(pages->currentPage()).midX() : s.x;
        driver->tapAt(Point(x, 418));
        EXPECT_EQ(pages->currentPage(), s.page) << "tap at " << x;
        EXPECT_EQ(changes, s.changes) << "tap at " << x;
    }
    // Pages count from 0 inside and from 1 in the text, so page 3 reads as 4.
    EXPECT_EQ(pages->visibleText(), "page 4 of 4");
    pages->setNumberOfPages(2);
    // Page 3 no longer exists among two pages, so the current page drops to the last one, 1.
    EXPECT_EQ(pages->currentPage(), 1);
}

TEST_F(IndicatorTest, PageControlDrawsItsDotsAndHidesForASinglePage) {
    auto pages = add(std::make_shared<PageControl>(Rect(0, 400, 375, 37)));
    pages->setNumberOfPages(3);
    pages->setCurrentPage(2);
    pages->setCurrentPageIndicatorTintColor(Color::fromRgb(0xE53935));
    pages->setPageIndicatorTintColor(Color::fromRgb(0x43A047));
    PixelProbe probe(window->snapshot(2));
    Point origin = pages->frameInWindow().origin;
    EXPECT_TRUE(PixelProbe::near(probe.at(origin + pages->dotRect(2).center()), Color::fromRgb(0xE53935)));
    EXPECT_TRUE(PixelProbe::near(probe.at(origin + pages->dotRect(0).center()), Color::fromRgb(0x43A047)));

    pages->setNumberOfPages(1);
    pages->setHidesForSinglePage(true);
    PixelProbe hidden(window->snapshot(2));
    EXPECT_TRUE(hidden.inkBounds(pages->frameInWindow(), Color::clearColor()).isEmpty());
    // Hidden for a single page, the control must not catch touches either.
    EXPECT_NE(driver->viewAt(Point(187, 418)).get(), pages.get());
}

TEST_F(IndicatorTest, ActivityIndicatorTurnsOnTheClockWhileAnimating) {
    // The frame is given no size. The spinner takes 20 x 20 by itself.
    auto spinner = add(std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray, Rect(100, 100, 0, 0)));
    EXPECT_EQ(spinner->frame().size, Size(20, 20));
    EXPECT_TRUE(spinner->isHidden()); // stopped, and hides when stopped
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_EQ(spinner->phase(), 0);
    // The extra 0.001 s carries the clock safely over the third step, even if the product rounds
    // low.
    advance(ActivityIndicatorView::kStepInterval * 3 + 0.001);
    EXPECT_EQ(spinner->phase(), 3);
    // Twelve steps make one turn, so 3 + 12 comes back to 3.
    advance(ActivityIndicatorView::kStepInterval * 12);
    EXPECT_EQ(spinner->phase(), 3); // once round
    PixelProbe probe(window->snapshot(2));
    EXPECT_FALSE(probe.inkBounds(spinner->frameInWindow(), Color::clearColor()).isEmpty());

    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    advance(1);
    EXPECT_EQ(spinner->phase(), 3);
    // Takes effect at once on a spinner already stopped: it shows again but does not turn.
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_FALSE(spinner->isAnimating());
}

TEST_F(IndicatorTest, ProgressViewFillsFromTheLeftByItsProgress) {
    auto bar = add(std::make_shared<ProgressView>(Rect(20, 500, 200, 0)));
    // A height of 0 becomes 2, while the height of 10 set below is kept.
    EXPECT_EQ(bar->frame().height(), 2);
    bar->setFrame(Rect(20, 500, 200, 10));
    bar->setProgressTintColor(Color::fromRgb(0xFB8C00));
    bar->setTrackTintColor(Color::fromRgb(0x3949AB));
    struct Case {
        double set, expected;
    };
    // Values outside 0 to 1 are pulled to the nearer end. The row with 0.5 must stay last, as the
    // text and pixel checks rely on it.
    for (Case c : std::vector<Case>{{0.25, 0.25}, {-1, 0}, {7, 1}, {0.5, 0.5}}) {
        bar->setProgress(c.set);
        EXPECT_DOUBLE_EQ(bar->progress(), c.expected);
    }
    EXPECT_EQ(bar->visibleText(), "50%");
    PixelProbe probe(window->snapshot(2));
    // Half of 200 points from x 20 puts the fill's end at x 120, so 70 lies in the fill and 170 in
    // the track.
    EXPECT_TRUE(PixelProbe::near(probe.at(Point(70, 505)), Color::fromRgb(0xFB8C00)));
    EXPECT_TRUE(PixelProbe::near(probe.at(Point(170, 505)), Color::fromRgb(0x3949AB)));
}

/*
 * Drives a scroll view with a refresh header above its content and a load-more footer below it,
 * and counts how often each calls back. The header is worked by touches or started in code; the
 * footer reacts to the content offset reaching the end of the content. Once started, a control
 * stays in Refreshing and starts nothing new until the test ends it, as the owner of the data
 * would. Moving the clock lets the scroll view settle, and a layout pass puts the controls in
 * their new places.
 */
#include "LoadMoreControl.h"
#include "RefreshControl.h"
#include "ScrollView.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <memory>

using namespace platform;

namespace {

class RefreshControlTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        scroll = add(std::make_shared<ScrollView>(Rect(0, 0, 375, 600)));
        // With 600 points visible, the end of the content comes into view at an offset of 2000 -
        // 600 = 1400, the mark the footer tests work around.
        scroll->setContentSize({375, 2000});
        header = std::make_shared<RefreshControl>([this] { ++refreshes; });
        header->setTitle(RefreshState::Idle, "Pull to refresh");
        header->setTitle(RefreshState::Pulling, "Release to refresh");
        header->setTitle(RefreshState::Refreshing, "Loading");
        scroll->setRefreshHeader(header);
        footer = std::make_shared<LoadMoreControl>([this] { ++loads; });
        footer->setTitle(RefreshState::NoMoreData, "No more");
        scroll->setRefreshFooter(footer);
        driver->layout();
    }
    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<RefreshControl> header;
    std::shared_ptr<LoadMoreControl> footer;
    int refreshes = 0, loads = 0;
};

TEST_F(RefreshControlTest, PullingPastTheThresholdRefreshesOnceAndHoldsTheRoomOpen) {
    // Not far enough first: nothing happens and the content goes back.
    driver->drag({200, 100}, {200, 180}, 20);
    EXPECT_EQ(header->state(), RefreshState::Idle);
    advance(2);
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(scroll->contentOffset().y, 0);

    // Far enough: Pulling while held, then Refreshing once on release.
    Touch t;
    t.locationInWindow = {200, 100};
    // The touches are sent by hand because the Pulling state exists only while the finger is down,
    // and it is checked between the last move and the release.
    window->sendTouchesBegan({t});
    for (double y = 110; y <= 300; y += 10) {
        t.locationInWindow = {200, y};
        window->sendTouchesMoved({t});
    }
    EXPECT_EQ(header->state(), RefreshState::Pulling);
    EXPECT_EQ(header->titleLabel()->text(), "Release to refresh");
    window->sendTouchesEnded({t});
    EXPECT_EQ(header->state(), RefreshState::Refreshing);
    EXPECT_EQ(refreshes, 1);
    advance(3);
    // The content comes to rest below the header, not at 0, so the header stays in view for as
    // long as the refresh lasts.
    EXPECT_EQ(scroll->contentOffset().y, -RefreshControlBase::kDefaultHeight);
    EXPECT_EQ(header->titleLabel()->text(), "Loading");
    // Pulling again while refreshing starts nothing new.
    driver->drag({200, 100}, {200, 400}, 20);
    advance(3);
    EXPECT_EQ(refreshes, 1);

    header->endRefreshing();
    advance(1);
    EXPECT_EQ(header->state(), RefreshState::Idle);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    // The room above the content is closed again; otherwise the user could still rest at a
    // negative offset.
    EXPECT_EQ(scroll->minimumContentOffset().y, 0);
}

TEST_F(RefreshControlTest, ReachingTheEndLoadsMoreOnceUntilEnded) {
    // The footer's room lies below the content.
    EXPECT_EQ(scroll->maximumContentOffset().y, 2000 + RefreshControlBase::kDefaultHeight - 600);
    scroll->setContentOffset({0, 1300});
    EXPECT_EQ(loads, 0);
    scroll->setContentOffset({0, 1400}); // the end of the content shows
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(footer->state(), RefreshState::Refreshing);
    // Moves away from the end and back past it while still loading, which must not load again.
    scroll->setContentOffset({0, 1380});
    scroll->setContentOffset({0, 1454});
    EXPECT_EQ(loads, 1);

    // More content arrives; the end is further away now.
    scroll->setContentSize({375, 3000});
    footer->endRefreshing();
    scroll->setContentOffset({0, 1500});
    EXPECT_EQ(loads, 1);
    driver->layout();
    EXPECT_EQ(footer->frame().y(), 3000);

    // Flinging to the end by finger loads again; no more data stops it.
    scroll->setContentOffset({0, 2300});
    // A drag of 400 points from 2300 goes well past the mark at 2400.
    driver->drag({200, 500}, {200, 100}, 4);
    advance(5);
    EXPECT_EQ(loads, 2);
    footer->endRefreshingWithNoMoreData();
    EXPECT_EQ(footer->titleLabel()->text(), "No more");
    scroll->setContentOffset({0, 2000});
    scroll->setContentOffset({0, 2454});
    EXPECT_EQ(loads, 2);
    footer->resetNoMoreData();
    // The offset is already past 2400 and even moves back by a point, yet this loads: after the
    // reset any scroll at the end is enough, without leaving it first.
    scroll->setContentOffset({0, 2453});
    EXPECT_EQ(loads, 3);
}

TEST_F(RefreshControlTest, BeginRefreshingInCodeShowsTheHeader) {
    header->beginRefreshing();
    // The second call comes while the first refresh is running and is ignored.
    header->beginRefreshing();
    EXPECT_EQ(refreshes, 1);
    advance(1);
    EXPECT_EQ(scroll->contentOffset().y, -RefreshControlBase::kDefaultHeight);
    driver->layout();
    // The header lies above the content and the offset is minus its height, so the two cancel out
    // and it starts at the top of the window.
    EXPECT_EQ(header->frameInWindow().y(), 0);
}

TEST_F(RefreshControlTest, HiddenControlsStartNothing) {
    header->setHidden(true);
    footer->setHidden(true);
    driver->drag({200, 100}, {200, 400}, 30);
    advance(2);
    scroll->setContentOffset(scroll->maximumContentOffset());
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(header->state(), RefreshState::Idle);
    EXPECT_EQ(footer->state(), RefreshState::Idle);

    // Shown again they work as before.
    header->setHidden(false);
    footer->setHidden(false);
    // Back to the top first, because a downward drag pulls the header out only from there.
    scroll->setContentOffset({0, 0});
    driver->drag({200, 100}, {200, 400}, 30);
    EXPECT_EQ(refreshes, 1);
    advance(2);
    scroll->setContentOffset(scroll->maximumContentOffset());
    EXPECT_EQ(loads, 1);
}

} // namespace

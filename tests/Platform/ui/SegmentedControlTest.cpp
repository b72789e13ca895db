/*
 * Taps and edits a segmented control and checks which segment is selected and how often
 * ValueChanged is sent. The fixture counts that event, which separates a user's taps from changes
 * made in code. The control is 300 wide with three titles, so each segment takes 100 points.
 */
#include "PixelProbe.h"
#include "SegmentedControl.h"
#include "UiTest.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class SegmentedTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        control = add(std::make_shared<SegmentedControl>(std::vector<std::string>{"All", "Friends", "Groups"},
                                                          Rect(30, 200, 300, 32)));
        control->addTarget(ControlEvent::ValueChanged, [this](Control&) { ++changes; });
    }
    // segmentRect() is in the control's own coordinates, while the taps need a point in the
    // window, hence the conversion.
    Point segmentCenter(int i) const { return control->convertPointTo(control->segmentRect(i).center(), nullptr); }

    std::shared_ptr<SegmentedControl> control;
    int changes = 0;
};

} // namespace

TEST_F(SegmentedTest, ATapOnAnotherSegmentSelectsItAndReportsOnce) {
    EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    EXPECT_EQ(control->segmentRect(1), Rect(100, 0, 100, 32));
    driver->tapAt(segmentCenter(2));
    EXPECT_EQ(control->selectedSegmentIndex(), 2);
    EXPECT_EQ(changes, 1);
    driver->tapAt(segmentCenter(2)); // already selected
    EXPECT_EQ(changes, 1);
    driver->tapAt(segmentCenter(0));
    EXPECT_EQ(control->selectedSegmentIndex(), 0);
    EXPECT_EQ(changes, 2);
    // A selection made from code is not reported.
    control->setSelectedSegmentIndex(1);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(control->visibleText(), "All | Friends | Groups");
}

// The same segment tapped twice counts twice here, as no selection is kept that would make the
// second tap a repeat.
TEST_F(SegmentedTest, AMomentaryControlReportsEveryTapAndKeepsNoSelection) {
    control->setMomentary(true);
    driver->tapAt(segmentCenter(1));
    driver->tapAt(segmentCenter(1));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(control->lastTappedSegment(), 1);
    EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::kNoSegment);
}

TEST_F(SegmentedTest, TheSelectionFollowsItsSegmentThroughInsertsAndRemovals) {
    struct Case {
        const char* what;
        std::function<void()> edit;
        int expected;
    };
    // B at index 1 is selected before every edit. An insert at 9, past the end, lands after it and
    // leaves it at 1. Selecting 7, which does not exist, clears the selection instead of keeping
    // the old one.
    std::vector<Case> cases = {
        {"insert before", [&] { control->insertSegment("New", 0); }, 2},
        {"insert after", [&] { control->insertSegment("Last", 9); }, 1},
        {"remove before", [&] { control->removeSegment(0); }, 0},
        {"remove it", [&] { control->removeSegment(1); }, SegmentedControl::kNoSegment},
        {"out of range", [&] { control->setSelectedSegmentIndex(7); }, SegmentedControl::kNoSegment},
    };
    for (const auto& c : cases) {
        control->removeAllSegments();
        for (const char* t : {"A", "B", "C"}) control->insertSegment(t, control->numberOfSegments());
        control->setSelectedSegmentIndex(1);
        c.edit();
        EXPECT_EQ(control->selectedSegmentIndex(), c.expected) << c.what;
    }
    EXPECT_EQ(changes, 0);
}

TEST_F(SegmentedTest, TheSelectedSegmentIsFilledWithTheTint) {
    control->setTintColor(Color::fromRgb(0x8E24AA));
    control->setSelectedSegmentIndex(1);
    PixelProbe probe(window->snapshot(2));
    // The middle segment spans x 130 to 230 in the window. The probe sits 5 points in and 4 down,
    // near its corner, to stay off the title; (70, 204) lies in the unselected first segment.
    EXPECT_TRUE(PixelProbe::near(probe.at(Point(135, 204)), Color::fromRgb(0x8E24AA)));
    EXPECT_FALSE(PixelProbe::near(probe.at(Point(70, 204)), Color::fromRgb(0x8E24AA)));
}

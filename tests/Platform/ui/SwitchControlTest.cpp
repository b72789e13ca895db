/*
 * Drives an on/off control by taps and drags, by direct calls to setOn and by an advancing clock,
 * and reads its look back from window snapshots. The fixture counts ValueChanged events, which
 * lets a test tell a person's tap from a change made in code.
 */
#include "PixelProbe.h"
#include "Switch.h"
#include "UiTest.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class SwitchTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The rect gives a zero size, yet the first test expects kWidth by kHeight: the control
        // brings its own size and takes just the origin from here.
        toggle = add(std::make_shared<Switch>(Rect(100, 200, 0, 0)));
        toggle->addTarget(ControlEvent::ValueChanged, [this](Control&) { ++changes; });
    }
    std::shared_ptr<Switch> toggle;
    int changes = 0;
};

} // namespace

TEST_F(SwitchTest, ATapFlipsItAndSendsValueChangedOnce) {
    EXPECT_EQ(toggle->frame(), Rect(100, 200, Switch::kWidth, Switch::kHeight));
    ASSERT_TRUE(driver->tap(toggle));
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(driver->tap(toggle));
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(changes, 2);
}

TEST_F(SwitchTest, NoChangeWithoutATapInside) {
    toggle->setOn(true);
    EXPECT_EQ(changes, 0); // setting it is not a person's choice
    // Lifted far away: no flip.
    driver->drag(Point(120, 215), Point(300, 600));
    EXPECT_TRUE(toggle->isOn());
    toggle->setEnabled(false);
    driver->tap(toggle);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(changes, 0);
}

TEST_F(SwitchTest, TheThumbSlidesOnTheClockWhenAnimated) {
    toggle->setOn(true, true);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(toggle->thumbPosition(), 0);
    advance(Switch::kAnimationDuration / 2);
    EXPECT_GT(toggle->thumbPosition(), 0.3);
    EXPECT_LT(toggle->thumbPosition(), 1);
    // Half a duration has already passed, so the total is now one and a half; the thumb must stop
    // at exactly 1 and not overshoot.
    advance(Switch::kAnimationDuration);
    EXPECT_EQ(toggle->thumbPosition(), 1);
    EXPECT_FALSE(toggle->isAnimating());
    // Turned back halfway: it heads back from where it is.
    toggle->setOn(false, true);
    advance(0.05);
    toggle->setOn(true, true);
    advance(Switch::kAnimationDuration * 2);
    EXPECT_EQ(toggle->thumbPosition(), 1);
}

TEST_F(SwitchTest, OnItShowsTheOnTintWithTheThumbRight) {
    toggle->setOnTintColor(Color::fromRgb(0xFF3B30));
    // Taken with the tint already set but the switch still off, so the last colour check shows
    // that the tint depends on being on.
    PixelProbe off(window->snapshot(2));
    toggle->setOn(true);
    PixelProbe on(window->snapshot(2));
    Point leftOfTrack(104 + 4, 215), rightOfTrack(100 + 44, 215);
    EXPECT_TRUE(PixelProbe::near(on.at(leftOfTrack), Color::fromRgb(0xFF3B30))) << PixelProbe::describe(on.at(leftOfTrack));
    EXPECT_TRUE(PixelProbe::near(on.at(rightOfTrack), Color::whiteColor())); // the thumb
    EXPECT_FALSE(PixelProbe::near(off.at(leftOfTrack), Color::fromRgb(0xFF3B30)));
    EXPECT_EQ(toggle->visibleText(), "1");
}

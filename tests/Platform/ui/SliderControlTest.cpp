#include "Slider.h"
#include "UiTest.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class SliderTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        slider = add(std::make_shared<Slider>(Rect(20, 300, 228, 34)));
        slider->setMinimumValue(0);
        slider->setMaximumValue(200);
        slider->addTarget(ControlEvent::ValueChanged, [this](Control&) {
            ++changes;
            seen.push_back(slider->value());
        });
    }
    // The thumb's centre in the window.
    Point thumbCenter() const { return slider->convertPointTo(slider->thumbRect().center(), nullptr); }

    std::shared_ptr<Slider> slider;
    int changes = 0;
    std::vector<double> seen;
};

} // namespace

TEST_F(SliderTest, DraggingTheThumbMovesTheValueAlongTheTrack) {
    // The track is the width less one thumb: 200 points for 0...200.
    ASSERT_EQ(slider->trackRect().width(), 200);
    Point from = thumbCenter();
    driver->drag(from, Point(from.x + 50, from.y + 12), 5);
    EXPECT_DOUBLE_EQ(slider->value(), 50);
    EXPECT_EQ(changes, 5);
    EXPECT_DOUBLE_EQ(seen.back(), 50);
    // Past the end it stops at the maximum.
    driver->drag(thumbCenter(), Point(600, 310), 2);
    EXPECT_DOUBLE_EQ(slider->value(), 200);
}

TEST_F(SliderTest, ANonContinuousSliderReportsOnceWhenTheTouchLifts) {
    slider->setContinuous(false);
    slider->setValue(100);
    Point from = thumbCenter();
    driver->drag(from, Point(from.x - 30, from.y), 6);
    EXPECT_DOUBLE_EQ(slider->value(), 70);
    EXPECT_EQ(changes, 1);
    // There and back again in one touch: nothing changed, nothing sent.
    from = thumbCenter();
    auto touch = [](Point p) {
        Touch t;
        t.locationInWindow = t.previousLocationInWindow = p;
        return t;
    };
    window->sendTouchesBegan({touch(from)});
    window->sendTouchesMoved({touch(Point(from.x + 40, from.y))});
    EXPECT_DOUBLE_EQ(slider->value(), 110);
    window->sendTouchesMoved({touch(from)});
    window->sendTouchesEnded({touch(from)});
    EXPECT_DOUBLE_EQ(slider->value(), 70);
    EXPECT_EQ(changes, 1);
}

TEST_F(SliderTest, TouchesAwayFromTheThumbAndSetValueChangeNothing) {
    slider->setValue(-5);
    EXPECT_EQ(slider->value(), 0);
    slider->setValue(150);
    EXPECT_EQ(changes, 0);
    // A tap and a drag starting on the far end of the track.
    Point farEnd = slider->convertPointTo(Point(slider->trackRect().minX(), 17), nullptr);
    driver->tapAt(farEnd);
    driver->drag(farEnd, Point(farEnd.x + 60, farEnd.y));
    EXPECT_EQ(slider->value(), 150);
    EXPECT_EQ(changes, 0);
    // A smaller range pulls the value in.
    slider->setMaximumValue(100);
    EXPECT_EQ(slider->value(), 100);
}

// The pop-over bubble: where its body stands for each arrow direction, the
// arrow drawn up to the point it shows from, its content clipped to the
// body, and showing and dismissing.

#include "PixelProbe.h"
#include "PopoverView.h"
#include "UiTest.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// The window is painted white because the pixel checks below take white to mean that no bubble is
// drawn at that spot.
class PopoverViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window->setBackgroundColor(Color::whiteColor());
    }
    // Leaves room for the bubble on all four sides: with a 120 by 60 body the cases below reach
    // from x 59.5 to 315.5 and from y 232 to 368.
    static constexpr Point kPoint{187.5, 300};
};

TEST_F(PopoverViewTest, TheArrowTipIsThePointAndTheBodyLiesBehindIt) {
    struct Case {
        PopoverArrowDirection direction;
        Point bodyOrigin; // relative to the point
        Point inward;     // one step from the tip towards the body
    };
    // Named after the way the arrow points, while the vector leads the opposite way, from the tip
    // into the body. y grows downwards, so an arrow pointing up has its body at +y.
    const Point up{0, 1}, down{0, -1}, left{1, 0}, right{-1, 0};
    // The origins follow from an arrow 8 points long and a body of 120 by 60. Up centres the body,
    // so x is -120 / 2 = -60; UpLeft puts the tip 20 points from the body's left edge, UpRight 20
    // from its right edge, 20 - 120 = -100. Down and Right must clear the whole body as well as
    // the arrow: -(60 + 8) = -68 and -(120 + 8) = -128.
    const std::vector<Case> cases = {
        {PopoverArrowDirection::UpLeft, {-20, 8}, up},         {PopoverArrowDirection::Up, {-60, 8}, up},
        {PopoverArrowDirection::UpRight, {-100, 8}, up},       {PopoverArrowDirection::RightUp, {-128, -20}, right},
        {PopoverArrowDirection::Right, {-128, -30}, right},    {PopoverArrowDirection::RightDown, {-128, -40}, right},
        {PopoverArrowDirection::DownRight, {-100, -68}, down}, {PopoverArrowDirection::Down, {-60, -68}, down},
        {PopoverArrowDirection::DownLeft, {-20, -68}, down},   {PopoverArrowDirection::LeftDown, {8, -40}, left},
        {PopoverArrowDirection::Left, {8, -30}, left},         {PopoverArrowDirection::LeftUp, {8, -20}, left},
    };
    const Color red = Color::redColor();
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        auto bubble = PopoverView::make(kPoint, 120, 60, static_cast<int>(c.direction));
        EXPECT_EQ(bubble->arrowDirection(), c.direction);
        bubble->setBubbleColor(red);
        bubble->showInView(window);
        // The fade has to be over before the snapshot, or the red would still be mixed with the
        // white behind it.
        advance(PopoverView::kFadeDuration);
        EXPECT_EQ(bubble->convertPointTo(bubble->arrowTipInBounds(), nullptr), kPoint);
        const Rect body = bubble->convertRectTo(bubble->bodyRect(), nullptr);
        EXPECT_EQ(body, Rect(kPoint.x + c.bodyOrigin.x, kPoint.y + c.bodyOrigin.y, 120, 60));
        // The content view takes up the body alone, without the strip the arrow stands in.
        EXPECT_EQ(bubble->contentView()->frameInWindow(), body);

        PixelProbe probe(window->snapshot());
        // Positive n goes into the bubble, negative n away from it. For Up, step(5) is (187.5,
        // 305), still in the arrow, and step(12) is (187.5, 312), 4 points into the body that
        // starts at y 308.
        auto step = [&](double n) { return Point{kPoint.x + c.inward.x * n, kPoint.y + c.inward.y * n}; };
        // Red from just inside the tip along the arrow into the body,
        // white just beyond the tip.
        for (const double n : {2.5, 5.0, 12.0})
            EXPECT_TRUE(PixelProbe::near(probe.at(step(n)), red))
                << n << " " << PixelProbe::describe(probe.at(step(n)));
        EXPECT_TRUE(PixelProbe::near(probe.at(step(-2)), Color::whiteColor()))
            << PixelProbe::describe(probe.at(step(-2)));
        // Beside the tip, off the arrow's line, is white too.
        const Point beside{kPoint.x + c.inward.y * 6 + c.inward.x, kPoint.y + c.inward.x * 6 + c.inward.y};
        // Swapping the parts of `inward` gives the sideways direction. For Up the probe is (193.5,
        // 301): one point in from the tip, where the arrow is still narrow, and six to the side.
        EXPECT_TRUE(PixelProbe::near(probe.at(beside), Color::whiteColor())) << PixelProbe::describe(probe.at(beside));
        if (c.direction == PopoverArrowDirection::Right) driver->writeSnapshot("right");
        // Each bubble has to go before the next round, since it would otherwise show up in the
        // next snapshot.
        bubble->removeFromSuperview();
    }
}

TEST_F(PopoverViewTest, WithoutAnArrowTheBodyStartsAtThePoint) {
    // Numbers that stand for no direction, on either side of the range, fall back to None. With no
    // arrow to make room for, the body fills the bounds from their origin.
    for (const int number : {0, 13, -1}) {
        SCOPED_TRACE(number);
        auto bubble = PopoverView::make(kPoint, 120, 60, number);
        EXPECT_EQ(bubble->arrowDirection(), PopoverArrowDirection::None);
        EXPECT_EQ(bubble->frame(), Rect(kPoint.x, kPoint.y, 120, 60));
        EXPECT_EQ(bubble->bodyRect(), Rect(0, 0, 120, 60));
    }
}

TEST_F(PopoverViewTest, TheContentIsClippedToTheRoundedBody) {
    auto bubble = PopoverView::make(kPoint, 100, 40, PopoverArrowDirection::Up);
    bubble->setBubbleCornerRadius(10);
    // As large as the body and with square corners, so blue would reach the corner if nothing
    // clipped it.
    auto fill = std::make_shared<View>(Rect(0, 0, 100, 40));
    fill->setBackgroundColor(Color::blueColor());
    bubble->contentView()->addSubview(fill);
    bubble->showInView(window);
    advance(PopoverView::kFadeDuration);
    const Rect body = bubble->contentView()->frameInWindow();
    PixelProbe probe(window->snapshot());
    // With a radius of 10 the corner's arc is centred 10 points in from both edges. The probe is 9
    // * sqrt(2), about 12.7, away from that centre, so it lies outside the curve.
    EXPECT_TRUE(PixelProbe::near(probe.at({body.minX() + 1, body.minY() + 1}), Color::whiteColor()));
    EXPECT_TRUE(PixelProbe::near(probe.at({body.midX(), body.midY()}), Color::blueColor()));
    // The arrow, outside the content, keeps the bubble's colour.
    EXPECT_TRUE(PixelProbe::near(probe.at({kPoint.x, kPoint.y + 4}), PopoverView::defaultBubbleColor()));
}

TEST_F(PopoverViewTest, ItFadesInAndOutOfItsContainer) {
    auto bubble = PopoverView::make(kPoint, 100, 40, PopoverArrowDirection::Down);
    bubble->showInView(window);
    EXPECT_TRUE(bubble->isShowing());
    EXPECT_EQ(bubble->presentationAlpha(), 0);
    advance(PopoverView::kFadeDuration);
    EXPECT_EQ(bubble->presentationAlpha(), 1);
    bool done = false;
    bubble->dismiss([&] { done = true; });
    // The flag drops as soon as dismissing starts, but the bubble stays in its container until the
    // fade is over; only then does the completion run.
    EXPECT_FALSE(bubble->isShowing());
    EXPECT_TRUE(bubble->superview());
    advance(PopoverView::kFadeDuration);
    EXPECT_TRUE(done);
    EXPECT_FALSE(bubble->superview());
    // Dismissing what is not shown just completes.
    done = false;
    // There is no fade to wait for here, so the completion runs inside the call, before the clock
    // moves.
    bubble->dismiss([&] { done = true; });
    EXPECT_TRUE(done);
}

} // namespace

// Floating hearts on the headless window and the manual clock, with seeded
// random sources: the drawn shape on rendered pixels, the flight's random
// choices and its end.

#include "DMHeartFlyView.h"
#include "PixelProbe.h"
#include "UiTest.h"

#include <gtest/gtest.h>

namespace {

using platform::Color;
using platform::Point;
using platform::Rect;

class FloatingHeartsTest : public UiTest {
protected:
    // A heart area as the room has it, and a 36 x 36 heart standing at
    // (40, bottom) of it.
    std::shared_ptr<DMHeartFlyView> launch(uint32_t seed, double areaHeight = 300) {
        area = add(std::make_shared<platform::View>(Rect(100, 100, 120, areaHeight)));
        auto heart = DMHeartFlyView::initWithFrame(Rect(0, 0, 36, 36), std::make_shared<LiveRandomSource>(seed));
        area->addSubview(heart);
        heart->setPosition({40, areaHeight});
        heart->animateInView(area);
        return heart;
    }

    std::shared_ptr<platform::View> area;
};

TEST_F(FloatingHeartsTest, A36PointHeartHasItsTipAt18By32AndLobesOfRadius7) {
    const auto back = add(std::make_shared<platform::View>(Rect(0, 0, 60, 60)));
    back->setBackgroundColor(Color::blackColor());
    const auto heart = DMHeartFlyView::initWithFrame(Rect(10, 10, 36, 36), std::make_shared<LiveRandomSource>(5));
    back->addSubview(heart);
    const PixelProbe probe(back->renderToImage(2));
    const auto at = [&](double x, double y) { return probe.at({10 + x, 10 + y}); };

    // The outline: lobes from x = 4 to 32 with their tops at y = 15 - 7, the
    // tip at y = 32; round or mitred ends stay within a point of that.
    const Rect ink = probe.inkBounds(Rect(0, 0, 60, 60), Color::blackColor());
    EXPECT_NEAR(ink.minX(), 10 + 4 - 0.5, 1);
    EXPECT_NEAR(ink.maxX(), 10 + 32 + 0.5, 1);
    EXPECT_NEAR(ink.minY(), 10 + 8 - 0.5, 1);
    EXPECT_NEAR(ink.maxY(), 10 + 32 + 0.5, 1.5);

    // White outline on the lobes' tops, filled inside, nothing between the
    // lobes above the dip or below the tip.
    EXPECT_TRUE(PixelProbe::near(at(11, 8), Color::whiteColor(), 0.25)) << PixelProbe::describe(at(11, 8));
    EXPECT_TRUE(PixelProbe::near(at(25, 8), Color::whiteColor(), 0.25)) << PixelProbe::describe(at(25, 8));
    EXPECT_TRUE(PixelProbe::near(at(11, 15), heart->fillColor())) << PixelProbe::describe(at(11, 15));
    EXPECT_TRUE(PixelProbe::near(at(18, 26), heart->fillColor())) << PixelProbe::describe(at(18, 26));
    EXPECT_TRUE(PixelProbe::near(at(18, 9), Color::blackColor())) << "the dip between the lobes";
    EXPECT_TRUE(PixelProbe::near(at(18, 34), Color::blackColor())) << "below the tip";
    EXPECT_TRUE(PixelProbe::near(at(5, 28), Color::blackColor())) << "outside the left curve";
}

TEST_F(FloatingHeartsTest, ColoursAreWholeStepsOf255AndOpaque) {
    for (uint32_t seed = 0; seed < 50; ++seed) {
        const auto heart = DMHeartFlyView::initWithFrame(Rect(0, 0, 36, 36), std::make_shared<LiveRandomSource>(seed));
        const Color c = heart->fillColor();
        for (double channel : {c.red, c.green, c.blue}) {
            const double steps = channel * 255;
            EXPECT_NEAR(steps, std::round(steps), 1e-9);
            EXPECT_LE(steps, 254);
        }
        EXPECT_EQ(c.alpha, 1);
        EXPECT_EQ(heart->strokeColor(), Color::whiteColor());
    }
}

TEST_F(FloatingHeartsTest, TheHeartIsGoneSixSecondsAfterItStarts) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        const auto heart = launch(seed);
        advance(0.25);
        EXPECT_GT(heart->presentationAlpha(), 0) << "popping in";
        advance(5.7);
        EXPECT_EQ(heart->superview(), area) << "still fading, seed " << seed;
        advance(0.06);
        EXPECT_EQ(heart->superview(), nullptr) << "seed " << seed;
        area->removeFromSuperview();
    }
}

TEST_F(FloatingHeartsTest, TiltAndDriftShareTheirSignAndTheEndLiesInTheUpperPart) {
    int clockwise = 0;
    for (uint32_t seed = 0; seed < 200; ++seed) {
        const auto heart = launch(seed);
        const auto& f = heart->flight();
        const double tiltDegrees = std::abs(f.tilt) * 180 / std::numbers::pi;
        EXPECT_GE(tiltDegrees, 10.1 - 0.01);
        EXPECT_LE(tiltDegrees, 11.25 + 1e-9);
        if (f.tilt > 0) {
            ++clockwise;
            EXPECT_GE(f.end.x, f.start.x) << "seed " << seed;
        } else {
            EXPECT_LE(f.end.x, f.start.x) << "seed " << seed;
        }
        EXPECT_LT(std::abs(f.end.x - f.start.x), 72);
        EXPECT_GE(f.end.y, 50);
        EXPECT_LE(f.end.y, 124);
        // 6.17 to 6.41 s: 6 + 50 / 300 to 6 + 124 / 300.
        EXPECT_NEAR(f.pathDuration, 6 + f.end.y / 300, 1e-9);
        EXPECT_GE(f.pathDuration, 6.17 - 0.005);
        EXPECT_LE(f.pathDuration, 6.41 + 0.005);

        // On screen: turned to the side of the drift, moving up the path.
        advance(3);
        const platform::AffineTransform t = heart->presentationTransform();
        EXPECT_EQ(t.b > 0, f.tilt > 0) << "seed " << seed;
        EXPECT_LT(heart->position().y, 300);
        area->removeFromSuperview();
        advance(3.1);
    }
    EXPECT_GT(clockwise, 60);
    EXPECT_LT(clockwise, 140);
}

TEST_F(FloatingHeartsTest, ScalingAndTurningKeepTheBottomMiddleOnThePath) {
    const auto heart = launch(11);
    advance(0.1);
    const Point p = heart->position();
    // The heart's bottom middle in the area is where the flight has it.
    const Point bottom = heart->convertPointTo({18, 36}, area.get());
    EXPECT_NEAR(bottom.x, p.x, 0.01);
    EXPECT_NEAR(bottom.y, p.y, 0.01);
    advance(2);
    const Point later = heart->convertPointTo({18, 36}, area.get());
    EXPECT_NEAR(later.x, heart->position().x, 0.01);
    EXPECT_NEAR(later.y, heart->position().y, 0.01);
}

} // namespace

/*
 * Paints small canvases and checks the resulting pixels for blend modes, linear gradients and
 * drawing one canvas into another. Drawing and most sampling use points, so the expected positions
 * do not depend on a canvas's scale. A test draws, takes an image with makeImage, then compares
 * single pixels within a tolerance; the canvas-to-canvas test also compares raw pixels exactly.
 * Blend mode and clip are canvas state that lasts until changed or restored, so the order of calls
 * matters.
 */
#include "Canvas.h"
#include "Image.h"
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

using imagetest::colorNear;
using imagetest::pixelUnder;
using platform::BlendMode;
using platform::Canvas;
using platform::Color;
using platform::GradientStop;
using platform::LineCap;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

TEST(CanvasBlend, ClearErasesWhatItCoversAndRestoreEndsIt) {
    Canvas canvas(Size{20, 10}, 2);
    canvas.fillRect(Rect(0, 0, 20, 10), Color::redColor());
    EXPECT_EQ(canvas.blendMode(), BlendMode::Normal);
    canvas.save();
    canvas.setBlendMode(BlendMode::Clear);
    EXPECT_EQ(canvas.blendMode(), BlendMode::Clear);
    // The stroke's colour does not matter: its coverage clears.
    canvas.setStrokeColor(Color::blueColor());
    canvas.setLineWidth(4);
    // The caps add half the line width, 2 points, at each end: the stroke clears x 2 to 10 and y 3
    // to 7. That puts 2.5 inside the cap and 11 outside it.
    canvas.setLineCap(LineCap::Round);
    canvas.beginPath();
    canvas.moveTo(Point{4, 5});
    canvas.lineTo(Point{8, 5});
    canvas.strokePath();
    canvas.restore();
    EXPECT_EQ(canvas.blendMode(), BlendMode::Normal);
    canvas.fillRect(Rect(14, 0, 2, 10), Color::greenColor().withAlpha(0.5));

    auto image = canvas.makeImage();
    EXPECT_TRUE(colorNear(pixelUnder(*image, 6, 5), Color::clearColor(), 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 2.5, 5), Color::clearColor(), 0.001)) << "round cap";
    EXPECT_TRUE(colorNear(pixelUnder(*image, 6, 1), Color::redColor(), 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 11, 5), Color::redColor(), 0.001));
    // Normal again: half-transparent green over red.
    EXPECT_TRUE(colorNear(pixelUnder(*image, 15, 5), Color::rgba(0.5, 0.5, 0, 1), 0.01));
}

TEST(CanvasBlend, CopyAndDestinationOutReplaceAndRemove) {
    Canvas canvas(Size{10, 10}, 1);
    canvas.fillRect(Rect(0, 0, 10, 10), Color::redColor());
    canvas.setBlendMode(BlendMode::Copy);
    canvas.fillRect(Rect(0, 0, 5, 10), Color::blueColor().withAlpha(0.5));
    // The mode set above stays in force until this call, as there is no save here. DestinationOut
    // keeps the red times one minus the source alpha, 1 x (1 - 0.5) = 0.5, and the black adds no
    // colour.
    canvas.setBlendMode(BlendMode::DestinationOut);
    canvas.fillRect(Rect(5, 0, 5, 5), Color::blackColor().withAlpha(0.5));
    auto image = canvas.makeImage();
    EXPECT_TRUE(colorNear(pixelUnder(*image, 2, 5), Color::rgba(0, 0, 1, 0.5), 0.01));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 7, 2), Color::rgba(1, 0, 0, 0.5), 0.01));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 7, 7), Color::redColor(), 0.001));
}

TEST(CanvasGradient, StopsInterpolateInOrderAndExtendPastTheEnds) {
    // Listed out of order on purpose: by position they run black, white, blue.
    const std::vector<GradientStop> stops = {{1, Color::blueColor()}, {0, Color::blackColor()}, {0.5, Color::whiteColor()}};
    struct Case {
        bool extend;
        double x;
        Color expected;
    };
    // The gradient spans 40 points from 10.5, so x 20.5 is a quarter along, halfway from black to
    // white, and 40.5 is halfway from white to blue. At scale 1 these x values are pixel centres.
    for (const Case& c : {Case{true, 10.5, Color::blackColor()}, Case{true, 30.5, Color::whiteColor()},
                          Case{true, 20.5, Color::white(0.5)}, Case{true, 40.5, Color::rgba(0.5, 0.5, 1, 1)},
                          Case{true, 55.5, Color::blueColor()}, Case{true, 2.5, Color::blackColor()},
                          Case{false, 55.5, Color::clearColor()}, Case{false, 2.5, Color::clearColor()},
                          Case{false, 30.5, Color::whiteColor()}}) {
        Canvas canvas(Size{60, 4}, 1);
        canvas.fillLinearGradient(Point{10.5, 0}, Point{50.5, 0}, stops, c.extend);
        auto image = canvas.makeImage();
        EXPECT_TRUE(colorNear(pixelUnder(*image, c.x, 2), c.expected, 0.02)) << c.x << " extend " << c.extend;
    }
    // Painted inside the clip only.
    Canvas canvas(Size{20, 20}, 2);
    canvas.save();
    canvas.clipToRoundedRect(Rect(5, 5, 10, 5), 2);
    canvas.fillLinearGradient(Point{5, 0}, Point{15, 0}, stops);
    canvas.restore();
    canvas.fillLinearGradient(Point{0, 0}, Point{1, 0}, {});
    auto image = canvas.makeImage();
    // At scale 2 the sampled pixel's centre is x 10.25, just past the white stop, so red and green
    // are about 0.95; hence the wider tolerance.
    EXPECT_TRUE(colorNear(pixelUnder(*image, 10, 7.5), Color::whiteColor(), 0.06));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 10, 12), Color::clearColor(), 0.001));
}

TEST(CanvasDrawCanvas, PaintsTheSourcePixelsLikeItsImage) {
    Canvas source(Size{30, 20}, 3);
    source.fillRect(Rect(0, 0, 30, 20), Color::rgba(0, 0, 1, 0.5));
    source.fillEllipse(Rect(5, 3, 12, 9), Color::redColor());
    // The first rect draws the source at its own size, the second at half size, so resampling has
    // to match too.
    for (const Rect& r : {Rect(0, 0, 30, 20), Rect(4, 2, 15, 10)}) {
        Canvas viaImage(Size{40, 30}, 3), direct(Size{40, 30}, 3);
        // An opaque backdrop makes the source's half-transparent blue blend, so a difference in
        // blending would show.
        for (Canvas* c : {&viaImage, &direct}) c->fillRect(Rect(0, 0, 40, 30), Color::greenColor());
        viaImage.drawImage(*source.makeImage(), r);
        direct.drawCanvas(source, r);
        auto a = viaImage.makeImage(), b = direct.makeImage();
        long differing = 0;
        for (int y = 0; y < a->pixelHeight(); ++y)
            for (int x = 0; x < a->pixelWidth(); ++x) differing += a->rawPixel(x, y) != b->rawPixel(x, y);
        EXPECT_EQ(differing, 0) << r.size.width;
    }
    Canvas self(Size{4, 4}, 1);
    self.fillRect(Rect(0, 0, 4, 4), Color::redColor());
    self.drawCanvas(self, Rect(0, 0, 2, 2)); // refused, harmlessly
    EXPECT_TRUE(colorNear(pixelUnder(*self.makeImage(), 1, 1), Color::redColor(), 0.001));
}

} // namespace

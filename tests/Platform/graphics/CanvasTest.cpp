#include "Canvas.h"
#include "Image.h"
#include "ImageTestSupport.h"
#include "Log.h"
#include "TextLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>

using imagetest::colorNear;
using imagetest::pixelUnder;
using imagetest::pixelNear;
using platform::AffineTransform;
using platform::Canvas;
using platform::Color;
using platform::EdgeInsets;
using platform::Image;
using platform::ImageContentMode;
using platform::LineCap;
using platform::LineJoin;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

const Color kRed = Color::redColor(), kBlue = Color::blueColor(), kClear = Color::clearColor();

TEST(Canvas, BitmapIsSizeTimesScaleAndDrawsInPoints) {
    struct Case {
        Size size;
        double scale;
        int w, h;
    };
    for (const Case& c : {Case{{375, 812}, 3, 1125, 2436}, Case{{10.5, 3}, 2, 21, 6}, Case{{0.2, 1}, 3, 1, 3},
                          Case{{0, 4}, 2, 0, 8}}) {
        Canvas canvas(c.size, c.scale);
        EXPECT_EQ(canvas.pixelWidth(), c.w);
        EXPECT_EQ(canvas.pixelHeight(), c.h);
        auto image = canvas.makeImage();
        EXPECT_EQ(image->pixelWidth(), c.w);
        EXPECT_EQ(image->scale(), c.scale);
    }
    // One point is scale x scale pixels, fully covered.
    Canvas canvas(Size{4, 4}, 3);
    canvas.fillRect(Rect(1, 1, 1, 1), kRed);
    auto image = canvas.makeImage();
    int red = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            Color c = image->pixel(x, y);
            if (c.alpha == 1.0 && c.red == 1.0) ++red;
            else EXPECT_EQ(c.alpha, 0.0) << x << "," << y;
        }
    EXPECT_EQ(red, 9);
    EXPECT_TRUE(pixelNear(*image, 3, 3, kRed, 0));
    EXPECT_TRUE(pixelNear(*image, 5, 5, kRed, 0));

    platform::setLogCapture(true);
    Canvas huge(Size{40000, 10}, 1);
    EXPECT_EQ(huge.pixelWidth(), 0);
    huge.fillRect(Rect(0, 0, 10, 10), kRed); // draws nowhere, harmlessly
    EXPECT_FALSE(platform::capturedLog().empty());
}

TEST(Canvas, TransformsMoveDrawingAndRestoreWithState) {
    Canvas canvas(Size{40, 40}, 2);
    EXPECT_TRUE(canvas.currentTransform().isIdentity()) << "the scale is not part of the user transform";
    canvas.save();
    canvas.translate(10, 20);
    canvas.scaleBy(2, 3);
    AffineTransform t = canvas.currentTransform();
    EXPECT_EQ(t.apply(Point{1, 1}), (Point{12, 23}));
    canvas.setFillColor(kRed);
    canvas.beginPath();
    canvas.addRect(Rect(0, 0, 2, 2)); // 10...14 x 20...26
    canvas.fillPath();
    canvas.restore();
    EXPECT_TRUE(canvas.currentTransform().isIdentity());

    // The fill colour came back with restore (black by default).
    canvas.beginPath();
    canvas.addRect(Rect(0, 0, 2, 2));
    canvas.fillPath();

    // A quarter turn about (30, 30): the x axis points down.
    canvas.save();
    canvas.concat(AffineTransform::translation(30, 30));
    canvas.rotate(M_PI / 2);
    canvas.fillRect(Rect(1, -0.5, 5, 1), kBlue); // ends up at x 29.5...30.5, y 31...36
    EXPECT_NEAR(canvas.currentTransform().apply(Point{1, 0}).y, 31, 1e-9);
    canvas.restore();

    auto image = canvas.makeImage();
    EXPECT_TRUE(colorNear(pixelUnder(*image, 13.5, 25.5), kRed, 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 9.5, 19.5), kClear, 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 14.5, 26.5), kClear, 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 1, 1), Color::blackColor(), 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 30, 35.5), kBlue, 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 35, 30), kClear, 0.001));

    // A transform that would flatten everything is refused, not fatal.
    platform::setLogCapture(true);
    canvas.scaleBy(0, 1);
    canvas.concat(AffineTransform::scaling(1, 0));
    EXPECT_TRUE(canvas.currentTransform().isIdentity());
    canvas.fillRect(Rect(38, 38, 2, 2), kRed);
    EXPECT_TRUE(colorNear(pixelUnder(*canvas.makeImage(), 39, 39), kRed, 0.001));
}

TEST(Canvas, ClipsToRectRoundedRectAndPath) {
    Canvas canvas(Size{60, 20}, 2);
    // A rounded rect of radius 8 in the first 20 x 20.
    canvas.save();
    canvas.clipToRoundedRect(Rect(0, 0, 20, 20), 8);
    canvas.fillRect(Rect(0, 0, 60, 20), kRed);
    canvas.restore();
    // A circle in the second square, by path.
    canvas.save();
    canvas.beginPath();
    canvas.addEllipse(Rect(20, 0, 20, 20));
    canvas.clipToPath();
    canvas.fillRect(Rect(0, 0, 60, 20), kBlue);
    canvas.restore();
    // Two rect clips intersect in the third square.
    canvas.save();
    canvas.clipToRect(Rect(40, 0, 15, 20));
    canvas.clipToRect(Rect(45, 5, 15, 10));
    canvas.fillRect(Rect(0, 0, 60, 20), kRed);
    canvas.restore();
    auto image = canvas.makeImage();

    EXPECT_TRUE(pixelNear(*image, 0, 0, kClear, 0.001)) << "the rounded corner is cut off";
    EXPECT_TRUE(pixelNear(*image, 39, 39, kClear, 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 1.5, 1.5), kClear, 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 10, 10), kRed, 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 0.25, 10), kRed, 0.001)) << "straight edges are filled to the border";
    EXPECT_TRUE(colorNear(pixelUnder(*image, 10, 0.25), kRed, 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 3, 3), kRed, 0.001)) << "inside the curve";

    EXPECT_TRUE(colorNear(pixelUnder(*image, 30, 10), kBlue, 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 21, 1), kClear, 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 30, 0.5), kBlue, 0.02));

    EXPECT_TRUE(colorNear(pixelUnder(*image, 50, 10), kRed, 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 42, 10), kClear, 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 57, 10), kClear, 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 50, 2), kClear, 0.001));
}

// A mask image: opaque on its left half, transparent on the right.
std::shared_ptr<const Image> leftHalfMask() {
    return Image::fromDrawing(Size{10, 10}, 1, [](Canvas& c) { c.fillRect(Rect(0, 0, 5, 10), Color::blackColor()); });
}

TEST(Canvas, MaskLimitsDrawingToItsInkUntilRestore) {
    Canvas canvas(Size{20, 20}, 2);
    canvas.save();
    canvas.clipToMask(*leftHalfMask(), Rect(0, 0, 20, 20));
    canvas.fillRect(Rect(0, 0, 20, 20), kRed);
    // Nothing reaches the bitmap before the mask closes.
    EXPECT_TRUE(colorNear(pixelUnder(*canvas.makeImage(), 5, 10), kClear, 0.001));
    canvas.restore();
    canvas.fillRect(Rect(0, 15, 20, 5), kBlue); // after restore: unmasked
    auto image = canvas.makeImage();
    EXPECT_TRUE(colorNear(pixelUnder(*image, 1, 1), kRed, 0.001));
    // The mask is scaled up smoothly, so its edge at x = 10 is soft.
    EXPECT_TRUE(colorNear(pixelUnder(*image, 8.5, 10), kRed, 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 11.5, 10), kClear, 0.001));
    EXPECT_GT(pixelUnder(*image, 9.75, 10).alpha, 0.5);
    EXPECT_LT(pixelUnder(*image, 10.25, 10).alpha, 0.5);
    EXPECT_TRUE(colorNear(pixelUnder(*image, 19, 1), kClear, 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 19, 18), kBlue, 0.001));
}

TEST(Canvas, MasksNestAndFollowTheTransformAndCapInsets) {
    // A ring: 6 x 6 points, opaque border of one point, transparent inside,
    // stretchable so the border keeps its width.
    auto ring = Image::fromDrawing(Size{6, 6}, 2, [](Canvas& c) {
                    c.fillRect(Rect(0, 0, 6, 1), Color::blackColor());
                    c.fillRect(Rect(0, 5, 6, 1), Color::blackColor());
                    c.fillRect(Rect(0, 0, 1, 6), Color::blackColor());
                    c.fillRect(Rect(5, 0, 1, 6), Color::blackColor());
                })->stretchable(EdgeInsets{2, 2, 2, 2});
    Canvas canvas(Size{40, 40}, 2);
    canvas.save();
    canvas.translate(5, 5);
    canvas.clipToMask(*ring, Rect(0, 0, 30, 30)); // border at 5...6 and 34...35
    canvas.translate(100, 100);                     // moves later drawing, not the mask
    canvas.save();
    canvas.translate(-100, -100);
    canvas.clipToMask(*leftHalfMask(), Rect(0, 0, 30, 30)); // the left 15 points of the ring
    canvas.fillRect(Rect(-5, -5, 40, 40), kRed);
    canvas.restore();
    canvas.restore();
    auto image = canvas.makeImage();
    EXPECT_TRUE(colorNear(pixelUnder(*image, 5.5, 20), kRed, 0.001)) << "left border";
    EXPECT_TRUE(colorNear(pixelUnder(*image, 12, 5.5), kRed, 0.001)) << "top border, left half";
    EXPECT_TRUE(colorNear(pixelUnder(*image, 25, 5.5), kClear, 0.001)) << "top border, right half";
    EXPECT_TRUE(colorNear(pixelUnder(*image, 34.5, 20), kClear, 0.001)) << "right border";
    EXPECT_TRUE(colorNear(pixelUnder(*image, 8, 20), kClear, 0.001)) << "inside the ring";
    EXPECT_TRUE(colorNear(pixelUnder(*image, 2, 2), kClear, 0.001)) << "outside the ring";
}

TEST(Canvas, TransparencyLayerCompositesOnceWithItsAlpha) {
    Canvas canvas(Size{30, 10}, 1);
    canvas.beginTransparencyLayer(0.5);
    canvas.fillRect(Rect(0, 0, 20, 10), kRed);
    canvas.fillRect(Rect(10, 0, 20, 10), kRed);
    canvas.endTransparencyLayer();
    auto image = canvas.makeImage();
    for (double x : {5.0, 15.0, 25.0}) EXPECT_TRUE(colorNear(pixelUnder(*image, x, 5), kRed.withAlpha(0.5), 0.01)) << x;

    // Without a layer each fill blends on its own: the overlap is darker.
    Canvas plain(Size{30, 10}, 1);
    plain.fillRect(Rect(0, 0, 20, 10), kRed.withAlpha(0.5));
    plain.fillRect(Rect(10, 0, 20, 10), kRed.withAlpha(0.5));
    EXPECT_TRUE(colorNear(pixelUnder(*plain.makeImage(), 15, 5), kRed.withAlpha(0.75), 0.01));

    // Ending a layer that was never begun is harmless.
    platform::setLogCapture(true);
    canvas.endTransparencyLayer();
    canvas.restore();
    EXPECT_NE(platform::capturedLog().find("without"), std::string::npos);
}

struct ModeCase {
    ImageContentMode mode;
    const char* name;
    Rect want;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class CanvasContentMode : public ::testing::TestWithParam<ModeCase> {};

// A 20 x 10 image in bounds 40 x 30 at (10, 20).
TEST_P(CanvasContentMode, PlacesTheImage) {
    const ModeCase& c = GetParam();
    EXPECT_EQ(platform::rectForContentMode(c.mode, Size{20, 10}, Rect(10, 20, 40, 30)), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    AllModes, CanvasContentMode,
    ::testing::Values(ModeCase{ImageContentMode::ScaleToFill, "ScaleToFill", Rect(10, 20, 40, 30)},
                      ModeCase{ImageContentMode::AspectFit, "AspectFit", Rect(10, 25, 40, 20)},
                      ModeCase{ImageContentMode::AspectFill, "AspectFill", Rect(0, 20, 60, 30)},
                      ModeCase{ImageContentMode::Center, "Center", Rect(20, 30, 20, 10)},
                      ModeCase{ImageContentMode::Top, "Top", Rect(20, 20, 20, 10)},
                      ModeCase{ImageContentMode::Bottom, "Bottom", Rect(20, 40, 20, 10)},
                      ModeCase{ImageContentMode::Left, "Left", Rect(10, 30, 20, 10)},
                      ModeCase{ImageContentMode::Right, "Right", Rect(30, 30, 20, 10)},
                      ModeCase{ImageContentMode::TopLeft, "TopLeft", Rect(10, 20, 20, 10)},
                      ModeCase{ImageContentMode::TopRight, "TopRight", Rect(30, 20, 20, 10)},
                      ModeCase{ImageContentMode::BottomLeft, "BottomLeft", Rect(10, 40, 20, 10)},
                      ModeCase{ImageContentMode::BottomRight, "BottomRight", Rect(30, 40, 20, 10)}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST(Canvas, ContentModesThatOverflowAreClippedToTheBounds) {
    auto wide = Image::solidColor(kRed, Size{20, 10});
    // Aspect fill of 20 x 10 into 10 x 10 at (5, 5) would reach x 0...20.
    Canvas canvas(Size{20, 20}, 2);
    canvas.drawImage(*wide, Rect(5, 5, 10, 10), ImageContentMode::AspectFill);
    auto image = canvas.makeImage();
    EXPECT_TRUE(colorNear(pixelUnder(*image, 10, 10), kRed, 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 5.25, 10), kRed, 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 4.75, 10), kClear, 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 15.25, 10), kClear, 0.001));
    // The clip ended with the call.
    canvas.fillRect(Rect(0, 0, 2, 2), kBlue);
    EXPECT_TRUE(colorNear(pixelUnder(*canvas.makeImage(), 1, 1), kBlue, 0.001));
}

TEST(Canvas, ShadowInkIsOffsetAndBlurred) {
    for (double blur : {0.0, 2.0}) {
        SCOPED_TRACE("blur " + std::to_string(blur));
        Canvas canvas(Size{40, 40}, 2);
        canvas.translate(3, 3); // the offset is not turned by the transform
        canvas.beginShadow(Color::blackColor().withAlpha(0.8), Point{6, 8}, blur);
        canvas.fillRect(Rect(2, 2, 12, 12), kRed); // content at 5...17 points
        canvas.endShadow();
        auto image = canvas.makeImage();
        // The content on top, unchanged.
        EXPECT_TRUE(colorNear(pixelUnder(*image, 10, 10), kRed, 0.001));
        // The shadow's middle, clear of the content: full shadow colour.
        Color shadow = pixelUnder(*image, 19, 22);
        EXPECT_TRUE(colorNear(shadow, Color::blackColor().withAlpha(0.8), 0.02));
        // Up and left of the content there is no shadow.
        EXPECT_TRUE(colorNear(pixelUnder(*image, 4, 4), kClear, 0.001));
        EXPECT_TRUE(colorNear(pixelUnder(*image, 3, 12), kClear, 0.001));
        // Just outside the shadow's edge (x 11...23, y 13...25).
        Color beyond = pixelUnder(*image, 24, 20);
        Color inside = pixelUnder(*image, 22.5, 20);
        if (blur == 0) {
            EXPECT_EQ(beyond.alpha, 0.0);
            EXPECT_NEAR(inside.alpha, 0.8, 0.01);
        } else {
            EXPECT_GT(beyond.alpha, 0.05) << "blur spreads ink past the edge";
            EXPECT_LT(inside.alpha, 0.75) << "and softens it inside";
            EXPECT_EQ(pixelUnder(*image, 31, 20).alpha, 0.0) << "but only as far as the radius";
        }
    }
}

TEST(Canvas, BlurRegionSmoothsASharpEdgeInsideTheRectOnly) {
    Canvas canvas(Size{40, 10}, 2);
    canvas.fillRect(Rect(0, 0, 20, 10), Color::blackColor());
    canvas.fillRect(Rect(20, 0, 20, 10), Color::whiteColor());
    canvas.blurRegion(Rect(10, 0, 20, 10), 3);
    auto image = canvas.makeImage();
    // Across the edge: a ramp from black to white.
    double left = pixelUnder(*image, 19.75, 5).red, right = pixelUnder(*image, 20.25, 5).red;
    EXPECT_GT(left, 0.2);
    EXPECT_LT(right, 0.8);
    EXPECT_LT(left, right);
    EXPECT_NEAR(pixelUnder(*image, 17, 5).red, 0.0, 0.2);
    EXPECT_GT(pixelUnder(*image, 17, 5).red, 0.0);
    // Far from the edge, and outside the rect, nothing changes.
    EXPECT_TRUE(colorNear(pixelUnder(*image, 11, 5), Color::blackColor(), 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 29, 5), Color::whiteColor(), 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 5, 5), Color::blackColor(), 0));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 35, 5), Color::whiteColor(), 0));
    // Still opaque everywhere.
    for (int x = 0; x < 80; ++x) EXPECT_EQ(image->pixel(x, 10).alpha, 1.0) << x;

    // Inside a transparency layer, the layer's own pixels are blurred.
    Canvas layered(Size{40, 10}, 1);
    layered.beginTransparencyLayer(1.0);
    layered.translate(10, 0);
    layered.fillRect(Rect(0, 0, 10, 10), Color::blackColor());
    layered.blurRegion(Rect(-10, 0, 40, 10), 3);
    layered.endTransparencyLayer();
    auto li = layered.makeImage();
    EXPECT_GT(pixelUnder(*li, 9, 5).alpha, 0.1);
    EXPECT_LT(pixelUnder(*li, 10, 5).alpha, 0.9);
    EXPECT_GT(pixelUnder(*li, 15, 5).alpha, 0.9);
}

TEST(Canvas, LineCapsReachPastTheEndAndJoinsRoundTheCorner) {
    // A 6-point line from (10, 10) right to (30, 10), then down to (30, 30);
    // how much of a pixel (its top left given) it covers.
    const auto stroke = [](LineCap cap, LineJoin join) {
        Canvas canvas(Size{40, 40}, 1);
        canvas.setStrokeColor(kBlue);
        canvas.setLineWidth(6);
        canvas.setLineCap(cap);
        canvas.setLineJoin(join);
        canvas.beginPath();
        canvas.moveTo(Point{10, 10});
        canvas.lineTo(Point{30, 10});
        canvas.lineTo(Point{30, 30});
        canvas.strokePath();
        return canvas.makeImage();
    };
    const auto cover = [](const Image& image, double x, double y) { return pixelUnder(image, x + 0.5, y + 0.5).alpha; };
    const auto butt = stroke(LineCap::Butt, LineJoin::Miter);
    EXPECT_LT(cover(*butt, 8, 10), 0.01);  // nothing before the start
    EXPECT_GT(cover(*butt, 32, 7), 0.99);  // the miter's square corner
    const auto square = stroke(LineCap::Square, LineJoin::Bevel);
    EXPECT_GT(cover(*square, 7, 7), 0.99);  // half the width past the start, corners and all
    EXPECT_LT(cover(*square, 32, 7), 0.01); // cut off by the bevel
    const auto round = stroke(LineCap::Round, LineJoin::Round);
    EXPECT_GT(cover(*round, 8, 10), 0.99); // inside the start's half disc
    EXPECT_LT(cover(*round, 7, 7), 0.3);   // the square cap's corner, outside the disc
    EXPECT_GT(cover(*round, 30, 31), 0.9); // past the other end
    EXPECT_LT(cover(*round, 32, 7), 0.3);  // the corner rounded
}

TEST(Canvas, StrokesArcsAndClear) {
    Canvas canvas(Size{40, 40}, 1);
    // A dashed line 2 points wide along y = 5: on 4, off 4.
    const double dashes[] = {4, 4};
    canvas.setStrokeColor(kBlue);
    canvas.setLineWidth(2);
    canvas.setLineDash(dashes, 2);
    canvas.beginPath();
    canvas.moveTo(Point{0, 5});
    canvas.lineTo(Point{40, 5});
    canvas.strokePath();
    canvas.setLineDash(nullptr, 0);
    // A quarter pie, clockwise from the x axis: the lower right on screen.
    canvas.setFillColor(kRed);
    canvas.beginPath();
    canvas.moveTo(Point{20, 25});
    canvas.arc(Point{20, 25}, 10, 0, M_PI / 2, true);
    canvas.closePath();
    canvas.fillPath();
    canvas.strokeRect(Rect(1, 30, 8, 8), Color::greenColor(), 2);
    auto image = canvas.makeImage();
    EXPECT_TRUE(colorNear(pixelUnder(*image, 2, 5), kBlue, 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 6, 5), kClear, 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 10, 5), kBlue, 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 2, 7), kClear, 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 24, 29), kRed, 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 24, 21), kClear, 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 16, 29), kClear, 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 1, 34), Color::greenColor(), 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*image, 5, 34), kClear, 0.001));

    // Counter-clockwise the same angles sweep the other three quarters.
    Canvas other(Size{40, 40}, 1);
    other.beginPath();
    other.moveTo(Point{20, 20});
    other.arc(Point{20, 20}, 10, 0, M_PI / 2, false);
    other.closePath();
    other.fillPath();
    auto oi = other.makeImage();
    EXPECT_TRUE(colorNear(pixelUnder(*oi, 24, 24), kClear, 0.001));
    EXPECT_TRUE(colorNear(pixelUnder(*oi, 16, 16), Color::blackColor(), 0.001));

    // clear replaces pixels instead of blending over them, inside the clip.
    canvas.save();
    canvas.clipToRect(Rect(0, 0, 20, 40));
    canvas.clear(kRed.withAlpha(0.25));
    canvas.restore();
    auto cleared = canvas.makeImage();
    EXPECT_TRUE(colorNear(pixelUnder(*cleared, 2, 5), kRed.withAlpha(0.25), 0.01));
    EXPECT_TRUE(colorNear(pixelUnder(*cleared, 24, 29), kRed, 0.001));
}

TEST(Canvas, DrawsTextThroughItsLayout) {
    platform::TextLayout::Options options;
    options.color = Color::blackColor();
    platform::TextLayout layout("Hello", options);
    Size size = layout.size();
    ASSERT_GT(size.width, 0);
    Canvas canvas(Size{size.width + 20, size.height + 20}, 2);
    canvas.drawText(layout, Point{10, 10});
    auto image = canvas.makeImage();
    int inside = 0, outside = 0;
    for (int y = 0; y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x) {
            if (image->pixel(x, y).alpha < 0.5) continue;
            bool in = Rect(10, 10, size.width, size.height).contains(Point{(x + 0.5) / 2, (y + 0.5) / 2});
            (in ? inside : outside)++;
        }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

} // namespace

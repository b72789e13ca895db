// Shadows are made from the whole drawing, whatever the clip, and a blur
// kept in a ShadowCache gives the pixels of a fresh one.

#include "Canvas.h"
#include "Image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using platform::AffineTransform;
using platform::Canvas;
using platform::Color;
using platform::Image;
using platform::Point;
using platform::Rect;
using platform::ShadowCache;
using platform::Size;

namespace {

constexpr double kShadowTestScale = 2;
const Size kShadowTestSize{80, 60};

// An ellipse and a bar under one shadow, at `origin`.
void drawShadowed(Canvas& canvas, Point origin, double blur) {
    canvas.save();
    canvas.translate(origin.x, origin.y);
    canvas.beginShadow(Color::blackColor().withAlpha(0.6), Point{2, 3}, blur);
    canvas.fillEllipse(Rect(10, 10, 30, 20), Color::redColor());
    canvas.fillRect(Rect(30, 25, 20, 4), Color::blueColor());
    canvas.endShadow();
    canvas.restore();
}

// The first pixel of `area` (pixels) where the images differ, or "".
std::string shadowTestDifference(const Image& a, const Image& b, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (a.rawPixel(x, y) != b.rawPixel(x, y)) return std::to_string(x) + "," + std::to_string(y);
    return "";
}

} // namespace

TEST(Shadow, AClippedDrawingHasTheUnclippedPixelsInsideTheClip) {
    Canvas whole(kShadowTestSize, kShadowTestScale);
    drawShadowed(whole, Point{3.5, 2}, 4);
    auto expected = whole.makeImage();
    // Clips on whole pixels: through the content, through the shadow's
    // blur only, a one-pixel column at the shadow's edge.
    for (Rect clip : {Rect(20, 15, 15, 10), Rect(48, 30, 20, 20), Rect(0, 0, 80, 14.5), Rect(55.5, 0, 0.5, 60)}) {
        SCOPED_TRACE("clip at " + std::to_string(clip.x()) + "," + std::to_string(clip.y()));
        Canvas part(kShadowTestSize, kShadowTestScale);
        part.save();
        part.clipToRect(clip);
        drawShadowed(part, Point{3.5, 2}, 4);
        part.restore();
        auto got = part.makeImage();
        const int x0 = int(clip.minX() * kShadowTestScale), y0 = int(clip.minY() * kShadowTestScale);
        const int x1 = int(clip.maxX() * kShadowTestScale), y1 = int(clip.maxY() * kShadowTestScale);
        EXPECT_EQ(shadowTestDifference(*got, *expected, x0, y0, x1, y1), "") << "first difference inside the clip";
        EXPECT_EQ(got->rawPixel(x0 > 0 ? x0 - 1 : x1, y0), 0u) << "nothing outside it";
    }
}

TEST(Shadow, AKeptBlurGivesTheFreshBlursPixels) {
    struct Case {
        const char* what;
        Point first, second;
        double firstBlur, secondBlur;
    };
    const Case cases[] = {
        {"moved by whole pixels", {3.5, 2}, {5, 1.5}, 4, 4},
        {"moved by a part of a pixel", {3.5, 2}, {3.75, 2}, 4, 4},
        {"another blur", {3.5, 2}, {3.5, 2}, 4, 1},
        {"no blur", {3.5, 2}, {13, 7}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShadowCache cache;
        Canvas before(kShadowTestSize, kShadowTestScale);
        before.lendShadowCache(&cache);
        drawShadowed(before, c.first, c.firstBlur);
        EXPECT_FALSE(cache.isEmpty());

        Canvas kept(kShadowTestSize, kShadowTestScale);
        kept.lendShadowCache(&cache);
        drawShadowed(kept, c.second, c.secondBlur);
        Canvas fresh(kShadowTestSize, kShadowTestScale);
        drawShadowed(fresh, c.second, c.secondBlur);
        auto got = kept.makeImage(), expected = fresh.makeImage();
        EXPECT_EQ(shadowTestDifference(*got, *expected, 0, 0, got->pixelWidth(), got->pixelHeight()), "");

        // Where the shadow fell, in the coordinates it was lent in: the
        // drawing moved by the offset, spread by the blur.
        Rect ink = Rect(10, 10, 40, 20).offset(c.second.x + 2, c.second.y + 3);
        Rect bounds = cache.shadowBounds();
        EXPECT_TRUE(bounds.contains(ink));
        EXPECT_TRUE(ink.inset(-2 * c.secondBlur - 2, -2 * c.secondBlur - 2).contains(bounds));
    }
}

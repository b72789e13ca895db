// Stroking the outlines of laid-out text: where the stroke falls against
// the filled glyphs, for a whole layout and for lines cut by a limit.

#include "Canvas.h"
#include "Image.h"
#include "TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr double kOutlineScale = 3;

// The bounding box, in points, of the pixels with ink (empty for none).
Rect outlineInkBounds(const Image& image) {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            if (image.pixel(x, y).alpha <= 0.3) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) return Rect();
    return Rect(x0 / kOutlineScale, y0 / kOutlineScale, (x1 + 1 - x0) / kOutlineScale, (y1 + 1 - y0) / kOutlineScale);
}

} // namespace

TEST(TextOutlineTest, TheStrokeFollowsTheGlyphsHalfItsWidthOutside) {
    struct Case {
        const char* name;
        std::string text;
        double maxWidth;
        int maxLines;
    };
    const std::vector<Case> cases{
        {"whole layout", "O8", 0, 0},
        // Each shown line is stroked, the ellipsis included, and nothing of
        // the lines the limit cut.
        {"two of three lines", "OOOO OOOO OOOO", 110, 2},
    };
    const Point origin{20, 20};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextLayout::Options options;
        options.font = Font::boldSystemFont(40);
        options.color = Color::blackColor();
        options.maxWidth = c.maxWidth;
        options.maxLines = c.maxLines;
        options.lineBreakMode = c.maxLines ? LineBreakMode::TruncateTail : LineBreakMode::WordWrap;
        TextLayout layout(c.text, options);
        const Size canvasSize{layout.size().width + 40, layout.size().height + 40};

        Canvas filled(canvasSize, kOutlineScale);
        layout.draw(filled, origin);
        const Rect fill = outlineInkBounds(*filled.makeImage());
        ASSERT_FALSE(fill.isEmpty());

        Canvas stroked(canvasSize, kOutlineScale);
        layout.drawOutline(stroked, origin, Color::redColor(), 6);
        const auto outlineImage = stroked.makeImage();
        const Rect outline = outlineInkBounds(*outlineImage);
        EXPECT_NEAR(fill.minX() - outline.minX(), 3, 0.5);
        EXPECT_NEAR(outline.maxX() - fill.maxX(), 3, 0.5);
        EXPECT_NEAR(fill.minY() - outline.minY(), 3, 0.5);
        EXPECT_NEAR(outline.maxY() - fill.maxY(), 3, 0.5);
        // Only the outline: the middle of the first O's left stem, inked
        // when filled, stays clear under a thin stroke. (The row is half
        // way up the O.)
        const auto filledImage = filled.makeImage();
        const int row = static_cast<int>((origin.y + layout.firstBaseline() - 14) * kOutlineScale);
        int stemStart = static_cast<int>(fill.minX() * kOutlineScale);
        while (stemStart < filledImage->pixelWidth() && filledImage->pixel(stemStart, row).alpha <= 0.5) ++stemStart;
        int stemEnd = stemStart;
        while (stemEnd < filledImage->pixelWidth() && filledImage->pixel(stemEnd, row).alpha > 0.5) ++stemEnd;
        ASSERT_GT(stemEnd - stemStart, 3 * kOutlineScale);
        const int middle = (stemStart + stemEnd) / 2;
        Canvas thin(canvasSize, kOutlineScale);
        layout.drawOutline(thin, origin, Color::redColor(), 1);
        EXPECT_GT(filledImage->pixel(middle, row).alpha, 0.9);
        EXPECT_LT(thin.makeImage()->pixel(middle, row).alpha, 0.1);
        EXPECT_GT(outlineImage->pixel(stemStart + 1, row).red, 0.9);
    }
}

/*
 * Draws text layouts onto a canvas and reads the pixels back to see that ink, colours, underlines,
 * backgrounds and attachments land where the layout says they are. A test builds a TextLayout,
 * passes it to draw(), and questions the resulting Drawing with rects in points, mostly taken from
 * rectsForRange. Those rects are relative to the layout, so a test that draws at an origin has to
 * offset them by it first. Drawing turns points into pixels with its scale, which lets the same
 * expectations hold at 1x, 2x and 3x. The checks use thresholds rather than exact pixels, because
 * glyph edges are antialiased.
 */
#include "Canvas.h"
#include "Image.h"
#include "TextLayout.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// A width of 0 sets no limit, so the text stays on one line unless it has line breaks of its own;
// a maxLines of 0 shows every line.
TextLayout::Options drawOptions(double width, int maxLines = 0, LineBreakMode mode = LineBreakMode::WordWrap) {
    TextLayout::Options o;
    o.font = Font::systemFont(15);
    o.maxWidth = width;
    o.maxLines = maxLines;
    o.lineBreakMode = mode;
    return o;
}

// What a layout drew: the canvas's pixels, read in points.
struct Drawing {
    std::shared_ptr<const Image> image;
    // Pixels per point; it must match the scale the canvas was made with, or every rect would look
    // at the wrong pixels.
    double scale = 1;

    // Pixels with any ink inside a rect (points), and where they are.
    int inkIn(const Rect& r, double threshold = 0.1) const {
        int count = 0;
        forPixels(r, [&](int x, int y) { count += image->pixel(x, y).alpha > threshold; });
        return count;
    }
    // Ink outside every one of the rects.
    int inkOutside(const std::vector<Rect>& rects, double threshold = 0.1) const {
        int count = 0;
        forPixels(Rect(0, 0, image->size().width, image->size().height), [&](int x, int y) {
            // A pixel is judged by its centre: at scale 2, pixel 3 sits at 3.5 / 2 = 1.75 points.
            // One in several overlapping rects is still skipped just once.
            Point p{(x + 0.5) / scale, (y + 0.5) / scale};
            for (const Rect& r : rects) {
                if (r.contains(p)) return;
            }
            count += image->pixel(x, y).alpha > threshold;
        });
        return count;
    }
    // The bounding box of the ink, in points (empty when none).
    Rect inkBounds(double threshold = 0.1) const {
        // The bounds start inside out, so the first inked pixel sets all four, and an x1 still at
        // -1 means there was no ink.
        int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
        for (int y = 0; y < image->pixelHeight(); ++y) {
            for (int x = 0; x < image->pixelWidth(); ++x) {
                if (image->pixel(x, y).alpha <= threshold) continue;
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
        if (x1 < 0) return Rect();
        // The last pixel belongs to the box, hence the + 1: ink in columns 4 to 9 at scale 2 gives
        // x 2 and width (9 + 1 - 4) / 2 = 3 points.
        return Rect(x0 / scale, y0 / scale, (x1 + 1 - x0) / scale, (y1 + 1 - y0) / scale);
    }
    // The mean colour of the inked pixels in a rect.
    Color meanInk(const Rect& r) const {
        double red = 0, green = 0, blue = 0;
        int n = 0;
        forPixels(r, [&](int x, int y) {
            Color c = image->pixel(x, y);
            // Faint edge pixels are left out so that they do not pull the mean away from the
            // colour of the strokes. A rect with nothing above this limit gives the clear colour
            // rather than a division by zero.
            if (c.alpha < 0.5) return;
            red += c.red;
            green += c.green;
            blue += c.blue;
            ++n;
        });
        if (n == 0) return Color::clearColor();
        return Color::rgba(red / n, green / n, blue / n, 1);
    }
    Color at(Point p) const {
        // Truncates to the pixel that holds the point: 2.3 points at scale 2 is 4.6, so pixel 4.
        // There is no clamping here as in forPixels, so the point has to lie on the image.
        return image->pixel(static_cast<int>(p.x * scale), static_cast<int>(p.y * scale));
    }

    // Visits each pixel the rect touches, even in part: 1.2 to 2.6 points at scale 2 is 2.4 to
    // 5.2, so columns 2 to 5. Rects that meet inside a pixel therefore both count it. Parts beyond
    // the image are cut off, and a rect wholly outside visits nothing.
    template <typename F>
    void forPixels(const Rect& r, F f) const {
        int x0 = std::max(0, static_cast<int>(std::floor(r.minX() * scale)));
        int y0 = std::max(0, static_cast<int>(std::floor(r.minY() * scale)));
        int x1 = std::min(image->pixelWidth(), static_cast<int>(std::ceil(r.maxX() * scale)));
        int y1 = std::min(image->pixelHeight(), static_cast<int>(std::ceil(r.maxY() * scale)));
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) f(x, y);
        }
    }
};

Drawing draw(const TextLayout& layout, Point origin, double scale, Size canvasSize = {}) {
    // Without a given size the canvas leaves the origin's margin on both sides and 10 points more,
    // so stray ink has room to show: a layout 100 wide at x 6 gets 100 + 12 + 10 = 122 points.
    Size size = canvasSize.isEmpty() ? Size{layout.size().width + 2 * origin.x + 10, layout.size().height + 2 * origin.y + 10}
                                     : canvasSize;
    Canvas canvas(size, scale);
    canvas.drawText(layout, origin);
    return {canvas.makeImage(), scale};
}

// A solid square made with Cairo directly.
std::shared_ptr<const Image> solidImage(Color color, int pixels, double scale) {
    auto image = std::make_shared<Image>(pixels, pixels, scale);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(image->mutableData(), CAIRO_FORMAT_ARGB32, pixels,
                                                                   pixels, image->stride());
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_paint(cr);
    cairo_destroy(cr);
    // The surface draws straight into the image's buffer, so it is flushed and destroyed here,
    // while the image is still held and before anyone reads the pixels.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return image;
}

bool isColourful(const Color& c) {
    // The spread between the strongest and weakest channel is 0 for black, white and any grey, so
    // plain text fails this however light it is.
    double hi = std::max({c.red, c.green, c.blue}), lo = std::min({c.red, c.green, c.blue});
    return hi - lo > 0.25;
}

} // namespace

TEST(TextDrawTest, GlyphsOfEveryScriptHaveInkInTheirRectsOnly) {
    // One character or cluster per entry, by UTF-16 range.
    struct Glyph {
        const char* text;
        bool emoji;
    };
    const std::vector<Glyph> glyphs = {{"中", false}, {"文", false}, {"聊", false}, {"ท", false},
                                       {"ย", false},  {"A", false},  {"g", false},  {"😀", true},
                                       {"👍🏻", true}, {"🎉", true}};
    std::string text;
    std::vector<TextRange> ranges;
    for (const Glyph& g : glyphs) {
        // The range is taken before the text is appended, so its start is the length so far. The
        // seven letters take one unit each, 😀 starts at 7 with two, 👍🏻 at 9 with four and 🎉 at 13.
        ranges.push_back({utf16Length(text), utf16Length(g.text)});
        text += g.text;
    }
    TextLayout layout(text, drawOptions(0));
    // A box drawn for a missing glyph could leave ink as well, so this is settled before any
    // pixels are counted.
    ASSERT_EQ(layout.unknownGlyphCount(), 0);
    const Point origin{6, 5};
    for (double scale : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        Drawing d = draw(layout, origin, scale);
        std::vector<Rect> lineRects;
        for (const Rect& r : layout.rectsForRange({0, utf16Length(text)})) {
            // The extra 1.5 points allow for antialiasing and for glyphs that reach slightly past
            // their line box.
            lineRects.push_back(r.offset(origin.x, origin.y).inset(-1.5, -1.5));
        }
        ASSERT_EQ(lineRects.size(), 1u);
        EXPECT_EQ(d.inkOutside(lineRects), 0);
        for (size_t i = 0; i < glyphs.size(); ++i) {
            SCOPED_TRACE(glyphs[i].text);
            auto rects = layout.rectsForRange(ranges[i]);
            ASSERT_EQ(rects.size(), 1u);
            Rect r = rects[0].offset(origin.x, origin.y);
            // Pixel counts grow with the square of the scale, so the limit stands for two square
            // points of ink: 2, 8 and 18 pixels at 1x, 2x and 3x.
            EXPECT_GT(d.inkIn(r), 2 * scale * scale);
            // Text is drawn in the layout's colour (black); emoji in colour.
            Color mean = d.meanInk(r);
            if (glyphs[i].emoji) {
                EXPECT_TRUE(isColourful(mean)) << mean.hexString();
            } else {
                EXPECT_LT(std::max({mean.red, mean.green, mean.blue}), 0.2) << mean.hexString();
            }
        }
    }
}

TEST(TextDrawTest, DrawingIsTheSameAtEveryScale) {
    // Measured once, drawn at 1x, 2x and 3x: the ink lands on the same
    // points (glyph positions do not depend on hinting at a pixel size).
    const std::string text = "聊天 message 表情 😀 long enough to wrap over lines";
    TextLayout layout(text, drawOptions(150));
    ASSERT_GT(layout.lineCount(), 2);
    // At 1x the edges of the ink fall on whole points, so the tolerance of one point below is one
    // pixel of this reference.
    Rect reference = draw(layout, {3, 3}, 1).inkBounds();
    ASSERT_FALSE(reference.isEmpty());
    for (double scale : {2.0, 3.0}) {
        Rect ink = draw(layout, {3, 3}, scale).inkBounds();
        SCOPED_TRACE(scale);
        EXPECT_NEAR(ink.minX(), reference.minX(), 1.0);
        EXPECT_NEAR(ink.maxX(), reference.maxX(), 1.0);
        EXPECT_NEAR(ink.minY(), reference.minY(), 1.0);
        EXPECT_NEAR(ink.maxY(), reference.maxY(), 1.0);
    }
    EXPECT_LE(reference.maxX(), 3 + 150 + 1);
    EXPECT_LE(reference.maxY(), 3 + layout.size().height + 1);
}

TEST(TextDrawTest, RunColoursBackgroundsAndUnderlines) {
    AttributedString text("默认", {});
    TextAttributes red;
    red.foregroundColor = Color::redColor();
    text.append("红色", red);
    TextAttributes link;
    link.foregroundColor = Color::blueColor();
    link.underline = UnderlineStyle::Single;
    link.underlineColor = Color::greenColor();
    text.append("链接", link);
    TextAttributes marked;
    marked.backgroundColor = Color::fromRgb(0xFFFF00);
    text.append("背景", marked);

    TextLayout::Options o = drawOptions(0);
    // Runs without a foreground colour take this grey, and 0x80 / 255 is about 0.5, the value
    // expected of the first run.
    o.color = Color::fromRgb(0x808080);
    TextLayout layout(text, o);
    Drawing d = draw(layout, {0, 0}, 2);
    // Each run is two characters long, so the runs start at 0, 2, 4 and 6.
    auto rectOf = [&](size_t at) { return layout.rectsForRange({at, 2}).at(0); };

    Color plain = d.meanInk(rectOf(0));
    EXPECT_NEAR(plain.red, 0.5, 0.1);
    EXPECT_NEAR(plain.green, 0.5, 0.1);
    Color reds = d.meanInk(rectOf(2));
    EXPECT_GT(reds.red, 0.8);
    EXPECT_LT(reds.green, 0.2);

    // The underline: a green row of ink right across the link, below the
    // baseline; none under the red run.
    const double baseline = layout.firstBaseline();
    // Goes down the pixel rows from the baseline to the bottom of the rect and keeps those inked
    // over their whole width. Strokes that dip below the baseline leave gaps and do not count. The
    // row stops a point short at both ends, where an underline may be blended.
    auto underlineRows = [&](const Rect& r) {
        std::vector<Color> rows;
        for (int y = static_cast<int>(baseline * d.scale); y < static_cast<int>(r.maxY() * d.scale); ++y) {
            Rect row(r.x() + 1, y / d.scale, r.width() - 2, 1 / d.scale);
            int pixels = 0;
            d.forPixels(row, [&](int, int) { ++pixels; });
            if (d.inkIn(row, 0.5) == pixels) rows.push_back(d.meanInk(row));
        }
        return rows;
    };
    Rect linkRect = rectOf(4);
    auto rows = underlineRows(linkRect);
    ASSERT_FALSE(rows.empty());
    for (const Color& c : rows) {
        EXPECT_GT(c.green, 0.7) << c.hexString();
        EXPECT_LT(c.blue, 0.3) << c.hexString();
    }
    EXPECT_TRUE(underlineRows(rectOf(2)).empty());
    // Stops a point above the baseline, so that the green underline cannot mix into the blue of
    // the glyphs.
    Color glyphs = d.meanInk(Rect(linkRect.x(), 0, linkRect.width(), baseline - 1));
    EXPECT_GT(glyphs.blue, 0.7) << glyphs.hexString();

    // The background fills the run's whole line box, behind its glyphs.
    Rect back = rectOf(6);
    EXPECT_GT(d.at({back.x() + 1, back.y() + 1}).red, 0.9);
    EXPECT_GT(d.at({back.x() + 1, back.y() + 1}).green, 0.9);
    EXPECT_LT(d.at({back.x() + 1, back.y() + 1}).blue, 0.1);
    EXPECT_LT(d.at({rectOf(0).x() + 1, rectOf(0).y() + 1}).alpha, 0.1) << "no background elsewhere";
}

TEST(TextDrawTest, AttachmentImagesAreDrawnWhereTheirCharacterIs) {
    const Color purple = Color::fromRgb(0x8000FF);
    auto attachment = std::make_shared<TextAttachment>();
    attachment->image = solidImage(purple, 40, 2); // 20 x 20 points
    // With y at -4 the box reaches 4 points below the baseline and 20 - 4 = 16 above it, which is
    // the 16 used to place the expected image further down.
    attachment->bounds = Rect(0, -4, 20, 20);
    attachment->name = "[smile]";

    AttributedString text("看", {});
    text.append(AttributedString::withAttachment(attachment));
    text.append("这个", {});
    text.append(AttributedString::withAttachment(attachment));
    const double plainWidth = TextLayout("看这个", drawOptions(0)).size().width;
    TextLayout layout(text, drawOptions(0));
    EXPECT_NEAR(layout.size().width, plainWidth + 40, 1.0) << "each attachment advances by its width";

    const Point origin{4, 3};
    Drawing d = draw(layout, origin, 2);
    const double baseline = origin.y + layout.firstBaseline();
    // An attachment takes up one character: 看 is 0, the first image 1, 这个 2 and 3, the second
    // image 4.
    for (size_t at : {1u, 4u}) {
        SCOPED_TRACE(at);
        auto rects = layout.rectsForRange({at, 1});
        ASSERT_EQ(rects.size(), 1u);
        Rect slot = rects[0].offset(origin.x, origin.y);
        EXPECT_NEAR(slot.width(), 20, 0.01);
        // The image: 20 points square, its bottom 4 points below the baseline.
        Rect image(slot.x(), baseline - 16, 20, 20);
        // The rect is pulled in by a point because the image's edges may fall between pixels and
        // blend with the empty canvas.
        Color inside = d.meanInk(image.inset(1, 1));
        EXPECT_NEAR(inside.red, purple.red, 0.02);
        EXPECT_NEAR(inside.green, purple.green, 0.02);
        EXPECT_NEAR(inside.blue, purple.blue, 0.02);
        int pixels = 0;
        d.forPixels(image.inset(1, 1), [&](int, int) { ++pixels; });
        EXPECT_EQ(d.inkIn(image.inset(1, 1), 0.99), pixels) << "solid all over";
        EXPECT_LT(d.at({image.midX(), image.minY() - 1}).alpha, 0.1) << "nothing above it";
        EXPECT_LT(d.at({image.midX(), image.maxY() + 0.5}).alpha, 0.1) << "nothing below it";
    }

    // An attachment cut off by truncation is not drawn.
    AttributedString longText("一二三四五六七八九十", {});
    longText.append(AttributedString::withAttachment(attachment));
    // Ten characters of 15 points need about 150, so a width of 80 cuts the line well before the
    // attachment.
    TextLayout cut(longText, drawOptions(80, 1, LineBreakMode::TruncateTail));
    ASSERT_TRUE(cut.isTruncated());
    // The canvas is far wider than the layout, so an image drawn past the cut, at about 150 to 170
    // points, would still be seen.
    Drawing dc = draw(cut, {0, 0}, 1, {200, 40});
    int purplePixels = 0;
    dc.forPixels(Rect(0, 0, 200, 40), [&](int x, int y) {
        Color c = dc.image->pixel(x, y);
        purplePixels += c.alpha > 0.9 && c.blue > 0.9 && c.green < 0.1;
    });
    EXPECT_EQ(purplePixels, 0);
}

TEST(TextDrawTest, LinesPastTheLimitAreNotDrawn) {
    const double lineHeight = Font::systemFont(15).lineHeight();
    const std::string text = "第一行\n第二行\n第三行\n第四行\n第五行\n第六行\n第七行";
    for (LineBreakMode mode : {LineBreakMode::WordWrap, LineBreakMode::TruncateTail}) {
        SCOPED_TRACE(static_cast<int>(mode));
        TextLayout layout(text, drawOptions(200, 5, mode));
        ASSERT_EQ(layout.lineCount(), 5);
        // Eight line heights leave room for lines six and seven, so they would show up as ink if
        // they were drawn.
        Drawing d = draw(layout, {0, 0}, 2, {220, 8 * lineHeight});
        Rect ink = d.inkBounds();
        EXPECT_GT(ink.maxY(), 4 * lineHeight);
        EXPECT_LE(ink.maxY(), 5 * lineHeight + 0.5);
        // Every one of the five lines has ink.
        for (int line = 0; line < 5; ++line) {
            EXPECT_GT(d.inkIn(Rect(0, line * lineHeight, 220, lineHeight)), 10) << line;
        }
    }
    // With an ellipsis the fifth line is longer than its own text.
    const double han = TextLayout("中", drawOptions(0)).size().width;
    TextLayout cut(text, drawOptions(200, 5, LineBreakMode::TruncateTail));
    Drawing d = draw(cut, {0, 0}, 2, {220, 8 * lineHeight});
    // The fifth line has three characters, so the strip starting one point after them can hold no
    // ink but that of the ellipsis. The same strip must be empty when the mode is WordWrap.
    EXPECT_GT(d.inkIn(Rect(3 * han + 1, 4 * lineHeight, 60, lineHeight)), 2);
    TextLayout clipped(text, drawOptions(200, 5, LineBreakMode::WordWrap));
    Drawing dw = draw(clipped, {0, 0}, 2, {220, 8 * lineHeight});
    EXPECT_EQ(dw.inkIn(Rect(3 * han + 1, 4 * lineHeight, 60, lineHeight)), 0);
}

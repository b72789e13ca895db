// The rich-text layout: face slots, line counts and heights, and the link
// rectangles a view hit-tests against (laid out with Pango, no pixels).

#include "MatchParser.h"

#include "Geometry.h"
#include "TextLayout.h"
#include "Utf16.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using platform::AttributedString;
using platform::Rect;
using platform::TextRange;

namespace {

std::shared_ptr<MatchParser> parsed(const std::string& text, float width, int32_t limitLines = 0,
                                    const MatchParser::LinkCallBack& link = nullptr) {
    auto parser = std::make_shared<MatchParser>();
    parser->width = width;
    parser->setNumberOfLimitLines(limitLines);
    parser->matchAtCallBackTitleLink(text, nullptr, std::nullopt, link);
    return parser;
}

std::vector<Rect> rectsOf(const MatchParser& p, TextRange range) { return p.ctFrame()->rectsForRange(range); }

} // namespace

TEST(RichTextLayoutTest, FaceSlotTakesIconSizePlusTwoAtItsLocation) {
    for (float iconSize : {16.0f, 30.0f}) {
        SCOPED_TRACE(iconSize);
        auto p = std::make_shared<MatchParser>();
        p->width = 300;
        p->iconSize = iconSize;
        p->match("abc[微笑]defgh");
        ASSERT_EQ(p->images.size(), 1u);
        const size_t at = p->images[0].location;
        const auto before = rectsOf(*p, {0, at});
        const auto slot = rectsOf(*p, {at, 1});
        const auto after = rectsOf(*p, {at + 1, 1});
        ASSERT_EQ(slot.size(), 1u);
        EXPECT_NEAR(slot[0].x(), before[0].maxX(), 0.01);
        EXPECT_NEAR(slot[0].width(), iconSize + 2, 0.01);
        EXPECT_NEAR(after[0].x(), slot[0].maxX(), 0.01);
    }
}

TEST(RichTextLayoutTest, EachFaceGetsItsSquareInItsSlotAndItsLine) {
    // An empty line between: the layout's own text differs from the
    // attributed string there.
    auto p = parsed("[微笑]a\nb\n\n[微笑]c", 300);
    ASSERT_EQ(p->images.size(), 2u);
    EXPECT_EQ(p->images[0].line, 0);
    EXPECT_EQ(p->images[1].line, 3);
    const auto slot = rectsOf(*p, {p->images[0].location, 1});
    ASSERT_EQ(slot.size(), 1u);
    for (const MatchParserImage& face : p->images) {
        ASSERT_TRUE(face.rect);
        EXPECT_NEAR(face.rect->width(), p->iconSize, 0.01);
        EXPECT_NEAR(face.rect->height(), p->iconSize, 0.01);
    }
    EXPECT_NEAR(p->images[0].rect->x() + p->iconSize / 2, slot[0].x() + slot[0].width() / 2, 0.01);
    EXPECT_NEAR(p->images[0].rect->y() + p->iconSize / 2, slot[0].y() + slot[0].height() / 2, 0.01);
    EXPECT_GT(p->images[1].rect->y(), p->images[0].rect->maxY());

    // Without a layout no face has a place.
    auto none = parsed("[微笑]a", 0);
    ASSERT_EQ(none->images.size(), 1u);
    EXPECT_FALSE(none->images[0].rect);
    EXPECT_EQ(none->images[0].line, -1);
}

TEST(RichTextLayoutTest, LineCountAndNarrowestWidth) {
    auto one = parsed("hello @bob", 300);
    const auto lines = rectsOf(*one, {0, one->attrString.length()});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(one->numberOfTotalLines(), 1);
    EXPECT_NEAR(one->miniWidth(), lines[0].maxX(), 0.01);
    EXPECT_LT(one->miniWidth(), 300);
    EXPECT_NEAR(one->height, lines[0].maxY() + 3, 0.01);
    EXPECT_EQ(one->heightOflimit(), one->height);

    auto two = parsed("hello\nworld", 300);
    EXPECT_EQ(two->numberOfTotalLines(), 2);
    EXPECT_EQ(two->miniWidth(), 300);

    // Character wrapping: a long word breaks at the width.
    auto wrapped = parsed(std::string(80, 'x'), 100);
    EXPECT_GT(wrapped->numberOfTotalLines(), 3);
    for (const Rect& r : rectsOf(*wrapped, {0, 80})) EXPECT_LE(r.maxX(), 100.01);
}

TEST(RichTextLayoutTest, LimitedHeightEndsBelowTheLimitLine) {
    const float fiveLines = parsed("1\n2\n3\n4\n5", 300)->height;
    struct Case {
        const char* name;
        std::string text;
        int32_t lines;
    };
    const std::vector<Case> cases = {
        {"seven lines", "1\n2\n3\n4\n5\n6\n7", 7},
        {"seven lines, the fifth empty", "1\n2\n3\n4\n\n6\n7", 7},
        {"seven lines, empty ones around", "1\n\n3\n\n\n6\n7", 7},
    };
    float seven = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = parsed(c.text, 300, 5);
        EXPECT_EQ(p->numberOfTotalLines(), c.lines);
        EXPECT_LT(p->heightOflimit(), p->height);
        EXPECT_NEAR(p->heightOflimit(), fiveLines, 0.01);
        if (seven == 0) seven = p->height;
        EXPECT_NEAR(p->height, seven, 0.01);
    }
    auto five = parsed("1\n2\n3\n4\n5", 300, 5);
    EXPECT_EQ(five->heightOflimit(), five->height);
    auto unlimited = parsed("1\n2\n3\n4\n5\n6\n7", 300, 0);
    EXPECT_EQ(unlimited->heightOflimit(), unlimited->height);
}

TEST(RichTextLayoutTest, WrappedLinkGetsOneRectanglePerLine) {
    auto p = parsed("see http://www.example.com/abcdefghij", 200);
    ASSERT_EQ(p->links().size(), 1u);
    const MatchParserLink& link = p->links()[0];
    // Where the address breaks is the line breaker's choice (between
    // words first); each line it reaches gives one rectangle.
    ASSERT_GE(link.rects.size(), 2u);
    EXPECT_GT(link.rects[0].x(), 0);
    for (size_t i = 0; i < link.rects.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(link.rects[i].maxX(), 200.01);
        if (i == 0) continue;
        EXPECT_EQ(link.rects[i].x(), 0);
        EXPECT_GE(link.rects[i].y(), link.rects[i - 1].maxY());
    }
    EXPECT_EQ(link.rects, rectsOf(*p, link.range));
}

TEST(RichTextLayoutTest, EachLinkKeepsTheRectanglesOfItsOwnRange) {
    // A link block that leaves the links looking like their neighbours: each
    // link starts inside a run of equal attributes, after a face slot or in
    // the middle of a word. Every link still gets its own rectangles.
    const std::string text = "[微笑]abc13812345678 x www.example.com[微笑]13912345678 and a longer tail "
                             "that wraps to http://example.org/next";
    auto untouched = parsed(text, 220, 0, [](AttributedString&, TextRange) {});
    auto coloured = parsed(text, 220);
    ASSERT_EQ(untouched->links().size(), 4u);
    ASSERT_EQ(coloured->links().size(), 4u);
    for (size_t i = 0; i < untouched->links().size(); ++i) {
        SCOPED_TRACE(untouched->links()[i].string);
        const MatchParserLink& l = untouched->links()[i];
        ASSERT_FALSE(l.rects.empty());
        EXPECT_EQ(l.rects, rectsOf(*untouched, l.range));
        EXPECT_EQ(l.rects, coloured->links()[i].rects);
        if (i + 1 < untouched->links().size()) {
            // No rectangle of the next link is taken.
            const Rect& next = untouched->links()[i + 1].rects.front();
            for (const Rect& r : l.rects) EXPECT_FALSE(r.intersects(next));
        }
    }
}

TEST(RichTextLayoutTest, NoWidthLaysOutNothing) {
    auto p = parsed("hello www.example.com", 0);
    EXPECT_EQ(p->numberOfTotalLines(), 0);
    EXPECT_EQ(p->height, 0);
    EXPECT_EQ(p->miniWidth(), 0);
    ASSERT_EQ(p->links().size(), 1u);
    EXPECT_TRUE(p->links()[0].rects.empty());

    auto q = std::make_shared<MatchParser>();
    q->setNumberOfLimitLines(-3);
    EXPECT_EQ(q->numberOfLimitLines(), 0);
}

// A parser laid out on a worker thread and read on this one: the frame is
// laid out again here (a text layout stays on its thread) with the same
// lines and link rectangles; asked again here, it is the same frame.
TEST(RichTextLayoutTest, FrameLaidOutOnAnotherThreadIsLaidOutAgainWhereItIsRead) {
    std::shared_ptr<MatchParser> parser;
    std::shared_ptr<const platform::TextLayout> workerFrame;
    std::vector<Rect> workerLines;
    std::thread worker([&] {
        parser = parsed("line one http://example.com/a and a longer second line that wraps", 120, 1);
        workerFrame = parser->ctFrame();
        workerLines = rectsOf(*parser, {0, parser->attrString.length()});
    });
    worker.join();
    ASSERT_FALSE(parser->links().empty());
    const auto& here = parser->ctFrame();
    ASSERT_TRUE(here);
    EXPECT_NE(here.get(), workerFrame.get());
    EXPECT_EQ(here->lineCount(), workerFrame->lineCount());
    const auto lines = rectsOf(*parser, {0, parser->attrString.length()});
    ASSERT_EQ(lines.size(), workerLines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NEAR(lines[i].maxX(), workerLines[i].maxX(), 0.01);
        EXPECT_NEAR(lines[i].maxY(), workerLines[i].maxY(), 0.01);
    }
    EXPECT_EQ(parser->ctFrame().get(), here.get());
    workerFrame.reset();
}

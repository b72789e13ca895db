/*
 * Checks how text is measured and broken into lines, and how a layout maps between characters and
 * places, without drawing anything. A test builds a TextLayout from text and options and compares
 * its line counts, sizes, rects and character indexes with values worked out from the line height
 * and the advance of one Chinese character. Positions in the text count UTF-16 units, so an emoji
 * takes two or more, and rects and points are relative to the layout's top left corner. The later
 * tests cover malformed text, odd widths, use from several threads, line breaking, ellipses and
 * ink bounds.
 */
#include "TextLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

using namespace platform;

namespace {

// A maxWidth of 0 means no wrapping, and a maxLines of 0 means no limit, except that the
// truncating modes then show a single line.
TextLayout::Options options(double width, int maxLines = 0, LineBreakMode mode = LineBreakMode::WordWrap,
                            double fontSize = 15) {
    TextLayout::Options o;
    o.font = Font::systemFont(fontSize);
    o.maxWidth = width;
    o.maxLines = maxLines;
    o.lineBreakMode = mode;
    return o;
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The advance of one CJK character (all have the same, one em).
double hanAdvance(double fontSize = 15) {
    // Measured through a range rect rather than size(), because sizes are rounded up to whole
    // points and the error would grow when the advance is multiplied.
    return TextLayout("中", options(0, 0, LineBreakMode::WordWrap, fontSize)).rectsForRange({0, 1}).at(0).width();
}

} // namespace

TEST(TextLayoutTest, HeightGrowsByWholeLinesAsTextIsAdded) {
    const double lineHeight = Font::systemFont(15).lineHeight();
    const std::vector<std::string> words = {"你好", "world", "聊天", "message", "表情", "OK", "测试文本", "again"};
    std::string text;
    double previous = 0;
    int previousLines = 0;
    for (int i = 0; i < 60; ++i) {
        // Each text is the one before it with a word added, so neither its height nor its line
        // count may shrink from one round to the next.
        text += words[static_cast<size_t>(i) % words.size()] + " ";
        TextLayout layout(text, options(220));
        Size size = layout.size();
        SCOPED_TRACE(text);
        EXPECT_GE(size.height, previous);
        EXPECT_GE(layout.lineCount(), previousLines);
        EXPECT_LE(size.width, 220);
        // Whole lines: n lines are n line heights (rounded up to a point).
        double lines = size.height / lineHeight;
        // Rounding up adds less than one point, which is less than 1 / lineHeight of a line; the
        // 1e-9 covers floating-point error.
        EXPECT_NEAR(lines, layout.lineCount(), 1.0 / lineHeight + 1e-9);
        EXPECT_EQ(size.height, std::ceil(layout.lineCount() * lineHeight));
        EXPECT_EQ(TextLayout::measure(text, Font::systemFont(15), 220), size);
        previous = size.height;
        previousLines = layout.lineCount();
    }
    // Makes sure the loop really went through many line counts, since a text that stayed on one
    // line would pass the checks above too.
    EXPECT_GE(previousLines, 10);
}

TEST(TextLayoutTest, SevenLinesAndALimitOfFive) {
    const double han = hanAdvance();
    const double lineHeight = Font::systemFont(15).lineHeight();
    // The half point keeps the tenth character from wrapping through rounding, yet is far too
    // little for an eleventh: with 15-point characters the width is 150.5 and eleven need 165.
    const double width = 10 * han + 0.5; // ten characters a line
    struct Case {
        const char* name;
        std::string text;
        double width;
    };
    // Every text comes to seven lines. 65 characters fill six lines of ten and leave five; 25, 12
    // and 18 characters take 3, 2 and 2 lines.
    const std::vector<Case> texts = {
        {"explicit lines", "第一行\n第二行 two\n第三行\n4\n第五行\n第六行 six\n第七行", 0},
        {"explicit lines with a width", "第一行\n第二行 two\n第三行\n4\n第五行\n第六行 six\n第七行", width},
        {"wrapped at the width", repeat("汉", 65), width},
        {"wrapped and broken", repeat("汉", 25) + "\n" + repeat("字", 12) + "\n" + repeat("文", 18), width},
    };
    const std::vector<LineBreakMode> modes = {LineBreakMode::WordWrap, LineBreakMode::CharWrap, LineBreakMode::Clip,
                                              LineBreakMode::TruncateTail, LineBreakMode::TruncateHead,
                                              LineBreakMode::TruncateMiddle};
    for (const Case& c : texts) {
        SCOPED_TRACE(c.name);
        TextLayout all(c.text, options(c.width));
        EXPECT_EQ(all.lineCount(), 7);
        EXPECT_EQ(all.unlimitedLineCount(), 7);
        EXPECT_FALSE(all.isTruncated());
        EXPECT_EQ(all.size().height, std::ceil(7 * lineHeight));
        // A limit equal to the number of lines must not count as truncation, so 7 is tried as well
        // as 8.
        for (int limit : {7, 8}) {
            TextLayout enough(c.text, options(c.width, limit));
            EXPECT_EQ(enough.lineCount(), 7);
            EXPECT_FALSE(enough.isTruncated());
        }
        for (LineBreakMode mode : modes) {
            SCOPED_TRACE(static_cast<int>(mode));
            TextLayout five(c.text, options(c.width, 5, mode));
            EXPECT_EQ(five.lineCount(), 5);
            EXPECT_EQ(five.unlimitedLineCount(), 7);
            EXPECT_TRUE(five.isTruncated());
            EXPECT_EQ(five.size().height, std::ceil(5 * lineHeight));
            if (c.width > 0) {
                // Sizes are whole points, so a width limit of 150.5 allows a reported width of
                // 151.
                EXPECT_LE(five.size().width, std::ceil(c.width));
            }
            // measure() is given no line break mode here, so its result is compared with the
            // WordWrap layout alone.
            if (mode == LineBreakMode::WordWrap) {
                EXPECT_EQ(TextLayout::measure(c.text, Font::systemFont(15), c.width, 5), five.size());
            }
            // Nothing of the last two lines is there to find, except that an
            // ellipsis at the head or in the middle of line five leaves the
            // end of its paragraph in view.
            const size_t length = utf16Length(c.text);
            auto last = five.rectsForRange({length - 1, 1});
            if (mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateMiddle) {
                for (const Rect& r : last) EXPECT_NEAR(r.y(), 4 * lineHeight, 0.01);
            } else {
                EXPECT_TRUE(last.empty());
            }
            // 5.5 line heights is the middle of the sixth line, which is laid out but not shown,
            // so no character may be found there.
            EXPECT_FALSE(five.characterIndexAt({2, 5.5 * lineHeight}));
            EXPECT_EQ(five.characterIndexAt({2, 0.5 * lineHeight}), 0u);
        }
    }
}

TEST(TextLayoutTest, TruncatingModesWithoutALimitShowOneLine) {
    const std::string text = "一个很长很长的文件名称_and_more_words_to_cut.pdf";
    for (LineBreakMode mode : {LineBreakMode::TruncateTail, LineBreakMode::TruncateHead, LineBreakMode::TruncateMiddle}) {
        SCOPED_TRACE(static_cast<int>(mode));
        TextLayout layout(text, options(120, 0, mode));
        EXPECT_EQ(layout.lineCount(), 1);
        EXPECT_GT(layout.unlimitedLineCount(), 1);
        EXPECT_TRUE(layout.isTruncated());
        EXPECT_LE(layout.size().width, 120);
        // The lower bound catches a cut that throws away more text than it has to.
        EXPECT_GT(layout.size().width, 100);
    }
    // Text that fits is left alone.
    TextLayout fits("短文本", options(120, 0, LineBreakMode::TruncateTail));
    EXPECT_FALSE(fits.isTruncated());
    EXPECT_EQ(fits.lineCount(), 1);
    EXPECT_EQ(fits.size(), TextLayout::measure("短文本", Font::systemFont(15), 0));
}

TEST(TextLayoutTest, TheLastLineShownIsEllipsized) {
    const double han = hanAdvance();
    const double width = 10 * han + 0.5;
    // Line 2 ends its paragraph: an ellipsis is still put after it, and the
    // third paragraph's text is not pulled up into it.
    TextLayout paragraphs("第一行\n第二行\n第三行也在这里", options(width, 2, LineBreakMode::TruncateTail));
    ASSERT_EQ(paragraphs.lineCount(), 2);
    // The first paragraph and its line break take units 0 to 3, so the second is 4 to 6. The third
    // starts at 8 and has seven characters, the range found empty below.
    auto second = paragraphs.rectsForRange({4, 3});
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NEAR(second[0].width(), 3 * han, 0.5);
    EXPECT_GT(paragraphs.size().width, 3 * han + 1) << "room for the ellipsis";
    // Three characters and an ellipsis stay under five advances; text pulled up from the third
    // paragraph would make the line wider than that.
    EXPECT_LT(paragraphs.size().width, 5 * han);
    EXPECT_TRUE(paragraphs.rectsForRange({8, 7}).empty());

    // A wrapped paragraph cut in its second line fills that line.
    TextLayout wrapped(repeat("汉", 30), options(width, 2, LineBreakMode::TruncateTail));
    EXPECT_EQ(wrapped.lineCount(), 2);
    EXPECT_GT(wrapped.size().width, 9 * han);
    EXPECT_LE(wrapped.size().width, std::ceil(width));
    // The characters behind the ellipsis have no place, and the ellipsis
    // itself is no character.
    const double lineHeight = Font::systemFont(15).lineHeight();
    // Characters 25 to 29 belong to the third line, past the limit of two.
    EXPECT_TRUE(wrapped.rectsForRange({25, 5}).empty());
    // This range covers the second and third lines, but the third is not shown, so one rect comes
    // back, and it ends before the ellipsis.
    auto shown = wrapped.rectsForRange({10, 20});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NEAR(shown[0].y(), lineHeight, 0.01);
    EXPECT_LT(shown[0].maxX(), wrapped.size().width - 5);
    // Three points from the right end is on the ellipsis, where no index is given.
    EXPECT_FALSE(wrapped.characterIndexAt({wrapped.size().width - 3, 1.5 * lineHeight}));
    // One and a half advances along the second line is its character 1, and the line starts at 10,
    // which makes 11.
    EXPECT_EQ(wrapped.characterIndexAt({han * 1.5, 1.5 * lineHeight}), 11u);
}

TEST(TextLayoutTest, RectsForARangeThatWrapsAreOnePerLine) {
    const double han = hanAdvance();
    const double lineHeight = Font::systemFont(15).lineHeight();
    // Eight characters, then a five-character link: two of its characters
    // end line one and three start line two.
    AttributedString text("请看这个链接地址", {});
    TextAttributes link;
    link.link = "https://example.com";
    link.foregroundColor = Color::blueColor();
    link.underline = UnderlineStyle::Single;
    text.append("示例网站的", link);
    text.append("谢谢", {});
    // Fifteen characters at ten a line: line one holds the eight before the link and two of its
    // own, line two the other three and the two after.
    TextLayout layout(text, options(10 * han + 0.5));
    ASSERT_EQ(layout.lineCount(), 2);
    auto rects = layout.rectsForRange({8, 5});
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_NEAR(rects[0].x(), 8 * han, 0.01);
    EXPECT_NEAR(rects[0].width(), 2 * han, 0.01);
    EXPECT_NEAR(rects[0].y(), 0, 0.01);
    EXPECT_NEAR(rects[0].height(), lineHeight, 0.01);
    EXPECT_NEAR(rects[1].x(), 0, 0.01);
    EXPECT_NEAR(rects[1].width(), 3 * han, 0.01);
    EXPECT_NEAR(rects[1].y(), lineHeight, 0.01);

    // A range on one line, a range past the end, an empty one.
    auto one = layout.rectsForRange({2, 3});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(one[0].x(), 2 * han, 0.01);
    EXPECT_NEAR(one[0].width(), 3 * han, 0.01);
    // The range is cut at the end of the text: from 13 to 15 leaves two characters. One that
    // starts at 15 has nothing left.
    auto tail = layout.rectsForRange({13, 1000});
    ASSERT_EQ(tail.size(), 1u);
    EXPECT_NEAR(tail[0].width(), 2 * han, 0.01);
    EXPECT_TRUE(layout.rectsForRange({15, 3}).empty());
    EXPECT_TRUE(layout.rectsForRange({3, 0}).empty());
    // Start plus length overflows size_t here, so a layout that simply added the two would get a
    // wrong end.
    EXPECT_TRUE(layout.rectsForRange({SIZE_MAX - 1, SIZE_MAX}).empty());
}

TEST(TextLayoutTest, CharacterIndexAtAPoint) {
    // UTF-16: a=0 b=1 😀=2,3 c=4 d=5 中=6 文=7 !=8
    const std::string text = "ab😀cd中文!";
    TextLayout layout(text, options(0));
    // Index 3 is missing because it is the second half of 😀; a point on the emoji must give 2,
    // where the pair begins.
    const std::vector<size_t> starts = {0, 1, 2, 4, 5, 6, 7, 8};
    for (size_t index : starts) {
        size_t length = index == 2 ? 2 : 1;
        auto rects = layout.rectsForRange({index, length});
        ASSERT_EQ(rects.size(), 1u) << index;
        Rect r = rects[0];
        EXPECT_GT(r.width(), 2) << index;
        // The index is that of the character under the point, not of the nearest gap between
        // characters, so 0.8 of the way across still gives the same one.
        for (double fx : {0.2, 0.5, 0.8}) {
            EXPECT_EQ(layout.characterIndexAt({r.x() + fx * r.width(), r.midY()}), index) << index << " " << fx;
        }
    }
    // Outside the line: left of it, right of its end, above and below.
    Size size = layout.size();
    EXPECT_FALSE(layout.characterIndexAt({-1, 5}));
    EXPECT_FALSE(layout.characterIndexAt({size.width + 1, 5}));
    EXPECT_FALSE(layout.characterIndexAt({5, -1}));
    EXPECT_FALSE(layout.characterIndexAt({5, size.height + 1}));
    // NAN fails every comparison, so a check written as x < 0 or x > width would let it through.
    EXPECT_FALSE(layout.characterIndexAt({NAN, 5}));

    // On the second of two lines, after a wrap, in the shorter line's empty
    // tail.
    const double han = hanAdvance();
    TextLayout two(repeat("汉", 10) + "a😀b", options(10 * han + 0.5));
    ASSERT_EQ(two.lineCount(), 2);
    // Ten Chinese characters fill line one; then a is 10, 😀 is 11 and 12, and b is 13.
    auto b = two.rectsForRange({13, 1});
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(two.characterIndexAt(b[0].center()), 13u);
    EXPECT_EQ(two.characterIndexAt({han * 2.5, 5}), 2u);
    // Eight advances along is still inside line one but far past the three characters of line two,
    // so the answer depends on the line the point is in.
    EXPECT_FALSE(two.characterIndexAt({han * 8, b[0].midY()}));
}

TEST(TextLayoutTest, EveryScriptHasGlyphs) {
    const std::vector<std::string> samples = {
        "聊天消息：你好，世界！今天天气怎么样？",
        "繁體中文與简体中文",
        "ภาษาไทย สวัสดีครับ",
        "😀😂👍🏻❤️🎉👨‍👩‍👧‍👦🇨🇳",
        "mixed 中文 ไทย 😀 text",
        "日本語のテキスト、한국어",
    };
    for (const std::string& s : samples) {
        TextLayout layout(s, options(200));
        EXPECT_EQ(layout.unknownGlyphCount(), 0) << s;
        EXPECT_GT(layout.size().width, 0) << s;
    }
    // A code point no font has is counted.
    EXPECT_GT(TextLayout("x\xF3\xBF\xBF\xBD", options(200)).unknownGlyphCount(), 0);
}

TEST(TextLayoutTest, AttributesChangeTheLayout) {
    const Font base = Font::systemFont(15);
    const double plain = TextLayout("abcd", options(0)).size().width;

    // Letter spacing (kern) goes between the characters.
    TextAttributes kern;
    kern.kern = 4.0;
    TextLayout spaced(AttributedString("abcd", kern), options(0));
    // Four characters have three gaps, so 3 * 4 = 12 points are added and none after the last. The
    // tolerance is for sizes rounded to whole points.
    EXPECT_NEAR(spaced.size().width - plain, 3 * 4, 1.0);

    // A bigger font in one run makes that line taller and the run wider.
    AttributedString mixed("ab", {});
    TextAttributes big;
    big.font = Font::systemFont(30);
    mixed.append("cd", big);
    TextLayout tall(mixed, options(0));
    EXPECT_NEAR(tall.size().height, Font::systemFont(30).lineHeight(), 1.0);
    // The font is twice as large, but ab and cd need not be equally wide, so the limit is 1.8
    // times rather than 2.
    EXPECT_GT(tall.rectsForRange({2, 2})[0].width(), 1.8 * TextLayout("ab", options(0)).size().width);

    // Line spacing goes between lines.
    TextAttributes spacing;
    ParagraphStyle paragraph;
    paragraph.lineSpacing = 6;
    spacing.paragraphStyle = paragraph;
    TextLayout spacedLines(AttributedString("一\n二\n三", spacing), options(0));
    // Three lines have two gaps between them, so 12 points are added; nothing follows the last
    // line.
    EXPECT_EQ(spacedLines.size().height, std::ceil(3 * base.lineHeight() + 2 * 6));
    auto third = spacedLines.rectsForRange({4, 1});
    ASSERT_EQ(third.size(), 1u);
    EXPECT_NEAR(third[0].y(), 2 * (base.lineHeight() + 6), 0.01);

    // A minimum line height sets every line.
    paragraph = {};
    // The style was emptied first, so the line spacing of 6 does not add to the two lines of 40.
    paragraph.minimumLineHeight = 40;
    spacing.paragraphStyle = paragraph;
    EXPECT_NEAR(TextLayout(AttributedString("一\n二", spacing), options(0)).size().height, 80, 1.0);

    // Alignment within the width.
    for (auto [alignment, expectedX] : std::vector<std::pair<TextAlignment, double>>{
             {TextAlignment::Natural, 0}, {TextAlignment::Left, 0}, {TextAlignment::Center, (200 - plain) / 2},
             {TextAlignment::Right, 200 - plain}}) {
        TextLayout::Options o = options(200);
        o.alignment = alignment;
        TextLayout aligned("abcd", o);
        EXPECT_NEAR(aligned.rectsForRange({0, 4}).at(0).x(), expectedX, 1.0) << static_cast<int>(alignment);
        // The size is that of the text itself, not of the 200 points it was aligned in.
        EXPECT_LE(aligned.size().width, std::ceil(plain));
    }

    // Head indents move the lines they apply to.
    const double han = hanAdvance();
    paragraph = {};
    paragraph.firstLineHeadIndent = 30;
    paragraph.headIndent = 10;
    spacing.paragraphStyle = paragraph;
    // With 15-point characters the first line has 150.5 - 30 = 120.5 points and holds eight, the
    // others 140.5 and hold nine, so twenty characters take three lines.
    TextLayout indented(AttributedString(repeat("汉", 20), spacing), options(10 * han + 0.5));
    auto rects = indented.rectsForRange({0, 20});
    ASSERT_GE(rects.size(), 2u);
    EXPECT_NEAR(rects[0].x(), 30, 0.01);
    EXPECT_NEAR(rects[1].x(), 10, 0.01);
    // An indent is taken out of the width instead of pushing the line past its right edge.
    EXPECT_LE(rects[0].maxX(), 10 * han + 0.5 + 0.01);
    EXPECT_LE(rects[1].maxX(), 10 * han + 0.5 + 0.01);
}

TEST(TextLayoutTest, AttachmentsTakeTheirWidthOfAdvance) {
    auto attachment = std::make_shared<TextAttachment>();
    // Of the 24 points of height, 4 hang below the baseline and 20 stand above it, so the first
    // baseline has to come down to at least 20.
    attachment->bounds = Rect(0, -4, 24, 24);
    AttributedString text("a", {});
    text.append(AttributedString::withAttachment(attachment));
    text.append("b", {});
    TextLayout layout(text, options(0));
    const double a = TextLayout("a", options(0)).rectsForRange({0, 1}).at(0).width();
    auto rect = layout.rectsForRange({1, 1});
    ASSERT_EQ(rect.size(), 1u);
    EXPECT_NEAR(rect[0].x(), a, 0.01);
    EXPECT_NEAR(rect[0].width(), 24, 0.01);
    // The character after the attachment starts exactly 24 points further on, so the image's width
    // is all that is added.
    EXPECT_NEAR(layout.rectsForRange({2, 1}).at(0).x(), a + 24, 0.01);
    EXPECT_EQ(layout.unknownGlyphCount(), 0);
    // Taller than the font's ascent: the line grows to hold it.
    const Font font = Font::systemFont(15);
    EXPECT_GE(layout.firstBaseline(), 20 - 0.01);
    EXPECT_GE(layout.size().height, std::floor(20 + font.descender()));
    // Twelve points in and ten up from the baseline is about the middle of the part of the image
    // above the baseline.
    EXPECT_EQ(layout.characterIndexAt({a + 12, layout.firstBaseline() - 10}), 1u);
}

TEST(TextLayoutTest, BadInputNeverBreaksALayout) {
    // The string with a NUL byte is given its length of 3, since a plain literal would end at that
    // byte.
    const std::vector<std::string> texts = {
        "",
        "\n",
        "\r\n\r\n",
        std::string("a\0b", 3),
        "\xFF\xFE bad \xC3",
        "\xED\xA0\x80\xF4\x90\x80\x80",
        "\xEF\xBF\xBC",
        "\t tab",
        repeat("w", 3000),
    };
    for (const std::string& t : texts) {
        // The widths cover no limit, negative, narrow, almost zero and not a number, each paired
        // with a mode and limit so that wrapping and truncation both meet the bad text.
        for (auto [width, lines, mode] : std::vector<std::tuple<double, int, LineBreakMode>>{
                 {0, 0, LineBreakMode::WordWrap},
                 {-5, 2, LineBreakMode::TruncateTail},
                 {50, 1, LineBreakMode::TruncateMiddle},
                 {50, 0, LineBreakMode::TruncateHead},
                 {1e-6, 3, LineBreakMode::CharWrap},
                 {NAN, 0, LineBreakMode::Clip},
             }) {
            SCOPED_TRACE(testing::Message() << utf16Length(t) << " units, width " << width);
            TextLayout layout(t, options(width, lines, mode));
            Size size = layout.size();
            EXPECT_GE(size.width, 0);
            EXPECT_GE(size.height, 0);
            if (lines > 0) {
                EXPECT_LE(layout.lineCount(), lines);
            }
            // The results of these four calls are not looked at; the test is that they return at
            // all for ranges and points far outside the text.
            layout.rectsForRange({0, 10000});
            layout.rectsForRange({10000, 5});
            layout.characterIndexAt({1, 1});
            layout.characterIndexAt({-1e12, 1e12});
            auto index = layout.characterIndexAt({2, 5});
            if (index) {
                // An index has to be one that the text really has. The max lets 0 through for an
                // empty text, where a limit of 0 would allow no index.
                EXPECT_LT(*index, std::max<size_t>(1, utf16Length(t)));
            }
        }
    }
    // Empty text has no lines at all, not one empty line, so its height is 0 too.
    TextLayout empty("", options(100));
    EXPECT_EQ(empty.size(), (Size{0, 0}));
    EXPECT_EQ(empty.lineCount(), 0);
    EXPECT_FALSE(empty.isTruncated());
    EXPECT_FALSE(empty.characterIndexAt({0, 0}));

    // A moved-from layout answers safely.
    TextLayout moved("abc", options(0));
    TextLayout into = std::move(moved);
    EXPECT_GT(into.size().width, 0);
    // Reading the moved-from layout is what is being tested: it has to behave like an empty one.
    EXPECT_EQ(moved.lineCount(), 0); // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(moved.rectsForRange({0, 1}).empty());
}

TEST(TextLayoutTest, LayoutsOnSeveralThreadsAgreeWithTheMainThread) {
    std::vector<std::string> texts;
    // The texts repeat their phrase one to nine times, so short and wrapped ones mix, and the
    // number at the end makes them all different.
    for (int i = 0; i < 40; ++i) texts.push_back(repeat("聊天 message 😀 ", 1 + i % 9) + std::to_string(i));
    std::vector<Size> expected;
    for (const std::string& t : texts) expected.push_back(TextLayout(t, options(180)).size());
    // Each thread fills its own entry and the outer vector keeps its size while they run, so no
    // lock is needed.
    std::vector<std::vector<Size>> results(4);
    std::vector<std::thread> threads;
    for (size_t n = 0; n < results.size(); ++n) {
        // n is captured by value because the loop goes on changing it; the rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, n] {
            for (int round = 0; round < 3; ++round) {
                // Each round starts over, so an entry ends up with the 40 sizes of the last round,
                // as many as expected has.
                results[n].clear();
                for (const std::string& t : texts) {
                    results[n].push_back(TextLayout(t, options(180)).size());
                }
            }
        });
    }
    // Every thread has to be joined before the results are read, and before the vectors they use
    // go out of scope.
    for (std::thread& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, expected);
}

TEST(TextLayoutTest, AWordBrokenAcrossLinesGetsNoHyphen) {
    const std::string word = repeat("m", 40);
    for (LineBreakMode mode : {LineBreakMode::CharWrap, LineBreakMode::WordWrap}) {
        TextLayout layout(word, options(100, 0, mode));
        ASSERT_GE(layout.lineCount(), 2);
        const double lineHeight = Font::systemFont(15).lineHeight();
        // The index at the start of line two is also the number of characters on line one, since
        // all of them are one unit long.
        const auto secondLineStart = layout.characterIndexAt(Point{0.5, lineHeight * 1.5});
        ASSERT_TRUE(secondLineStart.has_value());
        ASSERT_GT(*secondLineStart, 0u);
        // The widest line is as wide as its own characters, with nothing
        // drawn after them.
        const double firstLine = TextLayout(repeat("m", static_cast<int>(*secondLineStart)), options(0)).size().width;
        // Every line is made of the same letter, so a hyphen added to a full line would make the
        // layout wider than those letters alone.
        EXPECT_LE(layout.size().width, firstLine) << static_cast<int>(mode);
    }
}

TEST(TextLayoutTest, EveryModeBreaksLinesBetweenWords) {
    // In the texts with spaces each line starts a word: the character
    // before it is a space. Thai (words without spaces) and Chinese break
    // where Pango's rules for the script allow: the same lines in both
    // modes.
    struct Case {
        const char* name;
        std::string text;
        double width;
        bool spaced;
    };
    const std::vector<Case> cases = {
        {"English", "Leave the group and delete its chat history?", 130, true},
        {"Malay", "Keluar dari kumpulan dan padam sejarahnya?", 110, true},
        {"Thai", "ออกจากกลุ่มและลบประวัติแชทหรือไม่?", 90, false},
        {"Chinese", "你确定要退出群聊，并且删除此群的聊天记录？", 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextLayout words(c.text, options(c.width, 0, LineBreakMode::WordWrap));
        TextLayout chars(c.text, options(c.width, 0, LineBreakMode::CharWrap));
        // With a single line there would be no break to check, and the loop below would pass
        // without doing anything.
        ASSERT_GE(chars.lineCount(), 2);
        EXPECT_EQ(words.lineCount(), chars.lineCount());
        EXPECT_EQ(words.size(), chars.size());
        EXPECT_LE(chars.size().width, c.width);
        if (!c.spaced) continue;
        const double lineHeight = chars.size().height / chars.lineCount();
        for (int line = 1; line < chars.lineCount(); ++line) {
            // Half a point in and half way down a line gives the first character of that line.
            const auto start = chars.characterIndexAt(Point{0.5, lineHeight * (line + 0.5)});
            ASSERT_TRUE(start.has_value());
            ASSERT_GT(*start, 0u);
            ASSERT_LT(*start, c.text.size());
            // The index counts UTF-16 units and the string holds bytes. The two agree here because
            // the texts marked as spaced are plain ASCII.
            EXPECT_EQ(c.text[*start - 1], ' ') << "line " << line << " starts inside a word";
        }
    }
}

TEST(TextLayoutTest, AnEllipsisIsToldApartFromLinesLeftOut) {
    const std::string text = "The announcement or description of the group";
    TextLayout tail(text, options(120, 1, LineBreakMode::TruncateTail));
    // isTruncated() tells that some text is not shown, isEllipsized() that an ellipsis was put in
    // its place. Clip gives the first without the second.
    EXPECT_TRUE(tail.isTruncated());
    EXPECT_TRUE(tail.isEllipsized());
    TextLayout clipped(text, options(120, 1, LineBreakMode::Clip));
    EXPECT_TRUE(clipped.isTruncated());
    EXPECT_FALSE(clipped.isEllipsized());
    // With no width limit the text fits on its one line, so the truncating mode has nothing to
    // cut.
    TextLayout fits(text, options(0, 1, LineBreakMode::TruncateTail));
    EXPECT_FALSE(fits.isTruncated());
    EXPECT_FALSE(fits.isEllipsized());
    // A last line shown that ends its paragraph gets the ellipsis by hand.
    TextLayout paragraphs("one\ntwo\nthree", options(200, 2, LineBreakMode::TruncateTail));
    EXPECT_TRUE(paragraphs.isEllipsized());
}

TEST(TextLayoutTest, TheInkOfTheLinesShownLiesAboutTheirBox) {
    TextLayout one("Hg", options(0));
    const Rect ink = one.inkRect();
    // An empty rect would meet the upper limits below, so it is ruled out first.
    ASSERT_FALSE(ink.isEmpty());
    // Inside the line box, give or take a point, and most of its height.
    EXPECT_GE(ink.minY(), -1);
    EXPECT_LE(ink.maxY(), one.size().height + 1);
    EXPECT_GT(ink.height(), one.size().height * 0.5);
    EXPECT_LE(ink.maxX(), one.size().width + 1);
    // Five lines shown of seven: their ink, not the others'.
    TextLayout five("a\nb\nc\nd\ne\nf\ng", options(100, 5));
    EXPECT_LE(five.inkRect().maxY(), five.size().height + 1);
    // Four of the five lines end at 0.8 of the height, so ink beyond that can come only from the
    // fifth. The check before it rules out ink from lines six and seven.
    EXPECT_GT(five.inkRect().maxY(), five.size().height * 0.8);
    // Spaces take up width but leave no ink, so the rect is empty although the layout is not.
    EXPECT_TRUE(TextLayout("   ", options(0)).inkRect().isEmpty());
    EXPECT_TRUE(TextLayout("", options(0)).inkRect().isEmpty());
}

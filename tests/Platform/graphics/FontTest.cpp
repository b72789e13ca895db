/*
 * Checks that a font asked for by name or size resolves to an expected family, weight, slant and
 * size, and that its metrics agree with the text layout built from it. The name table covers
 * parsing and fallback, the metrics test sets each sample font into a TextLayout and compares
 * heights and baseline, and the last test covers equality, resizing and extreme sizes. The family
 * and description checks depend on the fonts fontconfig finds, so they need the Noto and DejaVu
 * families installed.
 */
#include "Font.h"
#include "FontConfig.h"
#include "TextLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace platform;

TEST(FontTest, NamedFontsKeepTheirStyleAndFallBackToTheDefaultFamily) {
    struct Case {
        const char* name;
        std::string family;
        FontWeight weight;
        bool italic;
    };
    // A style suffix survives the loss of its family: BoldOblique sets both weight and slant, a
    // trailing MT is ignored, and UltraLight is expected as Light. An empty name gives the default
    // family at regular weight.
    const std::vector<Case> cases = {
        {"PingFangSC-Regular", kDefaultFontFamily, FontWeight::Regular, false},
        {"PingFangSC-Medium", kDefaultFontFamily, FontWeight::Medium, false},
        {"PingFangSC-Semibold", kDefaultFontFamily, FontWeight::Semibold, false},
        {"PingFangSC-Light", kDefaultFontFamily, FontWeight::Light, false},
        {"Helvetica-Bold", kDefaultFontFamily, FontWeight::Bold, false},
        {"Helvetica-BoldOblique", kDefaultFontFamily, FontWeight::Bold, true},
        {"Arial-BoldMT", kDefaultFontFamily, FontWeight::Bold, false},
        {"Arial-ItalicMT", kDefaultFontFamily, FontWeight::Regular, true},
        {"HelveticaNeue-Light", kDefaultFontFamily, FontWeight::Light, false},
        {"HelveticaNeue-UltraLight", kDefaultFontFamily, FontWeight::Light, false},
        {"Helvetica", kDefaultFontFamily, FontWeight::Regular, false},
        {"Arial", kDefaultFontFamily, FontWeight::Regular, false},
        {"", kDefaultFontFamily, FontWeight::Regular, false},
        // Families fontconfig has keep their name.
        {"Noto Sans CJK SC", "Noto Sans CJK SC", FontWeight::Regular, false},
        {"DejaVu Sans-Bold", "DejaVu Sans", FontWeight::Bold, false},
        {"NotoSansThai-Regular", "Noto Sans Thai", FontWeight::Regular, false},
        {"DejaVu Sans Bold", "DejaVu Sans", FontWeight::Bold, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Font f = Font::named(c.name, 14);
        EXPECT_EQ(f.family(), c.family);
        EXPECT_EQ(f.weight(), c.weight);
        EXPECT_EQ(f.italic(), c.italic);
        EXPECT_EQ(f.pointSize(), 14);
    }
}

TEST(FontTest, MetricsComeFromTheFontAndScaleWithItsSize) {
    Font f15 = Font::systemFont(15);
    Font f30 = Font::systemFont(30);
    EXPECT_EQ(f15.family(), kDefaultFontFamily);
    EXPECT_GT(f15.ascender(), 10);
    EXPECT_LT(f15.ascender(), 20);
    EXPECT_GT(f15.descender(), 1);
    EXPECT_LT(f15.descender(), 8);
    // A font may add a line gap, so the line height can exceed ascent plus descent but not fall
    // below their sum; 0.01 absorbs rounding.
    EXPECT_GE(f15.lineHeight(), f15.ascender() + f15.descender() - 0.01);
    EXPECT_NEAR(f30.ascender(), 2 * f15.ascender(), 0.05);
    EXPECT_NEAR(f30.lineHeight(), 2 * f15.lineHeight(), 0.05);

    // The line height is the height a line of that font takes in a layout,
    // and the ascender is where its baseline sits.
    struct Sample {
        Font font;
        const char* text; // in the font's own script
    };
    for (const Sample& c : std::vector<Sample>{{f15, "Hg 中文"}, {Font::boldSystemFont(17), "Hg 中文"},
                                               {Font::named("DejaVu Sans", 12), "Hg"}}) {
        const Font& f = c.font;
        SCOPED_TRACE(f.pangoDescription());
        TextLayout::Options o;
        o.font = f;
        TextLayout one(c.text, o);
        EXPECT_EQ(one.lineCount(), 1);
        EXPECT_EQ(one.size().height, std::ceil(f.lineHeight()));
        EXPECT_NEAR(one.firstBaseline(), f.ascender(), 0.01);
        TextLayout two(std::string(c.text) + "\n" + c.text, o);
        // The height is rounded up once for the whole text, not line by line: a line height of
        // 21.3 gives 22 for one line but 43 for two, not 44.
        EXPECT_EQ(two.size().height, std::ceil(2 * f.lineHeight()));
    }
}

TEST(FontTest, DescriptionsAndValueSemantics) {
    EXPECT_EQ(Font::systemFont(15).pangoDescription(), "Noto Sans CJK SC 15px");
    EXPECT_EQ(Font::boldSystemFont(15).pangoDescription(), "Noto Sans CJK SC Bold 15px");
    EXPECT_EQ(Font::mediumSystemFont(12.5).pangoDescription(), "Noto Sans CJK SC Medium 12.5px");
    // PingFangSC falls back to the default family, so both sides hold the same family, weight and
    // size and compare equal.
    EXPECT_EQ(Font::systemFont(15, FontWeight::Semibold), Font::named("PingFangSC-Semibold", 15));
    Font f = Font::named("Helvetica-Bold", 15);
    EXPECT_EQ(f.withSize(20).pointSize(), 20);
    EXPECT_EQ(f.withSize(20).weight(), FontWeight::Bold);
    EXPECT_NE(f, f.withSize(20));
    // A bold face is wider for the same text.
    TextLayout::Options regular, bold;
    regular.font = Font::systemFont(20);
    bold.font = Font::boldSystemFont(20);
    EXPECT_GT(TextLayout("Hello world", bold).size().width, TextLayout("Hello world", regular).size().width);
    // Sizes that make no sense still give a usable font.
    for (double size : {0.0, -3.0, 1e9}) {
        // The size actually chosen is left open; the checks ask for a positive line height and a
        // layout whose height is not negative.
        Font odd = Font::systemFont(size);
        EXPECT_GT(odd.lineHeight(), 0) << size;
        EXPECT_GE(TextLayout::measure("x", odd, 100).height, 0) << size;
    }
}

/*
 * Checks a label's measuring, its drawing and how often it lays its text out. The first tests
 * compare sizes, line counts and the extent of drawn ink with the label's frame. The later ones
 * count layouts through `layoutsMade` and compare each reused result, pixel by pixel, with the
 * same look drawn by a label that has never been used, so that saving work can't change the
 * picture. `applyLook`, `drawnFresh` and `sameLabelPixels` share one fixed place for the label and
 * have to change together.
 */
#include "Canvas.h"
#include "Image.h"
#include "Label.h"
#include "PixelProbe.h"
#include "TextLayout.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

using namespace platform;

namespace {

// Mixes Chinese, which has no spaces, with English words, so both ways of breaking a line come up.
// Tests rely on it filling at least three lines at 200 points.
const std::string kLongText =
    "今天下午三点在三楼会议室开会，请大家准时参加，会议内容包括项目进度和下季度计划 and a few English words too.";

class LabelTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window->setBackgroundColor(Color::whiteColor());
        label = add(std::make_shared<Label>(Rect(20, 100, 200, 200)));
        label->setFont(Font::systemFont(16));
    }
    std::shared_ptr<Label> label;
};

TEST_F(LabelTest, DefaultsFollowThePlatform) {
    // A new label is needed here because the fixture has already changed the font of its own.
    Label fresh;
    EXPECT_EQ(fresh.font(), Font::systemFont(17));
    EXPECT_EQ(fresh.textColor(), Color::blackColor());
    EXPECT_EQ(fresh.numberOfLines(), 1);
    EXPECT_EQ(fresh.lineBreakMode(), LineBreakMode::TruncateTail);
    EXPECT_EQ(fresh.className(), "Label");
    EXPECT_FALSE(fresh.isUserInteractionEnabled());
}

TEST_F(LabelTest, NumberOfLinesLimitsWhatIsMeasuredAndDrawn) {
    label->setText(kLongText);
    // The height of one character serves as the unit for counting lines.
    const double oneLine = TextLayout::measure("会", label->font(), 0).height;

    struct Case {
        int numberOfLines;
        int expectedLines; // in the 200 x 200 bounds
        bool truncated;
    };
    // Laid out apart from the label with the same width and font, so the expected count doesn't
    // come from the code under test.
    const int allLines = TextLayout(kLongText, [] {
                             TextLayout::Options o;
                             o.maxWidth = 200;
                             o.font = Font::systemFont(16);
                             return o;
                         }()).lineCount();
    // With fewer than three lines, a limit of two would cut nothing and the second case would mean
    // nothing.
    ASSERT_GE(allLines, 3);
    const Case cases[] = {{1, 1, true}, {2, 2, true}, {0, allLines, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numberOfLines);
        label->setNumberOfLines(c.numberOfLines);
        // A height of 0 sets no limit: the line limit alone decides how tall the answer is.
        Size fit = label->sizeThatFits({200, 0});
        EXPECT_LE(fit.width, 200);
        // Allows 2 points a line, since lines that mix scripts may differ a little in height from
        // the one measured.
        EXPECT_NEAR(fit.height, c.expectedLines * oneLine, c.expectedLines * 2.0);
        EXPECT_EQ(label->lineCount(), c.expectedLines);
        EXPECT_EQ(label->isTruncated(), c.truncated);
    }
}

TEST_F(LabelTest, UnlimitedLinesStopAtTheBoundsHeight) {
    label->setNumberOfLines(0);
    label->setText(kLongText + kLongText + kLongText);
    const double oneLine = TextLayout::measure("会", label->font(), 0).height;
    // Room for two and a half lines. Only whole lines count, so the third is dropped and the text
    // is reported as truncated although no line limit is set.
    label->setFrame(Rect(20, 100, 200, std::floor(oneLine * 2.5)));
    EXPECT_EQ(label->lineCount(), 2);
    EXPECT_TRUE(label->isTruncated());
}

TEST_F(LabelTest, SizeThatFitsGrowsWithTheText) {
    label->setNumberOfLines(0);
    Size previous{0, 0};
    // Runs with 1, 14, 27 and 40 words.
    for (int words = 1; words <= 40; words += 13) {
        std::string text;
        for (int i = 0; i < words; ++i) text += "消息 ";
        label->setText(text);
        Size fit = label->sizeThatFits({200, 0});
        EXPECT_LE(fit.width, 200);
        EXPECT_GE(fit.height, previous.height);
        // More words may widen a line without adding one, so growth in either direction counts.
        EXPECT_TRUE(fit.height > previous.height || fit.width > previous.width) << words;
        previous = fit;
    }
    // Single line: the full width, cut to the width given.
    label->setNumberOfLines(1);
    label->setText("short");
    // A width of 0 asks for the natural size, without a limit, while the 10 below is a real limit
    // and caps the result.
    Size natural = label->sizeThatFits({0, 0});
    EXPECT_EQ(label->sizeThatFits({1000, 0}), natural);
    EXPECT_EQ(label->sizeThatFits({10, 0}).width, 10);
    EXPECT_EQ(label->intrinsicContentSize(), natural);
    label->setText("");
    EXPECT_EQ(label->sizeThatFits({200, 0}), (Size{0, 0}));
}

TEST_F(LabelTest, RenderedInkLiesInTheTextRectByAlignment) {
    label->setText("你好 World");
    label->setTextColor(Color::blackColor());
    struct Case {
        TextAlignment alignment;
        const char* name;
    };
    const Case cases[] = {{TextAlignment::Left, "left"}, {TextAlignment::Center, "center"}, {TextAlignment::Right, "right"}};
    // Starts left of the label, so the first case passes easily. After that each alignment must
    // put its ink at least 20 points right of the one before, which is why the order of the cases
    // matters.
    double previousMid = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        label->setTextAlignment(c.alignment);
        PixelProbe probe(window->snapshot(2));
        Rect textRect = label->convertRectTo(label->textRectForBounds(label->bounds()), nullptr);
        // Looks 20 points beyond the label on each side, so ink that strayed outside would be
        // found and not cut off by the search area.
        Rect ink = probe.inkBounds(label->frameInWindow().inset(-20, -20), Color::whiteColor(), 0.3);
        ASSERT_FALSE(ink.isEmpty());
        // A point of slack for smoothed glyph edges.
        EXPECT_TRUE(textRect.inset(-1, -1).contains(ink))
            << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height() << " rect "
            << textRect.x() << "," << textRect.y() << " " << textRect.width() << "x" << textRect.height();
        // Vertically centred in the label's bounds.
        EXPECT_NEAR(textRect.midY(), label->frameInWindow().midY(), 0.5);
        // Looser than the check on the text rectangle, as the glyphs' ink need not sit in the
        // middle of their line.
        EXPECT_NEAR(ink.midY(), label->frameInWindow().midY(), 6);
        EXPECT_GT(ink.midX(), previousMid + 20);
        previousMid = ink.midX();
    }
}

TEST_F(LabelTest, TruncatedTailStaysInsideTheLabel) {
    label->setFrame(Rect(20, 100, 120, 30));
    label->setText(kLongText);
    PixelProbe probe(window->snapshot(2));
    // Searches the whole window, so a tail drawn past the label's right edge at 20 + 120 = 140
    // would be caught.
    Rect ink = probe.inkBounds(Rect(0, 0, 375, 812), Color::whiteColor(), 0.3);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.minX(), 20 - 1);
    EXPECT_LE(ink.maxX(), 140 + 1);
    EXPECT_TRUE(label->isTruncated());
    // Truncation affects the drawing alone: the text reported is still complete.
    EXPECT_EQ(label->visibleText(), kLongText);
}

TEST_F(LabelTest, AttributedRunsKeepTheirOwnColour) {
    AttributedString text("红色");
    TextAttributes red;
    red.foregroundColor = Color::redColor();
    text.append(" black", {});
    // The range covers the first two characters. The appended part keeps the label's default
    // colour.
    text.addAttributes(red, {0, 2});
    label->setAttributedText(text);
    EXPECT_EQ(label->text(), "红色 black");
    PixelProbe probe(window->snapshot(2));
    Rect area = label->frameInWindow();
    // The limits are loose so that solid strokes pass while the paler, smoothed edges fall into
    // neither group.
    auto reddish = [](Color c) { return c.alpha > 0.5 && c.red > 0.7 && c.green < 0.3 && c.blue < 0.3; };
    auto dark = [](Color c) { return c.alpha > 0.5 && c.red < 0.3 && c.green < 0.3 && c.blue < 0.3; };
    Rect redInk = probe.inkBounds(area, reddish);
    Rect darkInk = probe.inkBounds(area, dark);
    ASSERT_FALSE(redInk.isEmpty());
    ASSERT_FALSE(darkInk.isEmpty());
    // The red characters come first, so their ink ends where the black begins, give or take a
    // point.
    EXPECT_LT(redInk.maxX(), darkInk.minX() + 1);
    // Setting plain text drops the attributes.
    label->setText("plain");
    EXPECT_FALSE(label->hasAttributedText());
}

// What a label shows, set on one label after another.
struct Look {
    // The defaults describe a wrapped text: no line limit, 200 points wide.
    std::string text;
    Font font = Font::systemFont(16);
    double width = 200;
    int lines = 0;
    TextAlignment alignment = TextAlignment::Natural;
};

void applyLook(Label& label, const Look& look) {
    // Sets each property on each call, even unchanged ones, so nothing stays from an earlier look.
    // The frame's origin and height are fixed because the pixel comparison expects them.
    label.setText(look.text);
    label.setFont(look.font);
    label.setNumberOfLines(look.lines);
    label.setTextAlignment(look.alignment);
    label.setFrame(Rect(20, 100, look.width, 160));
}

// The look drawn by a label that never measured or drew before, alone in a
// window of its own.
ImageRef drawnFresh(const Look& look) {
    // A second window with the same background and the label in the same place, so the two
    // snapshots can be compared pixel for pixel.
    auto other = std::make_shared<Window>(Screen::bounds());
    other->setBackgroundColor(Color::whiteColor());
    auto fresh = std::make_shared<Label>();
    applyLook(*fresh, look);
    other->addSubview(fresh);
    return other->snapshot(2);
}

// Every pixel of the label's area (20,100 200 x 160, at scale 2) alike.
::testing::AssertionResult sameLabelPixels(const Image& a, const Image& b) {
    // At two pixels a point y runs from 100 x 2 = 200 to 260 x 2 = 520 and x from 40 to 440. A
    // wider label is compared on this part alone. The first difference ends the search and names
    // its place.
    for (int y = 200; y < 520; ++y)
        for (int x = 40; x < 440; ++x)
            if (a.rawPixel(x, y) != b.rawPixel(x, y))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs";
    return ::testing::AssertionSuccess();
}

TEST_F(LabelTest, LayoutIsReusedUntilTheTextFontOrWidthChanges) {
    Look look{kLongText};
    applyLook(*label, look);
    label->setPreferredMaxLayoutWidth(200);
    // Measured, drawn, measured and drawn again: one layout.
    EXPECT_GT(label->sizeThatFits({200, 0}).height, 40);
    auto before = window->snapshot(2);
    EXPECT_EQ(label->intrinsicContentSize(), label->sizeThatFits({200, 0}));
    window->snapshot(2);
    // Two snapshots, the measurements and the intrinsic size share a single layout.
    EXPECT_EQ(label->layoutsMade(), 1);
    EXPECT_TRUE(sameLabelPixels(*before, *drawnFresh(look)));

    struct Change {
        const char* name;
        std::function<void(Look&)> change;
    };
    // The changes add up, each row starting from the look the row before left. The last row sets
    // the same values again, which must not cost a layout.
    const Change changes[] = {
        {"text", [](Look& l) { l.text = "换一段文字 and another text that wraps over two lines at least"; }},
        {"font", [](Look& l) { l.font = Font::boldSystemFont(19); }},
        {"width", [](Look& l) { l.width = 150; }},
        {"nothing", [](Look&) {}},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.change(look);
        applyLook(*label, look);
        // Read after the setters, so the difference below is what drawing and measuring cost.
        const int made = label->layoutsMade();
        auto image = window->snapshot(2);
        window->snapshot(2);
        label->sizeThatFits({look.width, 0});
        // One new layout for a real change, although the look is drawn twice and measured once
        // after it.
        EXPECT_EQ(label->layoutsMade(), made + (std::string(c.name) == "nothing" ? 0 : 1));
        PixelProbe probe(image);
        EXPECT_FALSE(probe.inkBounds(label->frameInWindow(), Color::whiteColor(), 0.3).isEmpty());
        EXPECT_TRUE(sameLabelPixels(*image, *drawnFresh(look)));
    }
}

TEST_F(LabelTest, TextMeasuredThenDrawnWhereItFitsIsLaidOutOnce) {
    struct Case {
        const char* name;
        Look look;
        double measuredAt; // sizeThatFits' width (0: none)
        bool drawnAtItsWidth; // the frame then as wide as the measured text
        int layouts;          // made by sizeThatFits and two frames
    };
    // A layout measured without a limit serves the drawing if the text fits and starts at the
    // left. Truncating at 120 or centring depends on the frame's width and takes a second one.
    // Wrapped text can be reused at the width of its own longest line, as the breaks stay the
    // same, but not at 260 after measuring at 200.
    const Case cases[] = {
        {"one line that fits", {"你好 World", Font::systemFont(16), 200, 1}, 0, false, 1},
        {"one line truncated", {kLongText, Font::systemFont(16), 120, 1}, 0, false, 2},
        {"one line centred", {"你好 World", Font::systemFont(16), 200, 1, TextAlignment::Center}, 0, false, 2},
        {"lines at their own width", {kLongText, Font::systemFont(16), 200, 0}, 200, true, 1},
        {"words at their own width",
         {"Could you send the file again? The meeting moved to 3pm tomorrow, so a lot of us can come along.",
          Font::systemFont(16), 180, 0},
         180, true, 1},
        {"lines wider than measured", {kLongText, Font::systemFont(16), 260, 0}, 200, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new label per case, so its count starts at nothing. The fixture's label has no text
        // and leaves the pixels alone.
        auto one = add(std::make_shared<Label>());
        Look look = c.look;
        applyLook(*one, look);
        const Size fit = one->sizeThatFits({c.measuredAt, 0});
        if (c.drawnAtItsWidth) {
            // Narrows the frame to what was measured, which may be less than the width asked
            // about, and still expects the same layout to do.
            look.width = fit.width;
            applyLook(*one, look);
        }
        auto image = window->snapshot(2);
        window->snapshot(2);
        EXPECT_EQ(one->layoutsMade(), c.layouts);
        EXPECT_TRUE(sameLabelPixels(*image, *drawnFresh(look)));
        // Each case's label sits in the same place, so it must go before the next is drawn.
        one->removeFromSuperview();
    }
}

} // namespace

namespace {

TEST_F(LabelTest, TheTextItShowsSetAgainIsNeitherLaidOutNorDrawnAgain) {
    auto picture = std::make_shared<TextAttachment>();
    picture->image = std::make_shared<Image>(8, 8, 2.0);
    picture->bounds = Rect(0, -4, 16, 16);
    AttributedString rich("thanks a lot ");
    rich.append(AttributedString::withAttachment(picture));
    TextAttributes red;
    red.foregroundColor = Color::redColor();
    rich.addAttributes(red, {0, 6});
    AttributedString otherPicture("thanks a lot ");
    // A copy with the same image and bounds but another object, which is enough to count as
    // different text.
    otherPicture.append(AttributedString::withAttachment(std::make_shared<TextAttachment>(*picture)));
    otherPicture.addAttributes(red, {0, 6});

    struct Case {
        const char* name;
        std::function<void(Label&)> first, again;
        bool drawnAgain;
    };
    // `first` sets the text that gets drawn and `again` sets it a second time. Equal text must
    // cost nothing, whereas plain text replacing attributed text is drawn again even though the
    // characters match.
    const Case cases[] = {
        {"the same plain text", [](Label& l) { l.setText("好的，明天见"); }, [](Label& l) { l.setText("好的，明天见"); },
         false},
        {"the same attributed text", [&](Label& l) { l.setAttributedText(rich); },
         [&](Label& l) { l.setAttributedText(rich); }, false},
        {"another picture object", [&](Label& l) { l.setAttributedText(rich); },
         [&](Label& l) { l.setAttributedText(otherPicture); }, true},
        {"plain text in place of attributed", [&](Label& l) { l.setAttributedText(AttributedString("好的")); },
         [](Label& l) { l.setText("好的"); }, true},
    };
    Canvas canvas(window->bounds().size, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.first(*label);
        // Brings the canvas up to date first, so the next frame holds just what `again` caused.
        // Without it the text from `first` would still be waiting to be drawn.
        window->renderFrame(canvas);
        const int made = label->layoutsMade();
        c.again(*label);
        // An empty result means that the frame had nothing to redraw.
        EXPECT_EQ(window->renderFrame(canvas).empty(), !c.drawnAgain);
        EXPECT_EQ(label->layoutsMade() > made, c.drawnAgain);
    }
}

} // namespace

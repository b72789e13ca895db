// How labels, buttons' titles and text fields' placeholders tell that the
// text they draw is cut, the report that collects it, and what gives a text
// room: the shrink floor, a label's text insets, a placeholder wrapping and
// shrinking in its field.

#include "Button.h"
#include "Label.h"
#include "PixelProbe.h"
#include "ScrollView.h"
#include "TextField.h"
#include "TextFitReport.h"
#include "TextLayout.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace platform;

namespace platform {
// A finding as the failure messages show it.
void PrintTo(const TextCutFinding& finding, std::ostream* out) {
    *out << finding.context << ": " << textCutName(finding.cut) << " " << finding.role << " (" << finding.viewClass
         << ") \"" << finding.text << "\"";
}
} // namespace platform

namespace {

class TextFitTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Off, whatever the environment says, until a case turns it on.
        TextFitReport::setEnabled(false);
        window->setBackgroundColor(Color::whiteColor());
    }
    std::shared_ptr<Label> label(const std::string& text, Rect frame, double fontSize = 15) {
        auto made = add(std::make_shared<Label>(frame));
        made->setFont(Font::systemFont(fontSize));
        made->setText(text);
        return made;
    }
    static double lineHeight(double fontSize = 15) { return TextLayout::measure("Hg", Font::systemFont(fontSize), 0).height; }
};

const std::string kSentence = "The withdrawal failed, please try again later";

TEST_F(TextFitTest, ALabelTellsHowItsTextIsCut) {
    const double line = lineHeight();
    struct Case {
        const char* name;
        Rect frame;
        int lines;
        LineBreakMode mode;
        TextCut cut;
        bool clips;
    };
    const std::vector<Case> cases = {
        {"fits on one line", Rect(10, 100, 360, line), 1, LineBreakMode::TruncateTail, TextCut::None, false},
        {"ellipsized", Rect(10, 100, 150, line), 1, LineBreakMode::TruncateTail, TextCut::Ellipsized, false},
        {"cut at the edge", Rect(10, 100, 150, line), 1, LineBreakMode::Clip, TextCut::Clipped, false},
        {"wraps into its height", Rect(10, 100, 150, 4 * line), 0, LineBreakMode::WordWrap, TextCut::None, false},
        {"lines past the height", Rect(10, 100, 150, 1.5 * line), 0, LineBreakMode::WordWrap, TextCut::Clipped, false},
        {"lines past the height, ellipsized", Rect(10, 100, 150, 1.5 * line), 0, LineBreakMode::TruncateTail,
         TextCut::Ellipsized, false},
        // Glyphs reaching out of a low frame are cut where the label clips,
        // or the view around it, or the window's edge.
        {"a frame lower than its glyphs", Rect(10, 100, 360, line * 0.4), 1, LineBreakMode::TruncateTail,
         TextCut::None, false},
        {"a clipping frame lower than its glyphs", Rect(10, 100, 360, line * 0.4), 1, LineBreakMode::TruncateTail,
         TextCut::Clipped, true},
        {"past the window's bottom", Rect(10, 812 - line * 0.5, 360, line), 1, LineBreakMode::TruncateTail,
         TextCut::Clipped, false},
        {"out of sight", Rect(400, 100, 360, line), 1, LineBreakMode::TruncateTail, TextCut::None, false},
        {"no size", Rect(10, 100, 0, 0), 1, LineBreakMode::TruncateTail, TextCut::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shown = label(kSentence, c.frame);
        shown->setNumberOfLines(c.lines);
        shown->setLineBreakMode(c.mode);
        shown->setClipsToBounds(c.clips);
        EXPECT_EQ(shown->textCut(), c.cut) << textCutName(shown->textCut());
        shown->removeFromSuperview();
    }
}

TEST_F(TextFitTest, AClippingViewAroundCutsAndAScrollViewsEdgeDoesNot) {
    const double line = lineHeight();
    for (const bool scrolling : {false, true}) {
        SCOPED_TRACE(scrolling ? "scroll view" : "clipping view");
        std::shared_ptr<View> around = scrolling ? std::make_shared<ScrollView>(Rect(10, 100, 300, 2 * line))
                                                 : std::make_shared<View>(Rect(10, 100, 300, 2 * line));
        around->setClipsToBounds(true);
        add(around);
        // The second of two lines hangs half out of the bottom.
        auto inside = std::make_shared<Label>(Rect(0, 1.5 * line, 300, line));
        inside->setFont(Font::systemFont(15));
        inside->setText("Each packet needs at least one coin");
        around->addSubview(inside);
        EXPECT_EQ(inside->textCut(), scrolling ? TextCut::None : TextCut::Clipped);
        around->removeFromSuperview();
    }
}

TEST_F(TextFitTest, AShrinkingFontStopsAtTheSmallestTextSize) {
    auto shrinking = label("Complaints and suggestions", Rect(10, 100, 300, 30), 20);
    shrinking->setAdjustsFontSizeToFitWidth(true);
    const double natural = TextLayout::measure(shrinking->text(), Font::systemFont(20), 0).width;
    ASSERT_LT(natural, 600);
    // Room for most of it: a smaller font, the whole text, nothing to report.
    shrinking->setFrame(Rect(10, 100, natural * 0.8, 30));
    EXPECT_EQ(shrinking->textCut(), TextCut::None);
    EXPECT_FALSE(shrinking->isTruncated());
    // A quarter of the room would take a 5-point font: the font stays at
    // the floor and the text is cut there.
    shrinking->setFrame(Rect(10, 100, natural * 0.25, 30));
    EXPECT_TRUE(shrinking->isTruncated());
    EXPECT_EQ(shrinking->textCut(), TextCut::Shrunk);
    PixelProbe probe(window->snapshot(2));
    const Rect ink = probe.inkBounds(shrinking->frameInWindow().inset(-2, -10), Color::whiteColor(), 0.3);
    ASSERT_FALSE(ink.isEmpty());
    // Glyphs of an 11-point font are well over 5 points high ("C", "l").
    EXPECT_GT(ink.height(), 0.6 * Label::kSmallestTextSize);
    // A font set below the floor is not made bigger.
    auto small = label("Complaints and suggestions", Rect(10, 200, 20, 30), 9);
    small->setAdjustsFontSizeToFitWidth(true);
    EXPECT_EQ(small->textCut(), TextCut::Ellipsized);
}

TEST_F(TextFitTest, ALabelSizedToFitTakesItsWholeLineWhateverItsWidthWas) {
    // A reused row's label, last sized for a short text.
    auto amount = label("\xC2\xA5" "0", Rect(10, 100, 0, 50), 16);
    amount->sizeToFit();
    const double shortWidth = amount->frame().width();
    amount->setText("\xC2\xA5" "10000.00");
    amount->sizeToFit();
    EXPECT_GT(amount->frame().width(), shortWidth);
    EXPECT_EQ(amount->frame().size, TextLayout::measure(amount->text(), Font::systemFont(16), 0));
    EXPECT_EQ(amount->frame().origin, (Point{10, 100}));
    EXPECT_EQ(amount->textCut(), TextCut::None);
    // More lines wrap at the width it has.
    auto lines = label(kSentence, Rect(10, 200, 120, 10), 15);
    lines->setNumberOfLines(0);
    lines->sizeToFit();
    EXPECT_LE(lines->frame().width(), 120);
    EXPECT_GT(lines->frame().height(), 2 * lineHeight() - 1);
    EXPECT_EQ(lines->textCut(), TextCut::None);
}

TEST_F(TextFitTest, TextInsetsKeepTheTextOffTheSides) {
    auto pill = label("Confirm", Rect(100, 100, 0, 0), 15);
    pill->setBackgroundColor(Color::blackColor());
    pill->setTextColor(Color::whiteColor());
    pill->setTextAlignment(TextAlignment::Center);
    pill->setTextInsets({6, 16, 6, 16});
    const Size text = TextLayout::measure("Confirm", Font::systemFont(15), 0);
    const Size fit = pill->sizeThatFits({0, 0});
    EXPECT_EQ(fit, (Size{text.width + 32, text.height + 12}));
    pill->setFrame(Rect(100, 100, fit.width, fit.height));
    EXPECT_EQ(pill->textCut(), TextCut::None);
    EXPECT_EQ(pill->textRectForBounds(pill->bounds()), Rect(16, 6, text.width, text.height));
    PixelProbe probe(window->snapshot(2));
    const Rect ink = probe.inkBounds(pill->frameInWindow(), [](Color c) { return c.red > 0.5; });
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.minX(), 100 + 15);
    EXPECT_LE(ink.maxX(), 100 + fit.width - 15);
    // Narrower than the text and its insets: cut.
    pill->setFrame(Rect(100, 100, text.width + 10, fit.height));
    EXPECT_EQ(pill->textCut(), TextCut::Ellipsized);
}

TEST_F(TextFitTest, TheReportCollectsWhatIsDrawnCutOnceEach) {
    auto cut = label(kSentence, Rect(10, 100, 120, 30));
    auto byDesign = label("A very long name of somebody in a row", Rect(10, 140, 120, 30));
    byDesign->setCutsByDesign(true);
    auto fits = label("OK", Rect(10, 180, 120, 30));
    // A title kept for its button's sake, in a clear colour: nothing shows.
    auto unseen = label(kSentence, Rect(200, 100, 60, 30));
    unseen->setTextColor(Color::clearColor());
    auto button = add(std::make_shared<Button>(Rect(10, 220, 60, 30)));
    button->setTitle("Confirm the withdrawal");
    auto field = add(std::make_shared<TextField>(Rect(10, 260, 100, 20)));
    field->setFont(Font::systemFont(15));
    field->setPlaceholder("Enter the Public account of the company");

    // Off: nothing is kept.
    window->snapshot(2);
    EXPECT_TRUE(TextFitReport::findings().empty());

    TextFitReport::setEnabled(true);
    TextFitReport::setContext("form/en");
    window->snapshot(2);
    window->snapshot(2);
    const std::vector<TextCutFinding> expected = {
        {"form/en", "label", "Label", kSentence, TextCut::Ellipsized},
        {"form/en", "button", "Button", "Confirm the withdrawal", TextCut::Ellipsized},
        {"form/en", "placeholder", "TextField", "Enter the Public account of the company", TextCut::Shrunk},
    };
    EXPECT_EQ(TextFitReport::findings(), expected);
    EXPECT_EQ(field->placeholderCut(), TextCut::Shrunk);

    // Given room, nothing more; a field that cuts its placeholder by design
    // says nothing either.
    TextFitReport::clear();
    cut->setNumberOfLines(0);
    cut->setFrame(Rect(10, 60, 120, 4 * lineHeight()));
    button->setFrame(Rect(10, 220, button->sizeThatFits({0, 0}).width, 30));
    field->setPlaceholderCutsByDesign(true);
    window->snapshot(2);
    EXPECT_TRUE(TextFitReport::findings().empty());
    (void)fits;
    (void)unseen;
}

TEST_F(TextFitTest, WhatAWindowShowsIsReportedWithoutDrawingIt) {
    auto shown = label(kSentence, Rect(10, 100, 120, 30));
    auto hidden = label("Hidden and far too long for its frame", Rect(10, 140, 60, 30));
    hidden->setHidden(true);
    auto faded = std::make_shared<View>(Rect(0, 200, 375, 100));
    faded->setAlpha(0);
    add(faded);
    auto under = std::make_shared<Label>(Rect(10, 0, 60, 30));
    under->setText("Under a transparent view, too long");
    faded->addSubview(under);
    auto field = add(std::make_shared<TextField>(Rect(10, 320, 100, 20)));
    field->setFont(Font::systemFont(15));
    field->setPlaceholder("Enter the Public account of the company");

    TextFitReport::reportShownTexts(*window);
    EXPECT_TRUE(TextFitReport::findings().empty()) << "the collector is off";
    TextFitReport::setEnabled(true);
    TextFitReport::reportShownTexts(*window);
    const std::vector<TextCutFinding> expected = {
        {"", "label", "Label", kSentence, TextCut::Ellipsized},
        {"", "placeholder", "TextField", "Enter the Public account of the company", TextCut::Shrunk},
    };
    EXPECT_EQ(TextFitReport::findings(), expected);
    // The driver's layout reports under the test's name.
    TextFitReport::clear();
    driver->layout();
    ASSERT_EQ(TextFitReport::findings().size(), 2u);
    EXPECT_EQ(TextFitReport::findings()[0].context, "TextFitTest.WhatAWindowShowsIsReportedWithoutDrawingIt");
    EXPECT_TRUE(TextFitReport::context().empty());
    (void)shown;
}

TEST_F(TextFitTest, APlaceholderWrapsAndShrinksIntoItsField) {
    const std::string placeholder = "Enter the Public account";
    auto field = add(std::make_shared<TextField>(Rect(10, 100, 300, 44)));
    field->setFont(Font::systemFont(15));
    field->setPlaceholder(placeholder);
    EXPECT_EQ(field->placeholderCut(), TextCut::None);
    const double natural = TextLayout::measure(placeholder, Font::systemFont(15), 0).width;

    // Two lines of a smaller font hold it in a field half as wide.
    field->setFrame(Rect(10, 100, natural * 0.6, 44));
    EXPECT_EQ(field->placeholderCut(), TextCut::None);
    PixelProbe probe(window->snapshot(2));
    const Rect ink = probe.inkBounds(field->frameInWindow(), Color::whiteColor(), 0.2);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.height(), lineHeight(11)) << "more than one line";
    EXPECT_LE(ink.maxX(), field->frameInWindow().maxX() + 0.5);

    // Right-aligned in a field reaching past the window's edge: its end is
    // cut there.
    field->setTextAlignment(TextAlignment::Right);
    field->setFrame(Rect(200, 100, 195, 44));
    EXPECT_EQ(field->placeholderCut(), TextCut::Clipped);
    field->setFrame(Rect(200, 100, 165, 44));
    EXPECT_EQ(field->placeholderCut(), TextCut::None);

    // Typed text hides it: nothing to cut.
    field->setText("x");
    EXPECT_EQ(field->placeholderCut(), TextCut::None);
}

} // namespace

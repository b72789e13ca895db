/*
 * Checks taps on single names within a label's text: which name is reported, with which range and
 * index, and that a tap between names goes on to the view around it. The fixture nests a label in
 * a panel with a tap recogniser of its own, so the two counters `taps` and `panelTaps` show who
 * got a tap. Tests show a line, work out where a name lies by measuring the text before it, and
 * tap there. The search for the names in the text is also tested alone, without a window.
 */
#include "Label.h"
#include "LabelTapActions.h"
#include "TapGestureRecognizer.h"
#include "TextLayout.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

// A likes line: names joined by full-width commas, in a one-line label on a
// panel that counts the taps reaching it.
class LabelTapActionsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        panel = add(std::make_shared<View>(Rect(0, 100, 375, 60)));
        auto panelTap = std::make_shared<TapGestureRecognizer>();
        panelTap->addTarget([this](GestureRecognizer&) { ++panelTaps; });
        panel->addGestureRecognizer(panelTap);
        label = std::make_shared<Label>(Rect(20, 10, 335, 40));
        label->setFont(Font::systemFont(14));
        panel->addSubview(label);
    }
    void show(const std::string& line, std::vector<std::string> names) {
        label->setText(line);
        // Reports are stored in order, so the tests read them back by position. The handler refers
        // to the fixture, which owns the label.
        addAttributeTapAction(*label, std::move(names), [this](Label& tapped, const LabelTap& tap) {
            EXPECT_EQ(&tapped, label.get());
            taps.push_back(tap);
        });
        // Lays the views out before a test asks for the label's frame in the window.
        driver->layout();
    }
    // Taps the middle of `part`, which follows `before` on the line.
    void tapOn(const std::string& before, const std::string& part) {
        const Font& font = label->font();
        // Adds half the width of `part` to the width of what precedes it. This holds for a line
        // that starts at the label's left edge and does not wrap.
        const double x = TextLayout::measure(before, font, 0).width + TextLayout::measure(part, font, 0).width / 2;
        const Rect frame = label->frameInWindow();
        driver->tapAt(Point(frame.x() + x, frame.midY()));
    }

    std::shared_ptr<View> panel;
    std::shared_ptr<Label> label;
    std::vector<LabelTap> taps;
    int panelTaps = 0;
};

TEST_F(LabelTapActionsTest, ANameReportsItselfItsRangeAndIndexAndTheGapsGoOn) {
    show("Ann，Bob，Cleo", {"Ann", "Bob", "Cleo"});
    EXPECT_TRUE(label->isUserInteractionEnabled());

    tapOn("Ann，", "Bob");
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0].string, "Bob");
    EXPECT_EQ(taps[0].index, 1u);
    // The full-width comma counts as one unit, so "Bob" starts at 3 + 1 = 4.
    EXPECT_EQ(taps[0].range, (TextRange{4, 3}));
    EXPECT_EQ(panelTaps, 0) << "a name's tap is the label's alone";

    tapOn("Ann", "，");
    EXPECT_EQ(taps.size(), 1u) << "between names nothing is reported";
    EXPECT_EQ(panelTaps, 1) << "the tap goes on to the views around";

    removeAttributeTapAction(*label);
    // The same tap that reported "Bob" before now reports nothing.
    tapOn("Ann，", "Bob");
    EXPECT_EQ(taps.size(), 1u);
}

TEST_F(LabelTapActionsTest, ANameGivenTwiceIsTheSecondOccurrenceTheSecondTime) {
    show("Ann，Bob，Ann", {"Ann", "Bob", "Ann"});
    // The later "Ann" is tapped first, so `taps[0]` holds index 2. Its range starts at 3 + 1 + 3 +
    // 1 = 8.
    tapOn("Ann，Bob，", "Ann");
    tapOn("", "Ann");
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(taps[0].index, 2u);
    EXPECT_EQ(taps[0].range, (TextRange{8, 3}));
    EXPECT_EQ(taps[1].index, 0u);
    EXPECT_EQ(taps[1].range, (TextRange{0, 3}));
}

TEST(LabelTappableRangesTest, EachStringTakesItsFirstOccurrenceOverlappingNoneBefore) {
    using Ranges = std::vector<std::optional<TextRange>>;
    struct Case {
        std::string text;
        std::vector<std::string> strings;
        Ranges expected;
    };
    // Results come in the order of the strings asked for, not of their places in the text: in the
    // last row the name found at 5 precedes the one at 2. A string with no free occurrence left,
    // such as the third "Ann", gets no range, and neither does an empty one. In the last row 2
    // units of emoji, 2 of name and 1 of comma lead to 5.
    const Case cases[] = {
        {"Ann，Bob，Ann", {"Ann", "Ann", "Ann"}, {TextRange{0, 3}, TextRange{8, 3}, std::nullopt}},
        // A name inside a longer one taken before is found past it.
        {"Anna，Ann", {"Anna", "Ann"}, {TextRange{0, 4}, TextRange{5, 3}}},
        // UTF-16 places: the emoji counts two units.
        {"😀李四，王五", {"王五", "", "李四"}, {TextRange{5, 2}, std::nullopt, TextRange{2, 2}}},
    };
    for (const Case& c : cases) EXPECT_EQ(tappableRanges(c.text, c.strings), c.expected) << c.text;
}

} // namespace

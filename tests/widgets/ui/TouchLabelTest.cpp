// The touchable label: the one-second guard between handled releases, a
// touch that ends outside, dimming while pressed, and the line under the
// text on rendered pixels.

#include "Color.h"
#include "HeldFingerTestSupport.h"
#include "PixelProbe.h"
#include "UiTest.h"
#include "ZPLabel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

// Presses, lifts and cancels touches on a ZPLabel and checks what reaches a counter, how the
// label's alpha moves and where its underline is drawn. The fixture hands the counter's method to
// a label through setDidTouch; tests then tap through the driver or hold a finger down, let posted
// work run, and read taps, alpha and isAction. Time is moved by hand with advance, so the guard
// must be waited out before the next tap that should count. The last test reads a snapshot instead
// of sending touches.
struct LabelTapCounter {
    int taps = 0;
    void touched(ZPLabel&) { ++taps; }
};

class TouchLabelTest : public UiTest {
protected:
    std::shared_ptr<ZPLabel> makeLabel() {
        auto label = add(std::make_shared<ZPLabel>(Rect(40, 200, 120, 40)));
        label->setText("确定");
        return label;
    }
    std::shared_ptr<ZPLabel> makeTouchableLabel() {
        auto label = makeLabel();
        label->setDidTouch({counter, &LabelTapCounter::touched});
        return label;
    }
    // Taps the label and lets what it posts run.
    void tapAndSettle(const std::shared_ptr<ZPLabel>& label) {
        ASSERT_TRUE(driver->tap(label));
        driver->settle();
    }

    std::shared_ptr<LabelTapCounter> counter = std::make_shared<LabelTapCounter>();
};

// Runs the same pair of taps with two gaps. At 0.5 s the second tap falls within the guard, so the
// count stays 1; at 1.5 s the guard has run out and the count reaches 2.
TEST_F(TouchLabelTest, ASecondTapIsTakenOnlyAfterASecond) {
    struct Case {
        double gap;
        int taps;
    };
    for (const Case& c : {Case{0.5, 1}, Case{1.5, 2}}) {
        counter->taps = 0;
        auto label = makeTouchableLabel();
        tapAndSettle(label);
        EXPECT_EQ(counter->taps, 1) << c.gap;
        EXPECT_TRUE(label->isAction());
        advance(c.gap);
        tapAndSettle(label);
        EXPECT_EQ(counter->taps, c.taps) << "taps " << c.gap << " s apart";
        // With the 1.5 s gap the second tap has started a guard of its own; this lets it run out
        // before the label goes.
        advance(ZPLabel::kTouchInterval);
        label->removeFromSuperview();
    }
}

TEST_F(TouchLabelTest, ATouchEndingOutsideSendsNothingYetBlocksTheNextSecond) {
    auto label = makeTouchableLabel();
    const Rect frame = label->frameInWindow();
    {
        HeldFinger finger(*window, frame.center());
        EXPECT_EQ(label->alpha(), ZPLabel::kPressedAlpha);
        // 20 points past the right edge at mid height, so the horizontal distance alone puts the
        // release outside.
        finger.liftAt({frame.maxX() + 20, frame.midY()});
    }
    driver->settle();
    EXPECT_EQ(label->alpha(), 1);
    EXPECT_EQ(counter->taps, 0);
    EXPECT_TRUE(label->isAction());

    advance(0.5);
    tapAndSettle(label);
    EXPECT_EQ(counter->taps, 0) << "still within the second";
    // The two halves make up one second from the outside release. The tap refused at 0.5 s must
    // not start the guard anew; had it done so, isAction would still be true here.
    advance(0.5);
    EXPECT_FALSE(label->isAction());
    tapAndSettle(label);
    EXPECT_EQ(counter->taps, 1);
}

TEST_F(TouchLabelTest, PressingDimsWithDimmingOnAndPutsBackTheAlphaItHad) {
    struct Case {
        const char* name;
        std::function<void(ZPLabel&)> set;
        double pressedAlpha;
        bool cancelled;
        int taps;
    };
    const std::vector<Case> cases = {
        {"selector and receiver", [&](ZPLabel& l) { l.setDidTouch({counter, &LabelTapCounter::touched}); }, 0.5,
         false, 1},
        {"selector without receiver",
         [](ZPLabel& l) { l.setDidTouch({std::shared_ptr<LabelTapCounter>(), &LabelTapCounter::touched}); }, 0.5,
         false, 0},
        {"dimming turned off after the selector",
         [&](ZPLabel& l) {
             l.setDidTouch({counter, &LabelTapCounter::touched});
             // Cleared after setDidTouch, so nothing that call does can turn it back on. The tap
             // still counts: the flag governs the dimming, not the sending.
             l.qv_changeAlpha = false;
         },
         1, false, 1},
        {"an empty selector after one keeps it",
         [&](ZPLabel& l) {
             l.setDidTouch({counter, &LabelTapCounter::touched});
             // An empty target is ignored rather than clearing the first one, so the label still
             // dims and the counter still gets its tap.
             l.setDidTouch({});
         },
         0.5, false, 1},
        {"a label at 0.8", [&](ZPLabel& l) {
             // The pressed alpha is a fixed value and not a factor: 0.8 goes to 0.5, not to 0.8 x
             // 0.5 = 0.4, and back to 0.8 on release.
             l.setAlpha(0.8);
             l.setDidTouch({counter, &LabelTapCounter::touched});
         },
         0.5, false, 1},
        {"a touch the system takes away", [&](ZPLabel& l) { l.setDidTouch({counter, &LabelTapCounter::touched}); },
         0.5, true, 0},
    };
    for (const Case& c : cases) {
        counter->taps = 0;
        auto label = makeLabel();
        c.set(*label);
        // Read after the row's setup, since that may change the resting alpha.
        const double alphaBefore = label->alpha();
        {
            HeldFinger finger(*window, label->frameInWindow().center());
            EXPECT_EQ(label->alpha(), c.pressedAlpha) << c.name;
            if (c.cancelled) finger.cancel();
            else finger.lift();
        }
        driver->settle();
        EXPECT_EQ(label->alpha(), alphaBefore) << c.name;
        EXPECT_EQ(counter->taps, c.taps) << c.name;
        advance(ZPLabel::kTouchInterval);
        label->removeFromSuperview();
    }
}

TEST_F(TouchLabelTest, APlainLabelLetsTouchesThrough) {
    auto behind = add(std::make_shared<platform::View>(window->bounds()));
    int touchesBehind = 0;
    behind->onTouchesEnded = [&](const std::vector<platform::Touch>&) { ++touchesBehind; };
    auto label = makeLabel();
    // Switched on so that the touch passes through for want of a target, not because interaction
    // is disabled.
    label->setUserInteractionEnabled(true);
    // Moves the label into the view behind, whose onTouchesEnded then gets the touch the label
    // does not take.
    behind->addSubview(label);
    EXPECT_TRUE(driver->tap(label));
    EXPECT_EQ(touchesBehind, 1);
    EXPECT_EQ(label->alpha(), 1);
}

TEST_F(TouchLabelTest, ALineRunsAlongTheBottomOfTheTextAsWideAsIt) {
    auto page = add(std::make_shared<platform::View>(window->bounds()));
    page->setBackgroundColor(Color::whiteColor());
    struct Case {
        platform::TextAlignment alignment;
        const char* name;
    };
    const std::vector<Case> cases = {{platform::TextAlignment::Center, "centred"},
                                     {platform::TextAlignment::Left, "left"},
                                     {platform::TextAlignment::Right, "right"},
                                     {platform::TextAlignment::Natural, "natural"}};
    std::vector<std::shared_ptr<ZPLabel>> labels;
    for (size_t i = 0; i < cases.size(); ++i) {
        // Rows start at y = 120, 180, 240 and 300 and are 40 high, so 20 clear points keep one
        // label's ink out of the next one's strip.
        auto label = std::make_shared<ZPLabel>(Rect(40, 120 + 60 * static_cast<double>(i), 260, 40));
        label->setText("用户协议");
        label->setTextAlignment(cases[i].alignment);
        label->setQv_line(2);
        page->addSubview(label);
        labels.push_back(label);
    }
    auto plain = std::make_shared<ZPLabel>(Rect(40, 400, 260, 40));
    plain->setText("用户协议");
    page->addSubview(plain);
    EXPECT_FALSE(plain->underlineSegment());

    driver->layout();
    driver->writeSnapshot("lines");
    const PixelProbe probe(window->snapshot());
    const auto dark = [](Color c) { return c.red < 0.3 && c.green < 0.3 && c.blue < 0.3; };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& label = labels[i];
        const Rect frame = label->frameInWindow();
        // textRectForBounds answers in the label's own coordinates; the offset moves the rectangle
        // into the window's, which the probe uses.
        const Rect text = label->textRectForBounds(label->bounds()).offset(frame.x(), frame.y());
        const auto segment = label->underlineSegment();
        ASSERT_TRUE(segment) << cases[i].name;
        // The text is centred in height: with a label of 40 and a text of 20, the top is at 10 and
        // the bottom at (40 + 20) / 2 = 30.
        EXPECT_DOUBLE_EQ(segment->first.y, (label->bounds().height() + text.height()) / 2) << cases[i].name;

        // Two points of line on the text's bottom edge, as wide as the text.
        const double lineY = frame.y() + segment->first.y;
        const Rect line = probe.inkBounds(Rect(frame.x(), lineY - 0.9, frame.width(), 1.8), dark);
        EXPECT_NEAR(line.minX(), text.minX(), 0.5) << cases[i].name;
        EXPECT_NEAR(line.maxX(), text.maxX(), 0.5) << cases[i].name;
        // The line reaches 1 point to either side of lineY, so 0.8 above and below lies inside it
        // and 1.5 below lies past it.
        EXPECT_TRUE(dark(probe.at({text.midX(), lineY - 0.8}))) << cases[i].name;
        EXPECT_TRUE(dark(probe.at({text.midX(), lineY + 0.8}))) << cases[i].name;
        EXPECT_FALSE(dark(probe.at({text.midX(), lineY + 1.5}))) << cases[i].name;
        // The glyphs lie above it, within its ends.
        const Rect glyphs = probe.inkBounds(Rect(frame.x(), frame.y(), frame.width(), segment->first.y - 1), dark);
        // The strip searched stops at the line's top edge, so the ink found belongs to the glyphs
        // and not to the line.
        EXPECT_FALSE(glyphs.isEmpty()) << cases[i].name;
        EXPECT_GE(glyphs.minX(), line.minX()) << cases[i].name;
        EXPECT_LE(glyphs.maxX(), line.maxX()) << cases[i].name;
    }
    const Rect plainFrame = plain->frameInWindow();
    const Rect plainText = plain->textRectForBounds(plain->bounds()).offset(plainFrame.x(), plainFrame.y());
    EXPECT_FALSE(dark(probe.at({plainText.midX(), plainText.maxY() + 0.5}))) << "no line without qv_line";
}

} // namespace

// The small self-drawn views: the pie progress, the clock, the tag cloud
// and the on-screen log panel.

#include "Button.h"
#include "Label.h"
#include "LayerAnimation.h"
#include "PixelProbe.h"
#include "QVProgress.h"
#include "QV_ClockLayer.h"
#include "QV_PrintManager.h"
#include "TagView.h"
#include "TextLayout.h"
#include "TextView.h"
#include "WidgetViewsTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::View;

namespace {

// Builds each view on its own or in the test window, drives it through its methods, simulated taps
// or advanced time, and compares frames, properties and sampled pixels with values worked out by
// hand. Moving views are read through their presentation values after advance(), so the order of
// the time steps is part of each test. The print manager is shared by the whole process, so the
// fixture resets it before and after each test, the second time while the base fixture is still
// set up.
class CustomDrawnViewsTest : public WidgetViewsTest {
protected:
    void SetUp() override {
        WidgetViewsTest::SetUp();
        QV_PrintManager::resetForTesting();
    }
    void TearDown() override {
        QV_PrintManager::resetForTesting();
        WidgetViewsTest::TearDown();
    }
};

// ---- QVProgress --------------------------------------------------------------------------------

TEST_F(CustomDrawnViewsTest, PieFillsItsShareClockwiseFromTwelve) {
    const Color dark = Color::darkGrayColor();
    struct Case {
        double progress;
        // Dark at 1:30, 4:30, 7:30 and 10:30?
        bool quadrants[4];
    };
    // A progress of 0.7 covers 252 degrees, which takes in the samples at 45, 135 and 225 degrees
    // but not the one at 315.
    const std::vector<Case> cases{
        {0, {false, false, false, false}},
        {0.25, {true, false, false, false}},
        {0.7, {true, true, true, false}},
        {1, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        auto pie = std::make_shared<QVProgress>();
        EXPECT_EQ(pie->bounds(), Rect(0, 0, 16, 16));
        pie->setProgress(c.progress);
        PixelProbe probe(pie->renderToImage(4));
        for (int q = 0; q < 4; ++q) {
            // The angle runs clockwise from twelve, and y grows downwards, hence sine for x and
            // minus cosine for y. For q = 0 the point is about (11.5, 4.5), upper right; a
            // distance of 5 stays well inside the radius of 8.
            const double a = (45 + 90 * q) * std::numbers::pi / 180;
            const Point p{8 + std::sin(a) * 5, 8 - std::cos(a) * 5};
            const Color seen = probe.at(p);
            EXPECT_EQ(PixelProbe::near(seen, dark), c.quadrants[q]) << "quadrant " << q << ": "
                                                                     << PixelProbe::describe(seen);
            if (!c.quadrants[q]) {
                // Not being dark is not enough: the share still to go must be left unpainted, with
                // no track colour behind it.
                EXPECT_TRUE(seen.isClear());
            }
        }
        if (c.progress == 0) {
            EXPECT_TRUE(probe.inkBounds(pie->bounds(), Color::clearColor()).isEmpty());
        }
        // Nothing outside the disc of radius 8.
        EXPECT_TRUE(probe.at({0.5, 0.5}).isClear());
    }
}

// ---- QV_ClockLayer -----------------------------------------------------------------------------

TEST_F(CustomDrawnViewsTest, ClockHandStandsOnTheDialsCentreAndTurnsOnceOverTheDuration) {
    // This frame puts the dial's centre at (100, 150) in the window, the point all the samples
    // below are measured from.
    auto clock = add(QV_ClockLayer::initWithFrame(Rect(50, 100, 100, 100)));
    auto dial = clock->bgLayer();
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(dial->superview(), clock);
    EXPECT_EQ(dial->frame(), Rect(0, 0, 100, 100));
    EXPECT_EQ(dial->borderWidth(), 1);
    EXPECT_EQ(dial->borderColor(), Color::grayColor());
    EXPECT_EQ(dial->cornerRadius(), 50);
    EXPECT_EQ(clock->secondLayer()->superview(), dial);
    auto hand = clock->handView();
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->backgroundColor(), Color::redColor());
    // Half the hand's width of 1.5, which makes its ends round.
    EXPECT_EQ(hand->cornerRadius(), 0.75);
    const Rect handFrame = hand->frameInWindow();
    EXPECT_EQ(handFrame.size, (Size{1.5, 45}));
    // Anchored at the middle of its bottom edge, on the dial's centre.
    EXPECT_EQ((Point{handFrame.midX(), handFrame.maxY()}), (Point{100, 150}));
    // In the dial's own coordinates, so the same spot as (100, 150) in the window.
    EXPECT_EQ(clock->secondLayer()->center(), (Point{50, 50}));

    // Takes a new snapshot on each call, so it sees the hand where the animation has it at that
    // moment. The wide tolerance allows for smoothed edges on a hand only 1.5 points thick.
    auto redAt = [&](Point p) {
        return PixelProbe::near(PixelProbe(window->snapshot(3)).at(p), Color::redColor(), 0.2);
    };
    // The hand spans y = 105 to 150 when it points up, so 30 points above the centre is red and 30
    // below is not.
    EXPECT_TRUE(redAt({100, 120}));
    EXPECT_FALSE(redAt({100, 180}));

    clock->duration(60);
    ASSERT_NE(clock->secondLayer()->animationForKey(QV_ClockLayer::kMinuteAnimationKey), nullptr);
    advance(30);
    const platform::AffineTransform halfway = clock->secondLayer()->presentationTransform();
    // A half turn may come out as plus or minus pi, depending on the sign of a tiny rounding error
    // in b, so only the size is compared.
    EXPECT_NEAR(std::abs(std::atan2(halfway.b, halfway.a)), std::numbers::pi, 1e-9);
    EXPECT_TRUE(redAt({100, 180}));
    EXPECT_FALSE(redAt({100, 120}));
    // Kept at its end after the turn.
    advance(45);
    const platform::AffineTransform end = clock->secondLayer()->presentationTransform();
    // By now 75 of the 60 seconds have passed. A full turn has the same matrix as no turn, so
    // these values alone could not tell a finished animation from a removed one.
    EXPECT_NEAR(end.a, 1, 1e-9);
    EXPECT_NEAR(end.b, 0, 1e-9);
    // Settles that question: the animation is still attached after its end.
    EXPECT_NE(clock->secondLayer()->animationForKey(QV_ClockLayer::kMinuteAnimationKey), nullptr);

    // From a start angle: a quarter turn in, the hand points at 3 o'clock.
    clock->addMinuteAnimationWithWithAngle(90, 60);
    // No time has been advanced since the call, so the start angle must take effect at once.
    EXPECT_TRUE(redAt({130, 150}));
    EXPECT_FALSE(redAt({100, 120}));

    // Building again replaces the layers.
    auto oldDial = dial;
    // The old dial is still held by this test, so a new one cannot turn up at the same address and
    // the pointer comparison below is sound.
    clock->startClock();
    EXPECT_NE(clock->bgLayer(), oldDial);
    // Exactly one subview: the old dial is taken out, not covered by the new one.
    EXPECT_EQ(clock->subviews(), (std::vector<std::shared_ptr<View>>{clock->bgLayer()}));
}

// ---- TagView -----------------------------------------------------------------------------------

class TagRecorder : public TagViewDelegate {
public:
    void handleSelectTag(const std::string& tag) override { tags.push_back(tag); }
    std::vector<std::string> tags;
};

// Overrides only the callback that also passes the button, so a report through handleSelectTag
// leaves both lists empty.
class TagAndButtonRecorder : public TagViewDelegate {
public:
    void handleSelectTagBtn(const std::string& tag, platform::Button& button) override {
        tags.push_back(tag);
        buttons.push_back(&button);
    }
    std::vector<std::string> tags;
    // Plain pointers, kept only to compare which button was passed.
    std::vector<platform::Button*> buttons;
};

TEST_F(CustomDrawnViewsTest, TagsWrapWhenTheNextWouldComeTooCloseToTheRightEdge) {
    // The height starts at 0, since loadBtns() sets it from the rows it lays out.
    auto tags = add(std::make_shared<TagView>(Rect(0, 100, 200, 0)));
    const std::vector<std::string> texts{"前端开发", "高级产品经理", "测试"};
    std::vector<double> widths;
    for (const auto& text : texts)
        widths.push_back(platform::TextLayout::measure(text, platform::Font::systemFont(15), 200).width + 24);
    // The second does not fit beside the first; the third does beside the
    // second.
    ASSERT_GT(10 + widths[0] + 10 + widths[1] + 10, 200);
    // With widths of about 84, 114 and 54, the first pair needs 10 + 84 + 10 + 114 + 10 = 228 of
    // 200 points and wraps, while the second pair needs 198 and stays together. These checks guard
    // the premise: a font with other widths fails here, not in the frames below.
    ASSERT_LE(10 + widths[1] + 10 + widths[2] + 10, 200);
    // Four characters of 15 points plus 24 of padding make 84; six make 114.
    EXPECT_NEAR(widths[0], 84, 1);
    EXPECT_NEAR(widths[1], 114, 1);

    const Color blue = Color::fromRgb(0x1E88E5);
    const Color grey = Color::white(0.95);
    tags->loadBtns(texts, 30, 15, blue, grey);
    ASSERT_EQ(tags->subviews().size(), 3u);
    std::vector<std::shared_ptr<platform::Button>> buttons;
    for (const auto& view : tags->subviews()) buttons.push_back(std::dynamic_pointer_cast<platform::Button>(view));
    EXPECT_EQ(buttons[0]->frame(), Rect(10, 12, widths[0], 30));
    EXPECT_EQ(buttons[1]->frame(), Rect(10, 12 + 30 + 12, widths[1], 30));
    EXPECT_EQ(buttons[2]->frame(), Rect(10 + widths[1] + 10, 54, widths[2], 30));
    // The second row starts at 12 + 30 + 12 = 54, and one more gap below it gives a height of 96.
    EXPECT_EQ(tags->frame(), Rect(0, 100, 200, 54 + 30 + 12));
    EXPECT_EQ(buttons[1]->title(), "高级产品经理");
    EXPECT_EQ(buttons[1]->titleLabel()->font().pointSize(), 15);
    EXPECT_EQ(buttons[1]->titleColor(), blue);
    EXPECT_EQ(buttons[1]->backgroundColor(), grey);
    EXPECT_EQ(buttons[1]->cornerRadius(), 15);

    auto empty = add(std::make_shared<TagView>(Rect(0, 300, 200, 80)));
    empty->loadBtns({}, 30, 15, blue, grey);
    // With no tags only one gap of 12 is left, so the earlier height of 80 shrinks too.
    EXPECT_EQ(empty->frame(), Rect(0, 300, 200, 12));
}

TEST_F(CustomDrawnViewsTest, TappedTagReachesTheDelegateWhileItLives) {
    auto tags = add(std::make_shared<TagView>(Rect(0, 100, 375, 0)));
    tags->loadBtns({"同事", "同学"}, 30, 4, Color::blackColor(), Color::whiteColor());
    auto recorder = std::make_shared<TagRecorder>();
    tags->setDelegate(recorder);
    // Subviews stand in the order of the texts, so index 1 is the second tag.
    EXPECT_TRUE(driver->tap(tags->subviews()[1]));
    EXPECT_EQ(recorder->tags, std::vector<std::string>{"同学"});

    // The second callback comes from clickTag only.
    auto both = std::make_shared<TagAndButtonRecorder>();
    tags->setDelegate(both);
    EXPECT_TRUE(driver->tap(tags->subviews()[0]));
    // The tap was handled but went through the other callback, which this recorder does not
    // override.
    EXPECT_TRUE(both->tags.empty());
    auto first = std::dynamic_pointer_cast<platform::Button>(tags->subviews()[0]);
    tags->clickTag(*first);
    EXPECT_EQ(both->tags, std::vector<std::string>{"同事"});
    EXPECT_EQ(both->buttons, std::vector<platform::Button*>{first.get()});

    // Held weakly.
    std::weak_ptr<TagAndButtonRecorder> watch = both;
    both.reset();
    // The local pointer was the only owner, so expiry proves that the view does not keep its
    // delegate alive.
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(driver->tap(tags->subviews()[0]));
    // The tap without a living delegate is still accepted and reports nowhere; the recorder
    // replaced earlier keeps its single entry.
    EXPECT_EQ(recorder->tags, std::vector<std::string>{"同学"});
}

TEST_F(CustomDrawnViewsTest, CornerHelperRoundsClipsAndBorders) {
    TagView tags(Rect(0, 0, 100, 100));
    View layer(Rect(0, 0, 40, 40));
    tags.makeCornerRadius(6, Color::redColor(), layer, 2);
    EXPECT_EQ(layer.cornerRadius(), 6);
    EXPECT_TRUE(layer.clipsToBounds());
    EXPECT_EQ(layer.borderColor(), Color::redColor());
    EXPECT_EQ(layer.borderWidth(), 2);
    // Long text is measured no wider than the view.
    EXPECT_LE(tags.calculateString(std::string(40, 'x'), 15), 100);
}

// ---- QV_PrintManager ---------------------------------------------------------------------------

TEST_F(CustomDrawnViewsTest, LogPanelAndClearButtonSlideDownIntoViewAndBackUp) {
    auto& manager = QV_PrintManager::shared();
    EXPECT_EQ(&manager, &QV_PrintManager::shared());
    EXPECT_EQ(manager.keyWindow(), window.get());
    manager.showOutputLogPan();
    auto panel = manager.logTextView();
    auto clear = manager.clearButton();
    // The panel takes half of the 812-point window, 406 points.
    const double half = 812.0 / 2;
    EXPECT_EQ(panel->superview().get(), window.get());
    EXPECT_EQ(clear->superview().get(), window.get());
    EXPECT_EQ(panel->text(), "实时日志:\n");
    EXPECT_EQ(panel->textColor(), Color::whiteColor());
    EXPECT_EQ(panel->backgroundColor(), Color::rgba(0, 0, 0, 0.5));
    EXPECT_FALSE(panel->isEditable());
    EXPECT_EQ(clear->title(), "清空");
    EXPECT_EQ(clear->titleColor(), Color::whiteColor());
    EXPECT_EQ(clear->backgroundColor(), Color::rgba(1, 0, 0, 0.3));
    EXPECT_EQ(clear->cornerRadius(), 4);
    EXPECT_TRUE(clear->clipsToBounds());

    struct Slide {
        double after;
        double panelY;
    };
    // Out of sight above the window, then sliding down over 0.25 s.
    for (Slide s : std::vector<Slide>{{0, -half}, {QV_PrintManager::kSlideSeconds, 0}}) {
        // The steps are relative: the first advances by nothing and sees the starting place, the
        // second runs the whole slide.
        advance(s.after);
        SCOPED_TRACE(s.after);
        EXPECT_EQ(panel->presentationFrame(), Rect(0, s.panelY, 375, half));
        // In the panel's lower right corner.
        EXPECT_EQ(clear->presentationFrame(), Rect(375 - 50, s.panelY + half - 50, 44, 30));
    }

    // Tapped only once the slide has ended and the button is inside the window. Clearing takes the
    // heading away as well.
    EXPECT_TRUE(driver->tap(clear));
    EXPECT_EQ(panel->text(), "");

    manager.hideOutputLogPan();
    advance(QV_PrintManager::kSlideSeconds / 2);
    // Halfway through, only a place strictly between both ends is asked for, so the test does not
    // depend on the easing curve.
    EXPECT_LT(panel->presentationFrame().y(), 0);
    EXPECT_GT(panel->presentationFrame().y(), -half);
    advance(QV_PrintManager::kSlideSeconds / 2);
    EXPECT_EQ(panel->presentationFrame(), Rect(0, -half, 375, half));
    // The button is 30 high, so at y = -50 its lower edge is at -20, out of sight like the panel.
    EXPECT_EQ(clear->presentationFrame(), Rect(325, -50, 44, 30));
    // Hiding keeps the same panel object instead of dropping it.
    EXPECT_EQ(manager.logTextView(), panel);
    manager.showDragView();
}

} // namespace

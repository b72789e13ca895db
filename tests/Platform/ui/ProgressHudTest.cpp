// The progress hud on a view: placement, its forms, fading in and out on the
// clock, the delegate, tasks, and what its forms draw.

#include "Label.h"
#include "PixelProbe.h"
#include "PresentationList.h"
#include "ProgressHud.h"
#include "UiTest.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Each test puts its hud on `covered`, a white view whose corner is at (20, 100). Frames read from
// the hud's own views are local to their parent, while probes and touches use window coordinates,
// so the two differ by that offset.
class ProgressHudTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window->makeKeyAndVisible();
        covered = add(std::make_shared<View>(Rect(20, 100, 300, 400)));
        covered->setBackgroundColor(Color::whiteColor());
    }
    // The list is shared, so this counts the hud of any view. Tests use it to check that a hud is
    // listed while it shows and dropped once it is hidden.
    size_t listedHuds() const {
        return PresentationList::shared().itemsOfKind({PresentationKind::ProgressHud}).size();
    }
    std::shared_ptr<View> covered;
};

// A point at `fraction` of the radius from the indicator's centre, `degrees`
// clockwise from 12 o'clock, in window coordinates.
Point hudIndicatorPoint(const ProgressHud& hud, double degrees, double fraction) {
    const Rect frame = hud.indicator()->frameInWindow();
    // The radius comes from the width alone, so this holds only for the round forms, not for the
    // bar.
    const double r = frame.width() / 2;
    const double a = degrees * std::numbers::pi / 180;
    // Sine gives x and minus cosine gives y because angles start at 12 o'clock and y grows
    // downwards. At 90 degrees the point lies straight to the right of the centre; at 45 degrees
    // and fraction 0.5 it lies about 0.35 r to the right and 0.35 r up.
    return {frame.midX() + std::sin(a) * r * fraction, frame.midY() - std::cos(a) * r * fraction};
}

// The limits of this check and the next leave a wide gap, so a half-blended edge pixel counts as
// neither white nor dark. Both want a nearly opaque pixel.
bool hudIsWhite(Color c) { return c.red > 0.9 && c.green > 0.9 && c.blue > 0.9 && c.alpha > 0.9; }
bool hudIsDark(Color c) { return c.red < 0.35 && c.green < 0.35 && c.blue < 0.35 && c.alpha > 0.9; }

TEST_F(ProgressHudTest, CoversTheGivenViewWithThePanelInItsMiddleMovedByTheOffset) {
    auto hud = ProgressHud::showOn(covered, false);
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->hudView()->superview(), covered);
    EXPECT_EQ(hud->hudView()->frame(), Rect(0, 0, 300, 400));
    EXPECT_EQ(hud->presentationView(), hud->hudView());
    ASSERT_EQ(listedHuds(), 1u);
    EXPECT_EQ(hud->panel()->frame().center(), (Point{150, 200}));
    // A spinner alone: the indicator and the default margin all round.
    EXPECT_EQ(hud->panel()->frame().size, (Size{37 + 40, 37 + 40}));

    hud->setMode(ProgressHud::Mode::TextOnly);
    hud->setText("Saved");
    hud->setMargin(10);
    hud->setOffset({0, 150});
    // The expected panel is worked out from the measured label, so the check does not depend on
    // the font. The margin of 10 counts twice in each direction.
    const Size text = hud->label()->frame().size;
    EXPECT_EQ(hud->panel()->frame().size, (Size{text.width + 20, text.height + 20}));
    // The offset moves the panel from the middle of the view: 400 / 2 + 150 = 350.
    EXPECT_EQ(hud->panel()->frame().center(), (Point{150, 350}));
    EXPECT_TRUE(hud->indicator()->isHidden());

    // Following the view's size.
    covered->setFrame(Rect(20, 100, 200, 300));
    // The new size reaches the hud through a layout pass. The panel's centre is then 200 / 2 = 100
    // and 300 / 2 + 150 = 300, with the offset kept.
    driver->layout();
    EXPECT_EQ(hud->panel()->frame().center(), (Point{100, 300}));

    // Touches on the covered area stop at the hud.
    EXPECT_EQ(driver->viewAt({40, 120}), hud->hudView());
}

TEST_F(ProgressHudTest, NoViewShowsNothing) {
    EXPECT_EQ(ProgressHud::showOn(nullptr, true), nullptr);
    auto hud = std::make_shared<ProgressHud>();
    hud->showInView(nullptr, true);
    // The task would report itself done at once if it were started. Only the hud's absence is
    // checked, not whether the task runs.
    hud->showWhileExecuting(nullptr, [](std::function<void()> done) { done(); }, true);
    EXPECT_FALSE(hud->isVisible());
    EXPECT_EQ(listedHuds(), 0u);
}

TEST_F(ProgressHudTest, PanelStacksIndicatorAndLabelsAndKeepsItsSizeRules) {
    auto hud = ProgressHud::showOn(covered, false);
    hud->setText("Loading");
    hud->setDetailText("updating progress");
    const Rect indicator = hud->indicator()->frame();
    const Rect label = hud->label()->frame();
    const Rect detail = hud->detailLabel()->frame();
    EXPECT_EQ(label.y(), indicator.maxY() + ProgressHud::kPadding);
    EXPECT_EQ(detail.y(), label.maxY() + ProgressHud::kPadding);
    EXPECT_EQ(hud->message(), "Loading\nupdating progress");
    // Makes sure the panel is not square to begin with; otherwise the check after setSquare(true)
    // would prove nothing.
    EXPECT_GT(hud->panel()->frame().width(), hud->panel()->frame().height());

    hud->setSquare(true);
    EXPECT_EQ(hud->panel()->frame().width(), hud->panel()->frame().height());

    hud->setSquare(false);
    hud->setDetailText("");
    hud->setText("");
    // With both texts empty the panel would need only 37 + 40 = 77 points, so the minimum decides,
    // and the indicator is centred in the larger panel at 135 / 2 = 67.5.
    hud->setMinSize({135, 135});
    EXPECT_EQ(hud->panel()->frame().size, (Size{135, 135}));
    EXPECT_EQ(hud->indicator()->frame().center(), (Point{67.5, 67.5}));

    hud->setMode(ProgressHud::Mode::HorizontalBar);
    EXPECT_EQ(hud->indicator()->frame().size, (Size{ProgressHud::kBarWidth, ProgressHud::kBarHeight}));
    // The minimum size still applies here: the panel is as wide as the larger of 135 and the bar
    // with its two margins of 20.
    EXPECT_EQ(hud->panel()->frame().width(), std::max(135.0, ProgressHud::kBarWidth + 40));

    auto mark = std::make_shared<View>(Rect(0, 0, 50, 30));
    hud->setCustomView(mark);
    // The custom view is handed over first and taken into the panel at its own size, while the
    // built-in indicator is hidden rather than resized.
    hud->setMode(ProgressHud::Mode::CustomView);
    EXPECT_EQ(mark->superview(), hud->panel());
    EXPECT_EQ(mark->frame().size, (Size{50, 30}));
    EXPECT_TRUE(hud->indicator()->isHidden());
    // Changing to a drawn form swaps the two again: the custom view is hidden and the indicator
    // comes back.
    hud->setMode(ProgressHud::Mode::Pie);
    EXPECT_TRUE(mark->isHidden());
    EXPECT_FALSE(hud->indicator()->isHidden());
}

TEST_F(ProgressHudTest, FadesInAndOutOnTheClockThenTellsItsDelegate) {
    auto hud = ProgressHud::showOn(covered, true);
    int hidden = 0;
    // The hud counts as hidden by the time the delegate hears of it, so a handler may rely on
    // isVisible() being false. The lambda captures by reference and so does not keep the hud
    // alive.
    hud->delegate().hudWasHidden = [&](ProgressHud& h) {
        ++hidden;
        EXPECT_EQ(&h, hud.get());
        EXPECT_FALSE(h.isVisible());
    };
    EXPECT_LT(hud->hudView()->presentationAlpha(), 0.01);
    advance(ProgressHud::kAnimationDuration);
    EXPECT_DOUBLE_EQ(hud->hudView()->presentationAlpha(), 1);

    // The argument is a delay in seconds before the fade begins, so at 0.99 the hud is still fully
    // opaque.
    hud->hideAnimated(1.0);
    advance(0.99);
    EXPECT_DOUBLE_EQ(hud->hudView()->presentationAlpha(), 1);
    // The first 0.01 uses up the delay and the rest is half the fade. The bounds are wide because
    // the exact alpha there depends on the animation's curve. Until the fade ends the hud is still
    // visible and the delegate has not been told.
    advance(0.01 + ProgressHud::kAnimationDuration / 2);
    EXPECT_GT(hud->hudView()->presentationAlpha(), 0.05);
    EXPECT_LT(hud->hudView()->presentationAlpha(), 0.95);
    EXPECT_TRUE(hud->isVisible());
    EXPECT_EQ(hidden, 0);
    // The extra 0.01 carries the clock past the end, so rounding in the summed steps cannot leave
    // the fade just short of finished.
    advance(ProgressHud::kAnimationDuration / 2 + 0.01);
    EXPECT_FALSE(hud->isVisible());
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(covered->subviews().empty());
    EXPECT_EQ(listedHuds(), 0u);
}

TEST_F(ProgressHudTest, AHudLeftInItsViewOnHidingStaysHiddenThereUntilRemoved) {
    auto hud = ProgressHud::showOn(covered, false);
    hud->setRemovesFromSuperviewOnHide(false);
    // The handler runs while the hud is still in its view and may take it out itself, from inside
    // the callback.
    hud->delegate().hudWasHidden = [](ProgressHud& h) {
        EXPECT_TRUE(h.hudView()->superview());
        h.removeFromSuperview();
    };
    auto sibling = std::make_shared<View>();
    covered->addSubview(sibling);
    covered->insertSubviewBelow(hud->hudView(), sibling);
    // Hiding without animation tells the delegate within the call, so the checks follow without
    // moving the clock.
    hud->hide();
    EXPECT_EQ(listedHuds(), 0u);
    EXPECT_EQ(covered->subviews(), (std::vector<std::shared_ptr<View>>{sibling}));

    // Without a delegate it stays, hidden, at its place.
    auto kept = ProgressHud::showOn(covered, false);
    kept->setRemovesFromSuperviewOnHide(false);
    // Placing the hud under the sibling lets the list below show its position as well as its
    // presence: if hiding moved it to the front, it would come last.
    covered->insertSubviewBelow(kept->hudView(), sibling);
    kept->hide();
    EXPECT_EQ(covered->subviews(), (std::vector<std::shared_ptr<View>>{kept->hudView(), sibling}));
    EXPECT_TRUE(kept->hudView()->isHidden());
    EXPECT_EQ(listedHuds(), 0u);
}

TEST_F(ProgressHudTest, ShowingAgainDuringTheFadeOutKeepsTheHud) {
    auto hud = ProgressHud::showOn(covered, false);
    int hidden = 0;
    hud->delegate().hudWasHidden = [&](ProgressHud&) { ++hidden; };
    hud->hideAnimated();
    advance(ProgressHud::kAnimationDuration / 2);
    // Shown again halfway through the fade-out, the hud has to drop that hide altogether: its
    // alpha returns to 1, and the old fade's end must neither remove it nor call the delegate.
    hud->showInView(covered, false);
    advance(2);
    EXPECT_TRUE(hud->isVisible());
    EXPECT_DOUBLE_EQ(hud->hudView()->presentationAlpha(), 1);
    EXPECT_EQ(hidden, 0);
    // So does a delayed hide that has not begun yet.
    hud->hideAnimated(1);
    hud->showInView(covered, false);
    // Two seconds go well past the one second delay, so a hide still pending would have started by
    // now.
    advance(2);
    EXPECT_TRUE(hud->isVisible());
}

TEST_F(ProgressHudTest, ATaskHidesTheHudWhenDoneAndTheCompletionRunsOnce) {
    auto hud = std::make_shared<ProgressHud>();
    std::function<void()> finish;
    int completions = 0;
    // The task only stores its `done` callback, which leaves the test to decide when the work
    // ends.
    hud->showWhileExecuting(
        covered, [&](std::function<void()> done) { finish = std::move(done); }, true, [&] { ++completions; });
    EXPECT_TRUE(hud->isVisible());
    // Time alone does not end the hud; it waits for `done`, however long the task takes.
    advance(5);
    EXPECT_TRUE(hud->isVisible());
    // Calling an empty std::function throws, so the test stops here if the task was never started.
    ASSERT_TRUE(finish);
    finish();
    advance(ProgressHud::kAnimationDuration + 0.01);
    EXPECT_FALSE(hud->isVisible());
    EXPECT_EQ(completions, 1);
    // A task may call `done` more than once, even after the hud is gone; the later call must not
    // run the completion again.
    finish();
    advance(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(listedHuds(), 0u);
}

TEST_F(ProgressHudTest, PieRingAndBarDrawTheProgressWhereItBelongs) {
    struct Case {
        ProgressHud::Mode mode;
        double progress;
        // A point at (degrees from 12 o'clock, fraction of the radius) that
        // is white, and one that shows the dark panel.
        double whiteDegrees, whiteFraction, darkDegrees, darkFraction;
    };
    // A progress of 0.25 covers the angles from 0 to 90 degrees, so 45 lies in the middle of the
    // filled part and 225 directly opposite. The ring is probed at one angle and two depths,
    // because there the hollow is what matters.
    const std::vector<Case> cases{
        // The pie: filled inside the quarter, empty in the others.
        {ProgressHud::Mode::Pie, 0.25, 45, 0.5, 225, 0.5},
        // The ring: the arc is white, its hollow middle stays dark.
        {ProgressHud::Mode::Determinate, 0.25, 45, 0.9, 45, 0.4},
    };
    for (const Case& c : cases) {
        auto hud = ProgressHud::showOn(covered, false);
        hud->setMode(c.mode);
        hud->setProgress(c.progress);
        driver->writeSnapshot(c.mode == ProgressHud::Mode::Pie ? "pie" : "ring");
        PixelProbe probe(window->snapshot(2));
        const Color white = probe.at(hudIndicatorPoint(*hud, c.whiteDegrees, c.whiteFraction));
        const Color dark = probe.at(hudIndicatorPoint(*hud, c.darkDegrees, c.darkFraction));
        EXPECT_TRUE(hudIsWhite(white)) << static_cast<int>(c.mode) << ": " << PixelProbe::describe(white);
        EXPECT_TRUE(hudIsDark(dark)) << static_cast<int>(c.mode) << ": " << PixelProbe::describe(dark);
        // Hidden at once, so the next form is not drawn together with this one.
        hud->hide();
    }

    auto bar = ProgressHud::showOn(covered, false);
    bar->setMode(ProgressHud::Mode::HorizontalBar);
    bar->setProgress(0.5);
    driver->writeSnapshot("bar");
    PixelProbe probe(window->snapshot(2));
    const Rect track = bar->indicator()->frameInWindow();
    // At half progress the fill ends at the middle of the track. The probes sit in the middle of
    // each half, far from that edge and from the ends.
    EXPECT_TRUE(hudIsWhite(probe.at({track.x() + track.width() * 0.25, track.midY()})));
    EXPECT_TRUE(hudIsDark(probe.at({track.x() + track.width() * 0.75, track.midY()})));
}

TEST_F(ProgressHudTest, DimmedBackgroundAndPanelColour) {
    auto hud = ProgressHud::showOn(covered, false);
    // In window coordinates this is 10 points inside the covered view's corner, covered by the hud
    // but not by its panel. It is probed before dimming too, which shows that dimming is off by
    // default.
    const Point corner{30, 110};
    EXPECT_TRUE(PixelProbe::near(PixelProbe(window->snapshot(2)).at(corner), Color::whiteColor()));

    hud->setDimsBackground(true);
    hud->setPanelColor(Color::fromRgb(0x2060C0));
    hud->setText("Working");
    driver->writeSnapshot("dimmed");
    PixelProbe probe(window->snapshot(2));
    // Black at kDimAlpha over white leaves a grey of 1 - kDimAlpha.
    EXPECT_TRUE(PixelProbe::near(probe.at(corner), Color::white(1 - ProgressHud::kDimAlpha)))
        << PixelProbe::describe(probe.at(corner));
    // Outside the covered view nothing is dimmed.
    EXPECT_FALSE(PixelProbe::near(probe.at({10, 90}), Color::white(1 - ProgressHud::kDimAlpha)));
    const Rect panel = hud->panel()->frameInWindow();
    // Four points in from the left edge lies within the default margin of 20, so neither label nor
    // indicator can be hit, and at half height the corners are far away.
    EXPECT_TRUE(PixelProbe::near(probe.at({panel.x() + 4, panel.midY()}), Color::fromRgb(0x2060C0)));
}

} // namespace

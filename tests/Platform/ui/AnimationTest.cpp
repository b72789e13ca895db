/*
 * Checks animations against a clock that the tests move by hand, so values at exact moments can be
 * computed. A change inside an animation block reaches the model at once, while the presentation
 * values travel from the old to the new state. Layer animations run under a key and alter just the
 * presentation, leaving the model untouched. Completion callbacks arrive on a later loop turn,
 * with true for a natural end and false for a replaced or removed animation; advance(0) gives them
 * that turn. The last test covers the display link that ticks with the frames.
 */
#include "DisplayLink.h"
#include "LayerAnimation.h"
#include "PixelProbe.h"
#include "TimingFunction.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace platform;

namespace {

constexpr double kPi = 3.14159265358979323846;

// With this curve progress equals elapsed time over duration, so expected values below are simple
// fractions.
AnimationOptions linear() {
    AnimationOptions o;
    o.curve = AnimationCurve::Linear;
    return o;
}

// The turn in radians, from -pi to pi. A uniform scale cancels out, so the angle can be read from
// a scaled transform too.
double angleOf(const AffineTransform& t) { return std::atan2(t.b, t.a); }

class AnimationTest : public UiTest {};

TEST_F(AnimationTest, MovePresentsHalfWayWhileTheModelIsAlreadyAtTheEnd) {
    auto view = add(std::make_shared<View>(Rect(0, 0, 100, 100)));
    std::vector<bool> completions;
    View::animate(0.3, 0, linear(), [&] { view->setFrame(Rect(200, 0, 100, 100)); },
                  [&](bool finished) { completions.push_back(finished); });
    EXPECT_EQ(view->frame(), Rect(200, 0, 100, 100));
    // No time has passed, so the presentation still shows the old place.
    EXPECT_EQ(view->presentationFrame(), Rect(0, 0, 100, 100));
    EXPECT_TRUE(view->hasAnimations());

    advance(0.15);
    // 0.15 of 0.3 seconds is half the way: x goes from 0 to 200 and is at 100, the centre from 50
    // to 250 and is at 150.
    EXPECT_NEAR(view->presentationFrame().x(), 100, 1e-6);
    EXPECT_NEAR(view->presentationCenter().x, 150, 1e-6);
    EXPECT_EQ(view->frame(), Rect(200, 0, 100, 100));
    EXPECT_TRUE(completions.empty());

    advance(0.15);
    EXPECT_EQ(view->presentationFrame(), Rect(200, 0, 100, 100));
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_FALSE(view->hasAnimations());
    // More time must not report the same completion again.
    advance(1);
    EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(AnimationTest, EveryAnimatablePropertyFollowsTheCurve) {
    auto view = add(std::make_shared<View>(Rect(0, 0, 100, 100)));
    view->setBackgroundColor(Color::blackColor());
    View::animate(1, 0, linear(), [&] {
        view->setAlpha(0);
        view->setBounds(Rect(0, 0, 200, 50));
        view->setTransform(AffineTransform::rotation(kPi / 2));
        view->setBackgroundColor(Color::whiteColor());
    });
    advance(0.5);
    EXPECT_NEAR(view->presentationAlpha(), 0.5, 1e-6);
    // The width goes from 100 to 200 and the height from 100 to 50, so half-way they are 150 and
    // 75.
    EXPECT_NEAR(view->presentationBounds().width(), 150, 1e-6);
    EXPECT_NEAR(view->presentationBounds().height(), 75, 1e-6);
    // A turn stays a turn (no shrinking half-way).
    AffineTransform t = view->presentationTransform();
    EXPECT_NEAR(angleOf(t), kPi / 4, 1e-6);
    // Blending the matrix entries one by one would give (0.5, 0.5) here, a length of about 0.71,
    // and the view would shrink as it turns. A length of 1 shows that the angle is what gets
    // blended.
    EXPECT_NEAR(std::hypot(t.a, t.b), 1, 1e-6);
    EXPECT_NEAR(view->presentationBackgroundColor()->red, 0.5, 1e-6);
    // The model has held the final alpha since the block ran.
    EXPECT_EQ(view->alpha(), 0);
    advance(0.5);
    EXPECT_EQ(view->presentationAlpha(), 0);
    EXPECT_EQ(view->presentationTransform(), AffineTransform::rotation(kPi / 2));
}

TEST_F(AnimationTest, CurvesShapeTheProgress) {
    // The range in which the position must lie at a quarter of the time. Ranges leave room for the
    // exact shape of a curve and still tell slow starts from fast ones.
    struct Case {
        AnimationCurve curve;
        double lowAtQuarter, highAtQuarter;
    };
    // Where a 0..100 move is a quarter of the way through its time.
    const Case cases[] = {{AnimationCurve::Linear, 25, 25},
                          {AnimationCurve::EaseIn, 0, 15},
                          {AnimationCurve::EaseOut, 35, 60},
                          {AnimationCurve::EaseInOut, 5, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.curve));
        // The frame is centred on 0, so on the way to 100 the centre's x reads directly as percent
        // of progress.
        auto view = add(std::make_shared<View>(Rect(-5, -5, 10, 10)));
        AnimationOptions o;
        o.curve = c.curve;
        View::animate(1, 0, o, [&] { view->setCenter({100, 0}); });
        advance(0.25);
        double x = view->presentationCenter().x;
        EXPECT_GE(x, c.lowAtQuarter - 1e-6);
        EXPECT_LE(x, c.highAtQuarter + 1e-6);
        advance(0.75);
        // Compared exactly: at the end the presentation is the target itself, not a rounded curve
        // value.
        EXPECT_EQ(view->presentationCenter().x, 100);
    }
    // This curve is symmetric, so half the time is half the way.
    EXPECT_NEAR(TimingFunction::easeInEaseOut().valueAt(0.5), 0.5, 1e-6);
    EXPECT_EQ(TimingFunction::easeIn().valueAt(1), 1);
}

TEST_F(AnimationTest, SecondAnimationOfAPropertyReplacesTheFirstFromWhereItIs) {
    auto view = add(std::make_shared<View>(Rect(-5, -5, 10, 10)));
    std::vector<std::pair<int, bool>> completions;
    View::animate(1, 0, linear(), [&] { view->setCenter({100, 0}); },
                  [&](bool f) { completions.push_back({1, f}); });
    advance(0.5);
    View::animate(1, 0, linear(), [&] { view->setCenter({50, 100}); },
                  [&](bool f) { completions.push_back({2, f}); });
    // It starts where the first one had got to.
    EXPECT_NEAR(view->presentationCenter().x, 50, 1e-6);
    EXPECT_NEAR(view->presentationCenter().y, 0, 1e-6);
    advance(0); // the replaced one reports on the next loop turn
    EXPECT_EQ(completions, (std::vector<std::pair<int, bool>>{{1, false}}));
    advance(0.5);
    // The second move has its own full second, so 0.5 into it y is half of 100. x starts and ends
    // at 50.
    EXPECT_NEAR(view->presentationCenter().y, 50, 1e-6);
    advance(0.5);
    // The first completion came once, with false, and is not repeated when the second animation
    // ends.
    EXPECT_EQ(completions, (std::vector<std::pair<int, bool>>{{1, false}, {2, true}}));
}

TEST_F(AnimationTest, ZeroDurationAndNothingToAnimateCompleteOnTheNextTurn) {
    auto view = add(std::make_shared<View>(Rect(0, 0, 10, 10)));
    std::vector<bool> completions;
    View::animate(0, [&] { view->setAlpha(0.2); }, [&](bool f) { completions.push_back(f); });
    EXPECT_EQ(view->presentationAlpha(), 0.2);
    EXPECT_FALSE(view->hasAnimations());
    // Even without a duration the completion is not called from inside animate(), so a caller can
    // finish its own work before the callback runs.
    EXPECT_TRUE(completions.empty());
    // The block changes nothing, so there is nothing to wait for: the completion comes on the next
    // turn, not after the full second.
    View::animate(1, [] {}, [&](bool f) { completions.push_back(f); });
    advance(0);
    EXPECT_EQ(completions, (std::vector<bool>{true, true}));
}

TEST_F(AnimationTest, DelayHoldsTheStartValue) {
    auto view = add(std::make_shared<View>(Rect(0, 0, 10, 10)));
    bool done = false;
    View::animate(0.2, 0.3, linear(), [&] { view->setAlpha(0); }, [&](bool) { done = true; });
    // 0.2 seconds is still within the delay of 0.3.
    advance(0.2);
    EXPECT_EQ(view->presentationAlpha(), 1);
    // At 0.4 the fade has run for 0.1 of its 0.2 seconds, so alpha is half-way from 1 to 0.
    advance(0.2);
    EXPECT_NEAR(view->presentationAlpha(), 0.5, 1e-6);
    EXPECT_FALSE(done);
    // Delay plus duration is 0.5 seconds, which is now reached.
    advance(0.1);
    EXPECT_TRUE(done);
}

TEST_F(AnimationTest, RepeatingAutoreverseSwingsUntilRemoved) {
    auto view = add(std::make_shared<View>(Rect(0, 0, 10, 10)));
    AnimationOptions o = linear();
    o.repeat = true;
    o.autoreverse = true;
    std::vector<bool> completions;
    View::animate(1, 0, o, [&] { view->setAlpha(0); }, [&](bool f) { completions.push_back(f); });
    // One swing takes two seconds, one down and one up, so 11.25 seconds is the same phase as
    // 1.25.
    advance(0.25);
    EXPECT_NEAR(view->presentationAlpha(), 0.75, 1e-6);
    advance(1.0); // 1.25: on the way back
    EXPECT_NEAR(view->presentationAlpha(), 0.25, 1e-6);
    advance(10.0); // 11.25: a later swing, on the way back again
    EXPECT_NEAR(view->presentationAlpha(), 0.25, 1e-6);
    EXPECT_TRUE(completions.empty());
    // The model alpha has been 0 since the block ran, so removal shows 0 at once. An endless
    // animation has no natural end, and its completion reports false.
    view->removeAllAnimations();
    EXPECT_EQ(view->presentationAlpha(), 0);
    advance(0);
    EXPECT_EQ(completions, std::vector<bool>{false});
}

TEST_F(AnimationTest, SpringSettlesAtTheEndAndBouncesWhenLightlyDamped) {
    struct Case {
        double damping;
        bool overshoots;
    };
    // At a damping of 1 the view approaches its end without passing it; at 0.3 it swings beyond.
    for (const Case& c : {Case{1.0, false}, Case{0.3, true}}) {
        SCOPED_TRACE(c.damping);
        auto view = add(std::make_shared<View>(Rect(0, 0, 10, 10)));
        bool done = false;
        View::animateWithSpring(1, 0, c.damping, 0, {}, [&] { view->setCenter({100, 5}); },
                                [&](bool f) { done = f; });
        double highest = 0;
        // 99 small steps stop just before the end at 0.99 seconds, which catches the peak and
        // shows that the completion has not come early.
        for (int i = 0; i < 99; ++i) {
            advance(0.01);
            highest = std::max(highest, view->presentationCenter().x);
        }
        // The half point above 100 keeps rounding from being taken for a bounce.
        EXPECT_EQ(highest > 100.5, c.overshoots) << highest;
        EXPECT_FALSE(done);
        advance(0.01);
        EXPECT_TRUE(done);
        // However the spring swings, it lands exactly on the target.
        EXPECT_EQ(view->presentationCenter().x, 100);
    }
}

TEST_F(AnimationTest, LayoutInsideTheBlockIsAnimatedToo) {
    auto parent = add(std::make_shared<View>(Rect(0, 0, 100, 100)));
    auto child = std::make_shared<View>(Rect(0, 0, 10, 10));
    // Pinned to the right edge, the child sits at 100 - 10 = 90, and at 200 - 10 = 190 once the
    // parent has grown.
    child->pinToSuperview(LayoutAttribute::Right);
    parent->addSubview(child);
    parent->layoutIfNeeded();
    EXPECT_EQ(child->frame().x(), 90);
    View::animate(1, 0, linear(), [&] {
        parent->setFrame(Rect(0, 0, 200, 100));
        // The child moves when layout runs, so layout has to happen inside the block. Left for
        // later, it would place the child without an animation.
        parent->layoutIfNeeded();
    });
    EXPECT_EQ(child->frame().x(), 190);
    advance(0.5);
    // Half-way between 90 and 190.
    EXPECT_NEAR(child->presentationFrame().x(), 140, 1e-6);
    // performWithoutAnimation inside a block is not animated.
    View::animate(1, [&] { View::performWithoutAnimation([&] { child->setAlpha(0.5); }); });
    EXPECT_EQ(child->presentationAlpha(), 0.5);
}

TEST_F(AnimationTest, RenderingDrawsThePresentation) {
    window->setBackgroundColor(Color::whiteColor());
    auto box = add(std::make_shared<View>(Rect(0, 0, 40, 40)));
    box->setBackgroundColor(Color::redColor());
    View::animate(1, 0, linear(), [&] {
        box->setFrame(Rect(200, 0, 40, 40));
        box->setBackgroundColor(Color::blueColor());
    });
    // The box now covers x 100 to 140 and its colour is half red, half blue.
    advance(0.5);
    PixelProbe probe(window->snapshot(1));
    // This point was inside the box at the start and would still be coloured if drawing used the
    // old frame.
    EXPECT_TRUE(PixelProbe::near(probe.at({20, 20}), Color::whiteColor())) << PixelProbe::describe(probe.at({20, 20}));
    // The model's frame starts at x 200, so finding the box at 120 shows that drawing uses the
    // presentation.
    Color mid = probe.at({120, 20});
    EXPECT_NEAR(mid.red, 0.5, 0.05);
    EXPECT_NEAR(mid.blue, 0.5, 0.05);
}

TEST_F(AnimationTest, AnimatedViewsTakeTouchesOnlyWhenAllowed) {
    auto view = add(std::make_shared<View>(Rect(0, 0, 100, 100)));
    View::animate(1, [&] { view->setAlpha(0.5); });
    // By default a view is passed over by touches while it animates.
    EXPECT_NE(driver->viewAt({50, 50}), view);
    advance(1);
    EXPECT_EQ(driver->viewAt({50, 50}), view);
    AnimationOptions o;
    // With this option the view is found even though its animation has just begun.
    o.allowUserInteraction = true;
    View::animate(1, 0, o, [&] { view->setAlpha(1); });
    EXPECT_EQ(driver->viewAt({50, 50}), view);
}

// ---- layer animations

TEST_F(AnimationTest, EndlessRotationKeepsTurningUntilRemovedByKey) {
    auto view = add(std::make_shared<View>(Rect(0, 0, 50, 50)));
    // A scale on the model shows whether the spin is combined with the view's own transform or
    // replaces it.
    view->setTransform(AffineTransform::scaling(2, 2));
    LayerAnimation spin = LayerAnimation::basic("transform.rotation.z");
    // Given as a change and not as an end value: one full turn per repetition, added to whatever
    // the view has.
    spin.byValue = 2 * kPi;
    spin.duration = 1;
    spin.repeatCount = LayerAnimation::kRepeatForever;
    spin.cumulative = true;
    std::vector<bool> stops;
    spin.onStop = [&](bool f) { stops.push_back(f); };
    view->addAnimation(spin, "spin");
    ASSERT_NE(view->animationForKey("spin"), nullptr);

    // A quarter of a turn, which is pi / 2.
    advance(0.25);
    AffineTransform t = view->presentationTransform();
    EXPECT_NEAR(angleOf(t), kPi / 2, 1e-6);
    EXPECT_NEAR(std::hypot(t.a, t.b), 2, 1e-6); // on top of the view's own scale
    advance(100.25); // 100.5 s in
    // 100.5 turns leave half a turn. At that point atan2 may give pi or -pi, so the sign is
    // dropped.
    EXPECT_NEAR(std::fabs(angleOf(view->presentationTransform())), kPi, 1e-6);
    // The spin has touched the presentation alone.
    EXPECT_EQ(view->transform(), AffineTransform::scaling(2, 2));
    EXPECT_TRUE(stops.empty());

    view->removeAnimation("spin");
    EXPECT_EQ(view->animationForKey("spin"), nullptr);
    EXPECT_EQ(view->presentationTransform(), AffineTransform::scaling(2, 2));
    advance(0);
    // An endless animation stopped by key reports false.
    EXPECT_EQ(stops, std::vector<bool>{false});
}

TEST_F(AnimationTest, BasicAnimationsEndRemovedOrHeldForwards) {
    auto view = add(std::make_shared<View>(Rect(0, 0, 50, 50)));
    LayerAnimation fade = LayerAnimation::basic("opacity");
    fade.fromValue = 1.0;
    fade.toValue = 0.0;
    fade.duration = 1;
    fade.autoreverses = true;
    // One iteration is a second out and a second back, so two of them take four seconds in all.
    fade.repeatCount = 2;
    std::vector<bool> stops;
    fade.onStop = [&](bool f) { stops.push_back(f); };
    view->addAnimation(fade, "fade");
    advance(1.5); // first iteration, on the way back
    EXPECT_NEAR(view->presentationAlpha(), 0.5, 1e-6);
    advance(2.0); // 3.5: second iteration, on the way back
    EXPECT_NEAR(view->presentationAlpha(), 0.5, 1e-6);
    advance(0.5);
    // Four seconds have passed, so this is a natural end and reports true.
    EXPECT_EQ(stops, std::vector<bool>{true});
    EXPECT_EQ(view->animationForKey("fade"), nullptr);
    // Removed on completion, the animation leaves the model's alpha, which stayed at 1 throughout.
    EXPECT_EQ(view->presentationAlpha(), 1);

    LayerAnimation slide = LayerAnimation::basic("transform.translation.x");
    // Without a start value it begins at the view's current translation of 0, so half-way is 40.
    slide.toValue = 80.0;
    slide.duration = 0.5;
    // The first setting keeps the animation under its key after the end, the second keeps its last
    // value showing.
    slide.removedOnCompletion = false;
    slide.fillMode = FillMode::Forwards;
    view->addAnimation(slide, "slide");
    advance(0.25);
    EXPECT_NEAR(view->presentationTransform().tx, 40, 1e-6);
    advance(5);
    EXPECT_NEAR(view->presentationTransform().tx, 80, 1e-6);
    EXPECT_NE(view->animationForKey("slide"), nullptr);
    EXPECT_EQ(view->animationKeys(), std::vector<std::string>{"slide"});
    view->removeAllAnimations();
    // Removal ends the hold, and the model's own translation of 0 shows again.
    EXPECT_EQ(view->presentationTransform().tx, 0);
}

TEST_F(AnimationTest, KeyframesFollowValuesOrAPath) {
    auto view = add(std::make_shared<View>(Rect(0, 0, 10, 10)));
    LayerAnimation bounce = LayerAnimation::keyframe("transform.scale");
    bounce.values = {1.0, 2.0, 1.0};
    // Uneven times: up from 1 to 2 in the first quarter, then down during the remaining 0.75
    // seconds. 0.125 is the middle of the first part and 0.625 the middle of the second, and both
    // give 1.5.
    bounce.keyTimes = {0, 0.25, 1};
    bounce.duration = 1;
    view->addAnimation(bounce, "bounce");
    advance(0.125);
    EXPECT_NEAR(view->presentationTransform().a, 1.5, 1e-6);
    advance(0.5); // 0.625: half-way down from 2 to 1
    EXPECT_NEAR(view->presentationTransform().a, 1.5, 1e-6);

    // An L-shaped path of two 100-point legs, paced by length.
    LayerAnimationPath path;
    path.moveTo({0, 0});
    path.lineTo({100, 0});
    path.lineTo({100, 100});
    LayerAnimation follow = LayerAnimation::keyframe("position");
    follow.path = path;
    // 200 points in two seconds is 100 points a second: 50 along the first leg after 0.5 seconds,
    // and 50 along the second after 1.5.
    follow.duration = 2;
    view->addAnimation(follow, "follow");
    advance(0.5);
    EXPECT_NEAR(view->presentationCenter().x, 50, 1e-6);
    EXPECT_NEAR(view->presentationCenter().y, 0, 1e-6);
    advance(1.0);
    EXPECT_NEAR(view->presentationCenter().x, 100, 1e-6);
    EXPECT_NEAR(view->presentationCenter().y, 50, 1e-6);
    advance(0.5);
    // The path has ended and its animation is gone, so the centre is the model's again and not the
    // path's last point.
    EXPECT_EQ(view->presentationCenter(), view->center());

    // A curve ends where it should and passes between its ends.
    LayerAnimationPath arc;
    arc.moveTo({0, 0});
    // The two middle points pull the curve without lying on it. Half-way, x is (3 * 100 + 100) / 8
    // = 50 and y is (3 * 100 + 3 * 100) / 8 = 75. The curve is symmetric, so half its length is
    // also the middle of its parameter.
    arc.curveTo({0, 100}, {100, 100}, {100, 0});
    EXPECT_NEAR(arc.pointAt(1).x, 100, 1e-9);
    EXPECT_NEAR(arc.pointAt(0.5).x, 50, 1e-6);
    EXPECT_NEAR(arc.pointAt(0.5).y, 75, 0.5);
}

TEST_F(AnimationTest, AddingUnderAKeyInUseReplacesTheOlderOne) {
    auto view = add(std::make_shared<View>(Rect(0, 0, 10, 10)));
    std::vector<int> stopped;
    LayerAnimation a = LayerAnimation::basic("opacity");
    a.fromValue = 0.0;
    a.toValue = 1.0;
    // The number tells who stopped and how: 1 and 2 for cut short, 10 and 20 for finished.
    a.onStop = [&](bool f) { stopped.push_back(f ? 10 : 1); };
    // A copy brings the callback along too, so both the start value and onStop are set anew.
    LayerAnimation b = a;
    b.fromValue = 0.5;
    b.onStop = [&](bool f) { stopped.push_back(f ? 20 : 2); };
    view->addAnimation(a, "fade");
    view->addAnimation(b, "fade");
    // 0.5 is where the second animation starts; the first would show 0 at this moment.
    EXPECT_EQ(view->presentationAlpha(), 0.5);
    advance(1);
    // The first was cut short by the second, which then ran to its end.
    EXPECT_EQ(stopped, (std::vector<int>{1, 20}));
}

// ---- display link

TEST_F(AnimationTest, DisplayLinkTicksEveryFrameUntilReleased) {
    std::vector<double> stamps;
    // The link ticks for as long as this token is held, so it must be kept in a variable.
    DisplayLinkToken link = DisplayLink::create([&](DisplayLink& l) {
        stamps.push_back(l.timestamp());
        EXPECT_NEAR(l.duration(), 1.0 / 60, 1e-12);
    });
    const double start = loop().clock().monotonicNow();
    advance(0.5);
    // Half a second at 60 frames a second is 30 ticks.
    ASSERT_EQ(stamps.size(), 30u);
    // The first tick comes one frame after creation, not at once.
    EXPECT_NEAR(stamps.front() - start, 1.0 / 60, 1e-9);
    EXPECT_NEAR(stamps[1] - stamps[0], 1.0 / 60, 1e-9);
    link->setPaused(true);
    advance(0.5);
    EXPECT_EQ(stamps.size(), 30u);
    link->setPaused(false);
    advance(0.1);
    // Ticks from the pause are not made up for: 0.1 seconds adds six to the 30.
    EXPECT_EQ(stamps.size(), 36u);
    // Letting go of the token is enough to stop the ticks; no separate call is needed.
    link.reset();
    advance(1);
    EXPECT_EQ(stamps.size(), 36u);

    // Invalidating from inside its own callback stops it.
    int ticks = 0;
    DisplayLinkToken once = DisplayLink::create([&](DisplayLink& l) {
        ++ticks;
        // The link is ended while it is calling this function, so its owner must cope with that in
        // the middle of a frame.
        l.invalidate();
    });
    advance(1);
    EXPECT_EQ(ticks, 1);
    // The token still holds the object, which can be asked about its state after it has stopped.
    EXPECT_FALSE(once->isValid());
}

} // namespace

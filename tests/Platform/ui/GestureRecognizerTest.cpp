/*
 * Drives gesture recognisers with synthetic touches and checks which states they report, what they
 * measure, and who ends up with the touches: the recogniser, the view under it, a control inside
 * it or a rival recogniser. A test hangs a recogniser on a view in the window and gives it a
 * target that writes into the test's own locals. Then it plays a whole stroke through `driver`, or
 * sends touches by hand where a finger must stay down while the clock moves. Time passes through
 * `advance` and the stroke durations, so press lengths, tap gaps and speeds are chosen by the
 * test.
 */
#include "Control.h"
#include "GestureRecognizer.h"
#include "LongPressGestureRecognizer.h"
#include "PanGestureRecognizer.h"
#include "PinchGestureRecognizer.h"
#include "ScreenEdgePanGestureRecognizer.h"
#include "SwipeGestureRecognizer.h"
#include "TapGestureRecognizer.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform;
using State = GestureRecognizer::State;

namespace {

// Records the states a recogniser reported to its target.
struct StateLog {
    // Kept in order of arrival with repeats, so a test can check the first and last state as well
    // as how often one came.
    std::vector<State> states;
    // The target captures this log by address, so the log must stay where it is and outlive the
    // reports. The state is read during the call, since the recogniser moves on afterwards.
    void attach(GestureRecognizer& r) {
        r.addTarget([this](GestureRecognizer& g) { states.push_back(g.state()); });
    }
    int count(State s) const { return static_cast<int>(std::count(states.begin(), states.end(), s)); }
};

// A view that records the raw touch calls it got.
std::shared_ptr<View> recordingView(Rect frame, std::vector<std::string>& calls) {
    // The handlers hold `calls` by reference: the vector has to live as long as touches can still
    // reach the view.
    auto view = std::make_shared<View>(frame);
    view->onTouchesBegan = [&calls](const auto&) { calls.push_back("began"); };
    view->onTouchesMoved = [&calls](const auto&) { calls.push_back("moved"); };
    view->onTouchesEnded = [&calls](const auto&) { calls.push_back("ended"); };
    view->onTouchesCancelled = [&calls](const auto&) { calls.push_back("cancelled"); };
    return view;
}

// A touch that has not moved yet, as its previous place equals its present one. `id` tells fingers
// apart, and the time is read from the main run loop's clock when the touch is made, so make it
// right before sending it.
Touch touchAt(Point p, int id = 0) {
    Touch t;
    t.locationInWindow = t.previousLocationInWindow = p;
    t.id = id;
    t.timestamp = RunLoop::main().clock().monotonicNow();
    return t;
}

class GestureTest : public UiTest {};

// One stroke checked from three sides: the order of states, the numbers at the end and the raw
// calls the view got. For a window 375 wide the stroke covers 187.5 points in 0.5 s, which makes
// 375 points a second.
TEST_F(GestureTest, PanAcrossHalfTheWidthReportsTranslationAndVelocity) {
    std::vector<std::string> calls;
    auto view = add(recordingView(window->bounds(), calls));
    auto pan = std::make_shared<PanGestureRecognizer>();
    StateLog log;
    log.attach(*pan);
    Point translationAtEnd, velocityAtEnd;
    pan->addTarget([&](GestureRecognizer&) {
        // Sampled inside the final report, so the checks below see the values a target would see
        // at the end of the stroke.
        if (pan->state() == State::Ended) {
            translationAtEnd = pan->translationInView(view.get());
            velocityAtEnd = pan->velocityInView(view.get());
        }
    });
    view->addGestureRecognizer(pan);

    const double half = window->bounds().width() / 2;
    driver->pan({20, 300}, {20 + half, 300}, 0.5, 10);

    ASSERT_FALSE(log.states.empty());
    EXPECT_EQ(log.states.front(), State::Began);
    EXPECT_EQ(log.count(State::Began), 1);
    // A lower bound instead of an exact count: of the ten moves, the early ones may be spent
    // before the pan begins.
    EXPECT_GE(log.count(State::Changed), 5);
    EXPECT_EQ(log.states.back(), State::Ended);
    // The full distance from where the finger landed, including what it covered before the pan was
    // recognised.
    EXPECT_NEAR(translationAtEnd.x, half, 1e-6);
    EXPECT_NEAR(translationAtEnd.y, 0, 1e-6);
    EXPECT_NEAR(velocityAtEnd.x, half / 0.5, 1);
    EXPECT_NEAR(velocityAtEnd.y, 0, 1e-6);
    // The pan took the touches away from the view.
    EXPECT_EQ(calls.front(), "began");
    EXPECT_EQ(calls.back(), "cancelled");
    // A cancelled sequence must not be ended as well: the view gets one closing call or the other.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ended"), 0);
}

TEST_F(GestureTest, PanTranslationIsInTheAskingViewsCoordinatesAndCanBeReset) {
    auto view = add(std::make_shared<View>(Rect(0, 0, 300, 300)));
    auto scaled = std::make_shared<View>(Rect(0, 0, 100, 100));
    // Doubles the subview on screen, so a distance in the window counts half as much in its own
    // coordinates.
    scaled->setTransform(AffineTransform::scaling(2, 2));
    view->addSubview(scaled);
    auto pan = std::make_shared<PanGestureRecognizer>();
    std::vector<Point> steps;
    pan->addTarget([&](GestureRecognizer&) {
        steps.push_back(pan->translationInView(nullptr));
        if (pan->state() == State::Ended) steps.push_back(pan->translationInView(scaled.get()));
        // Zeroes the count after it was read, so the next report holds just the distance since
        // this one: 25, 25 instead of 25, 50. Resetting before the reads would make each step 0.
        pan->setTranslation({}, nullptr);
    });
    view->addGestureRecognizer(pan);
    driver->pan({50, 50}, {150, 50}, 0.2, 4);
    // Stops here if too few reports came, as the lines below index into the vector.
    ASSERT_GE(steps.size(), 3u);
    // Reset after every report: each step is one move of 25 points.
    EXPECT_NEAR(steps[0].x, 25, 1e-6);
    EXPECT_NEAR(steps[1].x, 25, 1e-6);
    // Read after the reset of the previous report, in the scaled view: half.
    EXPECT_NEAR(steps.back().x, 0, 1e-6);
}

// Three moves add up to 6 points, too little for a pan. The view's own sequence then runs to its
// normal end.
TEST_F(GestureTest, SmallMovementIsNoPanAndTheViewKeepsItsTouches) {
    std::vector<std::string> calls;
    auto view = add(recordingView(window->bounds(), calls));
    auto pan = std::make_shared<PanGestureRecognizer>();
    StateLog log;
    log.attach(*pan);
    view->addGestureRecognizer(pan);
    driver->pan({100, 100}, {106, 100}, 0.1, 3);
    EXPECT_TRUE(log.states.empty());
    // Failing calls no target, as the empty log shows, so the state has to be asked of the
    // recogniser itself.
    EXPECT_EQ(pan->state(), State::Failed);
    EXPECT_EQ(calls.back(), "ended");
}

TEST_F(GestureTest, LongPressBeginsOnlyAfterItsMinimumDuration) {
    auto view = add(std::make_shared<View>(window->bounds()));
    auto press = std::make_shared<LongPressGestureRecognizer>();
    StateLog log;
    log.attach(*press);
    view->addGestureRecognizer(press);

    // Sent by hand because the finger must rest while the clock moves. The same touch is sent
    // again below with just its location changed.
    Touch t = touchAt({100, 100});
    window->sendTouchesBegan({t});
    // The two waits straddle the limit: nothing at 0.49 s, begun by 0.51 s.
    advance(0.49);
    EXPECT_TRUE(log.states.empty());
    advance(0.02);
    ASSERT_EQ(log.states, std::vector<State>{State::Began});
    // Once the press has begun, a 30 point move is a change. Before that, the 15 point move
    // further down is enough to rule the press out.
    t.locationInWindow = {130, 100};
    window->sendTouchesMoved({t});
    window->sendTouchesEnded({t});
    EXPECT_EQ(log.states, (std::vector<State>{State::Began, State::Changed, State::Ended}));

    // Too short, or moved too far before the time: nothing.
    log.states.clear();
    driver->longPress(*view, 0.3);
    EXPECT_TRUE(log.states.empty());
    window->sendTouchesBegan({touchAt({100, 100})});
    window->sendTouchesMoved({touchAt({100, 115})});
    // Waits well past the minimum duration, so a press that had survived the move would show up in
    // the log.
    advance(1);
    window->sendTouchesEnded({touchAt({100, 115})});
    EXPECT_TRUE(log.states.empty());

    // Held long enough and without moving, hence no Changed between the two states.
    driver->longPress(view, 0.6);
    EXPECT_EQ(log.states, (std::vector<State>{State::Began, State::Ended}));
}

TEST_F(GestureTest, SingleTapWaitsForTheDoubleTapToFail) {
    auto view = add(std::make_shared<View>(window->bounds()));
    auto single = std::make_shared<TapGestureRecognizer>();
    auto twice = std::make_shared<TapGestureRecognizer>();
    twice->numberOfTapsRequired = 2;
    // Makes the single tap hold back its report until the double tap has given up, which happens
    // when no second tap comes in time.
    single->requireToFail(twice);
    int singles = 0, doubles = 0;
    single->addTarget([&](GestureRecognizer&) { ++singles; });
    twice->addTarget([&](GestureRecognizer&) { ++doubles; });
    view->addGestureRecognizer(single);
    view->addGestureRecognizer(twice);

    driver->tapAt({100, 100});
    EXPECT_EQ(singles, 0);
    // Checked just before and just after the interval runs out: 0.01 s short of it the single tap
    // is still held, 0.01 s past it the tap is reported.
    advance(TapGestureRecognizer::kMaxTapInterval - 0.01);
    EXPECT_EQ(singles, 0);
    advance(0.02);
    EXPECT_EQ(singles, 1);
    EXPECT_EQ(doubles, 0);

    // Two taps in time: the double tap wins and the single one never fires.
    driver->tapAt({100, 100});
    advance(0.1);
    // The second tap lands 2 points right of and 1 point below the first and still counts, so a
    // finger need not hit the same spot twice.
    driver->tapAt({102, 101});
    EXPECT_EQ(doubles, 1);
    // Gives a held single tap time to fire late. The count stays at the 1 from the first part.
    advance(1);
    EXPECT_EQ(singles, 1);

    // A tap that wanders is no tap.
    driver->pan({100, 100}, {100, 130}, 0.1, 3);
    advance(1);
    EXPECT_EQ(singles, 1);
}

TEST_F(GestureTest, TapCancelsTheViewsTouchesUnlessToldNot) {
    for (bool cancels : {true, false}) {
        SCOPED_TRACE(cancels);
        // The earlier pass's handlers refer to its own `calls` and `taps`, which are gone by now,
        // so its view has to leave the window before more touches are sent.
        window->removeAllSubviews();
        std::vector<std::string> calls;
        auto view = add(recordingView(window->bounds(), calls));
        auto tap = std::make_shared<TapGestureRecognizer>();
        tap->cancelsTouchesInView = cancels;
        int taps = 0;
        tap->addTarget([&](GestureRecognizer&) { ++taps; });
        view->addGestureRecognizer(tap);
        driver->tapAt({50, 50});
        EXPECT_EQ(taps, 1);
        // The tap is recognised either way. The flag changes just how the view's own sequence
        // closes.
        EXPECT_EQ(calls, (std::vector<std::string>{"began", cancels ? "cancelled" : "ended"}));
    }
}

TEST_F(GestureTest, ButtonInsideATappableViewKeepsItsTap) {
    auto view = add(std::make_shared<View>(window->bounds()));
    auto button = std::make_shared<Control>(Rect(20, 20, 100, 44));
    view->addSubview(button);
    int pressed = 0, taps = 0;
    button->addTarget(ControlEvent::TouchUpInside, [&](Control&) { ++pressed; });
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->addTarget([&](GestureRecognizer&) { ++taps; });
    view->addGestureRecognizer(tap);
    // The button lies inside the view that has the recogniser, yet the touch counts as a press and
    // not as a tap.
    EXPECT_TRUE(driver->tap(button));
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(taps, 0);
    // Outside the button, which covers x 20 to 120 and y 20 to 64, the same recogniser does fire.
    // So its silence above was due to the button.
    driver->tapAt({200, 400});
    EXPECT_EQ(taps, 1);
}

TEST_F(GestureTest, InnerRecogniserWinsUnlessSimultaneousIsAllowed) {
    auto outer = add(std::make_shared<View>(window->bounds()));
    auto inner = std::make_shared<View>(Rect(0, 0, 300, 300));
    outer->addSubview(inner);
    auto outerPan = std::make_shared<PanGestureRecognizer>();
    auto innerPan = std::make_shared<PanGestureRecognizer>();
    StateLog outerLog, innerLog;
    outerLog.attach(*outerPan);
    innerLog.attach(*innerPan);
    outer->addGestureRecognizer(outerPan);
    inner->addGestureRecognizer(innerPan);

    // The touch lies in both views, so both pans could claim it. The inner one takes it and the
    // outer one fails without a report.
    driver->pan({50, 50}, {200, 50});
    EXPECT_EQ(innerLog.states.back(), State::Ended);
    EXPECT_TRUE(outerLog.states.empty());
    EXPECT_EQ(outerPan->state(), State::Failed);

    innerLog.states.clear();
    // Set on the outer pan alone: one side's consent is enough for both to run.
    outerPan->shouldRecognizeSimultaneously = [](GestureRecognizer&, GestureRecognizer&) { return true; };
    driver->pan({50, 50}, {200, 50});
    EXPECT_EQ(innerLog.states.back(), State::Ended);
    EXPECT_EQ(outerLog.states.back(), State::Ended);

    // shouldBegin refusing, or the recogniser disabled: the outer one gets it.
    innerLog.states.clear();
    outerLog.states.clear();
    // Back to one winner per touch, so that the next stroke shows the refusal at work and not the
    // simultaneous rule.
    outerPan->shouldRecognizeSimultaneously = nullptr;
    // A pan refused here reports nothing and does not block the outer one either.
    innerPan->shouldBegin = [](GestureRecognizer&) { return false; };
    driver->pan({50, 50}, {200, 50});
    EXPECT_TRUE(innerLog.states.empty());
    EXPECT_EQ(outerLog.states.back(), State::Ended);
}

TEST_F(GestureTest, ScreenEdgePanStartsOnlyAtItsEdge) {
    auto view = add(std::make_shared<View>(window->bounds()));
    auto edge = std::make_shared<ScreenEdgePanGestureRecognizer>(kRectEdgeLeft);
    StateLog log;
    log.attach(*edge);
    view->addGestureRecognizer(edge);
    // Moves far enough for a pan but starts 150 points in from the left, so the starting place
    // alone rules it out.
    driver->pan({150, 300}, {300, 300});
    EXPECT_TRUE(log.states.empty());
    driver->pan({5, 300}, {200, 300});
    ASSERT_FALSE(log.states.empty());
    EXPECT_EQ(log.states.back(), State::Ended);
    // From x 5 to x 200 makes 195. The translation can still be read after the gesture has ended.
    EXPECT_NEAR(edge->translationInView(nullptr).x, 195, 1e-6);
}

// Tries each of the four recognisers against each of the four strokes, 16 pairs, of which the four
// matching ones must hit.
TEST_F(GestureTest, SwipeIsRecognisedOnlyInItsDirection) {
    const unsigned directions[] = {kSwipeRight, kSwipeLeft, kSwipeUp, kSwipeDown};
    auto view = add(std::make_shared<View>(window->bounds()));
    for (unsigned wanted : directions) {
        auto swipe = std::make_shared<SwipeGestureRecognizer>(wanted);
        int hits = 0;
        swipe->addTarget([&](GestureRecognizer&) { ++hits; });
        view->addGestureRecognizer(swipe);
        for (unsigned stroke : directions) {
            SCOPED_TRACE(testing::Message() << "wanted " << wanted << " stroke " << stroke);
            // Cleared per stroke, so a hit from the stroke before can't pass for one from this
            // stroke.
            hits = 0;
            EXPECT_TRUE(driver->swipe(view, stroke));
            EXPECT_EQ(hits, stroke == wanted ? 1 : 0);
        }
        // The target refers to `hits`, which ends with this pass, so the recogniser must go before
        // the next one is tried. It would also see the next recogniser's strokes.
        view->removeGestureRecognizer(swipe);
        EXPECT_EQ(swipe->view(), nullptr);
    }
}

TEST_F(GestureTest, SlowStrokeIsNoSwipe) {
    auto view = add(std::make_shared<View>(window->bounds()));
    auto swipe = std::make_shared<SwipeGestureRecognizer>(kSwipeRight);
    int hits = 0;
    swipe->addTarget([&](GestureRecognizer&) { ++hits; });
    view->addGestureRecognizer(swipe);
    // The same 200 point path twice, so speed alone decides: 100 points a second here, 1000 in the
    // second stroke.
    driver->pan({50, 300}, {250, 300}, 2.0, 20);
    EXPECT_EQ(hits, 0);
    driver->pan({50, 300}, {250, 300}, 0.2, 5);
    EXPECT_EQ(hits, 1);
}

TEST_F(GestureTest, PinchReportsScaleAndVelocity) {
    struct Case {
        double from, to, scale;
    };
    // Fingers going from 100 to 200 apart give scale 2 and velocity (200 - 100) / 100 / 0.5 = 2 a
    // second. From 200 to 50 they give 0.25 and -1.5, negative because the fingers close.
    const Case cases[] = {{100, 200, 2.0}, {200, 50, 0.25}};
    auto view = add(std::make_shared<View>(window->bounds()));
    auto pinch = std::make_shared<PinchGestureRecognizer>();
    StateLog log;
    log.attach(*pinch);
    double lastScale = 0, lastVelocity = 0;
    pinch->addTarget([&](GestureRecognizer&) {
        // Overwritten at each report, so what remains is the value at the end of the pinch.
        lastScale = pinch->scale();
        lastVelocity = pinch->velocity();
    });
    view->addGestureRecognizer(pinch);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        log.states.clear();
        // Both cases use the same recogniser, so the second also shows that the scale starts
        // afresh: 0.25, not 2 x 0.25 = 0.5.
        driver->pinch({187, 400}, c.from, c.to, 0.5, 10);
        ASSERT_FALSE(log.states.empty());
        EXPECT_EQ(log.states.front(), State::Began);
        EXPECT_EQ(log.states.back(), State::Ended);
        EXPECT_NEAR(lastScale, c.scale, 1e-6);
        // Scale moves by (to - from) / from over half a second.
        EXPECT_NEAR(lastVelocity, (c.to - c.from) / c.from / 0.5, 0.05);
        // No finger may be left over from a finished pinch, or the next one would start with too
        // many.
        EXPECT_EQ(pinch->numberOfTouches(), 0u);
    }
}

TEST_F(GestureTest, OneFingerIsNoPinchAndTwoFingersAreTrackedApart) {
    auto view = add(std::make_shared<View>(window->bounds()));
    auto pinch = std::make_shared<PinchGestureRecognizer>();
    StateLog log;
    log.attach(*pinch);
    view->addGestureRecognizer(pinch);
    driver->pan({100, 100}, {200, 200});
    EXPECT_TRUE(log.states.empty());

    // Fingers landing one after the other make one sequence.
    window->sendTouchesBegan({touchAt({100, 300}, 1)});
    // The ids keep the two fingers apart although they arrive in separate calls.
    window->sendTouchesBegan({touchAt({200, 300}, 2)});
    EXPECT_EQ(pinch->numberOfTouches(), 2u);
    // Midway between the fingers: (100 + 200) / 2.
    EXPECT_NEAR(pinch->locationInView(nullptr).x, 150, 1e-6);
    window->sendTouchesMoved({touchAt({50, 300}, 1), touchAt({250, 300}, 2)});
    // The gap went from 100 points to 200, hence 2.
    EXPECT_NEAR(pinch->scale(), 2, 1e-6);
    // Lifting one finger ends the pinch, but the window's touch sequence lasts until the second is
    // up, so it still has a touched view.
    window->sendTouchesEnded({touchAt({50, 300}, 1)});
    EXPECT_EQ(log.states.back(), State::Ended);
    EXPECT_TRUE(window->touchedView() != nullptr);
    window->sendTouchesEnded({touchAt({250, 300}, 2)});
}

TEST_F(GestureTest, DisabledOrRemovedRecogniserSeesNothing) {
    auto view = add(std::make_shared<View>(window->bounds()));
    auto tap = std::make_shared<TapGestureRecognizer>();
    int taps = 0;
    tap->addTarget([&](GestureRecognizer&) { ++taps; });
    view->addGestureRecognizer(tap);
    EXPECT_EQ(tap->view(), view.get());
    EXPECT_EQ(view->gestureRecognizers().size(), 1u);
    tap->setEnabled(false);
    driver->tapAt({50, 50});
    EXPECT_EQ(taps, 0);
    tap->setEnabled(true);
    driver->tapAt({50, 50});
    EXPECT_EQ(taps, 1);

    // Moving it to another view takes it from the first.
    auto other = add(std::make_shared<View>(Rect(0, 500, 100, 100)));
    // No removal from the old view is needed first: adding takes care of it, so a recogniser sits
    // on one view at a time.
    other->addGestureRecognizer(tap);
    EXPECT_TRUE(view->gestureRecognizers().empty());
    // This point lies in the first view alone, whereas (50, 550) below falls in the new one, which
    // spans y 500 to 600.
    driver->tapAt({50, 50});
    EXPECT_EQ(taps, 1);
    driver->tapAt({50, 550});
    EXPECT_EQ(taps, 2);
}

} // namespace

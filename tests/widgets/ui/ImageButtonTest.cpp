// The image view acting as a button: taps and drag-outs with the one-second
// guard, dimming while pressed, and the transitions of a new image on
// rendered pixels.

#include "HeldFingerTestSupport.h"
#include "Image.h"
#include "PixelProbe.h"
#include "QV_ZPImageView.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

// The owner of image buttons: records taps and drag-outs by the view's tag.
class ImageButtonOwner : public ZPSelectorTarget {
public:
    // A release is kept as its kind plus the view's tag, so comparing the whole list checks the
    // count, the order and the sender at once.
    void tapped(QV_ZPImageView& view) { events.push_back("tap " + std::to_string(view.tag())); }
    void draggedOut(QV_ZPImageView& view) { events.push_back("dragout " + std::to_string(view.tag())); }
    std::vector<std::string> events;
};

// A delegate with neither method.
class ImageButtonStranger : public ZPSelectorTarget {};

// Each test presses a button through `pressAndLift` and then compares the owner's list. The owner
// is held here for the whole test, so a button can still reach it after the helper that built it
// returns.
class ImageButtonTest : public UiTest {
protected:
    // Gives a button at (100, 300), 60 x 60, wired for both taps and drag-outs. The tag, 1 unless
    // given, is the number seen in the recorded events.
    std::shared_ptr<QV_ZPImageView> makeButton(int tag = 1) {
        auto view = add(std::make_shared<QV_ZPImageView>(Rect(100, 300, 60, 60)));
        view->setTag(tag);
        view->setBackgroundColor(Color::blueColor());
        view->qv_delegate = owner;
        // The setter does more than store the selector: a view given one also takes touches, which
        // OnlyADelegateThatAnswersHearsAndOnlyATapSelectorDims checks. `qv_didDragout` below is a
        // plain field.
        view->setDidTouch(&ImageButtonOwner::tapped);
        view->qv_didDragout = &ImageButtonOwner::draggedOut;
        return view;
    }
    // Presses the view's centre and lifts the finger at `to` (window
    // coordinates), then lets what the view posts run.
    void pressAndLift(const QV_ZPImageView& view, Point to) {
        HeldFinger finger(*window, view.frameInWindow().center());
        // Read while the finger is down. The lift brings the alpha back to 1, so tests can check
        // the dimming only through this copy.
        pressedAlpha = view.alpha();
        finger.liftAt(to);
        driver->settle();
    }

    std::shared_ptr<ImageButtonOwner> owner = std::make_shared<ImageButtonOwner>();
    // Overwritten by each press. It starts at 0, which no check expects, so a press that never ran
    // can't pass for a correct one.
    double pressedAlpha = 0;
};

// The right and bottom edges still belong to the button. With the frame at (100, 300), lifting at
// {60, 30} means (160, 330) and is a tap, while {60.5, 30} means (160.5, 330) and is a drag-out.
TEST_F(ImageButtonTest, WhereTheFingerLiftsChoosesTapOrDragOut) {
    struct Case {
        const char* name;
        // From the view's top-left, in points.
        Point liftAt;
        std::string event;
    };
    const std::vector<Case> cases = {
        {"inside", {30, 30}, "tap 1"},
        {"on the right edge", {60, 30}, "tap 1"},
        {"on the bottom edge", {30, 60}, "tap 1"},
        {"on the bottom-right corner", {60, 60}, "tap 1"},
        {"just past the right edge", {60.5, 30}, "dragout 1"},
        {"above", {30, -0.5}, "dragout 1"},
        {"far to the left", {-80, 30}, "dragout 1"},
    };
    for (const Case& c : cases) {
        // The owner is shared by all the cases, so the events of the case before have to go first.
        owner->events.clear();
        auto view = makeButton();
        const Rect frame = view->frameInWindow();
        pressAndLift(*view, {frame.x() + c.liftAt.x, frame.y() + c.liftAt.y});
        EXPECT_EQ(pressedAlpha, QV_ZPImageView::kPressedAlpha) << c.name;
        EXPECT_EQ(view->alpha(), 1) << c.name;
        // The full list is compared, so a release that sent both a tap and a drag-out, or the same
        // event twice, would fail too.
        EXPECT_EQ(owner->events, std::vector<std::string>{c.event}) << c.name;
        // The guard started by this release runs out before the next case presses.
        advance(QV_ZPImageView::kGuardInterval);
        view->removeFromSuperview();
    }
}

// Dropped releases must not start the guard again. The handled ones fall at 0, 1 and 2 seconds; if
// the dropped one at 0.9 counted, the tap at 1.0 would be lost.
TEST_F(ImageButtonTest, AfterAHandledReleaseNothingIsSentForASecond) {
    auto view = makeButton();
    const Rect frame = view->frameInWindow();
    const Point outside{frame.maxX() + 40, frame.midY()};
    struct Step {
        // Seconds since the step before, not since the start of the test.
        double after;
        bool dragOut;
        // The whole list so far, not what this step adds: a dropped release leaves it as it was.
        std::vector<std::string> events;
    };
    // Added up, the steps come at 0, 0.5, 0.9, 1.0, 1.99 and 2.0 seconds. Taps and drag-outs share
    // one guard: the drag-out at 0 blocks the tap at 0.5, and the tap at 1.0 blocks the drag-out
    // at 1.99.
    const std::vector<Step> steps = {
        {0, true, {"dragout 1"}},
        {0.5, false, {"dragout 1"}},
        {0.4, true, {"dragout 1"}},
        {0.1, false, {"dragout 1", "tap 1"}},
        {0.99, true, {"dragout 1", "tap 1"}},
        {0.01, true, {"dragout 1", "tap 1", "dragout 1"}},
    };
    for (const Step& step : steps) {
        advance(step.after);
        pressAndLift(*view, step.dragOut ? outside : frame.center());
        EXPECT_EQ(owner->events, step.events) << "after " << step.after;
        // The dimming ends with the touch even when the guard drops the release.
        EXPECT_EQ(view->alpha(), 1);
    }
}

TEST_F(ImageButtonTest, OnlyADelegateThatAnswersHearsAndOnlyATapSelectorDims) {
    struct Case {
        const char* name;
        std::function<void(QV_ZPImageView&)> set;
        bool takesTouches;
        double pressedAlpha;
        // Counted in the fixture's own owner, so a case that puts in another delegate expects 0.
        size_t events;
    };
    // Held by the test, so in its case the delegate is alive and merely lacks the methods.
    const auto stranger = std::make_shared<ImageButtonStranger>();
    // Dimming hangs on the tap selector and `qv_changeAlpha`, not on anyone listening: the last
    // two cases expect 0.5 while pressed although no event arrives.
    const std::vector<Case> cases = {
        {"no tap selector", [](QV_ZPImageView& v) { v.setDidTouch({}); }, false, 1, 0},
        {"dimming turned off", [](QV_ZPImageView& v) {
             v.setDidTouch(&ImageButtonOwner::tapped);
             v.qv_changeAlpha = false;
         },
         true, 1, 1},
        {"a delegate with neither method",
         [&](QV_ZPImageView& v) {
             v.qv_delegate = stranger;
             v.setDidTouch(&ImageButtonOwner::tapped);
         },
         true, 0.5, 0},
        {"the delegate gone", [](QV_ZPImageView& v) {
             v.qv_delegate = std::make_shared<ImageButtonOwner>();
             v.setDidTouch(&ImageButtonOwner::tapped);
         },
         true, 0.5, 0},
    };
    for (const Case& c : cases) {
        owner->events.clear();
        // Built by hand rather than with `makeButton`, which would set a tap selector before the
        // case has its say.
        auto view = add(std::make_shared<QV_ZPImageView>(Rect(100, 300, 60, 60)));
        view->qv_delegate = owner;
        // Runs after the delegate is set, so a case can replace it.
        c.set(*view);
        EXPECT_EQ(view->isUserInteractionEnabled(), c.takesTouches) << c.name;
        // Touches are forced on once the flag has been checked. Otherwise the press in the first
        // case would not reach the view, and its missing dimming and event would say nothing about
        // the missing selector.
        view->setUserInteractionEnabled(true);
        pressAndLift(*view, view->frameInWindow().center());
        EXPECT_EQ(pressedAlpha, c.pressedAlpha) << c.name;
        EXPECT_EQ(view->alpha(), 1) << c.name;
        EXPECT_EQ(owner->events.size(), c.events) << c.name;
        advance(QV_ZPImageView::kGuardInterval);
        view->removeFromSuperview();
    }
}

TEST_F(ImageButtonTest, ATouchTheSystemTakesAwayRestoresTheAlphaAndSendsNothing) {
    auto view = makeButton();
    {
        // The press happens as the finger is made, so the alpha can be checked on the next line,
        // before the touch is taken away.
        HeldFinger finger(*window, view->frameInWindow().center());
        EXPECT_EQ(view->alpha(), QV_ZPImageView::kPressedAlpha);
        finger.cancel();
    }
    driver->settle();
    EXPECT_EQ(view->alpha(), 1);
    EXPECT_TRUE(owner->events.empty());
    EXPECT_FALSE(view->qv_isAction());
}

// ---- transitions of a new image -----------------------------------------------------------

TEST_F(ImageButtonTest, ANewImageFadesOrSlidesInOverTwoSeconds) {
    const auto red = platform::Image::solidColor(Color::redColor(), {60, 60});
    const auto green = platform::Image::solidColor(Color::greenColor(), {60, 60});
    using Kind = QV_ZPImageView::TransitionKind;
    using Side = QV_ZPImageView::TransitionSide;
    struct Case {
        const char* name;
        // Sets up the transition first and the image second: setting the image is what starts the
        // change, so the choice has to be in place by then.
        std::function<void(QV_ZPImageView&)> start;
        // Halfway through, at the left and right quarter.
        std::string left, right;
    };
    // Halfway, the new picture has come 30 of the 60 points. From the left it covers x 0 to 30, so
    // the sample at 15 is new and the one at 45 old; from the right it is the other way round. A
    // fade mixes both places alike.
    const std::vector<Case> cases = {
        {"fade (animation type 1)", [&](QV_ZPImageView& v) {
             v.qv_animationType = QV_ZPImageView::kAnimationFade;
             v.setImage(green);
         },
         "mixed", "mixed"},
        {"push from the left", [&](QV_ZPImageView& v) {
             v.addTransition(Kind::Push, Side::FromLeft, 2);
             v.setImage(green);
         },
         "new", "old"},
        {"move in from the right", [&](QV_ZPImageView& v) {
             v.addTransition(Kind::MoveIn, Side::FromRight, 2);
             v.setImage(green);
         },
         "old", "new"},
        {"no animation type", [&](QV_ZPImageView& v) { v.setImage(green); }, "new", "new"},
    };
    // The plain colours are tried first with a tolerance of 0.1, then a blend, which needs both
    // red and green above 0.2. Another colour is returned as its description, so a failed check
    // prints what was on screen.
    auto shown = [](Color c) -> std::string {
        if (PixelProbe::near(c, Color::redColor(), 0.1)) return "old";
        if (PixelProbe::near(c, Color::greenColor(), 0.1)) return "new";
        if (c.red > 0.2 && c.green > 0.2) return "mixed";
        return PixelProbe::describe(c);
    };
    for (const Case& c : cases) {
        auto view = add(std::make_shared<QV_ZPImageView>(Rect(100, 300, 60, 60)));
        // No animation type is set yet, so red is in place at once and is the old picture for the
        // transition.
        view->setImage(red);
        c.start(*view);
        // The property gives the new image straight away, while the pixels are still changing.
        EXPECT_EQ(view->image(), green) << c.name;
        advance(1);
        const Rect frame = view->frameInWindow();
        PixelProbe half(window->snapshot());
        EXPECT_EQ(shown(half.at({frame.x() + 15, frame.midY()})), c.left) << c.name;
        EXPECT_EQ(shown(half.at({frame.x() + 45, frame.midY()})), c.right) << c.name;
        // This second step makes two seconds in all, the full length of the transitions.
        advance(1);
        EXPECT_FALSE(view->isTransitioning()) << c.name;
        PixelProbe end(window->snapshot());
        EXPECT_EQ(shown(end.at(frame.center())), "new") << c.name;
        view->removeFromSuperview();
    }
}

// Which kind was taken is left open: the checks are that a transition runs as soon as the image is
// set, and that it is over after `kImageTransitionSeconds`.
TEST_F(ImageButtonTest, APageTransitionIsOneOfTheFourKinds) {
    auto view = add(std::make_shared<QV_ZPImageView>(Rect(100, 300, 60, 60)));
    view->qv_animationType = QV_ZPImageView::kAnimationPage;
    view->setImage(platform::Image::solidColor(Color::redColor(), {60, 60}));
    EXPECT_TRUE(view->isTransitioning());
    advance(QV_ZPImageView::kImageTransitionSeconds);
    EXPECT_FALSE(view->isTransitioning());
    EXPECT_FALSE(view->hasAnimations());
}

} // namespace

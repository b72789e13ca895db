// The navigator's stack and container on the manual clock, under both
// device profiles: push, dismiss, the pops, a new root, transitions asked
// for while another one runs, and a modal screen over the stack.

#include "GestureRecognizer.h"
#include "NavigationTestSupport.h"
#include "PixelProbe.h"
#include "RunLoop.h"
#include "UIFactory.h"
#include "Window.h"
#include "ZPLabel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using platform::Rect;
using platform::ViewControllerRef;

namespace {

// Drives a navigator through pushes, dismisses, pops, new roots and a modal screen, and compares
// its stack, the views in its container and the drawn pixels at chosen moments. The stack changes
// as soon as a call is made, while the container can hold a leaving view until the transition's
// time has passed, so checks stand on both sides of an advance of the clock. The helpers here
// bring a test to a settled stack first. Where the push and dismiss tests loop over cases, the
// cases share one navigator, so each round has to end with home alone on the stack.
class NavigationStackTest : public NavigationTest {
protected:
    // Waits the slide out, so that the next step starts with only the top screen's view in the
    // container and is not queued behind a running transition.
    void pushSettled(const ViewControllerRef& screen) {
        navigation->pushViewController(screen, true);
        advance(kSettle);
    }
    // Two screens pushed over home, the lower one first.
    std::pair<std::shared_ptr<TGBaseViewController>, std::shared_ptr<TGBaseViewController>> pushTwo() {
        auto lower = makeScreen(kNavFirstBody);
        auto upper = makeScreen(kNavSecondBody);
        pushSettled(lower);
        pushSettled(upper);
        return {lower, upper};
    }
    // Goes by the exact class name the recognizer reports, so a recognizer reporting any other
    // name does not count.
    bool hasSwipeBack(const ViewControllerRef& screen) const {
        const auto& recognizers = screen->view()->gestureRecognizers();
        return std::ranges::any_of(recognizers,
                                   [](const auto& r) { return r->className() == "ScreenEdgePanGestureRecognizer"; });
    }
    // The colour drawn at a point of the window now.
    platform::Color pixelAt(platform::Point p) const { return PixelProbe(window->snapshot()).at(p); }
};

// Screens told apart by class for the pop to a class.
class NavStackScreenA : public TGBaseViewController {};
class NavStackScreenB : public TGBaseViewController {};
// Derives from A, so a dynamic_cast to A would accept it. That lets the pop test tell a match on
// the exact class from a match on any descendant.
class NavStackScreenSubA : public NavStackScreenA {};

TEST_P(NavigationStackTest, PushShowsTheScreenAndLeavesOnlyItsViewWhenTheSlideEnds) {
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "not animated");
        auto screen = makeScreen();
        navigation->pushViewController(screen, animated);
        // The stack has it at once; both views are in the container.
        EXPECT_EQ(navigation->subViews(), std::vector<ViewControllerRef>({home, screen}));
        // Order matters: the later view is drawn on top, so the new screen covers home.
        EXPECT_EQ(container(), viewsOf({home, screen}));
        EXPECT_FALSE(home->view()->isUserInteractionEnabled());
        // The presentation frame is where the view is drawn at this moment of the animation. An
        // animated push starts one full width to the right, just out of sight.
        EXPECT_EQ(screen->view()->presentationFrame().x(), animated ? width() : 0);
        // Only an animated push can be swiped back, to the screen below.
        EXPECT_EQ(hasSwipeBack(screen), animated);
        // An animated push records the screen below as the one to go back to; a push without
        // animation leaves this null, matching the missing swipe.
        EXPECT_EQ(navigation->lastVC(), animated ? home : nullptr);
        if (animated) {
            advance(kDuration / 2);
            // Half-way: the screen below shows on the left, the new one on
            // the right.
            EXPECT_NEAR(screen->view()->presentationFrame().x(), width() / 2, 1e-6);
            // With a width of 375 the edge between the screens is now at 187.5, so the samples at
            // 93.75 and 281.25 fall on either side of it.
            EXPECT_TRUE(PixelProbe::near(pixelAt({width() / 4, height() / 2}), kNavHomeBody));
            EXPECT_TRUE(PixelProbe::near(pixelAt({width() * 3 / 4, height() / 2}), kNavFirstBody));
            advance(kDuration / 2 + kJustAfter);
        } else {
            // Even without a slide, home's view stays in the container until the transition's time
            // is over, so the clock has to move here too.
            advance(kDuration);
        }
        EXPECT_EQ(container(), viewsOf({screen}));
        // Home was switched off for the transition. It must be switched on again although its view
        // is out of the container, or it would be dead to touches when it comes back.
        EXPECT_TRUE(home->view()->isUserInteractionEnabled());
        EXPECT_EQ(screen->view()->frame(), Rect(0, 0, width(), height()));
        EXPECT_TRUE(PixelProbe::near(pixelAt({width() / 4, height() / 2}), kNavFirstBody));
        // Pushing it again changes nothing.
        navigation->pushViewController(screen, true);
        EXPECT_EQ(navigation->subViews().size(), 2u);
        // Leaves home alone on the stack, which the next round expects.
        navigation->QV_dismiss_QVViewController(screen, false);
        advance(kSettle);
    }
}

TEST_P(NavigationStackTest, DismissTakesTheTopWithASlideALowerOneAtOnceAndKeepsTheOnlyOne) {
    struct Case {
        const char* name;
        int pushed;    // screens pushed over home
        int dismissed; // index in home, first, second
        std::vector<int> stack, now, later;
    };
    // The numbers index home, first and second. For the top screen, closing 2 leaves the stack {0,
    // 1} at once, while the container holds {2, 1}, the closing view beneath the returning one,
    // and then only {1}. A lower screen's view is not in the container, so closing 1 leaves {2}
    // before and after.
    const std::vector<Case> cases = {
        {"the top screen", 2, 2, {0, 1}, {2, 1}, {1}},
        {"a lower screen", 2, 1, {0, 2}, {2}, {2}},
        {"the only screen", 0, 0, {0}, {0}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ViewControllerRef> all = {home, makeScreen(kNavFirstBody), makeScreen(kNavSecondBody)};
        // Starts at 1 because index 0 is home, which is already the root.
        for (int i = 1; i <= c.pushed; ++i) pushSettled(all[i]);
        auto pick = [&](const std::vector<int>& indexes) {
            std::vector<ViewControllerRef> screens;
            for (int i : indexes) screens.push_back(all[i]);
            return screens;
        };
        navigation->QV_dismiss_QVViewController(all[c.dismissed], true);
        EXPECT_EQ(navigation->subViews(), pick(c.stack));
        EXPECT_EQ(container(), viewsOf(pick(c.now)));
        // Only the case of the top screen has two views here, so first and second can be named
        // outright.
        if (c.now.size() == 2) {
            // The screen below comes in from the left over the closing one.
            EXPECT_EQ(all[1]->view()->presentationFrame().x(), -width());
            EXPECT_FALSE(all[2]->view()->isUserInteractionEnabled());
        }
        advance(kDuration);
        EXPECT_EQ(container(), viewsOf(pick(c.later)));
        EXPECT_EQ(container().back()->frame(), Rect(0, 0, width(), height()));
        EXPECT_TRUE(container().back()->isUserInteractionEnabled());
        navigation->popToRootViewController();
        advance(kSettle);
    }
}

TEST_P(NavigationStackTest, PopToRootKeepsTheBottomScreenAtOnce) {
    const auto [first, second] = pushTwo();
    navigation->popToRootViewController();
    EXPECT_EQ(navigation->subViews(), std::vector<ViewControllerRef>({home}));
    EXPECT_EQ(container(), viewsOf({home}));
    EXPECT_EQ(home->view()->frame(), Rect(0, 0, width(), height()));
    EXPECT_EQ(navigation->lastVC(), nullptr);
    EXPECT_TRUE(PixelProbe::near(pixelAt({width() / 2, height() / 2}), kNavHomeBody));
    // Once the transition's time has passed, nothing queued may have brought a popped view back.
    advance(kDuration);
    EXPECT_EQ(container(), viewsOf({home}));
    EXPECT_EQ(first->parentViewController(), nullptr);
    EXPECT_EQ(second->parentViewController(), nullptr);
}

TEST_P(NavigationStackTest, PopToAClassReturnsToTheExactClassNearestTheTop) {
    auto lowerA = makeScreen<NavStackScreenA>();
    auto b = makeScreen<NavStackScreenB>();
    auto upperA = makeScreen<NavStackScreenA>(kNavSecondBody);
    auto subA = makeScreen<NavStackScreenSubA>();
    // The stack is now home, lowerA, b, upperA, subA. Searching down from the top skips subA and
    // stops at upperA, which leaves four screens with b just below the top.
    for (const ViewControllerRef& screen : std::vector<ViewControllerRef>{lowerA, b, upperA, subA}) pushSettled(screen);

    // The subclass on top does not match; the upper screen of the class does.
    navigation->popToViewController<NavStackScreenA>(true);
    EXPECT_EQ(navigation->subViews(), std::vector<ViewControllerRef>({home, lowerA, b, upperA}));
    EXPECT_EQ(navigation->lastVC(), b);
    EXPECT_EQ(container(), viewsOf({subA, upperA}));
    EXPECT_EQ(upperA->view()->presentationFrame().x(), -width());
    advance(kDuration);
    EXPECT_EQ(container(), viewsOf({upperA}));
    EXPECT_TRUE(PixelProbe::near(pixelAt({width() / 2, height() / 2}), kNavSecondBody));

    // A class that is not stacked changes nothing.
    navigation->popToViewController<NavStackScreenSubA>(true);
    advance(kSettle);
    EXPECT_EQ(navigation->subViews().size(), 4u);
    EXPECT_EQ(container(), viewsOf({upperA}));

    // Without animation the screen is in place at once; the ones above it
    // go when the transition's time is over.
    navigation->popToViewController<TGBaseViewController>(false);
    EXPECT_EQ(navigation->subViews(), std::vector<ViewControllerRef>({home}));
    EXPECT_EQ(navigation->lastVC(), nullptr);
    EXPECT_EQ(container(), viewsOf({upperA, home}));
    EXPECT_EQ(home->view()->presentationFrame().x(), 0);
    advance(kDuration);
    EXPECT_EQ(container(), viewsOf({home}));
}

TEST_P(NavigationStackTest, SetRootReplacesTheStackOverTheNavigatorsHeaderBar) {
    pushSettled(makeScreen());
    // The first round replaces a stack of two screens, the second a lone root that has its own
    // header bar, so a bar left over from round one would show up as a third view.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto root = makeScreen(kNavSecondBody);
        navigation->setRootViewController(root);
        EXPECT_EQ(navigation->subViews(), std::vector<ViewControllerRef>({root}));
        EXPECT_EQ(navigation->rootViewController(), root);
        EXPECT_EQ(navigation->lastVC(), nullptr);
        EXPECT_EQ(window->rootViewController(), navigation);
        EXPECT_TRUE(window->isKeyWindow());
        // One header bar (a new one each time), beneath the root screen.
        const auto& header = navigation->qv_tableHeader();
        ASSERT_TRUE(header);
        EXPECT_EQ(container(), std::vector<std::shared_ptr<platform::View>>({header, root->view()}));
        // A status bar higher than 20 points gives the 88 point bar, otherwise it is 64. The title
        // ends 12 points above the bottom in both: 56 + 20 = 76 of 88, and 32 + 20 = 52 of 64.
        const bool tall = platform::Screen::statusBarHeight() > 20;
        EXPECT_EQ(header->frame(), Rect(0, 0, width(), tall ? 88 : 64));
        ASSERT_EQ(header->subviews().size(), 2u);
        EXPECT_EQ(header->subviews()[0]->backgroundColor(), UIFactory::sharedUIFactory().navigatorBgColor());
        // The cast gives null for any other kind of view, and the assertion below then ends the
        // test before the label is used.
        auto title = std::dynamic_pointer_cast<ZPLabel>(header->subviews()[1]);
        ASSERT_TRUE(title);
        EXPECT_EQ(title->frame(), Rect(40, tall ? 56 : 32, width() - 80, 20));
        EXPECT_EQ(title->text(), "");
        EXPECT_TRUE(PixelProbe::near(pixelAt({width() / 2, height() / 2}), kNavSecondBody));
        advance(kSettle);
        EXPECT_EQ(container(), std::vector<std::shared_ptr<platform::View>>({header, root->view()}));
    }
}

TEST_P(NavigationStackTest, APushDuringARunningSlideWaitsForItWithTheStackChangedAtOnce) {
    auto first = makeScreen(kNavFirstBody);
    auto second = makeScreen(kNavSecondBody);
    navigation->pushViewController(first, true);
    // Stops part-way through the first slide. Together with the 0.2 seconds further down this
    // makes 0.3, enough for that slide to end and the waiting one to begin.
    advance(0.1);
    navigation->pushViewController(second, true);
    EXPECT_EQ(navigation->subViews(), std::vector<ViewControllerRef>({home, first, second}));
    EXPECT_EQ(top(), second);
    // The second screen is on the stack but its view is not in the container yet; it comes in only
    // when its own slide starts.
    EXPECT_EQ(container(), viewsOf({home, first}));
    advance(0.2);
    // The first slide is over; the second one starts.
    EXPECT_EQ(container(), viewsOf({first, second}));
    EXPECT_NEAR(second->view()->presentationFrame().x(), width(), 1e-6);
    advance(kDuration);
    EXPECT_EQ(container(), viewsOf({second}));
    EXPECT_TRUE(PixelProbe::near(pixelAt({width() / 2, height() / 2}), kNavSecondBody));
}

TEST_P(NavigationStackTest, TwoDismissesInARowBringTheCallersViewBack) {
    // A picker over a picker: the upper one reports from the run loop and
    // closes, and the lower one closes as soon as it hears.
    const auto [lower, upper] = pushTwo();
    upper->actionQuit();
    // The lambda holds its own shared pointer to the lower screen, which keeps it alive until the
    // run loop gets to it. By then the upper screen's dismiss has been asked for but its slide has
    // had no time to finish.
    platform::RunLoop::main().post([caller = lower] { caller->actionQuit(); });
    driver->settle();
    EXPECT_EQ(navigation->subViews(), std::vector<ViewControllerRef>({home}));
    // Leaves time for two transitions, one after the other.
    advance(2 * kSettle);
    EXPECT_EQ(container(), viewsOf({home}));
    EXPECT_EQ(home->view()->frame(), Rect(0, 0, width(), height()));
    EXPECT_TRUE(home->view()->isUserInteractionEnabled());
    EXPECT_TRUE(home->isVisible());
    EXPECT_TRUE(PixelProbe::near(pixelAt({width() / 2, height() / 2}), kNavHomeBody));
}

TEST_P(NavigationStackTest, AClosedScreenIsNotDismissedUntilItIsStackedAgain) {
    auto screen = makeScreen();
    pushSettled(screen);
    // Sets by hand the mark that closing a screen leaves on its view. The dismiss below must then
    // be ignored, though the screen is still on the stack.
    screen->view()->setTag(ZPNavigation::kClosedTag);
    navigation->QV_dismiss_QVViewController(screen, true);
    advance(kSettle);
    EXPECT_EQ(navigation->subViews(), std::vector<ViewControllerRef>({home, screen}));
    EXPECT_EQ(container(), viewsOf({screen}));

    navigation->popToRootViewController();
    // The test does not reset the tag itself, so the second dismiss can work only if stacking the
    // screen again lifts the mark.
    pushSettled(screen);
    navigation->QV_dismiss_QVViewController(screen, true);
    advance(kSettle);
    EXPECT_EQ(navigation->subViews(), std::vector<ViewControllerRef>({home}));
    EXPECT_EQ(container(), viewsOf({home}));
}

TEST_P(NavigationStackTest, AModalScreenSlidesUpOverTheTopScreenAndDownAgain) {
    auto screen = makeScreen(kNavFirstBody);
    pushSettled(screen);
    auto modal = makeScreen(kNavSecondBody);
    int presented = 0;
    // The callback writes to a local by reference, so the slide has to finish within this test. It
    // must fire once, at the end of the slide and not at its start.
    screen->presentViewController(modal, true, [&] { ++presented; });
    advance(kDuration / 2);
    EXPECT_NEAR(modal->view()->presentationFrame().y(), height() / 2, 1e-6);
    // The top screen above, the modal one's body below.
    EXPECT_TRUE(PixelProbe::near(pixelAt({width() / 2, height() / 4}), kNavFirstBody));
    EXPECT_TRUE(PixelProbe::near(pixelAt({width() / 2, height() * 7 / 8}), kNavSecondBody));
    driver->writeSnapshot("half-way");
    EXPECT_EQ(presented, 0);
    advance(kDuration / 2 + kJustAfter);
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(modal->view()->presentationFrame(), Rect(0, 0, width(), height()));

    modal->dismissViewController(true);
    advance(kDuration / 2);
    EXPECT_NEAR(modal->view()->presentationFrame().y(), height() / 2, 1e-6);
    advance(kDuration / 2 + kJustAfter);
    // Having no window shows that the modal view was really taken out, not just moved below the
    // visible area.
    EXPECT_EQ(modal->view()->window(), nullptr);
    EXPECT_TRUE(PixelProbe::near(pixelAt({width() / 2, height() * 7 / 8}), kNavFirstBody));
}

// A TEST_P body runs only when its suite is instantiated with parameters, so without this line the
// tests above would compile but not run.
ZP_NAVIGATION_PROFILES(NavigationStackTest);

} // namespace

/*
 * Drives a navigation controller through pushes and pops and checks the stack, the parent links,
 * the bar and the order of appearance calls. Each screen writes its calls into one log shared
 * through the fixture, so a single comparison covers the order across screens. The fixture builds
 * the controller off screen; a test calls show() to put it in the window and start from an empty
 * log. Animated transitions end only when the test advances the clock, while the others are
 * complete when the call returns.
 */
#include "Button.h"
#include "Label.h"
#include "NavigationController.h"
#include "UiTest.h"
#include "ViewController.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

using Log = std::vector<std::string>;

class Screen1 : public ViewController {
public:
    // The title is set from the member, because the parameter has already been moved from by the
    // time the body runs.
    Screen1(std::string name, std::shared_ptr<Log> log) : name_(std::move(name)), log_(std::move(log)) {
        setTitle(name_);
    }
    // The animated flag is left out of the log, so the same expected list serves both the animated
    // and the plain runs.
    void viewWillAppear(bool) override { log_->push_back(name_ + ".willAppear"); }
    void viewDidAppear(bool) override { log_->push_back(name_ + ".didAppear"); }
    void viewWillDisappear(bool) override { log_->push_back(name_ + ".willDisappear"); }
    void viewDidDisappear(bool) override { log_->push_back(name_ + ".didDisappear"); }

private:
    std::string name_;
    std::shared_ptr<Log> log_;
};

// The parameter says whether transitions are animated. Only the TEST_P bodies may call GetParam();
// the TEST_F tests that share this fixture through the alias below have no parameter.
class ControllerNavigationTest : public UiTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window->makeKeyAndVisible();
        a = make("a");
        nav = NavigationController::make(a);
    }
    std::shared_ptr<Screen1> make(const std::string& name) { return std::make_shared<Screen1>(name, log); }
    void show() {
        window->setRootViewController(nav);
        // Going on screen makes appearance calls for the top screen. They are dropped here so that
        // a test's log begins with its own first step.
        log->clear();
    }
    // Lets an animated transition finish.
    void finish(bool animated) {
        if (animated) advance(ViewController::kTransitionDuration + 0.01);
    }
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<Screen1> a;
    std::shared_ptr<NavigationController> nav;
};

TEST_P(ControllerNavigationTest, PushAndPopSwapTheTopWithAppearanceCallsInOrder) {
    const bool animated = GetParam();
    show();
    auto b = make("b");
    nav->pushViewController(b, animated);
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_EQ(b->parentViewController(), nav);
    EXPECT_EQ(b->navigationController(), nav.get());
    if (animated) {
        // The will calls come at the start of the slide and the did calls at its end, so halfway
        // the log holds just these two.
        EXPECT_EQ(*log, (Log{"a.willDisappear", "b.willAppear"}));
        EXPECT_NE(a->view()->superview(), nullptr); // both on screen while sliding
    }
    finish(animated);
    EXPECT_EQ(*log, (Log{"a.willDisappear", "b.willAppear", "a.didDisappear", "b.didAppear"}));
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_EQ(b->view()->superview(), nav->view());
    EXPECT_EQ(b->view()->frame(), nav->contentFrame());

    log->clear();
    // The popped screen is returned at once, even when its slide has yet to run.
    EXPECT_EQ(nav->popViewController(animated), b);
    finish(animated);
    EXPECT_EQ(*log, (Log{"b.willDisappear", "a.willAppear", "b.didDisappear", "a.didAppear"}));
    EXPECT_EQ(nav->viewControllers(), (std::vector<ViewControllerRef>{a}));
    EXPECT_EQ(b->parentViewController(), nullptr);
    EXPECT_EQ(nav->popViewController(animated), nullptr); // the root stays
}

TEST_P(ControllerNavigationTest, PopToRootSkipsTheMiddleScreens) {
    const bool animated = GetParam();
    show();
    auto b = make("b");
    auto c = make("c");
    // Both pushes are plain, so they are complete before the log is cleared and none of their
    // calls mix with those of the pop.
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    log->clear();
    auto popped = nav->popToRootViewController(animated);
    finish(animated);
    // The popped screens are listed from the bottom up. The middle one, b, is removed without an
    // appearance call, since it was not on screen.
    EXPECT_EQ(popped, (std::vector<ViewControllerRef>{b, c}));
    EXPECT_EQ(*log, (Log{"c.willDisappear", "a.willAppear", "c.didDisappear", "a.didAppear"}));
    EXPECT_EQ(nav->childViewControllers().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(AnimatedOrNot, ControllerNavigationTest, ::testing::Bool());

using ControllerNavigationBarTest = ControllerNavigationTest;

TEST_F(ControllerNavigationBarTest, PushesMadeDuringATransitionWaitForIt) {
    show();
    auto b = make("b");
    auto c = make("c");
    nav->pushViewController(b, true);
    nav->pushViewController(c, true);
    // The second push has been accepted but not applied: b stays on top until its own slide ends,
    // and only then does c begin. Applying it at once would interleave the two sets of calls.
    EXPECT_EQ(nav->topViewController(), b);
    advance(ViewController::kTransitionDuration);
    EXPECT_EQ(nav->topViewController(), c);
    advance(ViewController::kTransitionDuration);
    EXPECT_EQ(*log, (Log{"a.willDisappear", "b.willAppear", "a.didDisappear", "b.didAppear", "b.willDisappear",
                         "c.willAppear", "b.didDisappear", "c.didAppear"}));
}

TEST_F(ControllerNavigationBarTest, StackChangesOffScreenMakeNoAppearanceCalls) {
    auto b = make("b");
    // Animation is asked for, but off screen there is nothing to slide, so the stack changes at
    // once and the clock need not advance.
    nav->pushViewController(b, true);
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_TRUE(log->empty());
    show();
    // Only the top appears with the navigation controller.
    window->setRootViewController(nullptr);
    EXPECT_EQ(*log, (Log{"b.willDisappear", "b.didDisappear"}));
}

TEST_F(ControllerNavigationBarTest, BarShowsTheTitleAndItsBackButtonPops) {
    show();
    const double barHeight = Screen::statusBarHeight() + NavigationController::kBarHeight;
    EXPECT_EQ(nav->navigationBar()->frame(), Rect(0, 0, Screen::width(), barHeight));
    // The content starts where the bar ends and loses the bar's height, so the two together fill
    // the screen exactly.
    EXPECT_EQ(nav->contentFrame(), Rect(0, barHeight, Screen::width(), Screen::height() - barHeight));
    EXPECT_EQ(nav->titleLabel()->text(), "a");
    EXPECT_TRUE(nav->backButton()->isHidden());

    auto b = make("b");
    nav->pushViewController(b, false);
    EXPECT_EQ(nav->titleLabel()->text(), "b");
    EXPECT_FALSE(nav->backButton()->isHidden());
    // The back button carries the title of the screen below, not of the one shown.
    EXPECT_EQ(nav->backButton()->currentTitle(), "a");
    b->setTitle("renamed");
    EXPECT_EQ(nav->titleLabel()->text(), "renamed");

    driver->layout();
    ASSERT_TRUE(driver->tap(nav->backButton()));
    advance(ViewController::kTransitionDuration + 0.01);
    EXPECT_EQ(nav->topViewController(), a);
    EXPECT_EQ(nav->titleLabel()->text(), "a");

    nav->setNavigationBarHidden(true);
    // With the bar hidden, the top screen's view is resized at once to the whole screen, with no
    // clock step in between.
    EXPECT_EQ(a->view()->frame(), Screen::bounds());
}

} // namespace

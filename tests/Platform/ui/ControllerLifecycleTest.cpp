/*
 * Checks the order in which view controllers load, appear, disappear and change parents as they
 * become a window's root, are presented or dismissed, or join a container. The logging controllers
 * write to one shared log, so a single comparison covers the order of calls across several of
 * them. The fixture starts each test with a visible root and an empty log. Animated transitions
 * finish only when a test advances time, which lets it look at the state halfway; those without
 * animation finish inside the call.
 */
#include "NavigationController.h"
#include "PresentationList.h"
#include "UiTest.h"
#include "ViewController.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Writes every lifecycle call into a shared log as "<name>.<call>".
class LoggingController : public ViewController {
public:
    LoggingController(std::string name, std::shared_ptr<std::vector<std::string>> log)
        : name_(std::move(name)), log_(std::move(log)) {}
    void loadView() override {
        // Noted before the base class makes the view, so this entry comes ahead of `viewDidLoad`.
        note("loadView");
        ViewController::loadView();
    }
    void viewDidLoad() override { note("viewDidLoad"); }
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }
    void viewWillLayoutSubviews() override { note("willLayout"); }
    void viewDidLayoutSubviews() override { note("didLayout"); }
    // A null parent means the controller is leaving its container, and is logged apart from a move
    // into one.
    void willMoveToParentViewController(ViewController* p) override { note(p ? "willMove" : "willMove(null)"); }
    void didMoveToParentViewController(ViewController* p) override { note(p ? "didMove" : "didMove(null)"); }
    void note(const std::string& what) { log_->push_back(name_ + "." + what); }

private:
    std::string name_;
    // Shared with the fixture, so a controller can still write to it however long it lives.
    std::shared_ptr<std::vector<std::string>> log_;
};

using Log = std::vector<std::string>;

class ControllerLifecycleTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The window is made visible before it gets its root, so the root has fully appeared by
        // the end of `SetUp`. Clearing the log then drops those first calls.
        window->makeKeyAndVisible();
        root = make("root");
        window->setRootViewController(root);
        log->clear();
    }
    void TearDown() override {
        // The list is shared by the whole process, so what a test presented must be cleared before
        // the next one starts.
        PresentationList::shared().resetForTesting();
        UiTest::TearDown();
    }
    std::shared_ptr<LoggingController> make(const std::string& name) {
        return std::make_shared<LoggingController>(name, log);
    }
    // The log without the layout and loading calls.
    Log appearance() const {
        Log out;
        for (const auto& e : *log) {
            // "oad" matches both `loadView` and `viewDidLoad`, whatever the case of the L.
            // Controller names must contain neither piece of text, or all their entries would be
            // left out.
            if (e.find("Layout") == std::string::npos && e.find("oad") == std::string::npos) out.push_back(e);
        }
        return out;
    }
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<LoggingController> root;
};

TEST_F(ControllerLifecycleTest, ViewLoadsOnceOnFirstUseAtScreenSize) {
    auto vc = make("a");
    // Asking whether the view is loaded does not load it; the call to `view()` below does.
    EXPECT_FALSE(vc->isViewLoaded());
    auto v = vc->view();
    EXPECT_TRUE(vc->isViewLoaded());
    EXPECT_EQ(vc->view(), v);
    EXPECT_EQ(*log, (Log{"a.loadView", "a.viewDidLoad"}));
    EXPECT_EQ(v->frame(), Screen::bounds());
}

TEST_F(ControllerLifecycleTest, RootViewReportsItsLayoutAroundItsOwn) {
    auto vc = make("a");
    auto child = std::make_shared<View>();
    child->pinEdgesToSuperview({10, 10, 10, 10});
    vc->view()->addSubview(child);
    // Getting the view loaded it and wrote to the log, so those entries are dropped before the
    // layout.
    log->clear();
    vc->view()->layoutIfNeeded();
    EXPECT_EQ(*log, (Log{"a.willLayout", "a.didLayout"}));
    // The insets of 10 on each side take 20 off both the width and the height.
    EXPECT_EQ(child->frame(), Rect(10, 10, Screen::width() - 20, Screen::height() - 20));
}

TEST_F(ControllerLifecycleTest, RootControllerFillsTheWindowAndReplacingItSwapsAppearance) {
    EXPECT_EQ(window->rootViewController(), root);
    EXPECT_EQ(root->view()->superview().get(), window.get());
    EXPECT_EQ(root->view()->frame(), window->bounds());
    EXPECT_EQ(root->appearanceState(), ViewController::AppearanceState::Appeared);

    auto next = make("next");
    window->setRootViewController(next);
    // The old root finishes disappearing before the new one begins to appear, unlike a
    // presentation, where the two interleave.
    EXPECT_EQ(appearance(), (Log{"root.willDisappear", "root.didDisappear", "next.willAppear", "next.didAppear"}));
    EXPECT_EQ(root->view()->superview(), nullptr);
    EXPECT_EQ(window->topViewController(), next);
}

// The parameter says whether the transition is animated. Both ways must end with the same calls in
// the same order.
class ControllerPresentationTest : public ControllerLifecycleTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ControllerPresentationTest, PresentAndDismissCallAppearanceInOrderOnceEach) {
    const bool animated = GetParam();
    auto modal = make("modal");
    int presented = 0, dismissed = 0;
    // The completion writes to the same log, which shows that it runs after the last appearance
    // call.
    root->presentViewController(modal, animated, [&] { log->push_back("presented"); ++presented; });

    // The links between the controllers and the place in the window are set at once, even when the
    // animation has yet to run.
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), root);
    EXPECT_EQ(window->topViewController(), modal);
    EXPECT_EQ(modal->view()->superview().get(), window.get());
    EXPECT_EQ(modal->view()->frame(), window->bounds());
    if (animated) {
        EXPECT_EQ(appearance(), (Log{"modal.willAppear", "root.willDisappear"}));
        // Stops 0.01 short of the end, where the completion must not have run; the next 0.02 goes
        // just past it.
        advance(ViewController::kTransitionDuration - 0.01);
        EXPECT_EQ(presented, 0);
        advance(0.02);
    }
    EXPECT_EQ(appearance(), (Log{"modal.willAppear", "root.willDisappear", "modal.didAppear", "root.didDisappear",
                                 "presented"}));
    EXPECT_EQ(presented, 1);

    log->clear();
    // The modal has nothing on top of it, so the call dismisses the modal itself.
    modal->dismissViewController(animated, [&] { log->push_back("dismissed"); ++dismissed; });
    if (animated) {
        EXPECT_EQ(appearance(), (Log{"modal.willDisappear", "root.willAppear"}));
        EXPECT_EQ(root->presentedViewController(), modal); // until the transition ends
        advance(ViewController::kTransitionDuration + 0.01);
    }
    EXPECT_EQ(appearance(), (Log{"modal.willDisappear", "root.willAppear", "modal.didDisappear", "root.didAppear",
                                 "dismissed"}));
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(modal->presentingViewController(), nullptr);
    EXPECT_EQ(modal->view()->superview(), nullptr);
    // Leaves time for a late second completion to show up in the counts.
    advance(5);
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(dismissed, 1);
}

TEST_P(ControllerPresentationTest, PresentingWhileATransitionRunsWaitsForIt) {
    const bool animated = GetParam();
    auto first = make("first");
    auto second = make("second");
    // This first one is animated in both runs, so there is a transition to wait for; the parameter
    // affects only the second.
    root->presentViewController(first, true);
    root->presentViewController(second, animated); // goes on top of `first` once it is up
    EXPECT_EQ(first->presentedViewController(), nullptr);
    // The end of the first transition starts the second, which leaves `first` as the presenter
    // although `root` was asked.
    advance(ViewController::kTransitionDuration);
    EXPECT_EQ(first->presentedViewController(), second);
    advance(ViewController::kTransitionDuration);
    EXPECT_EQ(appearance(), (Log{"first.willAppear", "root.willDisappear", "first.didAppear", "root.didDisappear",
                                 "second.willAppear", "first.willDisappear", "second.didAppear",
                                 "first.didDisappear"}));
    EXPECT_EQ(window->topViewController(), second);
}

INSTANTIATE_TEST_SUITE_P(AnimatedOrNot, ControllerPresentationTest, ::testing::Bool());

TEST_F(ControllerLifecycleTest, DismissingFromTheRootTakesTheWholeChainAway) {
    auto a = make("a");
    auto b = make("b");
    root->presentViewController(a, false);
    a->presentViewController(b, false);
    log->clear();
    bool done = false;
    // Dismissing from the bottom removes both `a` and `b` in one go, with a single completion.
    root->dismissViewController(false, [&] { done = true; });
    // Only the visible one disappears; `a` had already disappeared under `b`.
    EXPECT_EQ(appearance(), (Log{"b.willDisappear", "root.willAppear", "b.didDisappear", "root.didAppear"}));
    EXPECT_TRUE(done);
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_EQ(b->view()->superview(), nullptr);
    EXPECT_EQ(window->topViewController(), root);
    EXPECT_EQ(a->presentedViewController(), nullptr);
}

TEST_F(ControllerLifecycleTest, DismissWithNothingPresentedStillCompletes) {
    bool done = false;
    root->dismissViewController(true, [&] { done = true; });
    // With nothing to dismiss there is no transition, so the completion runs inside the call even
    // though animation was asked for.
    EXPECT_TRUE(done);
    EXPECT_TRUE(appearance().empty());
}

TEST_F(ControllerLifecycleTest, AChildPresentsThroughItsContainerAndHearsAboutIt) {
    auto top = make("top");
    auto nav = NavigationController::make(top);
    window->setRootViewController(nav);
    // Making the container the root logged the old root going and `top` appearing, which this test
    // leaves aside.
    log->clear();
    auto modal = make("modal");
    top->presentViewController(modal, false);
    // The container becomes the presenter, not the child that asked. It writes no log of its own,
    // so the entries show the calls it passes on to `top`.
    EXPECT_EQ(modal->presentingViewController(), nav);
    EXPECT_EQ(appearance(), (Log{"modal.willAppear", "top.willDisappear", "modal.didAppear", "top.didDisappear"}));
    log->clear();
    modal->dismissViewController(false);
    EXPECT_EQ(appearance(), (Log{"modal.willDisappear", "top.willAppear", "modal.didDisappear", "top.didAppear"}));
}

TEST_F(ControllerLifecycleTest, ChildAddedToAVisibleParentAppearsAndDisappearsWithItsView) {
    auto child = make("child");
    // Adding the child sends `willMove` by itself, and adding its view makes it appear. The
    // closing `didMove` is up to the caller.
    root->addChildViewController(child);
    root->view()->addSubview(child->view());
    child->didMoveToParentViewController(root.get());
    EXPECT_EQ(child->parentViewController(), root);
    EXPECT_EQ(appearance(), (Log{"child.willMove", "child.willAppear", "child.didAppear", "child.didMove"}));

    log->clear();
    auto modal = make("modal");
    // The child goes through each stage right after its parent, because its view is inside the
    // parent's.
    root->presentViewController(modal, false);
    EXPECT_EQ(appearance(), (Log{"modal.willAppear", "root.willDisappear", "child.willDisappear", "modal.didAppear",
                                 "root.didDisappear", "child.didDisappear"}));
    root->dismissViewController(false);

    log->clear();
    // Leaving mirrors joining: here the caller sends `willMove` with null, and
    // `removeFromParentViewController` sends the closing `didMove`.
    child->willMoveToParentViewController(nullptr);
    child->view()->removeFromSuperview();
    child->removeFromParentViewController();
    EXPECT_EQ(appearance(),
              (Log{"child.willMove(null)", "child.willDisappear", "child.didDisappear", "child.didMove(null)"}));
    EXPECT_EQ(child->parentViewController(), nullptr);
    EXPECT_TRUE(root->childViewControllers().empty());
}

TEST_F(ControllerLifecycleTest, OneKeyWindowAtATime) {
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(Window::keyWindow(), window.get());
    {
        auto other = std::make_shared<Window>();
        // Hidden first, so that `makeKeyAndVisible` has to show the window as well as make it key.
        other->setHidden(true);
        other->makeKeyAndVisible();
        EXPECT_FALSE(other->isHidden());
        EXPECT_FALSE(window->isKeyWindow());
        EXPECT_EQ(Window::keyWindow(), other.get());
    }
    // When the key window is destroyed there is no key window; the earlier one does not take over
    // by itself.
    EXPECT_EQ(Window::keyWindow(), nullptr);
}

} // namespace

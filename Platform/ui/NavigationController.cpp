/*
 * Keeps a stack of view controllers and shows the view of the last one under a navigation bar.
 * Pushes, pops and replacements all go through whenNotTransitioning() into transition(), which
 * compares the old and new stacks, swaps the views and sends the containment and appearance
 * callbacks. The view may be loaded after the stack is filled: loadView() then puts the current
 * top in place. The bar's title and back button are derived from the top two controllers by
 * updateBar().
 */
#include "NavigationController.h"

#include "Button.h"
#include "Label.h"
#include "RunLoop.h"
#include "Screen.h"

#include <algorithm>

namespace platform {

namespace {

bool contains(const std::vector<std::shared_ptr<ViewController>>& list, const ViewController* c) {
    return std::any_of(list.begin(), list.end(), [c](const auto& e) { return e.get() == c; });
}

} // namespace

NavigationController::NavigationController() = default;

NavigationController::~NavigationController() = default;

std::shared_ptr<NavigationController> NavigationController::make(std::shared_ptr<ViewController> root) {
    auto nav = std::make_shared<NavigationController>();
    // Done after construction because setViewControllers() uses shared_from_this(), which needs an
    // owning shared_ptr to exist.
    if (root) nav->setViewControllers({std::move(root)}, false);
    return nav;
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() {
    // Whatever is presented covers the whole stack, so the topmost presented controller comes
    // first.
    if (auto presented = presentedViewController()) return presented->topPresentedViewController();
    return topViewController();
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
    if (!controller || controller.get() == this) return;
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    whenNotTransitioning([self, controller, animated] {
        // Checked when the change runs and not when it was asked for, so pushing the same
        // controller twice in a row adds it once.
        if (contains(self->stack_, controller.get())) return;
        // Works on a copy, since transition() needs the old stack_ to tell what was added and
        // removed.
        auto stack = self->stack_;
        stack.push_back(controller);
        self->transition(std::move(stack), animated);
    });
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    // The root stays: a stack of one has nothing to pop.
    if (stack_.size() <= 1) return nullptr;
    auto popped = stack_.back();
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    whenNotTransitioning([self, popped, animated] {
        // The pop applies only to the controller that was on top at the time of the call. If
        // another is on top by now, or this one is the last left, nothing happens.
        if (self->stack_.size() <= 1 || self->stack_.back() != popped) return;
        auto stack = self->stack_;
        stack.pop_back();
        self->transition(std::move(stack), animated);
    });
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& controller, bool animated) {
    // With A, B, C, D on the stack, popping to B returns C and D and keeps A and B. A controller
    // that is not in the stack, or is already on top, changes nothing and returns an empty list.
    auto it = std::find(stack_.begin(), stack_.end(), controller);
    if (it == stack_.end()) return {};
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
    if (popped.empty()) return {};
    std::vector<std::shared_ptr<ViewController>> stack(stack_.begin(), it + 1);
    setViewControllers(std::move(stack), animated);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
    if (stack_.empty()) return {};
    return popToViewController(stack_.front(), animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                              bool animated) {
    // Nulls are dropped here because transition() dereferences each entry.
    controllers.erase(std::remove(controllers.begin(), controllers.end(), nullptr), controllers.end());
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    whenNotTransitioning([self, controllers = std::move(controllers), animated]() mutable {
        self->transition(std::move(controllers), animated);
    });
}

// Works in two phases: parents, stack and the new view are set up now, while finish takes the old
// view out and completes the callbacks. Going from A, B to A, C removes B and adds C; A stays a
// child and hears nothing about its parent.
void NavigationController::transition(std::vector<std::shared_ptr<ViewController>> newStack, bool animated) {
    std::shared_ptr<ViewController> oldTop = topViewController();
    std::shared_ptr<ViewController> newTop = newStack.empty() ? nullptr : newStack.back();
    std::vector<std::shared_ptr<ViewController>> removed, added;
    for (auto& c : stack_) {
        if (!contains(newStack, c.get())) removed.push_back(c);
    }
    for (auto& c : newStack) {
        if (!contains(stack_, c.get())) added.push_back(c);
    }
    for (auto& c : added) addChildViewController(c);
    // The removed controllers are told now but leave their parent only in finish, after their view
    // is gone.
    for (auto& c : removed) c->willMoveToParentViewController(nullptr);
    // From here topViewController() and the bar's sources answer for the new stack, even while an
    // animated change is still under way.
    stack_ = std::move(newStack);

    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    // No views are touched when only controllers beneath the top change, as from A, B, C to A, C,
    // or before this controller's own view is loaded.
    const bool swapViews = isViewLoaded() && oldTop != newTop;
    // Appearance callbacks are sent only while this controller is itself on screen.
    const bool visible = swapViews && appearanceState() == AppearanceState::Appeared;
    if (swapViews && newTop) {
        if (visible) {
            // Set before the callbacks, so a stack change asked for inside one finds the
            // transition already marked.
            setTransitioning(true);
            if (oldTop) oldTop->beginAppearanceTransition(false, animated);
            newTop->beginAppearanceTransition(true, animated);
        }
        std::shared_ptr<View> newView = newTop->view();
        newView->setFrame(contentFrame());
        newView->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
        // Goes directly under the bar and so over the old view, which stays until finish.
        view()->insertSubviewBelow(newView, bar_);
    } else if (visible && oldTop) {
        // The new stack is empty: the old top disappears and nothing takes its place.
        setTransitioning(true);
        oldTop->beginAppearanceTransition(false, animated);
    }
    // Captures shared pointers by value, so this controller and those leaving live until their
    // last callbacks have been sent.
    auto finish = [self, oldTop, newTop, removed, added, swapViews, visible] {
        // The old view is taken out only if it is still here; it may have been given another
        // superview in the meantime.
        if (swapViews && oldTop && oldTop->isViewLoaded() &&
            oldTop->view()->superview() == self->view()) {
            oldTop->view()->removeFromSuperview();
        }
        if (visible) {
            if (oldTop) oldTop->endAppearanceTransition();
            if (newTop) newTop->endAppearanceTransition();
        }
        for (auto& c : removed) c->removeFromParentViewController();
        for (auto& c : added) c->didMoveToParentViewController(self.get());
        self->updateBar();
        // Cleared last, so the next change starts with parents, callbacks and bar all settled.
        if (visible) self->setTransitioning(false);
    };
    if (visible && animated) {
        // An animated change keeps the old view in place for kTransitionDuration; otherwise finish
        // runs before transition() returns.
        RunLoop::main().postAfter(kTransitionDuration, std::move(finish));
    } else {
        finish();
    }
}

// ---- the bar

double NavigationController::navigationBarHeight() const {
    // A hidden bar gives up the status bar's strip as well, so the content then starts at 0.
    return barHidden_ ? 0 : Screen::statusBarHeight() + kBarHeight;
}

Rect NavigationController::contentFrame() {
    const Rect b = view()->bounds();
    const double top = navigationBarHeight();
    return Rect(0, top, b.width(), std::max(0.0, b.height() - top));
}

std::shared_ptr<View> NavigationController::navigationBar() {
    // Asking for the view makes sure loadView() has run, since the bar and its parts are created
    // there.
    view();
    return bar_;
}

std::shared_ptr<Label> NavigationController::titleLabel() {
    view();
    return titleLabel_;
}

std::shared_ptr<Button> NavigationController::backButton() {
    view();
    return backButton_;
}

void NavigationController::setNavigationBarHidden(bool hidden) {
    barHidden_ = hidden;
    // Before the view is loaded only the flag is kept, and loadView() applies it.
    if (!isViewLoaded() || !bar_) return;
    bar_->setHidden(hidden);
    if (auto top = topViewController(); top && top->isViewLoaded()) top->view()->setFrame(contentFrame());
}

// Offers the back key to one taker at a time: a layer above the top screen, the top screen itself,
// a pop, then dismissing this controller if it was presented. False means none of them applied.
bool NavigationController::handleBack() {
    const std::shared_ptr<ViewController> top = topViewController();
    const std::shared_ptr<View> topView = top && top->isViewLoaded() ? top->view() : nullptr;
    if (isViewLoaded()) {
        const std::vector<std::shared_ptr<View>> subviews = view()->subviews();
        // Walks from the frontmost subview down and stops at the top screen's view, since anything
        // behind it is covered.
        for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
            if (*it == topView) break;
            if (*it == bar_ || !isBackKeyLayer(**it)) continue;
            // A layer over the screens: nothing beneath it moves.
            return handleBackOfLayer(**it);
        }
    }
    if (top && top->handleBack()) return true;
    if (stack_.size() > 1) {
        popViewController(true);
        return true;
    }
    if (!presentingViewController()) return false;
    dismissViewController(true);
    return true;
}

void NavigationController::loadView() {
    std::shared_ptr<View> root = makeRootView(Screen::bounds());
    root->setBackgroundColor(Color::whiteColor());
    setView(root);
    const double width = root->bounds().width();
    const double statusBar = Screen::statusBarHeight();

    bar_ = std::make_shared<View>(Rect(0, 0, width, statusBar + kBarHeight));
    bar_->setBackgroundColor(Color::white(0.97));
    bar_->setAutoresizingMask(kFlexibleWidth);
    bar_->setHidden(barHidden_);
    auto hairline = std::make_shared<View>(Rect(0, statusBar + kBarHeight - 0.5, width, 0.5));
    hairline->setBackgroundColor(Color::white(0.7));
    hairline->setAutoresizingMask(kFlexibleWidth | kFlexibleTopMargin);
    bar_->addSubview(hairline);

    // 88 is kept free on both sides, so the title is centred and clear of the back button, which
    // ends at 4 + 84 = 88. A width of 375 leaves it 199.
    titleLabel_ = std::make_shared<Label>(Rect(88, statusBar, width - 176, kBarHeight));
    titleLabel_->setFont(Font::boldSystemFont(17));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setAutoresizingMask(kFlexibleWidth);
    bar_->addSubview(titleLabel_);

    backButton_ = std::make_shared<Button>(Rect(4, statusBar, 84, kBarHeight));
    backButton_->setTitleColor(Color::rgba(0, 0.48, 1));
    backButton_->setContentHorizontalAlignment(ControlContentHorizontalAlignment::Left);
    backButton_->setContentEdgeInsets({0, 8, 0, 0});
    backButton_->setAccessibilityLabel("Back");
    // The button is owned by this controller through the bar, so a strong capture would be a cycle
    // that never frees either.
    std::weak_ptr<ViewController> weak = weak_from_this();
    backButton_->addTarget(ControlEvent::TouchUpInside, [weak](Control&) {
        if (auto self = weak.lock()) static_cast<NavigationController&>(*self).popViewController(true);
    });
    bar_->addSubview(backButton_);
    root->addSubview(bar_);

    // A stack set before loading had its view work skipped by transition(), so the top's view is
    // installed here.
    if (auto top = topViewController()) {
        std::shared_ptr<View> topView = top->view();
        topView->setFrame(contentFrame());
        topView->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
        root->insertSubviewBelow(topView, bar_);
    }
    updateBar();
}

void NavigationController::viewDidLayoutSubviews() {
    if (!bar_) return;
    bar_->setFrame(Rect(0, 0, view()->bounds().width(), Screen::statusBarHeight() + kBarHeight));
    // A top view that is loaded but does not sit in this view is left alone.
    if (auto top = topViewController(); top && top->isViewLoaded() && top->view()->superview() == view()) {
        top->view()->setFrame(contentFrame());
    }
}

void NavigationController::childTitleDidChange(ViewController& child) {
    // Only two titles show in the bar: the top's, and that of the one beneath it on the back
    // button.
    if (&child == topViewController().get() || (stack_.size() > 1 && &child == stack_[stack_.size() - 2].get())) {
        updateBar();
    }
}

void NavigationController::updateBar() {
    // transition() calls this even when no view has been loaded and there is no bar yet.
    if (!bar_) return;
    auto top = topViewController();
    titleLabel_->setText(top ? top->title() : std::string());
    // With Home and Photos on the stack the title reads Photos and the button Home, or Back when
    // the previous title is empty. A lone root has no button.
    if (stack_.size() > 1) {
        const std::string& previous = stack_[stack_.size() - 2]->title();
        backButton_->setTitle(previous.empty() ? "Back" : previous);
        backButton_->setHidden(false);
    } else {
        backButton_->setHidden(true);
    }
}

} // namespace platform

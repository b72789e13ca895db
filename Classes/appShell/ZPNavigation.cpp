/*
 * Adds slides to the platform's stack of screens. Push and dismiss hand their work to
 * whenNotTransitioning() and inspect the stack inside it, so they judge it as it is when the work
 * runs. The base class changes the stack first, then slideIn() moves the view that came to the
 * top.
 */
#include "ZPNavigation.h"

#include "UIFactory.h"

#include <algorithm>

ZPNavigation::ZPNavigation() { setNavigationBarHidden(true); }

ZPNavigation::~ZPNavigation() = default;

void ZPNavigation::loadView() {
    NavigationController::loadView();
    view()->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
}

void ZPNavigation::pushViewController(platform::ViewControllerRef screen, bool animated) {
    if (!screen) return;
    auto self = std::static_pointer_cast<ZPNavigation>(shared_from_this());
    whenNotTransitioning([self, screen, animated] {
        // Checked before the push changes the stack; a screen already stacked does not slide.
        const bool stacked = std::ranges::find(self->viewControllers(), screen) != self->viewControllers().end();
        self->NavigationController::pushViewController(screen, animated);
        if (animated && !stacked) self->slideIn(screen, +1);
    });
}

void ZPNavigation::QV_dismiss_QVViewController(const platform::ViewControllerRef& screen, bool animated) {
    if (!screen) return;
    auto self = std::static_pointer_cast<ZPNavigation>(shared_from_this());
    whenNotTransitioning([self, screen, animated] {
        const auto& stack = self->viewControllers();
        const auto at = std::ranges::find(stack, screen);
        if (at == stack.end()) {
            if (screen->isViewLoaded()) screen->view()->removeFromSuperview();
            return;
        }
        if (stack.size() < 2) return;
        if (screen != stack.back()) {
            std::vector<platform::ViewControllerRef> rest;
            // Filters into a new list because `stack` refers to the navigator's own. Dismissing B
            // from [A, B, C] leaves [A, C], with C still on top, so nothing slides.
            std::ranges::copy_if(stack, std::back_inserter(rest), [&](const auto& c) { return c != screen; });
            self->setViewControllers(std::move(rest), false);
            return;
        }
        // Copied before the pop, which shortens the list that `stack` refers to.
        const platform::ViewControllerRef below = stack[stack.size() - 2];
        self->popViewController(animated);
        if (animated) self->slideIn(below, -1);
    });
}

void ZPNavigation::slideIn(const platform::ViewControllerRef& screen, int side) {
    if (!isViewLoaded() || !screen->isViewLoaded()) return;
    std::shared_ptr<platform::View> moving = screen->view();
    if (moving->superview() != view()) return;
    const platform::Rect end = moving->frame();
    platform::Rect start = end;
    // For a view 375 wide, side +1 starts it at x 375 and side -1 at x -375.
    start.origin.x = side * end.width();
    moving->setFrame(start);
    platform::View::animate(kTransitionDuration, [moving, end] { moving->setFrame(end); });
}

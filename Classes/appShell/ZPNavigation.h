#pragma once

#include "NavigationController.h"

#include <memory>
#include <vector>

// The app's own stack of screens. It shows no bar: each screen draws its
// own header (TGBaseViewController), and every screen's view fills the
// container, navigationView(), whose background is the page background
// (UIFactory's globalBgColor). A pushed screen slides in from the right;
// when the top screen is dismissed the screen below slides in from the left
// over it; both take kTransitionDuration on the run loop's clock, after
// which only the top screen's view is left in the container. Push and
// dismiss through these calls (the navigation controller's own push and
// pop do not slide). Main thread only.
class ZPNavigation : public platform::NavigationController {
public:
    ZPNavigation();
    ~ZPNavigation() override;

    // The container of the screens' views; a view added to it directly lies
    // above the current screen.
    std::shared_ptr<platform::View> navigationView() { return view(); }
    // The stacked screens, bottom first.
    const std::vector<platform::ViewControllerRef>& subViews() const { return viewControllers(); }

    // Puts the screen on top and shows it.
    void pushViewController(platform::ViewControllerRef screen, bool animated);
    // Takes the screen off the stack: the top one with the slide, a lower
    // one at once. The only screen of the stack stays; a screen that is not
    // stacked only loses its view's place.
    void QV_dismiss_QVViewController(const platform::ViewControllerRef& screen, bool animated);

    void loadView() override;

private:
    // Moves the screen's view in from one screen width to the side (+1 right,
    // -1 left) to where it is now.
    void slideIn(const platform::ViewControllerRef& screen, int side);
};

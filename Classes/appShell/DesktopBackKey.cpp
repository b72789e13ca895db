/*
 * A back key press becomes either a tap on the visible back button or a pop of the navigation.
 * desktopGoBack has frontBackButton search the window's view tree, then confirms by a hit test at
 * the button's centre that a click would land there. The navigator is used only when the search
 * finds no button.
 */
#include "DesktopBackKey.h"

#include "Button.h"
#include "Log.h"
#include "TGBaseViewController.h"
#include "Window.h"
#include "ZPNavigation.h"

#include <memory>

namespace {

// The front-most shown back button under `view` (the last subview is in
// front), or none.
std::shared_ptr<platform::Button> frontBackButton(const std::shared_ptr<platform::View>& view) {
    if (!view || view->isHidden() || view->alpha() <= 0.01) return nullptr;
    const auto& subviews = view->subviews();
    // Children come before the view itself, so the deepest match in front wins.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (auto found = frontBackButton(*it)) return found;
    }
    if (view->tag() != TGBaseViewController::kBackButtonTag) return nullptr;
    auto button = std::dynamic_pointer_cast<platform::Button>(view);
    return button && button->isEnabled() && button->isUserInteractionEnabled() ? button : nullptr;
}

} // namespace

bool desktopGoBack(platform::Window& window) {
    auto root = std::static_pointer_cast<platform::View>(window.shared_from_this());
    if (auto button = frontBackButton(root)) {
        // Only a button a click would reach: one under an alert is not.
        const platform::Rect frame = button->frameInWindow();
        const auto hit = window.hitTest(platform::Point(frame.x() + frame.width() / 2, frame.y() + frame.height() / 2));
        // A view inside the button may take the hit, so descendants count as the button.
        if (!hit || (hit != button && !hit->isDescendantOf(*button))) {
            ZPLOG_DEBUG("back key: the back button is covered");
            return false;
        }
        button->sendActions(platform::ControlEvent::TouchUpInside);
        return true;
    }
    const auto navigation = ZPNavigation::appNavigator();
    if (!navigation || navigation->viewControllers().size() < 2) return false;
    navigation->popViewController(true);
    return true;
}

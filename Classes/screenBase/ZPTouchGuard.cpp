/*
 * Lets a touch release through when engage() returns true and holds back later ones until a
 * main-loop timer or reset() opens the guard; dimming and the outside test share no state with it.
 */
#include "ZPTouchGuard.h"

#include <algorithm>

bool ZPTouchGuard::engage() {
    if (engaged_) return false;
    engaged_ = true;
    // The token goes with the guard, so the timer never outlives it.
    release_ = platform::RunLoop::main().postAfter(kInterval, [this] { engaged_ = false; });
    return true;
}

void ZPTouchGuard::reset() {
    engaged_ = false;
    release_.reset();
}

void ZPPressDimmer::press(platform::View& view) {
    // A second press finds the view already dimmed, so the first alpha is kept: 0.8 stays 0.8
    // instead of becoming 0.5.
    if (!alphaBeforePress_) alphaBeforePress_ = view.alpha();
    view.setAlpha(kPressedAlpha);
}

void ZPPressDimmer::release(platform::View& view) {
    if (!alphaBeforePress_) return;
    view.setAlpha(*alphaBeforePress_);
    alphaBeforePress_.reset();
}

bool ZPAnyTouchOutside(const std::vector<platform::Touch>& touches, const platform::View& view) {
    const platform::Rect b = view.bounds();
    return std::ranges::any_of(touches, [&](const platform::Touch& touch) {
        const platform::Point p = touch.locationIn(view);
        return p.x < b.minX() || p.y < b.minY() || p.x > b.maxX() || p.y > b.maxY();
    });
}

#pragma once

#include "RunLoop.h"
#include "View.h"

#include <optional>
#include <vector>

// What the app's touchable views (ZPLabel, QV_ZPImageView) share: the
// one-second guard between handled releases, the dimming while pressed and
// the test whether a touch ended outside the view. Main thread only.

// Engaged by a handled release and released kInterval seconds later by a
// timer of the main run loop; while engaged, releases are not handled.
class ZPTouchGuard {
public:
    static constexpr double kInterval = 1;

    ZPTouchGuard() = default;
    // The release timer refers to the guard: it stays where it was made.
    ZPTouchGuard(const ZPTouchGuard&) = delete;
    ZPTouchGuard& operator=(const ZPTouchGuard&) = delete;

    bool isEngaged() const { return engaged_; }
    // False while engaged; otherwise engages for kInterval and says true.
    bool engage();
    // Releases it now.
    void reset();

private:
    bool engaged_ = false;
    platform::TimerToken release_;
};

// Dims a view to kPressedAlpha while pressed and puts back the alpha it had
// before the press when released; a release without a press changes
// nothing.
class ZPPressDimmer {
public:
    static constexpr double kPressedAlpha = 0.5;

    void press(platform::View& view);
    void release(platform::View& view);
    bool isPressed() const { return alphaBeforePress_.has_value(); }

private:
    std::optional<double> alphaBeforePress_;
};

// Whether any of the touches lies outside the view's rectangle, in the
// view's own coordinates: left of or above it, or past its width or height.
// A touch on an edge is inside.
bool ZPAnyTouchOutside(const std::vector<platform::Touch>& touches, const platform::View& view);

#pragma once

#include "Geometry.h"

namespace platform {

// A view that takes the mouse wheel itself (a web page) instead of leaving
// it to a scroll view around it. The desktop window walks up from the view
// under the pointer; the first wheel target or scroll view takes the wheel.
class ScrollWheelTarget {
public:
    virtual ~ScrollWheelTarget() = default;
    // The wheel at `location` (the view's own coordinates) moves the content
    // by (dx, dy) points; positive dy shows what lies below.
    virtual void scrollWheel(Point location, double dx, double dy) = 0;
};

} // namespace platform

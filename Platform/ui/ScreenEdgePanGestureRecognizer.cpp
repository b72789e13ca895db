/*
 * Lets a pan start only near the chosen window edges.
 */
#include "ScreenEdgePanGestureRecognizer.h"

#include "Window.h"

namespace platform {

bool ScreenEdgePanGestureRecognizer::canStartAt(Point p) const {
    View* v = view();
    Window* window = v ? v->window() : nullptr;
    if (!window) return false;
    Rect b = window->bounds();
    Point q = {p.x - b.x(), p.y - b.y()};
    // In a window 400 points wide, the left edge takes x up to 20 and the right edge x from 380
    // on.
    return ((edges & kRectEdgeLeft) && q.x <= kEdgeWidth) || ((edges & kRectEdgeRight) && q.x >= b.width() - kEdgeWidth) ||
           ((edges & kRectEdgeTop) && q.y <= kEdgeWidth) || ((edges & kRectEdgeBottom) && q.y >= b.height() - kEdgeWidth);
}

} // namespace platform

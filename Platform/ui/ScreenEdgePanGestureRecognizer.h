#pragma once

#include "PanGestureRecognizer.h"

namespace platform {

enum RectEdge : unsigned {
    kRectEdgeNone = 0,
    kRectEdgeTop = 1u << 0,
    kRectEdgeLeft = 1u << 1,
    kRectEdgeBottom = 1u << 2,
    kRectEdgeRight = 1u << 3,
    kRectEdgeAll = kRectEdgeTop | kRectEdgeLeft | kRectEdgeBottom | kRectEdgeRight,
};

// A pan that only starts with its finger within kEdgeWidth points of one
// of the window's chosen edges (swipe-back from the left edge).
class ScreenEdgePanGestureRecognizer : public PanGestureRecognizer {
public:
    static constexpr double kEdgeWidth = 20;

    explicit ScreenEdgePanGestureRecognizer(unsigned edges = kRectEdgeLeft) : edges(edges) {}
    std::string className() const override { return "ScreenEdgePanGestureRecognizer"; }

    unsigned edges;

protected:
    bool canStartAt(Point windowPoint) const override;
};

} // namespace platform

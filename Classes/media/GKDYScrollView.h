#pragma once

#include "ScrollView.h"

#include <memory>

namespace platform {
class PanGestureRecognizer;
}

// The short-video home's horizontal paging container. Its own pan hands a
// swipe to the screen's navigation gestures at the container's edges: a
// pan to the right while the container stands at its left edge (the
// navigator's back swipe takes it), or a pan to the left while it stands
// one screen width in. Such a pan never begins here and may run together
// with other gestures; any other pan begins here and runs alone among the
// recognisers that refuse to share. Main thread only.
class GKDYScrollView : public platform::ScrollView {
public:
    explicit GKDYScrollView(platform::Rect frame = {});
    ~GKDYScrollView() override;
    std::string className() const override { return "GKDYScrollView"; }

    // The container's own pan (added to itself; it leaves the touches to
    // the views under it).
    const std::shared_ptr<platform::PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }

    // The hand-back test for a pan of horizontal translation `dx` whose
    // touch is at window x `touchX`, with the container at offset
    // `offsetX` and the screen `screenWidth` wide.
    static bool handsBack(double dx, double touchX, double offsetX, double screenWidth);
    // The test for the own pan as it stands now (false once it has begun).
    bool panHandsBack() const;

private:
    std::shared_ptr<platform::PanGestureRecognizer> pan_;
};

#pragma once

#include "GestureRecognizer.h"

namespace platform {

enum SwipeDirection : unsigned {
    kSwipeRight = 1u << 0,
    kSwipeLeft = 1u << 1,
    kSwipeUp = 1u << 2,
    kSwipeDown = 1u << 3,
};

// Recognises a quick stroke: the fingers travel kMinimumDistance points
// within kMaximumDuration seconds (touch timestamps) at kMinimumSpeed
// points per second or more on average, mostly along one of
// the allowed directions (the sideways part at most half the stroke). A
// stroke in another direction, or too slow, fails.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kMinimumDistance = 50;
    static constexpr double kMaximumDuration = 0.5;
    static constexpr double kMinimumSpeed = 300;

    explicit SwipeGestureRecognizer(unsigned direction = kSwipeRight) : direction(direction) {}
    std::string className() const override { return "SwipeGestureRecognizer"; }

    unsigned direction;
    size_t numberOfTouchesRequired = 1;

protected:
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;

private:
    void check(const std::vector<Touch>& touches, bool lifting);

    Point start_;
    double startTime_ = 0;
    size_t mostTouches_ = 0;
};

} // namespace platform

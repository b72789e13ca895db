/*
 * Compares the centre of the fingers with where it started: touchesBegan() takes the start, and
 * check() runs on each move and lift until it sets Ended or Failed. A long enough stroke is
 * decided while still moving, without waiting for the lift.
 */
#include "SwipeGestureRecognizer.h"

#include <cmath>

namespace platform {

void SwipeGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    if (state() != State::Possible) return;
    // Equal counts mean no finger was down before these, so a stroke starts; a finger added later
    // keeps the first start.
    if (touches.size() == this->touches().size()) {
        start_ = centroidInWindow();
        startTime_ = touches.front().timestamp;
        mostTouches_ = 0;
    }
    mostTouches_ = std::max(mostTouches_, this->touches().size());
    if (mostTouches_ > numberOfTouchesRequired) setState(State::Failed);
}

void SwipeGestureRecognizer::touchesMoved(const std::vector<Touch>& touches) { check(touches, false); }

void SwipeGestureRecognizer::touchesEnded(const std::vector<Touch>& touches) { check(touches, true); }

void SwipeGestureRecognizer::check(const std::vector<Touch>& touches, bool lifting) {
    if (state() != State::Possible) return;
    double now = startTime_;
    for (const Touch& t : touches) now = std::max(now, t.timestamp);
    Point d = centroidInWindow() - start_;
    const bool horizontal = std::fabs(d.x) >= std::fabs(d.y);
    const double along = horizontal ? std::fabs(d.x) : std::fabs(d.y);
    const double across = horizontal ? std::fabs(d.y) : std::fabs(d.x);
    if (now - startTime_ > kMaximumDuration) {
        setState(State::Failed);
        return;
    }
    if (along >= kMinimumDistance) {
        unsigned dir = horizontal ? (d.x > 0 ? kSwipeRight : kSwipeLeft) : (d.y > 0 ? kSwipeDown : kSwipeUp);
        const double elapsed = now - startTime_;
        // Zero elapsed time counts as fast, which also avoids dividing by it.
        const bool fast = elapsed <= 0 || along / elapsed >= kMinimumSpeed;
        // A move of (60, 20) in 0.15 s runs at 400 points per second with 20 <= 30 across, so it
        // passes for kSwipeRight; (60, 35) fails.
        const bool ok = fast && (direction & dir) && across <= along / 2 && mostTouches_ == numberOfTouchesRequired;
        setState(ok ? State::Ended : State::Failed);
        return;
    }
    if (lifting) setState(State::Failed);
}

} // namespace platform

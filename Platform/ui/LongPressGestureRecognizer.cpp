/*
 * Starts a timer when the required number of fingers is down and begins the gesture if they are
 * still there and still enough when it fires. Moving too far, adding a finger or lifting one
 * before then fails it.
 */
#include "LongPressGestureRecognizer.h"

#include <cmath>

namespace platform {

void LongPressGestureRecognizer::touchesBegan(const std::vector<Touch>&) {
    if (state() != State::Possible) return;
    if (touches().size() > numberOfTouchesRequired) {
        timer_.reset();
        setState(State::Failed);
        return;
    }
    if (touches().size() < numberOfTouchesRequired) return;
    start_ = centroidInWindow();
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    // The callback holds a weak reference, so a pending press does not keep the recogniser alive,
    // and it checks state and finger count again on firing.
    timer_ = RunLoop::main().postAfter(minimumPressDuration, [weak] {
        auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
        if (self && self->state() == State::Possible && self->touches().size() == self->numberOfTouchesRequired)
            self->setState(State::Began);
    });
}

void LongPressGestureRecognizer::touchesMoved(const std::vector<Touch>&) {
    if (state() == State::Possible) {
        Point c = centroidInWindow();
        // Without a timer no start point has been taken to measure from. A move of 6 across and 8
        // down is exactly 10 and still within the default limit.
        if (timer_ && std::hypot(c.x - start_.x, c.y - start_.y) > allowableMovement) {
            timer_.reset();
            setState(State::Failed);
        }
    } else if (state() == State::Began || state() == State::Changed) {
        // Once begun, the press may travel any distance.
        setState(State::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const std::vector<Touch>&) {
    if (state() == State::Possible) {
        timer_.reset();
        setState(State::Failed);
    } else if (state() == State::Began || state() == State::Changed) {
        // The first finger lifted ends the gesture, even when several were required.
        setState(State::Ended);
    }
}

} // namespace platform

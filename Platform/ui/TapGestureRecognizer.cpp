/*
 * Recognizes a tap, or a run of taps, by counting touches that lift without straying from where
 * they landed. Start points and the finger count last for one tap, while the tap count lasts until
 * resetGesture(). Too much movement, a wrong number of fingers or too long a pause fails the
 * gesture.
 */
#include "TapGestureRecognizer.h"

#include <cmath>

namespace platform {

namespace {
double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
} // namespace

void TapGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    if (state() != State::Possible) return;
    // A new touch stops the timeout left by the previous tap.
    nextTapTimer_.reset();
    for (const Touch& t : touches) starts_[t.id] = t.locationInWindow;
    // Keeps the peak, so fingers may land and lift at different moments.
    mostTouches_ = std::max(mostTouches_, this->touches().size());
    if (mostTouches_ > numberOfTouchesRequired) setState(State::Failed);
}

void TapGestureRecognizer::touchesMoved(const std::vector<Touch>& touches) {
    if (state() != State::Possible) return;
    for (const Touch& t : touches) {
        auto it = starts_.find(t.id);
        if (it != starts_.end() && distance(it->second, t.locationInWindow) > kMaxMovement) {
            setState(State::Failed);
            return;
        }
    }
}

void TapGestureRecognizer::touchesEnded(const std::vector<Touch>& touches) {
    if (state() != State::Possible) return;
    // The lifting position is checked against the movement limit too.
    touchesMoved(touches);
    if (state() != State::Possible) return;
    if (touches.size() < this->touches().size()) return; // fingers still down
    // Read before the reset below clears the peak.
    const bool rightFingers = mostTouches_ == numberOfTouchesRequired;
    starts_.clear();
    mostTouches_ = 0;
    if (!rightFingers) {
        setState(State::Failed);
        return;
    }
    if (++taps_ >= numberOfTapsRequired) {
        setState(State::Ended);
        return;
    }
    // The weak pointer keeps the pending timer from extending the recognizer's life.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    nextTapTimer_ = RunLoop::main().postAfter(kMaxTapInterval, [weak] {
        auto self = std::static_pointer_cast<TapGestureRecognizer>(weak.lock());
        if (self && self->state() == State::Possible) self->setState(State::Failed);
    });
}

void TapGestureRecognizer::resetGesture() {
    taps_ = 0;
    mostTouches_ = 0;
    starts_.clear();
    nextTapTimer_.reset();
}

} // namespace platform

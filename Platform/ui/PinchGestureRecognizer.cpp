/*
 * Turns the distance between two touches into a scale and its rate of change. touchesBegan()
 * stores the starting distance, touchesMoved() measures the present one against base_ and appends
 * a time and scale pair to samples_, from which velocity() is worked out. A third finger fails the
 * gesture while it is still Possible; once it has begun, further fingers leave the state alone.
 */
#include "PinchGestureRecognizer.h"

#include <cmath>

namespace platform {

double PinchGestureRecognizer::fingerDistance() const {
    if (touches().size() < 2) return 0;
    auto it = touches().begin();
    Point a = it->second.locationInWindow;
    Point b = (++it)->second.locationInWindow;
    return std::hypot(a.x - b.x, a.y - b.y);
}

void PinchGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    if (state() != State::Possible) return;
    if (this->touches().size() > 2) {
        setState(State::Failed);
        return;
    }
    if (this->touches().size() == 2) {
        initial_ = base_ = fingerDistance();
        baseScale_ = scale_ = 1;
        samples_.clear();
        samples_.push_back({touches.front().timestamp, 1.0});
    }
}

void PinchGestureRecognizer::touchesMoved(const std::vector<Touch>& touches) {
    // base_ is 0 until a pair has been measured, and also when both fingers landed on one spot, so
    // this guards the division below.
    if (this->touches().size() < 2 || base_ <= 0) return;
    double d = fingerDistance();
    scale_ = baseScale_ * d / base_;
    double time = 0;
    for (const Touch& t : touches) time = std::max(time, t.timestamp);
    samples_.push_back({time, scale_});
    while (samples_.size() > 2 && samples_[1].first < time - kVelocityWindow) samples_.pop_front();
    if (state() == State::Possible) {
        if (std::fabs(d - initial_) >= kHysteresis) setState(State::Began);
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void PinchGestureRecognizer::touchesEnded(const std::vector<Touch>&) {
    if (state() == State::Began || state() == State::Changed) setState(State::Ended);
    else if (state() == State::Possible) setState(State::Failed);
}

void PinchGestureRecognizer::resetGesture() {
    initial_ = base_ = 0;
    baseScale_ = scale_ = 1;
    samples_.clear();
}

void PinchGestureRecognizer::setScale(double scale) {
    baseScale_ = scale_ = scale;
    // The present distance becomes the new reference: fingers 100 apart, then 150, read 1.5; after
    // setScale(1) base_ is 150, so 165 reads 1.1.
    base_ = fingerDistance() > 0 ? fingerDistance() : base_;
}

double PinchGestureRecognizer::velocity() const {
    if (samples_.size() < 2) return 0;
    const auto& last = samples_.back();
    const std::pair<double, double>* first = &samples_[samples_.size() - 2];
    for (const auto& s : samples_) {
        // The first sample inside the window is the oldest one there. If that is the last sample
        // itself, the one before it is used instead.
        if (s.first >= last.first - kVelocityWindow - 1e-9) {
            if (&s != &last) first = &s;
            break;
        }
    }
    double dt = last.first - first->first;
    return dt > 0 ? (last.second - first->second) / dt : 0;
}

} // namespace platform

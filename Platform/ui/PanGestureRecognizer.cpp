/*
 * Follows the centroid of the fingers in window coordinates and derives a pan's state, translation
 * and velocity from it. Touch handlers move the state and record timed samples; the query methods
 * work from the stored points and convert to the asked view only at the end. start_ serves the
 * hysteresis test, while anchor_ and offset_ serve the translation, so resetting the translation
 * leaves recognition alone.
 */
#include "PanGestureRecognizer.h"

#include <cmath>

namespace platform {

void PanGestureRecognizer::addSample(const std::vector<Touch>& touches) {
    double time = 0;
    for (const Touch& t : touches) time = std::max(time, t.timestamp);
    // The older sample gives a velocity to a finger that rested longer than the window: its lift
    // is then measured against the last move before it.
    samples_.push_back({time, centroidInWindow()});
    // Keep what the velocity window needs, plus one older sample.
    while (samples_.size() > 2 && samples_[1].time < time - kVelocityWindow) samples_.pop_front();
}

void PanGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    if (state() == State::Possible && touches.size() == this->touches().size()) {
        // The first fingers of the gesture.
        start_ = anchor_ = previous_ = centroidInWindow();
        offset_ = {};
        samples_.clear();
        if (!canStartAt(touches.front().locationInWindow)) {
            setState(State::Failed);
            return;
        }
    } else {
        // A finger joined: the centroid jumps, the translation should not.
        Point c = centroidInWindow();
        // Both reference points shift by the centroid's jump, so their distance to the centroid
        // stays what it was before the finger landed.
        anchor_ = anchor_ + (c - previous_);
        start_ = start_ + (c - previous_);
        previous_ = c;
    }
    if (this->touches().size() > maximumNumberOfTouches && state() == State::Possible) {
        setState(State::Failed);
        return;
    }
    addSample(touches);
}

void PanGestureRecognizer::touchesMoved(const std::vector<Touch>& touches) {
    previous_ = centroidInWindow();
    addSample(touches);
    if (state() == State::Possible) {
        Point d = previous_ - start_;
        // The distance is measured in a straight line: a move of (6, 8) is 10 points and begins
        // the pan.
        if (this->touches().size() >= minimumNumberOfTouches && std::hypot(d.x, d.y) >= kHysteresis)
            setState(State::Began);
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const std::vector<Touch>& touches) {
    addSample(touches);
    // The tracked touches still count the lifting ones here. With a minimum of 1, lifting one of
    // two fingers leaves 1 and the pan goes on.
    const size_t remaining = this->touches().size() - touches.size();
    if (remaining >= minimumNumberOfTouches && remaining > 0) return;
    if (state() == State::Began || state() == State::Changed) setState(State::Ended);
    else if (state() == State::Possible) setState(State::Failed);
}

void PanGestureRecognizer::resetGesture() {
    samples_.clear();
    offset_ = {};
}

Point PanGestureRecognizer::translationInView(const View* view) const {
    Point current = centroidInWindow();
    return toView(current, view) - toView(anchor_, view) + offset_;
}

void PanGestureRecognizer::setTranslation(Point translation, const View*) {
    // With the anchor at the current centroid the moved part is zero, so the translation reads
    // exactly the offset.
    anchor_ = centroidInWindow();
    offset_ = translation;
}

Point PanGestureRecognizer::velocityInView(const View* view) const {
    if (samples_.size() < 2) return {};
    const Sample& last = samples_.back();
    const Sample* first = &samples_.front();
    for (const Sample& s : samples_) {
        // Takes the oldest sample inside the window; the tiny tolerance keeps one at its edge
        // despite rounding. Samples at 0, 0.05 and 0.1 s with x at 0, 10 and 30 give 30 / 0.1 =
        // 300 points per second.
        if (s.time >= last.time - kVelocityWindow - 1e-9) {
            first = &s;
            break;
        }
    }
    if (first == &last) first = &samples_[samples_.size() - 2];
    double dt = last.time - first->time;
    // Samples with equal timestamps would divide by zero.
    if (dt <= 0) return {};
    Point v = {(last.location.x - first->location.x) / dt, (last.location.y - first->location.y) / dt};
    // Converts both ends of the velocity vector and subtracts, so the offset between the two
    // coordinate spaces cancels out.
    return toView(last.location + v, view) - toView(last.location, view);
}

} // namespace platform

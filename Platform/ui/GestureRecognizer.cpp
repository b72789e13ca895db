/*
 * Runs the state machine that turns touches into a gesture. Touches come in through handle(),
 * which keeps the accepted ones in touches_ and calls the subclass hooks; these call setState(),
 * which may refuse a recognition or hold it back in pending_. What passes goes to transition(),
 * which informs the router, then the dependent recognisers, then the targets.
 */
#include "GestureRecognizer.h"

#include "GestureRecognizerRouter.h"

#include <algorithm>

namespace platform {

GestureRecognizer::GestureRecognizer() = default;

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (enabled) return;
    // A gesture in progress is cancelled, so its targets hear of the end. One still Possible is
    // reset without a call, which also drops a held back recognition.
    if (state_ == State::Began || state_ == State::Changed) transition(State::Cancelled);
    else if (state_ == State::Possible) reset();
}

void GestureRecognizer::requireToFail(const std::shared_ptr<GestureRecognizer>& other) {
    if (!other || other.get() == this) return;
    // The link is kept on both sides: mustFail_ is asked by waitingForOthers(), while dependents_
    // is how the other one reports its outcome. Waiting for itself could never end, so that is
    // ignored above.
    mustFail_.push_back(other);
    other->dependents_.push_back(weak_from_this());
}

View* GestureRecognizer::view() const { return viewWeak_.expired() ? nullptr : view_; }

void GestureRecognizer::attach(View* view) {
    view_ = view;
    viewWeak_ = view ? view->weak_from_this() : std::weak_ptr<View>();
    reset();
}

Point GestureRecognizer::toView(Point p, const View* view) {
    return view ? view->convertPointFrom(p, nullptr) : p;
}

Point GestureRecognizer::centroidInWindow() const {
    if (touches_.empty()) return lastCentroid_;
    Point sum;
    for (const auto& [id, t] : touches_) sum = sum + t.locationInWindow;
    double n = static_cast<double>(touches_.size());
    return {sum.x / n, sum.y / n};
}

Point GestureRecognizer::locationInView(const View* view) const { return toView(centroidInWindow(), view); }

Point GestureRecognizer::locationOfTouch(size_t index, const View* view) const {
    // An index out of range gives the centroid instead. Touches are counted in order of their id,
    // as the map sorts them, not in order of arrival.
    if (index >= touches_.size()) return locationInView(view);
    auto it = touches_.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(index));
    return toView(it->second.locationInWindow, view);
}

void GestureRecognizer::reset() {
    state_ = State::Possible;
    pending_.reset();
    touches_.clear();
    resetGesture();
}

void GestureRecognizer::handle(int phase, const std::vector<Touch>& touches) {
    if (!enabled_ || pending_) return;
    if (state_ != State::Possible && state_ != State::Began && state_ != State::Changed) return;
    // A hook or target may release the last outside reference, so the recogniser holds itself
    // until the call ends.
    auto keep = weak_from_this().lock();
    std::vector<Touch> mine;
    for (const Touch& t : touches) {
        if (phase == GestureRecognizerRouter::kBegan) {
            // A touch refused here never enters touches_, so its later moves and its end are
            // skipped as well.
            if (shouldReceiveTouch && !shouldReceiveTouch(*this, t)) continue;
            touches_[t.id] = t;
            mine.push_back(t);
        } else if (auto it = touches_.find(t.id); it != touches_.end()) {
            it->second = t;
            mine.push_back(t);
        }
    }
    if (mine.empty()) return;
    switch (phase) {
    case GestureRecognizerRouter::kBegan: touchesBegan(mine); break;
    case GestureRecognizerRouter::kMoved: touchesMoved(mine); break;
    case GestureRecognizerRouter::kEnded: touchesEnded(mine); break;
    default: touchesCancelled(mine); break;
    }
    if (phase == GestureRecognizerRouter::kEnded || phase == GestureRecognizerRouter::kCancelled) {
        // Taken before the touches are erased, so locationInView() still has an answer once the
        // last finger is up.
        lastCentroid_ = centroidInWindow();
        for (const Touch& t : mine) touches_.erase(t.id);
    } else {
        lastCentroid_ = centroidInWindow();
    }
}

void GestureRecognizer::touchesCancelled(const std::vector<Touch>&) {
    if (state_ == State::Began || state_ == State::Changed) setState(State::Cancelled);
    else if (state_ == State::Possible) setState(State::Failed);
}

bool GestureRecognizer::waitingForOthers() const {
    for (const auto& weak : mustFail_) {
        auto other = weak.lock();
        // A requirement that is still Possible blocks just as one that has recognised does; one
        // that no longer exists does not.
        if (other && other->state_ != State::Failed) return true;
    }
    return false;
}

void GestureRecognizer::setState(State state) {
    const bool recognition = state_ == State::Possible && (state == State::Began || state == State::Ended);
    if (recognition) {
        // Asked before the wait, because a recognition released later by otherFailed() goes
        // straight to transition() and does not ask again.
        if (shouldBegin && !shouldBegin(*this)) {
            transition(State::Failed);
            return;
        }
        if (waitingForOthers()) {
            pending_ = state;
            return;
        }
    }
    transition(state);
}

void GestureRecognizer::transition(State state) {
    auto keep = weak_from_this().lock();
    const bool recognition = state_ == State::Possible && (state == State::Began || state == State::Ended);
    // Changed may repeat, so that every move reaches the targets; repeating another state does
    // nothing.
    if (state_ == state && state != State::Changed) return;
    state_ = state;
    if (recognition) {
        // The router goes first, so competing recognisers are stopped and the view has lost its
        // touches before this one's targets run.
        if (auto router = router_.lock()) router->recognized(*this);
        for (const auto& weak : std::vector(dependents_))
            if (auto other = weak.lock()) other->otherRecognized();
    }
    if (state == State::Failed) {
        pending_.reset();
        for (const auto& weak : std::vector(dependents_))
            if (auto other = weak.lock()) other->otherFailed();
        return;
    }
    if (state != State::Possible) runTargets();
}

void GestureRecognizer::otherRecognized() {
    // Possible includes a recognition being held back; the move to Failed clears it.
    if (state_ == State::Possible) transition(State::Failed);
}

void GestureRecognizer::otherFailed() {
    // A single tap waiting for a double tap holds pending_ = Ended. When the double tap fails,
    // nothing is left to wait for and the tap moves to Ended; with a second requirement still open
    // it goes on waiting.
    if (!pending_ || state_ != State::Possible || waitingForOthers()) return;
    State target = *pending_;
    pending_.reset();
    transition(target);
}

void GestureRecognizer::runTargets() {
    // Runs over a copy, since a target may add or remove targets.
    auto targets = targets_;
    for (auto& action : targets)
        if (action) action(*this);
}

} // namespace platform

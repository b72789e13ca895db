/*
 * Carries one touch sequence from start to end. beginSequence() collects the recognisers from the
 * touched view outwards, and deliver() gives each event to them before the view. A recogniser may
 * call recognized() in the middle of that pass, which stops its rivals and can shut the view out
 * before its turn comes. Loops that call out run over copies of recognizers_, because a callback
 * may start another sequence.
 */
#include "GestureRecognizerRouter.h"

#include "Control.h"
#include "GestureRecognizer.h"

#include <algorithm>

namespace platform {

namespace {

using State = GestureRecognizer::State;

bool isActive(State s) { return s == State::Began || s == State::Changed; }

// Whether a control lies between the touched view and `owner` (the touched
// view included, `owner` not).
bool controlBetween(View* touched, View* owner) {
    for (View* v = touched; v && v != owner; v = v->superview().get())
        if (dynamic_cast<Control*>(v)) return true;
    return false;
}

} // namespace

void GestureRecognizerRouter::beginSequence(const std::shared_ptr<View>& view) {
    // Recognisers still holding touches of an unfinished sequence give up.
    for (auto& r : std::vector(recognizers_)) {
        // A recogniser without touches is left alone, so a tap held back after the finger lifted
        // can still be let through during the next sequence.
        if (r->touches_.empty()) continue;
        if (isActive(r->state_)) r->transition(State::Cancelled);
        else if (r->state_ == State::Possible) r->reset();
    }
    recognizers_.clear();
    down_.clear();
    lastTouches_.clear();
    viewBegan_ = false;
    viewCancelled_ = false;
    view_ = view;
    for (View* owner = view.get(); owner; owner = owner->superview().get()) {
        for (const auto& r : owner->gestureRecognizers()) {
            if (!r->isEnabled()) continue;
            if (r->yieldsToControls() && controlBetween(view.get(), owner)) continue;
            // Finished states start over here. A Possible one with a pending recognition is kept
            // as it is.
            if (r->state_ != State::Possible) r->reset();
            else if (!r->pending_ && !r->touches_.empty()) r->reset();
            r->router_ = weak_from_this();
            recognizers_.push_back(r);
        }
    }
}

bool GestureRecognizerRouter::joins(const std::vector<Touch>& touches) const {
    for (const Touch& t : touches)
        if (down_.count(t.id)) return false;
    return !down_.empty();
}

void GestureRecognizerRouter::deliver(Phase phase, const std::vector<Touch>& touches) {
    auto keep = shared_from_this();
    // Fingers are added before delivery and removed after it, so recognized() finds down_ filled
    // even when called while the first touch begins or the last one ends.
    if (phase == kBegan)
        for (const Touch& t : touches) down_.insert(t.id);
    // Stored before the recognisers run, because cancelViewTouches() hands these touches to the
    // view.
    lastTouches_ = touches;
    for (auto& r : std::vector(recognizers_)) r->handle(phase, touches);
    if (!viewCancelled_) {
        if (auto view = view_.lock()) {
            switch (phase) {
            case kBegan:
                viewBegan_ = true;
                view->touchesBegan(touches);
                break;
            case kMoved: view->touchesMoved(touches); break;
            case kEnded: view->touchesEnded(touches); break;
            case kCancelled: view->touchesCancelled(touches); break;
            }
        }
    }
    if (phase == kEnded || phase == kCancelled)
        for (const Touch& t : touches) down_.erase(t.id);
    // Cancelling some of the fingers ends the sequence for all of them.
    if (phase == kCancelled) down_.clear();
}

void GestureRecognizerRouter::recognized(GestureRecognizer& recognizer) {
    auto self = std::find_if(recognizers_.begin(), recognizers_.end(),
                             [&](const auto& r) { return r.get() == &recognizer; });
    if (self == recognizers_.end()) return;
    // A recognition after the fingers lifted (a tap let through by a failed
    // double tap) has no touches left to take over.
    if (down_.empty()) return;
    if (recognizer.cancelsTouchesInView) cancelViewTouches();
    for (auto& other : std::vector(recognizers_)) {
        if (other.get() == &recognizer) continue;
        // The consent of either side is enough for both to go on.
        bool together = (recognizer.shouldRecognizeSimultaneously &&
                         recognizer.shouldRecognizeSimultaneously(recognizer, *other)) ||
                        (other->shouldRecognizeSimultaneously && other->shouldRecognizeSimultaneously(*other, recognizer));
        if (together) continue;
        // Recognisers that have already ended, failed or been cancelled are not touched.
        if (other->state_ == State::Possible) other->transition(State::Failed);
        else if (isActive(other->state_)) other->transition(State::Cancelled);
    }
}

void GestureRecognizerRouter::cancelViewTouches() {
    if (viewCancelled_) return;
    // Set before the call out, so the view is cancelled at most once. It is also set when the view
    // has not yet seen the touch: a recognition during the first kBegan means the view gets
    // neither touchesBegan nor touchesCancelled.
    viewCancelled_ = true;
    if (!viewBegan_) return;
    if (auto view = view_.lock()) view->touchesCancelled(lastTouches_);
}

} // namespace platform

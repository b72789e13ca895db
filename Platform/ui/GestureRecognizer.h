#pragma once

#include "Geometry.h"
#include "View.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class GestureRecognizerRouter;

// Turns raw touches into a gesture. A recogniser is attached to a view
// (View::addGestureRecognizer) and sees every touch sequence that starts on
// that view or inside it, alongside the normal delivery to the touched view.
//
// Discrete recognisers (tap, swipe) go Possible -> Ended (Recognized) or
// Failed; continuous ones (pan, pinch, long press) go Possible -> Began ->
// Changed... -> Ended or Cancelled. Targets run on every change to Began,
// Changed, Ended and Cancelled. A recogniser back in a final state starts
// over as Possible when the next touch sequence reaches it.
//
// When a recogniser recognises (Ended from Possible, or Began), the touched
// view gets touchesCancelled (when cancelsTouchesInView) and the other
// recognisers of the sequence fail, unless either side's
// shouldRecognizeSimultaneously allows both.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };
    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer();
    virtual ~GestureRecognizer();
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    virtual std::string className() const { return "GestureRecognizer"; }

    State state() const { return state_; }
    void addTarget(Action action) { targets_.push_back(std::move(action)); }
    void removeAllTargets() { targets_.clear(); }

    // A disabled recogniser sees no touches; disabling one in progress
    // cancels it.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // This recogniser does not recognise until `other` has failed (a single
    // tap waiting for a double tap); when `other` recognises, this one
    // fails. Held weakly.
    void requireToFail(const std::shared_ptr<GestureRecognizer>& other);

    bool cancelsTouchesInView = true;
    // Kept for callers that set it; touches always reach the view at once.
    bool delaysTouchesBegan = false;

    // Delegate hooks (all optional).
    std::function<bool(GestureRecognizer&)> shouldBegin;
    std::function<bool(GestureRecognizer&, const Touch&)> shouldReceiveTouch;
    std::function<bool(GestureRecognizer&, GestureRecognizer& other)> shouldRecognizeSimultaneously;

    // The view it is attached to, or null.
    View* view() const;
    // The centroid of the touches (the last one seen when none is down) in
    // the view's coordinates (null: the window's).
    Point locationInView(const View* view) const;
    Point locationOfTouch(size_t index, const View* view) const;
    size_t numberOfTouches() const { return touches_.size(); }

    // Back to Possible, forgetting the touches (a pending recognition and
    // running timers included).
    void reset();

protected:
    // Subclasses track the touches here; the base has already added (began,
    // moved: updated) the touches to touches(), and removes the ended or
    // cancelled ones after the call.
    virtual void touchesBegan(const std::vector<Touch>&) {}
    virtual void touchesMoved(const std::vector<Touch>&) {}
    virtual void touchesEnded(const std::vector<Touch>&) {}
    virtual void touchesCancelled(const std::vector<Touch>&);
    // Called by reset(): subclasses forget their own tracking here.
    virtual void resetGesture() {}
    // Whether a control under this recogniser's view keeps the touch to
    // itself (a single tap on a button goes to the button).
    virtual bool yieldsToControls() const { return false; }

    // Moves the state machine. Began or Ended from Possible is the moment of
    // recognition: it may be refused (shouldBegin), held back (requireToFail)
    // or turned into Failed.
    void setState(State state);

    const std::map<int, Touch>& touches() const { return touches_; }
    Point centroidInWindow() const;
    // Converts a window point into the view's coordinates (null: unchanged).
    static Point toView(Point windowPoint, const View* view);

private:
    friend class View;
    friend class GestureRecognizerRouter;

    void attach(View* view);
    void handle(int phase, const std::vector<Touch>& touches);
    void transition(State state);
    void otherFailed();
    void otherRecognized();
    bool waitingForOthers() const;
    void runTargets();

    State state_ = State::Possible;
    bool enabled_ = true;
    std::vector<Action> targets_;
    std::vector<std::weak_ptr<GestureRecognizer>> mustFail_;
    std::vector<std::weak_ptr<GestureRecognizer>> dependents_;
    std::optional<State> pending_; // recognition held back by requireToFail
    std::map<int, Touch> touches_;
    Point lastCentroid_;
    View* view_ = nullptr;
    std::weak_ptr<View> viewWeak_;
    std::weak_ptr<GestureRecognizerRouter> router_;
};

using GestureRecognizerRef = std::shared_ptr<GestureRecognizer>;

} // namespace platform

/*
 * Follows a touch through its sequence and turns it into state changes, hook calls and events for
 * the control's targets. Tracking starts in touchesBegan() and lasts until the touch lifts, is
 * cancelled, or is handed to an enclosing scroll view, after which handedTo_ sends the rest of the
 * sequence there. Changes of enabled, selected and highlighted end in stateDidChange(), which asks
 * for layout and redraw. Events go out through sendActions(), where a filter shared by the whole
 * process can drop single actions.
 */
#include "Control.h"

#include "RunLoop.h"
#include "ScrollView.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

ControlActionFilter& controlActionFilter() {
    // A function-local static is built on first use, so the filter can be set or read even while
    // other globals are being initialised.
    static ControlActionFilter filter;
    return filter;
}

} // namespace

Control::Control(Rect frame) : View(frame) {}

Control::~Control() = default;

void Control::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Disabling during tracking ends it without cancelTracking() or a TouchCancel event. The flags
    // are written directly, not through setHighlighted(), so stateDidChange() runs once for the
    // whole change.
    if (!enabled_) {
        tracking_ = false;
        touchInside_ = false;
        highlighted_ = false;
    }
    stateDidChange();
}

void Control::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
    // touchesMoved() calls this for each tracked move, so an unchanged value must not trigger
    // another layout and redraw.
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    stateDidChange();
}

ControlState Control::state() const {
    ControlState s = ControlState::Normal;
    if (highlighted_) s = s | ControlState::Highlighted;
    if (!enabled_) s = s | ControlState::Disabled;
    if (selected_) s = s | ControlState::Selected;
    return s;
}

void Control::setContentHorizontalAlignment(ControlContentHorizontalAlignment a) {
    if (horizontalAlignment_ == a) return;
    horizontalAlignment_ = a;
    setNeedsLayout();
    setNeedsDisplay();
}

void Control::setContentVerticalAlignment(ControlContentVerticalAlignment a) {
    if (verticalAlignment_ == a) return;
    verticalAlignment_ = a;
    setNeedsLayout();
    setNeedsDisplay();
}

void Control::stateDidChange() {
    setNeedsLayout();
    setNeedsDisplay();
}

int Control::addTarget(ControlEvent events, Action action) {
    int id = nextTargetId_++;
    // The action sits behind a shared_ptr so that the copies made in sendActions() share it, and a
    // target removed by its own action is not destroyed while running.
    targets_.push_back({id, events, std::make_shared<Action>(std::move(action))});
    return id;
}

void Control::removeTarget(int id) {
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [id](const Target& t) { return t.id == id; }),
                   targets_.end());
}

void Control::removeTargets(ControlEvent events) {
    unsigned mask = static_cast<unsigned>(events);
    // Clears only the given bits: a target for TouchDown and ValueChanged that loses TouchDown
    // stays for ValueChanged.
    for (auto& t : targets_) t.events = static_cast<ControlEvent>(static_cast<unsigned>(t.events) & ~mask);
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                  [](const Target& t) { return t.events == ControlEvent::None; }),
                   targets_.end());
}

ControlEvent Control::allControlEvents() const {
    ControlEvent all = ControlEvent::None;
    for (const auto& t : targets_) all = all | t.events;
    return all;
}

ControlActionFilter Control::setActionFilter(ControlActionFilter filter) {
    // The old filter is handed back so that a caller can restore it later or call it from the new
    // one.
    return std::exchange(controlActionFilter(), std::move(filter));
}

void Control::sendActions(ControlEvent events) { sendActions(events, {}); }

void Control::sendActions(ControlEvent events, const std::vector<Touch>& touches) {
    // Copy first: an action may add or remove targets, or drop the last
    // reference to this control.
    std::vector<Target> due;
    for (const auto& t : targets_)
        if (hasAnyEvent(t.events, events)) due.push_back(t);
    if (due.empty()) return;
    // Holds the control until the loop ends, since each filter and action is given *this. For a
    // control no shared_ptr owns this is null and holds nothing.
    auto keepAlive = weak_from_this().lock();
    const ControlActionEvent event{events, touches, RunLoop::main().clock().monotonicNow()};
    for (const auto& target : due) {
        if (!*target.action) continue;
        // Asked afresh for each action: a filter may change the filter.
        ControlActionFilter filter = controlActionFilter();
        // The filter is a local copy, so one that replaces itself while running is not destroyed
        // under its own call.
        if (filter && !filter(*this, {target.id, target.events}, event)) continue;
        (*target.action)(*this);
    }
}

std::shared_ptr<View> Control::hitTest(Point p) {
    auto hit = View::hitTest(p);
    if (!hit || enabled_) return hit;
    // A disabled control takes what lands on it or its content.
    if (hit.get() == this || hit->isDescendantOf(*this)) {
        if (auto self = weak_from_this().lock()) return self;
    }
    return hit;
}

bool Control::isWithinTrackingArea(Point location) const {
    // A negative inset grows the bounds: a control 100 by 40 accepts x from -30 to 130 and y from
    // -30 to 70.
    return bounds().inset(-kTouchSlop, -kTouchSlop).contains(location);
}

bool Control::beginTracking(Point) { return true; }
void Control::continueTracking(Point) {}
void Control::endTracking(Point, bool) {}
void Control::cancelTracking() {}

void Control::touchesBegan(const std::vector<Touch>& touches) {
    // A hand-over left from an earlier sequence would otherwise send this touch's moves to the old
    // scroll view.
    handedTo_.reset();
    if (!enabled_ || touches.empty()) return;
    // Kept as it landed, because handOverToScrollView() measures the drag from it and replays it
    // to the scroll view.
    trackedTouch_ = touches.front();
    Point at = touches.front().locationIn(*this);
    if (!beginTracking(at)) return;
    tracking_ = true;
    touchInside_ = true;
    setHighlighted(true);
    sendActions(ControlEvent::TouchDown, touches);
}

void Control::touchesMoved(const std::vector<Touch>& touches) {
    if (auto scroll = handedTo_.lock()) {
        scroll->touchesMoved(touches);
        return;
    }
    if (!enabled_ || !tracking_ || touches.empty()) return;
    // Asked before the highlight is updated: once a scroll view takes the touch, tracking is over
    // and the rest of this method must not run.
    if (handOverToScrollView(touches)) return;
    Point at = touches.front().locationIn(*this);
    touchInside_ = isWithinTrackingArea(at);
    setHighlighted(touchInside_);
    continueTracking(at);
}

void Control::touchesEnded(const std::vector<Touch>& touches) {
    // If the scroll view has since gone, lock() gives null and the code falls through; tracking_
    // was cleared at the hand-over, so the touch is then ignored.
    if (auto scroll = handedTo_.lock()) {
        handedTo_.reset();
        scroll->touchesEnded(touches);
        return;
    }
    if (!enabled_ || !tracking_ || touches.empty()) return;
    auto keepAlive = weak_from_this().lock();
    Point at = touches.front().locationIn(*this);
    bool inside = isWithinTrackingArea(at);
    // Cleared before the hook and the actions run, so they see a control that is no longer
    // tracking.
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    endTracking(at, inside);
    sendActions(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside, touches);
}

void Control::touchesCancelled(const std::vector<Touch>& touches) {
    if (auto scroll = handedTo_.lock()) {
        handedTo_.reset();
        scroll->touchesCancelled(touches);
        return;
    }
    if (tracking_) stopTrackingWithCancel(touches);
}

void Control::stopTrackingWithCancel(const std::vector<Touch>& touches) {
    auto keepAlive = weak_from_this().lock();
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    cancelTracking();
    sendActions(ControlEvent::TouchCancel, touches);
}

bool Control::handOverToScrollView(const std::vector<Touch>& touches) {
    // The whole move since the touch landed, not the last step: down at (100, 200) and now at
    // (100, 215) gives (0, 15).
    const Point moved = touches.front().locationInWindow - trackedTouch_.locationInWindow;
    std::shared_ptr<View> taker;
    // Walks outwards and stops at the first scroll view that accepts the move, so an inner one
    // that declines leaves the drag to one further out.
    for (auto v = superview(); v && !taker; v = v->superview())
        if (auto* scroll = dynamic_cast<ScrollView*>(v.get()); scroll && scroll->takesOverDragFromContent(moved))
            taker = v;
    if (!taker) return false;
    // The control's own tracking ends before the scroll view hears of the touch, so the two never
    // follow it together. taker is a strong reference and keeps the scroll view alive through the
    // cancel actions.
    stopTrackingWithCancel(touches);
    // The scroll view sees the sequence from where it began.
    handedTo_ = taker;
    taker->touchesBegan({trackedTouch_});
    taker->touchesMoved(touches);
    return true;
}

} // namespace platform

#pragma once

#include "View.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

// The state of a control as a set of bits; Normal is the empty set.
enum class ControlState : unsigned {
    Normal = 0,
    Highlighted = 1u << 0,
    Disabled = 1u << 1,
    Selected = 1u << 2,
};

constexpr ControlState operator|(ControlState a, ControlState b) {
    return static_cast<ControlState>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr ControlState operator&(ControlState a, ControlState b) {
    return static_cast<ControlState>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
// Whether every bit of `bits` is set in `state` (false for an empty `bits`).
constexpr bool hasState(ControlState state, ControlState bits) {
    return static_cast<unsigned>(bits) != 0 && (state & bits) == bits;
}

// What a control reports to its targets, as bit flags.
enum class ControlEvent : unsigned {
    None = 0,
    TouchDown = 1u << 0,
    TouchUpInside = 1u << 1,
    TouchUpOutside = 1u << 2,
    TouchCancel = 1u << 3,
    ValueChanged = 1u << 4,
    EditingDidBegin = 1u << 5,
    EditingChanged = 1u << 6,
    EditingDidEnd = 1u << 7,
    EditingDidEndOnExit = 1u << 8,
    AllTouchEvents = TouchDown | TouchUpInside | TouchUpOutside | TouchCancel,
    AllEditingEvents = EditingDidBegin | EditingChanged | EditingDidEnd | EditingDidEndOnExit,
    AllEvents = AllTouchEvents | ValueChanged | AllEditingEvents,
};

constexpr ControlEvent operator|(ControlEvent a, ControlEvent b) {
    return static_cast<ControlEvent>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr ControlEvent operator&(ControlEvent a, ControlEvent b) {
    return static_cast<ControlEvent>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr bool hasAnyEvent(ControlEvent set, ControlEvent events) {
    return static_cast<unsigned>(set & events) != 0;
}

class Control;

// One sending of control events: the events asked for and, when a touch
// caused them, that touch. Every action run for one sending sees the same
// object.
struct ControlActionEvent {
    ControlEvent events = ControlEvent::None;
    // Empty when the code sent the events (a value set, editing begun).
    std::vector<Touch> touches;
    // The run loop's monotonic time of the sending.
    double timestamp = 0;
};

// Which target of a control an action belongs to: the id addTarget
// returned and the events that target listens to.
struct ControlTargetAction {
    int targetId = 0;
    ControlEvent events = ControlEvent::None;
};

// Sees every action any control is about to run; false drops that action
// (the others of the same sending still come, each asking on its own).
using ControlActionFilter =
    std::function<bool(Control& control, const ControlTargetAction& action, const ControlActionEvent& event)>;

// Where a control places its content (a button's image and title) inside
// its content rectangle.
enum class ControlContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ControlContentVerticalAlignment { Center, Top, Bottom, Fill };

// A view that tracks a touch and reports what happened to its targets:
// TouchDown when a touch lands, TouchUpInside or TouchUpOutside when it
// lifts (inside means within the bounds grown by kTouchSlop), TouchCancel
// when the system takes the touch away. It is highlighted while a touch is
// down inside it.
//
// Inside a scroll view, a touch that moves past the scroll view's drag slop
// along a direction it scrolls becomes the scroll view's drag (rows with
// buttons still scroll): the control's tracking is cancelled (TouchCancel,
// no TouchUpInside) and the rest of the sequence goes to that scroll view.
// A tap, or a move the scroll view cannot follow, stays with the control.
//
// A disabled control reacts to nothing, yet it still takes the touches that
// land on it (and on its subviews), so they do not reach the views behind.
class Control : public View {
public:
    using Action = std::function<void(Control&)>;

    // How far outside its bounds a lifted touch still counts as inside.
    static constexpr double kTouchSlop = 30;

    explicit Control(Rect frame = {});
    ~Control() override;
    std::string className() const override { return "Control"; }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    ControlState state() const;

    ControlContentHorizontalAlignment contentHorizontalAlignment() const { return horizontalAlignment_; }
    void setContentHorizontalAlignment(ControlContentHorizontalAlignment a);
    ControlContentVerticalAlignment contentVerticalAlignment() const { return verticalAlignment_; }
    void setContentVerticalAlignment(ControlContentVerticalAlignment a);

    // Targets: `action` runs for any of `events`. The returned id removes
    // this one target again.
    int addTarget(ControlEvent events, Action action);
    void removeTarget(int id);
    // Removes the given events from every target (a target left with no
    // events goes away).
    void removeTargets(ControlEvent events = ControlEvent::AllEvents);
    // The events any target listens to.
    ControlEvent allControlEvents() const;
    // Runs the actions of every target listening to any of `events`, in the
    // order they were added, each only when the action filter lets it
    // through. Targets added or removed by an action take effect from the
    // next call.
    void sendActions(ControlEvent events);

    // The one filter of the process that every action of every control
    // passes through (see ControlActionFilter); empty lets all through.
    // Returns the filter it replaces.
    static ControlActionFilter setActionFilter(ControlActionFilter filter);

    // Whether a touch is being tracked, and whether it is inside now.
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    std::shared_ptr<View> hitTest(Point p) override;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;

protected:
    // Called after enabled, selected or highlighted changed.
    virtual void stateDidChange();
    // Tracking hooks, called with the touch in own coordinates. Returning
    // false from beginTracking ignores the rest of the sequence.
    virtual bool beginTracking(Point location);
    virtual void continueTracking(Point location);
    virtual void endTracking(Point location, bool inside);
    virtual void cancelTracking();
    // Inside the bounds grown by kTouchSlop.
    bool isWithinTrackingArea(Point location) const;
    // sendActions for events a touch caused.
    void sendActions(ControlEvent events, const std::vector<Touch>& touches);

private:
    // Hands the touch to the nearest enclosing scroll view that takes a
    // drag by the move so far; false when none does.
    bool handOverToScrollView(const std::vector<Touch>& touches);
    // Ends the tracking as the system taking the touch away does.
    void stopTrackingWithCancel(const std::vector<Touch>& touches);

    struct Target {
        int id;
        ControlEvent events;
        std::shared_ptr<Action> action;
    };
    std::vector<Target> targets_;
    int nextTargetId_ = 1;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    // The tracked touch as it went down, and the scroll view it went to.
    Touch trackedTouch_;
    std::weak_ptr<View> handedTo_;
    ControlContentHorizontalAlignment horizontalAlignment_ = ControlContentHorizontalAlignment::Center;
    ControlContentVerticalAlignment verticalAlignment_ = ControlContentVerticalAlignment::Center;
};

} // namespace platform

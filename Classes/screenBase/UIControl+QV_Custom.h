#pragma once

namespace platform {
class Control;
struct ControlActionEvent;
struct ControlTargetAction;
} // namespace platform

// A per-control minimum interval between accepted taps (class operations;
// main thread).
//
// The throttle is the view layer's one gate on control actions
// (platform::Control::setActionFilter), put in place when a control is
// first given an interval; a filter that was there before it keeps running
// after it. With an interval above 0 every sending of the control's events
// (a tap) stamps the time, accepted or not, and is let through only when at
// least the interval has passed since the one before: taps repeated faster
// than the interval keep the control silent until a pause of that length.
// All the actions of one sending share its fate, so a control with two
// actions for one event runs both. With the interval 0 (the default)
// everything passes.
class UIControl_QV_Custom {
public:
    // Seconds; 0 when never set.
    static double custom_acceptEventInterval(const platform::Control& control);
    static void setCustom_acceptEventInterval(platform::Control& control, double seconds);
    // The wall time (seconds since 1970) of the last tap the throttle saw;
    // 0 before the first.
    static double custom_acceptEventTime(const platform::Control& control);
    static void setCustom_acceptEventTime(platform::Control& control, double secondsSince1970);

    // The gate: whether the action may run now.
    static bool custom_sendAction(platform::Control& control, const platform::ControlTargetAction& action,
                                  const platform::ControlActionEvent& event);
    // Puts the gate in place unless it is there already (done by
    // setCustom_acceptEventInterval).
    static void installActionGate();
};

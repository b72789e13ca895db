#include "UIControl+QV_Custom.h"

#include "Clock.h"
#include "Control.h"

#include <unordered_map>
#include <utility>

namespace {

// One control's throttle: its interval and last tap, and the sending whose
// fate was decided last (the actions of one sending come one after another,
// in the order of their target ids, with one event object).
struct TapThrottle {
    std::weak_ptr<const platform::View> owner;
    bool owned = false;
    double interval = 0;
    double lastTapTime = 0;
    const platform::ControlActionEvent* sending = nullptr;
    platform::ControlEvent sendingEvents = platform::ControlEvent::None;
    double sendingTimestamp = 0;
    int sendingLastTargetId = 0;
    bool sendingPasses = true;

    bool continuesSending(const platform::ControlTargetAction& action,
                          const platform::ControlActionEvent& event) const {
        return sending == &event && sendingEvents == event.events && sendingTimestamp == event.timestamp &&
               action.targetId > sendingLastTargetId;
    }
};

// By control. An entry whose control has gone (its owner expired) is
// dropped when met or when an entry is added, so a new control at the same
// address starts afresh.
std::unordered_map<const platform::Control*, TapThrottle>& tapThrottles() {
    static auto* throttles = new std::unordered_map<const platform::Control*, TapThrottle>();
    return *throttles;
}

// Whether the entry belongs to this control rather than to one that was at
// the same address before.
bool isThrottleOfControl(const TapThrottle& throttle, const platform::Control& control) {
    // A control not owned by a shared pointer cannot tell; it is trusted.
    if (!throttle.owned) return true;
    const auto owner = throttle.owner.lock();
    return owner.get() == &control;
}

TapThrottle* findThrottle(const platform::Control& control) {
    auto& throttles = tapThrottles();
    auto it = throttles.find(&control);
    if (it == throttles.end()) return nullptr;
    if (!isThrottleOfControl(it->second, control)) {
        throttles.erase(it);
        return nullptr;
    }
    return &it->second;
}

TapThrottle& throttleOf(platform::Control& control) {
    if (auto* found = findThrottle(control)) return *found;
    auto& throttles = tapThrottles();
    std::erase_if(throttles, [](const auto& entry) { return entry.second.owned && entry.second.owner.expired(); });
    TapThrottle& throttle = throttles[&control];
    throttle = TapThrottle{};
    throttle.owner = control.weak_from_this();
    throttle.owned = !throttle.owner.expired();
    return throttle;
}

// The gate as the process-wide filter, with the filter it replaced behind
// it.
struct QV_CustomActionGate {
    platform::ControlActionFilter next;

    bool operator()(platform::Control& control, const platform::ControlTargetAction& action,
                    const platform::ControlActionEvent& event) const {
        if (!UIControl_QV_Custom::custom_sendAction(control, action, event)) return false;
        return !next || next(control, action, event);
    }
};

} // namespace

double UIControl_QV_Custom::custom_acceptEventInterval(const platform::Control& control) {
    const auto* throttle = findThrottle(control);
    return throttle ? throttle->interval : 0;
}

void UIControl_QV_Custom::setCustom_acceptEventInterval(platform::Control& control, double seconds) {
    throttleOf(control).interval = seconds;
    installActionGate();
}

double UIControl_QV_Custom::custom_acceptEventTime(const platform::Control& control) {
    const auto* throttle = findThrottle(control);
    return throttle ? throttle->lastTapTime : 0;
}

void UIControl_QV_Custom::setCustom_acceptEventTime(platform::Control& control, double secondsSince1970) {
    throttleOf(control).lastTapTime = secondsSince1970;
}

bool UIControl_QV_Custom::custom_sendAction(platform::Control& control, const platform::ControlTargetAction& action,
                                            const platform::ControlActionEvent& event) {
    TapThrottle* throttle = findThrottle(control);
    if (!throttle || throttle->interval <= 0) return true;
    if (throttle->continuesSending(action, event)) {
        throttle->sendingLastTargetId = action.targetId;
        return throttle->sendingPasses;
    }
    const double now = platform::wallNow();
    const double elapsed = now - throttle->lastTapTime;
    throttle->lastTapTime = now;
    throttle->sending = &event;
    throttle->sendingEvents = event.events;
    throttle->sendingTimestamp = event.timestamp;
    throttle->sendingLastTargetId = action.targetId;
    throttle->sendingPasses = elapsed >= throttle->interval;
    return throttle->sendingPasses;
}

void UIControl_QV_Custom::installActionGate() {
    platform::ControlActionFilter current = platform::Control::setActionFilter(nullptr);
    if (current.target<QV_CustomActionGate>()) {
        platform::Control::setActionFilter(std::move(current));
        return;
    }
    platform::Control::setActionFilter(QV_CustomActionGate{std::move(current)});
}

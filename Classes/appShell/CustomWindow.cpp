/*
 * Touch events are announced before they are handled: sendEvent posts the JSON from eventJson,
 * then calls the touch method for the phase. Events of other types are dropped, neither posted nor
 * handled.
 */
#include "CustomWindow.h"

#include "NotificationCenter.h"
#include "ZPAppShellNotifications.h"

#include <nlohmann/json.hpp>

namespace {

const char* customWindowPhaseName(CustomWindow::TouchPhase phase) {
    switch (phase) {
    case CustomWindow::TouchPhase::Began: return "began";
    case CustomWindow::TouchPhase::Moved: return "moved";
    case CustomWindow::TouchPhase::Ended: return "ended";
    case CustomWindow::TouchPhase::Cancelled: return "cancelled";
    }
    // Reached only by a value outside the enum. A new phase needs a name here and a case in
    // sendEvent.
    return "";
}

} // namespace

nlohmann::json CustomWindow::eventJson(const Event& event) {
    // Made an array at once, so an event without touches gives [] and not null.
    nlohmann::json touches = nlohmann::json::array();
    for (const auto& touch : event.touches)
        touches.push_back({{"x", touch.locationInWindow.x},
                           {"y", touch.locationInWindow.y},
                           {"id", touch.id},
                           {"tapCount", touch.tapCount},
                           {"timestamp", touch.timestamp}});
    return {{"type", static_cast<int>(event.type)}, {"phase", customWindowPhaseName(event.phase)}, {"touches", touches}};
}

void CustomWindow::sendEvent(const Event& event) {
    if (event.type != EventType::Touches) return;
    platform::post(zpappshell::kScreenTouch, nlohmann::json{{"data", eventJson(event)}});
    switch (event.phase) {
    case TouchPhase::Began: sendTouchesBegan(event.touches); break;
    case TouchPhase::Moved: sendTouchesMoved(event.touches); break;
    case TouchPhase::Ended: sendTouchesEnded(event.touches); break;
    case TouchPhase::Cancelled: sendTouchesCancelled(event.touches); break;
    }
}

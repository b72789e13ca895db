#pragma once

#include "Window.h"

#include <nlohmann/json_fwd.hpp>

#include <vector>

// A window that reports every touch: each touch event it is sent posts
// zpappshell::kScreenTouch with {"data": the event as JSON} before the
// window handles it as any window does. Events come in through sendEvent.
class CustomWindow : public platform::Window {
public:
    enum class EventType { Touches = 0, Motion = 1, RemoteControl = 2 };
    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    struct Event {
        EventType type = EventType::Touches;
        TouchPhase phase = TouchPhase::Began;
        std::vector<platform::Touch> touches;
    };

    explicit CustomWindow(platform::Rect frame = {}) : Window(frame) {}
    static std::shared_ptr<CustomWindow> initWithFrame(platform::Rect frame) {
        return std::make_shared<CustomWindow>(frame);
    }
    std::string className() const override { return "CustomWindow"; }

    void sendEvent(const Event& event);
    // {"type": 0, "phase": "began" | ..., "touches": [{"x", "y", "id",
    // "tapCount", "timestamp"}]}.
    static nlohmann::json eventJson(const Event& event);
};

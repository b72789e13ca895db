#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Button;
class Label;
class View;
} // namespace platform

// The face the call screens share: a dark page with the name of the person
// or group called, a line saying what runs, and the round red hang-up
// button at the bottom. Main thread only.
struct ZPCallScreenViews {
    static constexpr double kNameTop = 140;
    static constexpr double kHangUpSide = 68;
    static constexpr double kHangUpBottom = 72;

    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::Label> statusLabel;
    std::shared_ptr<platform::Button> hangUpButton;

    // Fills `root` (its bounds the screen's); the button calls `hangUp`.
    static ZPCallScreenViews build(platform::View& root, const std::string& name, const std::string& status,
                                   std::function<void()> hangUp);
};

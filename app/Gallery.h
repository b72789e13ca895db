#pragma once

#include "Geometry.h"

#include <memory>

namespace platform {
class Button;
class Label;
class Window;
} // namespace platform

// What the executable shows until the app shell exists: one screen with a
// sample of every kind of view and control. A few places are fixed so that
// tests of the executable can find them in its snapshot.
class Gallery {
public:
    // The filled button near the top, and its colour (0xRRGGBB).
    static platform::Rect primaryButtonFrame() { return {20, 120, 160, 44}; }
    static constexpr unsigned kPrimaryButtonRgb = 0x1E88E5;
    // The window background.
    static constexpr unsigned kBackgroundRgb = 0xF2F2F7;

    // Builds the gallery in a window of the given frame.
    explicit Gallery(platform::Rect frame);
    ~Gallery();

    const std::shared_ptr<platform::Window>& window() const { return window_; }
    const std::shared_ptr<platform::Button>& primaryButton() const { return primaryButton_; }
    // Shows how often the primary button was tapped.
    const std::shared_ptr<platform::Label>& tapCountLabel() const { return tapCountLabel_; }
    int tapCount() const { return tapCount_; }

private:
    void build();

    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<platform::Button> primaryButton_;
    std::shared_ptr<platform::Label> tapCountLabel_;
    int tapCount_ = 0;
};

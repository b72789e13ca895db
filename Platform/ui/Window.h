#pragma once

#include "View.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

// Notifications a text input posts when it becomes or stops being first
// responder. User info: "frameBegin" and "frameEnd" as {"x","y","width",
// "height"} in window coordinates, "duration" in seconds, "curve" 7.
inline constexpr const char* kKeyboardWillShowNotification = "KeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "KeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "KeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "KeyboardDidHideNotification";
inline constexpr const char* kKeyboardWillChangeFrameNotification = "KeyboardWillChangeFrameNotification";

// The root of a view tree on the screen. It delivers touches through
// hit-testing, keeps the first responder, and renders itself. (Screen
// controllers and the desktop window build on it.)
class Window : public View {
public:
    explicit Window(Rect frame = {});
    ~Window() override;
    std::string className() const override { return "Window"; }

    // Touch delivery: the view under the first touch (hit-testing) gets the
    // whole sequence, wherever the finger goes, until Ended or Cancelled;
    // locations are in window coordinates (Touch::locationIn converts).
    void sendTouchesBegan(const std::vector<Touch>& touches);
    void sendTouchesMoved(const std::vector<Touch>& touches);
    void sendTouchesEnded(const std::vector<Touch>& touches);
    void sendTouchesCancelled(const std::vector<Touch>& touches);
    std::shared_ptr<View> touchedView() const { return touchedView_.lock(); }

    // Held weakly: null once the view is gone or has left the window.
    View* firstResponder() const;
    // Used by View's becomeFirstResponder/resignFirstResponder.
    void setFirstResponder(View* responder);

    // Keyboard geometry in window coordinates, along the window's bottom
    // edge and as wide as the window: the custom input view's frame height,
    // or the system keyboard's height from the screen profile plus the
    // bottom safe-area inset.
    Rect keyboardFrameFor(const View& responder) const;

    // Lays out the whole tree and draws it.
    ImageRef snapshot(double scale = 0);

private:
    std::weak_ptr<View> touchedView_;
    bool touchActive_ = false; // between Began and Ended/Cancelled
    View* firstResponder_ = nullptr;
    std::weak_ptr<View> firstResponderWeak_;
};

} // namespace platform

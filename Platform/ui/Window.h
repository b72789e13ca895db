#pragma once

#include "View.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class GestureRecognizerRouter;

// Notifications a text input posts when it becomes or stops being first
// responder. User info: "frameBegin" and "frameEnd" as {"x","y","width",
// "height"} in window coordinates, "duration" in seconds, "curve" 7.
inline constexpr const char* kKeyboardWillShowNotification = "KeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "KeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "KeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "KeyboardDidHideNotification";
inline constexpr const char* kKeyboardWillChangeFrameNotification = "KeyboardWillChangeFrameNotification";
// The window has come to the front again (the person switched back to it).
inline constexpr const char* kWindowDidBecomeKeyNotification = "WindowDidBecomeKeyNotification";

// The root of a view tree on the screen. It delivers touches through
// hit-testing, keeps the first responder, and renders itself. (Screen
// controllers and the desktop window build on it.)
class ViewController;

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

    // ---- frames drawn where something changed
    // Draws a frame into `canvas` (the window's size at any scale, its
    // transform the identity). When the canvas holds the last frame this
    // window drew, only what changed since is cleared and drawn again,
    // clipped to it: views report their changes (setNeedsDisplay, frame,
    // bounds, transform, alpha, hidden and the other appearance, subviews
    // added, removed or reordered, animations in flight), each as where it
    // was drawn and where it is now. Otherwise (another canvas, a new
    // size, setNeedsFullRedraw) all of it is drawn. A view that only
    // scrolled by whole pixels of the canvas, opaque and clipping (a list
    // under a finger), has what it showed moved on the canvas instead, and
    // only the strip the move uncovers is drawn, with what changed in it
    // and what lies over it. The pixels are those of a frame drawn whole.
    // Returns the rectangles whose pixels changed, drawn or moved (window
    // coordinates on whole pixels of the canvas; they may overlap), none
    // when nothing changed.
    std::vector<Rect> renderFrame(Canvas& canvas);
    // Adds a rectangle (window coordinates) to the next frame's.
    void addDamage(const Rect& rect);
    void setNeedsFullRedraw() {
        fullRedraw_ = true;
        noteChange();
    }

    // ---- screen controllers
    // The controller whose view fills the window (held here). Setting one
    // takes the previous one's view out and puts the new one's view at the
    // back, with their appearance calls.
    void setRootViewController(std::shared_ptr<ViewController> controller);
    std::shared_ptr<ViewController> rootViewController() const { return rootViewController_; }
    // The top of the chain of controllers presented from the root one (the
    // root itself when it presents nothing), or null without a root.
    std::shared_ptr<ViewController> topViewController() const;
    // Shows the window and makes it the key window (the one alerts, sheets
    // and toasts appear in). There is one key window at a time.
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    // The key window, or null (none yet, or it is gone).
    static Window* keyWindow();

    // ---- the back key
    // The person asks to go back (Escape or Alt+Left on the desktop): the
    // front layer of the window gets it and nothing beneath it moves. The
    // layers are the window's subviews that are shown and take touches
    // (ViewController::isBackKeyLayer), front first, but for the custom
    // keyboard of the first responder and toasts. The front one is asked:
    // the listed alert, sheet, menu or progress indicator it stands for
    // (PresentationListItem::handleBack), the presented controller or the
    // root controller whose view it is (ViewController::handleBack), or
    // else the view (ViewController::handleBackOfLayer). Returns what the
    // front layer answers (false with none): whether it took the key.
    bool handleBack() override;

private:
    std::weak_ptr<View> touchedView_;
    bool touchActive_ = false; // between Began and Ended/Cancelled
    // Gesture recognisers of the touched view and its ancestors see the
    // touches first; fingers are told apart by Touch::id.
    std::shared_ptr<GestureRecognizerRouter> gestures_;
    View* firstResponder_ = nullptr;
    std::weak_ptr<View> firstResponderWeak_;
    std::shared_ptr<ViewController> rootViewController_;
    // Damage for the next frame (merged rectangles), and the canvas and
    // size of the last one.
    std::vector<Rect> damage_;
    bool fullRedraw_ = true;
    uint64_t frameCanvas_ = 0;
    Size frameSize_;
};

} // namespace platform

/*
 * Moves the keyboard between text inputs by placing or removing input views in the window and
 * posting frame notifications. A takeover runs in two steps: takeOver() resigns the old responder
 * and reports its keyboard frame, then show() uses that frame as the starting point. While the old
 * responder resigns, a file-wide flag tells hide() to stay quiet. No frames are stored here, so
 * callers must keep the returned frame and hand it back to hide() or inputViewChanged().
 */
#include "TextInputKeyboard.h"

#include "NotificationCenter.h"
#include "Screen.h"
#include "TextInput.h"
#include "Window.h"

#include <nlohmann/json.hpp>

namespace platform {

namespace {

constexpr double kKeyboardAnimationDuration = 0.25;
constexpr int kKeyboardAnimationCurve = 7;

// Set while one text input hands first responder to another.
bool handingOver = false;

nlohmann::json rectJson(const Rect& r) {
    return {{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}};
}

void post(const char* name, const Rect& begin, const Rect& end) {
    nlohmann::json info = {{"frameBegin", rectJson(begin)},
                           {"frameEnd", rectJson(end)},
                           {"duration", kKeyboardAnimationDuration},
                           {"curve", kKeyboardAnimationCurve}};
    NotificationCenter::defaultCenter().post(name, std::any(), info);
}

// The three posts follow one another at once. The duration is only data for listeners; DidShow
// does not wait for it.
void postShow(const Rect& begin, const Rect& end) {
    post(kKeyboardWillChangeFrameNotification, begin, end);
    post(kKeyboardWillShowNotification, begin, end);
    post(kKeyboardDidShowNotification, begin, end);
}

// A view that has since been moved to another parent is left where it is.
void takeDown(Window& window, const ViewRef& inputView) {
    if (inputView && inputView->superview().get() == &window) inputView->removeFromSuperview();
}

// Puts the responder's input view (if any) where the keyboard goes; returns
// the keyboard frame.
Rect putUp(Window& window, View& responder) {
    ViewRef inputView = responder.inputView();
    if (inputView && inputView->frame().height() <= 0) {
        // An input view nobody sized takes the system keyboard's place (a
        // phone keyboard's under a hardware keyboard).
        const ScreenProfile& screen = Screen::current();
        // A current screen with no keyboard height falls back to the height in a default
        // ScreenProfile.
        const double keyboard = screen.keyboardHeight > 0 ? screen.keyboardHeight : ScreenProfile{}.keyboardHeight;
        inputView->setFrame(Rect(0, 0, window.bounds().width(), keyboard + screen.safeAreaInsets.bottom));
    }
    // The window has the final say: its frame replaces the provisional one set above.
    Rect frame = window.keyboardFrameFor(responder);
    if (inputView) {
        inputView->setFrame(frame);
        // A view already in this window is only raised, which avoids detaching and adding it
        // again.
        if (inputView->superview().get() == &window) {
            window.bringSubviewToFront(inputView);
        } else {
            inputView->removeFromSuperview();
            window.addSubview(inputView);
        }
        inputView->layoutIfNeeded();
    }
    return frame;
}

} // namespace

Rect TextInputKeyboard::offscreen(const Window& window, Rect frame) {
    // Only y changes: in a window 800 high, a keyboard at y 500 with height 300 moves to y 800.
    return Rect(frame.x(), window.bounds().height(), frame.width(), frame.height());
}

bool TextInputKeyboard::takeOver(View& responder, std::optional<Rect>& keyboardFrame) {
    keyboardFrame.reset();
    Window* window = responder.window();
    if (!window) return true;
    View* current = window->firstResponder();
    if (!current || current == &responder) return true;
    // The frame must be read before resigning, while the old input still holds the keyboard.
    if (dynamic_cast<TextInput*>(current)) keyboardFrame = window->keyboardFrameFor(*current);
    // Saved and restored rather than cleared, so a takeover nested inside the resignation leaves
    // the outer one's flag intact.
    bool wasHandingOver = handingOver;
    handingOver = keyboardFrame.has_value();
    bool resigned = current->resignFirstResponder();
    handingOver = wasHandingOver;
    // After a refusal the old input keeps its keyboard, so no frame is handed on.
    if (!resigned) keyboardFrame.reset();
    return resigned;
}

Rect TextInputKeyboard::show(View& responder, std::optional<Rect> from) {
    Window* window = responder.window();
    if (!window) return {};
    Rect end = putUp(*window, responder);
    // Without a handed-over frame the keyboard rises from just below the window.
    postShow(from ? *from : offscreen(*window, end), end);
    return end;
}

void TextInputKeyboard::hide(Window& window, Rect shown, const ViewRef& inputView) {
    // The input view goes even during a handover; only the notifications are held back.
    takeDown(window, inputView);
    if (handingOver) return;
    Rect gone = offscreen(window, shown);
    post(kKeyboardWillChangeFrameNotification, shown, gone);
    post(kKeyboardWillHideNotification, shown, gone);
    post(kKeyboardDidHideNotification, shown, gone);
}

Rect TextInputKeyboard::inputViewChanged(View& responder, Rect from, const ViewRef& oldInputView) {
    Window* window = responder.window();
    if (!window) return {};
    // Comparing first keeps a view that is still in use from being removed and added again.
    if (oldInputView != responder.inputView()) takeDown(*window, oldInputView);
    Rect end = putUp(*window, responder);
    postShow(from, end);
    return end;
}

} // namespace platform

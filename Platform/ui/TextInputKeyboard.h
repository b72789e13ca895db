#pragma once

#include "View.h"

#include <optional>

namespace platform {

class Window;

// The keyboard side of a text input becoming and leaving first responder:
// it places a custom input view where the keyboard goes and posts the
// keyboard notifications of Window.h (WillChangeFrame, then WillShow or
// WillHide, then DidShow or DidHide). Frames are in window coordinates; a
// keyboard coming or going sits just below the window.
//
// When one text input takes over from another, the keyboard stays up: the
// old one posts nothing on leaving and the new one posts a show from the
// old keyboard frame to its own.
class TextInputKeyboard {
public:
    // Before `responder` takes first responder: resigns the window's current
    // first responder (if another view) without hiding the keyboard.
    // Returns false when that one refuses; `keyboardFrame` receives the
    // keyboard frame that was up, if the old one was a text input.
    static bool takeOver(View& responder, std::optional<Rect>& keyboardFrame);
    // After `responder` became first responder: puts its input view up and
    // posts the show. Returns the keyboard frame.
    static Rect show(View& responder, std::optional<Rect> from);
    // After `responder` left first responder, with the keyboard frame it
    // had and the input view it showed: takes the input view down and posts
    // the hide (unless another text input is taking over).
    static void hide(Window& window, Rect shown, const ViewRef& inputView);
    // While first responder, the input view changed from `oldInputView`
    // (null: the system keyboard or unchanged), whose keyboard frame was
    // `from`: takes the old one down, puts the new one up and posts the
    // show. Returns the new keyboard frame.
    static Rect inputViewChanged(View& responder, Rect from, const ViewRef& oldInputView);

    // The keyboard frame of a responder, moved below its window.
    static Rect offscreen(const Window& window, Rect frame);
};

} // namespace platform

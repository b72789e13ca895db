#include "Window.h"

#include "Screen.h"

namespace platform {

Window::Window(Rect frame) : View(frame.isEmpty() ? Screen::bounds() : frame) {}

Window::~Window() {
    // The subviews outlive the window only if someone else holds them; they
    // are then in no window.
    firstResponder_ = nullptr;
    firstResponderWeak_.reset();
    auto subs = subviews_;
    for (auto& sub : subs) {
        sub->superview_.reset();
        sub->superviewRaw_ = nullptr;
    }
    subviews_.clear();
    for (auto& sub : subs) sub->notifyMovedToWindow();
}

void Window::sendTouchesBegan(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    // A new sequence replaces one that never ended.
    std::shared_ptr<View> view = hitTest(touches.front().locationInWindow);
    touchedView_ = view;
    touchActive_ = bool(view);
    if (view) view->touchesBegan(touches);
}

void Window::sendTouchesMoved(const std::vector<Touch>& touches) {
    if (!touchActive_) return;
    if (auto view = touchedView_.lock()) view->touchesMoved(touches);
}

void Window::sendTouchesEnded(const std::vector<Touch>& touches) {
    if (!touchActive_) return;
    touchActive_ = false;
    if (auto view = touchedView_.lock()) view->touchesEnded(touches);
}

void Window::sendTouchesCancelled(const std::vector<Touch>& touches) {
    if (!touchActive_) return;
    touchActive_ = false;
    if (auto view = touchedView_.lock()) view->touchesCancelled(touches);
}

View* Window::firstResponder() const {
    if (!firstResponder_ || firstResponderWeak_.expired()) return nullptr;
    return firstResponder_;
}

void Window::setFirstResponder(View* responder) {
    firstResponder_ = responder;
    firstResponderWeak_ = responder ? responder->weak_from_this() : std::weak_ptr<View>();
}

Rect Window::keyboardFrameFor(const View& responder) const {
    const Size size = bounds().size;
    double height;
    if (auto input = responder.inputView()) {
        height = input->frame().height();
    } else {
        const ScreenProfile& screen = Screen::current();
        height = screen.keyboardHeight + screen.safeAreaInsets.bottom;
    }
    return Rect(0, size.height - height, size.width, height);
}

ImageRef Window::snapshot(double scale) {
    layoutIfNeeded();
    return renderToImage(scale);
}

} // namespace platform

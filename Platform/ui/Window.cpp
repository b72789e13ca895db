#include "Window.h"

#include "GestureRecognizerRouter.h"
#include "Screen.h"
#include "ViewController.h"

namespace platform {

Window::Window(Rect frame)
    : View(frame.isEmpty() ? Screen::bounds() : frame), gestures_(std::make_shared<GestureRecognizerRouter>()) {}

namespace {
Window* gKeyWindow = nullptr;
} // namespace

Window::~Window() {
    if (gKeyWindow == this) gKeyWindow = nullptr;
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
    // More fingers (new ids) join the sequence in progress; otherwise a new
    // sequence replaces one that never ended.
    if (!touchActive_ || !gestures_->joins(touches)) {
        std::shared_ptr<View> view = hitTest(touches.front().locationInWindow);
        touchedView_ = view;
        touchActive_ = bool(view);
        gestures_->beginSequence(view);
    }
    if (touchActive_) gestures_->deliver(GestureRecognizerRouter::kBegan, touches);
}

void Window::sendTouchesMoved(const std::vector<Touch>& touches) {
    if (!touchActive_) return;
    gestures_->deliver(GestureRecognizerRouter::kMoved, touches);
}

void Window::sendTouchesEnded(const std::vector<Touch>& touches) {
    if (!touchActive_) return;
    gestures_->deliver(GestureRecognizerRouter::kEnded, touches);
    touchActive_ = gestures_->hasTouchesDown();
}

void Window::sendTouchesCancelled(const std::vector<Touch>& touches) {
    if (!touchActive_) return;
    touchActive_ = false;
    gestures_->deliver(GestureRecognizerRouter::kCancelled, touches);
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

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == rootViewController_) return;
    std::shared_ptr<ViewController> old = std::move(rootViewController_);
    rootViewController_ = controller;
    if (old) {
        old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded() && old->view()->superview().get() == this) old->view()->removeFromSuperview();
        old->endAppearanceTransition();
    }
    if (controller) {
        std::shared_ptr<View> root = controller->view();
        root->setFrame(bounds());
        root->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
        controller->beginAppearanceTransition(true, false);
        insertSubview(root, 0);
        controller->endAppearanceTransition();
    }
}

std::shared_ptr<ViewController> Window::topViewController() const {
    return rootViewController_ ? rootViewController_->topPresentedViewController() : nullptr;
}

void Window::makeKeyAndVisible() {
    setHidden(false);
    gKeyWindow = this;
}

bool Window::isKeyWindow() const { return gKeyWindow == this; }

Window* Window::keyWindow() { return gKeyWindow; }

} // namespace platform

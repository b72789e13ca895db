/*
 * Puts a web page into the view tree by passing size, touches, focus, typing and wheel turns to a
 * WebEngine and painting the engine's latest snapshot. The engine reports a new snapshot through
 * an observer that asks for a redraw, and draw() then fetches the picture. Touches pass through a
 * small state machine that follows one finger at a time, so the page sees a single pointer.
 */
#include "WebView.h"

#include "Screen.h"

namespace platform {

WebView::WebView(Rect frame)
    : View(frame), pageScale_(Screen::scale()), engine_(std::make_unique<WebEngine>(frame.size, pageScale_)),
      self_(std::make_shared<WebView*>(this)) {
    setBackgroundColor(Color::whiteColor());
    // The observer holds a weak link instead of this, so a callback that outlives the view finds
    // nothing to lock and does nothing.
    std::weak_ptr<WebView*> link = self_;
    engine_->setSnapshotObserver([link] {
        if (auto view = link.lock()) (*view)->setNeedsDisplay();
    });
}

WebView::~WebView() {
    // The link expires before the engine is touched, so a snapshot reported during teardown cannot
    // reach a half-destroyed view.
    self_.reset();
    engine_->setSnapshotObserver(nullptr);
}

void WebView::setNavigationDelegate(std::weak_ptr<WebEngineDelegate> delegate) {
    engine_->setDelegate(std::move(delegate));
}

void WebView::setPageScale(double scale) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // scales.
    if (!(scale > 0)) return;
    pageScale_ = scale;
    engine_->setViewportSize(bounds().size, pageScale_);
}

void WebView::boundsSizeDidChange(Size oldSize) {
    View::boundsSizeDidChange(oldSize);
    engine_->setViewportSize(bounds().size, pageScale_);
}

void WebView::draw(Canvas& canvas, const Rect& bounds) {
    // The picture is drawn at its own size from the top-left corner: right
    // after a resize it may still be the old size for a moment.
    if (ImageRef picture = engine_->snapshot()) {
        canvas.drawImage(*picture, Rect(bounds.origin, picture->size()));
    }
    View::draw(canvas, bounds);
}

const Touch* WebView::trackedTouch(const std::vector<Touch>& touches) const {
    for (const auto& touch : touches) {
        if (touch.id == trackedTouchId_) return &touch;
    }
    return nullptr;
}

void WebView::touchesBegan(const std::vector<Touch>& touches) {
    // While one finger is followed, later fingers are ignored, so the page never gets a second
    // press before the first release.
    if (tracking_ || touches.empty()) return;
    becomeFirstResponder();
    tracking_ = true;
    trackedTouchId_ = touches.front().id;
    engine_->pointerPress(touches.front().locationIn(*this));
}

void WebView::touchesMoved(const std::vector<Touch>& touches) {
    if (!tracking_) return;
    if (const Touch* touch = trackedTouch(touches)) engine_->pointerMove(touch->locationIn(*this));
}

void WebView::touchesEnded(const std::vector<Touch>& touches) {
    if (!tracking_) return;
    // Another finger lifting leaves the tracking as it is; only the followed one ends the press.
    if (const Touch* touch = trackedTouch(touches)) {
        tracking_ = false;
        engine_->pointerRelease(touch->locationIn(*this));
    }
}

void WebView::touchesCancelled(const std::vector<Touch>& touches) {
    if (!tracking_ || !trackedTouch(touches)) return;
    tracking_ = false;
    // Let go off the page: whatever the finger was on is not clicked.
    engine_->pointerRelease(Point{-1, -1});
}

bool WebView::becomeFirstResponder() {
    if (!View::becomeFirstResponder()) return false;
    // The page gets the focus only once the view has really become first responder, which keeps
    // the two in step.
    engine_->setFocused(true);
    return true;
}

bool WebView::resignFirstResponder() {
    const bool resigned = View::resignFirstResponder();
    if (resigned) engine_->setFocused(false);
    return resigned;
}

void WebView::insertText(const std::string& text) { engine_->insertText(text); }

void WebView::deleteBackward() { engine_->pressKey(WebEngine::Key::Backspace); }

void WebView::returnKeyPressed() { engine_->pressKey(WebEngine::Key::Return); }

void WebView::deleteForward() { engine_->pressKey(WebEngine::Key::Delete); }

void WebView::moveCursor(TextMovement movement, bool) {
    switch (movement) {
    case TextMovement::Left: engine_->pressKey(WebEngine::Key::Left); break;
    case TextMovement::Right: engine_->pressKey(WebEngine::Key::Right); break;
    case TextMovement::Up: engine_->pressKey(WebEngine::Key::Up); break;
    case TextMovement::Down: engine_->pressKey(WebEngine::Key::Down); break;
    default: break;
    }
}

void WebView::scrollWheel(Point location, double dx, double dy) { engine_->scrollWheel(location, dx, dy); }

} // namespace platform

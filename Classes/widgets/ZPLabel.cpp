/*
 * Turns touches into a press that dims the label and a tap that is sent on; with no selector set,
 * each handler passes its touches to Label instead.
 */
#include "ZPLabel.h"

ZPLabel::ZPLabel(platform::Rect frame) : Label(frame) {}

ZPLabel::~ZPLabel() = default;

void ZPLabel::setDidTouch(ZPSelector<ZPLabel> didTouch) {
    didTouch_ = std::move(didTouch);
    setUserInteractionEnabled(true);
}

void ZPLabel::touchesBegan(const std::vector<platform::Touch>& touches) {
    if (!didTouch_) {
        Label::touchesBegan(touches);
        return;
    }
    // Stored only for the first touch of a press: a second one would store the dimmed 0.5, and
    // unpress() would then leave the label dim.
    if (!alphaBeforePress_) alphaBeforePress_ = alpha();
    setAlpha(kPressedAlpha);
}

void ZPLabel::touchesEnded(const std::vector<platform::Touch>& touches) {
    if (!didTouch_) {
        Label::touchesEnded(touches);
        return;
    }
    unpress();
    if (touches.empty() || !pointInside(touches.front().locationIn(*this))) return;
    const double now = platform::RunLoop::main().clock().monotonicNow();
    // An ignored touch does not extend the wait: after one accepted at 10.0, a touch at 10.6 is
    // dropped and one at 11.0 passes.
    if (lastAccepted_ && now - *lastAccepted_ < kTouchInterval) return;
    lastAccepted_ = now;
    if (didTouch_.answers()) didTouch_.performOnMainThread(std::static_pointer_cast<ZPLabel>(shared_from_this()));
}

void ZPLabel::touchesCancelled(const std::vector<platform::Touch>& touches) {
    if (!didTouch_) {
        Label::touchesCancelled(touches);
        return;
    }
    unpress();
}

void ZPLabel::unpress() {
    if (!alphaBeforePress_) return;
    setAlpha(*alphaBeforePress_);
    alphaBeforePress_.reset();
}

/*
 * Keeps the logical state, on_, apart from position_, where the thumb is drawn: the first changes
 * at once, the second may catch up over time. setOn() either sets position_ directly or starts a
 * timer whose step() eases it to the target and then drops the timer. The fill, outline and thumb
 * all follow position_, so they change together.
 */
#include "Switch.h"

#include <algorithm>

namespace platform {

namespace {

Color mix(Color a, Color b, double t) {
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t,
            a.alpha + (b.alpha - a.alpha) * t};
}

} // namespace

Switch::Switch(Rect frame) : Control(frame) {
    if (frame.size.isEmpty()) setFrame(Rect(frame.origin, Size{kWidth, kHeight}));
}

Switch::~Switch() = default;

void Switch::setOn(bool on, bool animated) {
    double target = on ? 1 : 0;
    on_ = on;
    if (!animated || !window()) {
        // Drops a slide in progress, which would otherwise go on moving position_.
        animation_.reset();
        position_ = target;
        setNeedsDisplay();
        return;
    }
    if (position_ == target && !animation_) return;
    // Starting from the current position lets a flip in mid-slide turn back without a jump; a
    // running timer is kept and only its start is renewed.
    animationFrom_ = position_;
    animationStart_ = RunLoop::main().clock().monotonicNow();
    if (!animation_) animation_ = RunLoop::main().scheduleTimer(1.0 / 60, true, [this] { step(); });
}

void Switch::step() {
    double t = (RunLoop::main().clock().monotonicNow() - animationStart_) / kAnimationDuration;
    double target = on_ ? 1 : 0;
    if (t >= 1) {
        position_ = target;
        animation_.reset();
    } else {
        // Fast at first, then slowing: at half the time the thumb is 1 - 0.5 * 0.5 = 0.75 of the
        // way.
        double eased = 1 - (1 - t) * (1 - t);
        position_ = animationFrom_ + (target - animationFrom_) * eased;
    }
    setNeedsDisplay();
}

void Switch::setOnTintColor(Color c) {
    onTint_ = c;
    setNeedsDisplay();
}

void Switch::setTintColor(Color c) {
    tint_ = c;
    setNeedsDisplay();
}

void Switch::setThumbTintColor(Color c) {
    thumbTint_ = c;
    setNeedsDisplay();
}

Size Switch::sizeThatFits(Size) const { return {kWidth, kHeight}; }

Rect Switch::thumbRect() const {
    Rect b = bounds();
    double d = std::max(0.0, b.height() - 4);
    // At 51 x 31 the thumb is 27 wide and travels 20, so its left edge goes from 2 to 22.
    double travel = std::max(0.0, b.width() - 4 - d);
    return Rect(b.minX() + 2 + travel * position_, b.minY() + 2, d, d);
}

void Switch::endTracking(Point, bool inside) {
    if (!inside) return;
    // on_ has changed before the actions go out, so a handler reads the new state while the thumb
    // still slides.
    setOn(!on_, true);
    sendActions(ControlEvent::ValueChanged);
}

void Switch::draw(Canvas& canvas, const Rect& bounds) {
    double radius = bounds.height() / 2;
    Color off = Color::white(1.0, 1.0);
    canvas.fillRoundedRect(bounds, radius, mix(off, onTint_, position_));
    if (position_ < 1) canvas.strokeRoundedRect(bounds.inset(0.75, 0.75), radius - 0.75, tint_.withAlpha(tint_.alpha * (1 - position_)), 1.5);
    Rect thumb = thumbRect();
    canvas.beginShadow(Color::blackColor().withAlpha(0.25), Point{0, 1}, 2);
    canvas.fillEllipse(thumb, isEnabled() ? thumbTint_ : thumbTint_.withAlpha(0.6));
    canvas.endShadow();
}

} // namespace platform

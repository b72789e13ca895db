/*
 * Draws a wheel of spokes whose fading tail follows a phase counter. startAnimating shows the view
 * and schedules a repeating timer that advances the phase and asks for a redraw, and draw turns
 * the phase into an alpha for each spoke. The timer token also serves as the animating flag, so
 * stopping means resetting it; the phase is kept for the next start.
 */
#include "ActivityIndicatorView.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

Color colorForStyle(ActivityIndicatorViewStyle style) {
    return style == ActivityIndicatorViewStyle::Gray ? Color::grayColor() : Color::whiteColor();
}

double sideForStyle(ActivityIndicatorViewStyle style) { return style == ActivityIndicatorViewStyle::WhiteLarge ? 37 : 20; }

} // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style, Rect frame)
    : View(frame), style_(style), color_(colorForStyle(style)) {
    // An empty frame keeps its origin and takes the style's natural size.
    if (frame.size.isEmpty()) setFrame(Rect(frame.origin, Size{sideForStyle(style), sideForStyle(style)}));
    setUserInteractionEnabled(false);
    setHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView() = default;

// Replaces a colour given earlier through setColor; the frame keeps its size.
void ActivityIndicatorView::setStyle(ActivityIndicatorViewStyle style) {
    style_ = style;
    color_ = colorForStyle(style);
    setNeedsDisplay();
}

void ActivityIndicatorView::setColor(Color c) {
    color_ = c;
    setNeedsDisplay();
}

void ActivityIndicatorView::startAnimating() {
    if (isAnimating()) return;
    setHidden(false);
    timer_ = RunLoop::main().scheduleTimer(kStepInterval, true, [this] {
        phase_ = (phase_ + 1) % kSpokes;
        setNeedsDisplay();
    });
}

void ActivityIndicatorView::stopAnimating() {
    timer_.reset();
    if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool h) {
    hidesWhenStopped_ = h;
    // While the wheel turns only the flag changes, and stopAnimating applies it.
    if (!isAnimating()) setHidden(h);
}

Size ActivityIndicatorView::sizeThatFits(Size) const { return intrinsicContentSize(); }

Size ActivityIndicatorView::intrinsicContentSize() const {
    double side = sideForStyle(style_);
    return {side, side};
}

void ActivityIndicatorView::draw(Canvas& canvas, const Rect& bounds) {
    double radius = std::min(bounds.width(), bounds.height()) / 2;
    if (radius <= 0) return;
    Point c = bounds.center();
    // A 20 x 20 wheel has radius 10, so spokes start 4.5 from the centre and are 1.8 wide; the
    // floor of 1.5 applies to radii below about 8.3.
    double inner = radius * 0.45, width = std::max(1.5, radius * 0.18);
    canvas.setLineWidth(width);
    for (int i = 0; i < kSpokes; ++i) {
        // Spokes behind the darkest one fade out.
        int behind = (phase_ - i + kSpokes) % kSpokes;
        // At phase 0, spoke 0 has alpha 1, spoke 11 is one behind with about 0.93, and spoke 1 is
        // eleven behind with 0.2.
        double alpha = std::max(0.2, 1.0 - behind * (0.8 / (kSpokes - 1)));
        // The quarter turn taken off puts spoke 0 at the top.
        double angle = 2 * M_PI * i / kSpokes - M_PI / 2;
        double dx = std::cos(angle), dy = std::sin(angle);
        canvas.beginPath();
        canvas.moveTo(Point{c.x + dx * inner, c.y + dy * inner});
        canvas.lineTo(Point{c.x + dx * (radius - width / 2), c.y + dy * (radius - width / 2)});
        canvas.setStrokeColor(color_.withAlpha(color_.alpha * alpha));
        canvas.strokePath();
    }
}

} // namespace platform

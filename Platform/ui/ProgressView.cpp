/*
 * Paints a progress fraction as a rounded fill over a track. The setters store a value and ask for
 * a redraw; draw() then takes the filled part from progressRect(), while visibleText() gives the
 * same fraction as text.
 */
#include "ProgressView.h"

#include <algorithm>
#include <cmath>

namespace platform {

ProgressView::ProgressView(Rect frame) : View(frame) {
    if (frame.size.height <= 0) setFrame(Rect(frame.origin, Size{frame.size.width, 2}));
    setUserInteractionEnabled(false);
}

ProgressView::~ProgressView() = default;

void ProgressView::setProgress(double progress, bool) {
    // NaN is caught first, since std::clamp would let it through and it would reach the fill's
    // width.
    progress_ = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
    setNeedsDisplay();
}

void ProgressView::setProgressTintColor(Color c) {
    progressTint_ = c;
    setNeedsDisplay();
}

void ProgressView::setTrackTintColor(Color c) {
    trackTint_ = c;
    setNeedsDisplay();
}

Rect ProgressView::progressRect() const {
    Rect b = bounds();
    return Rect(b.minX(), b.minY(), b.width() * progress_, b.height());
}

Size ProgressView::sizeThatFits(Size size) const { return {size.width, 2}; }

void ProgressView::draw(Canvas& canvas, const Rect& bounds) {
    double r = bounds.height() / 2;
    canvas.fillRoundedRect(bounds, r, trackTint_);
    Rect filled = progressRect();
    // At zero only the track is painted.
    if (filled.width() > 0) canvas.fillRoundedRect(filled, r, progressTint_);
}

std::string ProgressView::visibleText() const {
    return std::to_string(static_cast<int>(std::lround(progress_ * 100))) + "%";
}

} // namespace platform

/*
 * Keeps a fraction between 0 and 1 and paints it as a filled slice of a circle.
 */
#include "QVProgress.h"

#include <algorithm>
#include <cmath>
#include <numbers>

QVProgress::QVProgress(platform::Rect frame) : View(frame) {}

QVProgress::~QVProgress() = default;

void QVProgress::setProgress(double progress) {
    // NaN is replaced first because its comparisons are false and std::clamp would let it through.
    progress_ = std::clamp(std::isnan(progress) ? 0.0 : progress, 0.0, 1.0);
    setNeedsDisplay();
}

void QVProgress::draw(platform::Canvas& canvas, const platform::Rect& bounds) {
    View::draw(canvas, bounds);
    if (progress_ <= 0) return;
    const platform::Point centre{kRadius, kRadius};
    // Angle 0 points to 3 o'clock, so a quarter turn back starts at the top; a progress of 0.25
    // ends at angle 0.
    const double start = -std::numbers::pi / 2;
    canvas.setFillColor(platform::Color::darkGrayColor());
    canvas.beginPath();
    canvas.moveTo(centre);
    canvas.arc(centre, kRadius, start, start + 2 * std::numbers::pi * progress_);
    canvas.closePath();
    canvas.fillPath();
}

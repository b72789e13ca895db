/*
 * Maps a value to a thumb position and back: thumbRect() goes from value to x and valueForX() from
 * x to value, both along trackRect(). beginTracking() records the grip and the starting value,
 * dragTo() passes each move through setValue(), and endTracking() or cancelTracking() finishes the
 * drag. The setters send nothing; events come from tracking alone.
 */
#include "Slider.h"

#include <algorithm>

namespace platform {

Slider::Slider(Rect frame) : Control(frame) {}

Slider::~Slider() = default;

void Slider::setValue(double value, bool) {
    double v = std::clamp(value, min_, std::max(min_, max_));
    if (v == value_) return;
    value_ = v;
    setNeedsDisplay();
}

void Slider::setMinimumValue(double v) {
    min_ = v;
    // The bound set last wins: a minimum of 5 on a range of 0 to 1 gives 5 to 5, and the value is
    // pulled to 5.
    if (max_ < min_) max_ = min_;
    setValue(value_);
    // The thumb stands elsewhere on the track even when the value stays.
    setNeedsDisplay();
}

void Slider::setMaximumValue(double v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    setValue(value_);
    setNeedsDisplay();
}

void Slider::setMinimumTrackTintColor(Color c) {
    minTint_ = c;
    setNeedsDisplay();
}

void Slider::setMaximumTrackTintColor(Color c) {
    maxTint_ = c;
    setNeedsDisplay();
}

void Slider::setThumbTintColor(Color c) {
    thumbTint_ = c;
    setNeedsDisplay();
}

Rect Slider::trackRect() const {
    Rect b = bounds();
    // The track ends half a thumb in from each edge, so the knob stays inside the bounds: a width
    // of 128 gives a track from 14 to 114.
    double r = kThumbDiameter / 2;
    return Rect(b.minX() + r, b.midY() - kTrackHeight / 2, std::max(0.0, b.width() - kThumbDiameter), kTrackHeight);
}

Rect Slider::thumbRect() const {
    Rect track = trackRect();
    // An empty range puts the thumb at the left end instead of dividing by zero.
    double fraction = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
    double cx = track.minX() + track.width() * fraction;
    return Rect(cx - kThumbDiameter / 2, bounds().midY() - kThumbDiameter / 2, kThumbDiameter, kThumbDiameter);
}

double Slider::valueForX(double x) const {
    Rect track = trackRect();
    if (track.width() <= 0) return min_;
    double fraction = std::clamp((x - track.minX()) / track.width(), 0.0, 1.0);
    return min_ + (max_ - min_) * fraction;
}

Size Slider::sizeThatFits(Size size) const { return {size.width > 0 ? size.width : 120, kThumbDiameter + 6}; }

bool Slider::beginTracking(Point location) {
    // A little room around the thumb: a finger is bigger than the knob.
    Rect grab = thumbRect().inset(-10, -10);
    if (!grab.contains(location)) return false;
    // Keeps the thumb from jumping to the touch: centred at 64 and gripped at 70 the offset is 6,
    // so a touch moved to 80 puts the centre at 74.
    grabOffset_ = location.x - thumbRect().midX();
    valueAtStart_ = value_;
    return true;
}

void Slider::dragTo(Point location) {
    double before = value_;
    setValue(valueForX(location.x - grabOffset_));
    // The value is compared after clamping, so dragging on past an end sends nothing.
    if (continuous_ && value_ != before) sendActions(ControlEvent::ValueChanged);
}

void Slider::continueTracking(Point location) { dragTo(location); }

void Slider::endTracking(Point location, bool) {
    dragTo(location);
    if (!continuous_ && value_ != valueAtStart_) sendActions(ControlEvent::ValueChanged);
}

void Slider::cancelTracking() {
    // A non-continuous slider has reported nothing yet, so the drag is undone; a continuous one
    // has already sent its changes and keeps the value.
    if (!continuous_) setValue(valueAtStart_);
}

void Slider::draw(Canvas& canvas, const Rect&) {
    Rect track = trackRect();
    Rect thumb = thumbRect();
    double r = kTrackHeight / 2;
    canvas.fillRoundedRect(track, r, maxTint_);
    Rect filled(track.minX(), track.minY(), thumb.midX() - track.minX(), track.height());
    if (filled.width() > 0) canvas.fillRoundedRect(filled, r, isEnabled() ? minTint_ : minTint_.withAlpha(0.5));
    canvas.beginShadow(Color::blackColor().withAlpha(0.25), Point{0, 1}, 3);
    canvas.fillEllipse(thumb, thumbTint_);
    canvas.endShadow();
    canvas.strokeRoundedRect(thumb.inset(0.25, 0.25), thumb.width() / 2, Color::blackColor().withAlpha(0.06), 0.5);
}

} // namespace platform

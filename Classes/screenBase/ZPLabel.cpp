/*
 * A label that turns into a button once it is given a selector. Until then the touch handlers hand
 * their touches to Label; afterwards a press dims it, and a release undims it, passes the guard
 * and the outside test, and only then sends the selector on the main thread. Separately, drawing
 * lets Label paint the text first and then strokes a line along the bottom of the rectangle the
 * text takes up.
 */
#include "ZPLabel.h"

#include "Canvas.h"

#include <utility>

ZPLabel::ZPLabel(platform::Rect frame) : Label(frame) {}

ZPLabel::~ZPLabel() = default;

void ZPLabel::setDidTouch(ZPSelector<ZPLabel> didTouch) {
    if (!didTouch) return;
    didTouch_ = std::move(didTouch);
    qv_changeAlpha = true;
    setUserInteractionEnabled(true);
}

void ZPLabel::setQv_line(int32_t width) {
    if (width == line_) return;
    line_ = width;
    setNeedsDisplay();
}

void ZPLabel::touchesBegan(const std::vector<platform::Touch>& touches) {
    if (!didTouch_) {
        Label::touchesBegan(touches);
        return;
    }
    if (qv_changeAlpha) dimmer_.press(*this);
}

void ZPLabel::touchesEnded(const std::vector<platform::Touch>& touches) {
    if (!didTouch_) {
        Label::touchesEnded(touches);
        return;
    }
    // Comes before both early returns and does not look at qv_changeAlpha, so the dimmer is also
    // released when nothing is sent or when dimming was turned off in mid-press.
    dimmer_.release(*this);
    if (!guard_.engage()) return;
    if (ZPAnyTouchOutside(touches, *this)) return;
    if (didTouch_.answers()) didTouch_.performOnMainThread(std::static_pointer_cast<ZPLabel>(shared_from_this()));
}

void ZPLabel::touchesCancelled(const std::vector<platform::Touch>& touches) {
    if (!didTouch_) {
        Label::touchesCancelled(touches);
        return;
    }
    dimmer_.release(*this);
}

std::optional<std::pair<platform::Point, platform::Point>> ZPLabel::underlineSegment() const {
    if (line_ < 1 || text().empty()) return std::nullopt;
    // The text as it is drawn: placed by the alignment, centred vertically,
    // within the line limit.
    const platform::Rect shown = textRectForBounds(bounds());
    if (shown.width() <= 0) return std::nullopt;
    return std::pair{platform::Point{shown.minX(), shown.maxY()}, platform::Point{shown.maxX(), shown.maxY()}};
}

void ZPLabel::draw(platform::Canvas& canvas, const platform::Rect& bounds) {
    Label::draw(canvas, bounds);
    const auto segment = underlineSegment();
    if (!segment) return;
    canvas.save();
    canvas.beginPath();
    canvas.moveTo(segment->first);
    canvas.lineTo(segment->second);
    canvas.setStrokeColor(textColor());
    canvas.setLineWidth(line_);
    canvas.strokePath();
    canvas.restore();
}

/*
 * Keeps a list of titles and a selected index and works out the rest from them. Drawing and hit
 * testing both go through segmentRect(), so a tap lands on the segment that is seen there. The
 * methods that add or remove titles shift or clear the selection, so selected_ is either
 * kNoSegment or a valid index. The setters send no event; only a touch lifted in endTracking()
 * does.
 */
#include "SegmentedControl.h"

#include "TextLayout.h"

#include <algorithm>
#include <cmath>

namespace platform {

SegmentedControl::SegmentedControl(std::vector<std::string> titles, Rect frame)
    : Control(frame), titles_(std::move(titles)) {}

SegmentedControl::~SegmentedControl() = default;

std::string SegmentedControl::titleForSegment(int index) const {
    if (index < 0 || index >= numberOfSegments()) return {};
    return titles_[static_cast<size_t>(index)];
}

void SegmentedControl::setTitle(std::string title, int index) {
    if (index < 0 || index >= numberOfSegments()) return;
    titles_[static_cast<size_t>(index)] = std::move(title);
    setNeedsDisplay();
}

void SegmentedControl::insertSegment(std::string title, int index) {
    index = std::clamp(index, 0, numberOfSegments());
    titles_.insert(titles_.begin() + index, std::move(title));
    // With B selected in A, B, C (index 1), inserting at 1 pushes B to 2 and the selection
    // follows; inserting at 2 leaves it at 1.
    if (selected_ != kNoSegment && selected_ >= index) ++selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeSegment(int index) {
    if (index < 0 || index >= numberOfSegments()) return;
    titles_.erase(titles_.begin() + index);
    // Removing the selected segment selects none rather than a neighbour; removing one before it
    // moves the index down by one.
    if (selected_ == index) selected_ = kNoSegment;
    else if (selected_ > index) --selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments() {
    titles_.clear();
    selected_ = kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    selected_ = index >= 0 && index < numberOfSegments() ? index : kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setTintColor(Color c) {
    tint_ = c;
    setNeedsDisplay();
}

void SegmentedControl::setFont(Font f) {
    font_ = std::move(f);
    setNeedsDisplay();
}

Rect SegmentedControl::segmentRect(int index) const {
    int n = numberOfSegments();
    // This also catches a control without segments, so the division by n below never sees 0.
    if (index < 0 || index >= n) return {};
    Rect b = bounds();
    double w = b.width() / n;
    return Rect(b.minX() + w * index, b.minY(), w, b.height());
}

int SegmentedControl::segmentAt(Point p) const {
    for (int i = 0; i < numberOfSegments(); ++i)
        if (segmentRect(i).contains(p)) return i;
    return kNoSegment;
}

Size SegmentedControl::sizeThatFits(Size) const {
    double widest = 0;
    for (const auto& t : titles_) widest = std::max(widest, TextLayout::measure(t, font_, 0, 1).width);
    // The widest title sets the width for all: 40 points and three segments give (40 + 24) * 3 =
    // 192. Without titles, room for one segment is still reckoned.
    return {std::ceil((widest + 24) * std::max(1, numberOfSegments())), 32};
}

void SegmentedControl::endTracking(Point location, bool inside) {
    if (!inside) return;
    int index = segmentAt(location);
    if (index == kNoSegment) return;
    if (momentary_) {
        // Stored before the send, so that a handler can ask which segment was tapped; selected_ is
        // left alone.
        lastTapped_ = index;
        sendActions(ControlEvent::ValueChanged);
        return;
    }
    if (index == selected_) return;
    selected_ = index;
    setNeedsDisplay();
    sendActions(ControlEvent::ValueChanged);
}

std::string SegmentedControl::visibleText() const {
    std::string out;
    for (size_t i = 0; i < titles_.size(); ++i) {
        if (i) out += " | ";
        out += titles_[i];
    }
    return out;
}

void SegmentedControl::draw(Canvas& canvas, const Rect& bounds) {
    Color tint = isEnabled() ? tint_ : tint_.withAlpha(0.4);
    const double radius = 5;
    canvas.save();
    // The clip rounds the outer corners of a selected first or last segment. It is lifted before
    // the outline is stroked.
    canvas.clipToRoundedRect(bounds, radius);
    for (int i = 0; i < numberOfSegments(); ++i) {
        Rect r = segmentRect(i);
        bool on = i == selected_ && !momentary_;
        if (on) canvas.fillRect(r, tint);
        TextLayout::Options options;
        options.font = font_;
        options.color = on ? Color::whiteColor() : tint;
        // Leaves 4 points free on each side, matching the offset in drawText() below; the floor of
        // 1 keeps the width positive in very narrow segments.
        options.maxWidth = std::max(1.0, r.width() - 8);
        options.maxLines = 1;
        options.alignment = TextAlignment::Center;
        options.lineBreakMode = LineBreakMode::TruncateTail;
        TextLayout layout(titles_[static_cast<size_t>(i)], options);
        Size s = layout.size();
        canvas.drawText(layout, Point{r.minX() + 4, r.midY() - s.height / 2});
        // The divider straddles the boundary, half a point on either side; the first segment has
        // none.
        if (i > 0) canvas.fillRect(Rect(r.minX() - 0.5, r.minY(), 1, r.height()), tint);
    }
    canvas.restore();
    canvas.strokeRoundedRect(bounds.inset(0.5, 0.5), radius, tint, 1);
}

} // namespace platform

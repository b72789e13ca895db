/*
 * Places and draws a speech bubble whose arrow tip lands on a given point. make() builds the
 * bubble and its content view, and place() derives the frame, the body rectangle and the tip from
 * the point, the body size, the direction and the corner radius; draw() then paints from those
 * stored values. showInView() and dismiss() fade the bubble, with showing_ telling a running
 * fade-out whether it may still remove the view.
 */
#include "PopoverView.h"

#include "Canvas.h"

#include <algorithm>

namespace platform {

namespace {

// The order follows the clockwise numbering of PopoverArrowDirection, three numbers to an edge;
// popoverEdgeOf() casts to it by value, so the two must change together.
enum class PopoverEdge { Top, Right, Bottom, Left };

// Right is 5, and (5 - 1) / 3 = 1 gives the Right edge. None would come out as Top, because -1 / 3
// is 0 in integer division, so callers test for None first.
PopoverEdge popoverEdgeOf(PopoverArrowDirection direction) {
    return static_cast<PopoverEdge>((static_cast<int>(direction) - 1) / 3);
}

// Where along its edge (from the edge's left or top end) the arrow's middle
// stands, kept clear of the rounded corners.
double popoverArrowOffset(PopoverArrowDirection direction, double length, double radius) {
    const int place = (static_cast<int>(direction) - 1) % 3; // clockwise: start, middle, end
    const PopoverEdge edge = popoverEdgeOf(direction);
    // The bottom and left edges run backwards when going clockwise.
    const bool backwards = edge == PopoverEdge::Bottom || edge == PopoverEdge::Left;
    double offset = length / 2;
    if (place != 1) {
        // DownRight is 7: place 0 on the Bottom edge, which runs backwards, so nearStart is false.
        // On a body 200 wide the offset is 200 - 20 = 180, near the right end.
        const bool nearStart = (place == 0) != backwards;
        offset = nearStart ? PopoverView::kArrowCornerDistance : length - PopoverView::kArrowCornerDistance;
    }
    // The arrow's base must stay on the straight part of the edge: with radius 4 its middle keeps
    // 8 + 4 = 12 from either end.
    const double low = PopoverView::kArrowWidth / 2 + radius;
    const double high = length - PopoverView::kArrowWidth / 2 - radius;
    // An edge too short for both limits (under 24 with radius 4) gets its arrow in the middle.
    // std::clamp also requires low <= high.
    if (low > high) return length / 2;
    return std::clamp(offset, low, high);
}

} // namespace

// The constructor passes its direction through here as well, so direction_ holds a listed value
// and popoverEdgeOf() yields one of the four edges.
PopoverArrowDirection PopoverView::arrowDirectionFromNumber(int number) {
    if (number < static_cast<int>(PopoverArrowDirection::None) ||
        number > static_cast<int>(PopoverArrowDirection::LeftUp))
        return PopoverArrowDirection::None;
    return static_cast<PopoverArrowDirection>(number);
}

std::shared_ptr<PopoverView> PopoverView::make(Point point, double width, double height,
                                               PopoverArrowDirection direction) {
    // Negative sizes become 0; draw() then paints no bubble.
    auto bubble = std::make_shared<PopoverView>(point, Size{std::max(0.0, width), std::max(0.0, height)}, direction);
    bubble->content_ = std::make_shared<View>(bubble->body_);
    bubble->content_->setClipsToBounds(true);
    bubble->content_->setCornerRadius(bubble->bubbleCornerRadius_);
    bubble->addSubview(bubble->content_);
    return bubble;
}

std::shared_ptr<PopoverView> PopoverView::make(Point point, double width, double height, int direction) {
    return make(point, width, height, arrowDirectionFromNumber(direction));
}

PopoverView::PopoverView(Point point, Size bodySize, PopoverArrowDirection direction)
    : point_(point), bodySize_(bodySize), direction_(arrowDirectionFromNumber(static_cast<int>(direction))) {
    // content_ is still null at this point, which is why place() tests it; make() creates the
    // content view afterwards from the finished body_.
    place();
}

PopoverView::~PopoverView() = default;

// Chooses the frame so that its origin plus tip_ equals point_. With Up, a 200 x 100 body and the
// point (300, 50), the arrow stands at 100: the frame is (200, 50, 200, 108), the body starts at y
// 8 and the tip is (100, 0).
void PopoverView::place() {
    const double w = bodySize_.width;
    const double h = bodySize_.height;
    const double arrow = kArrowLength;
    Rect frame(point_.x, point_.y, w, h);
    body_ = Rect(0, 0, w, h);
    tip_ = Point{0, 0};
    if (direction_ != PopoverArrowDirection::None) {
        const PopoverEdge edge = popoverEdgeOf(direction_);
        const bool horizontal = edge == PopoverEdge::Top || edge == PopoverEdge::Bottom;
        const double along = popoverArrowOffset(direction_, horizontal ? w : h, bubbleCornerRadius_);
        switch (edge) {
        case PopoverEdge::Top:
            frame = Rect(point_.x - along, point_.y, w, h + arrow);
            body_ = Rect(0, arrow, w, h);
            tip_ = Point{along, 0};
            break;
        // Here and for Right the body stays at the frame's origin, as the arrow takes up the far
        // end of the frame.
        case PopoverEdge::Bottom:
            frame = Rect(point_.x - along, point_.y - h - arrow, w, h + arrow);
            tip_ = Point{along, h + arrow};
            break;
        case PopoverEdge::Left:
            frame = Rect(point_.x, point_.y - along, w + arrow, h);
            body_ = Rect(arrow, 0, w, h);
            tip_ = Point{0, along};
            break;
        case PopoverEdge::Right:
            frame = Rect(point_.x - w - arrow, point_.y - along, w + arrow, h);
            tip_ = Point{w + arrow, along};
            break;
        }
    }
    setFrame(frame);
    if (content_) content_->setFrame(body_);
    setNeedsDisplay();
}

void PopoverView::setBubbleColor(Color color) {
    bubbleColor_ = color;
    setNeedsDisplay();
}

void PopoverView::setBubbleCornerRadius(double radius) {
    bubbleCornerRadius_ = std::max(0.0, radius);
    if (content_) content_->setCornerRadius(bubbleCornerRadius_);
    // The radius limits how near a corner the arrow may stand, so the tip and the frame can move
    // with it.
    place();
}

void PopoverView::showInView(const std::shared_ptr<View>& container) {
    if (!container) return;
    container->addSubview(shared_from_this());
    showing_ = true;
    setAlpha(0);
    View::animate(kFadeDuration, [this] { setAlpha(1); });
}

void PopoverView::dismiss(std::function<void()> completion) {
    // This branch is also taken during a fade-out, as showing_ is already false by then: a second
    // dismiss() runs its completion at once, without waiting for the fade.
    if (!showing_) {
        if (completion) completion();
        return;
    }
    showing_ = false;
    // Held by the closure below, so the bubble lives until the fade has ended even if its owner
    // lets go of it.
    auto self = std::static_pointer_cast<PopoverView>(shared_from_this());
    View::animate(
        kFadeDuration, [this] { setAlpha(0); },
        [self, completion = std::move(completion)](bool) {
            // Shown again meanwhile: it stays.
            if (!self->showing_) self->removeFromSuperview();
            if (completion) completion();
        });
}

void PopoverView::draw(Canvas& canvas, const Rect& bounds) {
    View::draw(canvas, bounds);
    if (body_.size.width <= 0 || body_.size.height <= 0) return;
    const Color opaque = bubbleColor_.withAlpha(1);
    // One layer, so that where the arrow meets the body nothing is drawn
    // twice when the colour is translucent.
    canvas.beginTransparencyLayer(bubbleColor_.alpha);
    // The radius is capped at half the shorter side: a body 6 high with radius 4 is drawn with 3.
    canvas.fillRoundedRect(body_, std::min({bubbleCornerRadius_, body_.width() / 2, body_.height() / 2}), opaque);
    if (direction_ != PopoverArrowDirection::None) {
        const double half = kArrowWidth / 2;
        // The base reaches 1 point into the body, so no seam shows.
        Point base1, base2;
        switch (popoverEdgeOf(direction_)) {
        case PopoverEdge::Top:
            base1 = {tip_.x - half, body_.minY() + 1};
            base2 = {tip_.x + half, body_.minY() + 1};
            break;
        case PopoverEdge::Bottom:
            base1 = {tip_.x - half, body_.maxY() - 1};
            base2 = {tip_.x + half, body_.maxY() - 1};
            break;
        case PopoverEdge::Left:
            base1 = {body_.minX() + 1, tip_.y - half};
            base2 = {body_.minX() + 1, tip_.y + half};
            break;
        case PopoverEdge::Right:
            base1 = {body_.maxX() - 1, tip_.y - half};
            base2 = {body_.maxX() - 1, tip_.y + half};
            break;
        }
        canvas.beginPath();
        canvas.moveTo(base1);
        canvas.lineTo(tip_);
        canvas.lineTo(base2);
        canvas.closePath();
        canvas.setFillColor(opaque);
        canvas.fillPath();
    }
    canvas.endTransparencyLayer();
}

} // namespace platform

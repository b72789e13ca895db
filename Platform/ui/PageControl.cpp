/*
 * Keeps a page count and a current page index, draws them as centred dots and turns a tap into a
 * step of one page. The setters clamp and ask for a redraw but send nothing; a tap that moves the
 * page is what sends ValueChanged. Drawing and tap handling both take their positions from
 * dotRect().
 */
#include "PageControl.h"

#include <algorithm>

namespace platform {

PageControl::PageControl(Rect frame) : Control(frame) {}

PageControl::~PageControl() = default;

void PageControl::setNumberOfPages(int pages) {
    pages_ = std::max(0, pages);
    // Runs the old index through the clamp again: index 4 becomes 2 when the count drops to 3.
    setCurrentPage(current_);
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int page) {
    current_ = pages_ > 0 ? std::clamp(page, 0, pages_ - 1) : 0;
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool h) {
    hidesForSinglePage_ = h;
    setNeedsDisplay();
}

void PageControl::setPageIndicatorTintColor(Color c) {
    dotTint_ = c;
    setNeedsDisplay();
}

void PageControl::setCurrentPageIndicatorTintColor(Color c) {
    currentTint_ = c;
    setNeedsDisplay();
}

Size PageControl::sizeForNumberOfPages(int pages) {
    pages = std::max(0, pages);
    // Gaps lie only between dots, so 3 pages take 3 * 7 + 2 * 9 = 39 points.
    double w = pages > 0 ? pages * kDotDiameter + (pages - 1) * kDotSpacing : 0;
    return {w, kDotDiameter};
}

Rect PageControl::dotRect(int page) const {
    if (page < 0 || page >= pages_) return {};
    Rect b = bounds();
    Size all = sizeForNumberOfPages(pages_);
    double x0 = b.midX() - all.width / 2;
    return Rect(x0 + page * (kDotDiameter + kDotSpacing), b.midY() - kDotDiameter / 2, kDotDiameter, kDotDiameter);
}

Size PageControl::sizeThatFits(Size) const {
    Size s = sizeForNumberOfPages(pages_);
    return {s.width + 16, 37};
}

std::shared_ptr<View> PageControl::hitTest(Point p) {
    if (hidesNow()) return nullptr;
    return Control::hitTest(p);
}

void PageControl::endTracking(Point location, bool inside) {
    if (!inside || pages_ <= 1) return;
    double currentX = dotRect(current_).midX();
    int page = current_;
    // A tap within half a dot of the current dot's centre changes nothing, and neither does one
    // that points past the first or last page.
    if (location.x > currentX + kDotDiameter / 2) page = std::min(pages_ - 1, current_ + 1);
    else if (location.x < currentX - kDotDiameter / 2) page = std::max(0, current_ - 1);
    if (page == current_) return;
    current_ = page;
    setNeedsDisplay();
    sendActions(ControlEvent::ValueChanged);
}

void PageControl::draw(Canvas& canvas, const Rect&) {
    if (hidesNow()) return;
    for (int i = 0; i < pages_; ++i) canvas.fillEllipse(dotRect(i), i == current_ ? currentTint_ : dotTint_);
}

std::string PageControl::visibleText() const {
    if (pages_ <= 0) return {};
    return "page " + std::to_string(current_ + 1) + " of " + std::to_string(pages_);
}

} // namespace platform

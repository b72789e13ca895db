/*
 * Arranges the items of section 0 in pages that lie side by side, filling each page row by row
 * from the left. prepare() records the view's size and the item count, then prepareLayout() works
 * out one frame per item and caches them for layoutAttributesForElementsInRect(). The setters
 * change the grid and call invalidate() but leave the cache alone, so cached frames follow a
 * change only at the next prepare().
 */
#include "QV_HorizontalPageFlowlayout.h"

#include "Log.h"

using platform::IndexPath;
using platform::Rect;
using platform::Size;

QV_HorizontalPageFlowlayout::QV_HorizontalPageFlowlayout() = default;

QV_HorizontalPageFlowlayout::QV_HorizontalPageFlowlayout(int64_t rowCount, int64_t itemCountPerRow)
    : rowCount_(atLeastOne(rowCount, "row count")), itemCountPerRow_(atLeastOne(itemCountPerRow, "items per row")) {}

std::shared_ptr<QV_HorizontalPageFlowlayout> QV_HorizontalPageFlowlayout::horizontalPageFlowlayoutWithRowCount(
    int64_t rowCount, int64_t itemCountPerRow) {
    return std::make_shared<QV_HorizontalPageFlowlayout>(rowCount, itemCountPerRow);
}

// Keeps counts within 1 to kMaxCount, logging any value it changes; -3 becomes 1, for example. The
// layout divides by these counts, so a zero must not get through.
int64_t QV_HorizontalPageFlowlayout::atLeastOne(int64_t count, const char* what) {
    if (count >= 1 && count <= kMaxCount) return count;
    const int64_t taken = count < 1 ? 1 : kMaxCount;
    ZPLOG_WARN("QV_HorizontalPageFlowlayout: {} {} counts as {}", what, count, taken);
    return taken;
}

void QV_HorizontalPageFlowlayout::setColumnSpacing(double spacing) {
    columnSpacing_ = spacing;
    invalidate();
}

void QV_HorizontalPageFlowlayout::setRowSpacing(double spacing) {
    rowSpacing_ = spacing;
    invalidate();
}

void QV_HorizontalPageFlowlayout::setEdgeInsets(platform::EdgeInsets insets) {
    edgeInsets_ = insets;
    invalidate();
}

void QV_HorizontalPageFlowlayout::setColumnSpacingRowSpacingEdgeInsets(double columnSpacing, double rowSpacing,
                                                                       platform::EdgeInsets insets) {
    setColumnSpacing(columnSpacing);
    setRowSpacing(rowSpacing);
    setEdgeInsets(insets);
}

void QV_HorizontalPageFlowlayout::setRowCount(int64_t rowCount) {
    rowCount_ = atLeastOne(rowCount, "row count");
    invalidate();
}

void QV_HorizontalPageFlowlayout::setItemCountPerRow(int64_t itemCountPerRow) {
    itemCountPerRow_ = atLeastOne(itemCountPerRow, "items per row");
    invalidate();
}

void QV_HorizontalPageFlowlayout::setRowCountItemCountPerRow(int64_t rowCount, int64_t itemCountPerRow) {
    setRowCount(rowCount);
    setItemCountPerRow(itemCountPerRow);
}

void QV_HorizontalPageFlowlayout::prepare(Size viewSize, const Sizing& sizing) {
    // The base goes first because each item's attributes are taken from it and then given a new
    // frame. The size and the count have to be stored before prepareLayout(), which reads both.
    CollectionViewFlowLayout::prepare(viewSize, sizing);
    viewSize_ = viewSize;
    const int sections = sizing.sections ? sizing.sections() : 0;
    itemCount_ = sections > 0 && sizing.items ? std::max(0, sizing.items(0)) : 0;
    prepareLayout();
}

void QV_HorizontalPageFlowlayout::prepareLayout() {
    attributesArrayM_.clear();
    for (int i = 0; i < itemCount_; ++i)
        if (auto attributes = layoutAttributesForItemAtIndexPath(IndexPath::forItem(i, 0)))
            attributesArrayM_.push_back(*attributes);
}

std::vector<QV_HorizontalPageFlowlayout::Attributes> QV_HorizontalPageFlowlayout::layoutAttributesForElementsInRect(
    const Rect&) const {
    // The rectangle is not consulted: the caller gets the attributes of all laid-out items, also
    // those outside it.
    return attributesArrayM_;
}

std::optional<QV_HorizontalPageFlowlayout::Attributes> QV_HorizontalPageFlowlayout::layoutAttributesForItemAtIndexPath(
    const IndexPath& indexPath) const {
    auto attributes = CollectionViewFlowLayout::attributesForItem(indexPath);
    if (!attributes) return std::nullopt;
    const int64_t r = rowCount_, n = itemCountPerRow_, i = indexPath.item();
    // With 2 rows of 4 in a 400 by 200 view, item 13 is on page 13 / 8 = 1, in column 13 % 4 = 1
    // and row 13 / 4 - 2 * 1 = 1. Cells are 100 by 100, so its frame starts at x = 100 * (1 + 4) =
    // 500, y = 100.
    const int64_t page = i / (r * n);
    const int64_t column = i % n;
    const int64_t row = i / n - r * page;
    const double width = viewSize_.width / static_cast<double>(n);
    const double height = viewSize_.height / static_cast<double>(r);
    attributes->frame = Rect(width * static_cast<double>(column + n * page), height * static_cast<double>(row), width,
                             height);
    return attributes;
}

Size QV_HorizontalPageFlowlayout::collectionViewContentSize() const {
    const int64_t n = itemCountPerRow_, per = rowCount_ * itemCountPerRow_, count = itemCount_;
    const double spacing = columnSpacing_;
    const double left = edgeInsets_.left, right = edgeInsets_.right;
    // Each item is counted with one gap after it, so the left inset and n such steps fill the
    // view's width: 400 wide with n = 4, a gap of 10 and no inset gives 90.
    const double itemWidth = (viewSize_.width - left - static_cast<double>(n) * spacing) / static_cast<double>(n);
    const int64_t rem = count % per;
    // An empty section still counts as one page. With 8 items per page, 16 items make 2 pages and
    // 17 make 3.
    const int64_t pages = count <= per ? 1 : count / per + (rem != 0 ? 1 : 0);
    double width;
    // With 2 rows of 4, a 400 wide view and no gaps or insets, 10 items leave 2 on the last page,
    // so the width is 400 + 200 = 600. With 12 items the first row is full and the width is 800.
    if (pages >= 2 && rem != 0 && rem < n) {
        // The last page holds less than one row: the content ends after its
        // last item.
        width = left + static_cast<double>(n * (pages - 1)) * (itemWidth + spacing) +
                static_cast<double>(rem) * itemWidth + static_cast<double>(rem - 1) * spacing + right;
    } else {
        width = left + static_cast<double>(n * pages) * (itemWidth + spacing) - spacing + right;
    }
    return Size{width, viewSize_.height};
}

#pragma once

#include "CollectionViewFlowLayout.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// A collection layout in pages one collection view wide, each a grid of
// rowCount() rows of itemCountPerRow() items, filled row by row; the items
// of section 0 tile each page edge to edge (W / per-row wide, H / rows
// high). Spacing and insets enter only the content width. Give it to a
// platform::CollectionView as a shared_ptr and scroll that horizontally.
// Main thread only.
class QV_HorizontalPageFlowlayout : public platform::CollectionViewFlowLayout {
public:
    using Attributes = platform::CollectionViewLayoutAttributes;
    // The largest row count or items per row taken; more counts as this.
    static constexpr int64_t kMaxCount = 1'000'000;

    // One row of one item, no spacing, no insets.
    QV_HorizontalPageFlowlayout();
    // Counts below 1 count as 1, above kMaxCount as kMaxCount (with a log
    // line).
    QV_HorizontalPageFlowlayout(int64_t rowCount, int64_t itemCountPerRow);
    static std::shared_ptr<QV_HorizontalPageFlowlayout> horizontalPageFlowlayoutWithRowCount(int64_t rowCount,
                                                                                             int64_t itemCountPerRow);

    double columnSpacing() const { return columnSpacing_; }
    void setColumnSpacing(double spacing);
    // Kept for the owner; it does not enter the layout.
    double rowSpacing() const { return rowSpacing_; }
    void setRowSpacing(double spacing);
    platform::EdgeInsets edgeInsets() const { return edgeInsets_; }
    void setEdgeInsets(platform::EdgeInsets insets);
    void setColumnSpacingRowSpacingEdgeInsets(double columnSpacing, double rowSpacing, platform::EdgeInsets insets);

    int64_t rowCount() const { return rowCount_; }
    void setRowCount(int64_t rowCount);
    int64_t itemCountPerRow() const { return itemCountPerRow_; }
    void setItemCountPerRow(int64_t itemCountPerRow);
    void setRowCountItemCountPerRow(int64_t rowCount, int64_t itemCountPerRow);

    // The attributes of every item of section 0, in order, as of the last
    // preparation.
    const std::vector<Attributes>& attributesArrayM() const { return attributesArrayM_; }

    // Fills attributesArrayM() anew from the view size and item count of
    // the last preparation (prepare() runs it).
    void prepareLayout();
    // Every item's attributes, whatever the rectangle.
    std::vector<Attributes> layoutAttributesForElementsInRect(const platform::Rect& rect) const;
    // The flow layout's attributes for the item with the frame of its
    // place in its page; nothing for an item that does not exist.
    std::optional<Attributes> layoutAttributesForItemAtIndexPath(const platform::IndexPath& indexPath) const;
    // The view's height by whole pages, or up to the last item when the
    // last of two or more pages holds less than one row.
    platform::Size collectionViewContentSize() const;

    // The collection view's hooks: the flow layout's preparation, then
    // prepareLayout(); the rest answer as above.
    void prepare(platform::Size viewSize, const Sizing& sizing) override;
    platform::Size contentSize() const override { return collectionViewContentSize(); }
    std::vector<Attributes> attributesInRect(const platform::Rect& rect) const override {
        return layoutAttributesForElementsInRect(rect);
    }
    std::optional<Attributes> attributesForItem(const platform::IndexPath& indexPath) const override {
        return layoutAttributesForItemAtIndexPath(indexPath);
    }

private:
    static int64_t atLeastOne(int64_t count, const char* what);

    double columnSpacing_ = 0;
    double rowSpacing_ = 0;
    int64_t rowCount_ = 1;
    int64_t itemCountPerRow_ = 1;
    std::vector<Attributes> attributesArrayM_;
    platform::EdgeInsets edgeInsets_;
    // As of the last preparation: the view's size and the items of
    // section 0.
    platform::Size viewSize_;
    int itemCount_ = 0;
};

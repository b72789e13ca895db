#pragma once

#include "Geometry.h"
#include "IndexPath.h"

#include <functional>
#include <optional>
#include <vector>

namespace platform {

enum class CollectionViewScrollDirection { Vertical, Horizontal };

enum class CollectionElementKind { Cell, SectionHeader, SectionFooter };

struct CollectionViewLayoutAttributes {
    CollectionElementKind kind = CollectionElementKind::Cell;
    IndexPath indexPath; // for headers and footers: {section, 0}
    Rect frame;
};

// Places items in lines across the scroll direction (rows when scrolling
// vertically, columns when scrolling horizontally), section after section:
// a header, the section inset, lines of items at least the interitem
// spacing apart (full lines spread over the width, the last one packed to
// the start), lines the line spacing apart, the inset, a footer. Items in a
// line are centred on it. Sizes come from the properties, or per item and
// section from the callbacks the collection view sets.
//
// A layout of another shape derives from it and gives its own preparation,
// content size and attributes (the virtual hooks below, which the
// collection view calls); the collection view holds such a layout by
// shared_ptr.
class CollectionViewFlowLayout {
public:
    CollectionViewFlowLayout() = default;
    CollectionViewFlowLayout(const CollectionViewFlowLayout&) = default;
    CollectionViewFlowLayout& operator=(const CollectionViewFlowLayout&) = default;
    CollectionViewFlowLayout(CollectionViewFlowLayout&&) = default;
    CollectionViewFlowLayout& operator=(CollectionViewFlowLayout&&) = default;
    virtual ~CollectionViewFlowLayout() = default;

    // Per-item and per-section values; unset or returning nothing: the
    // property.
    struct Sizing {
        std::function<int()> sections;
        std::function<int(int section)> items;
        std::function<std::optional<Size>(const IndexPath&)> itemSize;
        std::function<std::optional<EdgeInsets>(int section)> sectionInset;
        std::function<std::optional<Size>(int section)> headerSize;
        std::function<std::optional<Size>(int section)> footerSize;
    };

    Size itemSize() const { return itemSize_; }
    void setItemSize(Size s) { itemSize_ = s; invalidate(); }
    double minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(double s) { lineSpacing_ = s; invalidate(); }
    double minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumInteritemSpacing(double s) { interitemSpacing_ = s; invalidate(); }
    EdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(EdgeInsets e) { sectionInset_ = e; invalidate(); }
    // Only the height counts for vertical scrolling, the width for
    // horizontal.
    Size headerReferenceSize() const { return headerSize_; }
    void setHeaderReferenceSize(Size s) { headerSize_ = s; invalidate(); }
    Size footerReferenceSize() const { return footerSize_; }
    void setFooterReferenceSize(Size s) { footerSize_ = s; invalidate(); }
    CollectionViewScrollDirection scrollDirection() const { return direction_; }
    void setScrollDirection(CollectionViewScrollDirection d) { direction_ = d; invalidate(); }

    bool isValid() const { return valid_; }
    void invalidate() { valid_ = false; }

    // Computes every frame for a view of this size (and makes the layout
    // valid).
    virtual void prepare(Size viewSize, const Sizing& sizing);
    virtual Size contentSize() const { return contentSize_; }
    // Everything whose frame meets the rect; lines are found by binary
    // search.
    virtual std::vector<CollectionViewLayoutAttributes> attributesInRect(const Rect& rect) const;
    // The item's attributes; nothing for an item the layout does not hold.
    virtual std::optional<CollectionViewLayoutAttributes> attributesForItem(const IndexPath& indexPath) const;
    // From attributesForItem.
    std::optional<Rect> frameForItem(const IndexPath& indexPath) const;
    // The item whose frame holds the point, from attributesInRect.
    std::optional<IndexPath> indexPathForItemAtPoint(Point p) const;

private:
    struct Line {
        double start, end; // along the scroll direction
        int section, first, last; // items [first, last) of the section
    };
    double mainStart(const Rect& r) const;
    double mainEnd(const Rect& r) const;

    Size itemSize_{50, 50};
    double lineSpacing_ = 10;
    double interitemSpacing_ = 10;
    EdgeInsets sectionInset_;
    Size headerSize_, footerSize_;
    CollectionViewScrollDirection direction_ = CollectionViewScrollDirection::Vertical;

    bool valid_ = false;
    Size contentSize_;
    std::vector<std::vector<Rect>> items_;
    std::vector<Rect> headers_, footers_;
    std::vector<Line> lines_;
};

} // namespace platform

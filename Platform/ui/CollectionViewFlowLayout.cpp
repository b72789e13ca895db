/*
 * Turns item, inset, header and footer sizes into frames along a scroll direction, then answers
 * lookups by rect, point or index path. prepare() does all the placing in one pass and stores the
 * frames by section, plus a list of lines in scroll order. The lookups read those stored results
 * without checking valid_, so after a property change they still give the old frames until
 * prepare() runs again.
 */
#include "CollectionViewFlowLayout.h"

#include <algorithm>

namespace platform {

double CollectionViewFlowLayout::mainStart(const Rect& r) const {
    return direction_ == CollectionViewScrollDirection::Vertical ? r.minY() : r.minX();
}

double CollectionViewFlowLayout::mainEnd(const Rect& r) const {
    return direction_ == CollectionViewScrollDirection::Vertical ? r.maxY() : r.maxX();
}

void CollectionViewFlowLayout::prepare(Size viewSize, const Sizing& sizing) {
    const bool vertical = direction_ == CollectionViewScrollDirection::Vertical;
    // Work in (main, cross) terms: main runs along the scroll direction.
    auto rect = [vertical](double main, double cross, double mainSize, double crossSize) {
        return vertical ? Rect(cross, main, crossSize, mainSize) : Rect(main, cross, mainSize, crossSize);
    };
    auto mainOf = [vertical](Size s) { return vertical ? s.height : s.width; };
    auto crossOf = [vertical](Size s) { return vertical ? s.width : s.height; };
    const double crossExtent = crossOf(viewSize);

    items_.clear();
    headers_.clear();
    footers_.clear();
    lines_.clear();
    const int sections = sizing.sections ? std::max(0, sizing.sections()) : 0;
    // The running position along the scroll direction: each header, inset, line and footer is
    // placed at it and then moves it on.
    double main = 0;
    for (int s = 0; s < sections; ++s) {
        const EdgeInsets in = (sizing.sectionInset ? sizing.sectionInset(s) : std::nullopt).value_or(sectionInset_);
        const double insetMainStart = vertical ? in.top : in.left, insetMainEnd = vertical ? in.bottom : in.right;
        const double insetCrossStart = vertical ? in.left : in.top, insetCrossEnd = vertical ? in.right : in.bottom;
        const Size header = (sizing.headerSize ? sizing.headerSize(s) : std::nullopt).value_or(headerSize_);
        // Pushed even when the header has no size, so that an index into headers_ is the section
        // number; attributesInRect() leaves empty frames out.
        headers_.push_back(rect(main, 0, mainOf(header), crossExtent));
        main += mainOf(header) + insetMainStart;

        // A negative count is raised to zero, as it would otherwise become a huge vector size
        // below.
        const int count = sizing.items ? std::max(0, sizing.items(s)) : 0;
        std::vector<Rect> frames(count);
        std::vector<Size> sizes(count);
        for (int i = 0; i < count; ++i)
            sizes[i] = (sizing.itemSize ? sizing.itemSize(IndexPath(s, i)) : std::nullopt).value_or(itemSize_);
        const double available = std::max(0.0, crossExtent - insetCrossStart - insetCrossEnd);
        int first = 0;
        while (first < count) {
            // Fill a line.
            int last = first;
            double used = 0, lineMain = 0;
            while (last < count) {
                double add = crossOf(sizes[last]) + (last > first ? interitemSpacing_ : 0);
                // The first item is taken whatever its size, so one wider than the line still gets
                // a line and the outer loop moves on. With 300 available, items 80 wide and
                // spacing 10, used grows 80, 170, 260; a fourth item would make 350, so the line
                // holds three.
                if (last > first && used + add > available) break;
                used += add;
                lineMain = std::max(lineMain, mainOf(sizes[last]));
                ++last;
            }
            const bool lastLine = last == count;
            const int n = last - first;
            double gap = interitemSpacing_;
            // Only a full line is spread. Three items of 80 in 300 leave 60 for two gaps, so gap
            // is 30. A single item is left out because n - 1 would divide by zero.
            if (!lastLine && n > 1) {
                double itemsCross = 0;
                for (int i = first; i < last; ++i) itemsCross += crossOf(sizes[i]);
                gap = (available - itemsCross) / (n - 1);
            }
            double cross = insetCrossStart;
            for (int i = first; i < last; ++i) {
                const double m = main + (lineMain - mainOf(sizes[i])) / 2;
                frames[i] = rect(m, cross, mainOf(sizes[i]), crossOf(sizes[i]));
                cross += crossOf(sizes[i]) + gap;
            }
            // Lines are added in scroll order across all sections; the binary search in
            // attributesInRect() depends on that order.
            lines_.push_back({main, main + lineMain, s, first, last});
            main += lineMain;
            // Spacing goes between lines only, so the section's closing inset follows its last
            // line directly.
            if (!lastLine) main += lineSpacing_;
            first = last;
        }
        items_.push_back(std::move(frames));
        main += insetMainEnd;
        const Size footer = (sizing.footerSize ? sizing.footerSize(s) : std::nullopt).value_or(footerSize_);
        footers_.push_back(rect(main, 0, mainOf(footer), crossExtent));
        main += mainOf(footer);
    }
    contentSize_ = vertical ? Size{crossExtent, main} : Size{main, crossExtent};
    valid_ = true;
}

std::vector<CollectionViewLayoutAttributes> CollectionViewFlowLayout::attributesInRect(const Rect& r) const {
    std::vector<CollectionViewLayoutAttributes> out;
    const double lo = mainStart(r), hi = mainEnd(r);
    auto meets = [&](const Rect& f) { return !f.isEmpty() && f.intersects(r); };
    for (size_t s = 0; s < headers_.size(); ++s) {
        if (meets(headers_[s]))
            out.push_back({CollectionElementKind::SectionHeader, IndexPath(static_cast<int>(s), 0), headers_[s]});
        if (meets(footers_[s]))
            out.push_back({CollectionElementKind::SectionFooter, IndexPath(static_cast<int>(s), 0), footers_[s]});
    }
    // Finds the first line that ends after the rect starts. With lines at 0 to 50 and 60 to 110
    // and a rect starting at 50, the search lands on the second. The loop then stops at the first
    // line starting at or past the rect's end.
    auto it = std::upper_bound(lines_.begin(), lines_.end(), lo, [](double v, const Line& l) { return v < l.end; });
    for (; it != lines_.end() && it->start < hi; ++it) {
        for (int i = it->first; i < it->last; ++i) {
            const Rect& f = items_[it->section][i];
            if (meets(f)) out.push_back({CollectionElementKind::Cell, IndexPath(it->section, i), f});
        }
    }
    return out;
}

std::optional<CollectionViewLayoutAttributes> CollectionViewFlowLayout::attributesForItem(const IndexPath& p) const {
    if (p.section < 0 || p.section >= static_cast<int>(items_.size())) return std::nullopt;
    if (p.row < 0 || p.row >= static_cast<int>(items_[p.section].size())) return std::nullopt;
    return CollectionViewLayoutAttributes{CollectionElementKind::Cell, p, items_[p.section][p.row]};
}

std::optional<Rect> CollectionViewFlowLayout::frameForItem(const IndexPath& p) const {
    auto attributes = attributesForItem(p);
    if (!attributes) return std::nullopt;
    return attributes->frame;
}

std::optional<IndexPath> CollectionViewFlowLayout::indexPathForItemAtPoint(Point p) const {
    // The point becomes a tiny rect so that the lookup can go through attributesInRect(), which a
    // subclass may override. contains() then decides, since the tiny rect can also touch an item
    // starting just past the point. A point in a gap or on a header gives nothing.
    for (auto& a : attributesInRect(Rect(p.x, p.y, 1e-6, 1e-6)))
        if (a.kind == CollectionElementKind::Cell && a.frame.contains(p)) return a.indexPath;
    return std::nullopt;
}

} // namespace platform

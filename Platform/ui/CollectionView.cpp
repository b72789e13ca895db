/*
 * Shows a data source's items as cells, keeping views just for those whose layout frames fall
 * within the bounds. Reloads and layout changes merely mark things stale; ensureLayout brings the
 * cached counts and the flow layout up to date before a query or layout pass uses them.
 * layoutSubviews then compares the wanted index paths with the cells in place, recycling some and
 * requesting others. Batch changes are collected, checked against the data source's new counts and
 * used to renumber cells and selection, so the data source must already have changed when the
 * outermost batch ends.
 */
#include "CollectionView.h"

#include "Log.h"

#include <algorithm>

namespace platform {

CollectionView::CollectionView(Rect frame, CollectionViewFlowLayout layout)
    : CollectionView(frame, std::make_shared<CollectionViewFlowLayout>(std::move(layout))) {}

CollectionView::CollectionView(Rect frame, std::shared_ptr<CollectionViewFlowLayout> layout)
    : ScrollView(frame), layout_(std::move(layout)) {
    // Replacing a null layout here lets the other methods use layout_ without checking it.
    if (!layout_) {
        ZPLOG_WARN("CollectionView: no layout given; using a flow layout");
        layout_ = std::make_shared<CollectionViewFlowLayout>();
    }
    // The layout passed in may already have been prepared for another size or other data.
    layout_->invalidate();
}

CollectionView::~CollectionView() = default;

void CollectionView::invalidateLayout() {
    layout_->invalidate();
    setNeedsLayout();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    reloadData();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate) {
    collectionDelegate_ = delegate;
    // The base class gets the same object for its scroll callbacks. If the delegate has expired,
    // lock() yields null and the base gets an empty pointer too.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    // The delegate supplies item sizes, insets and header sizes, so frames computed with the
    // previous one no longer hold.
    invalidateLayout();
}

void CollectionView::registerCellClass(const std::string& identifier,
                                      std::function<std::shared_ptr<CollectionViewCell>()> factory) {
    reusePool_.registerFactory(identifier, std::move(factory));
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier) {
    return reusePool_.dequeue(identifier);
}

void CollectionView::recycle(const std::shared_ptr<CollectionViewCell>& cell) { reusePool_.recycle(cell); }

// Headers and footers are not pooled; once dropped, they are requested from the data source again
// in the next layout pass.
void CollectionView::dropSupplementaryViews() {
    for (auto& [key, view] : supplementary_) view->removeFromSuperview();
    supplementary_.clear();
}

std::vector<int> CollectionView::countsFromDataSource() {
    std::vector<int> counts;
    auto ds = dataSource();
    if (!ds) return counts;
    // Negative counts are treated as zero, so answers of 3 and -1 become {3, 0}. Without a data
    // source the list is empty, meaning no sections.
    const int n = std::max(0, ds->numberOfSections(*this));
    for (int s = 0; s < n; ++s) counts.push_back(std::max(0, ds->numberOfItems(*this, s)));
    return counts;
}

// Must run after counts_ is current, because the layout reads section and item counts from it
// through these callbacks. They hold the delegate strongly, so it stays alive while the layout is
// prepared; without a delegate the four sizing callbacks stay unset.
void CollectionView::prepareLayout() {
    auto del = delegate();
    CollectionViewFlowLayout::Sizing sizing;
    sizing.sections = [this] { return static_cast<int>(counts_.size()); };
    sizing.items = [this](int s) { return counts_[s]; };
    if (del) {
        sizing.itemSize = [this, del](const IndexPath& p) { return del->sizeForItem(*this, p); };
        sizing.sectionInset = [this, del](int s) { return del->insetForSection(*this, s); };
        sizing.headerSize = [this, del](int s) { return del->referenceSizeForHeader(*this, s); };
        sizing.footerSize = [this, del](int s) { return del->referenceSizeForFooter(*this, s); };
    }
    layout_->prepare(bounds().size, sizing);
    setContentSize(layout_->contentSize());
}

void CollectionView::ensureLayout() {
    if (needsReload_) {
        // Cleared before anything else, so a data source that queries this view while being
        // counted does not start the reload again. Such a query still sees the old counts.
        needsReload_ = false;
        for (auto& [p, cell] : visible_) recycle(cell);
        visible_.clear();
        dropSupplementaryViews();
        // A reload forgets the selection without telling the delegate, as the old index paths may
        // now mean other items.
        selected_.clear();
        counts_ = countsFromDataSource();
        layout_->invalidate();
    }
    if (!layout_->isValid()) prepareLayout();
}

void CollectionView::boundsSizeDidChange(Size oldSize) {
    // Item positions depend on the bounds size. Cells already on screen are kept and get new
    // frames in the next layout pass.
    layout_->invalidate();
    ScrollView::boundsSizeDidChange(oldSize);
}

void CollectionView::layoutSubviews() {
    ensureLayout();
    const Rect b = bounds();
    std::map<IndexPath, Rect> cells;
    // Keyed by element kind and section, so a section can have one header and one footer at the
    // same time.
    std::map<std::pair<int, int>, Rect> extras;
    for (auto& a : layout_->attributesInRect(b)) {
        if (a.kind == CollectionElementKind::Cell) cells[a.indexPath] = a.frame;
        else extras[{static_cast<int>(a.kind), a.indexPath.section}] = a.frame;
    }
    // Cells that left the bounds are recycled before new ones are requested, so a data source that
    // dequeues can reuse them in this same pass. When a row of three scrolls out and another
    // scrolls in, no new cells need to be made.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (!cells.count(it->first)) {
            recycle(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    auto ds = dataSource();
    auto del = delegate();
    for (auto& [p, frame] : cells) {
        auto it = visible_.find(p);
        if (it != visible_.end()) {
            // A cell already in place is just moved; the data source is not asked about it again.
            // Changed content therefore needs reloadItems or reloadData.
            it->second->setFrame(frame);
            continue;
        }
        std::shared_ptr<CollectionViewCell> cell = ds ? ds->cellForItem(*this, p) : nullptr;
        // A plain cell stands in when the data source returns none, so the item still has a view
        // and is not requested on every pass.
        if (!cell) cell = std::make_shared<CollectionViewCell>();
        cell->setFrame(frame);
        // A recycled cell may still look as it did for its former item, so the selection is set
        // either way.
        cell->setSelected(selected_.count(p) > 0);
        // Index 0 places cells beneath headers, footers and other subviews.
        insertSubview(cell, 0);
        // Recorded before the delegate is told, so indexPathForCell already finds the cell inside
        // willDisplayCell.
        visible_[p] = cell;
        if (del) del->willDisplayCell(*this, *cell, p);
    }
    for (auto it = supplementary_.begin(); it != supplementary_.end();) {
        if (!extras.count(it->first)) {
            it->second->removeFromSuperview();
            it = supplementary_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [key, frame] : extras) {
        auto it = supplementary_.find(key);
        if (it == supplementary_.end()) {
            auto view = ds ? ds->viewForSupplementaryElement(*this, static_cast<CollectionElementKind>(key.first),
                                                             IndexPath(key.second, 0))
                           : nullptr;
            // Nothing is stored for a null view, so the data source is asked again in the next
            // pass while this element is in the bounds.
            if (!view) continue;
            it = supplementary_.emplace(key, view).first;
            addSubview(view);
        }
        it->second->setFrame(frame);
    }
    emptyText_.update(*this, hasNoItems(), layout_->contentSize().height);
    ScrollView::layoutSubviews();
}

// ---- saying it is empty

void CollectionView::setEmptyText(std::string text, std::string hint) {
    emptyText_.set(std::move(text), std::move(hint));
    setNeedsLayout();
}

bool CollectionView::hasNoItems() {
    ensureLayout();
    // True for no sections at all as well as for counts such as {0, 0}; {0, 2} gives false.
    return std::all_of(counts_.begin(), counts_.end(), [](int n) { return n == 0; });
}

bool CollectionView::saysItIsEmpty() {
    // The empty text is updated during layout, so pending layout has to run before its state is
    // read.
    layoutIfNeeded();
    return emptyText_.isShown();
}

void CollectionView::setEmptyTextSuppressed(bool suppressed) {
    emptyText_.setSuppressed(suppressed);
    setNeedsLayout();
}

int CollectionView::numberOfSections() {
    ensureLayout();
    return static_cast<int>(counts_.size());
}

int CollectionView::numberOfItems(int section) {
    ensureLayout();
    return section >= 0 && section < static_cast<int>(counts_.size()) ? counts_[section] : 0;
}

std::optional<Rect> CollectionView::frameForItem(const IndexPath& p) {
    ensureLayout();
    return layout_->frameForItem(p);
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point p) {
    ensureLayout();
    return layout_->indexPathForItemAtPoint(p);
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
    layoutIfNeeded();
    std::vector<std::shared_ptr<CollectionViewCell>> out;
    // The map is ordered by index path, so cells come out in item order and not in the order they
    // were created.
    for (auto& [p, cell] : visible_) out.push_back(cell);
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
    layoutIfNeeded();
    std::vector<IndexPath> out;
    for (auto& [p, cell] : visible_) out.push_back(p);
    return out;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItem(const IndexPath& p) {
    layoutIfNeeded();
    auto it = visible_.find(p);
    return it == visible_.end() ? nullptr : it->second;
}

// Compares by identity among the cells in place and triggers no layout. A recycled cell gives
// nullopt.
std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const {
    for (auto& [p, c] : visible_)
        if (c.get() == &cell) return p;
    return std::nullopt;
}

void CollectionView::scrollToItem(const IndexPath& p, CollectionViewScrollPosition position, bool animated) {
    auto frame = frameForItem(p);
    if (!frame) {
        ZPLOG_WARN("CollectionView: scrolling to item {} that does not exist", p.toString());
        return;
    }
    const bool vertical = layout_->scrollDirection() == CollectionViewScrollDirection::Vertical;
    const Rect b = bounds();
    const EdgeInsets in = adjustedContentInset();
    Point o = contentOffset();
    double start = vertical ? frame->minY() : frame->minX();
    double end = vertical ? frame->maxY() : frame->maxX();
    double extent = vertical ? b.height() : b.width();
    double insetStart = vertical ? in.top : in.left, insetEnd = vertical ? in.bottom : in.right;
    // A reference into o, so the cases below change the offset along the scroll direction and
    // leave the other axis as it was.
    double& axis = vertical ? o.y : o.x;
    switch (position) {
    case CollectionViewScrollPosition::Start: axis = start - insetStart; break;
    // Centres the item in the area between the insets. For an item from 1000 to 1100, an extent of
    // 600 and insets of 20 and 40, this is 1050 - 290 = 760; Start would give 980 and End 540.
    case CollectionViewScrollPosition::Center: axis = (start + end) / 2 - (insetStart + extent - insetEnd) / 2; break;
    case CollectionViewScrollPosition::End: axis = end - extent + insetEnd; break;
    case CollectionViewScrollPosition::None:
        // Scrolls just far enough to reveal the item, and not at all if it already fits between
        // the insets. An item reaching past both ends stays aligned by its start.
        if (start < axis + insetStart) axis = start - insetStart;
        else if (end > axis + extent - insetEnd) axis = end - extent + insetEnd;
        break;
    }
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // Items near either end cannot always reach the requested position: with a maximum offset of
    // 700, the 760 above becomes 700.
    o = {std::clamp(o.x, lo.x, hi.x), std::clamp(o.y, lo.y, hi.y)};
    setContentOffset(o, animated);
}

// ---- updates

void CollectionView::reloadData() {
    // Only marks the data as stale, so several calls before the next layout or query cost a single
    // reload.
    needsReload_ = true;
    setNeedsLayout();
}

void CollectionView::reloadItems(const std::vector<IndexPath>& items) {
    // Going through performBatchUpdates lets this work alone or inside a caller's batch, where the
    // change simply joins the others.
    performBatchUpdates([&] {
        for (auto& p : items) pendingUpdate_.reloadRow(p);
    });
}

void CollectionView::insertItems(const std::vector<IndexPath>& items) {
    performBatchUpdates([&] {
        for (auto& p : items) pendingUpdate_.insertRow(p);
    });
}

void CollectionView::deleteItems(const std::vector<IndexPath>& items) {
    performBatchUpdates([&] {
        for (auto& p : items) pendingUpdate_.deleteRow(p);
    });
}

void CollectionView::insertSections(const std::vector<int>& sections) {
    performBatchUpdates([&] {
        for (int s : sections) pendingUpdate_.insertSection(s);
    });
}

void CollectionView::deleteSections(const std::vector<int>& sections) {
    performBatchUpdates([&] {
        for (int s : sections) pendingUpdate_.deleteSection(s);
    });
}

void CollectionView::performBatchUpdates(const std::function<void()>& updates) {
    ++updateDepth_;
    if (updates) updates();
    // Nested batches just add to pendingUpdate_; the outermost one applies them all together.
    if (--updateDepth_ > 0) return;
    IndexPathBatchUpdate update = std::move(pendingUpdate_);
    // Emptied before applying, so changes requested while the update is applied start a fresh set.
    pendingUpdate_ = IndexPathBatchUpdate();
    if (!update.isEmpty()) applyUpdate(update);
}

void CollectionView::applyUpdate(const IndexPathBatchUpdate& update) {
    // A pending reload will read everything anew, so the individual changes are no longer needed.
    if (needsReload_) return;
    const std::vector<int> after = countsFromDataSource();
    // counts_ still holds the numbers from before the change. If they do not agree with the new
    // ones through this update, a full reload replaces it, which also clears the selection.
    if (auto problem = update.validate(counts_, after)) {
        ZPLOG_ERROR("CollectionView: invalid update ({}); reloading all items", *problem);
        reloadData();
        return;
    }
    const auto& reloaded = update.reloadedRows();
    // Built as a separate map because renumbering in place could overwrite a cell that has not
    // been moved yet.
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> kept;
    for (auto& [p, cell] : visible_) {
        auto now = update.map(p);
        // Cells of deleted items have no new path and are recycled. Reloaded ones, matched by
        // their old path, are recycled too, so that layoutSubviews requests them again.
        if (!now || std::find(reloaded.begin(), reloaded.end(), p) != reloaded.end()) recycle(cell);
        else kept[*now] = cell;
    }
    visible_ = std::move(kept);
    std::set<IndexPath> selected;
    for (auto& p : selected_)
        if (auto now = update.map(p)) selected.insert(*now);
    selected_ = std::move(selected);
    dropSupplementaryViews();
    counts_ = after;
    layout_->invalidate();
    setNeedsLayout();
}

// ---- selection

void CollectionView::selectItem(const IndexPath& p) {
    if (!allowsMultipleSelection_) {
        // Loops over a copy because deselectItem erases from selected_.
        for (auto& other : std::set<IndexPath>(selected_))
            if (other != p) deselectItem(other);
    }
    selected_.insert(p);
    // An item without a cell is just remembered; its cell gets the selected look when
    // layoutSubviews creates it. The delegate is not told, since those calls are made in tapped.
    if (auto it = visible_.find(p); it != visible_.end()) it->second->setSelected(true);
}

void CollectionView::deselectItem(const IndexPath& p) {
    selected_.erase(p);
    if (auto it = visible_.find(p); it != visible_.end()) it->second->setSelected(false);
}

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const {
    return std::vector<IndexPath>(selected_.begin(), selected_.end());
}

void CollectionView::tapped(Point p) {
    if (!allowsSelection_) return;
    auto ip = indexPathForItemAtPoint(p);
    if (!ip) return;
    auto del = delegate();
    if (allowsMultipleSelection_ && selected_.count(*ip)) {
        deselectItem(*ip);
        if (del) del->didDeselectItem(*this, *ip);
        return;
    }
    if (!allowsMultipleSelection_) {
        // Done here although selectItem would also deselect the others, because selectItem does so
        // silently. The delegate hears the deselections first and then the selection; tapping the
        // item already selected reports didSelectItem again.
        for (auto& other : std::set<IndexPath>(selected_)) {
            if (other == *ip) continue;
            deselectItem(other);
            if (del) del->didDeselectItem(*this, other);
        }
    }
    selectItem(*ip);
    if (del) del->didSelectItem(*this, *ip);
}

} // namespace platform

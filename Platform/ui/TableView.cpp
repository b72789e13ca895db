/*
 * Shows the rows of a data source, making cells only for those in view. Each row of all sections
 * has one flat index into rowHeights_ and rowTop_, and each section knows its first one.
 * reloadData() only marks this model stale; ensureModel() rebuilds it when it is next needed, and
 * layoutSubviews() makes, moves and recycles cells for the current bounds. Row and section changes
 * gather in pendingUpdate_ until applyUpdate() carries over what still holds. Touches end in a
 * selection or in a swipe that uncovers action buttons.
 */
#include "TableView.h"

#include "Log.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr double kPlainHeaderHeight = 28;
constexpr double kGroupedTitledHeight = 38;
constexpr double kGroupedGap = 18;
constexpr double kActionPadding = 30;

} // namespace

double TableViewDelegate::heightForRow(TableView& tableView, const IndexPath&) { return tableView.rowHeight(); }

TableView::TableView(Rect frame, TableViewStyle style) : ScrollView(frame), style_(style) {
    setBackgroundColor(style == TableViewStyle::Plain ? Color::whiteColor() : Color::rgba(0.94, 0.94, 0.96));
    setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    reloadData();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    tableDelegate_ = delegate;
    // The base class gets the same object, so one delegate receives both the scrolling calls and
    // the table's own.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    reloadData();
}

void TableView::setRowHeight(double h) {
    rowHeight_ = h;
    reloadData();
}

void TableView::setSectionHeaderHeight(double h) {
    sectionHeaderHeight_ = h;
    reloadData();
}

void TableView::setSectionFooterHeight(double h) {
    sectionFooterHeight_ = h;
    reloadData();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) addSubview(tableHeaderView_);
    // The view's height decides where the first section starts, so the rows shift at once. With a
    // reload pending the positions are left to it, as it lays them out anyway.
    if (!needsReload_) layoutPositions();
    setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    if (tableFooterView_) addSubview(tableFooterView_);
    if (!needsReload_) layoutPositions();
    setNeedsLayout();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle s) {
    separatorStyle_ = s;
    // Only cells on screen need telling; configureCell() gives the others the current style when
    // they are made.
    for (auto& [flat, cell] : visible_) cell->setShowsSeparator(s != TableViewCellSeparatorStyle::None);
}

void TableView::setSeparatorColor(Color c) {
    separatorColor_ = c;
    for (auto& [flat, cell] : visible_) cell->setSeparatorColor(c);
}

// ---- the model

void TableView::reloadData() {
    // Several changes before the next layout cost one reload, and the data source is not asked
    // anything from here.
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::ensureModel() {
    if (needsReload_) reloadNow();
}

// Negative counts are taken as 0, and without a data source there are no sections, so the model is
// not sized from a negative number.
std::vector<int> TableView::countsFromDataSource() {
    std::vector<int> counts;
    auto ds = dataSource();
    if (!ds) return counts;
    int n = std::max(0, ds->numberOfSections(*this));
    counts.reserve(n);
    for (int s = 0; s < n; ++s) counts.push_back(std::max(0, ds->numberOfRows(*this, s)));
    return counts;
}

void TableView::reloadNow() {
    // Cleared first, so that a data source which asks the table something while it is being read
    // does not start a second reload inside this one.
    needsReload_ = false;
    // Has to come before the model changes: it finds the open cell through the old flat index and
    // visible_.
    closeSwipe();
    highlighted_.reset();
    selected_.clear();
    // The cells on screen stay where they are until the next layout, which
    // gives each one back to the row it showed when that row still has a
    // cell of its kind: a row that did not change is not drawn again.
    for (auto& [flat, cell] : visible_) reloading_.emplace(flat, std::move(cell));
    // The cells now belong to reloading_. A second reload before the layout finds nothing here and
    // leaves those waiting cells as they are.
    visible_.clear();
    for (auto& [s, v] : headerViews_) v->removeFromSuperview();
    for (auto& [s, v] : footerViews_) v->removeFromSuperview();
    headerViews_.clear();
    footerViews_.clear();
    loadModel(countsFromDataSource());
}

// Serves footers as well as headers. An untitled heading takes no room in a plain table, but in a
// grouped one it keeps a gap between the groups.
double TableView::automaticHeaderHeight(const std::string& title, int) const {
    if (style_ == TableViewStyle::Plain) return title.empty() ? 0 : kPlainHeaderHeight;
    return title.empty() ? kGroupedGap : kGroupedTitledHeight;
}

// Rebuilds the model from the row counts. knownHeights is indexed by the new flat rows and holds
// -1 where the delegate must be asked; left empty, as in a full reload, it has every row asked.
void TableView::loadModel(const std::vector<int>& counts, const std::vector<double>& knownHeights) {
    auto del = delegate();
    sections_.assign(counts.size(), SectionModel{});
    int total = 0;
    for (size_t s = 0; s < counts.size(); ++s) {
        sections_[s].rows = counts[s];
        // Counts of 2, 0 and 3 give first rows 0, 2 and 2 and a total of 5: an empty section
        // shares its first row with the next.
        sections_[s].firstRow = total;
        total += counts[s];
    }
    // Without a delegate the rows simply keep this common height.
    rowHeights_.assign(total, rowHeight_);
    rowTop_.assign(total, 0);
    for (size_t s = 0; s < sections_.size(); ++s) {
        SectionModel& m = sections_[s];
        const int section = static_cast<int>(s);
        readSectionHeadings(m, section);
        if (del) {
            for (int r = 0; r < m.rows; ++r) {
                const auto flat = static_cast<size_t>(m.firstRow + r);
                const bool known = flat < knownHeights.size() && knownHeights[flat] >= 0;
                rowHeights_[flat] =
                    known ? knownHeights[flat] : std::max(0.0, del->heightForRow(*this, IndexPath(section, r)));
            }
        }
    }
    layoutPositions();
}

void TableView::readSectionHeadings(SectionModel& m, int section) {
    auto ds = dataSource();
    auto del = delegate();
    if (ds) {
        m.headerTitle = ds->titleForHeader(*this, section);
        m.footerTitle = ds->titleForFooter(*this, section);
    }
    // The height is settled in three steps: the delegate's answer, then the table-wide setting,
    // then one from the style and title. A negative number passes on to the next step, while 0 is
    // an answer and leaves the heading out of view.
    double h = del ? del->heightForHeader(*this, section) : -1;
    if (h < 0) h = sectionHeaderHeight_ >= 0 ? sectionHeaderHeight_ : automaticHeaderHeight(m.headerTitle, section);
    m.headerHeight = h;
    double f = del ? del->heightForFooter(*this, section) : -1;
    if (f < 0) f = sectionFooterHeight_ >= 0 ? sectionFooterHeight_ : automaticHeaderHeight(m.footerTitle, section);
    m.footerHeight = f;
}

// Short way for rows added at the end of the last section: only they are measured. Returns false
// with the model unchanged when a title or heading height differs, since that could move earlier
// rows; the caller then goes the long way. sections_ must not be empty.
bool TableView::appendRows(const std::vector<int>& after) {
    for (size_t s = 0; s < sections_.size(); ++s) {
        // Read into a copy, so that a difference found in a later section leaves nothing half
        // changed.
        SectionModel read = sections_[s];
        readSectionHeadings(read, static_cast<int>(s));
        const SectionModel& now = sections_[s];
        if (read.headerTitle != now.headerTitle || read.footerTitle != now.footerTitle ||
            read.headerHeight != now.headerHeight || read.footerHeight != now.footerHeight)
            return false;
    }
    highlighted_.reset();
    // The headings agree, but their views are still dropped, so that the next layout asks the
    // delegate for its own views again.
    dropSectionViews();
    auto del = delegate();
    SectionModel& last = sections_.back();
    const int section = static_cast<int>(sections_.size()) - 1;
    // The new rows start where the last footer stood, and the footer moves down behind them.
    double y = last.footerTop;
    for (int r = last.rows; r < after.back(); ++r) {
        const double h = del ? std::max(0.0, del->heightForRow(*this, IndexPath(section, r))) : rowHeight_;
        rowHeights_.push_back(h);
        rowTop_.push_back(y);
        y += h;
    }
    last.rows = after.back();
    // Adds just the height of the new rows, so it must run before footerTop is overwritten: two
    // rows of 44 on a footer at 440 bring y to 528, and the content grows by 88.
    contentHeight_ += y - last.footerTop;
    last.footerTop = y;
    setContentSize({bounds().width(), contentHeight_});
    setNeedsLayout();
    return true;
}

// Short way for sections added at the end. The rows before them keep their flat indices and
// positions, so visible cells and the selection need no translation.
void TableView::appendSections(const std::vector<int>& after) {
    highlighted_.reset();
    auto del = delegate();
    const size_t first = sections_.size();
    int total = static_cast<int>(rowHeights_.size());
    double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    // New sections start below the last footer, or below the table's header view when there were
    // no sections.
    if (!sections_.empty()) y = sections_.back().footerTop + sections_.back().footerHeight;
    for (size_t s = first; s < after.size(); ++s) {
        SectionModel m;
        const int section = static_cast<int>(s);
        m.rows = after[s];
        m.firstRow = total;
        total += m.rows;
        readSectionHeadings(m, section);
        m.headerTop = y;
        y += m.headerHeight;
        for (int r = 0; r < m.rows; ++r) {
            const double h = del ? std::max(0.0, del->heightForRow(*this, IndexPath(section, r))) : rowHeight_;
            rowHeights_.push_back(h);
            rowTop_.push_back(y);
            y += h;
        }
        m.footerTop = y;
        y += m.footerHeight;
        sections_.push_back(std::move(m));
    }
    // The total is built up again from y instead of being added to contentHeight_, which already
    // counted the footer view.
    if (tableFooterView_) y += tableFooterView_->frame().height();
    contentHeight_ = y;
    setContentSize({bounds().width(), contentHeight_});
    setNeedsLayout();
}

// The maps are keyed by section number, so views left in them could end up on the wrong section
// after a change; updateSectionViews() makes new ones as needed.
void TableView::dropSectionViews() {
    for (auto& [s, v] : headerViews_) v->removeFromSuperview();
    for (auto& [s, v] : footerViews_) v->removeFromSuperview();
    headerViews_.clear();
    footerViews_.clear();
}

// Stacks everything from top to bottom. With a table header of 50, a section header of 28 and two
// rows of 44, the rows start at 78 and 122 and the footer at 166. rowsInRange() searches rowTop_
// by halves and so needs these positions in ascending order, which holds while no height is
// negative.
void TableView::layoutPositions() {
    double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    for (SectionModel& m : sections_) {
        m.headerTop = y;
        y += m.headerHeight;
        for (int r = 0; r < m.rows; ++r) {
            rowTop_[m.firstRow + r] = y;
            y += rowHeights_[m.firstRow + r];
        }
        m.footerTop = y;
        y += m.footerHeight;
    }
    if (tableFooterView_) y += tableFooterView_->frame().height();
    contentHeight_ = y;
    setContentSize({bounds().width(), contentHeight_});
}

// Checks nothing: p has to name a row of the current model, or the section lookup runs out of
// range.
int TableView::flatIndex(const IndexPath& p) const { return sections_[p.section].firstRow + p.row; }

IndexPath TableView::indexPathForFlat(int flat) const {
    // Finds the first section that starts after the row and takes the one before it. With first
    // rows 0, 2 and 2 and counts 2, 0 and 3, flat row 2 gives section 2, row 0, and not the empty
    // section 1.
    auto it = std::upper_bound(sections_.begin(), sections_.end(), flat,
                               [](int f, const SectionModel& m) { return f < m.firstRow; });
    // Empty sections share their first row with the next one; step back to
    // the section that holds the row.
    int s = static_cast<int>(it - sections_.begin()) - 1;
    while (s > 0 && sections_[s].rows == 0) --s;
    return IndexPath(s, flat - sections_[s].firstRow);
}

bool TableView::isValid(const IndexPath& p) const {
    return p.section >= 0 && p.section < static_cast<int>(sections_.size()) && p.row >= 0 &&
           p.row < sections_[p.section].rows;
}

// Returns the flat rows that touch top to bottom as a half-open range, with equal ends when there
// are none. Rows of zero height can lie inside it, so the callers pass over them.
std::pair<int, int> TableView::rowsInRange(double top, double bottom) const {
    const int n = static_cast<int>(rowTop_.size());
    if (n == 0 || bottom <= top) return {0, 0};
    // The last row starting at or above top may still reach below it. With rows of 44 from 0, the
    // range 50 to 100 gives first 1 (44 to 88) and last 3, so rows 1 and 2.
    int first = static_cast<int>(std::upper_bound(rowTop_.begin(), rowTop_.end(), top) - rowTop_.begin()) - 1;
    first = std::max(first, 0);
    while (first < n && rowTop_[first] + rowHeights_[first] <= top) ++first;
    int last = static_cast<int>(std::lower_bound(rowTop_.begin() + first, rowTop_.end(), bottom) - rowTop_.begin());
    return {first, std::max(first, last)};
}

// ---- counts and positions

int TableView::numberOfSections() {
    ensureModel();
    return static_cast<int>(sections_.size());
}

int TableView::numberOfRows(int section) {
    ensureModel();
    if (section < 0 || section >= static_cast<int>(sections_.size())) return 0;
    return sections_[section].rows;
}

Rect TableView::rectForRow(const IndexPath& p) {
    ensureModel();
    if (!isValid(p)) return {};
    int f = flatIndex(p);
    return Rect(0, rowTop_[f], bounds().width(), rowHeights_[f]);
}

Rect TableView::rectForSection(int section) {
    ensureModel();
    if (section < 0 || section >= static_cast<int>(sections_.size())) return {};
    const SectionModel& m = sections_[section];
    return Rect(0, m.headerTop, bounds().width(), m.footerTop + m.footerHeight - m.headerTop);
}

Rect TableView::rectForHeaderInSection(int section) {
    ensureModel();
    if (section < 0 || section >= static_cast<int>(sections_.size())) return {};
    return Rect(0, sections_[section].headerTop, bounds().width(), sections_[section].headerHeight);
}

Rect TableView::rectForFooterInSection(int section) {
    ensureModel();
    if (section < 0 || section >= static_cast<int>(sections_.size())) return {};
    return Rect(0, sections_[section].footerTop, bounds().width(), sections_[section].footerHeight);
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) {
    ensureModel();
    if (p.x < 0 || p.x >= bounds().width()) return std::nullopt;
    // An empty range would find nothing, so the point is given a sliver of height. The exact test
    // in the loop then rules out points on headers, footers and other gaps between rows.
    auto [first, last] = rowsInRange(p.y, p.y + 1e-9);
    for (int f = first; f < last; ++f)
        if (p.y >= rowTop_[f] && p.y < rowTop_[f] + rowHeights_[f]) return indexPathForFlat(f);
    return std::nullopt;
}

std::vector<IndexPath> TableView::indexPathsForRowsInRect(const Rect& rect) {
    ensureModel();
    std::vector<IndexPath> out;
    auto [first, last] = rowsInRange(rect.minY(), rect.maxY());
    for (int f = first; f < last; ++f)
        if (rowHeights_[f] > 0) out.push_back(indexPathForFlat(f));
    return out;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    // visible_ is brought up to date only by layout, so a pending one runs before the cells are
    // handed out.
    layoutIfNeeded();
    std::vector<std::shared_ptr<TableViewCell>> out;
    out.reserve(visible_.size());
    for (auto& [flat, cell] : visible_) out.push_back(cell);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    layoutIfNeeded();
    std::vector<IndexPath> out;
    for (auto& [flat, cell] : visible_) out.push_back(indexPathForFlat(flat));
    return out;
}

// Null means that the row does not exist or that it has no cell now because it is out of view.
std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& p) {
    layoutIfNeeded();
    if (!isValid(p)) return nullptr;
    auto it = visible_.find(flatIndex(p));
    return it == visible_.end() ? nullptr : it->second;
}

// Unlike the lookups above, this runs no layout and reads visible_ as it stands; a cell that is in
// no row gives nothing.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    for (auto& [flat, c] : visible_)
        if (c.get() == &cell) return indexPathForFlat(flat);
    return std::nullopt;
}

std::vector<std::string> TableView::sectionIndexTitles() {
    auto ds = dataSource();
    return ds ? ds->sectionIndexTitles(*this) : std::vector<std::string>{};
}

void TableView::scrollToRow(const IndexPath& p, TableViewScrollPosition position, bool animated) {
    ensureModel();
    if (!isValid(p)) {
        ZPLOG_WARN("TableView: scrolling to row {} that does not exist", p.toString());
        return;
    }
    const Rect r = rectForRow(p);
    const EdgeInsets inset = adjustedContentInset();
    const double h = bounds().height();
    // The part of the content left clear by the insets lies between these two.
    const double top = contentOffset().y + inset.top, bottom = contentOffset().y + h - inset.bottom;
    double y = contentOffset().y;
    // None scrolls as little as needed: a row cut off above goes to the top, one cut off below to
    // the bottom, and one wholly in view stays put.
    if (position == TableViewScrollPosition::None) {
        if (r.minY() < top) position = TableViewScrollPosition::Top;
        else if (r.maxY() > bottom) position = TableViewScrollPosition::Bottom;
        else return;
    }
    switch (position) {
    case TableViewScrollPosition::Top: y = r.minY() - inset.top; break;
    // Centres the row in the clear part: with h 600 and insets of 64 and 36 the centre lies 314
    // below the offset, so a row centred at 1000 gives y 686.
    case TableViewScrollPosition::Middle: y = r.midY() - (inset.top + h - inset.bottom) / 2; break;
    case TableViewScrollPosition::Bottom: y = r.maxY() - h + inset.bottom; break;
    case TableViewScrollPosition::None: break;
    }
    // Rows near either end cannot always reach the place asked for, so the offset stops at the
    // scroll view's limits.
    y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset({contentOffset().x, y}, animated);
}

// ---- cells

void TableView::registerCellClass(const std::string& identifier,
                                 std::function<std::shared_ptr<TableViewCell>()> factory) {
    reusePool_.registerFactory(identifier, std::move(factory));
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
    // The cell that showed the row being made before the reload, when it is
    // of the kind asked for.
    if (auto kept = reloading_.find(makingRow_);
        kept != reloading_.end() && !identifier.empty() && kept->second->reuseIdentifier() == identifier) {
        auto cell = std::move(kept->second);
        reloading_.erase(kept);
        // The row's data may have changed in the reload, so even a cell that returns to its own
        // row is prepared anew.
        cell->prepareForReuse();
        return cell;
    }
    return reusePool_.dequeue(identifier);
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) { reusePool_.recycle(cell); }

// Hands the cells that no row claimed after a reload to the pool.
void TableView::recycleReloadedCells() {
    for (const auto& entry : reloading_) {
        const std::shared_ptr<TableViewCell>& cell = entry.second;
        // A data source may hand out a cell of its own again, for any row.
        const bool shown = std::any_of(visible_.begin(), visible_.end(),
                                       [&cell](const auto& row) { return row.second == cell; });
        if (!shown) recycle(cell);
    }
    reloading_.clear();
}

std::shared_ptr<TableViewCell> TableView::makeCell(const IndexPath& p) {
    std::shared_ptr<TableViewCell> cell;
    // Set only around the data source's call, so that dequeueReusableCell() knows which row is
    // being made; at -1 it finds no kept cell and turns to the pool.
    makingRow_ = flatIndex(p);
    if (auto ds = dataSource()) cell = ds->cellForRow(*this, p);
    makingRow_ = -1;
    // A plain cell stands in when the data source is gone or returns null, so the callers can use
    // the result unchecked.
    if (!cell) cell = std::make_shared<TableViewCell>();
    return cell;
}

// Brings a cell in line with the table's state. It runs for each new cell and again for the
// visible ones when editing changes, so it must bear being repeated.
void TableView::configureCell(TableViewCell& cell, const IndexPath& p) {
    cell.setSelected(selected_.count(p) > 0);
    cell.setHighlighted(highlighted_ == p);
    cell.setShowsSeparator(separatorStyle_ != TableViewCellSeparatorStyle::None);
    cell.setSeparatorColor(separatorColor_);
    cell.setEditing(editing_ && dataSource() && dataSource()->canEditRow(*this, p));
    if (auto control = cell.editingDeleteControl()) {
        // Cells are reused and configured more than once; without this, one tap would run a hook
        // for each earlier pass.
        control->removeTargets();
        // Held weakly, so that a hook on the cell's own control does not keep the cell alive.
        std::weak_ptr<View> weakCell = cell.weak_from_this();
        control->addTarget(ControlEvent::TouchUpInside, [this, weakCell](Control&) {
            auto c = weakCell.lock();
            if (!c) return;
            // The row is looked up at the tap, because the cell may have moved to another row
            // since it was configured.
            if (auto ip = indexPathForCell(static_cast<TableViewCell&>(*c))) swipeRow(*ip);
        });
    }
}

// Works in two passes: the first recycles the cells of rows that left the bounds, so that the
// second can use them for rows that came in.
void TableView::updateVisibleCells() {
    const Rect b = bounds();
    auto [first, last] = rowsInRange(b.minY(), b.maxY());
    for (auto it = visible_.begin(); it != visible_.end();) {
        const int f = it->first;
        if (f < first || f >= last || rowHeights_[f] <= 0) {
            // An open row is closed before its cell goes to the pool, or its buttons could turn up
            // on another row. closeSwipe() needs the entry still in visible_.
            if (swipedRow_ && flatIndex(*swipedRow_) == f) closeSwipe();
            recycle(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    auto del = delegate();
    for (int f = first; f < last; ++f) {
        if (rowHeights_[f] <= 0) continue;
        const Rect frame(0, rowTop_[f], b.width(), rowHeights_[f]);
        auto it = visible_.find(f);
        if (it != visible_.end()) {
            // A row still in view keeps its cell, but rows above it may have changed, so it is
            // moved to its present place.
            it->second->setFrame(frame);
            continue;
        }
        const IndexPath p = indexPathForFlat(f);
        auto cell = makeCell(p);
        cell->setFrame(frame);
        configureCell(*cell, p);
        // A cell kept across a reload is in place already.
        if (cell->superview().get() != this) insertSubview(cell, 0);
        visible_[f] = cell;
        // Told last, so the delegate sees a cell that is placed and configured and can still
        // change its look.
        if (del) del->willDisplayCell(*this, *cell, p);
    }
    // Must wait until the loop is done: up to then the rows being made can still claim their old
    // cells.
    recycleReloadedCells();
}

// The delegate's own view comes first, then a label with the title. With neither the result is
// null, and the heading's room stays blank.
std::shared_ptr<View> TableView::makeSectionView(int section, bool header) {
    auto del = delegate();
    std::shared_ptr<View> view = del ? (header ? del->viewForHeader(*this, section) : del->viewForFooter(*this, section))
                                     : nullptr;
    if (view) return view;
    const std::string& title = header ? sections_[section].headerTitle : sections_[section].footerTitle;
    if (title.empty()) return nullptr;
    view = std::make_shared<View>();
    if (style_ == TableViewStyle::Plain) view->setBackgroundColor(Color::rgba(0.97, 0.97, 0.97));
    auto label = std::make_shared<Label>();
    label->setText(title);
    label->setFont(Font::systemFont(style_ == TableViewStyle::Plain ? 15 : 13));
    label->setTextColor(style_ == TableViewStyle::Plain ? Color::blackColor() : Color::white(0.43));
    label->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    view->addSubview(label);
    // The label spans the view less the margins.
    view->setFrame(Rect(0, 0, 320, 28));
    label->setFrame(Rect(15, 0, 290, 28));
    return view;
}

void TableView::updateSectionViews() {
    const Rect b = bounds();
    // Pinned headers stop here, below whatever covers the top inset, not at the edge of the
    // bounds.
    const double pinTop = b.minY() + adjustedContentInset().top;
    for (int s = 0; s < static_cast<int>(sections_.size()); ++s) {
        const SectionModel& m = sections_[s];
        const double sectionBottom = m.footerTop + m.footerHeight;
        // Header frame, held at the top in plain tables while its section
        // is in view.
        Rect header(0, m.headerTop, b.width(), m.headerHeight);
        if (style_ == TableViewStyle::Plain && m.headerHeight > 0) {
            // Take a header 28 high at 100 whose section ends at 400. With pinTop at 50 it stays
            // at 100, at 200 it is held at 200, and at 390 it stops at 372, so the end of the
            // section pushes it out.
            double y = std::max(m.headerTop, pinTop);
            y = std::min(y, sectionBottom - m.headerHeight);
            header.origin.y = std::max(y, m.headerTop);
        }
        Rect footer(0, m.footerTop, b.width(), m.footerHeight);
        // Makes, moves or removes one heading, depending on whether its rectangle touches the
        // bounds. The header passed in is already pinned, so it counts as in view even when its
        // own place has scrolled away.
        auto place = [&](std::map<int, std::shared_ptr<View>>& views, const Rect& r, bool isHeader) {
            auto it = views.find(s);
            const bool inView = r.height() > 0 && r.maxY() > b.minY() && r.minY() < b.maxY();
            if (!inView) {
                if (it != views.end()) {
                    it->second->removeFromSuperview();
                    views.erase(it);
                }
                return;
            }
            if (it == views.end()) {
                auto v = makeSectionView(s, isHeader);
                // Nothing is stored when there is no view, so the next layout asks again.
                if (!v) return;
                it = views.emplace(s, v).first;
                addSubview(v);
            } else if (subviews().back() != it->second && isHeader) {
                // Keeps the header above the rows that pass beneath it while it is pinned.
                bringSubviewToFront(it->second);
            }
            it->second->setFrame(r);
        };
        place(headerViews_, header, true);
        place(footerViews_, footer, false);
    }
}

void TableView::layoutSubviews() {
    ensureModel();
    // The content is as wide as the table, so a new width is taken over here; the row heights are
    // not measured again for it.
    if (contentSize().width != bounds().width()) setContentSize({bounds().width(), contentHeight_});
    updateVisibleCells();
    updateSectionViews();
    const double w = bounds().width();
    if (tableHeaderView_) tableHeaderView_->setFrame(Rect(0, 0, w, tableHeaderView_->frame().height()));
    if (tableFooterView_)
        tableFooterView_->setFrame(
            Rect(0, contentHeight_ - tableFooterView_->frame().height(), w, tableFooterView_->frame().height()));
    emptyText_.update(*this, hasNoRows(), tableHeaderView_ ? tableHeaderView_->frame().height() : 0);
    ScrollView::layoutSubviews();
}

// ---- saying it is empty

void TableView::setEmptyText(std::string text, std::string hint) {
    emptyText_.set(std::move(text), std::move(hint));
    setNeedsLayout();
}

bool TableView::hasNoRows() {
    ensureModel();
    // Also true without any sections, since all_of holds for an empty range.
    return std::all_of(sections_.begin(), sections_.end(), [](const SectionModel& s) { return s.rows == 0; });
}

bool TableView::saysItIsEmpty() {
    layoutIfNeeded();
    return emptyText_.isShown();
}

void TableView::setEmptyTextSuppressed(bool suppressed) {
    emptyText_.setSuppressed(suppressed);
    setNeedsLayout();
}

// ---- updates

void TableView::reloadRows(const std::vector<IndexPath>& paths) {
    // The pair applies a lone call at once, while a call inside the caller's own beginUpdates()
    // block only adds to that batch. The other row and section calls work the same way.
    beginUpdates();
    for (auto& p : paths) pendingUpdate_.reloadRow(p);
    endUpdates();
}

void TableView::insertRows(const std::vector<IndexPath>& paths) {
    beginUpdates();
    for (auto& p : paths) pendingUpdate_.insertRow(p);
    endUpdates();
}

void TableView::deleteRows(const std::vector<IndexPath>& paths) {
    beginUpdates();
    for (auto& p : paths) pendingUpdate_.deleteRow(p);
    endUpdates();
}

void TableView::insertSections(const std::vector<int>& sections) {
    beginUpdates();
    for (int s : sections) pendingUpdate_.insertSection(s);
    endUpdates();
}

void TableView::deleteSections(const std::vector<int>& sections) {
    beginUpdates();
    for (int s : sections) pendingUpdate_.deleteSection(s);
    endUpdates();
}

void TableView::beginUpdates() { ++updateDepth_; }

void TableView::endUpdates() {
    // An end without a matching begin is ignored, which keeps the depth from going below zero.
    if (updateDepth_ == 0) return;
    if (--updateDepth_ > 0) return;
    // Taken out and emptied before it is applied, so that changes started by a callback during the
    // update begin a batch of their own.
    IndexPathBatchUpdate update = std::move(pendingUpdate_);
    pendingUpdate_ = IndexPathBatchUpdate();
    if (!update.isEmpty()) applyUpdate(update);
}

// Carries the measured heights over to the new flat rows, for loadModel(). With heights 40, 50 and
// 60, deleting row 1 and inserting one at the end gives 40, 60 and -1; reloaded rows also stay at
// -1. It reads the old model, so it must run before that is replaced.
std::vector<double> TableView::heightsAcross(const IndexPathBatchUpdate& update, const std::vector<int>& after) const {
    std::vector<int> firstAfter(after.size(), 0);
    int total = 0;
    for (size_t s = 0; s < after.size(); ++s) {
        firstAfter[s] = total;
        total += after[s];
    }
    std::vector<double> heights(static_cast<size_t>(total), -1);
    const auto& reloaded = update.reloadedRows();
    for (size_t s = 0; s < sections_.size(); ++s)
        for (int r = 0; r < sections_[s].rows; ++r) {
            const IndexPath old(static_cast<int>(s), r);
            if (std::find(reloaded.begin(), reloaded.end(), old) != reloaded.end()) continue;
            const auto now = update.map(old);
            // A row that is gone or falls outside the new counts is passed over, so the index
            // below stays inside heights.
            if (!now || now->section < 0 || static_cast<size_t>(now->section) >= after.size() || now->row < 0 ||
                now->row >= after[static_cast<size_t>(now->section)])
                continue;
            heights[static_cast<size_t>(firstAfter[static_cast<size_t>(now->section)] + now->row)] =
                rowHeights_[static_cast<size_t>(sections_[s].firstRow + r)];
        }
    return heights;
}

void TableView::applyUpdate(const IndexPathBatchUpdate& update) {
    if (needsReload_) return; // the coming reload reads everything anyway
    // Finds its row by the old flat index, so it has to come before any of the ways below changes
    // the model.
    closeSwipe();
    std::vector<int> before;
    before.reserve(sections_.size());
    // The old counts come from the model, because the data source must already hold the new data
    // when the update ends.
    for (auto& m : sections_) before.push_back(m.rows);
    const std::vector<int> after = countsFromDataSource();
    // Sections added after the last one (a list paging in more groups)
    // touch none before: only they are measured, so a page costs the same
    // however many came before it.
    if (update.onlyAppendsSections(before, after)) {
        appendSections(after);
        return;
    }
    if (auto problem = update.validate(before, after)) {
        ZPLOG_ERROR("TableView: invalid update ({}); reloading all rows", *problem);
        // The reload also clears the selection, which cannot be carried over when the changes do
        // not fit the counts.
        reloadData();
        return;
    }
    // An append (a new message at the end of a chat) touches no row before.
    if (update.onlyAppendsRows(before) && appendRows(after)) return;

    // Cells, heights and selection follow their rows; deleted and reloaded
    // rows lose their cells, and only they and the inserted rows are
    // measured again.
    std::vector<std::pair<IndexPath, std::shared_ptr<TableViewCell>>> kept;
    const auto& reloaded = update.reloadedRows();
    const std::vector<double> keptHeights = heightsAcross(update, after);
    for (auto& [flat, cell] : visible_) {
        // Old flat indices mean something only while the old model stands, so every visible cell
        // is translated to its new path before loadModel().
        const IndexPath old = indexPathForFlat(flat);
        auto now = update.map(old);
        if (!now || std::find(reloaded.begin(), reloaded.end(), old) != reloaded.end()) recycle(cell);
        else kept.emplace_back(*now, cell);
    }
    visible_.clear();
    std::set<IndexPath> selected;
    for (const IndexPath& p : selected_)
        if (auto now = update.map(p)) selected.insert(*now);
    selected_ = std::move(selected);
    highlighted_.reset();
    dropSectionViews();

    loadModel(after, keptHeights);
    // The new flat indices exist only once the model is loaded. The coming layout moves these
    // cells into place and makes those that are missing.
    for (auto& [p, cell] : kept) visible_[flatIndex(p)] = cell;
    setNeedsLayout();
}

// ---- selection

void TableView::selectRow(const IndexPath& p, bool animated, TableViewScrollPosition position) {
    ensureModel();
    if (!isValid(p)) return;
    if (!allowsMultipleSelection_) {
        // Walks a copy, because deselectRow() erases from selected_ during the loop.
        for (const IndexPath& other : std::set<IndexPath>(selected_))
            if (other != p) deselectRow(other, animated);
    }
    selected_.insert(p);
    auto it = visible_.find(flatIndex(p));
    // A row out of view is only recorded in selected_; configureCell() marks its cell when it is
    // made.
    if (it != visible_.end()) it->second->setSelected(true, animated);
    if (position != TableViewScrollPosition::None) scrollToRow(p, position, animated);
}

void TableView::deselectRow(const IndexPath& p, bool animated) {
    if (!selected_.erase(p)) return;
    // flatIndex() needs a row that exists, so a path that no longer does leaves the selection
    // without touching a cell.
    if (!isValid(p)) return;
    auto it = visible_.find(flatIndex(p));
    if (it != visible_.end()) it->second->setSelected(false, animated);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    if (selected_.empty()) return std::nullopt;
    // With several rows selected this is the first in the set's order, not the one selected last.
    return *selected_.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const {
    return std::vector<IndexPath>(selected_.begin(), selected_.end());
}

void TableView::setHighlightedRow(std::optional<IndexPath> row) {
    if (row == highlighted_) return;
    if (highlighted_ && isValid(*highlighted_)) {
        auto it = visible_.find(flatIndex(*highlighted_));
        if (it != visible_.end()) it->second->setHighlighted(false);
    }
    highlighted_ = row;
    if (highlighted_ && isValid(*highlighted_)) {
        auto it = visible_.find(flatIndex(*highlighted_));
        if (it != visible_.end()) it->second->setHighlighted(true);
    }
}

void TableView::touchDown(Point p) {
    if (swipedRow_ || !allowsSelection_ || (editing_ && !allowsSelectionDuringEditing_)) return;
    setHighlightedRow(indexPathForRowAtPoint(p));
}

void TableView::touchAbandoned() { setHighlightedRow(std::nullopt); }

void TableView::tapped(Point p) {
    // The finger is up, so the highlight goes first, whichever way the tap ends.
    setHighlightedRow(std::nullopt);
    // A tap while a row shows its actions only hides them.
    if (swipedRow_) {
        closeSwipe();
        return;
    }
    if (!allowsSelection_ || (editing_ && !allowsSelectionDuringEditing_)) return;
    auto ip = indexPathForRowAtPoint(p);
    if (!ip) return;
    auto del = delegate();
    if (allowsMultipleSelection_ && selected_.count(*ip)) {
        deselectRow(*ip);
        if (del) del->didDeselectRow(*this, *ip);
        return;
    }
    if (!allowsMultipleSelection_) {
        for (const IndexPath& other : std::set<IndexPath>(selected_)) {
            if (other == *ip) continue;
            // Done here rather than left to selectRow(), which drops the other rows without
            // telling the delegate.
            deselectRow(other);
            if (del) del->didDeselectRow(*this, other);
        }
    }
    selectRow(*ip);
    // The selection is changed before the delegate hears of it. In single selection, a tap on the
    // row already selected comes here too and is reported again.
    if (del) del->didSelectRow(*this, *ip);
}

// ---- editing and swiping

void TableView::setEditing(bool editing, bool animated) {
    if (editing == editing_) return;
    editing_ = editing;
    closeSwipe();
    (void)animated;
    // canEditRow() may differ from row to row, so each visible cell is configured again rather
    // than just switched over.
    for (auto& [flat, cell] : visible_) configureCell(*cell, indexPathForFlat(flat));
}

// An empty result means the row cannot be swiped: it does not exist, there is no data source, or
// canEditRow() refuses. An editable row has at least the delete action made below.
std::vector<TableViewRowAction> TableView::actionsForRow(const IndexPath& p) {
    ensureModel();
    auto ds = dataSource();
    if (!isValid(p) || !ds || !ds->canEditRow(*this, p)) return {};
    auto del = delegate();
    std::vector<TableViewRowAction> actions;
    if (del) actions = del->editActionsForRow(*this, p);
    if (actions.empty()) {
        TableViewRowAction remove;
        remove.title = del ? del->titleForDeleteConfirmationButton(*this, p) : "Delete";
        std::weak_ptr<TableViewDataSource> weakDs = ds;
        remove.handler = [this, weakDs](const IndexPath& ip) {
            // Only passes the request on: the data source removes its data and then tells the
            // table through deleteRows() or a reload.
            if (auto source = weakDs.lock()) source->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, ip);
        };
        actions.push_back(std::move(remove));
    }
    return actions;
}

// Gives the cell its buttons but does not open it; the caller sets the swipe offset, at once or as
// the finger moves.
void TableView::revealActions(const IndexPath& p, TableViewCell& cell) {
    std::vector<std::shared_ptr<Button>> buttons;
    for (auto& action : actionsForRow(p)) {
        auto button = std::make_shared<Button>();
        button->setTitle(action.title);
        button->setTitleColor(Color::whiteColor());
        button->setBackgroundColor(action.color);
        button->setAccessibilityLabel(action.title);
        // Each button is as wide as its title plus the padding: a title of 40 gives 70.
        const double width = button->titleLabel()->sizeThatFits({0, 0}).width + kActionPadding;
        button->setFrame(Rect(0, 0, width, cell.bounds().height()));
        auto handler = action.handler;
        button->addTarget(ControlEvent::TouchUpInside, [this, p, handler](Control&) {
            closeSwipe();
            if (handler) handler(p);
        });
        buttons.push_back(std::move(button));
    }
    cell.setActionButtons(std::move(buttons));
}

bool TableView::swipeRow(const IndexPath& p) {
    if (actionsForRow(p).empty()) return false;
    closeSwipe();
    // Only rows in view have cells, so the row is brought in first; cellForRowAtIndexPath() then
    // runs the layout that makes its cell.
    scrollToRow(p, TableViewScrollPosition::None, false);
    auto cell = cellForRowAtIndexPath(p);
    if (!cell) return false;
    revealActions(p, *cell);
    cell->setSwipeOffset(cell->actionButtonsWidth());
    cell->layoutIfNeeded();
    // Set last, once the cell really is open. The closeSwipe() above has cleared any earlier row.
    swipedRow_ = p;
    return true;
}

bool TableView::performRowAction(const IndexPath& p, const std::string& title) {
    for (auto& action : actionsForRow(p)) {
        if (action.title != title) continue;
        // Closed before the handler runs, because the handler may delete the row, and p would then
        // name another row or none.
        closeSwipe();
        if (action.handler) action.handler(p);
        return true;
    }
    return false;
}

void TableView::endSwiping() { closeSwipe(); }

void TableView::closeSwipe() {
    // swipedRow_ is a row resting open and swipingRow_ one under the finger. Both are closed,
    // since a reload or an update can come in the middle of a drag.
    for (auto* row : {&swipedRow_, &swipingRow_}) {
        if (!*row) continue;
        if (isValid(**row)) {
            auto it = visible_.find(flatIndex(**row));
            if (it != visible_.end()) {
                it->second->setSwipeOffset(0);
                it->second->setActionButtons({});
            }
        }
        row->reset();
    }
}

// Decides whether the table takes a sideways drag: true makes p's row the one that trackedMove()
// and trackedEnd() work on.
bool TableView::beginsHorizontalTracking(Point p, double dx) {
    auto ip = indexPathForRowAtPoint(p);
    setHighlightedRow(std::nullopt);
    if (swipedRow_) {
        // Dragging the open row moves it; dragging another closes it.
        if (ip == swipedRow_) {
            // For the length of the drag the open row counts as swiping instead of swiped;
            // trackedEnd() turns it back or closes it.
            swipingRow_ = swipedRow_;
            swipedRow_.reset();
            auto it = visible_.find(flatIndex(*swipingRow_));
            // The drag goes on from the present offset, so an open row does not jump when it is
            // touched.
            swipeStartOffset_ = it != visible_.end() ? it->second->swipeOffset() : 0;
            return true;
        }
        closeSwipe();
        return false;
    }
    // Only a drag to the left opens a row, and not in editing mode.
    if (dx >= 0 || !ip || editing_) return false;
    auto it = visible_.find(flatIndex(*ip));
    if (it == visible_.end() || actionsForRow(*ip).empty()) return false;
    revealActions(*ip, *it->second);
    swipingRow_ = ip;
    swipeStartOffset_ = 0;
    return true;
}

void TableView::trackedMove(double dx, double) {
    if (!swipingRow_) return;
    auto it = visible_.find(flatIndex(*swipingRow_));
    if (it == visible_.end()) return;
    TableViewCell& cell = *it->second;
    // dx counts from the start of the drag and is negative to the left, so subtracting it opens
    // the row: from 0, a dx of -50 gives 50.
    double offset = swipeStartOffset_ - dx;
    const double full = cell.actionButtonsWidth();
    // Past the buttons the row follows at a third of the speed.
    if (offset > full) offset = full + (offset - full) / 3;
    // With buttons 90 wide, a pull of 120 shows as 90 + 30 / 3 = 100; a push to the right stops at
    // 0.
    cell.setSwipeOffset(std::max(0.0, offset));
}

void TableView::trackedEnd(double dx, double) {
    if (!swipingRow_) return;
    const IndexPath p = *swipingRow_;
    auto it = visible_.find(flatIndex(p));
    // The row may have scrolled away or been removed during the drag; then there is no cell to
    // settle, only the state to clear.
    if (it == visible_.end()) {
        swipingRow_.reset();
        return;
    }
    TableViewCell& cell = *it->second;
    const double offset = swipeStartOffset_ - dx;
    // Judged by the finger's whole travel, not the slowed offset on screen. Past the threshold the
    // row springs to the full width of its buttons, otherwise it closes, even if it was open
    // before.
    if (offset > kSwipeRevealThreshold) {
        cell.setSwipeOffset(cell.actionButtonsWidth());
        swipingRow_.reset();
        swipedRow_ = p;
    } else {
        closeSwipe();
    }
}

} // namespace platform

#pragma once

#include "CellReusePool.h"
#include "Color.h"
#include "IndexPath.h"
#include "IndexPathBatchUpdate.h"
#include "ListEmptyText.h"
#include "ScrollView.h"
#include "TableViewCell.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewCellEditingStyle { None, Delete, Insert };
enum class TableViewCellSeparatorStyle { None, SingleLine };

// A button revealed by swiping a row to the left.
struct TableViewRowAction {
    std::string title;
    Color color = Color::rgba(1, 0.23, 0.19);
    std::function<void(const IndexPath&)> handler;
};

// Where a table's rows come from. Every hook has a default: one section of
// no rows, no titles, rows that cannot be edited.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView&) { return 1; }
    virtual int numberOfRows(TableView&, int /*section*/) { return 0; }
    // The cell for a row, usually from dequeueReusableCell(); null gives an
    // empty cell.
    virtual std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) { return nullptr; }
    virtual std::string titleForHeader(TableView&, int /*section*/) { return {}; }
    virtual std::string titleForFooter(TableView&, int /*section*/) { return {}; }
    virtual std::vector<std::string> sectionIndexTitles(TableView&) { return {}; }
    virtual int sectionForSectionIndexTitle(TableView&, const std::string& /*title*/, int index) { return index; }
    // Rows that can be edited show the delete control while editing and can
    // be swiped.
    virtual bool canEditRow(TableView&, const IndexPath&) { return false; }
    virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle, const IndexPath&) {}
};

// How a table looks and what it reports. It is also the table's scroll
// view delegate.
class TableViewDelegate : public ScrollViewDelegate {
public:
    // Heights default to the table's rowHeight; a negative section height
    // means the table's choice (by title and style).
    virtual double heightForRow(TableView& tableView, const IndexPath& indexPath);
    virtual double heightForHeader(TableView&, int /*section*/) { return -1; }
    virtual double heightForFooter(TableView&, int /*section*/) { return -1; }
    virtual std::shared_ptr<View> viewForHeader(TableView&, int /*section*/) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooter(TableView&, int /*section*/) { return nullptr; }
    virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
    virtual void didSelectRow(TableView&, const IndexPath&) {}
    virtual void didDeselectRow(TableView&, const IndexPath&) {}
    // The swipe actions of an editable row; none gives one "Delete" action
    // that commits the Delete editing style to the data source.
    virtual std::vector<TableViewRowAction> editActionsForRow(TableView&, const IndexPath&) { return {}; }
    virtual std::string titleForDeleteConfirmationButton(TableView&, const IndexPath&) { return "Delete"; }
};

// A vertical list of rows in sections. Row heights are asked once per
// reload and kept (a batch update asks only for the rows it inserts or
// reloads); their running sums find the rows in view by binary
// search, and only those rows have cells. Cells scrolled out of view go to a
// pool per reuse identifier and come back through dequeueReusableCell().
// After a reload, the cell a row had comes back first to that row when it
// is still in view and asks for a cell of the same kind, so that an
// unchanged row keeps its place on screen and is not drawn again.
// Plain tables keep the header of the section at the top in view.
class TableView : public ScrollView {
public:
    static constexpr double kDefaultRowHeight = 44;
    // How far a row must be dragged left to stay open on its actions.
    static constexpr double kSwipeRevealThreshold = 40;

    explicit TableView(Rect frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;
    std::string className() const override { return "TableView"; }

    TableViewStyle style() const { return style_; }

    // ---- data source and delegate (held weakly)
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDelegate> delegate() const { return tableDelegate_.lock(); }
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    // ---- geometry
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double h);
    // Section header and footer heights when the delegate leaves them to
    // the table (negative: by title and style).
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double h);
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double h);
    std::shared_ptr<View> tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    std::shared_ptr<View> tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle s);
    Color separatorColor() const { return separatorColor_; }
    void setSeparatorColor(Color c);

    // ---- counts and positions (from the data as last loaded)
    int numberOfSections();
    int numberOfRows(int section);
    Rect rectForRow(const IndexPath& indexPath);
    Rect rectForSection(int section);
    Rect rectForHeaderInSection(int section);
    Rect rectForFooterInSection(int section);
    // The row under a point in the table's (content) coordinates.
    std::optional<IndexPath> indexPathForRowAtPoint(Point p);
    std::vector<IndexPath> indexPathsForRowsInRect(const Rect& rect);
    // Visible rows only (the table lays itself out first).
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    std::vector<std::string> sectionIndexTitles();
    void scrollToRow(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

    // ---- cell reuse
    void registerCellClass(const std::string& identifier, std::function<std::shared_ptr<TableViewCell>()> factory);
    // A recycled cell (prepared for reuse), else a new one from the
    // registered factory, else null.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);

    // ---- reloading and updates
    // Asks the data source again on the next layout; the selection is
    // cleared.
    void reloadData();
    void reloadRows(const std::vector<IndexPath>& indexPaths);
    void insertRows(const std::vector<IndexPath>& indexPaths);
    void deleteRows(const std::vector<IndexPath>& indexPaths);
    void insertSections(const std::vector<int>& sections);
    void deleteSections(const std::vector<int>& sections);
    // Changes between beginUpdates and endUpdates apply together. The
    // data source must already hold the new counts; an update that does not
    // match them is logged and replaced by a full reload.
    void beginUpdates();
    void endUpdates();

    // ---- selection
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool a) { allowsSelection_ = a; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool a) { allowsMultipleSelection_ = a; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool a) { allowsSelectionDuringEditing_ = a; }
    // These do not call the delegate, as on the phone.
    void selectRow(const IndexPath& indexPath, bool animated = false,
                   TableViewScrollPosition position = TableViewScrollPosition::None);
    void deselectRow(const IndexPath& indexPath, bool animated = false);
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const;

    // ---- editing and swipe actions
    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated = false);
    // The actions a swipe on the row would reveal (empty: it cannot be
    // swiped).
    std::vector<TableViewRowAction> actionsForRow(const IndexPath& indexPath);
    // Reveals the row's actions as a swipe does (scrolling it into view
    // first); false when it has none.
    bool swipeRow(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForSwipedRow() const { return swipedRow_; }
    // Hides the revealed actions.
    void endSwiping();
    // Runs the row's action with this title as tapping its button would;
    // false when there is none.
    bool performRowAction(const IndexPath& indexPath, const std::string& title);

    // ---- saying it is empty
    // What the table says while its data as last loaded has no rows (under
    // its header view), and a second line naming how to fill it; see
    // ListEmptyText. Every table that can show no rows is given one.
    void setEmptyText(std::string text, std::string hint = {});
    const ListEmptyText& emptyText() const { return emptyText_; }
    // No rows in any section, as last loaded.
    bool hasNoRows();
    // Whether the table, having no rows, says so where it is drawn: its
    // empty text, or a placeholder of a subclass's own.
    virtual bool saysItIsEmpty();

    void layoutSubviews() override;

protected:
    // A placeholder of the subclass's own is up: the empty text stays hidden.
    void setEmptyTextSuppressed(bool suppressed);

    void touchDown(Point contentPoint) override;
    void tapped(Point contentPoint) override;
    void touchAbandoned() override;
    bool beginsHorizontalTracking(Point contentPoint, double dx) override;
    void trackedMove(double dx, double dy) override;
    void trackedEnd(double dx, double velocityX) override;

private:
    struct SectionModel {
        int rows = 0;
        int firstRow = 0; // index into the flat row arrays
        double headerTop = 0, headerHeight = 0;
        double footerTop = 0, footerHeight = 0;
        std::string headerTitle, footerTitle;
    };

    void ensureModel();
    void reloadNow();
    // Counts from the data source, and heights: from `knownHeights` (per
    // flat row; negative: unknown) where known, else from the delegate.
    void loadModel(const std::vector<int>& counts, const std::vector<double>& knownHeights = {});
    // A section's titles and header and footer heights, from the data
    // source and the delegate.
    void readSectionHeadings(SectionModel& model, int section);
    // Rows appended to the last section (`after`: the counts now): the
    // rows before keep their places, the model grows at its end. False,
    // with nothing changed, when a section's headings changed as well.
    bool appendRows(const std::vector<int>& after);
    void appendSections(const std::vector<int>& after);
    void dropSectionViews();
    // The heights of the rows that keep their place across the update, at
    // their flat rows afterwards; -1 for the rows it inserts or reloads.
    std::vector<double> heightsAcross(const IndexPathBatchUpdate& update, const std::vector<int>& after) const;
    std::vector<int> countsFromDataSource();
    void layoutPositions();
    double automaticHeaderHeight(const std::string& title, int section) const;
    int flatIndex(const IndexPath& p) const;
    IndexPath indexPathForFlat(int flat) const;
    bool isValid(const IndexPath& p) const;
    // Flat rows [first, last) whose rects meet [top, bottom).
    std::pair<int, int> rowsInRange(double top, double bottom) const;

    void updateVisibleCells();
    void recycle(const std::shared_ptr<TableViewCell>& cell);
    // The cells a reload kept that no row took back go to the pool.
    void recycleReloadedCells();
    std::shared_ptr<TableViewCell> makeCell(const IndexPath& indexPath);
    void configureCell(TableViewCell& cell, const IndexPath& indexPath);
    void updateSectionViews();
    std::shared_ptr<View> makeSectionView(int section, bool header);
    void applyUpdate(const IndexPathBatchUpdate& update);

    void setHighlightedRow(std::optional<IndexPath> row);
    void revealActions(const IndexPath& indexPath, TableViewCell& cell);
    void closeSwipe();

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> tableDelegate_;
    double rowHeight_ = kDefaultRowHeight;
    double sectionHeaderHeight_ = -1;
    double sectionFooterHeight_ = -1;
    std::shared_ptr<View> tableHeaderView_, tableFooterView_;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    Color separatorColor_ = Color::white(0.78);

    // The data as last loaded.
    bool needsReload_ = true;
    std::vector<SectionModel> sections_;
    std::vector<double> rowTop_, rowHeights_;
    double contentHeight_ = 0;

    std::map<int, std::shared_ptr<TableViewCell>> visible_; // by flat row
    // The cells shown before the last reload, by the flat row they showed,
    // until the next layout places the rows (see dequeueReusableCell).
    std::map<int, std::shared_ptr<TableViewCell>> reloading_;
    // The flat row whose cell the data source is making, or -1.
    int makingRow_ = -1;
    std::map<int, std::shared_ptr<View>> headerViews_, footerViews_;
    CellReusePool<TableViewCell> reusePool_;

    int updateDepth_ = 0;
    IndexPathBatchUpdate pendingUpdate_;

    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    bool allowsSelectionDuringEditing_ = false;
    std::set<IndexPath> selected_;
    std::optional<IndexPath> highlighted_;

    ListEmptyText emptyText_;

    bool editing_ = false;
    std::optional<IndexPath> swipedRow_;   // open on its actions
    std::optional<IndexPath> swipingRow_;  // being dragged
    double swipeStartOffset_ = 0;
};

using TableViewRef = std::shared_ptr<TableView>;

} // namespace platform

/*
 * Checks a table view from the outside: change a data source, tell the table, then compare the
 * cells and rects it shows with that data. The fixture owns both table and source; use() joins
 * them and lays out, and expectCellsMatchRows() is the check shared by most tests. Except where a
 * mismatch is the point, the data is edited before insertRows, deleteRows and the like are called,
 * because the table reads its counts and texts back from the source. Some tests also count cells
 * made or heights asked for, to show that an update does no more work than its rows need.
 */
#include "Canvas.h"
#include "Image.h"
#include "Label.h"
#include "PixelProbe.h"
#include "TableView.h"
#include "UiTest.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Rows of text per section; cells come from the table's pool through a
// factory that counts what it makes.
class RowsSource : public TableViewDataSource, public TableViewDelegate {
public:
    // The model, indexed by section and then row. Tests edit it directly, and the table learns of
    // an edit only through a later update or reload call.
    std::vector<std::vector<std::string>> sections;
    int cellsMade = 0;
    std::vector<IndexPath> selectedRows, deselectedRows, committedDeletes;
    // Left empty, this and headerHeight make the source fall back to the delegate's default
    // heights; tests set them to control the layout.
    std::function<double(const IndexPath&)> height;
    std::function<double(int)> headerHeight;
    bool editable = true;

    // Even a count of 0 yields one section, just an empty one. The self pointer is not set here;
    // makeSource does that.
    static std::shared_ptr<RowsSource> withRows(int count) {
        auto s = std::make_shared<RowsSource>();
        s->sections.emplace_back();
        for (int i = 0; i < count; ++i) s->sections[0].push_back("row " + std::to_string(i));
        return s;
    }

    // Needs self to be set first: with an expired pointer, lock() gives null and the table would
    // be handed no source or delegate. The factory captures a bare this, so the source has to live
    // as long as the table may still make cells.
    void attach(TableView& table) {
        table.registerCellClass("text", [this] {
            ++cellsMade;
            return std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "text");
        });
        table.setDataSource(std::static_pointer_cast<TableViewDataSource>(self.lock()));
        table.setDelegate(std::static_pointer_cast<TableViewDelegate>(self.lock()));
    }
    // Weak because a shared pointer to itself would keep the source alive for good.
    std::weak_ptr<RowsSource> self;

    int numberOfSections(TableView&) override { return static_cast<int>(sections.size()); }
    int numberOfRows(TableView&, int section) override { return static_cast<int>(sections[section].size()); }
    // A cell of the source's own, handed out for the first row.
    std::shared_ptr<TableViewCell> firstRowCell;

    // A cell from firstRowCell bypasses the pool and so is not counted in cellsMade. The test is
    // on the row alone, so with several sections each first row would get that same cell.
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& p) override {
        auto cell = p.row == 0 && firstRowCell ? firstRowCell : table.dequeueReusableCell("text");
        cell->textLabel()->setText(sections[p.section][p.row]);
        return cell;
    }
    bool canEditRow(TableView&, const IndexPath&) override { return editable; }
    // The row leaves the data before the table is told, so that the counts the table reads back
    // agree with the deletion. Styles other than Delete are ignored.
    void commitEditingStyle(TableView& table, TableViewCellEditingStyle style, const IndexPath& p) override {
        if (style != TableViewCellEditingStyle::Delete) return;
        committedDeletes.push_back(p);
        sections[p.section].erase(sections[p.section].begin() + p.row);
        table.deleteRows({p});
    }
    double heightForRow(TableView& table, const IndexPath& p) override {
        return height ? height(p) : TableViewDelegate::heightForRow(table, p);
    }
    double heightForHeader(TableView& table, int section) override {
        return headerHeight ? headerHeight(section) : TableViewDelegate::heightForHeader(table, section);
    }
    void didSelectRow(TableView&, const IndexPath& p) override { selectedRows.push_back(p); }
    void didDeselectRow(TableView&, const IndexPath& p) override { deselectedRows.push_back(p); }
};

// Use this rather than withRows alone, since attach needs self. Subclasses of the source are built
// by hand in their tests and must set self the same way.
std::shared_ptr<RowsSource> makeSource(int rows) {
    auto s = RowsSource::withRows(rows);
    s->self = s;
    return s;
}

class TableViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        table = add(std::make_shared<TableView>(Rect(0, 0, 375, 600)));
    }
    // The member is filled before attaching because the height functions of several tests read the
    // data through source, and the table may ask for heights as soon as it has a delegate. After
    // the layout the first screen of cells exists.
    void use(std::shared_ptr<RowsSource> s) {
        source = std::move(s);
        source->attach(*table);
        table->layoutIfNeeded();
    }
    // Each visible cell shows the text of the row it stands for, and sits
    // where that row is.
    void expectCellsMatchRows() {
        // Frames and row rects are both in content coordinates, so the comparison holds at any
        // scroll offset. A failed ASSERT here leaves this helper only; the calling test carries
        // on.
        for (const IndexPath& p : table->indexPathsForVisibleRows()) {
            auto cell = table->cellForRowAtIndexPath(p);
            ASSERT_TRUE(cell) << p.toString();
            EXPECT_EQ(cell->textLabel()->text(), source->sections[p.section][p.row]) << p.toString();
            EXPECT_EQ(cell->frame(), table->rectForRow(p)) << p.toString();
            EXPECT_EQ(cell->superview().get(), table.get());
        }
    }
    std::vector<std::string> visibleTexts() {
        std::vector<std::string> out;
        for (auto& cell : table->visibleCells()) out.push_back(cell->textLabel()->text());
        return out;
    }

    std::shared_ptr<TableView> table;
    std::shared_ptr<RowsSource> source;
};

TEST_F(TableViewTest, ALongTableMakesCellsOnlyForVisibleRowsAndReusesThem) {
    use(makeSource(10000));
    // 600 points of 44-point rows: rows 0 to 13.
    EXPECT_EQ(table->contentSize().height, 10000 * 44);
    // 600 / 44 is about 13.6, so row 13, from 572 to 616, is cut by the bottom edge but still
    // needs a cell: 14 in all.
    EXPECT_EQ(source->cellsMade, 14);
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), IndexPath(0, 0));
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), IndexPath(0, 13));

    // Scrolling one screen at a time reuses the same cells.
    for (int step = 1; step <= 50; ++step) {
        table->setContentOffset({0, step * 600.0});
        table->layoutIfNeeded();
    }
    // A screen that starts partway into a row can touch 15 rows: at offset 30, for example, rows 0
    // to 14. The limit of 16 leaves one spare and still rules out a new cell per row over 50
    // screens.
    EXPECT_LE(source->cellsMade, 16);
    expectCellsMatchRows();

    table->scrollToRow(IndexPath(0, 5000), TableViewScrollPosition::Top, false);
    table->layoutIfNeeded();
    // A jump of thousands of rows must not make cells for the rows passed over; the count below
    // has the same limit as before.
    EXPECT_EQ(table->contentOffset().y, 5000 * 44);
    auto texts = visibleTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "row 5000");
    EXPECT_EQ(texts.back(), "row 5013");
    EXPECT_LE(source->cellsMade, 16);
    // No cell outside the visible range stays in the table.
    int cellsInTable = 0;
    // Looks at the subviews themselves, because visibleCells would not reveal a recycled cell that
    // was left behind in the table.
    for (auto& v : table->subviews()) cellsInTable += v->className() == "TableViewCell";
    EXPECT_EQ(cellsInTable, 14);
    expectCellsMatchRows();
}

TEST_F(TableViewTest, AReloadGivesEachRowInViewItsCellBackAndDrawsOnlyTheRowsThatChanged) {
    use(makeSource(100));
    Canvas canvas(window->bounds().size, 2);
    // This first frame fills the canvas. The next call then returns just the areas drawn for the
    // change, and the canvas keeps the rest.
    window->renderFrame(canvas);
    // The addresses serve only for comparing identity after the reload; they are never followed.
    std::map<int, const TableViewCell*> before;
    for (const IndexPath& p : table->indexPathsForVisibleRows()) before[p.row] = table->cellForRowAtIndexPath(p).get();

    // One row's text changes: the other rows keep their cells and nothing
    // but that row is drawn again.
    source->sections[0][3] = "row 3, changed";
    table->reloadData();
    const std::vector<Rect> drawn = window->renderFrame(canvas);
    for (const IndexPath& p : table->indexPathsForVisibleRows())
        EXPECT_EQ(table->cellForRowAtIndexPath(p).get(), before[p.row]) << p.toString();
    ASSERT_FALSE(drawn.empty());
    // The drawn areas are in window coordinates, so the row's rect is converted before comparing.
    // Row 3 covers 132 to 176, and the 4 points of slack on each side allow drawing from 128 to
    // 180.
    const Rect changed = table->convertRectTo(table->rectForRow(IndexPath(0, 3)), nullptr);
    for (const Rect& r : drawn) EXPECT_TRUE(changed.inset(-4, -4).contains(r)) << r.y() << " " << r.height();
    EXPECT_EQ(source->cellsMade, 14);
    expectCellsMatchRows();

    // Rows moved down by one: each row in view shows its own text, no new
    // cell is made and none is left over in the table.
    source->sections[0].insert(source->sections[0].begin(), "new first row");
    table->reloadData();
    window->renderFrame(canvas);
    expectCellsMatchRows();
    EXPECT_EQ(visibleTexts().front(), "new first row");
    EXPECT_EQ(source->cellsMade, 14);
    int cellsInTable = 0;
    for (auto& v : table->subviews()) cellsInTable += v->className() == "TableViewCell";
    EXPECT_EQ(cellsInTable, 14);
    // Drawn where it changed, the frame is the one drawn whole.
    EXPECT_EQ(PixelProbe::differingPixels(*canvas.makeImage(), *window->snapshot(2)), 0);

    // A cell the source keeps for itself stays shown across reloads.
    source->firstRowCell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "own");
    // The first pass brings the source's own cell into the table; the second reloads while it is
    // already shown, where recycling the old cell after placing the new one would remove it, as
    // they are the same object.
    for (int reload = 0; reload < 2; ++reload) {
        table->reloadData();
        table->layoutIfNeeded();
        EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath(0, 0)), source->firstRowCell);
        EXPECT_EQ(source->firstRowCell->superview(), table);
    }
    expectCellsMatchRows();
}

TEST_F(TableViewTest, ScrollPositionsPlaceTheRowAndStayInsideTheContent) {
    use(makeSource(100));
    struct Case {
        const char* name;
        int row;
        TableViewScrollPosition position;
        double expectedOffset;
    };
    // Offsets follow from 44-point rows in a 600-point view. Middle puts the centre of row 50, at
    // 2222, on the view's centre: 2222 - 300 = 1922. Bottom puts its lower edge there: 2244 - 600
    // = 1644. Row 99 starts at 4356, but the offset is held at 4400 - 600 = 3800.
    const Case cases[] = {
        {"top", 50, TableViewScrollPosition::Top, 50 * 44},
        {"middle", 50, TableViewScrollPosition::Middle, 50 * 44 + 22 - 300},
        {"bottom", 50, TableViewScrollPosition::Bottom, 51 * 44 - 600},
        {"top near the end is held at the end", 99, TableViewScrollPosition::Top, 100 * 44 - 600},
        {"top of the first row", 0, TableViewScrollPosition::Top, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table->scrollToRow(IndexPath(0, c.row), c.position, false);
        EXPECT_DOUBLE_EQ(table->contentOffset().y, c.expectedOffset);
        table->layoutIfNeeded();
        expectCellsMatchRows();
    }
    // None scrolls only as far as needed, and not at all when in view.
    table->setContentOffset({0, 0});
    // Row 5 covers 220 to 264 and is fully in view, so the offset stays. Row 20 ends at 924, below
    // the edge at 600, so the table moves by just 324.
    table->scrollToRow(IndexPath(0, 5), TableViewScrollPosition::None, false);
    EXPECT_EQ(table->contentOffset().y, 0);
    table->scrollToRow(IndexPath(0, 20), TableViewScrollPosition::None, false);
    EXPECT_EQ(table->contentOffset().y, 21 * 44 - 600);
}

TEST_F(TableViewTest, VariableHeightsAndSectionsFindRowsAtPoints) {
    auto s = makeSource(0);
    s->sections = {{"a0", "a1", "a2"}, {}, {"c0", "c1"}};
    // Rows are 30, 40 and 50 high by index. The first section therefore ends at 120, the empty one
    // adds nothing, and the last ends at 190.
    s->height = [](const IndexPath& p) { return 30.0 + 10 * p.row; };
    use(s);
    // Plain sections without titles have no headers: rows follow each other.
    EXPECT_EQ(table->rectForRow({0, 2}), Rect(0, 70, 375, 50));
    EXPECT_EQ(table->rectForRow({2, 0}), Rect(0, 120, 375, 30));
    EXPECT_EQ(table->rectForRow({2, 1}), Rect(0, 150, 375, 40));
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 0}), IndexPath(0, 0));
    // A row owns its top edge but not its bottom one: 119.5 is still in a2, while 120 is already
    // c0. By the same rule 190, the end of the content, belongs to no row.
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 119.5}), IndexPath(0, 2));
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 120}), IndexPath(2, 0));
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 189}), IndexPath(2, 1));
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 190}), std::nullopt);
    EXPECT_EQ(table->contentSize().height, 190);
    expectCellsMatchRows();
}

TEST_F(TableViewTest, InsertAndDeleteKeepCellsAndSelectionOnTheirRows) {
    use(makeSource(30));
    table->selectRow({0, 5});
    // Kept to check that the cell object itself travels with its row, not merely that some cell
    // shows the right text.
    auto cellOfRow7 = table->cellForRowAtIndexPath({0, 7});

    // Two rows in at 0 and 3 (positions after the change).
    source->sections[0].insert(source->sections[0].begin(), "new A");
    // The first insertion has already shifted the data, so index 3 here is the final position, as
    // insertRows expects. Old row 5 moves past both new rows to 7, and old row 7 to 9.
    source->sections[0].insert(source->sections[0].begin() + 3, "new B");
    table->insertRows({{0, 0}, {0, 3}});
    table->layoutIfNeeded();
    expectCellsMatchRows();
    EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath(0, 7));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 9}), cellOfRow7);
    EXPECT_EQ(table->numberOfRows(0), 32);

    // Deleting rows 0 and 7 (positions before): the selection goes with row 7.
    source->sections[0].erase(source->sections[0].begin() + 7);
    // The higher index was erased first, so that this erase could not shift it. Both paths passed
    // to the table count from before the deletion.
    source->sections[0].erase(source->sections[0].begin());
    table->deleteRows({{0, 0}, {0, 7}});
    table->layoutIfNeeded();
    expectCellsMatchRows();
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    // This cell was at row 9; two rows above it are gone, which brings it back to 7.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 7}), cellOfRow7);

    // Sections in and out.
    source->sections.insert(source->sections.begin(), {"s0", "s1"});
    table->insertSections({0});
    table->layoutIfNeeded();
    expectCellsMatchRows();
    EXPECT_EQ(table->numberOfSections(), 2);
    source->sections.erase(source->sections.begin() + 1);
    table->deleteSections({1});
    table->layoutIfNeeded();
    expectCellsMatchRows();
    EXPECT_EQ(table->numberOfSections(), 1);
    // The section of 30 rows was the one removed, so the two rows of the inserted section remain.
    EXPECT_EQ(table->numberOfRows(0), 2);
}

TEST_F(TableViewTest, AnUpdateMeasuresOnlyTheRowsItInsertsOrReloads) {
    auto s = makeSource(0);
    s->sections = {{"a0", "a1", "a2", "a3", "a4"}, {"b0", "b1"}};
    // Each text has its own height; the delegate notes what it is asked.
    std::map<std::string, double> heights = {{"a0", 30}, {"a1", 40}, {"a2", 50}, {"a3", 60}, {"a4", 70},
                                             {"b0", 80}, {"b1", 90}, {"new", 25}, {"a4 edited", 35}};
    std::set<IndexPath> asked;
    // Looks the height up by the text now at that path, so a path from before the change would
    // return another row's height. A text missing from the map makes at() throw.
    s->height = [&](const IndexPath& p) {
        asked.insert(p);
        return heights.at(source->sections[p.section][p.row]);
    };
    use(s);
    asked.clear();

    // One row in at 2, row 4 reloaded with a new text, b0 out, together.
    source->sections[0].insert(source->sections[0].begin() + 2, "new");
    source->sections[0][5] = "a4 edited";
    source->sections[1].erase(source->sections[1].begin());
    // Inside one batch, reloads and deletes name rows by their old positions and inserts by their
    // new ones. Old row 4 is reloaded as {0, 4} although its new text already sits at index 5,
    // behind the inserted row.
    table->beginUpdates();
    table->insertRows({{0, 2}});
    table->reloadRows({{0, 4}});
    table->deleteRows({{1, 0}});
    table->endUpdates();
    table->layoutIfNeeded();

    // The inserted row and the reloaded one, both at their new positions. b1 moved from row 1 to
    // row 0 but must keep its known height of 90 without being asked for again.
    EXPECT_EQ(asked, (std::set<IndexPath>{{0, 2}, {0, 5}}));
    double top = 0;
    for (int section = 0; section < 2; ++section)
        for (int row = 0; row < table->numberOfRows(section); ++row) {
            const Rect rect = table->rectForRow({section, row});
            // The expected tops are summed up from the data: 30, 40, 25, 50, 60 and 35, then 90
            // for b1, 330 in total. A stale height shows as a wrong rect for its row and shifts
            // those after it.
            EXPECT_EQ(rect, Rect(0, top, 375, heights.at(source->sections[section][row]))) << section << "," << row;
            top += rect.height();
        }
    EXPECT_EQ(table->contentSize().height, top);
    expectCellsMatchRows();

    // A reload asks for every row again.
    asked.clear();
    table->reloadData();
    table->layoutIfNeeded();
    EXPECT_EQ(asked.size(), 7u);
}

TEST_F(TableViewTest, RowsAppendedToTheLastSectionLeaveTheTableAsAReloadWould) {
    // Two sections under headers and footers; the rows' heights from their
    // texts. Each case appends to the last section, once changing a
    // header's height along with it.
    auto s = makeSource(0);
    s->sections = {{"a0", "a1"}, {"b0", "b1", "b2"}};
    // Height grows with the length of the text: "a0" gives 26, "new" 29 and "longer new row" 62.
    // Rows with different lengths cannot swap heights unnoticed.
    s->height = [&](const IndexPath& p) { return 20.0 + 3 * static_cast<double>(source->sections[p.section][p.row].size()); };
    double header = 24;
    // Captured by reference, so that assigning header in the loop changes what the table is told
    // next time it asks.
    s->headerHeight = [&](int) { return header; };
    table->setSectionFooterHeight(8);
    use(s);
    struct Case {
        const char* name;
        std::vector<std::string> added;
        double header; // the section header height from now on
    };
    // The cases build on each other: rows appended by one are still there for the next, so the
    // last section starts with 3, then 4, then 6 rows.
    const Case cases[] = {
        {"one row", {"new"}, 24},
        {"two rows", {"longer new row", "x"}, 24},
        {"a row and a taller header", {"another"}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table->selectRow({1, 1});
        std::vector<IndexPath> paths;
        for (const std::string& text : c.added) {
            // The size is read before the push, which makes it the index of the row about to be
            // added: {1, 3} in the first case.
            paths.push_back({1, static_cast<int>(source->sections[1].size())});
            source->sections[1].push_back(text);
        }
        // Changed before insertRows and not announced separately. In the last case the header goes
        // from 24 to 40, and the insertion alone must move both sections' rows accordingly.
        header = c.header;
        table->insertRows(paths);
        table->layoutIfNeeded();
        const Rect appendedLast = table->rectForRow(paths.back());
        const double content = table->contentSize().height;
        std::vector<Rect> rows;
        for (int section = 0; section < 2; ++section)
            for (int row = 0; row < table->numberOfRows(section); ++row) rows.push_back(table->rectForRow({section, row}));
        EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{1, 1}));

        // The rects noted above came from the update; this reload builds the layout afresh as the
        // reference they are compared with.
        table->reloadData();
        table->layoutIfNeeded();
        EXPECT_EQ(table->rectForRow(paths.back()), appendedLast);
        EXPECT_EQ(table->contentSize().height, content);
        size_t i = 0;
        for (int section = 0; section < 2; ++section)
            for (int row = 0; row < table->numberOfRows(section); ++row, ++i)
                EXPECT_EQ(rows[i], table->rectForRow({section, row})) << section << "," << row;
        table->scrollToRow(paths.back(), TableViewScrollPosition::Bottom, false);
        table->layoutIfNeeded();
        expectCellsMatchRows();
    }
}

TEST_F(TableViewTest, SectionsAppendedAfterTheLastMeasureOnlyThemselvesAndLeaveTheTableAsAReloadWould) {
    // One card per section, as a paged list of records shows them, under a
    // table header and over a table footer.
    auto s = makeSource(0);
    s->sections = {{"a"}, {"bb"}};
    std::set<IndexPath> asked;
    s->height = [&](const IndexPath& p) {
        asked.insert(p);
        return 40.0 + static_cast<double>(source->sections[p.section][p.row].size());
    };
    // Each section's header has its own height, so a header measured under the wrong section
    // number would shift the rows below it.
    s->headerHeight = [](int section) { return 10.0 + section; };
    auto header = std::make_shared<View>(Rect(0, 0, 375, 30));
    auto footer = std::make_shared<View>(Rect(0, 0, 375, 34));
    table->setTableHeaderView(header);
    table->setTableFooterView(footer);
    use(s);
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        asked.clear();
        // The index of the first new section. On the first page it is 2, so sections 2 and 3 are
        // added, with the texts "c" and "cc" and rows of 41 and 42 points.
        const int before = static_cast<int>(source->sections.size());
        std::vector<int> added;
        for (int i = 0; i < 2; ++i) {
            added.push_back(static_cast<int>(source->sections.size()));
            source->sections.push_back({std::string(static_cast<size_t>(page + i + 1), 'c')});
        }
        table->insertSections(added);
        table->layoutIfNeeded();
        // Only the two new rows may be measured. Asking again for older sections would make each
        // added page cost more than the last.
        EXPECT_EQ(asked, (std::set<IndexPath>{{before, 0}, {before + 1, 0}}));
        std::vector<Rect> rows;
        for (int section = 0; section < table->numberOfSections(); ++section)
            rows.push_back(table->rectForRow({section, 0}));
        const double content = table->contentSize().height;

        table->reloadData();
        table->layoutIfNeeded();
        EXPECT_EQ(table->contentSize().height, content);
        for (int section = 0; section < table->numberOfSections(); ++section)
            EXPECT_EQ(rows[static_cast<size_t>(section)], table->rectForRow({section, 0})) << section;
        table->scrollToRow({table->numberOfSections() - 1, 0}, TableViewScrollPosition::Bottom, false);
        table->layoutIfNeeded();
        expectCellsMatchRows();
    }
}

TEST_F(TableViewTest, AnUpdateThatDoesNotMatchTheDataReloadsEverything) {
    use(makeSource(20));
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // These run in order on one table, and their edits to the data add up: 20 rows, 19 after the
    // third case, 20 again after the fourth. In the first, second and last the data does not
    // change at all, so the update claims something the source denies.
    const Case cases[] = {
        {"insert without new data", [this] { table->insertRows({{0, 1}}); }},
        {"delete without removing", [this] { table->deleteRows({{0, 1}}); }},
        {"delete past the end",
         [this] {
             // The count does fall by one, to 19, as a single deletion should make it, but row 40
             // never existed. Comparing totals alone would not catch this.
             source->sections[0].pop_back();
             table->deleteRows({{0, 40}});
         }},
        {"insert into a missing section", [this] {
             // Again the total grows by the announced one row, while the section named, 3, is not
             // in the data.
             source->sections[0].push_back("x");
             table->insertRows({{3, 0}});
         }},
        {"sections out of step", [this] { table->deleteSections({0}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        table->layoutIfNeeded();
        // Whatever the update claimed, the source's own count decides.
        EXPECT_EQ(table->numberOfRows(0), static_cast<int>(source->sections[0].size()));
        expectCellsMatchRows();
    }
}

TEST_F(TableViewTest, TappingARowSelectsItAndTellsTheDelegate) {
    use(makeSource(30));
    ASSERT_TRUE(driver->tap(table->cellForRowAtIndexPath({0, 3})));
    ASSERT_EQ(source->selectedRows, std::vector<IndexPath>{IndexPath(0, 3)});
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 3})->isSelected());
    // A second row replaces the first.
    driver->tap(table->cellForRowAtIndexPath({0, 4}));
    EXPECT_EQ(table->indexPathsForSelectedRows(), std::vector<IndexPath>{IndexPath(0, 4)});
    EXPECT_EQ(source->deselectedRows, std::vector<IndexPath>{IndexPath(0, 3)});
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 3})->isSelected());

    // Multiple selection toggles.
    table->setAllowsMultipleSelection(true);
    driver->tap(table->cellForRowAtIndexPath({0, 6}));
    // With multiple selection on, tapping row 6 adds to the selection instead of replacing row 4;
    // the second tap on row 6 takes it out again.
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 4}, {0, 6}}));
    driver->tap(table->cellForRowAtIndexPath({0, 6}));
    EXPECT_EQ(table->indexPathsForSelectedRows(), std::vector<IndexPath>{IndexPath(0, 4)});

    // Nothing is selected when selection is off, nor by a drag.
    table->setAllowsSelection(false);
    driver->tap(table->cellForRowAtIndexPath({0, 8}));
    table->setAllowsSelection(true);
    driver->drag({100, 400}, {100, 300});
    // The three are rows 3, 4 and 6. Deselecting row 6, the tap with selection off and the drag
    // added nothing.
    EXPECT_EQ(source->selectedRows.size(), 3u);

    // The selected row keeps its state when its cell is reused elsewhere and back.
    table->setContentOffset({0, 1000});
    // Laid out at this offset so that row 4, which ends at 220, loses its cell before the table
    // returns to the top.
    table->layoutIfNeeded();
    table->setContentOffset({0, 0});
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 4})->isSelected());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 5})->isSelected());
}

TEST_F(TableViewTest, SwipingLeftRevealsDeleteWhichCommitsTheRightRow) {
    use(makeSource(30));
    table->setContentOffset({0, 440}); // row 10 at the top
    table->layoutIfNeeded();
    // Turns content coordinates into window ones for the driver: row 12 starts at 528 and the
    // table is scrolled by 440, so it appears at 88, with its middle at 110.
    Rect row12 = table->rectForRow({0, 12}).offset(0, -440);
    // A short drag does not open the row.
    driver->drag({300, row12.midY()}, {280, row12.midY()});
    EXPECT_EQ(table->indexPathForSwipedRow(), std::nullopt);
    EXPECT_EQ(table->contentOffset().y, 440);

    driver->drag({300, row12.midY()}, {150, row12.midY()});
    ASSERT_EQ(table->indexPathForSwipedRow(), IndexPath(0, 12));
    EXPECT_EQ(table->contentOffset().y, 440); // the table did not scroll
    auto cell = table->cellForRowAtIndexPath({0, 12});
    ASSERT_EQ(cell->actionButtons().size(), 1u);
    auto button = driver->findByText("Delete");
    ASSERT_TRUE(button);
    ASSERT_TRUE(driver->tap(button));
    // The tap goes through commitEditingStyle, which removes the row from the data and then from
    // the table, hence 29 rows below.
    EXPECT_EQ(source->committedDeletes, std::vector<IndexPath>{IndexPath(0, 12)});
    EXPECT_EQ(table->numberOfRows(0), 29);
    table->layoutIfNeeded();
    expectCellsMatchRows();
    EXPECT_EQ(table->indexPathForSwipedRow(), std::nullopt);

    // The API path does the same, and a tap elsewhere only closes an open row.
    ASSERT_TRUE(table->swipeRow({0, 11}));
    driver->tap(table->cellForRowAtIndexPath({0, 14}));
    EXPECT_EQ(table->indexPathForSwipedRow(), std::nullopt);
    // The tap on row 14 was spent on closing row 11 and must not select as well.
    EXPECT_TRUE(source->selectedRows.empty());
    EXPECT_TRUE(table->performRowAction({0, 13}, "Delete"));
    // A title that the row has no action for is refused with false.
    EXPECT_FALSE(table->performRowAction({0, 13}, "Archive"));
    EXPECT_EQ(source->committedDeletes.back(), IndexPath(0, 13));

    // Rows that cannot be edited do not swipe.
    source->editable = false;
    EXPECT_FALSE(table->swipeRow({0, 11}));
}

TEST_F(TableViewTest, CustomActionsAndTheEditingDeleteControl) {
    class Actions : public RowsSource {
    public:
        std::vector<std::string> ran;
        // These actions only note that they ran. The data keeps its three rows, so row 2 is still
        // there for the second half of the test.
        std::vector<TableViewRowAction> editActionsForRow(TableView&, const IndexPath&) override {
            return {{"Delete", Color::redColor(), [this](const IndexPath& p) { ran.push_back("delete " + p.toString()); }},
                    {"Pin", Color::grayColor(), [this](const IndexPath& p) { ran.push_back("pin " + p.toString()); }}};
        }
    };
    // Built directly because makeSource creates the base class; self must therefore be set here,
    // before use().
    auto s = std::make_shared<Actions>();
    s->self = s;
    s->sections = {{"a", "b", "c"}};
    use(s);
    ASSERT_TRUE(table->swipeRow({0, 1}));
    driver->layout();
    ASSERT_TRUE(driver->tap(driver->findByText("Pin")));
    EXPECT_EQ(s->ran, std::vector<std::string>{"pin [0, 1]"});

    table->setEditing(true);
    auto control = table->cellForRowAtIndexPath({0, 2})->editingDeleteControl();
    ASSERT_TRUE(control);
    driver->layout();
    ASSERT_TRUE(driver->tap(control));
    // The control on the left just opens the row, as a swipe would. Deleting takes a second tap,
    // on the button this reveals.
    EXPECT_EQ(table->indexPathForSwipedRow(), IndexPath(0, 2));
    driver->layout();
    driver->tap(driver->findByText("Delete"));
    EXPECT_EQ(s->ran.back(), "delete [0, 2]");
}

TEST_F(TableViewTest, DraggingScrollsAndDecelerationEndsInsideTheContent) {
    use(makeSource(200));
    driver->drag({200, 500}, {200, 200}, 6);
    EXPECT_TRUE(table->isDecelerating());
    const double afterDrag = table->contentOffset().y;
    // The finger moved 300 points; the lower bound leaves room for part of that not becoming
    // scroll.
    EXPECT_GT(afterDrag, 250);
    advance(0.1);
    EXPECT_GT(table->contentOffset().y, afterDrag);
    advance(10);
    EXPECT_FALSE(table->isDecelerating());
    const double y = table->contentOffset().y;
    EXPECT_GE(y, table->minimumContentOffset().y);
    EXPECT_LE(y, table->maximumContentOffset().y);
    table->layoutIfNeeded();
    expectCellsMatchRows();

    // A flick towards the top runs past the edge and springs back to it.
    driver->drag({200, 100}, {200, 590}, 3);
    advance(10);
    EXPECT_EQ(table->contentOffset().y, 0);
    // Pulled down past the top and let go slowly: back to the top.
    driver->drag({200, 100}, {200, 300}, 40);
    // Forty small steps end the drag slowly, so right after release the table still rests beyond
    // its top edge, at a negative offset, before it springs back.
    EXPECT_LT(table->contentOffset().y, 0);
    advance(5);
    EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(TableViewTest, HeadersFootersAndTableHeaderViewTakeTheirRoom) {
    class Titled : public RowsSource {
    public:
        std::string titleForHeader(TableView&, int section) override { return "Section " + std::to_string(section); }
    };
    auto s = std::make_shared<Titled>();
    s->self = s;
    s->sections = {{"a", "b"}, {"c"}};
    auto header = std::make_shared<View>(Rect(0, 0, 375, 100));
    table->setTableHeaderView(header);
    use(s);
    // The title alone gives a section header, at the default height of 28. From the top: 100 for
    // the table's header view, 28 for the header, 88 for two rows, so section 1 begins at 216 and
    // its row at 244.
    EXPECT_EQ(table->rectForHeaderInSection(0), Rect(0, 100, 375, 28));
    EXPECT_EQ(table->rectForRow({0, 0}).y(), 128);
    EXPECT_EQ(table->rectForHeaderInSection(1).y(), 128 + 88);
    EXPECT_EQ(table->rectForRow({1, 0}).y(), 128 + 88 + 28);
    EXPECT_TRUE(driver->findByText("Section 1"));
    expectCellsMatchRows();
    // Plain headers stay at the top while their section is in view.
    table->setContentOffset({0, 150});
    table->layoutIfNeeded();
    auto title = driver->findByText("Section 0");
    ASSERT_TRUE(title);
    // Section 0 covers 100 to 216, so at offset 150 its header has left its own place at 100 and
    // is held at the visible top. The frame is in content coordinates, which is why it equals the
    // offset.
    EXPECT_EQ(title->superview()->frame().y(), 150);
}

} // namespace

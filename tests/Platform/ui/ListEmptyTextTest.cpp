// What a table or a grid says while it has no rows: its empty text and the
// line under it, under the table's header view, drawn in grey; gone once
// rows come and back when the last goes; touches pass through it; a list
// given no text says nothing, and the screens' check (silentEmptyLists)
// names it unless it is hidden, covered or a placeholder of its own is up.

#include "CollectionView.h"
#include "Label.h"
#include "PixelProbe.h"
#include "SilentEmptyLists.h"
#include "TableView.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

class ListEmptyTextRows : public TableViewDataSource, public CollectionViewDataSource {
public:
    int rows = 0;
    int numberOfRows(TableView&, int) override { return rows; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override {
        return std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
    }
    int numberOfItems(CollectionView&, int) override { return rows; }
    std::shared_ptr<CollectionViewCell> cellForItem(CollectionView&, const IndexPath&) override {
        return std::make_shared<CollectionViewCell>();
    }
};

// A table that keeps a placeholder of its own, as the app's tables do.
class ListEmptyTextOwnPlaceholder : public TableView {
public:
    using TableView::TableView;
    bool placeholderUp = false;
    void showPlaceholder(bool up) {
        placeholderUp = up;
        setEmptyTextSuppressed(up);
    }
    bool saysItIsEmpty() override { return placeholderUp || TableView::saysItIsEmpty(); }
};

class ListEmptyTextTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        rows = std::make_shared<ListEmptyTextRows>();
    }
    std::shared_ptr<TableView> addTable(Rect frame = Rect(0, 0, 375, 600)) {
        auto table = add(std::make_shared<TableView>(frame));
        table->setDataSource(std::static_pointer_cast<TableViewDataSource>(rows));
        table->setBackgroundColor(Color::whiteColor());
        return table;
    }
    std::shared_ptr<ListEmptyTextRows> rows;
};

TEST_F(ListEmptyTextTest, ATableSaysItIsEmptyUnderItsHeaderUntilRowsComeAndAgainWhenTheyGo) {
    auto table = addTable();
    auto header = std::make_shared<View>(Rect(0, 0, 375, 120));
    table->setTableHeaderView(header);
    table->setEmptyText("No groups yet", "Create one with the + button");
    table->layoutIfNeeded();
    ASSERT_TRUE(table->hasNoRows());
    EXPECT_TRUE(table->saysItIsEmpty());
    const auto& text = table->emptyText().label();
    const auto& hint = table->emptyText().hintLabel();
    ASSERT_TRUE(text && hint);
    EXPECT_EQ(text->superview(), table);
    EXPECT_EQ(text->text(), "No groups yet");
    EXPECT_EQ(hint->text(), "Create one with the + button");
    // Under the header, across the table less the margins, the hint below.
    EXPECT_EQ(text->frame().y(), 120 + ListEmptyText::kGapAbove);
    EXPECT_EQ(text->frame().x(), ListEmptyText::kMargin);
    EXPECT_EQ(text->frame().width(), 375 - 2 * ListEmptyText::kMargin);
    EXPECT_GE(hint->frame().y(), text->frame().maxY());
    // It is drawn: grey ink where the first line stands.
    {
        PixelProbe probe(window->snapshot(1));
        const Rect ink = probe.inkBounds(text->frameInWindow(), Color::whiteColor());
        EXPECT_FALSE(ink.isEmpty());
        const Color c = probe.at(Point(ink.midX(), ink.midY()));
        EXPECT_NEAR(c.red, c.green, 0.05);
    }
    // A touch on the text reaches the table.
    EXPECT_EQ(driver->viewAt(Point(text->frameInWindow().midX(), text->frameInWindow().midY())), table);

    rows->rows = 3;
    table->reloadData();
    table->layoutIfNeeded();
    EXPECT_FALSE(table->hasNoRows());
    EXPECT_FALSE(table->saysItIsEmpty());
    EXPECT_FALSE(table->emptyText().isShown());
    EXPECT_TRUE(driver->findAllByText("No groups yet").empty());

    rows->rows = 0;
    table->deleteRows({IndexPath(0, 0), IndexPath(0, 1), IndexPath(0, 2)});
    table->layoutIfNeeded();
    EXPECT_TRUE(table->saysItIsEmpty());
    ASSERT_TRUE(driver->findByText("No groups yet"));
}

TEST_F(ListEmptyTextTest, AGridSaysItIsEmptyBelowItsContent) {
    auto grid = add(std::make_shared<CollectionView>(Rect(0, 0, 320, 480)));
    grid->setDataSource(std::static_pointer_cast<CollectionViewDataSource>(rows));
    grid->setEmptyText("No videos yet");
    grid->layoutIfNeeded();
    EXPECT_TRUE(grid->hasNoItems());
    EXPECT_TRUE(grid->saysItIsEmpty());
    ASSERT_TRUE(grid->emptyText().label());
    EXPECT_FALSE(grid->emptyText().hintLabel());
    EXPECT_EQ(grid->emptyText().label()->frame().y(), ListEmptyText::kGapAbove);
    rows->rows = 2;
    grid->reloadData();
    grid->layoutIfNeeded();
    EXPECT_FALSE(grid->saysItIsEmpty());
    EXPECT_FALSE(grid->emptyText().isShown());
}

TEST_F(ListEmptyTextTest, TheCheckNamesEveryEmptyListInViewThatSaysNothing) {
    auto silent = addTable(Rect(0, 0, 375, 300));
    auto speaking = addTable(Rect(0, 300, 375, 200));
    speaking->setEmptyText("Nothing here");
    auto hidden = addTable(Rect(0, 500, 375, 100));
    hidden->setHidden(true);
    auto withRows = std::make_shared<ListEmptyTextRows>();
    withRows->rows = 1;
    auto full = add(std::make_shared<TableView>(Rect(0, 600, 375, 100)));
    full->setDataSource(std::static_pointer_cast<TableViewDataSource>(withRows));
    auto grid = add(std::make_shared<CollectionView>(Rect(0, 700, 375, 100)));
    grid->setDataSource(std::static_pointer_cast<CollectionViewDataSource>(rows));
    EXPECT_EQ(silentEmptyLists(*driver, *window),
              (std::vector<std::string>{"TableView at (0, 0, 375, 300)", "CollectionView at (0, 700, 375, 100)"}));

    // Covered by a view that takes touches: not seen.
    auto cover = add(std::make_shared<View>(Rect(0, 0, 375, 300)));
    EXPECT_EQ(silentEmptyLists(*driver, *window), (std::vector<std::string>{"CollectionView at (0, 700, 375, 100)"}));
    cover->removeFromSuperview();

    // A placeholder of the table's own says it.
    silent->removeFromSuperview();
    auto own = add(std::make_shared<ListEmptyTextOwnPlaceholder>(Rect(0, 0, 375, 300)));
    own->setDataSource(std::static_pointer_cast<TableViewDataSource>(rows));
    own->setEmptyText("Nothing here");
    own->showPlaceholder(true);
    own->layoutIfNeeded();
    EXPECT_FALSE(own->emptyText().isShown());
    grid->setEmptyText("No videos yet");
    EXPECT_TRUE(silentEmptyLists(*driver, *window).empty());
    own->showPlaceholder(false);
    own->layoutIfNeeded();
    EXPECT_TRUE(own->emptyText().isShown());
}

} // namespace

/*
 * Checks a collection view with the flow layout: where items go, how few cells it makes, and how
 * cells follow their items through inserts and deletes. One object serves as data source and
 * delegate, and gives each cell the item's value as its tag. Comparing tags and frames with the
 * data after a change then shows whether a reused cell ended up on the right item. The tests
 * change the data first, then tell the collection or lay it out, and only then look at cells.
 */
#include "CollectionView.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace platform;

namespace {

class Items : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    // Starts with one empty section, so `fill(0, ...)` has a section to write to.
    std::vector<std::vector<int>> sections{{}};
    int cellsMade = 0;
    std::vector<IndexPath> selected;
    // While empty, `sizeForItem` returns nothing and the item size set on the layout applies.
    std::function<std::optional<Size>(const IndexPath&)> size;

    int numberOfSections(CollectionView&) override { return static_cast<int>(sections.size()); }
    int numberOfItems(CollectionView&, int s) override { return static_cast<int>(sections[s].size()); }
    std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& cv, const IndexPath& p) override {
        auto cell = cv.dequeueReusableCell("item");
        // A reused cell still carries its former tag, so the tag is set on every request.
        cell->setTag(sections[p.section][p.item()]);
        return cell;
    }
    std::optional<Size> sizeForItem(CollectionView&, const IndexPath& p) override {
        return size ? size(p) : std::nullopt;
    }
    void didSelectItem(CollectionView&, const IndexPath& p) override { selected.push_back(p); }
};

class CollectionViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        collection = add(std::make_shared<CollectionView>(Rect(0, 0, 320, 480)));
        items = std::make_shared<Items>();
        // Runs when a cell has to be built rather than reused, so `cellsMade` counts real
        // constructions. It reaches `items` through the fixture, which is why `items` is set
        // first.
        collection->registerCellClass("item", [this] {
            ++items->cellsMade;
            return std::make_shared<CollectionViewCell>();
        });
        collection->layout().setItemSize({100, 100});
        collection->layout().setMinimumInteritemSpacing(5);
        collection->layout().setMinimumLineSpacing(10);
        collection->setDataSource(items);
        collection->setDelegate(items);
    }
    // Changes the data only, and `section` must already exist. A collection that has been laid out
    // needs `reloadData` afterwards to pick it up.
    void fill(int section, int count, int base = 0) {
        items->sections[section].clear();
        for (int i = 0; i < count; ++i) items->sections[section].push_back(base + i);
    }
    void expectCellsMatchItems() {
        for (const IndexPath& p : collection->indexPathsForVisibleItems()) {
            auto cell = collection->cellForItem(p);
            EXPECT_EQ(cell->tag(), items->sections[p.section][p.item()]) << p.toString();
            EXPECT_EQ(cell->frame(), *collection->frameForItem(p)) << p.toString();
        }
    }
    std::shared_ptr<CollectionView> collection;
    std::shared_ptr<Items> items;
};

TEST_F(CollectionViewTest, FlowLayoutPlacesLinesSectionsAndDirections) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        IndexPath item;
        Rect frame;
        Size content;
    };
    // Twelve items make four lines, 4 * 100 + 3 * 10 = 430 high. With eleven, the last line holds
    // items 9 and 10 and keeps the minimum spacing of 5, so item 10 sits at x = 105, y = 330.
    const Case cases[] = {
        // Three across: 320 less 300 of items leaves 10 between each.
        {"full line spreads", [] {}, {0, 1}, Rect(110, 0, 100, 100), Size(320, 100 * 4 + 30)},
        {"next line", [] {}, {0, 3}, Rect(0, 110, 100, 100), Size(320, 430)},
        {"inset and header",
         [this] {
             // The side insets leave 310, just enough for three items with 5 between, so item 2 is
             // at 5 + 2 * 105 = 215. Its y is the header's 40 plus the top inset of 20.
             collection->layout().setSectionInset({20, 5, 30, 5});
             collection->layout().setHeaderReferenceSize({0, 40});
         },
         {0, 2}, Rect(215, 60, 100, 100), Size(320, 40 + 20 + 430 + 30)},
        {"last line packs to the start", [this] { fill(0, 11); }, {0, 10}, Rect(105, 330, 100, 100),
         Size(320, 430)},
        {"sizes from the delegate centre in their line",
         [this] {
             // Item 1 is 60 high in a line of 100, so it is moved down by (100 - 60) / 2 = 20. The
             // others return nothing and keep 100 x 100.
             items->size = [](const IndexPath& p) -> std::optional<Size> {
                 if (p.item() == 1) return Size{100, 60};
                 return std::nullopt;
             };
         },
         {0, 1}, Rect(110, 20, 100, 60), Size(320, 430)},
        // Three down (four would need 580 with 60 between): 90 between.
        {"horizontal fills columns", [this] {
             collection->layout().setScrollDirection(CollectionViewScrollDirection::Horizontal);
             collection->layout().setMinimumInteritemSpacing(60);
         },
         {0, 5}, Rect(110, 380, 100, 100), Size(430, 480)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one collection, so every setting that a case may change goes back to its
        // starting value before `arrange` runs.
        fill(0, 12);
        collection->layout().setSectionInset({});
        collection->layout().setMinimumInteritemSpacing(5);
        collection->layout().setHeaderReferenceSize({});
        collection->layout().setScrollDirection(CollectionViewScrollDirection::Vertical);
        items->size = nullptr;
        c.arrange();
        collection->reloadData();
        collection->layoutIfNeeded();
        EXPECT_EQ(*collection->frameForItem(c.item), c.frame);
        EXPECT_EQ(collection->contentSize(), c.content);
        expectCellsMatchItems();
    }
}

TEST_F(CollectionViewTest, OnlyVisibleItemsHaveCellsWhichAreReused) {
    fill(0, 3000);
    collection->layoutIfNeeded();
    // 480 points show lines 0 to 4 (the fifth starts at 440).
    EXPECT_EQ(items->cellsMade, 15);
    for (int step = 1; step <= 40; ++step) {
        collection->setContentOffset({0, step * 480.0});
        collection->layoutIfNeeded();
    }
    EXPECT_LE(items->cellsMade, 18);
    expectCellsMatchItems();
    collection->scrollToItem({0, 1500}, CollectionViewScrollPosition::Start, false);
    EXPECT_EQ(collection->contentOffset().y, 500 * 110);
    EXPECT_EQ(collection->indexPathsForVisibleItems().front(), IndexPath(0, 1500));
    expectCellsMatchItems();
}

TEST_F(CollectionViewTest, UpdatesKeepCellsOnTheirItemsAndTapsSelect) {
    // Nine items take three lines, 320 high, so all of them are visible and item 4 has a cell to
    // follow.
    fill(0, 9);
    collection->layoutIfNeeded();
    auto cellOf4 = collection->cellForItem({0, 4});
    items->sections[0].insert(items->sections[0].begin(), 100);
    collection->insertItems({{0, 0}});
    expectCellsMatchItems();
    EXPECT_EQ(collection->cellForItem({0, 5}), cellOf4);
    // Removes the two items at 2 and 3, which moves the followed cell from 5 to 3.
    items->sections[0].erase(items->sections[0].begin() + 2, items->sections[0].begin() + 4);
    collection->deleteItems({{0, 2}, {0, 3}});
    expectCellsMatchItems();
    EXPECT_EQ(collection->cellForItem({0, 3}), cellOf4);
    // A mismatch reloads.
    collection->deleteItems({{0, 0}});
    expectCellsMatchItems();
    // The data still holds eight items although a delete was announced, and the count follows the
    // data.
    EXPECT_EQ(collection->numberOfItems(0), 8);

    ASSERT_TRUE(driver->tap(collection->cellForItem({0, 4})));
    EXPECT_EQ(items->selected, std::vector<IndexPath>{IndexPath(0, 4)});
    EXPECT_TRUE(collection->cellForItem({0, 4})->isSelected());
}

} // namespace

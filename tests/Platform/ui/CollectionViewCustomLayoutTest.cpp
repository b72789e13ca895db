// A collection view driven by a layout of its own kind: a subclass of the
// flow layout that gives its own preparation, attributes and content size.

#include "CollectionView.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <vector>

using namespace platform;

namespace {

// Items down a diagonal, 60 points apart, 50 a side.
class DiagonalLayout : public CollectionViewFlowLayout {
public:
    int prepared = 0;

    void prepare(Size viewSize, const Sizing& sizing) override {
        // The flow layout prepares first, so the inherited part has seen the same view size and
        // sizing before this class replaces its answers.
        CollectionViewFlowLayout::prepare(viewSize, sizing);
        ++prepared;
        // Only section 0 is counted. If `sizing.items` is empty, the count is 0 and the layout
        // answers as an empty one.
        count_ = sizing.items ? sizing.items(0) : 0;
    }
    // Each item adds a full 60-point step, so ten items give 600 x 600 although the last one ends
    // at 590.
    Size contentSize() const override { return {60.0 * count_, 60.0 * count_}; }
    std::optional<CollectionViewLayoutAttributes> attributesForItem(const IndexPath& p) const override {
        if (p.section != 0 || p.item() < 0 || p.item() >= count_) return std::nullopt;
        return CollectionViewLayoutAttributes{CollectionElementKind::Cell, p, Rect(60.0 * p.item(), 60.0 * p.item(), 50, 50)};
    }
    std::vector<CollectionViewLayoutAttributes> attributesInRect(const Rect& r) const override {
        std::vector<CollectionViewLayoutAttributes> out;
        // The index stays within `count_`, so `attributesForItem` has a value each time and can be
        // dereferenced unchecked.
        for (int i = 0; i < count_; ++i)
            if (auto a = attributesForItem({0, i}); a->frame.intersects(r)) out.push_back(*a);
        return out;
    }

private:
    // Set by `prepare`; until that has run, the size is zero and no item has attributes.
    int count_ = 0;
};

class DiagonalItems : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    int numberOfItems(CollectionView&, int) override { return 10; }
    void didSelectItem(CollectionView&, const IndexPath& p) override { selected.push_back(p); }
    std::vector<IndexPath> selected;
};

class CollectionViewCustomLayoutTest : public UiTest {};

} // namespace

// Passed by value, a subclass would be cut down to a plain flow layout.
static_assert(!std::is_constructible_v<CollectionView, Rect, DiagonalLayout>);
static_assert(std::is_constructible_v<CollectionView, Rect, std::shared_ptr<DiagonalLayout>>);
static_assert(std::is_constructible_v<CollectionView, Rect, CollectionViewFlowLayout>);

TEST_F(CollectionViewCustomLayoutTest, TheSubclassPlacesCellsAndAnswersHitsAndSize) {
    auto layout = std::make_shared<DiagonalLayout>();
    auto collection = add(std::make_shared<CollectionView>(Rect(0, 0, 200, 200), layout));
    auto items = std::make_shared<DiagonalItems>();
    collection->setDataSource(items);
    collection->setDelegate(items);
    collection->layoutIfNeeded();

    EXPECT_GE(layout->prepared, 1);
    EXPECT_EQ(&collection->layout(), layout.get());
    EXPECT_EQ(collection->contentSize(), Size(600, 600));
    // Only the items meeting the 200 x 200 view have cells.
    EXPECT_EQ(collection->indexPathsForVisibleItems(),
              (std::vector<IndexPath>{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
    EXPECT_EQ(collection->cellForItem({0, 2})->frame(), Rect(120, 120, 50, 50));
    // Item 9 lies outside the view and has no cell, yet its frame is still known, because it comes
    // from the layout.
    EXPECT_EQ(collection->frameForItem({0, 9}), Rect(540, 540, 50, 50));
    EXPECT_EQ(collection->frameForItem({0, 10}), std::nullopt);
    // Item 2 covers 120 to 170 on both axes. The point (110, 110) below is the far corner of item
    // 1, which counts as outside.
    EXPECT_EQ(collection->indexPathForItemAtPoint({130, 130}), IndexPath(0, 2));
    EXPECT_EQ(collection->indexPathForItemAtPoint({110, 110}), std::nullopt);

    // The view now shows 300 to 500: item 4 ends at 290 and item 9 starts at 540, which leaves 5
    // to 8.
    collection->setContentOffset({300, 300});
    collection->layoutIfNeeded();
    EXPECT_EQ(collection->indexPathsForVisibleItems(),
              (std::vector<IndexPath>{{0, 5}, {0, 6}, {0, 7}, {0, 8}}));
    // The tap is in window points. Adding the offset gives 140 + 300 = 440, inside item 7, which
    // covers 420 to 470.
    ASSERT_NE(driver->tapAt({130 + 10, 130 + 10}), nullptr);
    EXPECT_EQ(items->selected, (std::vector<IndexPath>{{0, 7}}));
}

TEST_F(CollectionViewCustomLayoutTest, NoLayoutGivesAFlowLayout) {
    // The null pointer is typed so that the shared pointer constructor is the one chosen.
    auto collection = add(std::make_shared<CollectionView>(Rect(0, 0, 200, 200), std::shared_ptr<CollectionViewFlowLayout>()));
    auto items = std::make_shared<DiagonalItems>();
    collection->setDataSource(items);
    collection->layoutIfNeeded();
    EXPECT_EQ(collection->frameForItem({0, 0}), Rect(0, 0, 50, 50));
}

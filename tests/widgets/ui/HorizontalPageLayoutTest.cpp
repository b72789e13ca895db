// The paged horizontal layout: item frames page by page, the content width
// by whole pages or up to a short last row, and the layout driving a real
// collection view scrolled sideways.

#include "CollectionView.h"
#include "PixelProbe.h"
#include "QV_HorizontalPageFlowlayout.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using platform::Color;
using platform::CollectionView;
using platform::IndexPath;
using platform::Rect;
using platform::Size;

namespace {

// Lays out `count` items of section 0 in a view of `size`, as a collection
// view would.
void preparePagedLayout(QV_HorizontalPageFlowlayout& layout, Size size, int count) {
    // The callbacks take `count` by value, so they stay valid if the layout keeps `sizing` after
    // this function returns.
    platform::CollectionViewFlowLayout::Sizing sizing;
    sizing.sections = [] { return 1; };
    sizing.items = [count](int) { return count; };
    layout.prepare(size, sizing);
}

// Keeps the order of the layout's own array, so comparing the result with a list of frames checks
// item order as well as position.
std::vector<Rect> pagedFrames(const QV_HorizontalPageFlowlayout& layout) {
    std::vector<Rect> out;
    for (auto& a : layout.attributesArrayM()) out.push_back(a.frame);
    return out;
}

// Items of one section, each cell coloured by its index.
class PagedItems : public platform::CollectionViewDataSource {
public:
    explicit PagedItems(int count) : count_(count) {}
    int numberOfItems(CollectionView&, int) override { return count_; }
    std::shared_ptr<platform::CollectionViewCell> cellForItem(CollectionView& view, const IndexPath& p) override {
        auto cell = view.dequeueReusableCell("paged");
        // A dequeued cell may have shown another item, so tag and colour are both set on each
        // call.
        cell->setTag(p.item());
        cell->setBackgroundColor(colour(p.item()));
        return cell;
    }
    // Items 0 to 7 get distinct colours: red rises from 0 to 0.875 while green falls from 1 to
    // 0.125. An index above 8 would leave the range 0 to 1.
    static Color colour(int i) { return Color::rgba(i / 8.0, 1 - i / 8.0, 0.5); }

private:
    int count_;
};

class HorizontalPageLayoutTest : public UiTest {};

} // namespace

// A page holds rows x perRow items, each view width / perRow wide and view height / rows high.
// Item 12 of the 13-item case: 12 / 8 gives page 1, and the remaining 4 gives row 1, column 0, so
// its frame starts at (400, 100).
TEST_F(HorizontalPageLayoutTest, PagedLayoutFillsPagesRowByRow) {
    struct Case {
        const char* name;
        int rows, perRow, count;
        Size view;
        std::vector<Rect> frames;
        // A last page with less than one row adds just the width of its items. In the 400-wide
        // view with pages of eight, 9 items give 400 + 100, while 13 put five on page two, more
        // than a row, and give 800. No items still give one page's width.
        double contentWidth;
    };
    const std::vector<Case> cases{
        {"one row of three, a last page of one item",
         1,
         3,
         7,
         {300, 100},
         {Rect(0, 0, 100, 100), Rect(100, 0, 100, 100), Rect(200, 0, 100, 100), Rect(300, 0, 100, 100),
          Rect(400, 0, 100, 100), Rect(500, 0, 100, 100), Rect(600, 0, 100, 100)},
         700},
        {"two full pages",
         1,
         3,
         6,
         {300, 100},
         {Rect(0, 0, 100, 100), Rect(100, 0, 100, 100), Rect(200, 0, 100, 100), Rect(300, 0, 100, 100),
          Rect(400, 0, 100, 100), Rect(500, 0, 100, 100)},
         600},
        {"two rows of four, one item on page two",
         2,
         4,
         9,
         {400, 200},
         {Rect(0, 0, 100, 100), Rect(100, 0, 100, 100), Rect(200, 0, 100, 100), Rect(300, 0, 100, 100),
          Rect(0, 100, 100, 100), Rect(100, 100, 100, 100), Rect(200, 100, 100, 100), Rect(300, 100, 100, 100),
          Rect(400, 0, 100, 100)},
         500},
        {"two rows of four, page two holding more than a row",
         2,
         4,
         13,
         {400, 200},
         {Rect(0, 0, 100, 100), Rect(100, 0, 100, 100), Rect(200, 0, 100, 100), Rect(300, 0, 100, 100),
          Rect(0, 100, 100, 100), Rect(100, 100, 100, 100), Rect(200, 100, 100, 100), Rect(300, 100, 100, 100),
          Rect(400, 0, 100, 100), Rect(500, 0, 100, 100), Rect(600, 0, 100, 100), Rect(700, 0, 100, 100),
          Rect(400, 100, 100, 100)},
         800},
        {"no items", 1, 3, 0, {300, 100}, {}, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto layout = QV_HorizontalPageFlowlayout::horizontalPageFlowlayoutWithRowCount(c.rows, c.perRow);
        preparePagedLayout(*layout, c.view, c.count);
        EXPECT_EQ(pagedFrames(*layout), c.frames);
        EXPECT_EQ(layout->collectionViewContentSize(), Size(c.contentWidth, c.view.height));
        EXPECT_EQ(layout->contentSize(), layout->collectionViewContentSize());
        // Every item whatever the rectangle; nothing for an item beyond.
        EXPECT_EQ(layout->attributesInRect(Rect(0, 0, 1, 1)).size(), c.frames.size());
        EXPECT_FALSE(layout->layoutAttributesForItemAtIndexPath({0, c.count}).has_value());
        // With no items the list of frames is empty, and back() on it would be undefined.
        if (c.count > 0) {
            EXPECT_EQ(layout->frameForItem({0, c.count - 1}), c.frames.back());
        }
    }
}

TEST_F(HorizontalPageLayoutTest, PagedLayoutSpacingAndInsetsWidenOnlyTheContent) {
    auto layout = QV_HorizontalPageFlowlayout::horizontalPageFlowlayoutWithRowCount(1, 3);
    layout->setColumnSpacingRowSpacingEdgeInsets(6, 4, {0, 10, 0, 20});
    // The width per item for the content, (300 - 10 - 3 x 6) / 3; the
    // frames keep to pages of three.
    preparePagedLayout(*layout, {300, 100}, 7);
    // Item 3 opens page two at x 300: neither the column spacing of 6 nor the left inset of 10
    // moves it.
    EXPECT_EQ(layout->frameForItem({0, 3}), Rect(300, 0, 100, 100));
    // 10 + 3 x 2 x (90.67 + 6) + 90.67 + 0 + 20.
    EXPECT_NEAR(layout->collectionViewContentSize().width, 10 + 6 * (272.0 / 3 + 6) + 272.0 / 3 + 20, 1e-9);
    preparePagedLayout(*layout, {300, 100}, 6);
    // Six items end on a full page, so the gap after the last one is taken off: 10 + 580 - 6 + 20
    // = 604.
    EXPECT_NEAR(layout->collectionViewContentSize().width, 10 + 6 * (272.0 / 3 + 6) - 6 + 20, 1e-9);
    EXPECT_EQ(layout->rowSpacing(), 4);

    // Counts below one count as one.
    layout->setRowCountItemCountPerRow(0, -2);
    EXPECT_EQ(layout->rowCount(), 1);
    EXPECT_EQ(layout->itemCountPerRow(), 1);
    // A layout built without counts behaves as one row of one, so each item fills the 300 x 100
    // view.
    QV_HorizontalPageFlowlayout plain;
    preparePagedLayout(plain, {300, 100}, 2);
    EXPECT_EQ(pagedFrames(plain), (std::vector<Rect>{Rect(0, 0, 300, 100), Rect(300, 0, 300, 100)}));
}

TEST_F(HorizontalPageLayoutTest, PagedLayoutPlacesTheCellsOfACollectionView) {
    auto layout = QV_HorizontalPageFlowlayout::horizontalPageFlowlayoutWithRowCount(1, 3);
    layout->setScrollDirection(platform::CollectionViewScrollDirection::Horizontal);
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    // The view starts at y 100 in the window, so points in the snapshot need a y from 100 to 200,
    // while item frames start at y 0.
    auto collection = add(std::make_shared<CollectionView>(Rect(0, 100, 300, 100), layout));
    collection->registerCellClass("paged", [] { return std::make_shared<platform::CollectionViewCell>(); });
    auto items = std::make_shared<PagedItems>(7);
    collection->setDataSource(items);
    collection->layoutIfNeeded();
    EXPECT_EQ(&collection->layout(), layout.get());
    EXPECT_EQ(collection->contentSize(), Size(700, 100));
    // Only three cells fit the view, yet all seven exist, in keeping with a layout that returns
    // every item for any rectangle. It is an ASSERT because the loop below dereferences each cell.
    ASSERT_EQ(collection->visibleCells().size(), 7u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(collection->cellForItem({0, i})->frame(), Rect(100 * i, 0, 100, 100)) << i;

    // The second page scrolled into view: items 3 to 5 across the view.
    collection->setContentOffset({300, 0});
    collection->layoutIfNeeded();
    PixelProbe probe(window->snapshot());
    for (int i = 3; i <= 5; ++i) {
        // The centre of the cell in window coordinates. Item 4 is second on its page: 100 x 1 + 50
        // = 150.
        const platform::Point at{100.0 * (i - 3) + 50, 150};
        EXPECT_TRUE(PixelProbe::near(probe.at(at), PagedItems::colour(i))) << i << " " << PixelProbe::describe(probe.at(at));
    }
    // This point is in content coordinates, so x 450 means item 4 whatever the scroll offset.
    EXPECT_EQ(collection->indexPathForItemAtPoint({450, 50}), IndexPath(0, 4));
    // The last page holds item 6 only, up to the content's end.
    collection->setContentOffset(collection->maximumContentOffset());
    // 700 of content less 300 of view. The last stop is not a page boundary, so items 4 to 6 are
    // in view there.
    EXPECT_EQ(collection->contentOffset().x, 400);
}

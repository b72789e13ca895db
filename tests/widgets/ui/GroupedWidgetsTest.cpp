// The rounded-corner grouped cell on rendered pixels, the collection view's
// empty-data placeholder and the letter index item.

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "LetterIndexNavigationItem.h"
#include "PixelProbe.h"
#include "QV_RoundCornerCell.h"
#include "QV_ZPCollectionView.h"
#include "QV_ZPServerDataLoading.h"
#include "TableView.h"
#include "UIFactory.h"
#include "WidgetViewsTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Color;
using platform::IndexPath;
using platform::Point;
using platform::Rect;

namespace {

// ---- QV_RoundCornerCell ---------------------------------------------------------------------

// Sections of 1, 2 and 3 rows of red cards on a black table.
class RoundCardSections : public platform::TableViewDataSource {
public:
    // The index is the section and the value its row count. One row gives a lone card, two give a
    // first and a last, and three add a middle one; the expected cases below rely on these
    // numbers.
    std::vector<int> rows{1, 2, 3};
    // Weak, so the data source does not keep the table alive. It must be set before the table asks
    // for cells, or lock gives null.
    std::weak_ptr<platform::TableView> table;

    int numberOfSections(platform::TableView&) override { return static_cast<int>(rows.size()); }
    int numberOfRows(platform::TableView&, int section) override { return rows[static_cast<size_t>(section)]; }
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const IndexPath& path) override {
        auto cell = QV_RoundCornerCell::initWithReuseIdentifier("card", table.lock(), path);
        // The red that shownAt reports as "fill".
        cell->setBackgroundColor(Color::redColor());
        return cell;
    }
};

// Draws the cards in three colours that are easy to tell apart, red inside, blue for the border
// and black around, so that a single pixel tells which part of a card it belongs to.
class RoundCornerCellTest : public WidgetViewsTest {
protected:
    void SetUp() override {
        WidgetViewsTest::SetUp();
        // The factory is shared between tests, so it is reset before the border is set, and again
        // in TearDown.
        UIFactory::resetForTesting();
        // A border wide and blue enough to find on the pixels.
        auto& factory = UIFactory::sharedUIFactory();
        factory.cardBorderWithd = 2;
        factory.cardBorderColor = Color::blueColor();
        table_ = add(std::make_shared<platform::TableView>(Rect(0, 50, 375, 600)));
        table_->setBackgroundColor(Color::blackColor());
        // A separator would draw over the row edges, which are among the probed points.
        table_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
        table_->setSectionHeaderHeight(10);
        table_->setSectionFooterHeight(0);
        // The table reference goes in before the data source is set and the table reloaded, since
        // cellForRow hands it to every cell.
        sections_->table = table_;
        table_->setDataSource(sections_);
        table_->reloadData();
    }
    void TearDown() override {
        UIFactory::resetForTesting();
        WidgetViewsTest::TearDown();
    }

    // Lays out first so that the row has its cell. The result is null when there is no cell or it
    // is of another class.
    std::shared_ptr<QV_RoundCornerCell> cell(const IndexPath& path) {
        driver->layout();
        return std::dynamic_pointer_cast<QV_RoundCornerCell>(table_->cellForRowAtIndexPath(path));
    }

    // Pending layout is done first, otherwise the picture could show the cells as they were before
    // a change.
    PixelProbe snapshot() {
        driver->layout();
        return PixelProbe(window->snapshot());
    }

    // What the window shows at a point given from the cell's top-left.
    static std::string shownAt(const PixelProbe& probe, const QV_RoundCornerCell& cell, Point offset) {
        // The snapshot covers the whole window, so the offset is moved by the cell's place in it.
        const Rect f = cell.frameInWindow();
        const Color c = probe.at({f.x() + offset.x, f.y() + offset.y});
        // The tolerance of 0.2 allows for blended edge pixels yet keeps the three colours apart.
        // Any other colour is returned as a description, so a failed comparison prints what was
        // found.
        if (PixelProbe::near(c, Color::redColor(), 0.2)) return "fill";
        if (PixelProbe::near(c, Color::blueColor(), 0.2)) return "border";
        if (PixelProbe::near(c, Color::blackColor(), 0.2)) return "outside";
        return PixelProbe::describe(c);
    }

    std::shared_ptr<platform::TableView> table_;
    std::shared_ptr<RoundCardSections> sections_ = std::make_shared<RoundCardSections>();
};

TEST_F(RoundCornerCellTest, EachSectionReadsAsOneCardWithItsBorderOutside) {
    struct Case {
        IndexPath path;
        uint64_t type;
        // At the top-left corner, the middle of the top edge, the middle of
        // the bottom edge, the middle of the left edge.
        std::vector<std::string> shown;
    };
    const double w = 375, h = 44;
    // The x of 11 lies just inside the card's left side: at mid-height it meets the border, while
    // 5 is still outside. The y of 1 and h - 1 fall within the border of 2 points.
    const std::vector<Point> probes = {{11, 1}, {w / 2, 1}, {w / 2, h - 1}, {11, h / 2}};
    // A rounded corner leaves the first probe outside the card, while a square one shows the left
    // border running on to the next row. Where two rows meet the edge reads "fill", as no line may
    // cross the card: {2, 1} has such an edge above and below, {1, 0} only below.
    const std::vector<Case> cases = {
        {{0, 0}, QV_RoundCornerCell::kLone, {"outside", "border", "border", "border"}},
        {{1, 0}, QV_RoundCornerCell::kFirst, {"outside", "border", "fill", "border"}},
        {{1, 1}, QV_RoundCornerCell::kLast, {"border", "fill", "border", "border"}},
        {{2, 0}, QV_RoundCornerCell::kFirst, {"outside", "border", "fill", "border"}},
        {{2, 1}, QV_RoundCornerCell::kMiddle, {"border", "fill", "fill", "border"}},
        {{2, 2}, QV_RoundCornerCell::kLast, {"border", "fill", "border", "border"}},
    };
    // One picture serves all cases, as nothing changes between them.
    const PixelProbe shown = snapshot();
    for (const auto& c : cases) {
        auto card = cell(c.path);
        ASSERT_TRUE(card) << c.path.toString();
        EXPECT_EQ(card->cellType, c.type) << c.path.toString();
        for (size_t i = 0; i < probes.size(); ++i)
            EXPECT_EQ(shownAt(shown, *card, probes[i]), c.shown[i]) << c.path.toString() << " probe " << i;
        // The card is inset from the table's sides and filled inside.
        EXPECT_EQ(shownAt(shown, *card, {5, h / 2}), "outside") << c.path.toString();
        EXPECT_EQ(shownAt(shown, *card, {w / 2, h / 2}), "fill") << c.path.toString();
    }
}

TEST_F(RoundCornerCellTest, WithoutBorderWidthNoBorderIsDrawn) {
    // SetUp has already built the cells with a border of 2, so the cell has to be laid out again
    // to take the new width.
    UIFactory::sharedUIFactory().cardBorderWithd = 0;
    auto lone = cell({0, 0});
    lone->setNeedsLayout();
    EXPECT_TRUE(QV_RoundCornerCell::strokePathWithCellType(QV_RoundCornerCell::kLone, 375, 44).empty());
    const PixelProbe shown = snapshot();
    // These two points read "border" at width 2. Now the fill reaches them, while the corner below
    // is still cut round.
    EXPECT_EQ(shownAt(shown, *lone, {375.0 / 2, 1}), "fill");
    EXPECT_EQ(shownAt(shown, *lone, {11, 22}), "fill");
    EXPECT_EQ(shownAt(shown, *lone, {11, 1}), "outside");
}

TEST_F(RoundCornerCellTest, AReusedCellTakesTheCornersOfItsNewRow) {
    auto card = cell({2, 0});
    ASSERT_EQ(card->cellType, QV_RoundCornerCell::kFirst);
    // The path alone decides the type: row 1 of 3 is a middle one. The cell stays where it is on
    // screen, so only its shape changes.
    card->setCellIndexPath({2, 1});
    EXPECT_EQ(card->cellType, QV_RoundCornerCell::kMiddle);
    // The same point is outside the card for a first row, so reading "border" shows that the
    // corner was redrawn square and not just the type updated.
    EXPECT_EQ(shownAt(snapshot(), *card, {11, 1}), "border");

    // Without a table and a path there is no section to look at, and the cell counts as a lone
    // card.
    auto bare = QV_RoundCornerCell::initWithStyle(platform::TableViewCellStyle::Default, "bare");
    EXPECT_EQ(bare->cellType, QV_RoundCornerCell::kLone);
    EXPECT_FALSE(bare->backgroundColor()); // drawn white
}

// ---- QV_ZPCollectionView ---------------------------------------------------------------------

class ReloadingGridScreen : public platform::CollectionViewDelegate, public QV_ZPServerDataLoading {
public:
    // Counts the reloads asked for by the grid's button, which reaches its delegate through this
    // call.
    void QV_getServerData() override { ++loads; }
    // Keeps the lowest offset seen, because a bounce is over by the time the test looks. A grid
    // that never goes above its top leaves it at 0.
    void scrollViewDidScroll(platform::ScrollView& view) override {
        lowestOffset = std::min(lowestOffset, view.contentOffset().y);
    }
    int loads = 0;
    double lowestOffset = 0;
};

// Gives the grid content much shorter than its 600 points, so any movement must come from bouncing
// and not from ordinary scrolling.
class GridOfTwoItems : public platform::CollectionViewDataSource {
public:
    int numberOfItems(platform::CollectionView&, int) override { return 2; }
};

class EmptyGridTest : public WidgetViewsTest {
protected:
    void SetUp() override {
        WidgetViewsTest::SetUp();
        grid_ = add(QV_ZPCollectionView::initWithFrame(Rect(0, 0, 375, 600)));
        grid_->setDelegate(screen_);
    }

    std::shared_ptr<QV_ZPCollectionView> grid_;
    std::shared_ptr<ReloadingGridScreen> screen_ = std::make_shared<ReloadingGridScreen>();
};

TEST_F(EmptyGridTest, PlaceholderSitsInTheMiddleWithItsTextAndButton) {
    grid_->qv_showEmptyImage(QV_ZPCollectionView::kNoData);
    ASSERT_TRUE(grid_->emptyImg() && grid_->tipLabel() && grid_->reloadBtn());
    // Everything is centred in 375: the image at x = 159.5 and the button at 127.5. Downwards the
    // image ends at 120 + 108 = 228, the label starts 10 lower at 238 and ends at 268, and the
    // button follows 20 lower at 288.
    EXPECT_EQ(grid_->emptyImg()->frame(), Rect((375 - 56) / 2.0, 120, 56, 108));
    EXPECT_TRUE(grid_->emptyImg()->image());
    EXPECT_EQ(grid_->tipLabel()->frame(), Rect(0, 238, 375, 30));
    EXPECT_EQ(grid_->tipLabel()->text(), "暂无数据");
    EXPECT_EQ(grid_->reloadBtn()->frame(), Rect((375 - 120) / 2.0, 288, 120, 40));
    EXPECT_EQ(grid_->reloadBtn()->currentTitle(), "重新加载");
    EXPECT_EQ(grid_->reloadBtn()->backgroundColor(), Color::rgba(72 / 255.0, 209 / 255.0, 204 / 255.0));

    // The tap must travel from the button through the grid to the screen set as delegate.
    EXPECT_TRUE(driver->tap(grid_->reloadBtn()));
    EXPECT_EQ(screen_->loads, 1);
}

TEST_F(EmptyGridTest, ShowingAgainOrSwitchingTheKindOnlyChangesTheText) {
    grid_->qv_showEmptyImage(QV_ZPCollectionView::kNoData);
    const auto image = grid_->emptyImg();
    const auto button = grid_->reloadBtn();
    // Counted with the placeholder already showing, so a second set of parts would raise it.
    const size_t subviews = grid_->subviews().size();

    grid_->qv_showEmptyImage(QV_ZPCollectionView::kNoData);
    EXPECT_EQ(grid_->subviews().size(), subviews);

    grid_->qv_showEmptyImage(QV_ZPCollectionView::kNetworkError);
    EXPECT_EQ(grid_->tipLabel()->text(), "网络不可用，请检查网络设置");
    // The same objects must stay in place: switching the kind rewrites the label and builds
    // nothing new.
    EXPECT_EQ(grid_->emptyImg(), image);
    EXPECT_EQ(grid_->reloadBtn(), button);
    EXPECT_EQ(button->superview(), grid_);
    EXPECT_EQ(grid_->subviews().size(), subviews);

    grid_->qv_showEmptyImage(7); // no such kind: the text stays
    EXPECT_EQ(grid_->tipLabel()->text(), "网络不可用，请检查网络设置");
}

TEST_F(EmptyGridTest, HidingForgetsThePartsAndTheNextShowingAsksTheNewDelegate) {
    grid_->qv_hideEmptyImage(); // nothing shown: nothing happens
    // Counted without a placeholder, so hiding has to bring the grid back to exactly this number.
    const size_t before = grid_->subviews().size();
    grid_->qv_showEmptyImage(QV_ZPCollectionView::kNetworkError);
    // Holding the old button keeps it alive after hiding. Its superview can then be checked, and a
    // new button cannot turn up at the same address and pass for the old one.
    const auto oldButton = grid_->reloadBtn();
    grid_->qv_hideEmptyImage();
    EXPECT_FALSE(grid_->emptyImg() || grid_->tipLabel() || grid_->reloadBtn());
    EXPECT_EQ(grid_->subviews().size(), before);
    EXPECT_FALSE(oldButton->superview());

    auto other = std::make_shared<ReloadingGridScreen>();
    // The delegate changes between two showings, so the new button has to reach the new screen and
    // the first one must hear nothing.
    grid_->setDelegate(other);
    grid_->qv_showEmptyImage(QV_ZPCollectionView::kNoData);
    EXPECT_NE(grid_->reloadBtn(), oldButton);
    EXPECT_TRUE(driver->tap(grid_->reloadBtn()));
    EXPECT_EQ(other->loads, 1);
    EXPECT_EQ(screen_->loads, 0);
}

TEST_F(EmptyGridTest, AShortGridStillBouncesWhenPulledDown) {
    auto items = std::make_shared<GridOfTwoItems>();
    grid_->setDataSource(items);
    grid_->layout().setItemSize({100, 100});
    grid_->reloadData();
    // A pull of 120 points downwards should take the offset below zero even though the content
    // does not fill the grid.
    driver->drag({187, 200}, {187, 320});
    EXPECT_LT(screen_->lowestOffset, -10);
    // Leaves time for the grid to spring back to its top.
    advance(2);
    EXPECT_EQ(grid_->contentOffset().y, 0);
}

// ---- LetterIndexNavigationItem -----------------------------------------------------------------

class LetterIndexItemTest : public WidgetViewsTest {};

TEST_F(LetterIndexItemTest, TheHighlightMovesWithTheSelectedLetter) {
    // The bar is 45 high, exactly three items of 15, and black so that an item without highlight
    // shows as dark.
    auto bar = add(std::make_shared<platform::View>(Rect(355, 100, 15, 45)));
    bar->setBackgroundColor(Color::blackColor());
    std::vector<std::shared_ptr<LetterIndexNavigationItem>> items;
    for (int i = 0; i < 3; ++i) {
        auto item = LetterIndexNavigationItem::initWithFrame(Rect(0, 15.0 * i, 15, 15));
        item->setText(std::string(1, static_cast<char>('A' + i)));
        item->setIndex(i);
        // Half of the item's side of 15, which makes the highlight a circle.
        item->setCornerRadius(7.5);
        bar->addSubview(item);
        items.push_back(item);
    }
    EXPECT_EQ(items[2]->index(), 2);
    EXPECT_EQ(items[0]->font(), platform::Font::systemFont(12));
    EXPECT_EQ(items[0]->textAlignment(), platform::TextAlignment::Center);
    // The middle of each item: white where highlighted, else the black bar.
    auto shownItems = [&] {
        driver->layout();
        PixelProbe probe(window->snapshot());
        std::string shown;
        for (const auto& item : items) {
            const Rect f = item->frameInWindow();
            // Two points in from the left at mid-height is inside the circle, whose edge touches
            // the item's side there, and away from the centre where the letter is drawn.
            shown += PixelProbe::near(probe.at({f.x() + 2, f.midY()}), Color::whiteColor()) ? "W" : ".";
        }
        return shown;
    };
    EXPECT_EQ(shownItems(), "...");
    items[0]->setIsHighlighted(true);
    EXPECT_EQ(shownItems(), "W..");
    EXPECT_EQ(items[0]->textColor(), Color::whiteColor());

    // The old item is switched off by hand as the new one goes on, as a bar of such items has to
    // do when the selection moves.
    items[0]->setIsHighlighted(false);
    items[1]->setIsHighlighted(true);
    EXPECT_EQ(shownItems(), ".W.");
    // Switching off restores both the letter's own colour and the clear background, which lets the
    // bar show through again.
    EXPECT_EQ(items[0]->textColor(), LetterIndexNavigationItem::letterColor());
    EXPECT_EQ(items[0]->backgroundColor(), Color::clearColor());
}

} // namespace

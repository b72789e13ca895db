// The grouped card cell on rendered pixels: which corners each round type
// cuts, one border line between the rows of a card, and reshaping a row.

#include "PixelProbe.h"
#include "QV_CardStyle_QVCell.h"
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

// Sections of one and of three card rows, each row typed by its place.
class CardCellSections : public platform::TableViewDataSource {
public:
    // One entry per section, holding its row count. A section of one row and a section of three
    // together give a lone, a first, a middle and a last row.
    std::vector<int> rows{1, 3};

    int numberOfSections(platform::TableView&) override { return static_cast<int>(rows.size()); }
    int numberOfRows(platform::TableView&, int section) override { return rows[static_cast<size_t>(section)]; }
    // A dequeued cell still carries the round type of the row it last served, so the type is set
    // on reused and new cells alike. Path {1, 2} is row 2 of 3 and gets kRoundLast.
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, const IndexPath& path) override {
        auto cell = std::dynamic_pointer_cast<QV_CardStyle_QVCell>(table.dequeueReusableCell("card"));
        if (!cell) cell = QV_CardStyle_QVCell::initWithStyle(platform::TableViewCellStyle::Default, "card");
        cell->setBgRoundType(QV_CardStyle_QVCell::bgRoundTypeForRow(path.row, rows[static_cast<size_t>(path.section)]));
        return cell;
    }
};

// Cards are laid on a black table, so a cut corner shows up as black, which shownAt reports as
// "clear".
class CardCellTest : public WidgetViewsTest {
protected:
    static constexpr double kRowHeight = 56;

    void SetUp() override {
        WidgetViewsTest::SetUp();
        // Comes before reloadData, so the first cells are set up from the factory's defaults and
        // not from border values another test put there.
        UIFactory::resetForTesting();
        table_ = add(std::make_shared<platform::TableView>(Rect(0, 60, 375, 600)));
        table_->setBackgroundColor(Color::blackColor());
        // The table's own separators would add lines that the border checks could not tell from
        // the card's.
        table_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
        table_->setRowHeight(kRowHeight);
        table_->setSectionHeaderHeight(20);
        table_->setSectionFooterHeight(0);
        table_->setDataSource(sections_);
        table_->reloadData();
    }
    void TearDown() override {
        UIFactory::resetForTesting();
        WidgetViewsTest::TearDown();
    }

    // Gives null when the table has no cell at the path or one of another class.
    std::shared_ptr<QV_CardStyle_QVCell> cell(const IndexPath& path) {
        driver->layout();
        return std::dynamic_pointer_cast<QV_CardStyle_QVCell>(table_->cellForRowAtIndexPath(path));
    }
    // The probe holds the pixels of this moment, so a card changed afterwards needs a new call. An
    // empty name writes no file.
    PixelProbe snapshot(const std::string& name = "") {
        driver->layout();
        if (!name.empty()) driver->writeSnapshot(name);
        return PixelProbe(window->snapshot());
    }
    // What the window shows at a point given from the card's top-left.
    static std::string shownAt(const PixelProbe& probe, const QV_CardStyle_QVCell& card, Point offset) {
        // The probe takes window coordinates. An offset may lie outside the card: with the card at
        // x 10, {-5, 28} samples x 5, on the table beside it.
        const Rect f = card.bgView->frameInWindow();
        const Color c = probe.at({f.x() + offset.x, f.y() + offset.y});
        if (PixelProbe::near(c, Color::whiteColor(), 0.03)) return "white";
        if (PixelProbe::near(c, Color::blackColor(), 0.03)) return "clear";
        if (PixelProbe::near(c, Color::blueColor(), 0.2)) return "border";
        // A colour that matches none of the three comes back as its description, so a failed
        // comparison prints what was really drawn.
        return PixelProbe::describe(c);
    }
    // The four corners, 1.5 points in from each side of the card.
    static std::vector<std::string> corners(const PixelProbe& probe, const QV_CardStyle_QVCell& card) {
        // On a 355 by 56 card the last point is (353.5, 54.5). A point 1.5 in from both sides is
        // cut only by a radius above about 5.1: with radius 10 it lies 12.0 from the arc's centre.
        const double w = card.bgView->bounds().width(), h = card.bgView->bounds().height();
        std::vector<std::string> shown;
        for (Point p : {Point{1.5, 1.5}, Point{w - 1.5, 1.5}, Point{1.5, h - 1.5}, Point{w - 1.5, h - 1.5}})
            shown.push_back(shownAt(probe, card, p));
        return shown;
    }

    std::shared_ptr<platform::TableView> table_;
    std::shared_ptr<CardCellSections> sections_ = std::make_shared<CardCellSections>();
};

using Corners = std::vector<std::string>;
const std::string kWhite = "white", kClear = "clear";

TEST_F(CardCellTest, EachRoundTypeCutsItsOwnCornersOfAWhiteCard) {
    struct Case {
        IndexPath path;
        uint64_t type;
        // Top-left, top-right, bottom-left, bottom-right.
        Corners shown;
    };
    const std::vector<Case> cases = {
        {{0, 0}, QV_CardStyle_QVCell::kRoundSingle, {kClear, kClear, kClear, kClear}},
        {{1, 0}, QV_CardStyle_QVCell::kRoundFirst, {kClear, kClear, kWhite, kWhite}},
        {{1, 1}, QV_CardStyle_QVCell::kRoundMiddle, {kWhite, kWhite, kWhite, kWhite}},
        {{1, 2}, QV_CardStyle_QVCell::kRoundLast, {kWhite, kWhite, kClear, kClear}},
    };
    // One picture serves all the cases, since nothing changes the cards between them.
    const PixelProbe probe = snapshot("cards");
    for (const Case& c : cases) {
        auto card = cell(c.path);
        ASSERT_TRUE(card) << c.path.toString();
        EXPECT_EQ(card->bgRoundType(), c.type) << c.path.toString();
        EXPECT_EQ(card->bgView->frameInWindow().x(), 10) << c.path.toString();
        EXPECT_EQ(card->bgView->frame().size, platform::Size(355, kRowHeight)) << c.path.toString();
        EXPECT_EQ(corners(probe, *card), c.shown) << c.path.toString();
        EXPECT_EQ(shownAt(probe, *card, {177, 28}), kWhite) << c.path.toString();
        EXPECT_EQ(shownAt(probe, *card, {-5, 28}), kClear) << c.path.toString() << ": the side of the row";
        // 10 + 360 is 370, just past the card's right edge at 365.
        EXPECT_EQ(shownAt(probe, *card, {360, 28}), kClear) << c.path.toString();
    }
}

TEST_F(CardCellTest, TheRowsOfACardShareOneBorderLine) {
    auto& factory = UIFactory::sharedUIFactory();
    factory.cardBorderWithd = 2;
    factory.cardBorderColor = Color::blueColor();
    // Runs the rows through cellForRow again, so the cards are set up after the factory's border
    // has changed.
    table_->reloadData();
    const PixelProbe probe = snapshot("borders");

    // Border runs met going down the middle of the three-row card: the top
    // edge, one line at each of the two row boundaries, the bottom edge.
    const Rect first = cell({1, 0})->bgView->frameInWindow();
    const Rect last = cell({1, 2})->bgView->frameInWindow();
    struct Run {
        double from, to;
    };
    std::vector<Run> runs;
    bool inRun = false;
    // Steps of a third of a point meet a 2-point line about six times, so a gap between two lines
    // would split them into separate runs.
    for (double y = first.minY() - 5; y < last.maxY() + 5; y += 1.0 / 3) {
        const bool border = PixelProbe::near(probe.at({first.midX(), y}), Color::blueColor(), 0.2);
        if (border && !inRun) runs.push_back({y, y});
        if (border) runs.back().to = y;
        inRun = border;
    }
    // Stops the test on a wrong count, because the loop below indexes edges, which has four
    // entries, by run.
    ASSERT_EQ(runs.size(), 4u);
    // Measured from the card's top these are 0, 56, 112 and 168.
    const std::vector<double> edges = {first.minY(), first.maxY(), first.maxY() + kRowHeight, last.maxY()};
    for (size_t i = 0; i < runs.size(); ++i) {
        // Within a border width and a half of the edge, one line at most 3
        // points thick.
        EXPECT_GE(runs[i].from, edges[i] - 3.2) << "line " << i;
        EXPECT_LE(runs[i].to, edges[i] + 2.2) << "line " << i;
        // Two rows each drawing a full 2-point border would touch and still count as one run, but
        // 4 points thick, which this rejects.
        EXPECT_LE(runs[i].to - runs[i].from, 3.2) << "line " << i;
    }

    // Both sides of every row carry the line.
    for (int row = 0; row < 3; ++row) {
        auto card = cell({1, row});
        EXPECT_EQ(shownAt(probe, *card, {0.5, kRowHeight / 2}), "border") << row;
        EXPECT_EQ(shownAt(probe, *card, {card->bgView->bounds().width() - 0.5, kRowHeight / 2}), "border") << row;
        // 3 points in is already past the 2-point border.
        EXPECT_EQ(shownAt(probe, *card, {3, kRowHeight / 2}), kWhite) << row;
    }
}

TEST_F(CardCellTest, TheSameTypeAgainChangesNothingAndAnotherReshapesTheRow) {
    // The data source has typed this row kRoundFirst, so the first step below sets the type it
    // already has.
    auto card = cell({1, 0});
    ASSERT_TRUE(card);
    struct Step {
        uint64_t type;
        bool newBorderView;
        Corners shown;
    };
    // The steps build on one another, each starting from the shape the last one left. kRoundMiddle
    // and kRoundNone show the same corners.
    const std::vector<Step> steps = {
        {QV_CardStyle_QVCell::kRoundFirst, false, {kClear, kClear, kWhite, kWhite}},
        {QV_CardStyle_QVCell::kRoundMiddle, true, {kWhite, kWhite, kWhite, kWhite}},
        {QV_CardStyle_QVCell::kRoundLast, true, {kWhite, kWhite, kClear, kClear}},
        {QV_CardStyle_QVCell::kRoundSingle, true, {kClear, kClear, kClear, kClear}},
        {QV_CardStyle_QVCell::kRoundNone, true, {kWhite, kWhite, kWhite, kWhite}},
    };
    for (const Step& step : steps) {
        // Taken before the type changes, to tell whether the border view was replaced and whether
        // the old one left the card.
        const auto borderBefore = card->lineBgView;
        card->setBgRoundType(step.type);
        EXPECT_EQ(card->lineBgView != borderBefore, step.newBorderView) << step.type;
        if (step.newBorderView) {
            EXPECT_FALSE(borderBefore->superview()) << step.type << ": the old border is gone";
        }
        EXPECT_EQ(card->lineBgView->superview(), card->bgView) << step.type;
        EXPECT_FALSE(card->lineBgView->isUserInteractionEnabled());
        EXPECT_EQ(corners(snapshot(), *card), step.shown) << step.type;
    }
}

} // namespace

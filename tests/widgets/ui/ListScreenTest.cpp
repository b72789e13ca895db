// The list screens on the navigator: their frame under both status-bar
// heights, the pull controls by isFrom and the pull flags, automatic
// paging, the placeholder with its texts from the constants database, the
// empty text by key, the table's pool and row helpers, a drag that starts
// on a button in a row, and a snapshot of an empty list.

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "ListScreenTestSupport.h"
#include "LoadMoreControl.h"
#include "PixelProbe.h"
#include "RefreshControl.h"
#include "TextField.h"
#include "UIFactory.h"
#include "WidgetScreensTest.h"
#include "ZPLabel.h"
#include "ZPTableView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Rect;

// For the cases that do not depend on the status bar; they run on the base fixture's screen
// profile.
class ListScreenTest : public WidgetScreensTest {};

// ---- the frame, under both status-bar heights

struct ListScreenProfileCase {
    // One screen and the values expected on it. Title and back button are given by their y alone,
    // as their other measures are the same on both screens.
    platform::ScreenProfile screen;
    double header, footer, titleY, backY;
};

class ListScreenFrameTest : public WidgetScreensTest, public ::testing::WithParamInterface<ListScreenProfileCase> {
protected:
    // Hands the base fixture the case's screen in place of its default one.
    platform::ScreenProfile screenProfile() const override { return GetParam().screen; }
};

TEST_P(ListScreenFrameTest, HeaderFooterAndTableByTheStatusBar) {
    const ListScreenProfileCase& c = GetParam();
    const double height = platform::Screen::height();
    auto list = RowsListScreen::make(0, 3);
    pushAndSettle(list);
    // Asserted, because the frames below are all worked out from this height.
    ASSERT_EQ(list->qv_heightHeader, c.header);
    EXPECT_EQ(list->qv_tableHeader->frame(), Rect(0, 0, 375, c.header));
    EXPECT_EQ(list->headerBGImgView->backgroundColor(), UIFactory::sharedUIFactory().navigatorBgColor());
    // From 40 with a width of 295 the title ends at 335, leaving 40 points free on both sides, so
    // it is centred over the list.
    EXPECT_EQ(list->qv_headerTitle->frame(), Rect(40, c.titleY, 295, 20));
    EXPECT_EQ(driver->textOf(list->qv_headerTitle), "好友");
    EXPECT_EQ(driver->frameInWindow(*list->qv_gotoBackBtn), Rect(4, c.backY, 40, 40));
    EXPECT_EQ(list->qv_gotoBackBtn->currentImage()->size(), platform::Size(30, 30)); // the back arrow
    EXPECT_EQ(driver->frameInWindow(*list->tableView), Rect(0, c.header, 375, height - c.header));
    EXPECT_EQ(list->qv_tableFooter, nullptr);

    // Without the back button: the standard footer, its right button hidden;
    // the close cross in place of the arrow.
    auto footed = std::make_shared<RowsListScreen>();
    // The footer's height is known before QV_createHeadAndFoot builds the footer, which is why a
    // screen can still set it to 0 up to then.
    EXPECT_EQ(footed->qv_heightFooter, c.footer);
    footed->QV_createHeadAndFoot();
    pushAndSettle(footed);
    EXPECT_EQ(footed->qv_gotoBackBtn, nullptr);
    EXPECT_EQ(footed->qv_tableFooter->frame(), Rect(0, height - c.footer, 375, c.footer));
    // The table gives up the footer's height as well: it begins under the header and ends where
    // the footer starts.
    EXPECT_EQ(driver->frameInWindow(*footed->tableView), Rect(0, c.header, 375, height - c.header - c.footer));
    ASSERT_TRUE(footed->qv_footerBtnMid && footed->qv_footerBtnRight);
    EXPECT_FALSE(footed->qv_footerBtnMid->isHidden());
    EXPECT_TRUE(footed->qv_footerBtnRight->isHidden());

    auto closing = std::make_shared<RowsListScreen>();
    // Both flags are set before QV_createHeadAndFoot, which makes the button and picks its
    // picture.
    closing->isClose = true;
    closing->qv_isGotoBack = true;
    closing->QV_createHeadAndFoot();
    EXPECT_EQ(closing->qv_gotoBackBtn->currentImage()->size(), platform::Size(20, 20)); // the cross
}

// Between the two screens header, title and back button all move by 24 (64 to 88, 32 to 56, 22 to
// 46), while the footer grows by 34. The last argument names each case after its screen, so the
// name may hold only letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(StatusBars, ListScreenFrameTest,
                         ::testing::Values(ListScreenProfileCase{platform::ScreenProfile::phone47(), 64, 59, 32, 22},
                                           ListScreenProfileCase{platform::ScreenProfile::phone58(), 88, 93, 56, 46}),
                         [](const auto& info) { return info.param.screen.name; });

TEST_F(ListScreenTest, TheBackButtonLeavesAndTakesThePullControlsAway) {
    auto list = RowsListScreen::make(0, 3);
    pushAndSettle(list);
    // Held separately so the table can still be asked about its controls after the screen has
    // left.
    auto table = list->tableView;
    ASSERT_TRUE(table->refreshHeader() && table->refreshFooter());
    ASSERT_TRUE(driver->tap(list->qv_gotoBackBtn));
    // Checked before the transition is run: the controls go with the tap, not when the screen has
    // finished sliding away.
    EXPECT_EQ(list->header, nullptr);
    EXPECT_EQ(list->footer, nullptr);
    EXPECT_EQ(table->refreshHeader(), nullptr);
    EXPECT_EQ(table->refreshFooter(), nullptr);
    advance(platform::ViewController::kTransitionDuration);
    ASSERT_EQ(navigation->subViews().size(), 1u);
    EXPECT_EQ(home->view()->superview(), navigation->navigationView());

    // A swipe back from the left edge takes the same way out.
    auto swiped = RowsListScreen::make(0, 3);
    pushAndSettle(swiped);
    // The pan starts two points from the left edge, where a swipe back has to begin.
    driver->pan({2, 400}, {300, 400}, 0.3, 10);
    advance(1);
    EXPECT_EQ(swiped->header, nullptr);
    EXPECT_EQ(swiped->footer, nullptr);
    EXPECT_EQ(navigation->subViews().size(), 1u);
}

// ---- pull controls

TEST_F(ListScreenTest, PullControlsFollowIsFrom) {
    // 0 gives both controls, 1 only the pull-up, 2 only the pull-down, 3 none. A negative value
    // gives none as well and does not fall back to 0.
    struct Case {
        int32_t from;
        bool pullDown, pullUp;
    };
    for (const Case& c : {Case{0, true, true}, Case{1, false, true}, Case{2, true, false}, Case{3, false, false},
                          Case{-1, false, false}}) {
        SCOPED_TRACE(c.from);
        auto list = RowsListScreen::make(c.from);
        EXPECT_EQ(list->header != nullptr, c.pullDown);
        EXPECT_EQ(list->footer != nullptr, c.pullUp);
        // The table must hold the same controls as the screen; one kept by the screen alone would
        // never react to a pull.
        EXPECT_EQ(list->tableView->refreshHeader() != nullptr, c.pullDown);
        EXPECT_EQ(list->tableView->refreshFooter() != nullptr, c.pullUp);
    }
}

TEST_F(ListScreenTest, PullFlagsHideOnlyControlsThatExist) {
    // Set before the view loads: the controls made later still show.
    auto early = std::make_shared<RowsListScreen>();
    early->setQv_isShowHeaderPull(false);
    early->setQv_isShowFooterPull(false);
    early->QV_createHeadAndFoot();
    EXPECT_FALSE(early->header->isHidden());
    EXPECT_FALSE(early->footer->isHidden());

    // Set afterwards they hide them, and a hidden pull-up loads nothing when
    // the end of the list comes into view.
    auto list = RowsListScreen::make(0, 30);
    pushAndSettle(list);
    driver->layout();
    list->setQv_isShowFooterPull(false);
    EXPECT_TRUE(list->footer->isHidden());
    // Brings the end of the list into view, which would load a page if the pull-up were showing.
    list->tableView->setContentOffset(list->tableView->maximumContentOffset());
    EXPECT_TRUE(list->loads.empty());
    list->setQv_isShowFooterPull(true);
    // Back to the top first, so that the end comes into view anew; the list is already at its end,
    // and setting the same offset again would not be a scroll.
    list->tableView->setContentOffset({0, 0});
    list->tableView->setContentOffset(list->tableView->maximumContentOffset());
    EXPECT_EQ(list->loads, (std::vector<int32_t>{1}));
}

TEST_F(ListScreenTest, PullingDownReloadsFromTheFirstPageAndItsIndicatorEndsASecondLater) {
    auto list = RowsListScreen::make(0, 30);
    pushAndSettle(list);
    // Any page but 0 would do; it lets the reset be seen.
    list->_page = 4;
    const platform::Point top = driver->frameInWindow(*list->tableView).center();
    driver->pan(top, {top.x, top.y + 250}, 0.5, 10);
    EXPECT_EQ(list->loads, (std::vector<int32_t>{0}));
    EXPECT_EQ(list->_page, 0);
    EXPECT_TRUE(list->header->isRefreshing());
    // Checked just before and just at the full second: 0.9, then another 0.1.
    advance(0.9);
    EXPECT_TRUE(list->header->isRefreshing());
    advance(0.1);
    EXPECT_FALSE(list->header->isRefreshing());
}

// ---- automatic paging

TEST_F(ListScreenTest, AutomaticPagingFiresOncePerRowCountAndAtMostEveryHalfSecond) {
    auto list = RowsListScreen::make(0, 10);
    // The flags also choose the direction of automatic paging. With only the footer's set, the
    // last row loads the next page and row 0 loads nothing.
    list->setQv_isShowFooterPull(true);
    struct Step {
        const char* name;
        double after; // seconds since the step before
        int rows;
        int row;
        std::vector<int32_t> loads; // all loads so far
    };
    // A page is loaded when the last row shows, the row count differs from that of the previous
    // load, and half a second has passed. The third step is refused at 0.3 seconds, yet the fourth
    // passes at 0.3 + 0.2 = 0.5 with the same 20 rows: a refused try neither uses up the count nor
    // restarts the clock. Likewise row 12 of 30 does not use up the count of 30.
    const Step steps[] = {
        {"the last row pages down", 1, 10, 9, {1}},
        {"again at once: the count has not changed", 0, 10, 9, {1}},
        {"more rows, but within half a second", 0.3, 20, 19, {1}},
        {"half a second on", 0.2, 20, 19, {1, 2}},
        {"a row that is not the last", 1, 30, 12, {1, 2}},
        {"the last of thirty", 0, 30, 29, {1, 2, 3}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        advance(step.after);
        list->rows = step.rows;
        // Called directly rather than by scrolling, so each step controls the row and the time
        // exactly.
        list->QV_doAutoScroll(platform::IndexPath(0, step.row));
        EXPECT_EQ(list->loads, step.loads);
    }

    // Pull-down alone pages up on row 0; with both pulls on only downwards.
    auto upward = RowsListScreen::make(2, 5);
    upward->setQv_isShowHeaderPull(true);
    // Paging up asks for page 0, wherever the list was.
    upward->_page = 3;
    upward->QV_doAutoScroll(platform::IndexPath(0, 0));
    EXPECT_EQ(upward->loads, (std::vector<int32_t>{0}));
    auto both = RowsListScreen::make(0, 5);
    both->setQv_isShowHeaderPull(true);
    both->setQv_isShowFooterPull(true);
    both->QV_doAutoScroll(platform::IndexPath(0, 0));
    EXPECT_TRUE(both->loads.empty());
}

TEST_F(ListScreenTest, ScrollingToTheLastRowLoadsTheNextPage) {
    // With 3 there are no pull controls, so a load can come only from automatic paging.
    auto list = RowsListScreen::make(3, 30);
    list->autoScroll = true;
    list->setQv_isShowFooterPull(true);
    pushAndSettle(list);
    // Showing the first rows must not load anything, as the last of the thirty is not among them.
    EXPECT_TRUE(list->loads.empty());
    const platform::Point middle = driver->frameInWindow(*list->tableView).center();
    // Two pans, each with three seconds to come to rest, carry the list to its end. The row count
    // stays 30 throughout, so the last row showing more than once still gives a single load.
    driver->pan(middle, {middle.x, middle.y - 400}, 0.6, 12);
    advance(3);
    driver->pan(middle, {middle.x, middle.y - 400}, 0.6, 12);
    advance(3);
    EXPECT_EQ(list->loads, (std::vector<int32_t>{1}));
}

// ---- the table's placeholder, pool and rows

TEST_F(ListScreenTest, PlaceholderShowsTheTextsOfTheConstantsDatabase) {
    auto list = RowsListScreen::make(3);
    pushAndSettle(list);
    auto table = list->tableView;
    struct Step {
        int kind;
        const char* text;
    };
    // The kind 2 shows the same text as kNetworkError.
    for (const Step& step : {Step{ZPTableView::kNoData, "暂无数据"}, Step{ZPTableView::kNetworkError, "网络不可用，请检查网络设置"},
                             Step{2, "网络不可用，请检查网络设置"}}) {
        SCOPED_TRACE(step.kind);
        table->QV_showEmptyImage(step.kind);
        ASSERT_TRUE(table->qv_emptyView() && table->tipLabel());
        EXPECT_EQ(driver->textOf(table->tipLabel()), step.text);
    }
    const double tableHeight = table->bounds().height();
    // The picture is 187 wide and centred: (375 - 187) / 2 = 94. Its top lies a fifth down the
    // table.
    EXPECT_EQ(table->qv_emptyView()->frame(), Rect(94, tableHeight / 5, 187, 144));
    EXPECT_TRUE(table->qv_emptyView()->image());
    EXPECT_EQ(table->tipLabel()->frame(), Rect(0, tableHeight / 5 + 144 - 5, 375, 30)); // centred 10 below
    EXPECT_EQ(table->tipLabel()->textColor(), platform::Color::white(150 / 255.0));

    // A reload without rows keeps it, one with rows removes it; a screen's
    // tip button goes with it.
    table->reloadData();
    EXPECT_TRUE(table->qv_emptyView());
    table->tipButton = std::make_shared<platform::Button>(Rect(100, 400, 175, 40));
    table->addSubview(table->tipButton);
    // A reference of the test's own, so the button can be asked for its superview even if the
    // table lets go of it.
    auto button = table->tipButton;
    list->rows = 2;
    table->reloadData();
    EXPECT_EQ(table->qv_emptyView(), nullptr);
    EXPECT_EQ(table->tipLabel(), nullptr);
    EXPECT_EQ(button->superview(), nullptr);

    // Shown again it is made anew; an inserted row takes it away.
    list->rows = 0;
    table->reloadData();
    table->QV_showEmptyImage(ZPTableView::kNoData);
    EXPECT_EQ(driver->textOf(table->tipLabel()), "暂无数据");
    // The row count goes up before the insertion, so the data source already agrees with the table
    // when the row is added.
    list->rows = 1;
    table->insertRowsAtIndexPaths({platform::IndexPath(0, 0)});
    EXPECT_EQ(table->qv_emptyView(), nullptr);
}

// The list screen's empty text by key: given before or after the table is
// built, hidden while the placeholder is up, "nothing matches" while a
// search runs, gone with the rows.
TEST_F(ListScreenTest, TheEmptyTextByKeyGivesWayToThePlaceholderASearchAndRows) {
    auto list = std::make_shared<RowsListScreen>();
    list->isFrom = 3;
    list->qv_isGotoBack = true;
    list->qv_heightFooter = 0;
    // Given while there is no table yet, so the screen has to keep the keys until
    // QV_createHeadAndFoot builds one.
    list->setEmptyText("ZP_NoData", "ZP_LoadAgain");
    list->QV_createHeadAndFoot();
    pushAndSettle(list);
    auto table = list->tableView;
    // Lays the table out first, then collects the lines that really stand in a view, text before
    // hint. A label that exists but has been taken out of the table does not count as shown.
    const auto shownLines = [&] {
        table->layoutIfNeeded();
        std::vector<std::string> lines;
        for (const auto& line : {table->emptyText().label(), table->emptyText().hintLabel()})
            if (line && line->superview()) lines.push_back(driver->textOf(line));
        return lines;
    };
    const std::vector<std::string> given = {localized("ZP_NoData"), localized("ZP_LoadAgain")};
    EXPECT_EQ(shownLines(), given);
    EXPECT_TRUE(table->saysItIsEmpty());

    table->QV_showEmptyImage(ZPTableView::kNoData);
    EXPECT_TRUE(shownLines().empty());
    EXPECT_TRUE(table->saysItIsEmpty()) << "the placeholder says it";
    table->QV_hideEmptyImage();
    EXPECT_EQ(shownLines(), given);

    list->setEmptyTextSearching(true);
    // The search text replaces both lines; the hint does not stay beneath it.
    EXPECT_EQ(shownLines(), std::vector<std::string>{localized("ZPEmpty_NoMatch")});
    list->setEmptyTextSearching(false);
    // The keys given before the search were kept and come back unasked.
    EXPECT_EQ(shownLines(), given);

    // Set once the table is there, it is shown at once.
    list->setEmptyText("ZP_NetWorkError");
    // Called with one key, setEmptyText also drops the earlier hint, so a single line is left.
    EXPECT_EQ(shownLines(), std::vector<std::string>{localized("ZP_NetWorkError")});
    list->rows = 2;
    table->reloadData();
    EXPECT_TRUE(shownLines().empty());
    EXPECT_FALSE(table->saysItIsEmpty());
}

TEST_F(ListScreenTest, PoolKeepsEachViewOnceAndAReloadKeepsOnlyTheFirst) {
    auto table = add(std::make_shared<ZPTableView>(Rect(0, 0, 375, 600)));
    std::vector<std::shared_ptr<platform::View>> views;
    for (int i = 0; i < 3; ++i) views.push_back(std::make_shared<platform::View>());
    // Clearing an empty pool is allowed and leaves it empty.
    table->clearPool();
    EXPECT_TRUE(table->pool().empty());
    table->QV_addToPool(views[0]);
    table->clearPool();
    // Clearing keeps the first view, so after the first one is added a clear changes nothing.
    EXPECT_EQ(table->pool(), std::vector{views[0]});
    table->QV_addToPool(views[0]);
    table->QV_addToPool(views[1]);
    table->QV_addToPool(views[2]);
    // Adding a view that is already there neither doubles it nor moves it to the end: the order
    // stays that of the first adding.
    table->QV_addToPool(views[1]);
    EXPECT_EQ(table->pool(), views);
    table->QV_delFromPool(views[1]);
    EXPECT_EQ(table->pool(), (std::vector{views[0], views[2]}));
    // A reload trims the pool as clearPool does, down to the first view.
    table->reloadData();
    EXPECT_EQ(table->pool(), std::vector{views[0]});
}

TEST_F(ListScreenTest, GoingToRowsOfTheFirstSection) {
    auto list = RowsListScreen::make(3, 1);
    pushAndSettle(list);
    auto table = list->tableView;
    // With one row nothing moves.
    table->QV_gotoLastRow(false);
    EXPECT_EQ(table->contentOffset().y, 0);
    list->rows = 40;
    table->reloadData();
    driver->layout();
    const double rowsHeight = 40 * platform::TableView::kDefaultRowHeight;
    const double visible = table->bounds().height();
    table->QV_gotoLastRow(false);
    // The last row ends at the table's lower edge: the height of all rows less what is visible.
    EXPECT_DOUBLE_EQ(table->contentOffset().y, rowsHeight - visible);
    table->QV_gotoFirstRow(false);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 0);
    // Rows run from 0 to 39, so these are the nearest values outside on either side. Both are
    // ignored and not clamped to the first or last row.
    for (int ignored : {-1, 40}) {
        table->QV_gotoRow(ignored);
        EXPECT_DOUBLE_EQ(table->contentOffset().y, 0);
    }
    table->QV_gotoRow(30);
    // Coming from the top, the list scrolls just far enough to show row 30 whole at the lower
    // edge. That row ends at 31 row heights, since counting starts at 0.
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 31 * platform::TableView::kDefaultRowHeight - visible);
}

// The touches the table passes on.
struct EndedTouches : ZPTableViewDelegate {
    int ended = 0;
    int cancelled = 0;
    // Counts calls, not the touches in the vector, so one finger lifted adds one.
    void touchesEnded(ZPTableView&, const std::vector<platform::Touch>&) override { ++ended; }
    void touchesCancelled(ZPTableView&, const std::vector<platform::Touch>&) override { ++cancelled; }
};

TEST_F(ListScreenTest, ADragOfTheListEndsAsCancelledForTheTouchDelegateAndATapAsEnded) {
    auto list = RowsListScreen::make(3, 30);
    pushAndSettle(list);
    auto touches = std::make_shared<EndedTouches>();
    list->tableView->setQv_touchDelegate(touches);
    const Rect table = driver->frameInWindow(*list->tableView);
    // Nearly the table's full height, from 40 points above its lower edge to 40 below its upper
    // one, so it is certain to count as a scroll.
    driver->drag({table.midX(), table.maxY() - 40}, {table.midX(), table.minY() + 40});
    EXPECT_GT(list->tableView->contentOffset().y, 0);
    // Once the list scrolls, the touch is taken from the row: the delegate hears one cancellation
    // and no end.
    EXPECT_EQ(touches->ended, 0);
    EXPECT_EQ(touches->cancelled, 1);
    // Lets the list come to rest, so the tap that follows is a plain one.
    advance(3);
    driver->tapAt({table.minX() + 40, table.minY() + 20});
    EXPECT_EQ(touches->ended, 1);
    EXPECT_EQ(touches->cancelled, 1);
}

TEST_F(ListScreenTest, RowTapsSelectOnceASecondAndReachTheTouchDelegate) {
    auto list = RowsListScreen::make(3, 5);
    pushAndSettle(list);
    auto touches = std::make_shared<EndedTouches>();
    list->tableView->setQv_touchDelegate(touches);
    // Despite its name this is the whole table's frame. The list is at its top, so a point 20
    // below the frame's upper edge falls on the first row.
    const Rect row = driver->frameInWindow(*list->tableView);
    const platform::Point first{row.minX() + 40, row.minY() + 20};
    driver->tapAt(first);
    EXPECT_EQ(list->selections, 1);
    EXPECT_EQ(touches->ended, 1);
    advance(0.5);
    driver->tapAt(first); // the table takes no touches for a second
    EXPECT_EQ(list->selections, 1);
    // With the 0.5 before, a full second has passed since the first tap, and the refused tap in
    // between has not prolonged the pause.
    advance(0.5);
    driver->tapAt(first);
    EXPECT_EQ(list->selections, 2);
}

// ---- a drag from a button in a row

TEST_F(ListScreenTest, ADragFromAButtonInARowScrollsTheListAndDoesNotFireTheButton) {
    auto list = RowsListScreen::make(3, 30);
    list->rowButtons = true;
    pushAndSettle(list);
    // The rows, and with them their buttons, are made during layout.
    driver->layout();
    ASSERT_FALSE(list->buttons.empty());
    auto button = list->buttons.front();
    int cancels = 0;
    // Counts the touches taken from the button, which tells a drag that was handed over from one
    // the button never saw.
    button->addTarget(platform::ControlEvent::TouchCancel, [&cancels](platform::Control&) { ++cancels; });
    // A search field with the keyboard up, which dragging the list closes.
    auto field = std::make_shared<platform::TextField>(Rect(10, 10, 200, 30));
    list->qv_tableHeader->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    const platform::Point from = driver->frameInWindow(*button).center();
    driver->pan(from, {from.x, from.y - 300}, 0.6, 12);
    EXPECT_FALSE(field->isFirstResponder());
    // The finger travels 300 points. The bound is lower because part of that can go into
    // recognising the drag before the list starts to move.
    EXPECT_GT(list->tableView->contentOffset().y, 250);
    EXPECT_EQ(list->buttonTaps, 0);
    // The button had the touch first and lost it once, when the scroll took over; it therefore
    // does not fire, and the row is not selected either.
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(list->selections, 0);
    advance(3);

    // A tap on a button is the button's.
    list->tableView->setContentOffset({0, 0});
    driver->layout();
    const Rect table = driver->frameInWindow(*list->tableView);
    // x 315 lies on the button near the right edge. The y is one row height past the table's top,
    // which skips row 0, and then 22 points into row 1.
    driver->tapAt({375 - 60, table.minY() + platform::TableView::kDefaultRowHeight + 22}); // row 1's button
    EXPECT_EQ(list->buttonTaps, 1);
    EXPECT_EQ(list->selections, 0);
}

// ---- what it looks like

TEST_F(ListScreenTest, SnapshotOfAnEmptyListWithItsPlaceholder) {
    auto list = RowsListScreen::make(0);
    pushAndSettle(list);
    list->tableView->QV_showEmptyImage(ZPTableView::kNoData);
    driver->writeSnapshot();
    PixelProbe probe(window->snapshot());
    // The header's height on this screen. Frames inside the table are moved down by it to become
    // points in the snapshot.
    const double top = 88;
    const Rect picture = list->tableView->qv_emptyView()->frame().offset(0, top);
    const platform::Color white = platform::Color::whiteColor();
    // The header and the list are white; the box of the picture is pale blue.
    EXPECT_TRUE(PixelProbe::near(probe.at({300, 20}), white)) << PixelProbe::describe(probe.at({300, 20}));
    EXPECT_TRUE(PixelProbe::near(probe.at({30, 700}), white));
    // 93.5 is half the picture's width of 187, so the probe runs down its middle; 104 points down
    // it meets the box, and 27 points down the sheet.
    const platform::Color box = probe.at({picture.minX() + 93.5, picture.minY() + 104});
    EXPECT_TRUE(PixelProbe::near(box, platform::Color::fromRgb(0xDDE5F0))) << PixelProbe::describe(box);
    // The sheet in the box is white with grey lines.
    EXPECT_TRUE(PixelProbe::near(probe.at({picture.minX() + 93.5, picture.minY() + 27}), white));
    // The title and the tip are drawn in their places.
    const Rect title = probe.inkBounds(Rect(40, 56, 295, 20), white);
    EXPECT_FALSE(title.isEmpty());
    // Half the screen's width of 375. Three points of play allow for glyphs that do not fill their
    // advance evenly.
    EXPECT_NEAR(title.midX(), 187.5, 3);
    // The strip begins two points below the picture, because the tip's label reaches five points
    // up into it and the picture's pixels would count as ink.
    const Rect tip = probe.inkBounds(Rect(0, picture.maxY() + 2, 375, 20), white);
    EXPECT_NEAR(tip.midX(), 187.5, 3);
    // Wide enough that a few stray pixels cannot pass for the text.
    EXPECT_GT(tip.width(), 40);
    EXPECT_TRUE(PixelProbe::near(probe.at({10, picture.maxY() + 10}), white));
}

} // namespace

// The single-value picker screen on the navigator and the multi-select
// overlay list: the initial marks, quick and confirmed picks, the order of
// the ticked rows and the delegates.

#include "Button.h"
#include "ImageView.h"
#include "QV_ZPMoreSelect_QVVC.h"
#include "QV_selectValue_QVVC.h"
#include "ScrollView.h"
#include "TableViewCell.h"
#include "WidgetScreensTest.h"
#include "ZPLabel.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Both pickers are driven the way a user would: a test builds one, taps rows or the confirming
// button through the driver, then reads back the check marks on the rows and what a recording
// owner was told. The value picker reports a text with an optional code, the overlay list a
// comma-separated string of row numbers. Expected frames are written for a window 375 wide and 812
// high.
class PickersTest : public WidgetScreensTest {
protected:
    // The rows whose check mark shows.
    static std::vector<int> marked(const QV_selectValue_QVVC& screen) {
        // Collects row tags, which the tests compare with 0-based positions, so the first row has
        // to carry tag 0.
        std::vector<int> rows;
        for (const auto& row : screen.rows) {
            // The tag of a check mark counts down from the base while the row tags count up: row 2
            // is asked for kCheckTagBase - 2.
            auto check = row->viewWithTag(QV_selectValue_QVVC::kCheckTagBase - row->tag());
            // A row without a check view counts as unmarked, just like one whose check is hidden.
            if (check && !check->isHidden()) rows.push_back(row->tag());
        }
        return rows;
    }
};

// Keeps the picks in the order they were reported, so a test sees a doubled report as well as a
// missing one. The code stays optional to tell "no code" from the real code 0.
struct PickOwner {
    std::vector<std::pair<std::string, std::optional<int32_t>>> picks;
    // Reads the screen during the callback, so the picker must have stored both the text and the
    // code before it calls its delegate.
    void didPick(QV_selectValue_QVVC& screen) { picks.emplace_back(screen.selValue, screen.selNumber); }
};

// The sex filter of the user search: its codes come as decimal text.
std::shared_ptr<QV_selectValue_QVVC> sexPicker(std::optional<std::vector<std::string>> numbers,
                                               std::optional<int32_t> selNumber, bool quick,
                                               const std::shared_ptr<PickOwner>& owner) {
    // Values and codes belong together by position: with "-1", "1", "0" the second text has code 1
    // and the third code 0. All fields are set before init(), since the marks are read right after
    // it, without the screen being pushed.
    auto screen = std::make_shared<QV_selectValue_QVVC>();
    screen->values = {"全部", "男", "女"};
    screen->numbers = std::move(numbers);
    screen->selNumber = selNumber;
    screen->quickSelect = quick;
    screen->didSelect = {owner, &PickOwner::didPick};
    screen->init();
    return screen;
}

// The current value is looked up among the codes, not used as a row number: 0 marks row 2 because
// "0" is the third code. Having codes but no current value marks nothing, while having no codes at
// all falls back to row 0.
TEST_F(PickersTest, TheCurrentCodeStartsMarked) {
    const std::vector<std::string> codes = {"-1", "1", "0"};
    struct Case {
        std::optional<std::vector<std::string>> numbers;
        std::optional<int32_t> selNumber;
        std::vector<int> marked;
    };
    const Case cases[] = {
        {codes, 1, {1}},
        {codes, -1, {0}},
        {codes, 0, {2}},                   // 0 is a code like any other
        {codes, std::nullopt, {}},         // no current value
        {codes, 7, {}},                    // not among the codes
        {std::nullopt, std::nullopt, {0}}, // without codes the first row
    };
    auto owner = std::make_shared<PickOwner>();
    for (const Case& c : cases) {
        auto screen = sexPicker(c.numbers, c.selNumber, false, owner);
        // The 99 merely labels a failure of a case without a current value; the picker never
        // receives it.
        EXPECT_EQ(marked(*screen), c.marked) << (c.selNumber ? *c.selNumber : 99);
    }
    EXPECT_EQ(driver->textOf(sexPicker(codes, 1, false, owner)->qv_headerTitle), "请选择");
}

// Two rounds on one screen: Finish with nothing marked neither reports nor leaves, then the same
// button works once a row has been tapped.
TEST_F(PickersTest, FinishWithoutAMarkDoesNothing) {
    auto owner = std::make_shared<PickOwner>();
    auto screen = sexPicker(std::vector<std::string>{"-1", "1", "0"}, std::nullopt, false, owner);
    pushAndSettle(screen);
    ASSERT_TRUE(screen->finishButton);
    EXPECT_EQ(driver->textOf(screen->finishButton), "完成");
    ASSERT_TRUE(driver->tap(screen->finishButton));
    // Longer than a transition takes, so a wrongly started pop would have changed the top screen
    // by now.
    advance(1);
    EXPECT_TRUE(owner->picks.empty());
    EXPECT_EQ(top(), screen);

    ASSERT_TRUE(driver->tap(screen->rows[2]));
    // The tap sets the mark at once, but the report and the pop are left to the button.
    EXPECT_EQ(marked(*screen), std::vector<int>{2});
    EXPECT_EQ(top(), screen); // waits for Finish
    ASSERT_TRUE(driver->tap(screen->finishButton));
    advance(platform::ViewController::kTransitionDuration);
    ASSERT_EQ(owner->picks.size(), 1u);
    // Row 2 comes back as the number 0, parsed from its code "0", not as its position.
    EXPECT_EQ(owner->picks[0], (std::pair<std::string, std::optional<int32_t>>{"女", 0}));
    EXPECT_EQ(top(), home);
}

// In quick mode the row tap itself does what Finish does elsewhere, which is why no such button is
// built.
TEST_F(PickersTest, QuickPickClosesOnTheTap) {
    auto owner = std::make_shared<PickOwner>();
    auto screen = sexPicker(std::vector<std::string>{"-1", "1", "0"}, 1, true, owner);
    pushAndSettle(screen);
    EXPECT_FALSE(screen->finishButton);
    ASSERT_TRUE(driver->tap(screen->rows[0]));
    // Runs what is due without moving the clock: the report must arrive before the pop has
    // finished, not after it.
    advance(0);
    ASSERT_EQ(owner->picks.size(), 1u);
    EXPECT_EQ(owner->picks[0], (std::pair<std::string, std::optional<int32_t>>{"全部", -1}));
    // The mark still moves from row 1 to the tapped row, although the screen is already on its way
    // out.
    EXPECT_EQ(marked(*screen), std::vector<int>{0});
    advance(platform::ViewController::kTransitionDuration);
    EXPECT_EQ(top(), home);
}

TEST_F(PickersTest, ALongListScrollsToNinePointsBelowItsEnd) {
    struct Case {
        bool quick;
        double contentHeight; // rows of 38 from y 9, a 9-point margin, and the Finish button
    };
    // Twenty rows end at 9 + 760 = 769, so the content is 778 high in quick mode. The Finish
    // button adds its 38 points, which makes 816.
    for (const Case& c : {Case{true, 9 + 20 * 38 + 9}, Case{false, 9 + 20 * 38 + 9 + 38}}) {
        auto screen = std::make_shared<QV_selectValue_QVVC>();
        for (int i = 0; i < 20; ++i) screen->values.push_back(std::to_string(i + 1) + "天");
        screen->quickSelect = c.quick;
        screen->init();
        EXPECT_EQ(screen->qv_tableBody->contentSize().height, c.contentHeight) << c.quick;
        // The last row starts at 9 + 19 * 38 = 731 in both modes, so the button takes no room from
        // the rows.
        EXPECT_EQ(screen->rows.back()->frame(), platform::Rect(9, 9 + 19 * 38, 375 - 18, 38));
    }
}

// Stores the index string of each confirmation, an empty one included, so confirming with nothing
// ticked can be told from no report at all.
struct TickOwner : QV_ZPMoreSelectVCDelegate {
    std::vector<std::string> reports;
    void didSureBtn(QV_ZPMoreSelect_QVVC&, const std::string& indexStr) override { reports.push_back(indexStr); }
};

TEST_F(PickersTest, MultiSelectReportsTheTickedRowsInTheOrderTicked) {
    const std::vector<std::string> ways = {"手机号", "账号", "群聊", "二维码", "名片", "附近的人"};
    struct Case {
        std::string initial;
        std::vector<int> ticked; // rows (0-based) ticked at the start
        std::vector<int> taps;
        std::string report;
    };
    // The strings count rows from 1, ticks and taps from 0. "1,3" ticks rows 0 and 2; tapping row
    // 1 appends "2", and tapping row 0 then takes "1" out, leaving "3,2". Entries that name no row
    // are dropped: from ",4,x,6" only 4 and 6 survive, and tapping row 3 removes the 4.
    const Case cases[] = {
        {"1,3", {0, 2}, {1}, "1,3,2"},
        {"1,3", {0, 2}, {1, 0}, "3,2"},
        {"0", {}, {}, ""},
        {"", {}, {}, ""},
        {",4,x,6", {3, 5}, {3}, "6"},
    };
    for (const Case& c : cases) {
        auto owner = std::make_shared<TickOwner>();
        auto list = std::make_shared<QV_ZPMoreSelect_QVVC>("添加方式", ways);
        // Set before view() is first asked for, so the starting ticks are known when the cells are
        // read.
        list->qv_indexStr = c.initial;
        list->delegate = owner;
        add(list->view());
        driver->layout();
        // Gathered from top to bottom, so this shows which rows are ticked but not in which order;
        // the order comes out in the report alone.
        std::vector<int> ticked;
        for (int row = 0; row < static_cast<int>(ways.size()); ++row) {
            auto cell = list->tableView->cellForRowAtIndexPath(platform::IndexPath(0, row));
            ASSERT_TRUE(cell);
            if (cell->accessoryType() == platform::TableViewCellAccessoryType::Checkmark) ticked.push_back(row);
        }
        EXPECT_EQ(ticked, c.ticked) << c.initial;
        for (int row : c.taps) {
            ASSERT_TRUE(driver->tap(list->tableView->cellForRowAtIndexPath(platform::IndexPath(0, row))));
        }
        ASSERT_TRUE(driver->tap(driver->findByText("确定")));
        EXPECT_EQ(owner->reports, std::vector<std::string>{c.report}) << c.initial;
        // With a delegate set, confirming also takes the overlay out of its superview, even when
        // the report is empty.
        EXPECT_EQ(list->view()->superview(), nullptr);
    }
}

TEST_F(PickersTest, MultiSelectWithoutADelegateStays) {
    auto list = std::make_shared<QV_ZPMoreSelect_QVVC>("添加方式", std::vector<std::string>{"手机号", "账号"});
    add(list->view());
    ASSERT_TRUE(driver->tap(driver->findByText("确定")));
    EXPECT_EQ(list->view()->superview(), window);
    // Two values still get a table four rows high: 4 * 44 = 176, centred at y (812 - 176) / 2 =
    // 318, with 40 points free on either side.
    EXPECT_EQ(list->tableView->frame(), platform::Rect(40, (812 - 4 * 44) / 2.0, 375 - 80, 4 * 44));
}

} // namespace

/*
 * Turns picker wheels with simulated drags and taps, and checks which rows end up chosen and how
 * often that is reported. PickerView gets its row counts and titles from callbacks, and DatePicker
 * puts such wheels to work as the fields of a date. In both, a choice made by touch is reported
 * once and only if it changes something, while one made in code is silent. The helpers work out
 * touch points from the current geometry, so the wheels must be laid out before they are turned.
 */
#include "DatePicker.h"
#include "PickerView.h"
#include "TextLayout.h"
#include "UiTest.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Two wheels: ten numbers and three fruits.
class PickerTest : public UiTest {
protected:
    // The base set-up comes first because add() relies on it. The callbacks are installed before
    // the reload that reads them. The frame's height of 0 is deliberate: the picker is expected to
    // take its default height.
    void SetUp() override {
        UiTest::SetUp();
        picker = add(std::make_shared<PickerView>(Rect(0, 300, 300, 0)));
        picker->dataSource().numberOfComponents = [](PickerView&) { return 2; };
        // Reads fruitCount at call time, so a test can change the number of rows and then reload.
        picker->dataSource().numberOfRows = [this](PickerView&, int c) { return c == 0 ? 10 : fruitCount; };
        picker->delegate().titleForRow = [](PickerView&, int row, int c) {
            // Four names for at most four rows: raising fruitCount above 4 would index past the
            // end.
            static const char* fruits[] = {"apple", "pear", "plum", "fig"};
            return c == 0 ? std::to_string(row) : std::string(fruits[row]);
        };
        picker->delegate().didSelectRow = [this](PickerView&, int row, int c) {
            // Stored as row, then component, so {2, 0} is row 2 of the first wheel.
            selections.push_back({row, c});
        };
        picker->reloadAllComponents();
    }
    // The middle of a component's band in the window.
    Point bandCenter(int component) {
        // A nullptr target converts to window coordinates, which the driver's touches use. The
        // height comes from the band and the horizontal middle from the component.
        Rect band = picker->convertRectTo(picker->selectionBand(), nullptr);
        return Point(picker->convertRectTo(picker->componentRect(component), nullptr).midX(), band.midY());
    }

    std::shared_ptr<PickerView> picker;
    int fruitCount = 3;
    std::vector<std::pair<int, int>> selections;
};

} // namespace

TEST_F(PickerTest, ADragTurnsTheWheelAndTheNearestRowIsChosenOnce) {
    EXPECT_EQ(picker->frame().height(), PickerView::kDefaultHeight);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    EXPECT_EQ(picker->visibleText(), "0 apple");
    Point from = bandCenter(0);
    // Up by two rows and a bit: the third row comes to the middle.
    driver->drag(from, Point(from.x, from.y - 2.3 * PickerView::kDefaultRowHeight), 6);
    // 2.3 rows settle on the nearest whole row, 2, and the rows passed on the way are not
    // reported.
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0], std::make_pair(2, 0));
    // Far past the end: the last row.
    from = bandCenter(1);
    driver->drag(from, Point(from.x, from.y - 1000), 4);
    // The drag is held to the last of three rows, index 2.
    EXPECT_EQ(picker->selectedRowInComponent(1), 2);
    EXPECT_EQ(picker->visibleText(), "2 plum");
    ASSERT_EQ(selections.size(), 2u);
    // A small wiggle that settles back on the same row tells nothing.
    from = bandCenter(0);
    driver->drag(from, Point(from.x, from.y + 10), 3);
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    EXPECT_EQ(selections.size(), 2u);
}

TEST_F(PickerTest, ATapOnARowAboveOrBelowSelectsIt) {
    picker->selectRow(5, 0);
    // Selecting in code doesn't call didSelectRow.
    EXPECT_TRUE(selections.empty());
    Point band = bandCenter(0);
    // The row after the chosen one starts exactly where the band ends, so a tap one row height
    // below the middle hits row 6.
    EXPECT_EQ(picker->rectForRow(6, 0).minY(), picker->selectionBand().maxY());
    driver->tapAt(Point(band.x, band.y + PickerView::kDefaultRowHeight));
    EXPECT_EQ(picker->selectedRowInComponent(0), 6);
    driver->tapAt(Point(band.x, band.y - 2 * PickerView::kDefaultRowHeight));
    EXPECT_EQ(picker->selectedRowInComponent(0), 4);
    // The row in the band is already chosen, so this tap adds no third report.
    driver->tapAt(band);
    EXPECT_EQ(selections.size(), 2u);
}

TEST_F(PickerTest, ReloadingKeepsSelectionsThatStillExist) {
    picker->selectRow(2, 1);
    // Out of range, so it is held to the last of ten rows, 9.
    picker->selectRow(99, 0);
    EXPECT_EQ(picker->selectedRowInComponent(0), 9);
    fruitCount = 4;
    picker->reloadComponent(1);
    EXPECT_EQ(picker->selectedRowInComponent(1), 2);
    fruitCount = 1;
    picker->reloadAllComponents();
    // Row 2 no longer exists with one fruit left, so the selection falls back to row 0; the other
    // wheel is reloaded too but keeps its 9.
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);
    EXPECT_EQ(picker->selectedRowInComponent(0), 9);
    fruitCount = 0;
    picker->reloadAllComponents();
    // An empty wheel has no selection and answers -1, as does a component that doesn't exist.
    EXPECT_EQ(picker->selectedRowInComponent(1), -1);
    EXPECT_EQ(picker->selectedRowInComponent(5), -1);
}

namespace {

// 2023-11-14 22:13:20 UTC.
constexpr double kStart = 1700000000;

class DatePickerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        picker = add(std::make_shared<DatePicker>(Rect(0, 300, 375, 0)));
        // A fixed offset keeps the expected texts independent of the machine's time zone.
        picker->setTimeZoneOffset(0);
        picker->setMode(DatePickerMode::Date);
        picker->setDate(kStart);
        picker->addTarget(ControlEvent::ValueChanged, [this](Control&) { ++changes; });
        // Gives the wheels their frames, which turn() needs to find where to drag.
        driver->layout();
    }
    // Turns a field's wheel by whole rows (positive: later rows).
    void turn(DatePicker::Field field, int rows) {
        auto wheels = picker->pickerView();
        // Looked up on each call, because the wheels present depend on the mode.
        int c = picker->componentForField(field);
        Rect band = wheels->convertRectTo(wheels->selectionBand(), nullptr);
        Point from(wheels->convertRectTo(wheels->componentRect(c), nullptr).midX(), band.midY());
        // Later rows lie below, so the finger moves up, to a smaller y, to reach them.
        driver->drag(from, Point(from.x, from.y - rows * PickerView::kDefaultRowHeight), 4);
    }

    std::shared_ptr<DatePicker> picker;
    int changes = 0;
};

} // namespace

TEST_F(DatePickerTest, TurningAWheelChangesTheDateAndReportsOnce) {
    EXPECT_EQ(picker->visibleText(), "2023-11-14");
    EXPECT_EQ(picker->pickerView()->visibleText(), "2023 Nov 14");
    turn(DatePicker::Field::Month, 1);
    // November has 30 days, so the same day and time a month later is 30 * 86400 seconds on.
    EXPECT_EQ(picker->date(), kStart + 30 * 86400.0);
    EXPECT_EQ(changes, 1);
    turn(DatePicker::Field::Year, -3);
    EXPECT_EQ(picker->visibleText(), "2020-12-14");
    turn(DatePicker::Field::Day, 2);
    EXPECT_EQ(picker->visibleText(), "2020-12-16");
    EXPECT_EQ(changes, 3);
    // The time of day stays.
    picker->setMode(DatePickerMode::DateAndTime);
    EXPECT_EQ(picker->visibleText(), "2020-12-16 22:13");
}

TEST_F(DatePickerTest, DaysFollowTheMonthAndTheRangeHoldsTheDate) {
    picker->setDate(kStart + 17 * 86400.0); // 1 December 2023
    turn(DatePicker::Field::Day, 30);        // 31 December
    // Month 12 less 10 is February, which has no 31st in 2023. The day is cut to 28 and the day
    // wheel shrinks to match.
    turn(DatePicker::Field::Month, -10);     // February: its last day
    EXPECT_EQ(picker->visibleText(), "2023-02-28");
    EXPECT_EQ(picker->pickerView()->numberOfRowsInComponent(picker->componentForField(DatePicker::Field::Day)), 28);
    EXPECT_EQ(changes, 2);

    picker->setMaximumDate(kStart);
    picker->setDate(kStart - 86400); // 13 November
    changes = 0;
    turn(DatePicker::Field::Day, 5); // the 18th is past the maximum
    // The 18th is held to the maximum itself, time of day included. The date still went from the
    // 13th to the 14th, so that counts as one change.
    EXPECT_EQ(picker->date(), kStart);
    EXPECT_EQ(picker->visibleText(), "2023-11-14");
    EXPECT_EQ(changes, 1);
    turn(DatePicker::Field::Month, 1); // December: still the maximum
    EXPECT_EQ(picker->date(), kStart);
    // December is pulled back to the date already set, so nothing is reported.
    EXPECT_EQ(changes, 1);
    picker->setDate(kStart + 1e6);
    EXPECT_EQ(picker->date(), kStart);
}

TEST_F(DatePickerTest, WheelsNameMonthsAndWeekdaysInTheirLocale) {
    struct Case {
        const char* locale;
        DatePickerMode mode;
        const char* wheels;
    };
    const std::vector<Case> cases = {
        {"en_US", DatePickerMode::Date, "2023 Nov 14"},
        {"zh_CN", DatePickerMode::Date, "2023年 11月 14日"},
        {"en_US", DatePickerMode::DateAndTime, "2023 Nov 14 Tue 22 13"},
        {"zh_CN", DatePickerMode::DateAndTime, "2023年 11月 14日周二 22 13"},
        {"zh_TW", DatePickerMode::DateAndTime, "2023年 11月 14 週二 22 13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + (c.mode == DatePickerMode::Date ? " date" : " date and time"));
        picker->setLocale(c.locale);
        picker->setMode(c.mode);
        // Every case starts from the same date, so the titles differ only by locale and mode.
        picker->setDate(kStart);
        EXPECT_EQ(picker->pickerView()->visibleText(), c.wheels);
        // The chosen day, weekday and all, fits its wheel.
        driver->layout();
        auto wheels = picker->pickerView();
        const int day = picker->componentForField(DatePicker::Field::Day);
        const std::string title = wheels->titleForRow(wheels->selectedRowInComponent(day), day);
        EXPECT_LE(platform::TextLayout::measure(title, wheels->font(), 0).width, wheels->componentRect(day).width())
            << title;
    }
    // The weekdays follow the day chosen.
    driver->layout();
    turn(DatePicker::Field::Day, 2);
    // The last case's zh_TW locale and mode are still set. Row 15 is day 16, as rows count from 0,
    // and two days after Tuesday the 14th is Thursday.
    EXPECT_EQ(picker->pickerView()->titleForRow(15, picker->componentForField(DatePicker::Field::Day)), "16 週四");
}

TEST_F(DatePickerTest, TimeModeShowsHoursAndMinutesInItsTimeZone) {
    picker->setMode(DatePickerMode::Time);
    picker->setTimeZoneOffset(8 * 3600);
    EXPECT_EQ(picker->fields(), (std::vector<DatePicker::Field>{DatePicker::Field::Hour, DatePicker::Field::Minute}));
    EXPECT_EQ(picker->visibleText(), "06:13"); // the next morning in UTC+8
    picker->setMinuteInterval(15);
    turn(DatePicker::Field::Minute, 2);
    // With steps of 15 the rows are 0, 15, 30 and 45. The 13 falls in row 0, and two rows on is
    // 30.
    EXPECT_EQ(picker->visibleText(), "06:30"); // 13 shows as row 0, two rows on
    // Only the turn counts: changing the mode, time zone or interval reports nothing.
    EXPECT_EQ(changes, 1);
}

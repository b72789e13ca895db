// Calendar days with the device's zone pinned (China's, unless a case sets
// another) and "now" on the manual clock.

#include "NSDate+Extend.h"

#include "RunLoop.h"
#include "WidgetsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using platform::DateFormatter;

// Seconds since 1970 of a wall time in a zone.
double dateExtendWallTime(const std::string& local, const std::string& zone = "Asia/Shanghai") {
    // A text that does not parse marks the test as failed but does not stop it, so value_or(0)
    // supplies a number to go on with. An ASSERT cannot be used in a function that returns a
    // value.
    const auto t = DateFormatter::parsed(local, "yyyy-MM-dd HH:mm:ss", zone);
    EXPECT_TRUE(t) << local;
    return t.value_or(0);
}

class NSDateExtendTest : public widgetstest::HomeTest {};

} // namespace

TEST_F(NSDateExtendTest, SameDayIsTheDeviceCalendarDay) {
    struct Case {
        std::string a, b;
        bool same;
    };
    // Two minutes across midnight are two days, while almost 24 hours within one date are the same
    // day. The last two cases share the day number and differ in year or month, so comparing the
    // day alone would not do.
    const std::vector<Case> cases = {
        {"2024-03-05 23:59:00", "2024-03-06 00:01:00", false},
        {"2024-03-05 00:00:00", "2024-03-05 23:59:59", true},
        {"2024-12-31 12:00:00", "2025-01-01 12:00:00", false},
        {"2024-03-05 12:00:00", "2023-03-05 12:00:00", false},
        {"2024-03-05 12:00:00", "2024-04-05 12:00:00", false},
    };
    for (const auto& c : cases) {
        const double a = dateExtendWallTime(c.a), b = dateExtendWallTime(c.b);
        EXPECT_EQ(NSDate_Extend::isSameDayWithTime(a, b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(NSDate_Extend::isSameDayWithDate(a, b), c.same) << c.a << " / " << c.b;
        // The arguments are swapped here, since the answer must not depend on their order.
        EXPECT_EQ(NSDate_Extend::isSameDayWithDateAndDate(b, a), c.same) << c.a << " / " << c.b;
    }
    // 23:59 and 00:01 in China are 15:59 and 16:01 of one day in UTC.
    DateFormatter::setDefaultTimeZone("UTC");
    // The helper still reads both texts in China's zone, so the moments are the same as in the
    // first case; just the calendar used to judge them has changed.
    EXPECT_TRUE(NSDate_Extend::isSameDayWithTime(dateExtendWallTime("2024-03-05 23:59:00"), dateExtendWallTime("2024-03-06 00:01:00")));
}

TEST_F(NSDateExtendTest, StartOfDay) {
    // The half second checks that fractions are dropped along with the hours, minutes and seconds.
    const double afternoon = dateExtendWallTime("2024-03-05 15:30:12") + 0.5;
    EXPECT_EQ(NSDate_Extend::dateStartOfDay(afternoon), dateExtendWallTime("2024-03-05 00:00:00"));
    EXPECT_EQ(NSDate_Extend::acquireTimeFromDate(afternoon), dateExtendWallTime("2024-03-05 00:00:00"));
    EXPECT_EQ(NSDate_Extend::dateStartOfDay(dateExtendWallTime("2024-03-05 00:00:00")), dateExtendWallTime("2024-03-05 00:00:00"));

    // Days with a clock change: the midnight of that day, not a fixed 24 h.
    DateFormatter::setDefaultTimeZone("America/New_York");
    // The first day has 23 hours and the second 25. Taking 23 hours off 23:00 would give 23:00 of
    // the day before in March and 01:00 in November, so midnight has to come from the calendar.
    for (const std::string day : {"2024-03-10", "2024-11-03"}) {
        const double late = dateExtendWallTime(day + " 23:00:00", "America/New_York");
        EXPECT_EQ(NSDate_Extend::dateStartOfDay(late), dateExtendWallTime(day + " 00:00:00", "America/New_York")) << day;
        EXPECT_EQ(NSDate_Extend::acquireTimeFromDate(late), dateExtendWallTime(day + " 00:00:00", "America/New_York")) << day;
    }
    // A day that begins with the clock put forward starts at its first hour.
    DateFormatter::setDefaultTimeZone("America/Santiago");
    // Clocks there jump from 00:00 to 01:00 on this date, so midnight does not exist and 01:00 is
    // the first moment of the day.
    EXPECT_EQ(NSDate_Extend::dateStartOfDay(dateExtendWallTime("2024-09-08 12:00:00", "America/Santiago")),
              dateExtendWallTime("2024-09-08 01:00:00", "America/Santiago"));
}

TEST_F(NSDateExtendTest, Today) {
    // Fixes "now" at noon in China, so the result does not depend on when the test runs.
    platform::RunLoop::main().useManualClock(dateExtendWallTime("2024-03-05 12:00:00"));
    struct Case {
        std::string time;
        bool today;
    };
    for (const auto& c : std::vector<Case>{{"2024-03-05 00:00:00", true},
                                           {"2024-03-05 23:59:59", true},
                                           {"2024-03-04 23:59:59", false},
                                           {"2024-03-06 00:00:00", false},
                                           {"2023-03-05 12:00:00", false}})
        EXPECT_EQ(NSDate_Extend::isToday(dateExtendWallTime(c.time)), c.today) << c.time;
}

TEST_F(NSDateExtendTest, WeekdaysAndFields) {
    struct Case {
        std::string time;
        int weekday, day, month, year;
    };
    // Weekdays count from 1 for Sunday to 7 for Saturday, and months from 1. At 01:00 on 10 March
    // in China it is 17:00 on the 9th in UTC, so reading the fields in UTC would give weekday 7
    // and day 9.
    const std::vector<Case> cases = {
        {"2024-03-03 12:00:00", 1, 3, 3, 2024},   // Sunday
        {"2024-03-05 08:00:00", 3, 5, 3, 2024},   // Tuesday
        {"2024-03-09 23:30:00", 7, 9, 3, 2024},   // Saturday
        {"2024-03-10 01:00:00", 1, 10, 3, 2024},  // Sunday here, still Saturday in UTC
        {"2024-12-31 23:30:00", 3, 31, 12, 2024},
        {"2025-01-01 00:30:00", 4, 1, 1, 2025},   // 2024-12-31 in UTC
        {"2024-02-29 10:00:00", 5, 29, 2, 2024},
    };
    for (const auto& c : cases) {
        const double t = dateExtendWallTime(c.time);
        EXPECT_EQ(NSDate_Extend::acquireWeekDayFromDate(t), c.weekday) << c.time;
        EXPECT_EQ(NSDate_Extend::day(t), c.day) << c.time;
        EXPECT_EQ(NSDate_Extend::month(t), c.month) << c.time;
        EXPECT_EQ(NSDate_Extend::year(t), c.year) << c.time;
    }
}

TEST_F(NSDateExtendTest, WrittenByPatternInTheDevicesLocaleAndZone) {
    const double t = dateExtendWallTime("2024-03-05 09:07:08");
    EXPECT_EQ(NSDate_Extend::stringWithTimestamp(t, "yyyy-MM-dd HH:mm"), "2024-03-05 09:07");
    EXPECT_EQ(NSDate_Extend::stringWithTimestamp(t, "EEEE"), "Tuesday");
    // A quoted Z is only a letter here: the time stays in the device's zone.
    EXPECT_EQ(NSDate_Extend::stringWithTimestamp(t, "HH:mm'Z'"), "09:07Z");
    // Set between two calls with the same moment and pattern, so the new locale must take effect
    // at once.
    DateFormatter::setDefaultLocale("zh_CN");
    EXPECT_EQ(NSDate_Extend::stringWithTimestamp(t, "EEEE"), "星期二");
}

TEST_F(NSDateExtendTest, ANonNumberIsNoDate) {
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(NSDate_Extend::dateStartOfDay(bad));
        EXPECT_FALSE(NSDate_Extend::acquireTimeFromDate(bad));
        EXPECT_FALSE(NSDate_Extend::isToday(bad));
        // Infinity equals itself, so a shortcut that compares the two numbers first would wrongly
        // answer true.
        EXPECT_FALSE(NSDate_Extend::isSameDayWithTime(bad, bad));
        // Zero is no valid weekday, day or month, so a caller can tell it from a real field.
        EXPECT_EQ(NSDate_Extend::acquireWeekDayFromDate(bad), 0);
        EXPECT_EQ(NSDate_Extend::day(bad), 0);
        EXPECT_EQ(NSDate_Extend::month(bad), 0);
        EXPECT_EQ(NSDate_Extend::year(bad), 0);
    }
    EXPECT_EQ(NSDate_Extend::stringWithTimestamp(std::numeric_limits<double>::quiet_NaN(), "yyyy"), "");
}

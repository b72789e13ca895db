// Time texts with the zone pinned to China's and "now" set on the manual
// clock, across day, week, month and year ends.

#include "TimeUtil.h"

#include "RunLoop.h"
#include "UserDefaults.h"
#include "WidgetsTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Seconds since 1970 of a local time in China ("2024-03-01 01:00:00").
int64_t at(const std::string& local) {
    // The zone is named here, so the result does not change when a test switches the default zone.
    // Text that cannot be parsed fails the test and yields 0; an ASSERT is not possible in a
    // function that returns a value.
    const auto t = platform::DateFormatter::parsed(local, "yyyy-MM-dd HH:mm:ss", "Asia/Shanghai");
    EXPECT_TRUE(t) << local;
    return static_cast<int64_t>(t.value_or(0));
}

class TimeUtilTest : public widgetstest::HomeTest {
protected:
    // Freezes the clock at a local time in China. Tables may set it backwards from row to row, as
    // from March to January in the list times.
    void setNow(const std::string& local) { platform::RunLoop::main().useManualClock(static_cast<double>(at(local))); }
};

struct TextCase {
    std::string now;
    std::string then; // a local time, or "now-N" / "now+N" seconds
    std::string text;
};

int64_t timeOf(const TextCase& c) {
    // "now" is recognised at the very start only, and the rest is read with its sign: "now-59" at
    // 01:00:00 gives 00:59:01. A bare "now" would make `stoll` throw, so "now+0" is the way to
    // write no distance.
    if (c.then.rfind("now", 0) == 0) return at(c.now) + std::stoll(c.then.substr(3));
    return at(c.then);
}

// The order of the rules matters. Below 60 seconds, or in the future, it is "just now"; below 1800
// seconds, whole minutes; after that the calendar day decides, not the hours passed. Yesterday and
// the day before win over a change of year, so 30 December is still "前天" on 1 January.
TEST_F(TimeUtilTest, ListTimeAcrossDayMonthAndYearEnds) {
    // 1799 seconds are 29 whole minutes, and 1800 already give a clock time. Older days of the
    // same year show a padded month and day with an unpadded hour ("03-05 8:07"); those of another
    // year show an unpadded date without a time ("2023-3-5").
    const std::vector<TextCase> cases = {
        {"2024-03-01 01:00:00", "now-59", "刚刚"},
        {"2024-03-01 01:00:00", "now+100", "刚刚"},
        {"2024-03-01 01:00:00", "now-60", "1 分钟前"},
        {"2024-03-01 01:00:00", "now-1799", "29 分钟前"},
        {"2024-03-01 01:00:00", "2024-03-01 00:30:00", "0:30"},
        // Three hours back is the day before (29 February).
        {"2024-03-01 01:00:00", "2024-02-29 22:00:00", "昨天 22:00"},
        // 25 hours back, across the month end: still yesterday.
        {"2024-03-01 01:00:00", "2024-02-29 00:00:00", "昨天 0:00"},
        {"2024-03-01 01:00:00", "2024-02-28 19:00:00", "前天 19:00"},
        {"2024-03-01 23:00:00", "2024-03-01 20:00:00", "20:00"},
        {"2024-03-01 23:00:00", "now-1800", "22:30"},
        // 49 hours back, two calendar days before across the month end.
        {"2024-03-01 23:00:00", "2024-02-28 22:00:00", "前天 22:00"},
        // 50 hours back, three calendar days before.
        {"2024-03-01 23:00:00", "2024-02-27 21:00:00", "02-27 21:00"},
        {"2024-03-01 23:00:00", "2024-02-27 23:00:00", "02-27 23:00"},
        {"2024-01-01 01:00:00", "2023-12-31 22:00:00", "昨天 22:00"},
        {"2024-01-01 01:00:00", "2023-12-30 22:00:00", "前天 22:00"},
        // 60 hours back into the previous year: the full date.
        {"2024-01-01 01:00:00", "2023-12-29 13:00:00", "2023-12-29"},
        {"2024-01-01 01:00:00", "2023-03-05 08:00:00", "2023-3-5"},
        {"2024-05-20 12:00:00", "2024-03-05 08:07:00", "03-05 8:07"},
    };
    for (const auto& c : cases) {
        setNow(c.now);
        EXPECT_EQ(TimeUtil::getTimeStrStyle1(timeOf(c)), c.text) << c.now << " / " << c.then;
    }
}

TEST_F(TimeUtilTest, ListTimeMinutesInEnglish) {
    platform::UserDefaults::standard().set("kLocalLanguage", "en");
    // The language has to be stored first. The reset then discards the texts held for Chinese, so
    // the next use picks up English.
    QV_ZPConstant::resetForTesting();
    setNow("2024-03-01 12:00:00");
    // Five minutes is inside the half hour of the minute texts, while the next check, 25 hours
    // back, takes the "yesterday" branch.
    EXPECT_EQ(TimeUtil::getTimeStrStyle1(at("2024-03-01 11:55:00")), "In the last 5 min");
    EXPECT_EQ(TimeUtil::getTimeStrStyle1(at("2024-02-29 11:00:00")), "Yesterday 11:00");
}

// The chat form picks the first that fits: the same day gives the time, the same week the weekday
// and time, the same year month:day, anything else year:month:day. Days later in the week count as
// well, so Saturday is shown on Wednesday. The hour stays on the 24-hour clock even with the
// suffix, as in "15:30p.m".
TEST_F(TimeUtilTest, ChatTimeComparesCalendarWeeks) {
    // 1 May 2024 is a Wednesday; the week (en_US) runs Sunday 28 April to
    // Saturday 4 May.
    const std::vector<TextCase> cases = {
        {"2024-05-01 10:00:00", "2024-05-01 09:05:00", "9:05a.m"},
        {"2024-05-01 10:00:00", "2024-05-01 00:00:00", "0:00a.m"},
        {"2024-05-01 10:00:00", "2024-05-01 15:30:00", "15:30p.m"},
        {"2024-05-01 10:00:00", "2024-04-29 09:05:00", "周一 9:05"},
        {"2024-05-01 10:00:00", "2024-04-28 18:00:00", "周日 18:00"},
        {"2024-05-01 10:00:00", "2024-05-04 08:00:00", "周六 8:00"},
        {"2024-05-01 10:00:00", "2024-04-27 18:00:00", "4:27"},
        // The first week of April and of May carry the same number.
        {"2024-05-01 10:00:00", "2024-04-03 12:00:00", "4:3"},
        {"2024-05-01 10:00:00", "2023-12-31 12:00:00", "2023:12:31"},
        // A week across the new year.
        {"2025-01-01 10:00:00", "2024-12-30 08:00:00", "周一 8:00"},
        {"2025-01-01 10:00:00", "2024-12-28 08:00:00", "2024:12:28"},
    };
    for (const auto& c : cases) {
        setNow(c.now);
        EXPECT_EQ(TimeUtil::getTimeStrStyle2(timeOf(c)), c.text) << c.now << " / " << c.then;
    }
}

TEST_F(TimeUtilTest, EnglishAgoTexts) {
    setNow("2024-05-01 10:00:00");
    const int64_t now = at("2024-05-01 10:00:00");
    // Units are cut down, never rounded up: 119 seconds are 1 minute and 86399 are 23 hours. Each
    // step is tested on both sides of its limit, with the singular for exactly one. A time 10
    // seconds ahead counts as 0 seconds ago.
    const std::vector<std::pair<int64_t, std::string>> cases = {
        {0, "0 seconds ago"},     {-10, "0 seconds ago"},    {1, "1 second ago"},       {59, "59 seconds ago"},
        {60, "1 minute ago"},     {119, "1 minute ago"},     {120, "2 minutes ago"},    {3599, "59 minutes ago"},
        {3600, "1 hour ago"},     {7200, "2 hours ago"},     {86399, "23 hours ago"},   {86400, "1 day ago"},
        {172800, "2 days ago"},   {604799, "6 days ago"},    {604800, "1 week ago"},    {1209600, "2 weeks ago"},
        {2419199, "3 weeks ago"},
    };
    for (const auto& [ago, text] : cases) EXPECT_EQ(TimeUtil::getTimeStr(now - ago), text) << ago;
    // Four weeks: the short date and time of the locale (en_US).
    const std::string dated = TimeUtil::getTimeStr(now - 2419200);
    // 2419200 seconds are 28 days, which leads from 1 May back to 3 April. Only the beginning is
    // compared, because the text that follows the minutes depends on the locale data.
    EXPECT_EQ(dated.rfind("4/3/24, 10:00", 0), 0u) << dated;
}

TEST_F(TimeUtilTest, FieldsAndFixedForms) {
    const int64_t t = at("2024-03-05 09:07:08");
    // The seconds are cut off, not rounded.
    EXPECT_EQ(TimeUtil::getTimeStr1(t), "2024-03-05 09:07");
    EXPECT_EQ(TimeUtil::getTimeStr1Short(t), "2024-03-05");
    EXPECT_EQ(TimeUtil::getDateStr(t), "2024-03-05");
    EXPECT_EQ(TimeUtil::getMDStr(t), "3月5日");
    EXPECT_EQ(TimeUtil::getComponent(t), (TimeUtil::DateComponents{2024, 3, 5, 9, 7, 8}));
    // The same instant in another zone has other fields.
    platform::DateFormatter::setDefaultTimeZone("UTC");
    // China is eight hours ahead of UTC, so 09:07:08 becomes 01:07:08. The changed default does
    // not reach other tests, because the fixture's `SetUp` sets the zone again.
    EXPECT_EQ(TimeUtil::getComponent(t), (TimeUtil::DateComponents{2024, 3, 5, 1, 7, 8}));
    // One second before 1970 must borrow through every field instead of giving a negative second.
    EXPECT_EQ(TimeUtil::getComponent(-1), (TimeUtil::DateComponents{1969, 12, 31, 23, 59, 59}));
}

TEST_F(TimeUtilTest, DurationsMonthLengthsAndLeapYears) {
    // Minutes do not roll over into hours: 6000 / 60 is shown as "100:00". Negative lengths are
    // shown as zero.
    const std::vector<std::pair<int64_t, std::string>> durations = {
        {125, "02:05"}, {-5, "00:00"}, {6000, "100:00"}, {0, "00:00"}, {59, "00:59"}};
    for (const auto& [seconds, text] : durations) EXPECT_EQ(TimeUtil::getTimeShort(seconds), text) << seconds;

    struct Month {
        int32_t month, year, days;
    };
    // 2000 is divisible by 400 and so a leap year, 1900 only by 100 and so not. Month numbers
    // outside 1 to 12 get the length of February in that year: month 0 of 2004 gives 29, month 13
    // of 2001 gives 28.
    for (const auto& m : {Month{2, 2000, 29}, Month{2, 1900, 28}, Month{2, 2024, 29}, Month{2, 2023, 28},
                          Month{4, 2001, 30}, Month{1, 2001, 31}, Month{12, 2001, 31}, Month{13, 2001, 28},
                          Month{0, 2004, 29}, Month{-3, 2001, 28}})
        EXPECT_EQ(TimeUtil::dayCountForMonth(m.month, m.year), m.days) << m.month << "/" << m.year;
    EXPECT_TRUE(TimeUtil::isLeapYear(2000));
    EXPECT_FALSE(TimeUtil::isLeapYear(1900));
    EXPECT_TRUE(TimeUtil::isLeapYear(2024));
    EXPECT_FALSE(TimeUtil::isLeapYear(2023));
}

TEST_F(TimeUtilTest, PatternsWithAQuotedZAreUtc) {
    const int64_t t = at("2024-03-05 09:07:08");
    struct Case {
        std::string pattern;
        std::string text;
    };
    // Only a Z quoted by itself switches to UTC. A bare Z prints the offset, 'Zone' is plain text
    // that happens to start with the letter, and in ''Z'' the doubled quotes are literal quote
    // marks around a bare Z.
    for (const auto& c : {Case{"yyyy-MM-dd'T'HH:mm:ss'Z'", "2024-03-05T01:07:08Z"}, Case{"HH:mm'Z'", "01:07Z"},
                          Case{"HH:mm", "09:07"}, Case{"HH:mm Z", "09:07 +0800"},
                          Case{"HH:mm 'Zone'", "09:07 Zone"}, Case{"HH:mm ''Z''", "09:07 '+0800'"}}) {
        EXPECT_EQ(TimeUtil::formatDate(static_cast<double>(t), c.pattern), c.text) << c.pattern;
    }
    // Parsing follows the same rule as formatting: 01:07:08 is read as UTC and gives back the
    // instant that is 09:07:08 in China.
    EXPECT_EQ(TimeUtil::dateFromString("2024-03-05T01:07:08Z", std::string("yyyy-MM-dd'T'HH:mm:ss'Z'")),
              static_cast<double>(t));
}

TEST_F(TimeUtilTest, ParsingByPattern) {
    // Without a pattern a date alone is expected, and it stands for local midnight.
    EXPECT_EQ(TimeUtil::dateFromString("2024-03-05"), static_cast<double>(at("2024-03-05 00:00:00")));
    EXPECT_EQ(TimeUtil::dateFromString("05/03/2024 09:07", std::string("dd/MM/yyyy HH:mm")),
              static_cast<double>(at("2024-03-05 09:07:00")));
    // The whole text has to fit: a month 13 is not carried into the next year, and words after a
    // valid date are refused.
    for (const std::string bad : {"", "2024-13-45", "yesterday", "2024-03-05 extra"})
        EXPECT_FALSE(TimeUtil::dateFromString(bad)) << bad;

    // Parses and writes with one pattern, so a valid text comes back unchanged. Text that does not
    // fit gives no value instead of the input.
    EXPECT_EQ(TimeUtil::formatDateFromStr("2024-03-05 09:07:08"), "2024-03-05 09:07:08");
    EXPECT_EQ(TimeUtil::formatDateFromStr("2024-3-5", std::string("yyyy-M-d")), "2024-3-5");
    EXPECT_EQ(TimeUtil::formatDateFromStr("not a date"), std::nullopt);
}

TEST_F(TimeUtilTest, TimesFarOutOfRangeGiveTextsWithoutOverflow) {
    setNow("2024-05-01 10:00:00");
    // With the smallest value, "now minus then" does not fit into 64 bits, so the differences must
    // be limited before they are used. The zero is written as `int64_t{0}` because all elements of
    // the list need one type.
    for (const int64_t t : {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), int64_t{0}}) {
        EXPECT_FALSE(TimeUtil::getTimeStrStyle1(t).empty()) << t;
        EXPECT_FALSE(TimeUtil::getTimeStrStyle2(t).empty()) << t;
        EXPECT_FALSE(TimeUtil::getTimeStr(t).empty()) << t;
        EXPECT_FALSE(TimeUtil::getTimeStr1(t).empty()) << t;
        EXPECT_FALSE(TimeUtil::getMDStr(t).empty()) << t;
        EXPECT_FALSE(TimeUtil::getTimeShort(t).empty()) << t;
        // The results of these two are not checked; the calls only have to return for such values.
        TimeUtil::getDateStr(t);
        TimeUtil::getComponent(t);
    }
    // The far future is treated like any time ahead of the clock, just as "now+100" is in the list
    // table.
    EXPECT_EQ(TimeUtil::getTimeStrStyle1(std::numeric_limits<int64_t>::max()), "刚刚");
}

} // namespace

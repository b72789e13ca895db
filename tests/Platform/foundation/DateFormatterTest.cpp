/*
 * Checks formatting and parsing of times, given as seconds since 1970 in UTC, for explicit zones
 * and locales and for the defaults. A default set through setDefaultTimeZone or setDefaultLocale
 * wins over the environment until resetSharedObjects clears it. The tests that rely on defaults
 * therefore depend on the order of these calls.
 */
#include "AppHome.h"
#include "DateFormatter.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <string>

using platform::DateFormatter;

class DateFormatterTest : public AppHomeTest {};

TEST_F(DateFormatterTest, FormatsByPatternZoneAndLocale) {
    struct Case {
        double time;
        std::string pattern, zone, locale, expected;
    };
    // 1700000000 is 2023-11-14 22:13:20 UTC, a Tuesday; Wednesday morning in
    // Shanghai.
    const Case cases[] = {
        {0, "yyyy-MM-dd HH:mm:ss", "Asia/Shanghai", "zh_CN", "1970-01-01 08:00:00"},
        {0, "yyyy-MM-dd HH:mm:ss", "UTC", "en_US", "1970-01-01 00:00:00"},
        {1700000000, "yyyy-MM-dd HH:mm:ss", "Asia/Shanghai", "zh_CN", "2023-11-15 06:13:20"},
        {1700000000, "MM-dd HH:mm", "Asia/Shanghai", "zh_CN", "11-15 06:13"},
        {1700000000, "HH:mm", "UTC", "en_US", "22:13"},
        {1700000000, "h:mm a", "UTC", "en_US", "10:13 PM"},
        {1700000000, "EEEE", "Asia/Shanghai", "zh_CN", "星期三"},
        {1700000000, "EEEE", "UTC", "en_US", "Tuesday"},
        {1700000000, "yyyy年M月d日", "Asia/Shanghai", "zh_CN", "2023年11月15日"},
        {1700000000, "MMM d, yyyy", "America/New_York", "en_US", "Nov 14, 2023"},
        {1700000000.25, "HH:mm:ss.SSS", "UTC", "en_US", "22:13:20.250"},
        {-1, "yyyy-MM-dd HH:mm:ss", "UTC", "en_US", "1969-12-31 23:59:59"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateFormatter::formatted(c.time, c.pattern, c.zone, c.locale), c.expected)
            << c.pattern << " " << c.zone;
    }
}

TEST_F(DateFormatterTest, ParseIsTheInverseOfFormat) {
    DateFormatter shanghai("yyyy-MM-dd HH:mm:ss", "Asia/Shanghai", "zh_CN");
    EXPECT_EQ(shanghai.parse("1970-01-01 08:00:00"), 0.0);
    EXPECT_EQ(shanghai.parse("2023-11-15 06:13:20"), 1700000000.0);
    // Whole seconds fit a double exactly, so comparing with == is sound. The last value is
    // 1969-01-01, which covers times before zero.
    for (double t : {0.0, 1700000000.0, 951782400.0 /* 2000-02-29 */, -86400.0 * 365})
        EXPECT_EQ(shanghai.parse(shanghai.format(t)), t);

    DateFormatter millis("yyyy-MM-dd'T'HH:mm:ss.SSS", "UTC", "en_US");
    // .125 is exact both in binary and in three decimals, so the round trip loses nothing.
    EXPECT_EQ(millis.parse(millis.format(1700000000.125)), 1700000000.125);
    // Without a date, the day is 1970-01-01 in the formatter's zone.
    EXPECT_EQ(DateFormatter::parsed("08:30", "HH:mm", "Asia/Shanghai", "zh_CN"), 1800.0);

    // The whole text must match the pattern, with nothing missing or left over. Month 13 and 30
    // February are refused, not carried over into the next year or month.
    for (const std::string bad : {"", "2023-11-15", "2023-11-15 06:13:20 extra", "2023-13-01 00:00:00",
                                  "2023-02-30 00:00:00", "not a date"})
        EXPECT_EQ(shanghai.parse(bad), std::nullopt) << bad;
}

TEST_F(DateFormatterTest, DeviceDefaultsComeFromTheEnvironmentOrTheTestSetting) {
    {
        // The colon that POSIX allows before a zone name has to be removed. With LC_ALL and
        // LC_TIME out of the way, LANG decides the locale, and its ".UTF-8" suffix is dropped.
        ScopedEnv env{{"TZ", ":America/New_York"}, {"LC_ALL", std::nullopt}, {"LC_TIME", std::nullopt},
                      {"LANG", "zh_CN.UTF-8"}};
        EXPECT_EQ(DateFormatter::defaultTimeZoneId(), "America/New_York");
        EXPECT_EQ(DateFormatter::defaultLocaleId(), "zh_CN");
        DateFormatter f("yyyy-MM-dd HH:mm EEEE");
        EXPECT_EQ(f.timeZoneId(), "America/New_York");
        // 22:13 UTC less five hours is 17:13, still Tuesday in New York.
        EXPECT_EQ(f.format(1700000000), "2023-11-14 17:13 星期二");
    }
    {
        // LC_ALL takes precedence over LANG, and "C" maps to the en_US_POSIX locale.
        ScopedEnv env{{"TZ", "UTC"}, {"LC_ALL", "C"}};
        EXPECT_EQ(DateFormatter::defaultTimeZoneId(), "UTC");
        EXPECT_EQ(DateFormatter::defaultLocaleId(), "en_US_POSIX");
    }
    DateFormatter::setDefaultTimeZone("Asia/Shanghai");
    DateFormatter::setDefaultLocale("en_US");
    EXPECT_EQ(DateFormatter::formatted(0, "yyyy-MM-dd HH:mm EEE"), "1970-01-01 08:00 Thu");
    // Eight hours of 3600 seconds, positive because Shanghai is east of Greenwich.
    EXPECT_EQ(DateFormatter::secondsFromGmt(0), 28800);
    EXPECT_EQ(DateFormatter::secondsFromGmt(1700000000, "America/New_York"), -5 * 3600);
    // This time is in July 2023, when New York keeps summer time; the one above is in November.
    // The offset thus depends on the moment asked about, not on the zone alone.
    EXPECT_EQ(DateFormatter::secondsFromGmt(1690000000, "America/New_York"), -4 * 3600);
    // Clears the defaults set above; otherwise Asia/Shanghai would still win over the TZ set next.
    TemporaryAppHome::resetSharedObjects();
    ScopedEnv env{{"TZ", "Europe/Berlin"}};
    EXPECT_EQ(DateFormatter::defaultTimeZoneId(), "Europe/Berlin");
}

TEST_F(DateFormatterTest, UnknownZonesFallBackToUtc) {
    DateFormatter unknown("HH:mm", "Mars/Olympus_Mons", "en_US");
    // The formatter reports the zone it really uses, not the name it was given. A caller that must
    // tell a bad name from UTC can ask isKnownTimeZone.
    EXPECT_EQ(unknown.timeZoneId(), "UTC");
    EXPECT_EQ(unknown.format(0), "00:00");
    EXPECT_FALSE(DateFormatter::isKnownTimeZone("Mars/Olympus_Mons"));
    EXPECT_TRUE(DateFormatter::isKnownTimeZone("Asia/Shanghai"));
}

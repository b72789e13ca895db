#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The short time texts of lists, cells and headers, and dates to and from
// texts by pattern. Class operations only.
//
// Times are whole seconds since 1970 (callers truncate record times).
// Calendar fields are Gregorian in the device's time zone
// (platform::DateFormatter::defaultTimeZoneId()); "now" is the main run
// loop's wall clock (platform::wallNow()). Days and weeks are compared as
// calendar days and calendar weeks, so month and year ends read right.
// Patterns are ICU date patterns in the device's locale and zone; a pattern
// with the quoted literal 'Z' ("yyyy-MM-dd'T'HH:mm:ss'Z'") stands for UTC and
// is formatted and parsed in UTC.
class TimeUtil {
public:
    struct DateComponents {
        int year = 0;
        int month = 0;  // 1...12
        int day = 0;    // 1...31
        int hour = 0;   // 0...23
        int minute = 0;
        int second = 0;
        bool operator==(const DateComponents&) const = default;
    };

    // The list time: just now, minutes ago, the time today, yesterday and
    // the day before with the time, month-day and time this year, else the
    // full date.
    static std::string getTimeStrStyle1(int64_t seconds);
    // The chat-style time: "9:05a.m" / "15:30p.m" today (24-hour clock), the
    // weekday and time this week, "M:D" this year, else "Y:M:D".
    static std::string getTimeStrStyle2(int64_t seconds);
    // English "3 minutes ago" and the like; four weeks and more give the
    // short date and time of the device's locale.
    static std::string getTimeStr(int64_t seconds);
    // "2024-03-05 09:07".
    static std::string getTimeStr1(int64_t seconds);
    // "2024-03-05".
    static std::string getTimeStr1Short(int64_t seconds);
    // Month, "ZP_Month", day, "ZP_Day1" ("3月5日").
    static std::string getMDStr(int64_t seconds);
    static DateComponents getComponent(int64_t seconds);
    // A duration as "mm:ss" (minutes not capped; negative durations as 0).
    static std::string getTimeShort(int64_t seconds);
    // Days in the month; February and any number outside 1...12 give 29 in a
    // leap year, else 28.
    static int32_t dayCountForMonth(int32_t month, int32_t year);
    static bool isLeapYear(int32_t year);
    // The time the text names in the pattern ("yyyy-MM-dd" when none);
    // nullopt when the text does not match it.
    static std::optional<double> dateFromString(const std::string& text,
                                                const std::optional<std::string>& format = std::nullopt);
    // The text parsed and written again with the pattern ("yyyy-MM-dd
    // HH:mm:ss" when none); nullopt when it does not parse.
    static std::optional<std::string> formatDateFromStr(const std::string& text,
                                                        const std::optional<std::string>& format = std::nullopt);
    // The time (seconds since 1970, with fraction) written with the pattern.
    static std::string formatDate(double date, const std::string& format);
    // "yyyy-MM-dd" (birthdays).
    static std::string getDateStr(int64_t seconds);

    // Drops the kept formatter of getTimeStr() (it holds the zone and
    // locale of its first use).
    static void resetForTesting();

    // The zone a pattern is written in: UTC for a pattern with the quoted
    // literal 'Z', else the device's zone.
    static std::string timeZoneForPattern(const std::string& format);
};

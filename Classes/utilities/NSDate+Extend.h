#pragma once

#include <optional>
#include <string>

// Calendar days of dates: start of day, same day, today, weekday and the
// day, month and year fields, and a date written by pattern. Class
// operations; those on "the receiving date" take it as their first
// argument.
//
// A date is seconds since 1970 (with fraction). Calendars are in the
// device's time zone (platform::DateFormatter::defaultTimeZoneId()): "the
// Gregorian calendar", or "the current calendar", the one of the device's
// locale (platform::DateFormatter::defaultLocaleId(); Gregorian for most).
// "Now" is the main run loop's wall clock (platform::wallNow()). A date that
// is not a finite number is no date: nullopt, false or 0.
class NSDate_Extend {
public:
    // Midnight at the start of the date's day, by the Gregorian calendar
    // (on a day that begins with a clock change, the first time of the day).
    static std::optional<double> dateStartOfDay(double date);
    // Whether the receiver's start of day is today's (dateStartOfDay()).
    static bool isToday(double receiver);
    // Whether year, month and day of the two dates agree in the current
    // calendar.
    static bool isSameDayWithDate(double receiver, double date);
    static bool isSameDayWithDateAndDate(double date, double other);
    static bool isSameDayWithTime(double seconds, double otherSeconds);
    // The start of the date's day in the current calendar.
    static std::optional<double> acquireTimeFromDate(double date);
    // The weekday in the current calendar, 1 Sunday ... 7 Saturday.
    static int acquireWeekDayFromDate(double date);
    // The Gregorian day of the month (1...31), month (1...12) and year.
    static int day(double receiver);
    static int month(double receiver);
    static int year(double receiver);
    // The time written with the ICU date pattern in the device's locale
    // and zone (platform::DateFormatter::formatted()).
    static std::string stringWithTimestamp(double seconds, const std::string& format);
};

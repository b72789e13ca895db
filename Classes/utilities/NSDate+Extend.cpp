/*
 * Answers calendar questions about dates held as seconds since 1970, in the device's zone and
 * locale. Day-level queries build a fresh ICU calendar set to the date, then read or clear its
 * fields, so no calendar is shared between calls. Failures travel up as null or nullopt and end as
 * false, 0 or nullopt. Text formatting skips this path and goes to DateFormatter.
 */
#include "NSDate+Extend.h"

#include "Clock.h"
#include "DateFormatter.h"
#include "Log.h"

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

namespace {

using platform::DateFormatter;

// Gregorian fixes the calendar system; Current lets ICU choose it from the locale, so year and
// month numbers may differ between the two.
enum class DayCalendar { Gregorian, Current };

// A calendar of the kind in the device's zone and locale, set to the date;
// null for a date that is no finite number or when ICU fails (logged).
std::unique_ptr<icu::Calendar> calendarAtDate(double date, DayCalendar kind) {
    if (!std::isfinite(date)) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone* zone =
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(DateFormatter::defaultTimeZoneId()));
    const icu::Locale locale = icu::Locale::createCanonical(DateFormatter::defaultLocaleId().c_str());
    // Both adopt the zone.
    std::unique_ptr<icu::Calendar> calendar(kind == DayCalendar::Gregorian
                                                ? new icu::GregorianCalendar(zone, locale, status)
                                                : icu::Calendar::createInstance(zone, locale, status));
    // ICU counts milliseconds, so 1.5 seconds becomes 1500.
    if (calendar && U_SUCCESS(status)) calendar->setTime(date * 1000.0, status);
    if (!calendar || U_FAILURE(status)) {
        ZPLOG_ERROR("dates: no calendar for the date: {}", u_errorName(status));
        return nullptr;
    }
    return calendar;
}

std::optional<int> calendarField(double date, DayCalendar kind, UCalendarDateFields field) {
    auto calendar = calendarAtDate(date, kind);
    if (!calendar) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const int value = calendar->get(field, status);
    if (U_FAILURE(status)) return std::nullopt;
    return value;
}

// Zeroes the time fields in local time; getTime then recomputes the instant. In a zone eight hours
// ahead of UTC, date 0 is 08:00, so the result is -28800.
std::optional<double> startOfDayIn(double date, DayCalendar kind) {
    auto calendar = calendarAtDate(date, kind);
    if (!calendar) return std::nullopt;
    calendar->set(UCAL_HOUR_OF_DAY, 0);
    calendar->set(UCAL_MINUTE, 0);
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    UErrorCode status = U_ZERO_ERROR;
    const UDate start = calendar->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return start / 1000.0;
}

} // namespace

std::optional<double> NSDate_Extend::dateStartOfDay(double date) { return startOfDayIn(date, DayCalendar::Gregorian); }

bool NSDate_Extend::isToday(double receiver) {
    const auto start = dateStartOfDay(receiver);
    // Two nullopts compare equal, so `start` must be tested first or a failed date would count as
    // today.
    return start && start == dateStartOfDay(platform::wallNow());
}

bool NSDate_Extend::isSameDayWithDate(double receiver, double date) {
    auto a = calendarAtDate(receiver, DayCalendar::Current);
    auto b = calendarAtDate(date, DayCalendar::Current);
    if (!a || !b) return false;
    UErrorCode status = U_ZERO_ERROR;
    for (const UCalendarDateFields field : {UCAL_YEAR, UCAL_MONTH, UCAL_DATE})
        if (a->get(field, status) != b->get(field, status)) return false;
    // Checked last because a failed get returns 0 on both sides, which would look like a match.
    return U_SUCCESS(status);
}

bool NSDate_Extend::isSameDayWithDateAndDate(double date, double other) { return isSameDayWithDate(date, other); }

bool NSDate_Extend::isSameDayWithTime(double seconds, double otherSeconds) {
    return isSameDayWithDate(seconds, otherSeconds);
}

std::optional<double> NSDate_Extend::acquireTimeFromDate(double date) {
    return startOfDayIn(date, DayCalendar::Current);
}

// ICU numbers the days from Sunday = 1 to Saturday = 7, leaving 0 free to mean failure.
int NSDate_Extend::acquireWeekDayFromDate(double date) {
    return calendarField(date, DayCalendar::Current, UCAL_DAY_OF_WEEK).value_or(0);
}

int NSDate_Extend::day(double receiver) {
    return calendarField(receiver, DayCalendar::Gregorian, UCAL_DATE).value_or(0);
}

int NSDate_Extend::month(double receiver) {
    // ICU counts months from 0.
    const auto month = calendarField(receiver, DayCalendar::Gregorian, UCAL_MONTH);
    // January is 0 in ICU and becomes 1; a result of 0 therefore means failure only.
    return month ? *month + 1 : 0;
}

int NSDate_Extend::year(double receiver) {
    return calendarField(receiver, DayCalendar::Gregorian, UCAL_YEAR).value_or(0);
}

std::string NSDate_Extend::stringWithTimestamp(double seconds, const std::string& format) {
    return DateFormatter::formatted(seconds, format);
}

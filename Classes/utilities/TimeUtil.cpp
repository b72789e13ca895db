/*
 * Turns epoch seconds into display texts (ages, day labels, dates) and converts between date texts
 * and epoch values. The texts built by hand rest on localTime(), which shifts a time by its zone's
 * offset and works out calendar fields and a running day number, so that "yesterday" or "this
 * week" becomes a comparison of integers. The pattern-based methods hand the work to
 * DateFormatter, in the zone that timeZoneForPattern() picks. An ICU formatter is kept between
 * calls behind a mutex, and a changed locale or time zone reaches it only after resetForTesting().
 */
#include "TimeUtil.h"

#include "Clock.h"
#include "DateFormatter.h"
#include "Log.h"
#include "QV_ZPConstant.h"

#include <fmt/format.h>
#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace {

using platform::DateFormatter;

// Rounds down where C++ division rounds toward zero, which times before 1970 need: -1 / 86400 is
// 0, but the second before the epoch belongs to day -1.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// The calendar fields of a time in a zone, with its local day number (days
// since 1970-01-01 on the local calendar) for comparing days and weeks.
struct LocalTime {
    TimeUtil::DateComponents c;
    int64_t dayNumber = 0;
    int weekday = 1; // 1 Sunday ... 7 Saturday
};

// Times far outside any calendar in use are held at +-2^40 seconds (about
// 35,000 years), so that no sum below overflows.
int64_t clampTime(int64_t seconds) {
    constexpr int64_t kLimit = int64_t{1} << 40;
    return std::clamp(seconds, -kLimit, kLimit);
}

LocalTime localTime(int64_t seconds, const std::string& zone) {
    seconds = clampTime(seconds);
    // The offset is asked for at this very time, not for now, so a zone's daylight saving can
    // differ between two dates.
    const int64_t local = seconds + DateFormatter::secondsFromGmt(static_cast<double>(seconds), zone);
    const int64_t days = floorDiv(local, 86400);
    const int64_t inDay = local - days * 86400;
    // Civil date from a day number (proleptic Gregorian).
    const int64_t z = days + 719468;
    // Years are counted from 1 March, which puts the leap day last, in eras of 400 years or 146097
    // days. Day 0 gives z 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, hence day 1,
    // month 1 and year 369 + 1600 + 1 = 1970; January and February belong to the next civil year.
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);

    LocalTime t;
    t.c.year = static_cast<int>(y);
    t.c.month = static_cast<int>(m);
    t.c.day = static_cast<int>(d);
    t.c.hour = static_cast<int>(inDay / 3600);
    t.c.minute = static_cast<int>(inDay % 3600 / 60);
    t.c.second = static_cast<int>(inDay % 60);
    t.dayNumber = days;
    // 1970-01-01 was a Thursday.
    t.weekday = static_cast<int>(((days % 7) + 7 + 4) % 7) + 1;
    return t;
}

LocalTime localTime(int64_t seconds) { return localTime(seconds, DateFormatter::defaultTimeZoneId()); }

int64_t nowSeconds() { return clampTime(static_cast<int64_t>(std::trunc(platform::wallNow()))); }

// The first day of the week in the device's locale (1 Sunday ... 7 Saturday).
int firstWeekday() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(
        icu::Locale::createCanonical(DateFormatter::defaultLocaleId().c_str()), status));
    // Without a usable calendar the week starts on Sunday.
    if (U_FAILURE(status) || !cal) return 1;
    const int first = cal->getFirstDayOfWeek(status);
    return U_FAILURE(status) || first < 1 || first > 7 ? 1 : first;
}

// The local day number of the first day of the week holding `t`.
int64_t weekStart(const LocalTime& t, int first) { return t.dayNumber - ((t.weekday - first + 7) % 7); }

std::string monthDayTime(const LocalTime& t) {
    // The hour alone is not padded: "03-07 9:05".
    return fmt::format("{:02d}-{:02d} {}:{:02d}", t.c.month, t.c.day, t.c.hour, t.c.minute);
}

std::string fullDate(const LocalTime& t) { return fmt::format("{}-{}-{}", t.c.year, t.c.month, t.c.day); }

std::string labelledTime(const std::string& label, const LocalTime& t) {
    return fmt::format("{} {}:{:02d}", label, t.c.hour, t.c.minute);
}

// The short date and time style of the device's locale, made on first use
// and kept for the life of the process (until resetForTesting()).
struct KeptFormatter {
    std::mutex mutex;
    std::unique_ptr<icu::DateFormat> format;
};

KeptFormatter& keptFormatter() {
    // Allocated once and never deleted, so it can still be used while static objects are destroyed
    // at exit.
    static KeptFormatter* kept = new KeptFormatter();
    return *kept;
}

std::string shortDateAndTime(int64_t seconds) {
    KeptFormatter& kept = keptFormatter();
    // Held through both creation and formatting, because callers share one ICU object and
    // DateFormat must not be used by two threads at once.
    std::lock_guard<std::mutex> lock(kept.mutex);
    if (!kept.format) {
        kept.format.reset(icu::DateFormat::createDateTimeInstance(
            icu::DateFormat::kShort, icu::DateFormat::kShort,
            icu::Locale::createCanonical(DateFormatter::defaultLocaleId().c_str())));
        if (!kept.format) {
            ZPLOG_ERROR("time texts: no short date formatter for locale {}", DateFormatter::defaultLocaleId());
            return {};
        }
        // The formatter takes ownership of the zone, so nothing here deletes it.
        kept.format->adoptTimeZone(
            icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(DateFormatter::defaultTimeZoneId())));
    }
    icu::UnicodeString out;
    // ICU dates count milliseconds, hence the factor of 1000.
    kept.format->format(static_cast<UDate>(seconds) * 1000.0, out);
    std::string utf8;
    out.toUTF8String(utf8);
    return utf8;
}

} // namespace

// A quoted Z is fixed text that marks the time as UTC, so "yyyy-MM-dd'T'HH:mm:ss'Z'" is read and
// written in UTC. An unquoted Z is a pattern letter and leaves the default zone in force.
std::string TimeUtil::timeZoneForPattern(const std::string& format) {
    // Look for a quoted literal that is exactly Z; '' is an escaped quote.
    bool quoted = false;
    std::string literal;
    for (size_t i = 0; i < format.size(); ++i) {
        const char ch = format[i];
        if (ch == '\'') {
            if (i + 1 < format.size() && format[i + 1] == '\'') {
                // Inside a literal the doubled quote adds one quote character, so 'Z''' holds Z
                // and a quote and does not count as UTC.
                if (quoted) literal += '\'';
                ++i;
                continue;
            }
            // Reached at an opening quote too, where `quoted` is still false; the comparison
            // therefore happens only when a literal closes.
            if (quoted && literal == "Z") return "UTC";
            quoted = !quoted;
            literal.clear();
            continue;
        }
        if (quoted) literal += ch;
    }
    return DateFormatter::defaultTimeZoneId();
}

std::string TimeUtil::getTimeStrStyle1(int64_t seconds) {
    seconds = clampTime(seconds);
    const int64_t elapsed = nowSeconds() - seconds;
    // A time in the future has a negative age and gets this text as well.
    if (elapsed <= 59) return localized("TimeUtil_Utill");
    if (elapsed <= 1799) {
        const int64_t minutes = elapsed / 60;
        // English puts the "before" word first, other languages put it last; an age of 125 seconds
        // counts as 2 minutes in both.
        if (QV_ZPConstant::sharedConstant().sysLanguage() == "en")
            return fmt::format("{} {} {}", localized("ZP_Before"), minutes, localized("ZP_Min"));
        return fmt::format("{} {}{}", minutes, localized("ZP_Min"), localized("ZP_Before"));
    }
    const LocalTime then = localTime(seconds);
    const LocalTime today = localTime(nowSeconds());
    // Counts midnights passed, whereas `elapsed` counts seconds: 23:00 seen at 01:00 is two hours
    // old but has a dayDiff of 1, and so is labelled yesterday.
    const int64_t dayDiff = today.dayNumber - then.dayNumber;
    const auto dated = [&] { return then.c.year == today.c.year ? monthDayTime(then) : fullDate(then); };
    if (elapsed <= 86399) {
        if (dayDiff == 0) return fmt::format("{}:{:02d}", then.c.hour, then.c.minute);
        return labelledTime(localized("YESTERDAY"), then);
    }
    // Between 24 and 48 hours one or two midnights have passed: Monday 10:00 seen on Wednesday at
    // 09:00 is 47 hours old with a dayDiff of 2.
    if (elapsed <= 172799)
        return labelledTime(localized(dayDiff == 1 ? "YESTERDAY" : "BEFORE_YESTERDAY"), then);
    // Between 48 and 72 hours the label still fits only after two midnights; Monday 10:00 seen on
    // Thursday at 09:00 has passed three and gets its date.
    if (elapsed <= 259199) {
        if (dayDiff == 2) return labelledTime(localized("BEFORE_YESTERDAY"), then);
        return dated();
    }
    return dated();
}

std::string TimeUtil::getTimeStrStyle2(int64_t seconds) {
    static const char* const kWeekdays[] = {"TimeUtil_Sun", "TimeUtil_Mon", "TimeUtil_Tue", "TimeUtil_Wed",
                                            "TimeUtil_Thu", "TimeUtil_Fri", "TimeUtil_Sat"};
    const LocalTime then = localTime(seconds);
    const LocalTime today = localTime(nowSeconds());
    // The hour stays on the 24-hour clock despite the suffix: "13:05p.m", "0:05a.m".
    if (then.dayNumber == today.dayNumber)
        return fmt::format("{}:{:02d}{}", then.c.hour, then.c.minute, then.c.hour < 12 ? "a.m" : "p.m");
    const int first = firstWeekday();
    // Comparing the day numbers of the week starts also works across a year's end. With Monday
    // first (2), a Sunday (1) goes back (1 - 2 + 7) % 7 = 6 days. Later days of the current week
    // match too.
    if (weekStart(then, first) == weekStart(today, first))
        return labelledTime(localized(kWeekdays[then.weekday - 1]), then);
    if (then.c.year == today.c.year) return fmt::format("{}:{}", then.c.month, then.c.day);
    return fmt::format("{}:{}:{}", then.c.year, then.c.month, then.c.day);
}

std::string TimeUtil::getTimeStr(int64_t seconds) {
    seconds = clampTime(seconds);
    int64_t s = static_cast<int64_t>(std::trunc(platform::wallNow() - static_cast<double>(seconds)));
    // Future times count as zero and read "0 seconds ago".
    if (s < 1) s = 0;
    struct Step {
        int64_t upTo;    // last second of this unit
        int64_t unit;    // seconds per unit
        const char* one; // below two units
        const char* many;
    };
    static const Step kSteps[] = {
        {59, 1, "second ago", "seconds ago"},
        {3599, 60, "minute ago", "minutes ago"},
        {86399, 3600, "hour ago", "hours ago"},
        {604799, 86400, "day ago", "days ago"},
        {2419199, 604800, "week ago", "weeks ago"},
    };
    // The steps must stay in ascending order, as the first one that holds `s` is used. 7199
    // seconds give "1 hour ago" and 7200 "2 hours ago"; from 28 days on the locale's short date
    // takes over.
    for (const Step& step : kSteps) {
        if (s > step.upTo) continue;
        // "1 second ago" but "0 seconds ago"; the larger units are singular
        // below two of them.
        const bool one = step.unit == 1 ? s == 1 : s < 2 * step.unit;
        return fmt::format("{} {}", s / step.unit, one ? step.one : step.many);
    }
    return shortDateAndTime(seconds);
}

std::string TimeUtil::getTimeStr1(int64_t seconds) {
    const auto c = localTime(seconds).c;
    return fmt::format("{:04d}-{:02d}-{:02d} {:02d}:{:02d}", c.year, c.month, c.day, c.hour, c.minute);
}

std::string TimeUtil::getTimeStr1Short(int64_t seconds) {
    const auto c = localTime(seconds).c;
    return fmt::format("{:04d}-{:02d}-{:02d}", c.year, c.month, c.day);
}

std::string TimeUtil::getMDStr(int64_t seconds) {
    const auto c = localTime(seconds).c;
    return fmt::format("{}{}{}{}", c.month, localized("ZP_Month"), c.day, localized("ZP_Day1"));
}

TimeUtil::DateComponents TimeUtil::getComponent(int64_t seconds) { return localTime(seconds).c; }

std::string TimeUtil::getTimeShort(int64_t seconds) {
    // Negative lengths show as "00:00". Minutes are not carried into hours, so 3725 seconds give
    // "62:05".
    const int64_t s = std::max<int64_t>(0, seconds);
    return fmt::format("{:02d}:{:02d}", s / 60, s % 60);
}

// The century rule makes 2000 a leap year but not 1900.
bool TimeUtil::isLeapYear(int32_t year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

int32_t TimeUtil::dayCountForMonth(int32_t month, int32_t year) {
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 4: case 6: case 9: case 11: return 30;
    // Serves February, but also any number outside 1 to 12, so callers have to pass a valid month.
    default: return isLeapYear(year) ? 29 : 28;
    }
}

std::optional<double> TimeUtil::dateFromString(const std::string& text, const std::optional<std::string>& format) {
    // The default replaces a missing pattern only; an empty one is used as given.
    const std::string pattern = format.value_or("yyyy-MM-dd");
    return DateFormatter::parsed(text, pattern, timeZoneForPattern(pattern));
}

std::optional<std::string> TimeUtil::formatDateFromStr(const std::string& text,
                                                       const std::optional<std::string>& format) {
    const std::string pattern = format.value_or("yyyy-MM-dd HH:mm:ss");
    // Parsing and formatting share one pattern and zone, so the result is the same moment written
    // in the pattern's own form.
    const DateFormatter formatter(pattern, timeZoneForPattern(pattern));
    const auto date = formatter.parse(text);
    if (!date) return std::nullopt;
    return formatter.format(*date);
}

std::string TimeUtil::formatDate(double date, const std::string& format) {
    return DateFormatter::formatted(date, format, timeZoneForPattern(format));
}

std::string TimeUtil::getDateStr(int64_t seconds) { return formatDate(static_cast<double>(seconds), "yyyy-MM-dd"); }

void TimeUtil::resetForTesting() {
    KeptFormatter& kept = keptFormatter();
    // Taking the same mutex keeps the formatter from being dropped while another thread formats
    // with it. The next use builds a new one from the locale and zone then in force.
    std::lock_guard<std::mutex> lock(kept.mutex);
    kept.format.reset();
}

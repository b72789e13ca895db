#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Formats and parses times (seconds since 1970, with fraction) by an ICU
// date pattern ("yyyy-MM-dd HH:mm:ss", "MM-dd HH:mm", "HH:mm", "EEEE", ...)
// in a time zone ("Asia/Shanghai", "UTC") and a locale ("zh_CN", "en_US").
// An empty zone or locale means the device's default, read when the
// formatter is made.
//
// The device defaults come from the environment: the zone from TZ (else the
// host's zone, else UTC), the locale from LC_ALL, LC_TIME or LANG ("C" is
// en_US_POSIX). Tests fix them with setDefaultTimeZone / setDefaultLocale.
//
// One formatter is used by one thread at a time; the static helpers make a
// fresh one per call.
class DateFormatter {
public:
    DateFormatter(std::string pattern, std::string timeZoneId = {}, std::string localeId = {});
    ~DateFormatter();
    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    // False when ICU could not make a formatter (it takes nearly any
    // pattern: unknown letters format to nothing); such a formatter formats
    // to "" and parses nothing.
    bool isValid() const;

    std::string format(double secondsSince1970) const;
    // The time the whole text names; nullopt when the text does not match
    // the pattern exactly (parsing is not lenient). Fields the pattern lacks
    // take their 1970-01-01 00:00:00 values in the formatter's zone.
    std::optional<double> parse(std::string_view text) const;

    const std::string& pattern() const { return pattern_; }
    // The zone and locale actually used (defaults resolved, an unknown zone
    // replaced by UTC).
    const std::string& timeZoneId() const { return zone_; }
    const std::string& localeId() const { return locale_; }

    static std::string formatted(double secondsSince1970, const std::string& pattern,
                                 const std::string& timeZoneId = {},
                                 const std::string& localeId = {});
    static std::optional<double> parsed(std::string_view text, const std::string& pattern,
                                        const std::string& timeZoneId = {},
                                        const std::string& localeId = {});

    // The locale's pattern for a skeleton of fields ("y" -> "y年" in zh_CN,
    // "Ed" -> "d E" in en_US), as ICU's pattern generator picks it; the
    // skeleton itself when ICU has none.
    static std::string bestPattern(const std::string& skeleton, const std::string& localeId = {});

    // The zone's offset from UTC at that time, in seconds (28800 for
    // Asia/Shanghai).
    static int secondsFromGmt(double secondsSince1970, const std::string& timeZoneId = {});
    static bool isKnownTimeZone(const std::string& timeZoneId);

    static std::string defaultTimeZoneId();
    static std::string defaultLocaleId();
    // Fixes the device default; an empty id goes back to the environment.
    static void setDefaultTimeZone(const std::string& timeZoneId);
    static void setDefaultLocale(const std::string& localeId);
    static void resetForTesting();

private:
    struct Impl;
    std::string pattern_;
    std::string zone_;
    std::string locale_;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform

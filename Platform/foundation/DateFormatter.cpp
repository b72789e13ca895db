/*
 * Formats and parses dates with ICU from a pattern, a time zone and a locale, and answers related
 * questions about zones and patterns. The constructor settles the zone and locale, taking
 * process-wide defaults for empty ones, and builds the ICU formatter that format() and parse()
 * use. A default is the override kept under a mutex or, when that is empty, a value read from the
 * environment at that moment. A formatter already built keeps its zone and locale when the
 * defaults change. Times go in and out as seconds since 1970, while ICU counts milliseconds.
 */
#include "DateFormatter.h"

#include "Log.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

std::mutex& defaultsMutex() {
    static std::mutex m;
    return m;
}
std::string& zoneOverride() {
    static std::string s;
    return s;
}
std::string& localeOverride() {
    static std::string s;
    return s;
}

std::string toUtf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// For an id it does not know, ICU returns a zone named "Etc/Unknown" that behaves like GMT instead
// of failing. Comparing the name turns that into nullptr, so callers can tell a mistyped zone from
// a real one.
std::unique_ptr<icu::TimeZone> makeZone(const std::string& id) {
    std::unique_ptr<icu::TimeZone> tz(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id)));
    if (!tz) return nullptr;
    icu::UnicodeString got;
    tz->getID(got);
    if (got == UNICODE_STRING_SIMPLE("Etc/Unknown")) return nullptr;
    return tz;
}

std::string zoneFromEnvironment() {
    const char* tzEnv = std::getenv("TZ");
    if (tzEnv && *tzEnv) {
        std::string id = tzEnv;
        // POSIX allows a leading colon: ":Asia/Shanghai" becomes "Asia/Shanghai".
        if (id[0] == ':') id.erase(0, 1);
        // TZ may name a zone file: ".../zoneinfo/Asia/Shanghai".
        if (size_t p = id.find("zoneinfo/"); p != std::string::npos) id = id.substr(p + 9);
        // A value ICU does not know is passed over, and the host's own zone is tried next.
        if (makeZone(id)) return id;
    }
    std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
    if (host) {
        icu::UnicodeString id;
        host->getID(id);
        if (id != UNICODE_STRING_SIMPLE("Etc/Unknown")) return toUtf8(id);
    }
    return "UTC";
}

// "zh_CN.UTF-8@euro" -> "zh_CN"; "C" and "POSIX" -> "en_US_POSIX".
std::string localeFromPosix(std::string value) {
    if (size_t p = value.find_first_of(".@"); p != std::string::npos) value.resize(p);
    // Empty stands for the C and POSIX locales here; localeFromEnvironment puts "en_US_POSIX" in
    // its place.
    if (value.empty() || value == "C" || value == "POSIX") return {};
    return value;
}

std::string localeFromEnvironment() {
    // The first non-empty variable decides, in the POSIX order of precedence. LC_ALL=C with
    // LANG=de_DE.UTF-8 therefore gives "en_US_POSIX", not "de_DE".
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* v = std::getenv(name);
        if (!v || !*v) continue;
        std::string id = localeFromPosix(v);
        return id.empty() ? "en_US_POSIX" : id;
    }
    return "en_US_POSIX";
}

} // namespace

// format stays null when ICU refuses the pattern, and isValid() tests for that.
struct DateFormatter::Impl {
    std::unique_ptr<icu::SimpleDateFormat> format;
};

// Does not throw for bad arguments: an unknown zone is replaced by UTC, and a refused pattern
// leaves an invalid formatter, whose format() gives an empty string and parse() std::nullopt.
DateFormatter::DateFormatter(std::string pattern, std::string timeZoneId, std::string localeId)
    : pattern_(std::move(pattern)),
      zone_(timeZoneId.empty() ? defaultTimeZoneId() : std::move(timeZoneId)),
      locale_(localeId.empty() ? defaultLocaleId() : std::move(localeId)),
      impl_(std::make_unique<Impl>()) {
    auto zone = makeZone(zone_);
    if (!zone) {
        ZPLOG_WARN("date formatter: unknown time zone \"{}\", using UTC", zone_.substr(0, 100));
        zone_ = "UTC";
        zone = makeZone(zone_);
    }
    UErrorCode status = U_ZERO_ERROR;
    auto fmt = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern_),
                                                       icu::Locale::createCanonical(locale_.c_str()),
                                                       status);
    if (U_FAILURE(status)) {
        ZPLOG_ERROR("date formatter: pattern \"{}\" refused: {}", pattern_.substr(0, 100),
                    u_errorName(status));
        return;
    }
    // adoptTimeZone takes ownership and deletes the zone later, hence release().
    fmt->adoptTimeZone(zone.release());
    // Lenient parsing would roll 30 February over into March; with it off, parse() refuses such a
    // date.
    fmt->setLenient(false);
    impl_->format = std::move(fmt);
}

// Defined here, after Impl is complete, because destroying impl_ needs the full type.
DateFormatter::~DateFormatter() = default;
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;

// impl_ itself is null in a moved-from formatter, so it is tested first.
bool DateFormatter::isValid() const { return impl_ && impl_->format; }

std::string DateFormatter::format(double secondsSince1970) const {
    // NaN and infinity name no date, so they give an empty string as an invalid formatter does.
    if (!isValid() || !std::isfinite(secondsSince1970)) return {};
    icu::UnicodeString out;
    impl_->format->format(static_cast<UDate>(secondsSince1970 * 1000.0), out);
    return toUtf8(out);
}

std::optional<double> DateFormatter::parse(std::string_view text) const {
    if (!isValid() || text.empty()) return std::nullopt;
    icu::UnicodeString input =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::ParsePosition pos(0);
    UDate d = impl_->format->parse(input, pos);
    // ICU stops where the pattern is satisfied and ignores what follows, so the end position is
    // checked as well: with "yyyy-MM-dd", the text "2024-05-01x" stops at index 10 of 11 and is
    // refused. Both numbers count UTF-16 units, which is why text.size() would not do.
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != input.length()) return std::nullopt;
    return static_cast<double>(d) / 1000.0;
}

std::string DateFormatter::formatted(double secondsSince1970, const std::string& pattern,
                                     const std::string& timeZoneId, const std::string& localeId) {
    // Builds a whole ICU formatter for a single date; code that converts many should keep a
    // DateFormatter.
    return DateFormatter(pattern, timeZoneId, localeId).format(secondsSince1970);
}

std::optional<double> DateFormatter::parsed(std::string_view text, const std::string& pattern,
                                            const std::string& timeZoneId,
                                            const std::string& localeId) {
    return DateFormatter(pattern, timeZoneId, localeId).parse(text);
}

std::string DateFormatter::bestPattern(const std::string& skeleton, const std::string& localeId) {
    UErrorCode status = U_ZERO_ERROR;
    const std::string locale = localeId.empty() ? defaultLocaleId() : localeId;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icu::Locale::createCanonical(locale.c_str()), status));
    if (U_FAILURE(status) || !generator) return skeleton;
    // A skeleton names the wanted fields, and ICU arranges them for the locale: "MMMd" becomes
    // "MMM d" in English (US) but "d. MMM" in German. On failure the skeleton itself is returned.
    icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
    if (U_FAILURE(status)) return skeleton;
    return toUtf8(pattern);
}

int DateFormatter::secondsFromGmt(double secondsSince1970, const std::string& timeZoneId) {
    auto zone = makeZone(timeZoneId.empty() ? defaultTimeZoneId() : timeZoneId);
    // An unknown zone gives 0, the same as UTC; isKnownTimeZone tells the two apart.
    if (!zone) return 0;
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // The false says that the time is UTC, not local wall time. ICU returns the standard offset
    // and the daylight saving part separately, in milliseconds: New York in July gives -18000000
    // and 3600000, so the result is -14400 seconds.
    zone->getOffset(static_cast<UDate>(secondsSince1970 * 1000.0), false, raw, dst, status);
    if (U_FAILURE(status)) return 0;
    return (raw + dst) / 1000;
}

bool DateFormatter::isKnownTimeZone(const std::string& timeZoneId) {
    return !timeZoneId.empty() && makeZone(timeZoneId) != nullptr;
}

std::string DateFormatter::defaultTimeZoneId() {
    {
        // The lock is held just long enough to copy the override; the environment lookup with its
        // ICU calls runs after it is released.
        std::lock_guard<std::mutex> lock(defaultsMutex());
        if (!zoneOverride().empty()) return zoneOverride();
    }
    return zoneFromEnvironment();
}

std::string DateFormatter::defaultLocaleId() {
    {
        std::lock_guard<std::mutex> lock(defaultsMutex());
        if (!localeOverride().empty()) return localeOverride();
    }
    return localeFromEnvironment();
}

void DateFormatter::setDefaultTimeZone(const std::string& timeZoneId) {
    std::lock_guard<std::mutex> lock(defaultsMutex());
    // Stored as given: an unknown id shows up later, when a constructor falls back to UTC. An
    // empty id removes the override.
    zoneOverride() = timeZoneId;
}

void DateFormatter::setDefaultLocale(const std::string& localeId) {
    std::lock_guard<std::mutex> lock(defaultsMutex());
    // An empty id returns to the environment's locale.
    localeOverride() = localeId;
}

void DateFormatter::resetForTesting() {
    std::lock_guard<std::mutex> lock(defaultsMutex());
    zoneOverride().clear();
    localeOverride().clear();
}

} // namespace platform

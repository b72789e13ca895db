/*
 * Turns loosely typed JSON values into texts, numbers and truth values, checking the type before
 * taking the value so that an unexpected shape yields a fixed fallback. Lookups through ZPEntry()
 * give nullptr for an absent entry, and the readers that take a pointer accept that, so the calls
 * chain without checks in between. Lenient integer reading rests on ZPIntegerOfText(), which takes
 * leading digits and holds at the 64-bit ends; the whole-number readers accept the complete value
 * or nothing.
 */
#include "ZPJsonRead.h"

#include "JsonNesting.h"

#include <fmt/format.h>

#include <charconv>
#include <cctype>
#include <cmath>
#include <limits>

// Helpers of the readers (a namespace of their own: sources compile in batches).
namespace zpjsonread {
namespace {

constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
// Below INT64_MAX and exactly representable: reals from here on are held.
constexpr double kLargestWhole = 9.2e18;

// The cast matters: passing a negative char to std::isspace is undefined behaviour.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The range is checked before the cast, because converting a double outside the 64-bit range is
// undefined. NaN and both infinities give 0, while 1e19 gives INT64_MAX and -1e19 gives INT64_MIN.
std::int64_t realToward0(double d) {
    if (!std::isfinite(d)) return 0;
    if (d <= static_cast<double>(kInt64Min)) return kInt64Min;
    if (d >= kLargestWhole) return kInt64Max;
    return static_cast<std::int64_t>(std::trunc(d));
}

std::string jsonTextOf(const nlohmann::json& value) {
    // By default dump() throws on invalid UTF-8; the replace handler writes a replacement
    // character instead.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace
} // namespace zpjsonread

// ---- presence -------------------------------------------------------------------------------

bool ZPIsMissing(const nlohmann::json& value) {
    if (value.is_null()) return true;
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        // The comparison is exact, so "null" in lower case counts as present.
        return s == "NULL" || s == "<null>" || s == "(null)";
    }
    return false;
}

bool ZPIsMissing(const std::optional<std::string>& value) {
    return !value || *value == "NULL" || *value == "<null>" || *value == "(null)";
}

bool ZPIsAbsentText(const std::optional<std::string>& text) { return ZPIsMissing(text) || text->empty(); }

// ---- entries --------------------------------------------------------------------------------

const nlohmann::json& ZPValueIn(const nlohmann::json& dict, std::string_view key) {
    // Static because it is returned by reference. A found entry is a reference into dict and stays
    // valid only as long as dict does.
    static const nlohmann::json none;
    if (!dict.is_object()) return none;
    auto it = dict.find(key);
    return it == dict.end() ? none : *it;
}

const nlohmann::json* ZPEntry(const nlohmann::json& dict, std::string_view key) {
    const nlohmann::json& value = ZPValueIn(dict, key);
    return ZPIsMissing(value) ? nullptr : &value;
}

const nlohmann::json* ZPEntry(const nlohmann::json& dict, std::string_view outer, std::string_view inner) {
    // If the outer value is not a dictionary, the inner lookup yields nullptr as well.
    const nlohmann::json* nested = ZPEntry(dict, outer);
    return nested ? ZPEntry(*nested, inner) : nullptr;
}

// ---- texts ----------------------------------------------------------------------------------

nlohmann::json ZPScalar(const nlohmann::json* value) {
    if (!value) return nullptr;
    if (value->is_string() || value->is_number() || value->is_boolean()) return *value;
    return nullptr;
}

std::optional<std::string> ZPText(const nlohmann::json* value) {
    if (!value) return std::nullopt;
    // Integers are written here, before any conversion to double, so long ids keep all their
    // digits.
    if (auto id = ZPIdText(value)) return id;
    if (value->is_number_float()) {
        const double d = value->get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        return fmt::format("{}", d);
    }
    if (value->is_boolean()) return value->get<bool>() ? "1" : "0";
    return std::nullopt;
}

std::string ZPTextOrEmpty(const nlohmann::json* value) { return ZPText(value).value_or(std::string()); }

std::optional<std::string> ZPIdText(const nlohmann::json* value) {
    if (!value) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    // The unsigned test has to come first: is_number_integer() is also true for unsigned values,
    // and 18446744073709551615 read as signed would become -1.
    if (value->is_number_unsigned()) return std::to_string(value->get<std::uint64_t>());
    if (value->is_number_integer()) return std::to_string(value->get<std::int64_t>());
    return std::nullopt;
}

std::string ZPIntegerText(const nlohmann::json* value) {
    // Only reals go through ZPInteger(), which cuts toward zero: -3.7 gives "-3". Integers keep
    // their full unsigned range by way of ZPText().
    if (value && value->is_number_float()) return std::to_string(ZPInteger(*value));
    return ZPTextOrEmpty(value);
}

std::string ZPStringOrEmpty(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : std::string();
}

std::string ZPTextOrJson(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::null:
    // A discarded value is the library's marker for a failed parse; it reads as empty like null.
    case nlohmann::json::value_t::discarded: return {};
    case nlohmann::json::value_t::object:
    case nlohmann::json::value_t::array:
    case nlohmann::json::value_t::binary: return zpjsonread::jsonTextOf(value);
    default: return ZPTextOrEmpty(&value);
    }
}

std::optional<std::string> ZPTextAsWritten(const nlohmann::json& value) {
    if (value.is_null() || value.is_boolean()) return std::nullopt;
    if (auto id = ZPIdText(&value)) return id;
    return zpjsonread::jsonTextOf(value);
}

// ---- numbers --------------------------------------------------------------------------------

std::int64_t ZPIntegerOfText(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && zpjsonread::isSpace(text[i])) ++i;
    bool negative = false;
    // Only one sign is consumed, so "+-5" finds no digit after it and gives 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulated as a negative number, so that INT64_MIN fits.
    std::int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        const int digit = text[i] - '0';
        // Tests whether value * 10 - digit would fall below INT64_MIN, without computing it. At
        // value -922337203685477580 the digit 8 passes and gives exactly INT64_MIN; for the digit
        // 9 the limit is -922337203685477579, so the number is held at the end its sign names.
        if (value < (zpjsonread::kInt64Min + digit) / 10)
            return negative ? zpjsonread::kInt64Min : zpjsonread::kInt64Max;
        value = value * 10 - digit;
    }
    if (negative) return value;
    // The text "9223372036854775808" accumulates to INT64_MIN, whose negation would overflow, so
    // it is held at INT64_MAX.
    return value == zpjsonread::kInt64Min ? zpjsonread::kInt64Max : -value;
}

std::int64_t ZPInteger(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        const auto max = static_cast<std::uint64_t>(zpjsonread::kInt64Max);
        return u > max ? zpjsonread::kInt64Max : static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) return zpjsonread::realToward0(value.get<double>());
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_string()) return ZPIntegerOfText(value.get_ref<const std::string&>());
    return 0;
}

std::int32_t ZPInteger32(const nlohmann::json& value) {
    // Reading at 64 bits first means "3000000000" is held at 2147483647 instead of wrapping to a
    // negative number.
    const std::int64_t v = ZPInteger(value);
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

std::optional<std::int64_t> ZPWholeNumberOfText(std::string_view text) {
    text = zpjsonread::trimmed(text);
    // std::from_chars accepts a minus but neither a plus nor leading white space, so both are
    // removed beforehand.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Requiring the end of the text refuses "12a". A number beyond 64 bits sets ec and is refused
    // too, whereas ZPIntegerOfText() would hold it at the nearest end.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::int64_t> ZPWholeNumber(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::number_integer: return value.get<std::int64_t>();
    case nlohmann::json::value_t::number_unsigned: {
        const auto u = value.get<std::uint64_t>();
        // Too large is no answer here, unlike in ZPInteger(), which returns INT64_MAX.
        if (u > static_cast<std::uint64_t>(zpjsonread::kInt64Max)) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    case nlohmann::json::value_t::number_float: {
        const double d = value.get<double>();
        // The magnitude limit keeps the cast below within range, on the negative side as well.
        const bool whole = std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < zpjsonread::kLargestWhole;
        if (!whole) return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    case nlohmann::json::value_t::string: return ZPWholeNumberOfText(value.get_ref<const std::string&>());
    default: return std::nullopt;
    }
}

std::optional<double> ZPNumberOfText(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string_view s = zpjsonread::trimmed(*text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    double d = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // std::from_chars also parses "inf" and "nan", which is why the result must be finite.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<double> ZPDate(const nlohmann::json* value) {
    if (!value) return std::nullopt;
    if (value->is_number()) {
        const double d = value->get<double>();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (value->is_string()) {
        const auto& s = value->get_ref<const std::string&>();
        if (s.empty()) return std::nullopt;
        char* end = nullptr;
        // std::strtod skips leading white space and stops at the first character that does not
        // fit. If end has not moved, there was no number; "1e999" overflows to infinity and is
        // refused below.
        const double d = std::strtod(s.c_str(), &end);
        if (end == s.c_str() || !std::isfinite(d)) return std::nullopt;
        return d;
    }
    return std::nullopt;
}

double ZPReal(const nlohmann::json* value) {
    // ZPDate() refuses booleans, so they are handled before it is asked.
    if (value && value->is_boolean()) return value->get<bool>() ? 1 : 0;
    return ZPDate(value).value_or(0);
}

// ---- truth ----------------------------------------------------------------------------------

bool ZPTruth(const nlohmann::json* value) {
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    // Reals are compared directly, because ZPInteger() would cut 0.5 to 0 and make it false.
    if (value->is_number_float()) return value->get<double>() != 0.0;
    if (value->is_number()) return ZPInteger(*value) != 0;
    if (value->is_string()) {
        const auto& s = value->get_ref<const std::string&>();
        std::size_t i = 0;
        while (i < s.size() && zpjsonread::isSpace(s[i])) ++i;
        // Only the first letter after white space decides. "false" and "no" fall through to the
        // integer reading, find no digits and give false.
        if (i < s.size() && (s[i] == 'Y' || s[i] == 'y' || s[i] == 'T' || s[i] == 't')) return true;
        return ZPIntegerOfText(s) != 0;
    }
    return false;
}

bool ZPStrictTruth(const nlohmann::json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0;
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        // The word must match exactly, so "True" is false. Any other text must be a number as a
        // whole: "1" is true, "1 day" is not.
        return s == "true" || ZPNumberOfText(s).value_or(0) != 0;
    }
    return false;
}

// ---- JSON texts -----------------------------------------------------------------------------

bool ZPTextWithinNesting(std::string_view text, std::size_t max) {
    return platform::jsonTextWithinNesting(text, max);
}

#include "QV_ZPUserBaseObj+Values.h"

#include "ZPServer.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <limits>

namespace {

std::int64_t clampToInt64(double d) {
    if (!std::isfinite(d)) return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<std::int64_t>::min());
    constexpr double hi = 9.2e18; // below INT64_MAX, exactly representable
    if (d <= lo) return std::numeric_limits<std::int64_t>::min();
    if (d >= hi) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(std::trunc(d));
}

} // namespace

const nlohmann::json* ZPEntry(const nlohmann::json& dict, std::string_view key) {
    if (!dict.is_object()) return nullptr;
    auto it = dict.find(key);
    if (it == dict.end() || ZPIsMissing(*it)) return nullptr;
    return &*it;
}

const nlohmann::json* ZPEntry(const nlohmann::json& dict, std::string_view outer, std::string_view inner) {
    const nlohmann::json* nested = ZPEntry(dict, outer);
    return nested ? ZPEntry(*nested, inner) : nullptr;
}

nlohmann::json ZPScalar(const nlohmann::json* value) {
    if (!value) return nullptr;
    if (value->is_string() || value->is_number() || value->is_boolean()) return *value;
    return nullptr;
}

std::optional<std::string> ZPText(const nlohmann::json* value) {
    if (!value) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    if (value->is_number_integer()) return std::to_string(value->get<std::int64_t>());
    if (value->is_number_unsigned()) return std::to_string(value->get<std::uint64_t>());
    if (value->is_number_float()) {
        const double d = value->get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        return fmt::format("{}", d);
    }
    if (value->is_boolean()) return value->get<bool>() ? "1" : "0";
    return std::nullopt;
}

std::string ZPTextOrEmpty(const nlohmann::json* value) { return ZPText(value).value_or(std::string()); }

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
        const double d = std::strtod(s.c_str(), &end);
        if (end == s.c_str() || !std::isfinite(d)) return std::nullopt;
        return d;
    }
    return std::nullopt;
}

std::int64_t ZPIntegerOfText(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulated as a negative number, so that INT64_MIN fits.
    std::int64_t value = 0;
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    bool overflow = false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        const int digit = text[i] - '0';
        if (value < (min + digit) / 10) {
            overflow = true;
            break;
        }
        value = value * 10 - digit;
    }
    if (overflow) return negative ? min : std::numeric_limits<std::int64_t>::max();
    if (negative) return value;
    return value == min ? std::numeric_limits<std::int64_t>::max() : -value;
}

std::int64_t ZPInteger(const nlohmann::json& value) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(u);
    }
    if (value.is_number_float()) return clampToInt64(value.get<double>());
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_string()) return ZPIntegerOfText(value.get_ref<const std::string&>());
    return 0;
}

bool ZPTruth(const nlohmann::json* value) {
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number_float()) return value->get<double>() != 0.0;
    if (value->is_number()) return ZPInteger(*value) != 0;
    if (value->is_string()) {
        const auto& s = value->get_ref<const std::string&>();
        std::size_t i = 0;
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i < s.size() && (s[i] == 'Y' || s[i] == 'y' || s[i] == 'T' || s[i] == 't')) return true;
        return ZPIntegerOfText(s) != 0;
    }
    return false;
}

platform::SqlValue ZPSqlValue(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::boolean: return platform::SqlValue(value.get<bool>() ? 1 : 0);
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return platform::SqlValue(ZPInteger(value));
    case nlohmann::json::value_t::number_float: {
        const double d = value.get<double>();
        return std::isfinite(d) ? platform::SqlValue(d) : platform::SqlValue();
    }
    case nlohmann::json::value_t::string: return platform::SqlValue(value.get<std::string>());
    case nlohmann::json::value_t::array:
    case nlohmann::json::value_t::object: return platform::SqlValue(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    default: return platform::SqlValue();
    }
}

nlohmann::json ZPJsonFromSql(const platform::SqlValue& value) {
    if (value.isInteger()) return std::get<std::int64_t>(value);
    if (value.isReal()) return std::get<double>(value);
    if (value.isText()) return std::get<std::string>(value);
    return nullptr;
}

/*
 * Moves a user record's field values between received JSON, the form held in memory and the SQL
 * value bound to a statement. Numbers end up as an integer or unset, and a role list read from a
 * row stays plain text until json() is called.
 */
#include "QV_ZPUserBaseObj+Values.h"

#include "Log.h"
#include "ZPJsonRead.h"

#include <cmath>

ZPRowNumber ZPRowNumberOf(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::boolean:
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return ZPInteger(value);
    case nlohmann::json::value_t::number_float:
        // NaN and the infinities have no integer value, so they are unset before ZPInteger sees
        // them.
        if (!std::isfinite(value.get<double>())) return std::nullopt;
        return ZPInteger(value);
    case nlohmann::json::value_t::string:
        if (auto number = ZPWholeNumberOfText(value.get_ref<const std::string&>())) return *number;
        ZPLOG_WARN("user record: a number field got a text that holds no integer; left unset");
        return std::nullopt;
    default: return std::nullopt;
    }
}

// Unset counts as 0; the detour through a JSON number applies the same 32-bit reading as for
// received values.
std::int32_t ZPInteger32(const ZPRowNumber& value) { return ZPInteger32(nlohmann::json(value.value_or(0))); }

nlohmann::json ZPJsonOf(const ZPRowNumber& value) { return value ? nlohmann::json(*value) : nlohmann::json(); }

platform::SqlValue ZPSqlValue(const ZPRowNumber& value) { return platform::SqlValue(value); }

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
    // With the default handler dump() throws on invalid UTF-8; "replace" writes a substitute
    // character instead.
    case nlohmann::json::value_t::object: return platform::SqlValue(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    default: return platform::SqlValue();
    }
}

ZPRoleList ZPRoleList::columnText(std::string text) {
    ZPRoleList role(std::move(text));
    role.columnText_ = true;
    return role;
}

nlohmann::json ZPRoleList::json() const {
    if (columnText_) {
        const auto& text = value_.get_ref<const std::string&>();
        // Parsing runs without exceptions: broken JSON gives a discarded value, which is no array,
        // and falls through to the plain text. So "[1,2]" gives an array, while "3" and "[1," stay
        // texts.
        if (!text.empty() && text.front() == '[') {
            auto parsed = nlohmann::json::parse(text, nullptr, false);
            if (parsed.is_array()) return parsed;
        }
    }
    return value_;
}

platform::SqlValue ZPRoleList::sqlValue() const {
    if (columnText_) return platform::SqlValue(value_.get_ref<const std::string&>());
    return ZPSqlValue(value_);
}

nlohmann::json ZPJsonFromSql(const platform::SqlValue& value) {
    if (value.isInteger()) return std::get<std::int64_t>(value);
    if (value.isReal()) return std::get<double>(value);
    if (value.isText()) return std::get<std::string>(value);
    return nullptr;
}

// For example "50%_a" becomes "%50\%\_a%". An empty text gives "%%", which matches every text that
// is not NULL.
std::string ZPSqlLikeContaining(const std::string& text) {
    std::string pattern = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

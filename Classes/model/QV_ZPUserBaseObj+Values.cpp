#include "QV_ZPUserBaseObj+Values.h"

#include "ZPJsonRead.h"

#include <cmath>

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

std::string ZPSqlLikeContaining(const std::string& text) {
    std::string pattern = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

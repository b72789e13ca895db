#pragma once

// Readers of server dictionaries and JSON texts shared by the record classes.

#include "QV_VersionManageTool.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace zpjson {

// The value under `key`, or null when `dict` is no object or lacks it.
inline const nlohmann::json& entry(const nlohmann::json& dict, const char* key) {
    static const nlohmann::json none;
    if (!dict.is_object()) return none;
    auto it = dict.find(key);
    return it == dict.end() ? none : *it;
}

// A number or numeric text as an integer (0 otherwise); clamped to 32 bits.
inline int64_t int64Of(const nlohmann::json& value) { return QV_VersionManageTool::intValueOf(value); }
inline int32_t int32Of(const nlohmann::json& value) {
    const int64_t v = int64Of(value);
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Whether JSON text nests objects and arrays no deeper than `max` (checked
// before parsing, so hostile nesting never reaches the parser's recursion).
inline bool textWithinNesting(std::string_view s, std::size_t max) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : s) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > max) return false;
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        }
    }
    return true;
}

} // namespace zpjson

/*
 * Finds the bracket depth of JSON text in one flat scan, without recursion, and runs the parser
 * only when that depth is within the limit.
 */
#include "JsonNesting.h"

#include <nlohmann/json.hpp>

namespace platform {

bool jsonTextWithinNesting(std::string_view text, std::size_t max) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > max) return false;
        } else if ((c == '}' || c == ']') && depth > 0) {
            // Stray closing brackets leave the depth at 0, as the unsigned count would wrap below
            // it; the parser refuses such text.
            --depth;
        }
    }
    return true;
}

nlohmann::json parseJsonWithinNesting(std::string_view text, std::size_t max) {
    if (!jsonTextWithinNesting(text, max)) return nlohmann::json::value_t::discarded;
    return nlohmann::json::parse(text, nullptr, false);
}

} // namespace platform

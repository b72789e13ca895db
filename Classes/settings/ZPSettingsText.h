#pragma once

// Small text helpers of the settings screens.

#include <string>

namespace zpsettings {

// The pattern with its first "%@" replaced by `value` (not read as a
// pattern itself).
inline std::string filled(std::string pattern, const std::string& value) {
    if (const auto at = pattern.find("%@"); at != std::string::npos) pattern.replace(at, 2, value);
    return pattern;
}

} // namespace zpsettings

#pragma once

#include "Bytes.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Two lower-case hex digits per byte.
std::string hexEncode(std::string_view bytes);

// Decodes hex digits of either case. An odd number of digits or any other
// character gives std::nullopt.
std::optional<Bytes> hexDecode(std::string_view hex);

} // namespace platform

#pragma once

#include "Bytes.h"

#include <string>
#include <string_view>

namespace platform {

// MD5 of the given bytes (for text: of its UTF-8 bytes), as 32 lower-case
// hex digits. The API client signs its requests with this.
std::string md5Hex(std::string_view bytes);

// The same digest as its 16 raw bytes.
Bytes md5Raw(std::string_view bytes);

} // namespace platform

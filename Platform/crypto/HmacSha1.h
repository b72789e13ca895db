#pragma once

#include "Bytes.h"

#include <string_view>

namespace platform {

// HMAC-SHA1 of `data` under `key` (20 raw bytes), as the object storages
// sign their requests. Empty, with a log line, only where the OpenSSL
// installation lacks SHA-1.
Bytes hmacSha1(std::string_view key, std::string_view data);

} // namespace platform

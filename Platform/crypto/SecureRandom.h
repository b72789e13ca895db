#pragma once

#include "Bytes.h"

#include <cstddef>

namespace platform {

// `count` bytes from OpenSSL's cryptographically secure generator (seeded
// by the operating system). Throws std::runtime_error if the generator
// cannot deliver, which only happens when the system has no entropy source.
Bytes randomBytes(std::size_t count);

} // namespace platform

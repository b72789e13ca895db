#pragma once

#include "Bytes.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Standard Base64 (RFC 4648 alphabet "A-Z a-z 0-9 + /"), with "=" padding
// and without line breaks.
std::string base64Encode(std::string_view bytes);

// Lenient decoding for text from servers and settings: every character
// outside the alphabet is skipped (line breaks, spaces, stray characters, and
// "=" wherever it stands), and missing padding is tolerated. A single
// dangling character at the end carries fewer than 8 bits and is dropped.
// Never fails.
Bytes base64Decode(std::string_view text);

// Strict decoding: only alphabet characters, a length that is a multiple of
// 4, at most two "=" and only at the end, and zero bits in the unused part of
// the last character. Anything else gives std::nullopt.
std::optional<Bytes> base64DecodeStrict(std::string_view text);

} // namespace platform

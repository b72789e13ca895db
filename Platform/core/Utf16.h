#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Text is UTF-8 everywhere; ranges and lengths that the app counts in UTF-16
// code units (as the original platform does) go through these helpers.
// Invalid UTF-8 bytes count as one unit each (as U+FFFD would).

// A range in UTF-16 units.
struct TextRange {
    size_t location = 0;
    size_t length = 0;
    size_t end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

// Number of UTF-16 code units of the text.
size_t utf16Length(std::string_view utf8);

// The UTF-8 byte offset at UTF-16 offset `units` (clamped to the end; an
// offset inside a surrogate pair moves to the start of that character).
size_t utf8OffsetForUtf16(std::string_view utf8, size_t units);

// The UTF-16 offset of UTF-8 byte offset `bytes` (clamped; inside a
// character moves to its start).
size_t utf16OffsetForUtf8(std::string_view utf8, size_t bytes);

// The part of the text covered by a UTF-16 range (clamped).
std::string utf16Substring(std::string_view utf8, TextRange range);

} // namespace platform

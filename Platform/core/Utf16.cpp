/*
 * Converts between UTF-8 byte offsets and UTF-16 unit offsets. Each call walks the text from its
 * start with sequenceAt(), so its cost grows with the offset, and repeated lookups in long text
 * add up.
 */
#include "Utf16.h"

namespace platform {

namespace {

// Length in bytes of the UTF-8 sequence starting at s[i], and the number of
// UTF-16 units it stands for. A malformed sequence is one byte, one unit.
void sequenceAt(std::string_view s, size_t i, size_t& bytes, size_t& units) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t need = 0;
    if (c < 0x80) need = 1;
    else if ((c & 0xE0) == 0xC0 && c >= 0xC2) need = 2;
    else if ((c & 0xF0) == 0xE0) need = 3;
    else if ((c & 0xF8) == 0xF0 && c <= 0xF4) need = 4;
    if (need == 0 || i + need > s.size()) {
        bytes = 1;
        units = 1;
        return;
    }
    for (size_t k = 1; k < need; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
            bytes = 1;
            units = 1;
            return;
        }
    }
    bytes = need;
    // Four-byte characters lie past U+FFFF and take a surrogate pair. Overlong forms and encoded
    // surrogates are not singled out here: ED A0 80 is three bytes, one unit.
    units = need == 4 ? 2 : 1;
}

} // namespace

size_t utf16Length(std::string_view s) {
    size_t units = 0;
    for (size_t i = 0; i < s.size();) {
        size_t b, u;
        sequenceAt(s, i, b, u);
        i += b;
        units += u;
    }
    return units;
}

size_t utf8OffsetForUtf16(std::string_view s, size_t target) {
    size_t units = 0;
    size_t i = 0;
    while (i < s.size()) {
        size_t b, u;
        sequenceAt(s, i, b, u);
        // Stops before a character that would overshoot: target 1 in a text starting with a
        // four-byte character returns 0.
        if (units + u > target) break;
        units += u;
        i += b;
        if (units == target) break;
    }
    return i;
}

size_t utf16OffsetForUtf8(std::string_view s, size_t target) {
    size_t units = 0;
    for (size_t i = 0; i < s.size();) {
        size_t b, u;
        sequenceAt(s, i, b, u);
        // With "a" followed by a two-byte character, target 2 falls inside the second one, so the
        // result is 1.
        if (i + b > target) break;
        i += b;
        units += u;
    }
    return units;
}

std::string utf16Substring(std::string_view s, TextRange range) {
    size_t start = utf8OffsetForUtf16(s, range.location);
    size_t end = utf8OffsetForUtf16(s, range.location + range.length);
    // The sum above can wrap for a huge length, putting end before start; the result is then
    // empty.
    if (end < start) end = start;
    return std::string(s.substr(start, end - start));
}

} // namespace platform

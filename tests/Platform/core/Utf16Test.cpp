#include "Utf16.h"

#include <gtest/gtest.h>

#include <string>

using platform::TextRange;

TEST(Utf16, CountsAndConvertsAcrossOneTwoThreeAndFourByteCharacters) {
    // "a" (1 unit), "é" (2 bytes, 1 unit), "中" (3 bytes, 1 unit), "😀" (4 bytes, 2 units)
    const std::string text = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z";
    EXPECT_EQ(platform::utf16Length(text), 6u);
    struct Case {
        size_t units, bytes;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 6}, {5, 10}, {6, 11}, {99, 11}};
    for (const auto& c : cases) {
        EXPECT_EQ(platform::utf8OffsetForUtf16(text, c.units), c.bytes) << c.units;
        if (c.units <= 6) {
            EXPECT_EQ(platform::utf16OffsetForUtf8(text, c.bytes), c.units) << c.bytes;
        }
    }
    // Inside the surrogate pair: back to the emoji's start.
    EXPECT_EQ(platform::utf8OffsetForUtf16(text, 4), 6u);
    EXPECT_EQ(platform::utf16Substring(text, TextRange{2, 3}), "\xE4\xB8\xAD\xF0\x9F\x98\x80");
    EXPECT_EQ(platform::utf16Substring(text, TextRange{5, 100}), "z");
}

TEST(Utf16, MalformedBytesCountAsOneUnitEach) {
    const std::string bad = "a\xFF\xE4\xB8"; // stray byte, truncated sequence
    EXPECT_EQ(platform::utf16Length(bad), 4u);
    EXPECT_EQ(platform::utf8OffsetForUtf16(bad, 2), 2u);
}

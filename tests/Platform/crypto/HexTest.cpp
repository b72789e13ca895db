/*
 * Checks the hex codec in both directions: output is lower case, input may use either case, and
 * malformed text is refused as a whole.
 */
#include "Hex.h"

#include <gtest/gtest.h>

namespace {

using platform::hexDecode;
using platform::hexEncode;

TEST(HexTest, EncodesLowerCaseAndRoundTripsEveryByte) {
    // The explicit length keeps the zero byte at the front, which would otherwise end the literal.
    EXPECT_EQ(hexEncode(std::string_view("\x00\x0f\x10\xab\xff", 5)), "000f10abff");
    EXPECT_EQ(hexEncode(""), "");

    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    auto back = hexDecode(hexEncode(all));
    ASSERT_TRUE(back);
    EXPECT_EQ(platform::toString(*back), all);
}

TEST(HexTest, DecodesEitherCaseAndRejectsMalformedText) {
    auto mixed = hexDecode("DeadBEEF00");
    ASSERT_TRUE(mixed);
    EXPECT_EQ(*mixed, (platform::Bytes{0xde, 0xad, 0xbe, 0xef, 0x00}));

    for (std::string_view bad : {"abc", "0g", "12 34", "0x12", "-1"}) {
        SCOPED_TRACE(std::string(bad));
        EXPECT_FALSE(hexDecode(bad));
    }
}

} // namespace

/*
 * Checks the MD5 functions first against fixed digests, then against the openssl tool on inputs
 * with multi-byte text and zero bytes. The raw and the hex form are both compared each time, so
 * they cannot drift apart.
 */
#include "Md5.h"

#include "Hex.h"
#include "OpenSslTool.h"

#include <gtest/gtest.h>

namespace {

using platform::md5Hex;
using platform::md5Raw;

TEST(Md5Test, MatchesTheRfc1321Suite) {
    // The 62-character input leaves no room in a 64-byte block for MD5's padding and length, so it
    // spills into a second block; the 80-digit input is longer than one block by itself.
    const struct {
        std::string_view input;
        std::string_view digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.input));
        EXPECT_EQ(md5Hex(c.input), c.digest);
        EXPECT_EQ(platform::hexEncode(platform::asStringView(md5Raw(c.input))), c.digest);
    }
}

// UTF-8 text and binary data with zero bytes, against `openssl dgst`.
TEST(Md5Test, MatchesTheCommandLineToolOnUtf8AndBinaryInput) {
    OpenSslTool tool;
    // The length 12 counts eleven written bytes plus the literal's own terminating zero.
    const std::string inputs[] = {
        "用户名=张三&时间=1700000000",
        std::string("\0\x01\xff\0binary\0", 12),
        std::string(1000, 'x'),
    };
    for (const auto& input : inputs) {
        auto reference = tool.run("dgst -md5 -binary", input);
        ASSERT_TRUE(reference) << tool.lastError();
        EXPECT_EQ(platform::toString(md5Raw(input)), *reference);
        EXPECT_EQ(md5Hex(input), platform::hexEncode(*reference));
    }
}

} // namespace

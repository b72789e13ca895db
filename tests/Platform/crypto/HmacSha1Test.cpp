/*
 * Compares hmacSha1 with fixed digests, hex-encoding the raw result so that a mismatch prints as
 * readable text.
 */
#include "HmacSha1.h"

#include "Hex.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// RFC 2202's HMAC-SHA1 cases (a key longer than the block hashed first).
TEST(HmacSha1Test, MatchesTheRfc2202Suite) {
    const struct {
        std::string key;
        std::string data;
        std::string_view digest;
    } cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        // The view points into the temporary digest, which lives only until the end of this full
        // expression, so hmacSha1 has to be called inside it.
        EXPECT_EQ(platform::hexEncode(platform::asStringView(platform::hmacSha1(c.key, c.data))), c.digest);
    }
}

} // namespace

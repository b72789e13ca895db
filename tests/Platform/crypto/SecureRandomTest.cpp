/*
 * Checks that randomBytes returns exactly the length asked for, zero included, and that two
 * 32-byte draws differ.
 */
#include "SecureRandom.h"

#include <gtest/gtest.h>

namespace {

TEST(SecureRandomTest, GivesTheRequestedNumberOfFreshBytes) {
    EXPECT_TRUE(platform::randomBytes(0).empty());
    auto first = platform::randomBytes(32);
    auto second = platform::randomBytes(32);
    EXPECT_EQ(first.size(), 32u);
    EXPECT_NE(first, second);
    EXPECT_NE(first, platform::Bytes(32, 0));
}

} // namespace

// The render loop's lock-free ring: what goes in comes out in order and
// whole, with the producer and the consumer on two threads. Run it by hand
// under ThreadSanitizer as well (a build with -fsanitize=thread, then
// test_platform_media_audio --gtest_filter='SpscRing*').

#include "SpscRing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

TEST(SpscRing, TakesWhatFitsAndGivesWhatIsThere) {
    platform::SpscRing<int> ring(5);
    EXPECT_EQ(ring.capacity(), 8u);
    const int in[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(ring.push(in, 10), 8u);
    int out[10] = {};
    EXPECT_EQ(ring.pop(out, 3), 3u);
    EXPECT_EQ(ring.push(in + 8, 2), 2u) << "wraps round";
    EXPECT_EQ(ring.pop(out + 3, 10), 7u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[i], i);
    EXPECT_EQ(ring.pop(out, 1), 0u);
}

TEST(SpscRing, ProducerAndConsumerThreads) {
    constexpr uint32_t kCount = 200000;
    platform::SpscRing<uint32_t> ring(1024);
    std::thread producer([&] {
        uint32_t next = 0;
        uint32_t chunk[97];
        while (next < kCount) {
            uint32_t n = 0;
            for (; n < 97 && next + n < kCount; ++n)
                chunk[n] = next + n;
            size_t done = 0;
            while (done < n)
                done += ring.push(chunk + done, n - done);
            next += n;
        }
    });
    uint32_t expected = 0;
    bool inOrder = true;
    uint32_t chunk[61];
    while (expected < kCount) {
        const size_t got = ring.pop(chunk, 61);
        for (size_t i = 0; i < got; ++i)
            inOrder = inOrder && chunk[i] == expected++;
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(ring.size(), 0u);
}

} // namespace

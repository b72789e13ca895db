// The live widgets' random source: one seed, one sequence; bounds cut to
// their whole part.

#include "LiveRandomSource.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(LiveRandomSourceTest, OneSeedGivesOneSequence) {
    LiveRandomSource a(42), b(42), c(43);
    // One draw that differs is enough, as two seeds may agree on single values.
    bool differs = false;
    for (int i = 0; i < 20; ++i) {
        const uint32_t x = a.next();
        EXPECT_EQ(x, b.next());
        differs = differs || x != c.next();
    }
    EXPECT_TRUE(differs);
}

TEST(LiveRandomSourceTest, BelowCutsTheBoundToItsWholePart) {
    struct Case {
        double bound;
        std::set<int64_t> values;
    } cases[] = {
        {2, {0, 1}},
        {2.9, {0, 1}},
        {1, {0}},
        {0.5, {0}},
        {0, {0}},
        {-3, {0}},
    };
    LiveRandomSource random(7);
    for (const auto& c : cases) {
        std::set<int64_t> seen;
        // 200 draws under a fixed seed let both values of a two-value bound turn up. The sets must
        // match exactly: 2.9 gives 0 and 1 but not 2, and bounds below 1 give just 0.
        for (int i = 0; i < 200; ++i) {
            seen.insert(random.below(c.bound));
        }
        EXPECT_EQ(seen, c.values) << "bound " << c.bound;
    }
}

} // namespace

/*
 * Drives a cache with cost and count limits through stores and lookups, then checks what stayed,
 * the entry count and the summed cost. A table of step lists covers eviction; the remaining tests
 * cover lowering a limit, memory warnings and concurrent stores. A lookup counts as a use, so
 * probing a cache also changes which entry would go next. The memory warning test depends on
 * ownership: the cache must hold the last strong reference for the weak pointer to tell anything.
 */
#include "Cache.h"
#include "MemoryWarning.h"
#include "NotificationCenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using platform::Cache;
using StringCache = Cache<std::string, std::string>;

namespace {

// One step against the cache: store `key` (with `cost` when it is not 0,
// else without one), or look it up.
struct CacheStep {
    char op; // 's' store, 'g' look up
    const char* key;
    size_t cost = 0;
};

// A limit of 0 means no limit. `kept` must be in alphabetical order, because the test probes the
// keys from "a" to "e", and steps may use only those keys or a survivor would go unseen.
struct CacheEvictionCase {
    const char* name;
    size_t totalCostLimit;
    size_t countLimit;
    std::vector<CacheStep> steps;
    std::vector<std::string> kept;
    size_t totalCost;
};

// Stores the key as its own value, so that the survivors can later be named by their values. The
// result of a lookup is dropped: here it matters only for making the entry recent.
void runCacheSteps(StringCache& cache, const std::vector<CacheStep>& steps) {
    for (const auto& step : steps) {
        if (step.op == 'g') {
            cache.objectForKey(step.key);
        } else if (step.cost == 0) {
            // A step cost of 0 selects the call without a cost, which the cache counts as 1. A
            // table row therefore can't express an explicit cost of 0.
            cache.setObject(step.key, std::make_shared<std::string>(step.key));
        } else {
            cache.setObject(step.key, std::make_shared<std::string>(step.key), step.cost);
        }
    }
}

} // namespace

TEST(Cache, LimitsEvictTheLeastRecentlyUsedFirstAndEntriesWithoutACostCountOne) {
    // In the "storing again" row, a(3) and b(1) fill the limit of 4. Storing a with cost 1 brings
    // the total to 2 and leaves b the oldest; c and d bring it to 4, e makes 5, and b goes,
    // leaving 4.
    const std::vector<CacheEvictionCase> cases = {
        {"without costs the limit is a count", 3, 0, {{'s', "a"}, {'s', "b"}, {'s', "c"}, {'s', "d"}}, {"b", "c", "d"}, 3},
        {"a lookup makes an entry recent", 3, 0, {{'s', "a"}, {'s', "b"}, {'s', "c"}, {'g', "a"}, {'s', "d"}},
         {"a", "c", "d"}, 3},
        {"costs add up", 5, 0, {{'s', "a", 2}, {'s', "b", 2}, {'s', "c", 2}}, {"b", "c"}, 4},
        {"costly and cost-free entries mix", 4, 0, {{'s', "a", 3}, {'s', "b"}, {'s', "c"}}, {"b", "c"}, 2},
        {"an entry over the limit by itself does not stay", 4, 0, {{'s', "a"}, {'s', "b", 5}}, {}, 0},
        {"storing again replaces the cost and makes it recent", 4, 0,
         {{'s', "a", 3}, {'s', "b"}, {'s', "a", 1}, {'s', "c"}, {'s', "d"}, {'s', "e"}}, {"a", "c", "d", "e"}, 4},
        {"the count limit evicts too", 0, 2, {{'s', "a", 7}, {'s', "b"}, {'g', "a"}, {'s', "c"}}, {"a", "c"}, 8},
        {"no limits keep everything", 0, 0, {{'s', "a", 100}, {'s', "b"}}, {"a", "b"}, 101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StringCache cache;
        cache.setTotalCostLimit(c.totalCostLimit);
        cache.setCountLimit(c.countLimit);
        runCacheSteps(cache, c.steps);
        std::vector<std::string> kept;
        // These lookups reorder the entries but evict nothing, so the count and cost read below
        // still belong to the state after the steps.
        for (const char* key : {"a", "b", "c", "d", "e"}) {
            if (auto value = cache.objectForKey(key)) kept.push_back(*value);
        }
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(cache.count(), c.kept.size());
        EXPECT_EQ(cache.totalCost(), c.totalCost);
    }
}

TEST(Cache, LoweringALimitEvictsAtOnce) {
    StringCache cache;
    runCacheSteps(cache, {{'s', "a"}, {'s', "b"}, {'s', "c"}, {'g', "a"}});
    // The lookup of "a" left "b" the oldest of three entries costing 1 each. No store follows the
    // new limit, so the eviction can't be left to the next one.
    cache.setTotalCostLimit(2);
    EXPECT_EQ(cache.objectForKey("b"), nullptr);
    EXPECT_NE(cache.objectForKey("a"), nullptr);
    EXPECT_NE(cache.objectForKey("c"), nullptr);
}

TEST(Cache, AMemoryWarningEmptiesEveryCacheAndAWeakHolderFindsTheValueGone) {
    auto layouts = std::make_unique<StringCache>();
    Cache<std::string, long long> counts;
    auto layout = std::make_shared<std::string>("laid out");
    std::weak_ptr<std::string> weakLayout = layout;
    // The move gives up the test's own strong reference. With a copy, `weakLayout` could not
    // expire when the cache lets go.
    layouts->setObject("post", std::move(layout));
    counts.setObject("7_3", std::make_shared<long long>(3));
    ASSERT_FALSE(weakLayout.expired());

    int posted = 0;
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kApplicationDidReceiveMemoryWarningNotification, [&](const platform::Notification&) {
            // The caches are empty by the time observers hear of it.
            EXPECT_EQ(counts.count(), 0u);
            ++posted;
        });
    platform::receiveMemoryWarning();

    EXPECT_TRUE(weakLayout.expired());
    EXPECT_EQ(layouts->count(), 0u);
    EXPECT_EQ(layouts->totalCost(), 0u);
    EXPECT_EQ(layouts->objectForKey("post"), nullptr);
    EXPECT_EQ(posted, 1);

    // A cache that has gone is not purged; the others still are.
    layouts.reset();
    // Refills the purged cache, so that the second warning has something to empty.
    counts.setObject("7_3", std::make_shared<long long>(4));
    platform::receiveMemoryWarning();
    EXPECT_EQ(counts.count(), 0u);
    EXPECT_EQ(posted, 2);
}

TEST(Cache, StoresFromSeveralThreadsKeepTheLimit) {
    Cache<int, int> cache;
    cache.setTotalCostLimit(50);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&cache, t] {
            for (int i = 0; i < 500; ++i) {
                // The threads use separate key ranges, 0 to 499, 1000 to 1499 and so on, so 2000
                // distinct entries of cost 1 compete for 50 places.
                cache.setObject(t * 1000 + i, std::make_shared<int>(i));
                // i / 2 is never above i, so this thread has stored the key before, though it may
                // be evicted by now.
                cache.objectForKey(t * 1000 + i / 2);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(cache.count(), 50u);
    EXPECT_EQ(cache.totalCost(), 50u);
}

#pragma once

// One whole BMChineseSort::sortAndGroup per benchmark iteration: the sort on
// the worker pool, waited for on the main loop up to its completion.

#include "BMChineseSort.h"
#include "RunLoop.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

namespace bench {

// Sorts and groups `elements` by `key`; false (and the state told) when the
// sort did not complete within a minute.
inline bool sortAndGroupToCompletion(benchmark::State& state, BMChineseSort::Elements elements,
                                     const std::string& key) {
    bool done = false;
    size_t sections = 0;
    BMChineseSort::sortAndGroup(std::move(elements), key, [&](bool, auto, auto titles, auto) {
        sections = titles ? titles->size() : 0;
        done = true;
    });
    if (!platform::RunLoop::main().runUntil([&] { return done; }, 60.0)) {
        state.SkipWithError("the sort did not complete");
        return false;
    }
    benchmark::DoNotOptimize(sections);
    return true;
}

} // namespace bench

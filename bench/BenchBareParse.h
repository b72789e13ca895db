#pragma once

// Page benchmarks of the list screens set against the bare baseline of
// parsing the same reply alone: the baseline's loop and the registration
// of each size's pair.

#include "BenchRatios.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// The baseline's body: `text` (a reply object) parsed on every iteration.
inline void bareJsonParse(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        auto parsed = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(parsed);
        if (!parsed.is_object()) state.SkipWithError("no reply");
    }
}

// Registers "<name>/<k>" and "BareParse/<k>" for each k of `sizes`, with the
// fastest repetition as a statistic, and returns their ratios labelled
// `labelBefore + k + labelAfter`.
template <class Sizes>
std::vector<Ratio> registerAgainstBareParse(const char* name, void (*measured)(benchmark::State&),
                                            void (*bareParse)(benchmark::State&), const Sizes& sizes,
                                            const std::string& labelBefore, const std::string& labelAfter = "") {
    std::vector<Ratio> ratios;
    for (const int64_t k : sizes) {
        const std::string n = std::to_string(k);
        benchmark::RegisterBenchmark(name, measured)
            ->Arg(k)
            ->ComputeStatistics("min", minimum)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BareParse", bareParse)
            ->Arg(k)
            ->ComputeStatistics("min", minimum)
            ->Unit(benchmark::kMicrosecond);
        ratios.push_back({labelBefore + n + labelAfter, std::string(name) + "/" + n, "BareParse/" + n});
    }
    return ratios;
}

} // namespace bench

#pragma once

// Paired benchmarks: each program registers a measured and a reference
// benchmark per group, runs them repeated and interleaved, and prints the
// measured time over the reference from the fastest and the median
// repetition, in CPU time and in real time. On a shared machine noise
// only ever adds time, so the fastest repetitions compare the work itself.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

inline double minimum(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

struct Ratio {
    std::string label;
    std::string measured;  // benchmark name
    std::string reference; // benchmark name
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // `heading` names the quotient ("layer / raw sqlite3"). With a
    // `referenceSuffix` ("raw"), every "Group/x" is set over "Group/raw";
    // `ratios` adds explicit pairs. Benchmarks run with arguments are named
    // with them ("Group/x/500").
    RatioReporter(std::string heading, std::string referenceSuffix, std::vector<Ratio> ratios = {})
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular),
          heading_(std::move(heading)), suffix_(std::move(referenceSuffix)), ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Aggregate) continue;
            if (run.aggregate_name == "min" || run.aggregate_name == "median") {
                times_[run.aggregate_name][nameOf(run)] = run.GetAdjustedCPUTime();
                times_["real " + run.aggregate_name][nameOf(run)] = run.GetAdjustedRealTime();
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto& mins = times_["min"];
        const auto& medians = times_["median"];
        if (mins.empty()) return;
        std::vector<Ratio> all = ratios_;
        if (!suffix_.empty()) {
            for (const auto& [name, t] : mins) {
                const auto slash = name.find('/');
                if (slash == std::string::npos || name.substr(slash + 1) == suffix_) continue;
                all.push_back({name, name, name.substr(0, slash + 1) + suffix_});
            }
        }
        print(all, ", CPU time", mins, medians);
        print(all, ", real time", times_["real min"], times_["real median"]);
    }

private:
    // The benchmark's name with its arguments ("Store/app/500" for
    // "Store/app" run with Arg(500)), as ratios name them.
    static std::string nameOf(const Run& run) {
        const auto& name = run.run_name;
        return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
    }

    void print(const std::vector<Ratio>& all, const char* what, const std::map<std::string, double>& mins,
               const std::map<std::string, double>& medians) const {
        std::printf("\n%-40s fastest  median\n", (heading_ + what).c_str());
        for (const auto& r : all) {
            if (!mins.contains(r.measured) || !mins.contains(r.reference) ||
                !medians.contains(r.measured) || !medians.contains(r.reference))
                continue;
            std::printf("  %-38s %.3f   %.3f\n", r.label.c_str(), mins.at(r.measured) / mins.at(r.reference),
                        medians.at(r.measured) / medians.at(r.reference));
        }
    }

    std::string heading_;
    std::string suffix_;
    std::vector<Ratio> ratios_;
    std::map<std::string, std::map<std::string, double>> times_;
};

// Runs the registered benchmarks, repeated 10 times and interleaved unless
// the command line says otherwise (its flags come later and win).
inline int runRepeated(int argc, char** argv, RatioReporter& reporter) {
    static char repetitions[] = "--benchmark_repetitions=10";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    std::vector<char*> args = {argv[0], repetitions, interleave, aggregates};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench

/*
 * Runs go on to the base reporter as they arrive, while the CPU times of their min and median
 * aggregates are kept in milliseconds. Finalize prints the base's output first, then divides the
 * kept times by the frame length and by any goal, so it depends on the ReportRuns calls before it.
 */
#pragma once

// The ratio table of a screen benchmark, and below it the times of the
// named benchmarks over one frame at 60 frames/s (16.7 ms), in CPU time;
// with a goal, over it too (and the median in milliseconds).

#include "BenchRatios.h"

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class FrameBudgetReporter : public RatioReporter {
public:
    FrameBudgetReporter(std::string heading, std::vector<Ratio> ratios, std::vector<std::string> budgeted,
                        double goalMs = 0)
        : RatioReporter(std::move(heading), "", std::move(ratios)), budgeted_(std::move(budgeted)), goalMs_(goalMs) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        RatioReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Aggregate) continue;
            if (run.aggregate_name != "min" && run.aggregate_name != "median") continue;
            // The multiplier is units per second: for microseconds 1000 / 1e6 = 0.001, so 2500 us
            // is kept as 2.5 ms.
            const double ms = 1000 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            ms_[run.aggregate_name][run.run_name.function_name] = run.GetAdjustedCPUTime() * ms;
        }
    }

    void Finalize() override {
        RatioReporter::Finalize();
        std::printf("\n%-40s fastest  median\n", "against one frame (16.7 ms), CPU time");
        for (const std::string& name : budgeted_) {
            // A name lacking either aggregate, for example one filtered out, gets no line; without
            // this check operator[] would insert and print 0.
            if (!ms_["min"].contains(name) || !ms_["median"].contains(name)) continue;
            std::printf("  %-38s %.3f   %.3f\n", name.c_str(), ms_["min"][name] / kFrameMs,
                        ms_["median"][name] / kFrameMs);
        }
        // Also keeps the divisions below from a zero goal.
        if (goalMs_ <= 0) return;
        char heading[64];
        std::snprintf(heading, sizeof heading, "against the goal (%g ms), CPU time", goalMs_);
        std::printf("\n%-40s fastest  median\n", heading);
        for (const std::string& name : budgeted_) {
            if (!ms_["min"].contains(name) || !ms_["median"].contains(name)) continue;
            std::printf("  %-38s %.3f   %.3f   (%.2f ms median)\n", name.c_str(), ms_["min"][name] / goalMs_,
                        ms_["median"][name] / goalMs_, ms_["median"][name]);
        }
    }

private:
    static constexpr double kFrameMs = 1000.0 / 60;
    std::vector<std::string> budgeted_;
    double goalMs_;
    // Aggregate name, then function name without arguments: variants differing only in arguments
    // share an entry, and the last reported wins.
    std::map<std::string, std::map<std::string, double>> ms_;
};

} // namespace bench

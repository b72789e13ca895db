// One progress report of each of 10 downloads reaching the 100 list rows
// that follow them (10 rows a download, as a group's file list shows them,
// each row setting its progress bar), beside one bare callback per download
// setting one bar: what the download manager adds to a report (the
// receipt's update, its handlers found and called) over calling a function.
//
// - Rows/100: the manager's report for each of the 10 addresses, heard by
//   the rows' observers (platform::DownloadManager::observe).
// - Bare/100: the 10 bars set by 10 std::function calls.
//
// The printed ratio is Rows over Bare: the fan-out to ten rows a download
// is part of what it measures.

#include "BenchRatios.h"
#include "DownloadManager.h"
#include "ProgressView.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kDownloadBenchDownloads = 10;
constexpr int kDownloadBenchRowsPerDownload = 10;
constexpr int64_t kDownloadBenchTotal = 10 * 1024 * 1024;

std::string downloadBenchUrl(int i) { return "https://files.example/share/" + std::to_string(i) + ".zip"; }

void Rows(benchmark::State& state) {
    platform::DownloadManager manager;
    std::vector<std::shared_ptr<platform::ProgressView>> bars;
    for (int d = 0; d < kDownloadBenchDownloads; ++d) {
        for (int r = 0; r < kDownloadBenchRowsPerDownload; ++r) {
            auto bar = std::make_shared<platform::ProgressView>(platform::Rect(0, 0, 200, 2));
            manager.observe(downloadBenchUrl(d), [bar](const platform::DownloadReceipt& receipt) {
                bar->setProgress(receipt.progress(), false);
            });
            bars.push_back(bar);
        }
    }
    std::vector<std::string> urls;
    for (int d = 0; d < kDownloadBenchDownloads; ++d) urls.push_back(downloadBenchUrl(d));
    int64_t received = 0;
    for (auto _ : state) {
        received = (received + 4096) % kDownloadBenchTotal;
        for (const auto& url : urls) manager.reportProgressForTesting(url, received, kDownloadBenchTotal);
    }
    if (bars.front()->progress() <= 0 && received > 0) state.SkipWithError("the rows heard nothing");
}

void Bare(benchmark::State& state) {
    std::vector<std::shared_ptr<platform::ProgressView>> bars;
    std::vector<std::function<void(int64_t, int64_t)>> callbacks;
    for (int d = 0; d < kDownloadBenchDownloads; ++d) {
        auto bar = std::make_shared<platform::ProgressView>(platform::Rect(0, 0, 200, 2));
        callbacks.emplace_back([bar](int64_t got, int64_t total) {
            bar->setProgress(static_cast<double>(got) / static_cast<double>(total), false);
        });
        bars.push_back(bar);
    }
    int64_t received = 0;
    for (auto _ : state) {
        received = (received + 4096) % kDownloadBenchTotal;
        for (const auto& callback : callbacks) callback(received, kDownloadBenchTotal);
    }
    benchmark::DoNotOptimize(bars.front()->progress());
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("ZPCHAT_LOG_LEVEL", "error", 0);
    const int rows = kDownloadBenchDownloads * kDownloadBenchRowsPerDownload;
    benchmark::RegisterBenchmark("Rows", Rows)->Arg(rows)->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Bare", Bare)->Arg(rows)->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kMicrosecond);
    const std::string n = std::to_string(rows);
    bench::RatioReporter reporter("download progress to rows / bare callbacks", "",
                                  {{"10 downloads, " + n + " rows", "Rows/" + n, "Bare/" + n}});
    return bench::runRepeated(argc, argv, reporter);
}

// Choosing the video that plays in the short-video pager: when a page comes
// to rest the pager finds its video's index in the list by its post id,
// searching from the end so that the last video of that id counts
// (GKDYVideoView::indexOfVideo). Lists of 10, 1,000 and 100,000 videos,
// the page k at the start of the list (the search's longest way) and in its
// middle.
//
// - Linear/<n>/<k>: indexOfVideo over the n models for video k's id.
// - Index/<n>/<k>: the same answer from a hash index of each id's last
//   position, kept beside the list (built once, as appending pages would
//   keep it; the build is not timed).
//
// The printed ratios are Linear over Index per list and page.

#include "BenchRatios.h"
#include "GKDYVideoView.h"
#include "QV_GKDYVideoModel.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int64_t kShortVideoPagerSizes[] = {10, 1000, 100000};

struct ShortVideoPagerList {
    std::vector<std::shared_ptr<QV_GKDYVideoModel>> videos;
    std::unordered_map<std::string, int64_t> lastIndex;
};

// n videos with post ids as the server gives them (message ids), the last
// two sharing one id so that the last-match rule has work.
const ShortVideoPagerList& shortVideoPagerList(int64_t n) {
    static std::map<int64_t, ShortVideoPagerList> lists;
    auto& list = lists[n];
    if (list.videos.empty()) {
        for (int64_t k = 0; k < n; ++k) {
            auto model = std::make_shared<QV_GKDYVideoModel>();
            model->post_id = std::to_string(1700000000 + (k == n - 1 ? k - 1 : k));
            list.lastIndex[model->post_id] = k;
            list.videos.push_back(std::move(model));
        }
    }
    return list;
}

int64_t shortVideoPagerPage(const benchmark::State& state) {
    return state.range(1) == 0 ? 0 : state.range(0) / 2;
}

void Linear(benchmark::State& state) {
    const auto& list = shortVideoPagerList(state.range(0));
    const std::string id = list.videos[size_t(shortVideoPagerPage(state))]->post_id;
    for (auto _ : state) benchmark::DoNotOptimize(GKDYVideoView::indexOfVideo(list.videos, id));
    if (GKDYVideoView::indexOfVideo(list.videos, id) != list.lastIndex.at(id))
        state.SkipWithError("the search and the index disagree");
}

void Index(benchmark::State& state) {
    const auto& list = shortVideoPagerList(state.range(0));
    const std::string id = list.videos[size_t(shortVideoPagerPage(state))]->post_id;
    for (auto _ : state) {
        const auto it = list.lastIndex.find(id);
        benchmark::DoNotOptimize(it == list.lastIndex.end() ? int64_t(0) : it->second);
    }
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("ZPCHAT_LOG_LEVEL", "error", 0);
    std::vector<bench::Ratio> ratios;
    for (const int64_t n : kShortVideoPagerSizes) {
        for (const int64_t where : {0, 1}) {
            benchmark::RegisterBenchmark("Linear", Linear)->Args({n, where})->ComputeStatistics("min", bench::minimum);
            benchmark::RegisterBenchmark("Index", Index)->Args({n, where})->ComputeStatistics("min", bench::minimum);
            const std::string args = "/" + std::to_string(n) + "/" + std::to_string(where);
            ratios.push_back({std::to_string(n) + (where == 0 ? " videos, the first" : " videos, the middle one"),
                              "Linear" + args, "Index" + args});
        }
    }
    bench::RatioReporter reporter("search by post id / hash index", "", ratios);
    return bench::runRepeated(argc, argv, reporter);
}

// The music chooser's groups after the n-th page of 20 tracks with Chinese
// artist names (n = 1, 10, 100): sorting and grouping every track again
// through BMChineseSort (on the worker pool, up to its completion on the
// main loop, as bench/pinyin_sort.cpp measures the sort) against merging
// the new page's keys into the kept, sorted ones (ZPSelectMusicGroups) and
// grouping them. Reported as merge / resort.

#include "BenchRatios.h"
#include "BenchSortAndGroup.h"
#include "ZPSelectMusicGroups.h"

#include "QV_ZPSelectMusicModel.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kMusicRegroupPageSize = 20;
constexpr int kMusicRegroupPages[] = {1, 10, 100};

// 100 pages of tracks by Chinese artists of two or three characters.
const std::vector<ZPSelectMusicGroups::MusicRef>& musicRegroupTracks() {
    static const std::vector<ZPSelectMusicGroups::MusicRef> tracks = [] {
        const std::vector<std::string> surnames = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                                   "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗",
                                                   "长", "沈", "曾", "欧阳", "司马"};
        const std::vector<std::string> given = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军",
                                                "洋", "勇", "艳", "杰", "娟", "涛", "明", "超", "兰", "霞"};
        std::vector<ZPSelectMusicGroups::MusicRef> out;
        std::minstd_rand random(20261221);
        auto next = [&random](size_t n) { return static_cast<size_t>(random() % n); };
        for (int i = 0; i < 100 * kMusicRegroupPageSize; ++i) {
            auto music = std::make_shared<QV_ZPSelectMusicModel>();
            music->musicId = std::to_string(i + 1);
            music->name = "track " + music->musicId;
            music->nikeName = surnames[next(surnames.size())] + given[next(given.size())];
            if (next(2) == 0) music->nikeName += given[next(given.size())];
            out.push_back(std::move(music));
        }
        return out;
    }();
    return tracks;
}

std::vector<ZPSelectMusicGroups::MusicRef> musicRegroupFirst(int pages) {
    const auto& all = musicRegroupTracks();
    return {all.begin(), all.begin() + pages * kMusicRegroupPageSize};
}

// Every track of n pages through sortAndGroup.
void MusicRegroupResort(benchmark::State& state) {
    BMChineseSortSetting::share().sortMode = 2;
    BMChineseSortSetting::share().logEable = false;
    const auto tracks = musicRegroupFirst(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (!bench::sortAndGroupToCompletion(state, ZPSelectMusicGroups::elementsOf(tracks), "nikeName")) break;
}

// The n-th page merged into the kept groups of the n - 1 before it.
void MusicRegroupMerge(benchmark::State& state) {
    BMChineseSortSetting::share().sortMode = 2;
    BMChineseSortSetting::share().logEable = false;
    const int pages = static_cast<int>(state.range(0));
    const auto before = musicRegroupFirst(pages - 1);
    const auto all = musicRegroupFirst(pages);
    const std::vector<ZPSelectMusicGroups::MusicRef> page(all.end() - kMusicRegroupPageSize, all.end());
    ZPSelectMusicGroups kept;
    kept.merge(before);
    for (auto _ : state) {
        ZPSelectMusicGroups groups = kept;
        groups.merge(page);
        auto titles = groups.titles();
        auto sections = groups.sections();
        benchmark::DoNotOptimize(titles);
        benchmark::DoNotOptimize(sections);
    }
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("ZPCHAT_LOG_LEVEL", "error", 0);
    std::vector<bench::Ratio> ratios;
    for (const int pages : kMusicRegroupPages) {
        benchmark::RegisterBenchmark("MusicRegroup/resort", MusicRegroupResort)
            ->Arg(pages)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime()
            ->ComputeStatistics("min", bench::minimum);
        benchmark::RegisterBenchmark("MusicRegroup/merge", MusicRegroupMerge)
            ->Arg(pages)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime()
            ->ComputeStatistics("min", bench::minimum);
        const std::string n = std::to_string(pages);
        ratios.push_back({"after page " + n, "MusicRegroup/merge/" + n, "MusicRegroup/resort/" + n});
    }
    bench::RatioReporter reporter("music regroup: merge / resort", "", ratios);
    return bench::runRepeated(argc, argv, reporter);
}

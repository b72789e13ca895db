// The name sort on 10,000 contact names of mixed kinds (Chinese names of two
// or three characters, Latin names, names with digits): the keys alone in
// both modes (the built-in initials table and ICU's transliteration), and a
// whole sortAndGroup of contact records on the worker pool up to its
// completion on the main loop. Reported per name.

#include "BMChineseSort.h"
#include "BenchSortAndGroup.h"

#include "QV_ZPUserObject.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kNames = 10000;

const std::vector<std::string>& pinyinSortNames() {
    static const std::vector<std::string> names = [] {
        const std::vector<std::string> surnames = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                                   "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗",
                                                   "重", "长", "沈", "单", "曾", "欧阳", "司马"};
        const std::vector<std::string> given = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军",
                                                "洋", "勇", "艳", "杰", "娟", "涛", "明", "超", "秀兰", "霞",
                                                "平", "刚", "桂英", "庆", "门", "哦"};
        const std::vector<std::string> latin = {"Alice", "bob", "Carol", "David Lee", "Émile", "frank",
                                                "Grace", "Henry", "Ivy", "jack", "Kevin", "Zoe"};
        std::vector<std::string> out;
        std::minstd_rand random(20240601);
        auto next = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
        for (int i = 0; i < kNames; ++i) {
            switch (next(10)) {
            case 0:
            case 1:
            case 2: out.push_back(latin[next(static_cast<uint32_t>(latin.size()))]); break;
            case 3: out.push_back(std::to_string(next(100000))); break;
            case 4:
                out.push_back(latin[next(static_cast<uint32_t>(latin.size()))] + std::to_string(next(100)));
                break;
            default: {
                std::string name = surnames[next(static_cast<uint32_t>(surnames.size()))];
                name += given[next(static_cast<uint32_t>(given.size()))];
                if (next(2) == 0) name += given[next(static_cast<uint32_t>(given.size()))];
                out.push_back(std::move(name));
            }
            }
        }
        return out;
    }();
    return names;
}

void perName(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kNames);
    state.counters["per_name"] = benchmark::Counter(
        static_cast<double>(kNames), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void keysInMode(benchmark::State& state, long mode) {
    BMChineseSortSetting setting;
    setting.sortMode = mode;
    const auto& names = pinyinSortNames();
    for (auto _ : state) {
        size_t total = 0;
        for (const auto& name : names) total += BMChineseSort::getFirstLetter(name, setting).size();
        benchmark::DoNotOptimize(total);
    }
    perName(state);
}

// The initials table (the mode the app uses).
void BM_PinyinKeysFromTable(benchmark::State& state) { keysInMode(state, 2); }
BENCHMARK(BM_PinyinKeysFromTable)->Unit(benchmark::kMillisecond);

// ICU's transliteration of the whole name.
void BM_PinyinKeysTransliterated(benchmark::State& state) { keysInMode(state, 1); }
BENCHMARK(BM_PinyinKeysTransliterated)->Unit(benchmark::kMillisecond);

// Contact records by "userNickname": names read, keys made, sorted and
// grouped on the worker pool, completed on the main loop. Real time, as
// the work is done on another thread.
void BM_SortAndGroupContacts(benchmark::State& state) {
    BMChineseSortSetting::share().sortMode = 2;
    BMChineseSort::Elements contacts;
    for (const auto& name : pinyinSortNames()) {
        auto user = std::make_shared<QV_ZPUserObject>();
        user->userNickname = name;
        contacts.emplace_back(std::move(user));
    }
    for (auto _ : state)
        if (!bench::sortAndGroupToCompletion(state, contacts, "userNickname")) break;
    perName(state);
}
BENCHMARK(BM_SortAndGroupContacts)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

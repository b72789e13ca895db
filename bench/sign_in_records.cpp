// The sign-in records of a room with 500, 5,000 and 20,000 members, each
// step beside a bare reference doing the same work the plain way:
//
//   Group   the records of a "room/signInDetailsRoom" reply grouped by the
//           initial of "nickName" as the records screen groups them
//           (BMChineseSort: each record's name read and keyed once, sorted
//           and grouped on the worker pool, completed on the main loop) /
//           a plain sort whose comparison reads both records' names from
//           their JSON and keys them again, then the same grouping by the
//           key's first letter. Real time, as the screen's work runs on
//           another thread.
//   Search  one keystroke in the search field
//           (QV_SignInRecord_QVViewController::searchRecords over the
//           names lower-cased once when the list arrived) / the same scan
//           reading and lower-casing every record's name per keystroke.
//
// Names are Chinese, Latin and mixed. Before timing, each pair checks once
// that both sides give the same result (the same section titles with the
// same members, the same hits in the same order) and stops with a message
// when they do not. Each benchmark runs 10 interleaved repetitions by
// default; at the end the program prints each measured time over its
// reference.

#include "BMChineseSort.h"
#include "BenchRatios.h"
#include "QV_SignInRecord_QVViewController.h"
#include "RunLoop.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Records = std::vector<nlohmann::json>;
using Sections = std::map<std::string, std::multiset<int64_t>>;

constexpr int kSizes[] = {500, 5000, 20000};
// What the user types: one keystroke searches for it.
constexpr const char* kSearchText = "li";

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "sign_in_records: %s\n", what.c_str());
    std::exit(1);
}

// The reply's records for n members.
const Records& records(int n) {
    static std::map<int, Records> made;
    auto& list = made[n];
    if (!list.empty()) return list;
    const std::vector<std::string> surnames = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "重", "长"};
    const std::vector<std::string> given = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军"};
    const std::vector<std::string> latin = {"Alice", "bob", "Carol", "David Li", "Émile", "frank", "Lily", "zoe"};
    std::minstd_rand random(20261219);
    auto next = [&random](size_t n) { return static_cast<size_t>(random() % n); };
    for (int i = 0; i < n; ++i) {
        std::string name;
        switch (next(4)) {
        case 0: name = latin[next(latin.size())]; break;
        case 1: name = latin[next(latin.size())] + std::to_string(next(100)); break;
        default: name = surnames[next(surnames.size())] + given[next(given.size())];
        }
        list.push_back({{"userId", 1000000 + i},
                        {"nickName", name},
                        {"serialCount", static_cast<int64_t>(next(30))},
                        {"roomId", "65a1f0c2e4b0a1b2c3d4"},
                        {"roomJid", "5f0c1d2e3a4b4c5d8e9f00112233aabb"}});
    }
    return list;
}

// The names lower-cased once, as the screen keeps them with its list.
const std::vector<std::string>& lowerNames(int n) {
    static std::map<int, std::vector<std::string>> made;
    auto& names = made[n];
    if (names.empty())
        for (const auto& record : records(n))
            names.push_back(QV_SignInRecord_QVViewController::lowerName(record.value("nickName", std::string())));
    return names;
}

int64_t idOf(const nlohmann::json& record) { return record.value("userId", int64_t{0}); }

// ---- grouping

Sections groupByScreen(int n) {
    BMChineseSort::Elements elements(records(n).begin(), records(n).end());
    bool done = false;
    Sections sections;
    BMChineseSort::sortAndGroup(std::move(elements), std::string("nickName"),
                                [&](bool ok, auto, auto titles, auto grouped) {
                                    if (ok && titles && grouped)
                                        for (size_t s = 0; s < titles->size(); ++s)
                                            for (const auto& element : (*grouped)[s])
                                                if (const auto* r = std::get_if<nlohmann::json>(&element))
                                                    sections[(*titles)[s]].insert(idOf(*r));
                                    done = true;
                                });
    if (!platform::RunLoop::main().runUntil([&] { return done; }, 60.0)) fail("the grouping did not complete");
    return sections;
}

Sections groupByReading(int n) {
    Records sorted = records(n);
    const auto key = [](const nlohmann::json& record) {
        return BMChineseSort::getFirstLetter(record.value("nickName", std::string()));
    };
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const nlohmann::json& a, const nlohmann::json& b) { return key(a) < key(b); });
    Sections sections;
    for (const auto& record : sorted) {
        const std::string k = key(record);
        const char first = k.empty() ? '#' : k[0];
        sections[first >= 'A' && first <= 'Z' ? std::string(1, first) : std::string("#")].insert(idOf(record));
    }
    return sections;
}

// ---- searching

std::vector<int64_t> hitIds(const Records& found) {
    std::vector<int64_t> ids;
    for (const auto& record : found) ids.push_back(idOf(record));
    return ids;
}

std::vector<int64_t> searchByScreen(int n) {
    return hitIds(QV_SignInRecord_QVViewController::searchRecords(records(n), lowerNames(n), kSearchText));
}

std::vector<int64_t> searchByReading(int n) {
    Records found;
    const std::string wanted = QV_SignInRecord_QVViewController::lowerName(kSearchText);
    for (const auto& record : records(n))
        if (QV_SignInRecord_QVViewController::lowerName(record.value("nickName", std::string())).find(wanted) !=
            std::string::npos)
            found.push_back(record);
    return hitIds(found);
}

// ---- the benchmarks

void checkOnce(int n) {
    static std::set<int> checked;
    if (!checked.insert(n).second) return;
    BMChineseSortSetting::share().sortMode = 2;
    if (groupByScreen(n) != groupByReading(n)) fail("the groupings differ for " + std::to_string(n));
    const auto hits = searchByScreen(n);
    if (hits.empty() || hits != searchByReading(n)) fail("the searches differ for " + std::to_string(n));
}

template <Sections (*Run)(int)>
void Group(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    checkOnce(n);
    for (auto _ : state) {
        auto sections = Run(n);
        benchmark::DoNotOptimize(sections.size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

template <std::vector<int64_t> (*Run)(int)>
void Search(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    checkOnce(n);
    for (auto _ : state) {
        auto hits = Run(n);
        benchmark::DoNotOptimize(hits.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

int main(int argc, char** argv) {
    const std::pair<const char*, void (*)(benchmark::State&)> benchmarks[] = {
        {"Group/screen", Group<groupByScreen>},
        {"Group/raw", Group<groupByReading>},
        {"Search/screen", Search<searchByScreen>},
        {"Search/raw", Search<searchByReading>},
    };
    for (const auto& [name, function] : benchmarks) {
        auto* b = benchmark::RegisterBenchmark(name, function);
        for (const int n : kSizes) b->Arg(n);
        b->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    std::vector<bench::Ratio> ratios;
    for (const char* group : {"Group", "Search"})
        for (const int n : kSizes)
            ratios.push_back({std::string(group) + " " + std::to_string(n),
                              std::string(group) + "/screen/" + std::to_string(n),
                              std::string(group) + "/raw/" + std::to_string(n)});
    bench::RatioReporter reporter("screen / names read per use", "", std::move(ratios));
    return bench::runRepeated(argc, argv, reporter);
}

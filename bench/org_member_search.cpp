// The member list's search, one keystroke at a time, over a department of
// 100, 1,000 and 10,000 employees: the nicknames lower-cased once when the
// reply came (NoVek_MemberSearch::matches, as the screen does) / every
// nickname lower-cased again at each keystroke (matchesFoldingEach).
//
// The nicknames mix Latin names in mixed case, Chinese names and names
// with letters beyond ASCII; a keystroke is one of the prefixes of a few
// typed words, so each iteration runs the whole typing of those words.
// Before timing, each size checks once that both sides find the same
// employees for every keystroke and stops with a message when they do not.
// Each benchmark runs 10 interleaved repetitions by default; at the end the
// program prints each measured time over its reference.

#include "BenchRatios.h"
#include "NoVek_MemberSearch.h"
#include "NoVek_OrganisationModels.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kSizes[] = {100, 1000, 10000};

std::vector<std::shared_ptr<NoVek_EmployeeModel>> orgMemberSearchPeople(int n) {
    static const char* const kFirst[] = {"Ann", "JOANNA", "Bob", "Éloïse", "Marco", "Søren", "王", "李", "Zoë", "Kim"};
    static const char* const kSecond[] = {" Lee", "小明", " Smith", "丽华", " Ortega", " Åberg", "伟", " Park"};
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < n; ++i)
        list.push_back({{"id", i + 1},
                        {"userId", 100000 + i},
                        {"nickname", std::string(kFirst[i % 10]) + kSecond[(i / 10) % 8] + std::to_string(i % 97)}});
    return NoVek_EmployeeModel::modelsWithArray(list);
}

// The texts of the search field while typing "ann", "小明" and "éloïse".
std::vector<std::string> orgMemberSearchKeystrokes() {
    std::vector<std::string> texts;
    for (const std::vector<std::string>& word :
         {std::vector<std::string>{"a", "an", "ann"}, {"小", "小明"}, {"é", "él", "élo", "éloï", "éloïs", "éloïse"}})
        texts.insert(texts.end(), word.begin(), word.end());
    return texts;
}

void orgMemberSearchCheck(int n) {
    const auto people = orgMemberSearchPeople(n);
    NoVek_MemberSearch search;
    search.reset(people);
    for (const auto& text : orgMemberSearchKeystrokes()) {
        if (search.matches(text) != NoVek_MemberSearch::matchesFoldingEach(people, text) ||
            (text == "ann" && search.matches(text).empty())) {
            std::fprintf(stderr, "org_member_search: the two searches differ for \"%s\" over %d\n", text.c_str(), n);
            std::exit(1);
        }
    }
}

void OrgMemberSearchCached(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    orgMemberSearchCheck(n);
    NoVek_MemberSearch search;
    search.reset(orgMemberSearchPeople(n));
    const auto keystrokes = orgMemberSearchKeystrokes();
    for (auto _ : state)
        for (const auto& text : keystrokes) benchmark::DoNotOptimize(search.matches(text));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keystrokes.size()));
}

void OrgMemberSearchFoldEach(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto people = orgMemberSearchPeople(n);
    const auto keystrokes = orgMemberSearchKeystrokes();
    for (auto _ : state)
        for (const auto& text : keystrokes)
            benchmark::DoNotOptimize(NoVek_MemberSearch::matchesFoldingEach(people, text));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keystrokes.size()));
}

} // namespace

int main(int argc, char** argv) {
    const std::pair<const char*, void (*)(benchmark::State&)> benchmarks[] = {
        {"Search/cached", OrgMemberSearchCached},
        {"Search/fold", OrgMemberSearchFoldEach},
    };
    for (const auto& [name, function] : benchmarks) {
        auto* b = benchmark::RegisterBenchmark(name, function);
        for (const int n : kSizes) b->Arg(n);
        b->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kMicrosecond);
    }
    std::vector<bench::Ratio> ratios;
    for (const int n : kSizes)
        ratios.push_back({"Search " + std::to_string(n), "Search/cached/" + std::to_string(n),
                          "Search/fold/" + std::to_string(n)});
    bench::RatioReporter reporter("folded once per reply / folded at each keystroke", "", std::move(ratios));
    return bench::runRepeated(argc, argv, reporter);
}

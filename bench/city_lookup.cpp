// The locating service's city id (QV_ZPConstant::getCityID: the last area
// whose name equals the given one ignoring case, else the last whose name
// contains the part before its first county, district or city suffix) over
// the full region table that ships with the app (countries, subdivisions
// and the weather library's cities): through the constants object, whose
// two queries run on the constants database, and through a map of the
// same rows held in memory ("memory": exact names in a hash map, the
// containment by a scan of the rows), the form a cache of the table would
// take.
//
// The names asked mix exact ones, ones with a suffix, other letter cases
// and names the table does not know. Before timing, the program checks
// that both forms give the same answer for every name. At the end it
// prints the constants object over the map in memory.

#include "BenchRatios.h"
#include "Database.h"
#include "QV_ZPConstant.h"
#include "TestPaths.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

const std::vector<std::string> kCityLookupNames = {
    "深圳", "深圳市", "广州市", "北京", "广东省", "广东", "南山区", "宝安县", "Kuala Lumpur", "kuala lumpur",
    "Springfield", "springfield", "SPRINGFIELD", "Atlantis", "无名市", "Hong Kong", "上海", "巴黎", "Zürich", "区",
};

class CityLookupHome {
public:
    CityLookupHome() { ::setenv("ZPCHAT_HOME", folder_.path().c_str(), 1); }

private:
    zpchat::testing::ScratchFolder folder_{"zpchat-city-lookup", zpchat::testing::TemporaryRoot::MemoryUnlessTmpdir};
};

std::string cityLookupFolded(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string cityLookupBeforeSuffix(const std::string& name) {
    std::size_t cut = name.size();
    for (const char* suffix : {"县", "区", "市"}) cut = std::min(cut, name.find(suffix));
    return name.substr(0, cut);
}

// The region table's rows by id, with the exact names folded.
class CityLookupMemory {
public:
    explicit CityLookupMemory(platform::Database& db) {
        auto rs = db.executeQuery("SELECT id, name FROM tb_areas ORDER BY id");
        while (rs.next()) rows_.emplace_back(rs.int64ForColumn(0), cityLookupFolded(rs.stringForColumn(1)));
        for (const auto& [id, name] : rows_) byName_[name] = id; // the last by id wins
        if (rows_.empty()) std::abort();
    }
    std::string cityId(const std::string& name) const {
        const std::string folded = cityLookupFolded(name);
        if (auto it = byName_.find(folded); it != byName_.end()) return std::to_string(it->second);
        const std::string piece = cityLookupFolded(cityLookupBeforeSuffix(name));
        if (piece.empty()) return {};
        for (auto it = rows_.rbegin(); it != rows_.rend(); ++it)
            if (it->second.find(piece) != std::string::npos) return std::to_string(it->first);
        return {};
    }
    std::size_t size() const { return rows_.size(); }

private:
    std::vector<std::pair<std::int64_t, std::string>> rows_;
    std::unordered_map<std::string, std::int64_t> byName_;
};

const CityLookupMemory& cityLookupMemory() {
    static CityLookupHome home;
    static const CityLookupMemory memory = [] {
        auto db = QV_ZPConstant::sharedConstant().openDB();
        if (!db) {
            std::fprintf(stderr, "the constants database cannot be opened (build zpchat_resources)\n");
            std::abort();
        }
        return CityLookupMemory(*db);
    }();
    return memory;
}

void cityLookupCheckForms() {
    const auto& memory = cityLookupMemory();
    for (const auto& name : kCityLookupNames) {
        const std::string viaConstants = QV_ZPConstant::sharedConstant().getCityID(name).value_or("-");
        if (viaConstants != memory.cityId(name)) {
            std::fprintf(stderr, "%s: the constants give \"%s\", the map \"%s\"\n", name.c_str(), viaConstants.c_str(),
                         memory.cityId(name).c_str());
            std::abort();
        }
    }
    std::printf("region table: %zu rows\n", memory.size());
}

void CityId(benchmark::State& state, bool constants) {
    const auto& memory = cityLookupMemory();
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        const std::string& name = kCityLookupNames[i++ % kCityLookupNames.size()];
        const std::string id = constants ? QV_ZPConstant::sharedConstant().getCityID(name).value_or("")
                                         : memory.cityId(name);
        found += id.empty() ? 0 : 1;
        benchmark::DoNotOptimize(id);
    }
    state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}

} // namespace

int main(int argc, char** argv) {
    cityLookupCheckForms();
    for (const bool constants : {true, false})
        benchmark::RegisterBenchmark(constants ? "CityId/constants" : "CityId/memory",
                                     [constants](benchmark::State& s) { CityId(s, constants); })
            ->ComputeStatistics("min", bench::minimum)
            ->Unit(benchmark::kMicrosecond);
    bench::RatioReporter reporter("getCityID: SQL / map in memory", "memory");
    return bench::runRepeated(argc, argv, reporter);
}

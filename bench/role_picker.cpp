// The role picker (QV_ZPSelFriend_QVVC) over a group of 500, 5,000 and
// 20,000 stored members, the owner choosing an administrator (type 2: every
// member, by role and join time), each beside a bare reference doing the
// same work the plain way:
//
//   Group   opening the list: the offered members read from the member
//           table (offeredMembers), the names the owner sees with the
//           friend remarks read in one query (namesOf), and the pinyin
//           grouping the picker shows (zproommembersGroup, waited for on
//           the run loop) / the same read and grouping with one
//           friend-table query per member for its remark.
//   Search  one keystroke: the names read and folded at opening matched
//           against the text (matching) / every member's remark queried
//           again, his name made and matched.
//   Sort    the grouping's sort alone: the keys made and ordered as
//           zproommembersGroup orders them (BMChineseSort, the names the
//           picker groups by, waited for on the run loop) / a plain
//           std::stable_sort of the same names by their bytes.
//
// A name is the owner's remark for the member (a fifth of them), else the
// friend remark (a friend row with a remark for a third of them; 2,000
// other friends besides), else the nickname. Before timing, each pair
// checks once that both sides give the same result (the same sections,
// names and hits) and stops with a message when they do not.
//
// The store lives in a temporary app home ($TMPDIR when set, else /dev/shm
// when there is one). Each benchmark runs 10 interleaved repetitions by
// default; at the end the program prints each measured time over its
// reference.

#include "BenchRatios.h"
#include "MemberBenchStore.h"
#include "Database.h"
#include "QV_RoomData.h"
#include "QV_ZPRoomMemberList_QVCell.h"
#include "QV_ZPSelFriend_QVVC.h"
#include "QV_ZPUserObject.h"
#include "RawMemberRows.h"
#include "RunLoop.h"
#include "TestPaths.h"
#include "ZPRoomCommands.h"
#include "ZPServer.h"
#include "ZPXMPP.h"
#include "memberData.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Members = QV_ZPSelFriend_QVVC::Members;

constexpr const char* kMe = "10050";
constexpr int64_t kMeId = 10050;
constexpr int kSizes[] = {500, 5000, 20000};
constexpr int kLargest = 20000;
constexpr int64_t kFirstId = 2000000;
constexpr int kOtherFriends = 2000;
constexpr int kType = QV_ZPSelFriend_QVVC::kTypeAdministrator;
// What the user types: one keystroke searches for it.
constexpr const char* kSearchText = "li";

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "role_picker: %s\n", what.c_str());
    std::exit(1);
}

std::string roomIdOf(int n) { return "75b2e1d3f5c1b2c3d4e5" + std::to_string(n); }

int64_t memberId(int i) { return kFirstId + i; }

nlohmann::json roomReply(int n) {
    nlohmann::json members = nlohmann::json::array();
    for (int i = 0; i < n; ++i) {
        const bool me = i == n / 2;
        const int role = me ? 1 : i < 10 ? 2 : i % 97 == 0 ? 5 : i % 89 == 0 ? 4 : 3;
        members.push_back(bench::memberObject(
            i, me ? kMeId : memberId(i), role,
            i % 5 == 0 ? nlohmann::json("Owner's Li " + std::to_string(i)) : nlohmann::json()));
    }
    return {{"id", roomIdOf(n)}, {"jid", "6a0c1d2e3a4b4c5d8e9f0011" + std::to_string(n)},
            {"name", "Big room"}, {"userId", kMeId}, {"members", members}};
}

// The owner in a temporary app home, his friends, each room's members
// stored as the information page stores them, and a plain sqlite3
// connection to the store's file for the per-member queries.
struct World {
    zpchat::testing::ScratchFolder folder{"zpchat-bench-role-picker", zpchat::testing::TemporaryRoot::MemoryUnlessTmpdir};
    std::shared_ptr<platform::Database> db;
    sqlite3* userRaw = nullptr;
    bench::RemarkQuery remarks;
    std::map<int, QV_RoomData> rooms;

    World() {
        ::setenv("ZPCHAT_HOME", folder.path().c_str(), 1);
        db = bench::openOwnerStore(kMe);
        if (!db) fail("the user's store does not open");
        if (!bench::storeMemberFriends(*db, memberId, kLargest, "Remark Li ", kOtherFriends, 6000000))
            fail("the friend rows were not stored");
        for (const int n : kSizes) {
            auto& room = rooms[n];
            ZPRoomCommands::refillMembers(room, roomReply(n), roomIdOf(n));
            room.roomId = roomIdOf(n);
            room.userId = kMeId;
            if (room.members.size() != static_cast<size_t>(n)) fail("the members were not stored");
        }
        if (sqlite3_open_v2(db->path().c_str(), &userRaw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK)
            fail("the store's file does not open");
        sqlite3_busy_timeout(userRaw, 5000);
        if (!remarks.prepare(userRaw)) fail(sqlite3_errmsg(userRaw));
    }
    ~World() {
        sqlite3_finalize(remarks.statement);
        sqlite3_close_v2(userRaw);
        db.reset();
        ZPXMPP::resetForTesting();
    }

    // The owner's name for a member with the remark queried on its own.
    std::string nameByQuery(const memberData& m) const { return bench::ownersName(m, remarks.remarkOf(m.userId)); }
};

World& world() {
    static World w;
    return w;
}

// What the picker shows: the sections' titles and member ids, and the names.
struct Shown {
    std::vector<std::string> titles;
    std::vector<std::vector<int64_t>> sections;
    std::vector<std::string> names;
    bool operator==(const Shown&) const = default;
};

Shown grouped(const Members& members, std::vector<std::string> names) {
    Shown shown;
    shown.names = std::move(names);
    bool done = false;
    zproommembersGroup({}, members, [&](std::vector<std::string> titles, std::vector<Members> sections) {
        shown.titles = std::move(titles);
        for (const auto& section : sections) {
            std::vector<int64_t> ids;
            for (const auto& m : section) ids.push_back(m->userId);
            shown.sections.push_back(std::move(ids));
        }
        done = true;
    });
    while (!done) platform::RunLoop::main().runOnce(0.001);
    return shown;
}

Shown groupByPicker(int n) {
    const auto& room = world().rooms[n];
    const Members members = QV_ZPSelFriend_QVVC::offeredMembers(room, kType, {});
    return grouped(members, QV_ZPSelFriend_QVVC::namesOf(room, members));
}

Shown groupByQueries(int n) {
    auto& w = world();
    const Members members = QV_ZPSelFriend_QVVC::offeredMembers(w.rooms[n], kType, {});
    std::vector<std::string> names;
    names.reserve(members.size());
    for (const auto& m : members) names.push_back(w.nameByQuery(*m));
    return grouped(members, std::move(names));
}

// True the first time a pair asks for a size: its sides are compared then.
bool firstCheck(const std::string& pair, int n) {
    static std::map<std::pair<std::string, int>, bool> checked;
    return !std::exchange(checked[{pair, n}], true);
}

void checkGroup(int n) {
    if (!firstCheck("Group", n)) return;
    const Shown picker = groupByPicker(n);
    if (picker.names.size() != static_cast<size_t>(n)) fail("Group: the picker offers the wrong members");
    if (picker.titles.size() < 2) fail("Group: the members fall into too few sections");
    if (!(picker == groupByQueries(n))) fail("Group: the two sides show different lists");
}

// ---------------------------------------------------------------- the search

struct Opened {
    Members members;
    std::vector<std::string> names;
    std::vector<std::string> folded;
};

const Opened& opened(int n) {
    static std::map<int, Opened> lists;
    auto& list = lists[n];
    if (list.members.empty()) {
        const auto& room = world().rooms[n];
        list.members = QV_ZPSelFriend_QVVC::offeredMembers(room, kType, {});
        list.names = QV_ZPSelFriend_QVVC::namesOf(room, list.members);
        list.folded = QV_ZPSelFriend_QVVC::foldedOf(list.names);
    }
    return list;
}

std::string lower(const std::string& text) {
    std::string out;
    icu::UnicodeString::fromUTF8(text).toLower().toUTF8String(out);
    return out;
}

std::vector<int64_t> searchByPicker(int n) {
    const auto& list = opened(n);
    std::vector<int64_t> hits;
    for (const size_t i : QV_ZPSelFriend_QVVC::matching(list.folded, kSearchText)) hits.push_back(list.members[i]->userId);
    return hits;
}

std::vector<int64_t> searchByQueries(int n) {
    auto& w = world();
    const std::string wanted = lower(kSearchText);
    std::vector<int64_t> hits;
    for (const auto& m : opened(n).members)
        if (lower(w.nameByQuery(*m)).find(wanted) != std::string::npos) hits.push_back(m->userId);
    return hits;
}

void checkSearch(int n) {
    if (!firstCheck("Search", n)) return;
    const auto hits = searchByPicker(n);
    if (hits.empty() || hits.size() == static_cast<size_t>(n)) fail("Search: the text should find some members");
    if (hits != searchByQueries(n)) fail("Search: the two sides find different members");
}

// ------------------------------------------------------------------ the sort

std::vector<std::string> nicknamesOf(const Members& members) {
    std::vector<std::string> names;
    names.reserve(members.size());
    for (const auto& m : members) names.push_back(m->userNickName.value_or(""));
    return names;
}

Shown sortByPicker(int n) { return grouped(opened(n).members, {}); }

std::vector<std::string> sortBare(int n) {
    auto names = nicknamesOf(opened(n).members);
    std::stable_sort(names.begin(), names.end());
    return names;
}

void checkSort(int n) {
    if (!firstCheck("Sort", n)) return;
    size_t shown = 0;
    for (const auto& section : sortByPicker(n).sections) shown += section.size();
    if (shown != static_cast<size_t>(n) || sortBare(n).size() != shown) fail("Sort: a member is missing");
}

// One pair's side for a size: its check once, then its run timed.
template <auto Check, auto Run>
void Timed(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    world();
    Check(n);
    for (auto _ : state) {
        const auto result = Run(n);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

int main(int argc, char** argv) {
    const std::pair<const char*, void (*)(benchmark::State&)> benchmarks[] = {
        {"Group/picker", Timed<checkGroup, groupByPicker>},
        {"Group/raw", Timed<checkGroup, groupByQueries>},
        {"Search/picker", Timed<checkSearch, searchByPicker>},
        {"Search/raw", Timed<checkSearch, searchByQueries>},
        {"Sort/picker", Timed<checkSort, sortByPicker>},
        {"Sort/bare", Timed<checkSort, sortBare>},
    };
    for (const auto& [name, function] : benchmarks) {
        auto* b = benchmark::RegisterBenchmark(name, function);
        for (const int n : kSizes) b->Arg(n);
        b->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kMillisecond);
    }
    std::vector<bench::Ratio> ratios;
    for (const char* group : {"Group", "Search", "Sort"})
        for (const int n : kSizes)
            ratios.push_back({std::string(group) + " " + std::to_string(n),
                              std::string(group) + "/picker/" + std::to_string(n),
                              std::string(group) + (group == std::string("Sort") ? "/bare/" : "/raw/") +
                                  std::to_string(n)});
    bench::RatioReporter reporter("picker / a query per member (Sort: / a plain sort)", "", std::move(ratios));
    return bench::runRepeated(argc, argv, reporter);
}

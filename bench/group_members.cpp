// A group of 500, 5,000 and 20,000 members on the information page and in
// the member list, each beside a bare reference doing the same work the
// plain way:
//
//   Store     a "room/get" reply listing the members, stored as the page
//             stores it (ZPRoomCommands::refillMembers: the member
//             table emptied and refilled in one transaction) / the same
//             rows deleted and written with plain sqlite3, each statement
//             its own transaction (autocommit), into a table made by the
//             page's own CREATE statement on a connection with the store's
//             settings (WAL, synchronous=NORMAL). Both sides read the JSON
//             members into memberData records the same way.
//   PageGrid  the page's grid over the stored members: the sort by role in
//             the exchange sort's order (QV_ZPRoomMember_QVVC::sortByRole)
//             and the names under the 8 tiles, their friend remarks read in
//             one query (tileNames) / the same sort and one friend-table
//             query per named member for its remark. The check also holds
//             the order against the exchange sort done pair by pair.
//   Search    the first keystroke in the member list
//             (zproommembers::searchMembers: every member's display name,
//             the friend remarks read in one query, lower-cased and
//             searched) / the same loop with one friend-table query per
//             member.
//   Keystroke a keystroke after the first: the list's search made at the
//             first one (zproommembers::MemberSearch::find over the names
//             folded then) / a plain substring scan over the same folded
//             names in a vector.
//
// The signed-in user owns the room: a name is the owner's remark for the
// member (a fifth of them), else the friend remark (a friend row with a
// remark for a third of them; 2,000 other friends besides), else the
// nickname. Before timing, each pair checks once that both sides give the
// same result (the same stored rows, the same order and names, the same
// hits) and stops with a message when they do not.
//
// The store lives in a temporary app home ($TMPDIR when set, else /dev/shm
// when there is one): the commits per row cost their WAL frames, not a
// disk's flushes. Each benchmark runs 10 interleaved repetitions by default;
// at the end the program prints each measured time over its reference.

#include "BenchRatios.h"
#include "MemberBenchStore.h"
#include "Database.h"
#include "QV_RoomData.h"
#include "QV_ZPRoomMemberList_QVVC.h"
#include "QV_ZPRoomMember_QVVC.h"
#include "QV_ZPUserObject.h"
#include "RawMemberRows.h"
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
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr const char* kMe = "10050";
constexpr int64_t kMeId = 10050;
constexpr int kSizes[] = {500, 5000, 20000};
constexpr int kLargest = 20000;
constexpr int64_t kFirstId = 1000000;
constexpr int kOtherFriends = 2000;
constexpr size_t kTiles = QV_ZPRoomMember_QVVC::kFoldedTiles;
// What the user types: one keystroke searches for it.
constexpr const char* kSearchText = "Li";

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "group_members: %s\n", what.c_str());
    std::exit(1);
}

std::string roomIdOf(int n) { return "65a1f0c2e4b0a1b2c3d4" + std::to_string(n); }

int64_t memberId(int i) { return kFirstId + i; }

// The room object of a "room/get" reply with n members; the signed-in user
// (the owner) stands in the middle of the list.
const nlohmann::json& reply(int n) {
    static std::map<int, nlohmann::json> replies;
    auto& room = replies[n];
    if (!room.is_null()) return room;
    nlohmann::json members = nlohmann::json::array();
    for (int i = 0; i < n; ++i) {
        const bool me = i == n / 2;
        const int role = me ? 1 : i < 10 ? 2 : i % 97 == 0 ? 5 : i % 89 == 0 ? 4 : 3;
        members.push_back(bench::memberObject(
            i, me ? kMeId : memberId(i), role,
            i % 5 == 0 ? nlohmann::json("Owner's Li " + std::to_string(i)) : nlohmann::json()));
    }
    room = {{"id", roomIdOf(n)},
            {"jid", "5f0c1d2e3a4b4c5d8e9f0011" + std::to_string(n)},
            {"name", "Big room"},
            {"notice", {{"text", "Welcome"}}},
            {"userId", kMeId},
            {"showMember", 1},
            {"userSize", n},
            {"members", members}};
    return room;
}

// ------------------------------------------------------------------ the world

// The signed-in user in a temporary app home, his store with the friend
// rows, each room's members stored as the page stores them, and a plain
// sqlite3 connection of its own for the references.
struct World {
    zpchat::testing::ScratchFolder folder{"zpchat-bench-groups", zpchat::testing::TemporaryRoot::MemoryUnlessTmpdir};
    std::shared_ptr<platform::Database> db;
    sqlite3* raw = nullptr;     // the references' own file
    sqlite3* userRaw = nullptr; // the store's file, for the per-member queries
    bench::RemarkQuery remarks;
    std::map<int, memberData::MemberList> stored; // per size, in table order

    World() {
        ::setenv("ZPCHAT_HOME", folder.path().c_str(), 1);
        db = bench::openOwnerStore(kMe);
        if (!db) fail("the user's store does not open");
        if (!bench::storeMemberFriends(*db, memberId, kLargest, "Remark ", kOtherFriends, 5000000))
            fail("the friend rows were not stored");
        for (const int n : kSizes) {
            QV_RoomData room;
            ZPRoomCommands::refillMembers(room, reply(n), roomIdOf(n));
            auto members = memberData::fetchAllMembers(roomIdOf(n));
            if (!members || members->size() != static_cast<size_t>(n)) fail("the members were not stored");
            stored[n] = std::move(*members);
        }
        raw = open(folder.pathOf("raw.sqlite"));
        userRaw = open(db->path());
        if (!remarks.prepare(userRaw)) fail(sqlite3_errmsg(userRaw));
    }

    // The plain connections go first (their statements with them); then
    // the store, and the folder with it.
    ~World() {
        sqlite3_close_v2(raw);
        sqlite3_close_v2(userRaw);
        db.reset();
        ZPXMPP::resetForTesting();
    }

    static sqlite3* open(const std::string& path) {
        sqlite3* d = nullptr;
        if (sqlite3_open_v2(path.c_str(), &d, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            fail("cannot open " + path);
        sqlite3_busy_timeout(d, 5000);
        exec(d, "PRAGMA journal_mode=WAL");
        exec(d, "PRAGMA synchronous=NORMAL");
        return d;
    }
    static void exec(sqlite3* d, const std::string& sql) {
        if (sqlite3_exec(d, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql + ": " + sqlite3_errmsg(d));
    }
    static sqlite3_stmt* prepare(sqlite3* d, const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v3(d, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            fail(sql + ": " + sqlite3_errmsg(d));
        return st;
    }

    std::string remarkOf(int64_t userId) const { return remarks.remarkOf(userId); }
};

World& world() {
    static World w;
    return w;
}

// Every row of a table, each value as text, by user id.
std::vector<std::string> rowsOf(sqlite3* d, const std::string& quotedTable) {
    sqlite3_stmt* st = World::prepare(d, "SELECT * FROM " + quotedTable + " ORDER BY userId");
    std::vector<std::string> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const auto* text = sqlite3_column_text(st, c);
            row += text ? reinterpret_cast<const char*>(text) : "<null>";
            row += '|';
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return rows;
}

// ------------------------------------------------------------------- storing

const std::string& quotedTable(int n) {
    static std::map<int, std::string> names;
    auto& name = names[n];
    if (name.empty()) name = *memberData::tableNameForRoom(roomIdOf(n));
    return name;
}

void storeByPage(int n) {
    QV_RoomData room;
    ZPRoomCommands::refillMembers(room, reply(n), roomIdOf(n));
    benchmark::DoNotOptimize(room.members.data());
}

// The reference's statements on its own file, the table made by the
// store's own CREATE statement.
struct RawStore {
    sqlite3_stmt* clear = nullptr;
    sqlite3_stmt* insert = nullptr;
};

RawStore& rawStore(int n) {
    static std::map<int, RawStore> stores;
    auto& s = stores[n];
    if (s.insert) return s;
    auto& w = world();
    auto rs = w.db->executeQuery("SELECT sql FROM sqlite_master WHERE type='table' AND name=?",
                                 "member_" + roomIdOf(n));
    if (!rs.next()) fail("the member table has no CREATE statement");
    World::exec(w.raw, rs.stringForColumn(0));
    s.clear = World::prepare(w.raw, "DELETE FROM " + quotedTable(n));
    s.insert = World::prepare(w.raw, bench::memberUpsertSql(quotedTable(n)));
    return s;
}

void step(sqlite3_stmt* st) {
    if (sqlite3_step(st) != SQLITE_DONE) fail(std::string("raw store: ") + sqlite3_errmsg(sqlite3_db_handle(st)));
    sqlite3_reset(st);
}

void storeByRows(int n) {
    auto& s = rawStore(n);
    auto members = bench::membersOf(reply(n));
    step(s.clear);
    for (const auto& m : members) {
        bench::bindMemberRow(s.insert, *m);
        step(s.insert);
        sqlite3_clear_bindings(s.insert);
    }
    benchmark::DoNotOptimize(members.data());
}

// True the first time a pair asks for a size: its sides are compared then.
bool firstCheck(const std::string& pair, int n) {
    static std::map<std::pair<std::string, int>, bool> checked;
    return !std::exchange(checked[{pair, n}], true);
}

void checkStore(int n) {
    if (!firstCheck("Store", n)) return;
    storeByPage(n);
    storeByRows(n);
    const auto page = rowsOf(world().userRaw, quotedTable(n));
    if (page.size() != static_cast<size_t>(n)) fail("Store: the page stored " + std::to_string(page.size()) + " rows");
    if (page != rowsOf(world().raw, quotedTable(n))) fail("Store: the two sides stored different rows");
}

void StorePage(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    world();
    checkStore(n);
    for (auto _ : state) storeByPage(n);
    state.SetItemsProcessed(state.iterations() * n);
}

void StoreRaw(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    world();
    checkStore(n);
    for (auto _ : state) storeByRows(n);
    state.SetItemsProcessed(state.iterations() * n);
}

// ------------------------------------------------------------------ the grid

struct Grid {
    std::vector<int64_t> order;
    std::vector<std::string> names;
    bool operator==(const Grid&) const = default;
};

Grid gridByPage(memberData::MemberList members) {
    QV_ZPRoomMember_QVVC::sortByRole(members);
    Grid grid;
    grid.names = QV_ZPRoomMember_QVVC::tileNames(members, kTiles, true);
    grid.order.reserve(members.size());
    for (const auto& m : members) grid.order.push_back(m->userId);
    return grid;
}

using bench::ownersName;

Grid gridByQueries(memberData::MemberList members) {
    QV_ZPRoomMember_QVVC::sortByRole(members);
    Grid grid;
    auto& w = world();
    for (size_t i = 0; i < std::min(kTiles, members.size()); ++i)
        grid.names.push_back(ownersName(*members[i], w.remarkOf(members[i]->userId)));
    grid.order.reserve(members.size());
    for (const auto& m : members) grid.order.push_back(m->userId);
    return grid;
}

// The order of the exchange sort as written: every pair compared.
std::vector<int64_t> exchangeSorted(memberData::MemberList members) {
    for (size_t i = 0; i < members.size(); ++i)
        for (size_t j = i + 1; j < members.size(); ++j)
            if (members[j]->role < members[i]->role) std::swap(members[i], members[j]);
    std::vector<int64_t> order;
    for (const auto& m : members) order.push_back(m->userId);
    return order;
}

void checkGrid(int n) {
    if (!firstCheck("PageGrid", n)) return;
    const auto& members = world().stored[n];
    const Grid page = gridByPage(members);
    if (page.names.size() != std::min(kTiles, members.size())) fail("PageGrid: the page named too few tiles");
    if (!(page == gridByQueries(members))) fail("PageGrid: the two sides sort or name differently");
    if (page.order != exchangeSorted(members)) fail("PageGrid: the page's order is not the exchange sort's");
}

template <Grid (*Run)(memberData::MemberList)>
void PageGrid(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    world();
    checkGrid(n);
    const auto& members = world().stored[n];
    for (auto _ : state) {
        // The page sorts its room's list in place: each pass starts from
        // the stored order.
        state.PauseTiming();
        memberData::MemberList copy = members;
        state.ResumeTiming();
        auto grid = Run(std::move(copy));
        benchmark::DoNotOptimize(grid.names.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// ---------------------------------------------------------------- the search

QV_RoomData& listRoom(int n) {
    static std::map<int, QV_RoomData> rooms;
    auto& room = rooms[n];
    if (!room.roomId) {
        room.roomId = roomIdOf(n);
        room.userId = kMeId;
        room.showMember = true;
        room.setMembers(world().stored[n]);
    }
    return room;
}

// The list's members as it shows them: by role, then join time.
const memberData::MemberList& listMembers(int n) {
    static std::map<int, memberData::MemberList> lists;
    auto& list = lists[n];
    if (list.empty()) list = zproommembers::visibleMembers(listRoom(n), zproommembers::storedMembers(listRoom(n)));
    return list;
}

std::string lower(const std::string& text) {
    std::string out;
    icu::UnicodeString::fromUTF8(text).toLower().toUTF8String(out);
    return out;
}

std::vector<int64_t> idsOf(const memberData::MemberList& members) {
    std::vector<int64_t> ids;
    ids.reserve(members.size());
    for (const auto& m : members) ids.push_back(m->userId);
    return ids;
}

std::vector<int64_t> searchByList(int n) {
    return idsOf(zproommembers::searchMembers(listRoom(n), listMembers(n), kSearchText));
}

std::vector<int64_t> searchByQueries(int n) {
    auto& w = world();
    const std::string wanted = lower(kSearchText);
    std::vector<int64_t> hits;
    for (const auto& m : listMembers(n))
        if (lower(ownersName(*m, w.remarkOf(m->userId))).find(wanted) != std::string::npos) hits.push_back(m->userId);
    return hits;
}

// The search the list keeps while its field holds text, made at the first
// keystroke.
const zproommembers::MemberSearch& listSearch(int n) {
    static std::map<int, zproommembers::MemberSearch> searches;
    auto at = searches.find(n);
    if (at == searches.end()) at = searches.emplace(n, zproommembers::MemberSearch(listRoom(n), listMembers(n))).first;
    return at->second;
}

std::vector<int64_t> keystrokeByList(int n) { return idsOf(listSearch(n).find(kSearchText)); }

// The same names, folded once, in a plain vector beside their ids.
struct FoldedNames {
    std::vector<std::string> names;
    std::vector<int64_t> ids;
};

const FoldedNames& foldedNames(int n) {
    static std::map<int, FoldedNames> lists;
    auto& list = lists[n];
    if (list.ids.empty()) {
        auto& w = world();
        for (const auto& m : listMembers(n)) {
            list.names.push_back(lower(ownersName(*m, w.remarkOf(m->userId))));
            list.ids.push_back(m->userId);
        }
    }
    return list;
}

std::vector<int64_t> keystrokeByScan(int n) {
    const auto& list = foldedNames(n);
    const std::string wanted = lower(kSearchText);
    std::vector<int64_t> hits;
    for (size_t i = 0; i < list.names.size(); ++i)
        if (list.names[i].find(wanted) != std::string::npos) hits.push_back(list.ids[i]);
    return hits;
}

void checkSearch(int n) {
    if (!firstCheck("Search", n)) return;
    if (listMembers(n).size() != static_cast<size_t>(n)) fail("Search: the list holds the wrong members");
    const auto hits = searchByList(n);
    if (hits.empty() || hits.size() == static_cast<size_t>(n)) fail("Search: the text should find some members");
    if (hits != searchByQueries(n)) fail("Search: the two sides find different members");
    if (keystrokeByList(n) != hits || keystrokeByScan(n) != hits) fail("Keystroke: the two sides find other members");
}

template <std::vector<int64_t> (*Run)(int)>
void Search(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    world();
    checkSearch(n);
    for (auto _ : state) {
        auto hits = Run(n);
        benchmark::DoNotOptimize(hits.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

int main(int argc, char** argv) {
    const std::pair<const char*, void (*)(benchmark::State&)> benchmarks[] = {
        {"Store/page", StorePage},
        {"Store/raw", StoreRaw},
        {"PageGrid/page", PageGrid<gridByPage>},
        {"PageGrid/raw", PageGrid<gridByQueries>},
        {"Search/list", Search<searchByList>},
        {"Search/raw", Search<searchByQueries>},
        {"Keystroke/list", Search<keystrokeByList>},
        {"Keystroke/scan", Search<keystrokeByScan>},
    };
    for (const auto& [name, function] : benchmarks) {
        auto* b = benchmark::RegisterBenchmark(name, function);
        for (const int n : kSizes) b->Arg(n);
        b->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kMillisecond);
    }
    std::vector<bench::Ratio> ratios;
    for (const char* pair : {"Store/page", "PageGrid/page", "Search/list", "Keystroke/list"}) {
        const std::string measured = pair;
        const std::string group = measured.substr(0, measured.find('/'));
        const std::string reference = group == "Keystroke" ? "/scan/" : "/raw/";
        for (const int n : kSizes)
            ratios.push_back({group + " " + std::to_string(n), measured + "/" + std::to_string(n),
                              group + reference + std::to_string(n)});
    }
    bench::RatioReporter reporter("app / a write or query per member (Keystroke: / a plain scan)", "",
                                  std::move(ratios));
    return bench::runRepeated(argc, argv, reporter);
}

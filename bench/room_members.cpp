// A room of 10,000 members through the room record and the member table,
// beside the same statements run with plain sqlite3 calls:
//   Fill       a room object with 10,000 members into a fresh member table
//              (CREATE TABLE IF NOT EXISTS, one savepoint, one upsert per
//              member);
//   Refill     the same object again over the stored rows (every upsert
//              takes its conflict path and refreshes the row);
//   List       every member in table order, read into member records;
//   ListByRole every member ordered by role, then createTime.
// Both sides turn the JSON members into memberData records the same way
// (memberData::QV_getDataFromDict) and read rows into memberData records,
// so the ratios show what the store layer and the record classes add to
// the statements themselves. Both connections use the same settings (WAL,
// synchronous=NORMAL); the layer side is the per-user database that
// ZPXMPP holds, in a temporary app home.
//
// Each benchmark runs 10 interleaved repetitions by default; at the end the
// program prints each layer benchmark's CPU time over its raw counterpart.

#include "BenchRatios.h"
#include "Database.h"
#include "QV_RoomData.h"
#include "QV_ZPUserObject.h"
#include "RawMemberRows.h"
#include "TestPaths.h"
#include "ZPXMPP.h"
#include "memberData.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr int kMembers = 10000;
constexpr const char* kRoomId = "65a1f0c2e4b0a1b2c3d4e5f6";
constexpr const char* kUser = "100200";

const std::string& quotedTable() {
    static const std::string name = *memberData::tableNameForRoom(kRoomId);
    return name;
}

const std::string& createSql() {
    static const std::string sql =
        "CREATE TABLE IF NOT EXISTS " + quotedTable() +
        " (userId INTEGER PRIMARY KEY NOT NULL UNIQUE, roomId VARCHAR, userName VARCHAR, cardName VARCHAR, "
        "role INTEGER, createTime VARCHAR, remarkName VARCHAR, vip INTEGER, active INTEGER, offlineTime INTEGER, "
        "onLineState INTEGER, isAddFirend INTEGER)";
    return sql;
}

const std::string& upsertSql() {
    static const std::string sql = bench::memberUpsertSql(quotedTable());
    return sql;
}

const std::string& listSql() {
    static const std::string sql = "SELECT * FROM " + quotedTable();
    return sql;
}

const std::string& listByRoleSql() {
    static const std::string sql = "SELECT * FROM " + quotedTable() + " ORDER BY role, createTime";
    return sql;
}

// A room object as the room endpoints send it, with its member list.
const nlohmann::json& roomObject() {
    static const nlohmann::json room = [] {
        nlohmann::json members = nlohmann::json::array();
        for (int i = 0; i < kMembers; ++i) {
            const int role = i == 0 ? 1 : i < 10 ? 2 : i % 97 == 0 ? 5 : i % 89 == 0 ? 4 : 3;
            members.push_back(bench::memberObject(
                i, 10000000 + (i * 7919) % kMembers, role,
                i % 3 == 0 ? nlohmann::json("remark " + std::to_string(i)) : nlohmann::json()));
        }
        return nlohmann::json{{"id", kRoomId}, {"jid", "a1b2c3d4"},           {"name", "Big room"},
                              {"desc", "10,000 members"}, {"notice", {{"text", "Welcome"}}}, {"userId", 10000000},
                              {"maxUserSize", 10000}, {"longitude", 113.9}, {"latitude", 22.54},
                              {"chatRecordTimeOut", 7}, {"members", members}};
    }();
    return room;
}

// The app home of the run: ZPCHAT_HOME points into a temporary folder
// ($TMPDIR when set, else /dev/shm when there is one: the CPU cost is what
// is compared, and disk writes would only add noise to both).
class BenchHome {
public:
    BenchHome() {
        ::setenv("ZPCHAT_HOME", folder_.path().c_str(), 1);
        QV_ZPUserObject::sharedUserInstance()->userId = kUser;
    }
    ~BenchHome() { ZPXMPP::resetForTesting(); }
    std::string rawFile() const { return folder_.pathOf("raw.sqlite"); }

private:
    zpchat::testing::ScratchFolder folder_{"zpchat-bench-rooms", zpchat::testing::TemporaryRoot::MemoryUnlessTmpdir};
};

BenchHome& home() {
    static BenchHome h;
    return h;
}

std::shared_ptr<platform::Database> layerDb() {
    home();
    auto db = ZPXMPP::sharedInstance().openUserDb(kUser);
    if (!db) std::abort();
    return db;
}

// ---------------------------------------------------------------- raw sqlite3

void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::abort();
    }
}

void exec(sqlite3* db, const std::string& sql) { check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, sql.c_str()); }

sqlite3* rawDb() {
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        check(sqlite3_open_v2(home().rawFile().c_str(), &d, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                              nullptr),
              d, "open");
        sqlite3_busy_timeout(d, 5000);
        exec(d, "PRAGMA journal_mode=WAL");
        exec(d, "PRAGMA synchronous=NORMAL");
        return d;
    }();
    return db;
}

sqlite3_stmt* rawStatement(std::string_view sql) {
    // Prepared once per SQL text, as the layer's statement cache does.
    static std::map<std::string, sqlite3_stmt*, std::less<>> statements;
    auto it = statements.find(sql);
    if (it != statements.end()) return it->second;
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v3(rawDb(), sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &st,
                             nullptr),
          rawDb(), "prepare");
    statements.emplace(std::string(sql), st);
    return st;
}

std::optional<std::string> rawColumnText(sqlite3_stmt* st, int i) {
    const unsigned char* text = sqlite3_column_text(st, i);
    if (!text) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
}

// The room fill of QV_RoomData, with the statements run by hand.
void rawFill(const nlohmann::json& room) {
    sqlite3* db = rawDb();
    auto members = bench::membersOf(room);
    check(sqlite3_step(rawStatement(createSql())), db, "create");
    sqlite3_reset(rawStatement(createSql()));
    exec(db, "SAVEPOINT member_fill");
    sqlite3_stmt* st = rawStatement(upsertSql());
    for (const auto& m : members) {
        bench::bindMemberRow(st, *m);
        check(sqlite3_step(st), db, "upsert");
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
    exec(db, "RELEASE member_fill");
    benchmark::DoNotOptimize(members.data());
}

std::vector<std::shared_ptr<memberData>> rawList(const std::string& sql) {
    sqlite3* db = rawDb();
    check(sqlite3_step(rawStatement(createSql())), db, "create");
    sqlite3_reset(rawStatement(createSql()));
    sqlite3_stmt* st = rawStatement(sql);
    std::vector<std::shared_ptr<memberData>> list;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto m = std::make_shared<memberData>();
        m->userId = sqlite3_column_int64(st, 0);
        m->roomId = rawColumnText(st, 1);
        m->userNickName = rawColumnText(st, 2);
        m->cardName = rawColumnText(st, 3);
        m->role = sqlite3_column_int(st, 4);
        m->createTime = static_cast<double>(sqlite3_column_int64(st, 5));
        m->lordRemarkName = rawColumnText(st, 6);
        m->active = static_cast<double>(sqlite3_column_int64(st, 8));
        m->offlineTime = sqlite3_column_int64(st, 9);
        m->onLineState = sqlite3_column_int64(st, 10);
        m->isAddFirend = sqlite3_column_int64(st, 11);
        list.push_back(std::move(m));
    }
    check(rc, db, "list");
    sqlite3_reset(st);
    return list;
}

void rawDropTable() { exec(rawDb(), "DROP TABLE IF EXISTS " + quotedTable()); }

// ----------------------------------------------------------------- the layer

void layerDropTable() {
    if (!layerDb()->executeUpdate("DROP TABLE IF EXISTS " + quotedTable())) std::abort();
}

void layerFill(const nlohmann::json& room) {
    QV_RoomData record;
    record.QV_getDataFromDict(room);
    benchmark::DoNotOptimize(record.members.data());
}

// -------------------------------------------------------------- benchmarks

void expectMembers(benchmark::State& state, std::size_t count) {
    if (count != static_cast<std::size_t>(kMembers)) state.SkipWithError("wrong member count");
}

int64_t rowCountRaw() {
    sqlite3_stmt* st = rawStatement("SELECT count(*) FROM " + quotedTable());
    const int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_reset(st);
    return n;
}

int64_t rowCountLayer() {
    auto rs = layerDb()->executeQuery("SELECT count(*) FROM " + quotedTable());
    return rs.next() ? rs.int64ForColumn(0) : -1;
}

void FillRaw(benchmark::State& state) {
    const auto& room = roomObject();
    for (auto _ : state) {
        state.PauseTiming();
        rawDropTable();
        state.ResumeTiming();
        rawFill(room);
    }
    if (rowCountRaw() != kMembers) state.SkipWithError("wrong row count");
    state.SetItemsProcessed(state.iterations() * kMembers);
}

void FillLayer(benchmark::State& state) {
    const auto& room = roomObject();
    for (auto _ : state) {
        state.PauseTiming();
        layerDropTable();
        state.ResumeTiming();
        layerFill(room);
    }
    if (rowCountLayer() != kMembers) state.SkipWithError("wrong row count");
    state.SetItemsProcessed(state.iterations() * kMembers);
}

void RefillRaw(benchmark::State& state) {
    const auto& room = roomObject();
    rawFill(room);
    for (auto _ : state) rawFill(room);
    if (rowCountRaw() != kMembers) state.SkipWithError("wrong row count");
    state.SetItemsProcessed(state.iterations() * kMembers);
}

void RefillLayer(benchmark::State& state) {
    const auto& room = roomObject();
    layerFill(room);
    for (auto _ : state) layerFill(room);
    if (rowCountLayer() != kMembers) state.SkipWithError("wrong row count");
    state.SetItemsProcessed(state.iterations() * kMembers);
}

template <bool ByRole>
void ListRaw(benchmark::State& state) {
    rawFill(roomObject());
    for (auto _ : state) {
        auto list = rawList(ByRole ? listByRoleSql() : listSql());
        expectMembers(state, list.size());
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}

template <bool ByRole>
void ListLayer(benchmark::State& state) {
    layerFill(roomObject());
    for (auto _ : state) {
        auto list = ByRole ? memberData::fetchAllMembersSortByName(kRoomId, false) : memberData::fetchAllMembers(kRoomId);
        expectMembers(state, list ? list->size() : 0);
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}


} // namespace

int main(int argc, char** argv) {
    const std::pair<const char*, void (*)(benchmark::State&)> benchmarks[] = {
        {"Fill/raw", FillRaw},
        {"Fill/layer", FillLayer},
        {"Refill/raw", RefillRaw},
        {"Refill/layer", RefillLayer},
        {"List/raw", ListRaw<false>},
        {"List/layer", ListLayer<false>},
        {"ListByRole/raw", ListRaw<true>},
        {"ListByRole/layer", ListLayer<true>},
    };
    for (const auto& [name, function] : benchmarks)
        benchmark::RegisterBenchmark(name, function)->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kMillisecond);

    bench::RatioReporter reporter("layer / raw sqlite3", "raw");
    return bench::runRepeated(argc, argv, reporter);
}

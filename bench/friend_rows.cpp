// Listing the friend table: 10,000 contact rows read through the row record
// (QV_ZPUserObject::QV_fetchAllFriendsOrNotFromLocal, which ensures the
// table, runs the query and reads every row into a new record by column
// place), beside the same statement stepped with plain sqlite3 calls that
// read every column by index into a plain struct (RawFriendRows.h).
//
// Both read the same file with the same connection settings (WAL,
// synchronous=NORMAL, a page cache that holds the whole table). Each
// benchmark runs 10 interleaved repetitions by default; at the end the
// program prints the record's CPU time over the raw one.

#include "BenchRatios.h"
#include "RawFriendRows.h"
#include "Database.h"
#include "QV_ZPUserObject.h"
#include "TestPaths.h"
#include "ZPXMPP.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kRows = 10000;
constexpr const char* kUser = "10050";
constexpr std::string_view kCacheSize = "PRAGMA cache_size=-32768";
// The statement of QV_fetchAllFriendsOrNotFromLocal.
constexpr std::string_view kList = "SELECT * FROM friend WHERE (status=-1 OR status=1 OR status=2) AND companyId=0 "
                                   "AND roomFlag=0 ORDER BY status DESC, timeCreate DESC";

// A temporary app home for the run ($TMPDIR, else /dev/shm when there is
// one: the CPU cost is compared, not the disk).
class BenchHome {
public:
    BenchHome() { ::setenv("ZPCHAT_HOME", folder_.path().c_str(), 1); }
    std::string databasePath() const { return folder_.path() + "/Documents/" + kUser + ".db"; }

private:
    zpchat::testing::ScratchFolder folder_{"zpchat-friends", zpchat::testing::TemporaryRoot::MemoryUnlessTmpdir};
};

BenchHome& home() {
    static BenchHome h;
    return h;
}

// The signed-in user's database, filled once with contacts through the
// record's own insert.
std::shared_ptr<platform::Database> filledDatabase() {
    static std::shared_ptr<platform::Database> db = [] {
        home();
        QV_ZPUserObject::sharedUserInstance()->userId = kUser;
        auto opened = ZPXMPP::sharedInstance().openUserDb(kUser);
        if (!opened || !opened->executeStatements(kCacheSize)) std::abort();
        const char* previews[] = {"好的，明天见", "Meeting moved to 3pm 👍", "[image]", "哈哈哈😂", "ok"};
        auto tx = opened->beginTransaction();
        for (int i = 0; i < kRows; ++i) {
            auto row = std::make_shared<QV_ZPUserObject>();
            row->userId = std::to_string(100000 + i);
            row->userNickname = "用户 " + std::to_string(i);
            if (i % 3 == 0) row->remarkName = "Remark " + std::to_string(i);
            row->userDescription = "signature " + std::to_string(i % 97);
            row->userHead = "http://img.local/avatar/" + std::to_string(i) + ".jpg";
            row->status = i % 10 == 0 ? -1 : (i % 7 == 0 ? 1 : 2);
            row->userType = 0;
            row->role = nlohmann::json::array({1});
            row->content = std::string(previews[i % 5]) + " #" + std::to_string(i);
            row->type = 1 + i % 10;
            row->msgsNew = i % 4;
            row->timeCreate = 1600000000.0 + (i * 7919) % kRows;
            row->timeSend = 1700000000.0 + i + 0.25;
            row->chatRecordTimeOut = "0";
            if (!row->insert()) std::abort();
        }
        if (!tx.commit()) std::abort();
        return opened;
    }();
    return db;
}

// ----------------------------------------------------------------- benchmarks

void ListRaw(benchmark::State& state) {
    sqlite3* db = bench::rawOpen(home().databasePath(), kCacheSize);
    sqlite3_stmt* st = bench::rawPrepare(db, kList);
    std::vector<bench::RawFriendRow> rows;
    for (auto _ : state) {
        rows.clear();
        bench::rawReadFriendRows(db, st, rows);
        if (rows.size() != kRows) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows.data());
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void ListRecord(benchmark::State& state) {
    auto me = QV_ZPUserObject::sharedUserInstance();
    for (auto _ : state) {
        auto rows = me->QV_fetchAllFriendsOrNotFromLocal();
        if (!rows || rows->size() != kRows) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}


} // namespace

int main(int argc, char** argv) {
    // The rows are written before any benchmark runs, so that a profile of
    // one benchmark function holds its reads only.
    filledDatabase();
    benchmark::RegisterBenchmark("List/raw", ListRaw)->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("List/record", ListRecord)
        ->ComputeStatistics("min", bench::minimum)
        ->Unit(benchmark::kMillisecond);

    bench::RatioReporter reporter("record / raw sqlite3", "", {{"List", "List/record", "List/raw"}});
    return bench::runRepeated(argc, argv, reporter);
}

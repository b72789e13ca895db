// Listing the friend table: 10,000 contact rows read through the row record
// (QV_ZPUserObject::QV_fetchAllFriendsOrNotFromLocal, which ensures the
// table, runs the query and reads every row into a new record by column
// name), beside the same statement stepped with plain sqlite3 calls that
// read every column by index into a plain struct.
//
// Both read the same file with the same connection settings (WAL,
// synchronous=NORMAL, a page cache that holds the whole table). Each
// benchmark runs 10 interleaved repetitions by default; at the end the
// program prints the record's CPU time over the raw one.

#include "BenchRatios.h"
#include "Database.h"
#include "QV_ZPUserObject.h"
#include "TestPaths.h"
#include "ZPXMPP.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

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

// ---------------------------------------------------------------- raw sqlite3

struct RawRow {
    std::string userId, userNickname, remarkName, describe, role, createUserId, userDescription, userHead;
    std::int64_t roomFlag = 0, category = 0;
    std::string content;
    std::int64_t type = 0;
    std::optional<double> timeSend, downloadTime, timeCreate;
    std::int64_t newMsgs = 0, status = 0, userType = 0, companyId = 0, isMySend = 0;
    std::string roomId;
    std::int64_t showRead = 0, showMember = 0, allowSendCard = 0, allowInviteFriend = 0, allowUploadFile = 0,
                 allowConference = 0, allowSpeakCourse = 0;
    std::string lastInput;
    std::optional<double> topTime;
    std::int64_t groupStatus = 0, isOnLine = 0, isOpenReadDel = 0, isGroupSignIn = 0, isSendRecipt = 0, isDevice = 0;
    std::string chatRecordTimeOut;
    std::int64_t offlineNoPushMsg = 0, isAtMe = 0;
    std::string talkTime;
    std::optional<double> joinTime, clearChatTime;
};

void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::abort();
    }
}

sqlite3* rawOpen(const std::string& path) {
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), db, "open");
    sqlite3_busy_timeout(db, 5000);
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), db, "wal");
    check(sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr), db, "synchronous");
    check(sqlite3_exec(db, std::string(kCacheSize).c_str(), nullptr, nullptr, nullptr), db, "cache_size");
    return db;
}

std::string text(sqlite3_stmt* st, int i) {
    const unsigned char* t = sqlite3_column_text(st, i);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(st, i)))
             : std::string();
}
std::optional<double> date(sqlite3_stmt* st, int i) {
    if (sqlite3_column_type(st, i) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_double(st, i);
}
std::int64_t integer(sqlite3_stmt* st, int i) { return sqlite3_column_int64(st, i); }

void rawRead(sqlite3_stmt* st, RawRow& r) {
    int i = 0;
    r.userId = text(st, i++);
    r.userNickname = text(st, i++);
    r.remarkName = text(st, i++);
    r.describe = text(st, i++);
    r.role = text(st, i++);
    r.createUserId = text(st, i++);
    r.userDescription = text(st, i++);
    r.userHead = text(st, i++);
    r.roomFlag = integer(st, i++);
    r.category = integer(st, i++);
    r.content = text(st, i++);
    r.type = integer(st, i++);
    r.timeSend = date(st, i++);
    r.downloadTime = date(st, i++);
    r.timeCreate = date(st, i++);
    r.newMsgs = integer(st, i++);
    r.status = integer(st, i++);
    r.userType = integer(st, i++);
    r.companyId = integer(st, i++);
    r.isMySend = integer(st, i++);
    r.roomId = text(st, i++);
    r.showRead = integer(st, i++);
    r.showMember = integer(st, i++);
    r.allowSendCard = integer(st, i++);
    r.allowInviteFriend = integer(st, i++);
    r.allowUploadFile = integer(st, i++);
    r.allowConference = integer(st, i++);
    r.allowSpeakCourse = integer(st, i++);
    r.lastInput = text(st, i++);
    r.topTime = date(st, i++);
    r.groupStatus = integer(st, i++);
    r.isOnLine = integer(st, i++);
    r.isOpenReadDel = integer(st, i++);
    r.isGroupSignIn = integer(st, i++);
    r.isSendRecipt = integer(st, i++);
    r.isDevice = integer(st, i++);
    r.chatRecordTimeOut = text(st, i++);
    r.offlineNoPushMsg = integer(st, i++);
    r.isAtMe = integer(st, i++);
    r.talkTime = text(st, i++);
    r.joinTime = date(st, i++);
    r.clearChatTime = date(st, i++);
}

// ----------------------------------------------------------------- benchmarks

void ListRaw(benchmark::State& state) {
    filledDatabase();
    sqlite3* db = rawOpen(home().databasePath());
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v3(db, kList.data(), static_cast<int>(kList.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr),
          db, "prepare");
    std::vector<RawRow> rows;
    for (auto _ : state) {
        rows.clear();
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) rawRead(st, rows.emplace_back());
        check(rc, db, "step");
        sqlite3_reset(st);
        if (rows.size() != kRows) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows.data());
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void ListRecord(benchmark::State& state) {
    filledDatabase();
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

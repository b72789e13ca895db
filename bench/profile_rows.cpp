// Applying profile replies to the friend table: 1,000 "user/get" replies
// (the data dictionary as the server sends it) applied to a table of
// 10,000 contact rows the way the profile page does, through the row
// record: QV_getDataFromDict into a record, then its column updates of the
// nickname (QV_updateUserNickname), the relation (QV_updateStatus) and the
// description (updateDescribe), each one statement. Beside it the same
// three columns written with plain sqlite3 prepared statements, the values
// read straight from the same dictionaries.
//
// Both write the same file with the same connection settings (WAL,
// synchronous=NORMAL, a page cache that holds the whole table), one
// statement per transaction as the record does. Each benchmark runs 10
// interleaved repetitions by default; at the end the program prints the
// record's CPU time over the raw one.

#include "BenchRatios.h"
#include "RawFriendRows.h"
#include "Database.h"
#include "QV_ZPUserObject.h"
#include "TestPaths.h"
#include "ZPXMPP.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kRows = 10000;
constexpr int kReplies = 1000;
constexpr const char* kUser = "10051";
constexpr std::string_view kCacheSize = "PRAGMA cache_size=-32768";

class ProfileBenchHome {
public:
    ProfileBenchHome() { ::setenv("ZPCHAT_HOME", folder_.path().c_str(), 1); }
    std::string databasePath() const { return folder_.path() + "/Documents/" + kUser + ".db"; }

private:
    zpchat::testing::ScratchFolder folder_{"zpchat-profiles", zpchat::testing::TemporaryRoot::MemoryUnlessTmpdir};
};

ProfileBenchHome& home() {
    static ProfileBenchHome h;
    return h;
}

// The table, filled once through the record's own insert.
void fillTable() {
    home();
    QV_ZPUserObject::sharedUserInstance()->userId = kUser;
    auto db = ZPXMPP::sharedInstance().openUserDb(kUser);
    if (!db || !db->executeStatements(kCacheSize)) std::abort();
    auto tx = db->beginTransaction();
    for (int i = 0; i < kRows; ++i) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = std::to_string(100000 + i);
        row->userNickname = "用户 " + std::to_string(i);
        row->describe = "signature " + std::to_string(i % 97);
        row->status = 2;
        row->userType = 0;
        row->content = "last message #" + std::to_string(i);
        row->type = 1;
        row->timeSend = 1700000000.0 + i;
        if (!row->insert()) std::abort();
    }
    if (!tx.commit()) std::abort();
}

// The replies: every tenth row of the table, with a new nickname, a
// relation and a description.
const std::vector<nlohmann::json>& replies() {
    static const std::vector<nlohmann::json> list = [] {
        std::vector<nlohmann::json> out;
        for (int i = 0; i < kReplies; ++i) {
            const int row = i * (kRows / kReplies);
            out.push_back({{"userId", 100000 + row},
                           {"nickname", "新名字 " + std::to_string(row)},
                           {"description", "new signature " + std::to_string(i)},
                           {"sex", i % 2},
                           {"birthday", 631152000 + i},
                           {"telephone", "86139" + std::to_string(10000000 + row)},
                           {"areaCode", "86"},
                           {"friends", {{"status", i % 5 == 0 ? 1 : 2}, {"isBeenBlack", 0}, {"blacklist", false}}}});
        }
        return out;
    }();
    return list;
}

int relationOf(const nlohmann::json& reply) {
    const auto& friends = reply.at("friends");
    if (friends.value("isBeenBlack", 0) == 1) return -2;
    if (friends.value("blacklist", false)) return -1;
    return friends.value("status", 0);
}

// ----------------------------------------------------------------- benchmarks

void ApplyRaw(benchmark::State& state) {
    sqlite3* db = bench::rawOpen(home().databasePath(), kCacheSize);
    sqlite3_stmt* name = bench::rawPrepare(db, "UPDATE friend SET userNickname=? WHERE userId=?");
    sqlite3_stmt* status = bench::rawPrepare(db, "UPDATE friend SET status=? WHERE userId=?");
    sqlite3_stmt* describe = bench::rawPrepare(db, "UPDATE friend SET describe=? WHERE userId=?");
    const auto step = [&](sqlite3_stmt* st) {
        bench::rawCheck(sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR, db, "update");
        sqlite3_reset(st);
    };
    for (auto _ : state) {
        for (const auto& reply : replies()) {
            const std::string id = std::to_string(reply.at("userId").get<int64_t>());
            const std::string nickname = reply.at("nickname").get<std::string>();
            const std::string text = reply.at("description").get<std::string>();
            sqlite3_bind_text(name, 1, nickname.c_str(), static_cast<int>(nickname.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(name, 2, id.c_str(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
            step(name);
            sqlite3_bind_int(status, 1, relationOf(reply));
            sqlite3_bind_text(status, 2, id.c_str(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
            step(status);
            sqlite3_bind_text(describe, 1, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(describe, 2, id.c_str(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
            step(describe);
        }
    }
    sqlite3_finalize(name);
    sqlite3_finalize(status);
    sqlite3_finalize(describe);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kReplies);
}

void ApplyRecord(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& reply : replies()) {
            QV_ZPUserObject row;
            row.QV_getDataFromDict(reply);
            if (!row.QV_updateUserNickname() || !row.QV_updateStatus() || !row.updateDescribe())
                state.SkipWithError("an update did not run");
        }
    }
    state.SetItemsProcessed(state.iterations() * kReplies);
}

} // namespace

int main(int argc, char** argv) {
    fillTable();
    replies();
    benchmark::RegisterBenchmark("Apply/raw", ApplyRaw)
        ->ComputeStatistics("min", bench::minimum)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Apply/record", ApplyRecord)
        ->ComputeStatistics("min", bench::minimum)
        ->Unit(benchmark::kMillisecond);
    bench::RatioReporter reporter("record / raw sqlite3", "", {{"Apply", "Apply/record", "Apply/raw"}});
    return bench::runRepeated(argc, argv, reporter);
}

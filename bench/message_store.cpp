// The message store on conversations of 1,000, 10,000 and 100,000 rows:
// insert() of one more message (the table ensured, the repeat test, the
// row written with its indexes), and paging the largest conversation with
// fetchMessageListWithUser at several offsets (20 records a page, each with
// its bubble height).
//
// Each inserted message is deleted again outside the timed region, so every
// conversation keeps its size. The files live in a temporary app home
// ($TMPDIR, else /dev/shm when there is one: CPU cost is compared, not the
// disk). Each benchmark runs 10 interleaved repetitions by default; at the
// end the program prints the insert cost at 100,000 rows over that at 1,000.

#include "BenchRatios.h"
#include "Database.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "TestPaths.h"
#include "UserDefaults.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kUser = "10050";
constexpr double kStart = 1700000000.0;
constexpr int kPage = 20;

class BenchHome {
public:
    BenchHome() { ::setenv("ZPCHAT_HOME", folder_.path().c_str(), 1); }

private:
    zpchat::testing::ScratchFolder folder_{"zpchat-messages", zpchat::testing::TemporaryRoot::MemoryUnlessTmpdir};
};

BenchHome& home() {
    static BenchHome h;
    return h;
}

std::string peerOf(std::int64_t rows) { return "3" + std::to_string(rows); }

const char* const kTexts[] = {"好的，明天见", "Meeting moved to 3pm 👍", "哈哈哈😂", "ok",
                              "Could you send me the file from yesterday's call? Thanks a lot."};

std::shared_ptr<QV_ZPMessageObject> message(const std::string& peer, std::int64_t i, const std::string& id) {
    auto m = std::make_shared<QV_ZPMessageObject>();
    const bool mine = i % 3 == 0;
    m->fromUserId = mine ? kUser : peer;
    m->toUserId = mine ? peer : kUser;
    m->fromUserName = mine ? "Me" : "Ann";
    m->messageId = id;
    m->type = QV_ZPMessageObject::kTypeText;
    m->content = std::string(kTexts[i % 5]) + " #" + std::to_string(i);
    m->timeSend = kStart + static_cast<double>(i);
    m->isTimeSendCorrected = true;
    return m;
}

// The signed-in user's database with the three conversations, filled once
// through the store's own insert.
std::shared_ptr<platform::Database> filledDatabase() {
    static std::shared_ptr<platform::Database> db = [] {
        home();
        platform::UserDefaults::standard().set("myUserId", kUser);
        ZPServer::sharedServer();
        QV_ZPUserObject::sharedUserInstance()->userId = kUser;
        auto opened = ZPXMPP::sharedInstance().openUserDb(kUser);
        if (!opened || !opened->executeStatements("PRAGMA cache_size=-65536")) std::abort();
        for (const std::int64_t rows : {1000, 10000, 100000}) {
            const std::string peer = peerOf(rows);
            auto tx = opened->beginTransaction();
            for (std::int64_t i = 0; i < rows; ++i)
                if (!message(peer, i, peer + "-" + std::to_string(i))->insert()) std::abort();
            if (!tx.commit()) std::abort();
        }
        return opened;
    }();
    return db;
}

void Insert(benchmark::State& state) {
    auto db = filledDatabase();
    const std::int64_t rows = state.range(0);
    const std::string peer = peerOf(rows);
    const std::string table = platform::Database::quoteIdentifier("msg_" + peer);
    std::int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string id = "bench-" + std::to_string(n);
        auto m = message(peer, rows + n++, id);
        state.ResumeTiming();
        if (!m->insert()) state.SkipWithError("insert refused");
        state.PauseTiming();
        if (!db->executeUpdate("DELETE FROM " + table + " WHERE messageId=?", id)) state.SkipWithError("delete");
        state.ResumeTiming();
    }
}

void Page(benchmark::State& state) {
    filledDatabase();
    const std::int64_t offset = state.range(0);
    const std::string peer = peerOf(100000);
    auto store = QV_ZPMessageObject::sharedInstance();
    for (auto _ : state) {
        auto page = store->fetchMessageListWithUser(peer, offset, kPage, 0);
        if (!page || page->size() != kPage) state.SkipWithError("wrong page size");
        benchmark::DoNotOptimize(page);
    }
    state.SetItemsProcessed(state.iterations() * kPage);
}


} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("Insert", Insert)
        ->Arg(1000)
        ->Arg(10000)
        ->Arg(100000)
        ->ComputeStatistics("min", bench::minimum)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Page", Page)
        ->Arg(0)
        ->Arg(1000)
        ->Arg(10000)
        ->Arg(50000)
        ->Arg(99980)
        ->ComputeStatistics("min", bench::minimum)
        ->Unit(benchmark::kMicrosecond);

    bench::RatioReporter reporter("insert at 100,000 rows / at 1,000", "", {{"insert()", "Insert/100000", "Insert/1000"}});
    return bench::runRepeated(argc, argv, reporter);
}

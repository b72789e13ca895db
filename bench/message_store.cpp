// The message store on conversations of 1,000, 10,000 and 100,000 rows:
// insert() of one more message (the table ensured, the repeat test, the
// row written with its indexes), and pages of 20 records (each with its
// bubble height) of the largest conversation: by key as the chat pages
// (fetchMessagePageWithUser after the last row of the page before), and
// by offset (fetchMessageListWithUser) as callers of that form still may.
//
// Each inserted message is deleted again outside the timed region, so every
// conversation keeps its size. The files live in a temporary app home
// ($TMPDIR, else /dev/shm when there is one: CPU cost is compared, not the
// disk). Each benchmark runs 10 interleaved repetitions by default; at the
// end the program prints the insert cost at 100,000 rows over that at
// 1,000, and the page 99,980 rows deep over the first page, by key and by
// offset.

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
#include <optional>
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

void Insert(benchmark::State& state, std::int64_t rows) {
    auto db = filledDatabase();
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

// The page of 20 after the first `offset` rows of the largest conversation.
void Page(benchmark::State& state, std::int64_t offset) {
    filledDatabase();
    const std::string peer = peerOf(100000);
    auto store = QV_ZPMessageObject::sharedInstance();
    for (auto _ : state) {
        auto page = store->fetchMessageListWithUser(peer, offset, kPage, 0);
        if (!page || page->size() != kPage) state.SkipWithError("wrong page size");
        benchmark::DoNotOptimize(page);
    }
    state.SetItemsProcessed(state.iterations() * kPage);
}

// The same page by key: after the oldest row of the page before it (read
// once, not timed); the newest page without a key.
void KeyPage(benchmark::State& state, std::int64_t offset) {
    filledDatabase();
    const std::string peer = peerOf(100000);
    auto store = QV_ZPMessageObject::sharedInstance();
    std::optional<QV_ZPMessageObject::PageKey> after;
    if (offset > 0) {
        const auto before = store->fetchMessageListWithUser(peer, offset - 1, 1, 0);
        if (before) after = QV_ZPMessageObject::PageKey::of(*before->front());
        if (!after) {
            state.SkipWithError("no key for the page");
            return;
        }
    }
    for (auto _ : state) {
        auto page = store->fetchMessagePageWithUser(peer, after, kPage, 0);
        if (!page || page->size() != kPage) state.SkipWithError("wrong page size");
        benchmark::DoNotOptimize(page);
    }
    state.SetItemsProcessed(state.iterations() * kPage);
}

} // namespace

int main(int argc, char** argv) {
    // Each benchmark under a name of its own ("Insert/1000"), as the ratios
    // name them.
    const auto add = [](const std::string& name, void (*run)(benchmark::State&, std::int64_t), std::int64_t arg) {
        benchmark::RegisterBenchmark(name.c_str(), run, arg)
            ->ComputeStatistics("min", bench::minimum)
            ->Unit(benchmark::kMicrosecond);
    };
    for (const std::int64_t rows : {1000, 10000, 100000}) add("Insert/" + std::to_string(rows), Insert, rows);
    for (const std::int64_t offset : {0, 1000, 10000, 50000, 99980}) {
        add("KeyPage/" + std::to_string(offset), KeyPage, offset);
        add("Page/" + std::to_string(offset), Page, offset);
    }

    bench::RatioReporter reporter("message store", "",
                                  {{"insert at 100,000 rows / at 1,000", "Insert/100000", "Insert/1000"},
                                   {"page of 20 at offset 99,980 / page at offset 0", "KeyPage/99980", "KeyPage/0"},
                                   {"by offset: at 99,980 / at 0", "Page/99980", "Page/0"}});
    return bench::runRepeated(argc, argv, reporter);
}

// Opening the payment notices with 1,000, 10,000 and 50,000 notices stored
// from the payment account "1100", beside the bare store query on the same
// file: the list reads its newest page by the conversation's time index and
// lays out only those cards, so opening costs the same however long the
// history is.
//
// Each size is its own signed-in user's store (one database file each),
// filled once with a mix of every notice kind (returned transfers, code
// payments and receipts, top-ups; JSON bodies as the server sends them).
//
// - NoticeList/<n>: the notice screen made as its openers make it (init:
//   the newest page read, each notice's record and row height taken once),
//   pushed and shown (the window's next frame, drawn as the desktop window
//   draws it). Closing it again is not timed.
// - BareQuery/<n>: the same page read with plain sqlite3 on a connection of
//   its own to the same file (the store's SELECT, every column of every
//   row).
//
// The printed ratios are NoticeList over BareQuery per size; the list's
// absolute time per size shows whether it grows with the history.
// Repetitions run in order (not interleaved), so that the store is switched
// only between sizes.
//
// No server is started; the run loop runs on the manual clock. The stores
// live in a temporary app home ($TMPDIR, else /dev/shm when there is one).

#include "BenchRatios.h"
#include "RawMessagePage.h"
#include "ScreenBenchWorld.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPTransferNotice_QVVC.h"
#include "ZPChatCellTable.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kFirstUser = "10070";
constexpr int64_t kSizes[] = {1000, 10000, 50000};

// The store's user for a size.
std::string noticeBenchUser(int64_t size) { return "1007" + std::to_string(size == 1000 ? 0 : size == 10000 ? 1 : 2); }

// The notice body of row `i`, of message type `type`.
std::string noticeBenchBody(int type, int64_t i, const std::string& me) {
    nlohmann::json body;
    if (type == QV_ZPMessageObject::kTypeTransferRefunded) {
        body = {{"userId", me}, {"toUserId", 20000 + i % 97}, {"userName", "Friend"}, {"reamrk", "rent"},
                {"money", (i % 5000) / 100.0 + 1}, {"status", -1}, {"createTime", 1700000000 + i},
                {"outTime", 1700086400 + i}};
    } else if (type == QV_ZPMessageObject::kTypeRechargeNotice || type == QV_ZPMessageObject::kTypeWebPayNotice) {
        body = {{"amount", std::to_string(i % 300) + ".50"},
                {"statusMsg", i % 3 ? "银行转账已到账" : "银行转账已到账，请在钱包中查看余额，如有疑问请联系客服。"},
                {"title", "充值"}, {"payStatus", i % 3}, {"drawee", "Me"}};
    } else {
        body = {{"userId", i % 2 ? me : std::to_string(20000 + i % 97)}, {"userName", "Payer"},
                {"toUserId", i % 2 ? std::to_string(20000 + i % 97) : me}, {"toUserName", "Payee"},
                {"money", (i % 10000) / 100.0}, {"type", 1 + i % 2}, {"createTime", 1700000000 + i}};
    }
    return body.dump();
}

struct NoticeBenchWorld : ScreenBenchWorld {
    std::map<int64_t, std::string> files;
    int64_t current = 0;

    NoticeBenchWorld() : ScreenBenchWorld("zpchat-payment-notices", kFirstUser) {
        static const int kTypes[] = {89, 90, 91, 92, 93, 98, 99};
        for (const int64_t size : kSizes) {
            use(size);
            const std::string me = noticeBenchUser(size);
            const double first = clock->wallNow() - static_cast<double>(size) - 100;
            auto tx = db->beginTransaction();
            for (int64_t i = 0; i < size; ++i) {
                auto m = std::make_shared<QV_ZPMessageObject>();
                const int type = kTypes[i % 7];
                m->messageId = "n" + std::to_string(i);
                m->type = type;
                m->content = noticeBenchBody(type, i, me);
                m->fromUserId = QV_ZPTransferNotice_QVVC::kPaymentUserId;
                m->toUserId = me;
                m->isRead = 1;
                m->timeSend = first + static_cast<double>(i);
                m->isTimeSendCorrected = true;
                if (!m->insert()) std::abort();
            }
            if (!tx.commit()) std::abort();
            files[size] = db->path();
        }
        // The bubble heights the store's page read asks for, as the app
        // registers them at launch.
        ZPChatCellTable::registerHeights();
        showHome();
    }

    // The signed-in user, and so the store, of that size.
    void use(int64_t size) {
        if (current == size) return;
        current = size;
        const std::string me = noticeBenchUser(size);
        platform::UserDefaults::standard().set("myUserId", me);
        ZPServer::sharedServer().myself->userId = me;
        db = ZPXMPP::sharedInstance().openUserDb(me);
        if (!db || !db->executeStatements("PRAGMA cache_size=-65536")) std::abort();
    }
};

std::unique_ptr<NoticeBenchWorld>& worldSlot() {
    static std::unique_ptr<NoticeBenchWorld> w;
    return w;
}

NoticeBenchWorld& world() {
    auto& w = worldSlot();
    if (!w) w = std::make_unique<NoticeBenchWorld>();
    return *w;
}

void NoticeList(benchmark::State& state) {
    auto& w = world();
    w.use(state.range(0));
    for (auto _ : state) {
        auto list = std::make_shared<QV_ZPTransferNotice_QVVC>();
        list->init();
        w.navigation->pushViewController(list, false);
        auto frame = w.drawFrame();
        benchmark::DoNotOptimize(frame);
        state.PauseTiming();
        if (list->array.size() != static_cast<size_t>(QV_ZPTransferNotice_QVVC::kPageSize) ||
            list->tableView->visibleCells().empty())
            state.SkipWithError("the newest page is not shown");
        list->actionQuit();
        w.settle(1.0);
        list.reset();
        state.ResumeTiming();
    }
}

void BareQuery(benchmark::State& state) {
    auto& w = world();
    w.use(state.range(0));
    bench::RawConnection raw(w.files.at(state.range(0)));
    sqlite3_stmt* page = raw.prepare(bench::firstPageSql(QV_ZPTransferNotice_QVVC::kPaymentUserId));
    for (auto _ : state) {
        const auto rows =
            bench::readFirstPage(page, QV_ZPTransferNotice_QVVC::kPaymentUserId, QV_ZPTransferNotice_QVVC::kPageSize);
        benchmark::DoNotOptimize(rows);
        if (rows.size() != static_cast<size_t>(QV_ZPTransferNotice_QVVC::kPageSize))
            state.SkipWithError("wrong page size");
    }
    sqlite3_finalize(page);
}

} // namespace

int main(int argc, char** argv) {
    // No avatar loader and no server run here: their warnings are noise.
    ::setenv("ZPCHAT_LOG_LEVEL", "error", 0);
    std::vector<bench::Ratio> ratios;
    for (const int64_t size : kSizes) {
        const std::string n = std::to_string(size);
        benchmark::RegisterBenchmark("NoticeList", NoticeList)
            ->Arg(size)
            ->ComputeStatistics("min", bench::minimum)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BareQuery", BareQuery)
            ->Arg(size)
            ->ComputeStatistics("min", bench::minimum)
            ->Unit(benchmark::kMicrosecond);
        ratios.push_back({n + " notices", "NoticeList/" + n, "BareQuery/" + n});
    }
    // In order: each size's store is opened once for its pair.
    static char inOrder[] = "--benchmark_enable_random_interleaving=false";
    std::vector<char*> args = {argv[0], inOrder};
    args.insert(args.end(), argv + 1, argv + argc);
    bench::RatioReporter reporter("notice list / bare store query", "", ratios);
    const int status = bench::runRepeated(static_cast<int>(args.size()), args.data(), reporter);
    worldSlot().reset();
    return status;
}

// Appending page k of the wallet bill (20 records a page, k pages already
// loaded, k up to 50) beside the bare JSON parse of the same reply: the bill
// appends the records, reloads and lays out only the cards the screen
// shows, with one date formatter for the screen, so what it adds to the
// parse stays the same however many pages are loaded.
//
// - Bill/<k>: the reply text of page k parsed, taken in by the bill (which
//   holds pages 0 to k-1) and the window laid out (the visible cards).
//   Putting the k earlier pages back before each round is not timed.
// - BareParse/<k>: nlohmann::json::parse of the same text.
//
// The printed ratios are Bill over BareParse per k. A later page comes in
// as sections added after the shown ones, which the table measures alone,
// so the ratios stay nearly flat; what is left of k is checking the update
// against every section's count and the layout pass's walk over the
// sections' headers (a few nanoseconds a record).
//
// The API client points at a closed port (the bill's own first request
// fails at once and changes nothing); the run loop runs on the manual
// clock, in a temporary app home ($TMPDIR, else /dev/shm when there is one).

#include "BenchBareParse.h"
#include "QV_ZPRecordCode_QVVC.h"
#include "ScreenBenchWorld.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kWalletBillBenchMe = "10071";
constexpr int kWalletBillBenchPageSize = 20;
constexpr int kWalletBillBenchPages = 50;
constexpr int64_t kWalletBillBenchSizes[] = {1, 10, 25, 50};

nlohmann::json walletBillBenchRecord(int64_t n) {
    return {{"desc", "Transfer to member " + std::to_string(n)},
            {"time", 1700000000 - n * 3600},
            {"money", std::to_string(1 + n % 300) + "." + std::to_string(n % 10)},
            {"type", 1 + n % 16},
            {"payType", n % 7},
            {"status", n % 6}};
}

// The "user/consumeRecord/list" reply of page `k`.
std::string walletBillBenchReply(int64_t k) {
    nlohmann::json records = nlohmann::json::array();
    for (int i = 0; i < kWalletBillBenchPageSize; ++i) records.push_back(walletBillBenchRecord(k * 100 + i));
    return nlohmann::json{{"resultCode", 1},
                          {"data", {{"pageIndex", k}, {"pageCount", kWalletBillBenchPages}, {"pageData", records}}}}
        .dump();
}

struct WalletBillBenchWorld : ScreenBenchWorld {
    std::map<int64_t, std::string> replies;
    // The records of pages 0 to 49, as the bill holds them.
    std::vector<nlohmann::json> loaded;
    std::shared_ptr<QV_ZPRecordCode_QVVC> bill;

    WalletBillBenchWorld() : ScreenBenchWorld("zpchat-wallet-bill", kWalletBillBenchMe) {
        for (const int64_t k : kWalletBillBenchSizes) replies[k] = walletBillBenchReply(k);
        for (int64_t k = 0; k < kWalletBillBenchPages; ++k) {
            const auto reply = nlohmann::json::parse(walletBillBenchReply(k));
            for (const auto& r : reply["data"]["pageData"]) loaded.push_back(r);
        }
        showHome();
        bill = std::make_shared<QV_ZPRecordCode_QVVC>();
        // Room for every page, as a bill that grew page by page has it
        // (the rounds below put the earlier pages back each time).
        bill->qv_dataArr.reserve(loaded.size() + kWalletBillBenchPageSize);
        navigation->pushViewController(bill, false);
        window->layoutIfNeeded();
        // The first request's failure.
        settle(0.5);
    }
    ~WalletBillBenchWorld() {
        if (bill) bill->actionQuit();
        settle(0.5);
        bill.reset();
    }
};

std::unique_ptr<WalletBillBenchWorld>& walletBillWorldSlot() {
    static std::unique_ptr<WalletBillBenchWorld> w;
    return w;
}

WalletBillBenchWorld& walletBillWorld() {
    auto& w = walletBillWorldSlot();
    if (!w) w = std::make_unique<WalletBillBenchWorld>();
    return *w;
}

void Bill(benchmark::State& state) {
    auto& w = walletBillWorld();
    const int64_t k = state.range(0);
    const std::string& text = w.replies.at(k);
    const auto before = w.loaded.begin() + k * kWalletBillBenchPageSize;
    for (auto _ : state) {
        state.PauseTiming();
        // The bill as it stood with k pages shown: its table laid out for
        // them, so that page k comes in as it does on a pull-up.
        w.bill->qv_dataArr.assign(w.loaded.begin(), before);
        w.bill->tableView->reloadData();
        w.window->layoutIfNeeded();
        state.ResumeTiming();
        auto reply = nlohmann::json::parse(text);
        w.bill->takePage(reply["data"]);
        w.window->layoutIfNeeded();
        state.PauseTiming();
        const size_t shown = w.bill->tableView->visibleCells().size();
        if (w.bill->qv_dataArr.size() != static_cast<size_t>((k + 1) * kWalletBillBenchPageSize) || shown == 0 ||
            shown > 16)
            state.SkipWithError("the bill does not append the page and show its first cards only");
        state.ResumeTiming();
    }
}

void BareParse(benchmark::State& state) { bench::bareJsonParse(state, walletBillWorld().replies.at(state.range(0))); }

} // namespace

int main(int argc, char** argv) {
    ::setenv("ZPCHAT_LOG_LEVEL", "error", 0);
    const std::vector<bench::Ratio> ratios =
        bench::registerAgainstBareParse("Bill", Bill, BareParse, kWalletBillBenchSizes, "page ");
    bench::RatioReporter reporter("bill page / bare JSON parse", "", ratios);
    const int status = bench::runRepeated(argc, argv, reporter);
    walletBillWorldSlot().reset();
    return status;
}

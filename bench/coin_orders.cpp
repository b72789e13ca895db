// Appending page k of the coin order list (20 orders a page, k - 1 pages
// already loaded, k up to 50) beside the bare JSON parse of the same reply:
// the list appends the orders and lays out only the cards the screen shows,
// so what it adds to the parse stays the same however many pages are
// loaded.
//
// - Orders/<k>: the reply text of page k parsed, taken in by the list
//   (which holds pages 1 to k-1) and the window laid out (the visible
//   cards). Putting the earlier pages back before each round is not timed.
// - BareParse/<k>: nlohmann::json::parse of the same text.
//
// The printed ratios are Orders over BareParse per k. A later page comes in
// as rows added after the shown ones, which the table measures alone, so
// the ratios stay nearly flat.
//
// The API client points at a closed port (the list's own first request
// fails at once and changes nothing); the run loop runs on the manual
// clock, in a temporary app home ($TMPDIR, else /dev/shm when there is one).

#include "BenchBareParse.h"
#include "QV_MyOrderList_QVViewController.h"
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

constexpr const char* kCoinOrdersBenchMe = "10072";
constexpr int kCoinOrdersBenchPageSize = 20;
constexpr int kCoinOrdersBenchPages = 50;
constexpr int64_t kCoinOrdersBenchSizes[] = {2, 10, 25, 50};

nlohmann::json coinOrdersBenchOrder(int64_t n) {
    return {{"id", std::to_string(n)},
            {"zfje", std::to_string(1 + n % 9999)},
            {"skzh", "acceptor" + std::to_string(n % 7) + "@example.com"},
            {"ordernum", "CZ1700000000" + std::to_string(100000 + n)},
            {"zhifu", "Alipay"},
            {"state", n % 4 == 0 ? 5 : 2}};
}

// The "portal/index/GetOrderList" reply of page `k` (from 1).
std::string coinOrdersBenchReply(int64_t k) {
    nlohmann::json orders = nlohmann::json::array();
    for (int i = 0; i < kCoinOrdersBenchPageSize; ++i) orders.push_back(coinOrdersBenchOrder(k * 100 + i));
    return nlohmann::json{{"resultCode", 1}, {"data", orders}}.dump();
}

struct CoinOrdersBenchWorld : ScreenBenchWorld {
    std::map<int64_t, std::string> replies;
    // The orders of pages 1 to 50, as the list holds them.
    std::vector<std::shared_ptr<QV_OrderListModel>> loaded;
    std::shared_ptr<QV_MyOrderList_QVViewController> list;

    CoinOrdersBenchWorld() : ScreenBenchWorld("zpchat-coin-orders", kCoinOrdersBenchMe) {
        for (const int64_t k : kCoinOrdersBenchSizes) replies[k] = coinOrdersBenchReply(k);
        for (int64_t k = 1; k <= kCoinOrdersBenchPages; ++k) {
            const auto reply = nlohmann::json::parse(coinOrdersBenchReply(k));
            for (const auto& order : reply["data"]) loaded.push_back(QV_OrderListModel::fromJson(order));
        }
        showHome();
        list = std::make_shared<QV_MyOrderList_QVViewController>();
        list->items.reserve(loaded.size() + kCoinOrdersBenchPageSize);
        navigation->pushViewController(list, false);
        window->layoutIfNeeded();
        // The first request's failure.
        settle(0.5);
    }
    ~CoinOrdersBenchWorld() {
        if (list) list->actionQuit();
        settle(0.5);
        list.reset();
    }
};

std::unique_ptr<CoinOrdersBenchWorld>& coinOrdersWorldSlot() {
    static std::unique_ptr<CoinOrdersBenchWorld> w;
    return w;
}

CoinOrdersBenchWorld& coinOrdersWorld() {
    auto& w = coinOrdersWorldSlot();
    if (!w) w = std::make_unique<CoinOrdersBenchWorld>();
    return *w;
}

void Orders(benchmark::State& state) {
    auto& w = coinOrdersWorld();
    const int64_t k = state.range(0);
    const std::string& text = w.replies.at(k);
    const auto before = w.loaded.begin() + (k - 1) * kCoinOrdersBenchPageSize;
    for (auto _ : state) {
        state.PauseTiming();
        // The list as it stood with k - 1 pages shown: its table laid out
        // for them, so that page k comes in as it does on a pull-up.
        w.list->items.assign(w.loaded.begin(), before);
        w.list->tableView->reloadData();
        w.window->layoutIfNeeded();
        state.ResumeTiming();
        auto reply = nlohmann::json::parse(text);
        w.list->takePage(static_cast<int32_t>(k), reply["data"]);
        w.window->layoutIfNeeded();
        state.PauseTiming();
        const size_t shown = w.list->tableView->visibleCells().size();
        if (w.list->items.size() != static_cast<size_t>(k * kCoinOrdersBenchPageSize) || shown == 0 || shown > 6)
            state.SkipWithError("the list does not append the page and show its first cards only");
        state.ResumeTiming();
    }
}

void BareParse(benchmark::State& state) { bench::bareJsonParse(state, coinOrdersWorld().replies.at(state.range(0))); }

} // namespace

int main(int argc, char** argv) {
    ::setenv("ZPCHAT_LOG_LEVEL", "error", 0);
    const std::vector<bench::Ratio> ratios =
        bench::registerAgainstBareParse("Orders", Orders, BareParse, kCoinOrdersBenchSizes, "page ");
    bench::RatioReporter reporter("coin order page / bare JSON parse", "", ratios);
    const int status = bench::runRepeated(argc, argv, reporter);
    coinOrdersWorldSlot().reset();
    return status;
}

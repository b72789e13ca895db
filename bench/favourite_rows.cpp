// Building the rows of the favourites list from a reply of 1,000 mixed
// favourites (texts, pictures, voice clips, videos and files in turn)
// beside the bare JSON parse of the same reply:
//
// - Rows: the reply text parsed, made into post records with their text
//   layouts and heights (no layout cached from an earlier round), and the
//   window laid out (the cards the screen shows).
// - BareParse: nlohmann::json::parse of the same text.
//
// The printed ratio is Rows over BareParse.
//
// The API client points at a closed port (the list's own request fails at
// once and changes nothing); the run loop runs on the manual clock, in a
// temporary app home ($TMPDIR, else /dev/shm when there is one).
#include "BenchBareParse.h"
#include "QV_Collect_QVViewController.h"
#include "ScreenBenchWorld.h"
#include "TableView.h"
#include "WeiboData.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kFavouriteRowsBenchMe = "10073";
constexpr int64_t kFavouriteRowsBenchSizes[] = {1000};

nlohmann::json favouriteRowsBenchItem(int64_t n) {
    const std::string id = std::to_string(n);
    nlohmann::json item = {{"emojiId", n}, {"createTime", 1700000000 - n}};
    switch (n % 5) {
    case 0: item.update({{"type", 5}, {"msg", "A saved text number " + id + " that takes a line or two of the card"}}); break;
    case 1:
        item.update({{"type", 1}, {"url", "http://files.test/p" + id + "a.jpg" + (n % 2 ? ",http://files.test/p" + id + "b.jpg" : "")}});
        break;
    case 2: item.update({{"type", 4}, {"url", "http://files.test/v" + id + ".amr"}, {"fileLength", n % 60}}); break;
    case 3: item.update({{"type", 2}, {"msg", "http://files.test/m" + id + ".mp4"}, {"fileSize", "1024"}}); break;
    default: item.update({{"type", 3}, {"msg", "http://files.test/d" + id + ".pdf"}, {"fileName", "doc " + id + ".pdf"}}); break;
    }
    return item;
}

// The "user/collection/list" reply of `k` favourites.
std::string favouriteRowsBenchReply(int64_t k) {
    nlohmann::json items = nlohmann::json::array();
    for (int64_t i = 0; i < k; ++i) items.push_back(favouriteRowsBenchItem(i));
    return nlohmann::json{{"resultCode", 1}, {"data", items}}.dump();
}

struct FavouriteRowsBenchWorld : ScreenBenchWorld {
    std::string reply;
    std::shared_ptr<QV_Collect_QVViewController> list;

    FavouriteRowsBenchWorld() : ScreenBenchWorld("zpchat-favourite-rows", kFavouriteRowsBenchMe) {
        reply = favouriteRowsBenchReply(kFavouriteRowsBenchSizes[0]);
        showHome();
        list = std::make_shared<QV_Collect_QVViewController>();
        list->init();
        navigation->pushViewController(list, false);
        window->layoutIfNeeded();
        // The list's own request's failure.
        settle(0.5);
    }
    ~FavouriteRowsBenchWorld() {
        if (list) list->actionQuit();
        settle(0.5);
        list.reset();
    }
};

std::unique_ptr<FavouriteRowsBenchWorld>& favouriteRowsWorldSlot() {
    static std::unique_ptr<FavouriteRowsBenchWorld> w;
    return w;
}
FavouriteRowsBenchWorld& favouriteRowsWorld() {
    auto& w = favouriteRowsWorldSlot();
    if (!w) w = std::make_unique<FavouriteRowsBenchWorld>();
    return *w;
}

void Rows(benchmark::State& state) {
    auto& w = favouriteRowsWorld();
    const auto k = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        WeiboData::shareCacheForWeibo().removeAllObjects();
        w.list->qv_listArray.clear();
        w.list->qv_listTable->reloadData();
        w.window->layoutIfNeeded();
        state.ResumeTiming();
        auto parsed = nlohmann::json::parse(w.reply);
        w.list->listArrived(parsed["data"]);
        w.window->layoutIfNeeded();
        state.PauseTiming();
        const size_t shown = w.list->qv_listTable->visibleCells().size();
        if (w.list->qv_listArray.size() != k || shown == 0 || shown > 12)
            state.SkipWithError("the list does not take every favourite and show its first cards only");
        state.ResumeTiming();
    }
}

void BareParse(benchmark::State& state) { bench::bareJsonParse(state, favouriteRowsWorld().reply); }

} // namespace

int main(int argc, char** argv) {
    ::setenv("ZPCHAT_LOG_LEVEL", "error", 0);
    const std::vector<bench::Ratio> ratios =
        bench::registerAgainstBareParse("Rows", Rows, BareParse, kFavouriteRowsBenchSizes, "", " favourites");
    bench::RatioReporter reporter("favourite rows / bare JSON parse", "", ratios);
    const int status = bench::runRepeated(argc, argv, reporter);
    favouriteRowsWorldSlot().reset();
    return status;
}

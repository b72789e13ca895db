// Opening the red-packet detail of a group's packet with 10, 100, 1,000 and
// 10,000 receivers, beside the bare JSON parse of the same reply: the
// detail reads its records once (receipts sorted newest first, the best
// luck found) and lays out only the rows the screen shows, so what it adds
// to the parse stays small however many took a share.
//
// - Detail/<n>: the reply text parsed, the detail made as its openers make
//   it (qv_dataDict, isGroup, init), pushed and laid out (the window's
//   layout pass: the top, the content area and the visible rows). Closing
//   it again is not timed.
// - BareParse/<n>: nlohmann::json::parse of the same text.
//
// The printed ratios are Detail over BareParse per size.
//
// No server is started (the screen asks nothing when it opens); the run
// loop runs on the manual clock, in a temporary app home ($TMPDIR, else
// /dev/shm when there is one).

#include "BenchBareParse.h"
#include "ScreenBenchWorld.h"
#include "QV_ZPredPacketDetail_QVVC.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kRedDetailBenchMe = "10070";
constexpr int64_t kRedDetailBenchSizes[] = {10, 100, 1000, 10000};

// A "redPacket/getRedPacket" reply for a lucky packet of `count` shares,
// all taken; the user took one of them.
std::string redDetailBenchReply(int64_t count) {
    nlohmann::json list = nlohmann::json::array();
    for (int64_t i = 0; i < count; ++i) {
        const std::string user = i == count / 2 ? kRedDetailBenchMe : std::to_string(20000 + i);
        list.push_back({{"id", "rc" + std::to_string(i)},
                        {"redId", "p1"},
                        {"userId", user},
                        {"userName", "Member " + std::to_string(i)},
                        {"money", static_cast<double>(1 + (i * 7919) % 500) / 100.0},
                        {"time", 1700000000 + (i * 104729) % (count * 3)},
                        {"reply", i % 3 ? "" : "thanks!"}});
    }
    const nlohmann::json packet = {{"id", "p1"},    {"userId", "20000"}, {"userName", "Ann"},
                                   {"greetings", "Happy new year"},     {"type", 2},
                                   {"money", count}, {"count", count},   {"receiveCount", count},
                                   {"over", 0},      {"status", 2},      {"sendTime", 1700000000},
                                   {"outTime", 1700086400}};
    return nlohmann::json{{"resultCode", 1}, {"data", {{"packet", packet}, {"list", list}}}}.dump();
}

struct RedDetailBenchWorld : ScreenBenchWorld {
    std::map<int64_t, std::string> replies;

    RedDetailBenchWorld() : ScreenBenchWorld("zpchat-red-packet-detail", kRedDetailBenchMe) {
        for (const int64_t size : kRedDetailBenchSizes) replies[size] = redDetailBenchReply(size);
        showHome();
    }
};

std::unique_ptr<RedDetailBenchWorld>& redDetailWorldSlot() {
    static std::unique_ptr<RedDetailBenchWorld> w;
    return w;
}

RedDetailBenchWorld& redDetailWorld() {
    auto& w = redDetailWorldSlot();
    if (!w) w = std::make_unique<RedDetailBenchWorld>();
    return *w;
}

void Detail(benchmark::State& state) {
    auto& w = redDetailWorld();
    const std::string& text = w.replies.at(state.range(0));
    for (auto _ : state) {
        auto detail = std::make_shared<QV_ZPredPacketDetail_QVVC>();
        auto reply = nlohmann::json::parse(text);
        detail->qv_dataDict = std::move(reply["data"]);
        detail->isGroup = true;
        detail->init();
        w.navigation->pushViewController(detail, false);
        w.window->layoutIfNeeded();
        state.PauseTiming();
        const size_t shown = detail->tableView->visibleCells().size();
        if (detail->qv_OpenMember.size() != static_cast<size_t>(state.range(0)) || shown == 0 ||
            shown > static_cast<size_t>(std::min<int64_t>(state.range(0), 20)))
            state.SkipWithError("the detail does not show its first rows only");
        detail->actionQuit();
        w.settle(0.5);
        detail.reset();
        state.ResumeTiming();
    }
}

void BareParse(benchmark::State& state) { bench::bareJsonParse(state, redDetailWorld().replies.at(state.range(0))); }

} // namespace

int main(int argc, char** argv) {
    // No avatar loader runs here: its warnings are noise.
    ::setenv("ZPCHAT_LOG_LEVEL", "error", 0);
    const std::vector<bench::Ratio> ratios =
        bench::registerAgainstBareParse("Detail", Detail, BareParse, kRedDetailBenchSizes, "", " receivers");
    bench::RatioReporter reporter("red-packet detail / bare JSON parse", "", ratios);
    const int status = bench::runRepeated(argc, argv, reporter);
    redDetailWorldSlot().reset();
    return status;
}

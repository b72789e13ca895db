// The live room's per-message work, on the room screen itself (its view not
// loaded, so no drawing is timed):
// - Chat/set/N against Chat/scan/N: a chat line arriving in a room showing
//   N lines (10,000 and 50,000) whose id is already shown (the echo of the
//   user's own line, the newest one): the room's set of shown ids against a
//   bare scan of every shown line's id, the way that compares each line.
// - Members/room against Members/bare: 5,000 viewers in the strip, then one
//   arrival (914) and its departure (927) per message pair: the room's
//   handlers (the set of ids present, the strip record found by its id as a
//   number) against a bare set and list of id strings.
// Ratios from one run: the chat's scan over the room's set, the members'
// room over bare.

#include "BenchRatios.h"
#include "QV_ZPLiveRoom_QVViewController.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRoomRemind.h"
#include "RunLoop.h"
#include "ZPRoomCommands.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* kJid = "0d5e3f2a9b8c4d7e8f9a0b1c2d3e4f50";
constexpr int kMembers = 5000;

std::shared_ptr<QV_ZPMessageObject> chatLine(int i) {
    auto m = std::make_shared<QV_ZPMessageObject>();
    m->messageId = "line-" + std::to_string(1000000 + i);
    m->type = QV_ZPMessageObject::kTypeText;
    m->fromUserId = std::to_string(2000000 + i % 300);
    m->fromUserName = "viewer";
    m->toUserId = kJid;
    m->content = "hello";
    m->isGroup = true;
    return m;
}

std::shared_ptr<QV_ZPLiveRoom_QVViewController> room() {
    auto screen = std::make_shared<QV_ZPLiveRoom_QVViewController>();
    screen->userId = "100";
    screen->setQv_jid(kJid);
    return screen;
}

void chatRoom(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    auto screen = room();
    for (int i = 0; i < lines; ++i) screen->QV_show_QVOneMsg(chatLine(i));
    const auto echo = chatLine(lines - 1)->copy();
    for (auto _ : state) {
        screen->QV_show_QVOneMsg(echo);
        benchmark::DoNotOptimize(screen->chatMsgArray.size());
    }
    if (screen->chatMsgArray.size() != static_cast<size_t>(lines)) state.SkipWithError("a repeat was shown");
}

void chatScan(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    std::vector<std::shared_ptr<QV_ZPMessageObject>> shown;
    for (int i = 0; i < lines; ++i) shown.push_back(chatLine(i));
    const auto echo = chatLine(lines - 1)->copy();
    for (auto _ : state) {
        const std::string& id = *echo->messageId;
        bool found = false;
        for (const auto& line : shown)
            if (line->messageId && *line->messageId == id) {
                found = true;
                break;
            }
        if (!found) shown.push_back(echo);
        benchmark::DoNotOptimize(shown.size());
    }
}

// The session's announcement of the live command.
ZPRoomChange remind(int type, const std::string& member) {
    auto r = std::make_shared<QV_ZPRoomRemind>();
    r->type = type;
    r->objectId = kJid;
    r->userId = "10000";
    r->toUserId = member;
    ZPRoomChange change;
    change.remind = r;
    change.roomJid = kJid;
    change.type = type;
    return change;
}

void membersRoom(benchmark::State& state) {
    auto screen = room();
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < kMembers; ++i) list.push_back({{"userId", 3000000 + i}, {"type", 3}, {"roomId", "r"}});
    screen->memberListReply(list);
    int next = 0;
    for (auto _ : state) {
        const std::string id = std::to_string(9000000 + next++ % 1000);
        screen->receiveRoomNotification(remind(QV_ZPMessageObject::kTypeLiveEnter, id));
        screen->receiveRoomNotification(remind(QV_ZPMessageObject::kTypeLiveLeft, id));
    }
    if (screen->membersArray.size() != static_cast<size_t>(kMembers)) state.SkipWithError("the strip drifted");
    state.counters["time/message"] = benchmark::Counter(2, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}

void membersBare(benchmark::State& state) {
    std::set<std::string> present;
    std::vector<std::string> strip;
    for (int i = 0; i < kMembers; ++i) {
        strip.push_back(std::to_string(3000000 + i));
        present.insert(strip.back());
    }
    int next = 0;
    for (auto _ : state) {
        const std::string id = std::to_string(9000000 + next++ % 1000);
        if (present.insert(id).second) strip.push_back(id);
        present.erase(id);
        const auto at = std::find(strip.begin(), strip.end(), id);
        if (at != strip.end()) strip.erase(at);
    }
    state.counters["time/message"] = benchmark::Counter(2, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}

} // namespace

int main(int argc, char** argv) {
    (void)platform::RunLoop::main().useManualClock();
    benchmark::RegisterBenchmark("Chat/set", chatRoom)->Arg(10000)->Arg(50000)->ComputeStatistics("min", bench::minimum);
    benchmark::RegisterBenchmark("Chat/scan", chatScan)->Arg(10000)->Arg(50000)->ComputeStatistics("min", bench::minimum);
    benchmark::RegisterBenchmark("Members/room", membersRoom)->ComputeStatistics("min", bench::minimum);
    benchmark::RegisterBenchmark("Members/bare", membersBare)->ComputeStatistics("min", bench::minimum);
    // The chat's quotient is upside down (the scan over the set), so that
    // it reads as a number: how many times the set is quicker.
    bench::RatioReporter reporter("measured / reference", "",
                                  {{"chat, 10,000 lines: scan / set", "Chat/scan/10000", "Chat/set/10000"},
                                   {"chat, 50,000 lines: scan / set", "Chat/scan/50000", "Chat/set/50000"},
                                   {"5,000 members, 914 + 927: room / bare", "Members/room", "Members/bare"}});
    return bench::runRepeated(argc, argv, reporter);
}

// The chat screen on a one-to-one conversation of 100,000 stored texts
// (varied lengths, a third of them mine), beside the store's own paging of
// the same conversation:
//
// - Open: the screen made for the partner as the conversation list opens
//   it (entry fields, init, pushed on the navigation stack), its first page
//   read and shown: the queued completion run, the window laid out and
//   drawn once offscreen. Closing it again is not timed.
// - Append: with the chat open at its first page, 1,000 incoming texts
//   appended one by one at the bottom, each followed by what the screen
//   queued for it (the scroll to the new last row) and a layout (the new
//   row's cell made and configured); the window drawn once after the last
//   (as the window draws a burst of them). They are stored beforehand, as the session stores a message
//   before the screen hears of it, and deleted afterwards (neither timed).
//   Reported per message.
// - Bare: fetchMessageListWithUser for the first page (20 records), and for
//   a page of 1,000 (per message).
//
// The printed ratios: open over the bare first page, and append per
// message over the bare page of 1,000 per message.
//
// No server is started and the session stays disconnected: the screen's
// profile request goes to a closed loopback port and fails at once. The
// run loop runs on the manual clock. The store lives in a temporary app
// home ($TMPDIR, else /dev/shm when there is one).

#include "AppDelegate.h"
#include "BenchRatios.h"
#include "ScreenBenchSteps.h"
#include "ScreenBenchWorld.h"
#include "Database.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TGBaseViewController.h"
#include "TestPaths.h"
#include "UserDefaults.h"
#include "Window.h"
#include "ZPChatCellTable.h"
#include "ZPNavigation.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kMe = "10050";
constexpr const char* kPartner = "10060";
constexpr const char* kPartnerName = "Ann";
constexpr std::int64_t kStored = 100000;
constexpr int kIncoming = 1000;
constexpr std::int64_t kFirstPage = 20;

using ChatScreen = QV_ZPChat_QVViewController;
using MsgRef = std::shared_ptr<QV_ZPMessageObject>;

MsgRef chatScreenBenchMessage(const std::string& id, const std::string& text, bool mine, double timeSend) {
    auto m = std::make_shared<QV_ZPMessageObject>();
    m->messageId = id;
    m->type = QV_ZPMessageObject::kTypeText;
    m->content = text;
    m->fromUserId = mine ? kMe : kPartner;
    m->fromUserName = mine ? "Me" : kPartnerName;
    m->toUserId = mine ? kPartner : kMe;
    m->isSend = 1;
    // Read already: the screen sends no read receipt (the session is
    // disconnected, and receipts are the session's cost, not the screen's).
    m->isRead = 1;
    m->timeSend = timeSend;
    m->isTimeSendCorrected = true;
    return m;
}

// The signed-in user's store with the conversation (written once, in one
// transaction) and its conversation row, over the home screen.
struct ChatScreenBenchWorld : ScreenBenchWorld {
    std::shared_ptr<QV_ZPUserObject> partner;
    std::uint32_t seed = 4242;
    int batch = 0;

    ChatScreenBenchWorld() : ScreenBenchWorld("zpchat-chat-screen", kMe) {
        const double first = clock->wallNow() - static_cast<double>(kStored) - 1000;
        {
            auto tx = db->beginTransaction();
            for (std::int64_t i = 0; i < kStored; ++i) {
                auto m = chatScreenBenchMessage("s" + std::to_string(i), bench::chatText(seed), i % 3 == 0,
                                                first + static_cast<double>(i));
                if (!m->insert()) std::abort();
            }
            if (!tx.commit()) std::abort();
        }
        partner = std::make_shared<QV_ZPUserObject>();
        partner->userId = kPartner;
        partner->userNickname = kPartnerName;
        partner->status = 2;
        // Synced up to its newest message: opening asks the archive nothing.
        partner->timeSend = first + static_cast<double>(kStored - 1);
        partner->downloadTime = partner->timeSend;
        if (!partner->insert()) std::abort();

        ZPChatCellTable::registerHeights();
        showHome();
        window->layoutIfNeeded();
    }

    // Opens the partner's chat as the conversation list does and shows its
    // first page: one layout and one frame drawn.
    std::shared_ptr<ChatScreen> open() { return bench::openShownChat(*this, partner); }

    void close(const std::shared_ptr<ChatScreen>& chat) {
        chat->actionQuit();
        settle(1.5);
    }

    // The next 1,000 incoming texts, stored as the session stores them.
    std::vector<MsgRef> incoming() {
        std::vector<MsgRef> out;
        out.reserve(kIncoming);
        const std::string prefix = "in" + std::to_string(batch++) + "-";
        auto tx = db->beginTransaction();
        for (int n = 0; n < kIncoming; ++n) {
            auto m = chatScreenBenchMessage(prefix + std::to_string(n), bench::chatText(seed), false,
                                            clock->wallNow() + 0.1 * n);
            if (!m->insert()) std::abort();
            // A fresh object, as the session posts it.
            out.push_back(chatScreenBenchMessage(*m->messageId, *m->content, false, *m->timeSend));
        }
        if (!tx.commit()) std::abort();
        return out;
    }

    void forget(const std::vector<MsgRef>& messages) {
        const std::string table = platform::Database::quoteIdentifier(std::string("msg_") + kPartner);
        auto tx = db->beginTransaction();
        for (const auto& m : messages)
            if (!db->executeUpdate("DELETE FROM " + table + " WHERE messageId=?", *m->messageId)) std::abort();
        if (!tx.commit()) std::abort();
    }
};

std::unique_ptr<ChatScreenBenchWorld>& worldSlot() {
    static std::unique_ptr<ChatScreenBenchWorld> w;
    return w;
}

ChatScreenBenchWorld& world() {
    auto& w = worldSlot();
    if (!w) w = std::make_unique<ChatScreenBenchWorld>();
    return *w;
}

void perMessage(benchmark::State& state, int count) {
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["per_message"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Open(benchmark::State& state) {
    auto& w = world();
    for (auto _ : state) {
        auto chat = w.open();
        if (chat->array.size() != static_cast<size_t>(kFirstPage) || chat->tableView->visibleCells().empty())
            state.SkipWithError("the first page is not shown");
        state.PauseTiming();
        w.close(chat);
        chat.reset();
        state.ResumeTiming();
    }
}

void Append(benchmark::State& state) {
    auto& w = world();
    for (auto _ : state) {
        state.PauseTiming();
        auto chat = w.open();
        w.settle(1.5);
        auto messages = w.incoming();
        state.ResumeTiming();
        for (const auto& m : messages) {
            // As the session announces a stored message to the open chat.
            m->notifyNewMsg();
            w.clock->advance(0.1);
            ChatScreenBenchWorld::drain();
            w.window->layoutIfNeeded();
        }
        auto frame = w.window->snapshot();
        benchmark::DoNotOptimize(frame);
        state.PauseTiming();
        if (chat->array.size() != static_cast<size_t>(kFirstPage + kIncoming))
            state.SkipWithError("not every message was appended");
        w.close(chat);
        chat.reset();
        w.forget(messages);
        state.ResumeTiming();
    }
    perMessage(state, kIncoming);
}

// The store alone: the newest page of `count` records.
void Bare(benchmark::State& state, std::int64_t count) {
    world();
    auto store = QV_ZPMessageObject::sharedInstance();
    for (auto _ : state) {
        auto page = store->fetchMessageListWithUser(kPartner, 0, count, 0);
        if (!page || page->size() != static_cast<size_t>(count)) state.SkipWithError("wrong page size");
        benchmark::DoNotOptimize(page);
    }
    perMessage(state, static_cast<int>(count));
}

} // namespace

int main(int argc, char** argv) {
    // No avatar loader and no server run here: their warnings are noise.
    ::setenv("ZPCHAT_LOG_LEVEL", "error", 0);
    // One time unit for all: the ratios are taken of the reported times.
    benchmark::RegisterBenchmark("Open", Open)->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Append", Append)
        ->Iterations(1)
        ->ComputeStatistics("min", bench::minimum)
        ->Unit(benchmark::kMicrosecond);
    for (const auto& [name, count] : {std::pair{"Bare/first_page", kFirstPage}, std::pair{"Bare/page_of_1000",
                                                                                       std::int64_t{kIncoming}}})
        benchmark::RegisterBenchmark(name, Bare, count)
            ->ComputeStatistics("min", bench::minimum)
            ->Unit(benchmark::kMicrosecond);

    bench::RatioReporter reporter("chat screen / bare store paging", "",
                                  {{"open to first page / first page", "Open", "Bare/first_page"},
                                   {"append per message / paged per message", "Append", "Bare/page_of_1000"}});
    const int status = bench::runRepeated(argc, argv, reporter);
    worldSlot().reset();
    return status;
}

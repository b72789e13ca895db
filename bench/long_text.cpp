// One 250,000-character text among 1,000 stored, beside the same store with
// an ordinary text in its place (the reference): the long text bounds only
// what its preview and its bubble lay out, so the screens cost as with a
// short one.
//
// The store: 1,000 conversations (999 friends with one received text each,
// and the friend X, pinned at the top) and X's conversation of 1,000 texts
// (varied lengths, a third of them mine). X's newest text, and the preview
// of X's row, are the long text or the ordinary one; they are written
// before each repetition (not timed), the bubble's cached height cleared
// with them.
//
// - TabReload: with the messages tab open and shown, the burst-end notice
//   it observes and the full reload it runs (the rows read again, the table
//   reloaded), then the window's next frame as the desktop window draws it
//   (drawn where it changed into the canvas it keeps, composed over white).
// - ChatOpen: X's chat made as the tab opens it, pushed, its first page
//   read and shown (the queued completion run and the window's next
//   frame); closing it again is not timed.
//
// Each as "/long" and "/plain"; the printed ratios are long over plain.
//
// No server is started and the session stays disconnected; the screens'
// requests go to a closed loopback port and fail at once. The run loop runs
// on the manual clock. The store lives in a temporary app home ($TMPDIR,
// else /dev/shm when there is one).

#include "BenchRatios.h"
#include "ScreenBenchSteps.h"
#include "ScreenBenchWorld.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMsg_QVViewController.h"
#include "ZPChatCellTable.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr const char* kMe = "10050";
constexpr const char* kPartner = "10060";
// Conversations, and texts in X's chat.
constexpr int kRows = 1000;
constexpr size_t kLongCodePoints = 250000;
constexpr const char* kNewestId = "x-newest";

using ConversationList = QV_ZPMsg_QVViewController;

// A friend's text of kLongCodePoints code points, under 256 KB: mostly
// plain words, some lines with links, numbers, emoji and Chinese.
std::string longTextBenchLongText() {
    std::uint32_t seed = 77;
    std::string text;
    size_t codePoints = 0;
    for (int line = 0; codePoints < kLongCodePoints; ++line) {
        const std::string words = line % 20 == 0 ? bench::chatText(seed, 12) + "\n"
                                                 : "and then a line of plain words that fills the bubble's width\n";
        for (char c : words) codePoints += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        text += words;
    }
    return text;
}

std::shared_ptr<QV_ZPMessageObject> longTextBenchMessage(const std::string& id, const std::string& peer,
                                                         const std::string& text, bool mine, double timeSend) {
    auto m = std::make_shared<QV_ZPMessageObject>();
    m->messageId = id;
    m->type = QV_ZPMessageObject::kTypeText;
    m->content = text;
    m->fromUserId = mine ? kMe : peer;
    m->toUserId = mine ? peer : kMe;
    m->isSend = 1;
    m->isRead = 1;
    m->timeSend = timeSend;
    m->isTimeSendCorrected = true;
    return m;
}

struct LongTextBenchWorld : ScreenBenchWorld {
    std::string longText = longTextBenchLongText();
    std::string plainText = "see you tomorrow at the station, I will bring the tickets 👍";
    std::shared_ptr<QV_ZPUserObject> partner;
    std::shared_ptr<ConversationList> list;

    LongTextBenchWorld() : ScreenBenchWorld("zpchat-long-text", kMe) {
        if (longText.size() >= 256 * 1024) std::abort();
        std::uint32_t seed = 4242;
        const double first = clock->wallNow() - kRows - kRows - 1000;
        {
            auto tx = db->beginTransaction();
            for (int i = 0; i < kRows - 1; ++i) {
                auto row = std::make_shared<QV_ZPUserObject>();
                row->userId = std::to_string(20000 + i);
                row->userNickname = (i % 2 ? "Friend " : "朋友 ") + std::to_string(i);
                row->status = 2;
                if (!row->insert()) std::abort();
                auto m = longTextBenchMessage(row->userId + "-last", row->userId, bench::chatText(seed, 8), false,
                                              first + i);
                if (!m->insert()) std::abort();
                m->updateLastSend(0);
            }
            partner = std::make_shared<QV_ZPUserObject>();
            partner->userId = kPartner;
            partner->userNickname = "X";
            partner->status = 2;
            if (!partner->insert()) std::abort();
            for (int i = 0; i < kRows; ++i) {
                const bool newest = i == kRows - 1;
                auto m = longTextBenchMessage(newest ? kNewestId : "x" + std::to_string(i), kPartner,
                                              newest ? plainText : bench::chatText(seed), !newest && i % 3 == 0,
                                              first + kRows + i);
                if (!m->insert()) std::abort();
                if (newest) m->updateLastSend(0);
            }
            partner->topTime = first + kRows + kRows;
            if (!partner->QV_updateTopTime()) std::abort();
            // Synced up to its newest message: opening asks the archive nothing.
            partner->timeSend = first + kRows + kRows - 1;
            partner->downloadTime = partner->timeSend;
            if (!db->executeUpdate("UPDATE friend SET timeSend=?, downloadTime=? WHERE userId=?",
                                   {*partner->timeSend, *partner->downloadTime, std::string(kPartner)}))
                std::abort();
            if (!tx.commit()) std::abort();
        }
        ZPChatCellTable::registerHeights();
        showHome();
        list = bench::openShownTab(*this);
    }

    ~LongTextBenchWorld() {
        window->setRootViewController(nullptr);
        list.reset();
    }

    // X's newest text and its row's preview: the long text or the plain one.
    void useText(bool useLong) {
        const std::string& text = useLong ? longText : plainText;
        const std::string table = platform::Database::quoteIdentifier(std::string("msg_") + kPartner);
        if (!db->executeUpdate("UPDATE " + table + " SET content=?, chatMsgHeight='0' WHERE messageId=?",
                               {text, std::string(kNewestId)}) ||
            !db->executeUpdate("UPDATE friend SET content=? WHERE userId=?", {text, std::string(kPartner)}))
            std::abort();
    }
};

std::unique_ptr<LongTextBenchWorld>& worldSlot() {
    static std::unique_ptr<LongTextBenchWorld> w;
    return w;
}

LongTextBenchWorld& world() {
    auto& w = worldSlot();
    if (!w) w = std::make_unique<LongTextBenchWorld>();
    return *w;
}

void TabReload(benchmark::State& state, bool useLong) {
    auto& w = world();
    for (auto _ : state) {
        state.PauseTiming();
        w.useText(useLong);
        state.ResumeTiming();
        bench::reloadShownTab(state, w, *w.list, kRows);
    }
}

void ChatOpen(benchmark::State& state, bool useLong) {
    auto& w = world();
    for (auto _ : state) {
        state.PauseTiming();
        w.useText(useLong);
        state.ResumeTiming();
        auto chat = bench::openShownChat(w, w.partner);
        state.PauseTiming();
        if (chat->array.empty() || chat->tableView->visibleCells().empty() ||
            chat->array.back()->content.value_or("").size() != (useLong ? w.longText : w.plainText).size())
            state.SkipWithError("the first page with the newest text is not shown");
        chat->actionQuit();
        w.settle(1.5);
        chat.reset();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv) {
    // No avatar loader and no server run here: their warnings are noise.
    ::setenv("ZPCHAT_LOG_LEVEL", "error", 0);
    for (const bool useLong : {true, false}) {
        const std::string kind = useLong ? "/long" : "/plain";
        benchmark::RegisterBenchmark(("TabReload" + kind).c_str(), TabReload, useLong)
            ->ComputeStatistics("min", bench::minimum)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("ChatOpen" + kind).c_str(), ChatOpen, useLong)
            ->ComputeStatistics("min", bench::minimum)
            ->Unit(benchmark::kMicrosecond);
    }
    bench::RatioReporter reporter("one long text / an ordinary one", "plain");
    const int status = bench::runRepeated(argc, argv, reporter);
    worldSlot().reset();
    return status;
}

// The messages tab on 1,000 stored one-to-one conversations (each a friend
// row with its last received text; 5 of them pinned, every eighth with an
// unread message), beside the store's own read of the same rows:
//
// - Reload: with the list open and shown, a burst of 30 received texts
//   stored across 10 of the conversations (3 each, unread, each row's
//   preview, time and unread count updated), as the session stores a
//   message before the list hears of it (not timed). Timed: the
//   burst-end notice the list observes (kAllMsgNotification, posted as the
//   session posts it once a burst has paused) and the full reload it runs,
//   the rows read again and the table reloaded, then the window's next
//   frame as the desktop window draws it. The per-message notices (the alert and the
//   single-row refresh) are not posted. Reported per row.
// - Bare: the same 1,000 rows read with plain sqlite3 calls on a
//   connection of their own: the two statements of fetchRecentChat (the
//   pinned conversations, then the others), every column by its place into
//   a plain struct (RawFriendRows.h), per row.
// - Store: fetchRecentChat itself (each row as its message and user
//   records), per row.
//
// The printed ratios: reload per row and the store's read per row, each
// over the bare read per row.
//
// No server is started and the session stays disconnected: the list
// reports no unread total to the server, and the screens' requests go to a
// closed loopback port and fail at once. The run loop runs on the manual
// clock. The store lives in a temporary app home ($TMPDIR, else /dev/shm
// when there is one).

#include "AppDelegate.h"
#include "BenchRatios.h"
#include "RawFriendRows.h"
#include "ScreenBenchSteps.h"
#include "ScreenBenchWorld.h"
#include "Database.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMsg_QVViewController.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TGBaseViewController.h"
#include "TestPaths.h"
#include "UserDefaults.h"
#include "ZPFriendRelation.h"
#include "Window.h"
#include "ZPNavigation.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr const char* kMe = "10050";
constexpr int kRows = 1000;
constexpr int kPinnedEvery = 200;
constexpr int kUnreadEvery = 8;
constexpr int kBurstRows = 10;
constexpr int kBurstPerRow = 3;

using ConversationList = QV_ZPMsg_QVViewController;

std::string conversationListBenchPeer(int row) { return std::to_string(20000 + row); }

// A text from `peer` to me, stored in the peer's table and written into its
// row: as the last message, and counted unread when `unread`.
void conversationListBenchReceive(const std::string& id, const std::string& peer, const std::string& text,
                                  double timeSend, bool unread) {
    auto m = std::make_shared<QV_ZPMessageObject>();
    m->messageId = id;
    m->type = QV_ZPMessageObject::kTypeText;
    m->content = text;
    m->fromUserId = peer;
    m->toUserId = kMe;
    m->isSend = 1;
    m->isRead = unread ? 0 : 1;
    m->timeSend = timeSend;
    m->isTimeSendCorrected = true;
    if (!m->insert()) std::abort();
    m->updateLastSend(unread ? 1 : 0);
}

// The signed-in user's store with the conversations (written once, in one
// transaction), and the list open over the home screen.
struct ConversationListBenchWorld : ScreenBenchWorld {
    std::shared_ptr<ConversationList> list;
    int batch = 0;

    ConversationListBenchWorld() : ScreenBenchWorld("zpchat-conversation-list", kMe) {
        static const char* const previews[] = {"好的，明天见", "meeting moved to 3pm 👍", "could you send the file?",
                                               "文件已经发送了", "thanks a lot [嘿嘿]", "周末愉快"};
        const double first = clock->wallNow() - kRows - 1000;
        {
            auto tx = db->beginTransaction();
            for (int i = 0; i < kRows; ++i) {
                auto row = std::make_shared<QV_ZPUserObject>();
                row->userId = conversationListBenchPeer(i);
                row->userNickname = (i % 2 ? "Friend " : "朋友 ") + std::to_string(i);
                row->status = 2;
                if (!row->insert()) std::abort();
                conversationListBenchReceive(row->userId + "-last", row->userId, previews[i % 6], first + i,
                                             i % kUnreadEvery == 3);
                if (i % kPinnedEvery == 0) {
                    row->topTime = first + i;
                    if (!row->QV_updateTopTime()) std::abort();
                }
            }
            if (!tx.commit()) std::abort();
        }

        showHome();
        list = bench::openShownTab(*this);
    }

    // The list goes before the shared objects it uses.
    ~ConversationListBenchWorld() {
        window->setRootViewController(nullptr);
        list.reset();
    }

    // The next burst, stored as the session stores it: 3 unread texts for
    // each of 10 conversations spread over the list (another 10 each time).
    void storeBurst() {
        settle(1);
        const std::string prefix = "in" + std::to_string(batch) + "-";
        auto tx = db->beginTransaction();
        for (int r = 0; r < kBurstRows; ++r) {
            const std::string peer = conversationListBenchPeer((r * (kRows / kBurstRows) + batch) % kRows);
            for (int n = 0; n < kBurstPerRow; ++n)
                conversationListBenchReceive(prefix + std::to_string(r * kBurstPerRow + n), peer, "new message",
                                             clock->wallNow() - 0.5 + 0.01 * (r * kBurstPerRow + n), true);
        }
        if (!tx.commit()) std::abort();
        ++batch;
    }
};

std::unique_ptr<ConversationListBenchWorld>& worldSlot() {
    static std::unique_ptr<ConversationListBenchWorld> w;
    return w;
}

ConversationListBenchWorld& world() {
    auto& w = worldSlot();
    if (!w) w = std::make_unique<ConversationListBenchWorld>();
    return *w;
}

void perRow(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["per_row"] = benchmark::Counter(
        kRows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Reload(benchmark::State& state) {
    auto& w = world();
    for (auto _ : state) {
        state.PauseTiming();
        w.storeBurst();
        state.ResumeTiming();
        bench::reloadShownTab(state, w, *w.list, kRows);
    }
    perRow(state);
}

// The statements of fetchRecentChat: the pinned conversations or the
// others, each with a preview, after the chat's clear time, never "10001"
// (bound), newest first.
std::string recentChatStatement(bool pinned) {
    const std::string listed = "status IN (" + std::to_string(zpfriend::kSystemRow) + ", " +
                               std::to_string(zpfriend::kFriend) + ", " + std::to_string(zpfriend::kNoRelation) +
                               ", " + std::to_string(zpfriend::kOwnDevice) + ")";
    const std::string where = pinned ? listed + " AND topTime>0"
                                     : "(" + listed + " OR roomFlag=1) AND (topTime IS NULL OR topTime=0)";
    return "SELECT * FROM friend WHERE " + where +
           " AND content<>'' AND userId<>? AND timeSend>IFNULL(clearChatTime,0) ORDER BY timeSend DESC";
}

// The rows the list reads, with plain sqlite3 calls.
void Bare(benchmark::State& state) {
    auto& w = world();
    sqlite3* raw = bench::rawOpen(w.db->path(), "PRAGMA cache_size=-65536");
    sqlite3_stmt* statements[] = {bench::rawPrepare(raw, recentChatStatement(true)),
                                  bench::rawPrepare(raw, recentChatStatement(false))};
    for (auto* st : statements) sqlite3_bind_text(st, 1, "10001", -1, SQLITE_STATIC);
    std::vector<bench::RawFriendRow> rows;
    for (auto _ : state) {
        rows.clear();
        for (auto* st : statements) bench::rawReadFriendRows(raw, st, rows);
        if (rows.size() != static_cast<size_t>(kRows)) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows.data());
    }
    for (auto* st : statements) sqlite3_finalize(st);
    sqlite3_close(raw);
    perRow(state);
}

// The store's read of the same rows.
void Store(benchmark::State& state) {
    world();
    for (auto _ : state) {
        auto rows = QV_ZPMessageObject().fetchRecentChat();
        if (!rows || rows->size() != static_cast<size_t>(kRows)) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows);
    }
    perRow(state);
}

} // namespace

int main(int argc, char** argv) {
    // No avatar loader and no server run here: their warnings are noise.
    ::setenv("ZPCHAT_LOG_LEVEL", "error", 0);
    // The store is filled and the list opened before any benchmark runs, so
    // that a profile of one benchmark holds its own work only.
    world();
    // One time unit for both: the ratio is taken of the reported times.
    benchmark::RegisterBenchmark("Reload", Reload)
        ->ComputeStatistics("min", bench::minimum)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Bare", Bare)->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Store", Store)->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kMicrosecond);

    bench::RatioReporter reporter("conversation list / bare sqlite3 read", "",
                                  {{"reload per row / read per row", "Reload", "Bare"},
                                   {"store read per row / read per row", "Store", "Bare"}});
    const int status = bench::runRepeated(argc, argv, reporter);
    worldSlot().reset();
    return status;
}

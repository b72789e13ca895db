// The chat screen as a person waits for it, in one store with two
// one-to-one conversations: a long one of 100,000 stored texts and a short
// one of 1,000 (varied lengths, a third of them mine). Every frame is drawn
// as the desktop window draws it ("frame": the window laid out, drawn where
// it changed into the canvas it keeps, composed over white; no image made):
//
// - Open/100000, Open/1000: the screen made for the partner as the
//   conversation list opens it (entry fields, init, pushed on the
//   navigation stack), its first page read and shown: the queued
//   completion run and the window's next frame. Closing it again is not
//   timed.
// - Bare/first_page: what opening the long one cannot do without: its
//   first page (20 rows) read with plain sqlite3 calls on the user's
//   database file (its own connection, the store's SELECT, every column
//   read), and each text laid out once with plain Pango at the bubble's
//   text width (the screen's width less QV_ZPEmoji::kMaxWidthInset) in the
//   chat font.
// - Append: with the long chat open at its first page, one incoming text:
//   stored as the session stores it (insert), announced to the open chat
//   (notifyNewMsg), what the screen queued for it run (the scroll to the
//   new last row, the clock moved on 0.1 s) and the window's next frame.
//   The texts appended are deleted again after each repetition (not timed).
//   "Append" times the append up to the window laid out for its next frame;
//   "Append/frame" times that frame alone (the whole table scrolled, drawn
//   anew), which costs the same whatever was appended and is read against
//   the 16.7 ms of one frame at 60 frames/s.
// - Bare/append: the same text inserted with plain sqlite3 calls into the
//   same table (its own connection) and laid out once with plain Pango at
//   the bubble's text width. Like each append, each starts just after the
//   whole window was drawn (untimed): a frame leaves the caches cold, and
//   a reference timed in a tight loop with warm ones costs half as much.
//
// - Diag/layOut, Diag/measure, Diag/bare, Diag/insert (diagnostics, in no
//   ratio): one new text laid out as the text cell does for its height,
//   measured with the text layout alone, and with plain Pango; one
//   incoming text stored by the store's insert alone. Read against Append:
//   there the frame drawn between appends leaves the caches cold.
//
// The printed ratios: open at 100,000 over open at 1,000 (what the size of
// the conversation costs; goal 1.2 at most), open over the bare first page
// (goal 3 at most), and append over the bare append (goal 3 at most);
// below them the frame after an append over one frame (16.7 ms).
//
// No server is started and the session stays disconnected: the screen's
// profile request goes to a closed loopback port and fails at once. The
// run loop runs on the manual clock. The store lives in a temporary app
// home ($TMPDIR, else /dev/shm when there is one).

#include "BarePango.h"
#include "BenchRatios.h"
#include "FrameBudgetReporter.h"
#include "Database.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPEmoji.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TextLayout.h"
#include "RawMessagePage.h"
#include "ScreenBenchSteps.h"
#include "ScreenBenchWorld.h"
#include "ZPChatCellTable.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kMe = "10050";
constexpr const char* kLongPartner = "10060";
constexpr const char* kShortPartner = "10070";
constexpr std::int64_t kLongStored = 100000;
constexpr std::int64_t kShortStored = 1000;
constexpr std::int64_t kFirstPage = 20;

using ChatScreen = QV_ZPChat_QVViewController;
using MsgRef = std::shared_ptr<QV_ZPMessageObject>;

MsgRef chatScreenBenchMessage(const std::string& id, const std::string& partner, const std::string& text, bool mine,
                              double timeSend) {
    auto m = std::make_shared<QV_ZPMessageObject>();
    m->messageId = id;
    m->type = QV_ZPMessageObject::kTypeText;
    m->content = text;
    m->fromUserId = mine ? kMe : partner;
    m->fromUserName = mine ? "Me" : "Ann";
    m->toUserId = mine ? partner : kMe;
    m->isSend = 1;
    // Read already: the screen sends no read receipt (the session is
    // disconnected, and receipts are the session's cost, not the screen's).
    m->isRead = 1;
    m->timeSend = timeSend;
    m->isTimeSendCorrected = true;
    return m;
}

// The signed-in user's store with both conversations (written once, in one
// transaction) and their conversation rows, over the home screen.
struct ChatScreenBenchWorld : ScreenBenchWorld {
    std::shared_ptr<QV_ZPUserObject> longPartner, shortPartner;
    std::uint32_t seed = 4242;
    int appended = 0;

    ChatScreenBenchWorld() : ScreenBenchWorld("zpchat-chat-screen", kMe) {
        const double first = clock->wallNow() - static_cast<double>(kLongStored) - 1000;
        {
            auto tx = db->beginTransaction();
            for (const auto& [partner, stored] : {std::pair{kLongPartner, kLongStored}, {kShortPartner, kShortStored}})
                for (std::int64_t i = 0; i < stored; ++i) {
                    auto m = chatScreenBenchMessage(std::string(partner) + "-" + std::to_string(i), partner,
                                                    bench::chatText(seed), i % 3 == 0,
                                                    first + static_cast<double>(kLongStored - stored + i));
                    if (!m->insert()) std::abort();
                }
            if (!tx.commit()) std::abort();
        }
        longPartner = makePartner(kLongPartner, first + static_cast<double>(kLongStored - 1));
        shortPartner = makePartner(kShortPartner, first + static_cast<double>(kLongStored - 1));

        ZPChatCellTable::registerHeights();
        showHome();
        window->layoutIfNeeded();
        drawFrame();
    }

    static std::shared_ptr<QV_ZPUserObject> makePartner(const char* id, double newest) {
        auto partner = std::make_shared<QV_ZPUserObject>();
        partner->userId = id;
        partner->userNickname = "Ann";
        partner->status = 2;
        // Synced up to its newest message: opening asks the archive nothing.
        partner->timeSend = newest;
        partner->downloadTime = newest;
        if (!partner->insert()) std::abort();
        return partner;
    }

    void close(const std::shared_ptr<ChatScreen>& chat) {
        chat->actionQuit();
        settle(1.5);
        drawFrame();
    }

    // The next incoming text of the long conversation, as the session posts it.
    MsgRef incoming() {
        const int n = ++appended;
        return chatScreenBenchMessage("in-" + std::to_string(n), kLongPartner, bench::chatText(seed), false,
                                      clock->wallNow() + 0.1 * n);
    }

    // Drops what the appends stored (the rows whose ids begin with `prefix`).
    void forget(const std::string& prefix) {
        const std::string table = platform::Database::quoteIdentifier(std::string("msg_") + kLongPartner);
        if (!db->executeUpdate("DELETE FROM " + table + " WHERE messageId LIKE ?", prefix + "%")) std::abort();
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

// The bubble's text width and the chat font's size, as the text cell sets
// its label.
double bubbleTextWidth() { return platform::Screen::bounds().width() - QV_ZPEmoji::kMaxWidthInset; }
double chatFontSize() { return QV_ZPConstant::sharedConstant().chatFont(); }

void Open(benchmark::State& state, bool longOne) {
    auto& w = world();
    const auto& partner = longOne ? w.longPartner : w.shortPartner;
    for (auto _ : state) {
        auto chat = bench::openShownChat(w, partner);
        state.PauseTiming();
        if (chat->array.size() != static_cast<size_t>(kFirstPage) || chat->tableView->visibleCells().empty())
            state.SkipWithError("the first page is not shown");
        w.close(chat);
        chat.reset();
        state.ResumeTiming();
    }
}

void BareFirstPage(benchmark::State& state) {
    auto& w = world();
    bench::RawConnection raw(w.db->path());
    sqlite3_stmt* page = raw.prepare(bench::firstPageSql(kLongPartner));
    const bench::BarePango pango;
    const double width = bubbleTextWidth(), size = chatFontSize();
    int contentColumn = -1;
    for (int c = 0; c < sqlite3_column_count(page); ++c)
        if (std::string(sqlite3_column_name(page, c)) == "content") contentColumn = c;
    for (auto _ : state) {
        const auto rows = bench::readFirstPage(page, kLongPartner, kFirstPage);
        double total = 0;
        for (const auto& row : rows) total += pango.height(row[static_cast<size_t>(contentColumn)], width, size);
        benchmark::DoNotOptimize(total);
        if (rows.size() != static_cast<size_t>(kFirstPage)) state.SkipWithError("wrong page size");
    }
    sqlite3_finalize(page);
}

// `frame`: what is timed is the window's next frame after the append, the
// append itself untimed; else the append without the frame (the frame is
// drawn, untimed, so that every append starts from a drawn window).
void Append(benchmark::State& state, bool frame) {
    auto& w = world();
    auto chat = bench::openShownChat(w, w.longPartner);
    w.settle(1.5);
    w.drawFrame();
    const std::string prefix = "in-";
    size_t shown = chat->array.size();
    for (auto _ : state) {
        state.PauseTiming();
        auto m = w.incoming();
        if (!frame) state.ResumeTiming();
        // As the session stores a received text and announces it to the
        // open chat; the window laid out as before its next frame.
        if (!m->insert()) std::abort();
        m->notifyNewMsg();
        w.clock->advance(0.1);
        ChatScreenBenchWorld::drain();
        w.window->layoutIfNeeded();
        if (frame) {
            state.ResumeTiming();
        } else {
            state.PauseTiming();
        }
        auto drawn = w.drawFrame();
        benchmark::DoNotOptimize(drawn);
        if (frame) state.PauseTiming();
        if (chat->array.size() != ++shown) state.SkipWithError("the message was not appended");
        state.ResumeTiming();
    }
    w.close(chat);
    chat.reset();
    w.forget(prefix);
}

void BareAppend(benchmark::State& state) {
    auto& w = world();
    bench::RawConnection raw(w.db->path());
    sqlite3_stmt* insert = raw.prepare(
        "INSERT INTO " + platform::Database::quoteIdentifier(std::string("msg_") + kLongPartner) +
        " (messageId, type, content, fromUserId, fromUserName, toUserId, isSend, isRead, timeSend)"
        " VALUES (?, ?, ?, ?, ?, ?, 1, 1, ?)");
    const bench::BarePango pango;
    const double width = bubbleTextWidth(), size = chatFontSize();
    for (auto _ : state) {
        state.PauseTiming();
        auto m = w.incoming();
        // As before each append: the whole window drawn just before, so both
        // start from the caches a frame leaves.
        w.window->setNeedsFullRedraw();
        benchmark::DoNotOptimize(w.drawFrame());
        state.ResumeTiming();
        sqlite3_reset(insert);
        sqlite3_bind_text(insert, 1, m->messageId->c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 2, QV_ZPMessageObject::kTypeText);
        sqlite3_bind_text(insert, 3, m->content->c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, kLongPartner, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 5, "Ann", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 6, kMe, -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 7, *m->timeSend);
        if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("the raw insert failed");
        benchmark::DoNotOptimize(pango.height(*m->content, width, size));
    }
    sqlite3_finalize(insert);
    w.forget("in-");
}

// Diagnostics: one new text laid out as the text cell lays it out for its
// height (QV_ZPEmoji::layOut), and with the text layout alone.
void DiagLayOut(benchmark::State& state, int how) {
    world();
    std::uint32_t seed = 777;
    QV_ZPEmoji::Style style;
    style.font = platform::Font::systemFont(chatFontSize());
    style.maxWidth = QV_ZPEmoji::defaultMaxWidth();
    const bench::BarePango pango;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string text = bench::chatText(seed);
        state.ResumeTiming();
        if (how == 0) benchmark::DoNotOptimize(QV_ZPEmoji::layOut(text, style));
        if (how == 1) benchmark::DoNotOptimize(platform::TextLayout::measure(text, style.font, style.maxWidth));
        if (how == 2) benchmark::DoNotOptimize(pango.height(text, style.maxWidth, chatFontSize()));
    }
}

// Diagnostic: the store's insert of one incoming text alone.
void DiagInsert(benchmark::State& state) {
    auto& w = world();
    for (auto _ : state) {
        state.PauseTiming();
        auto m = w.incoming();
        state.ResumeTiming();
        if (!m->insert()) state.SkipWithError("the insert failed");
    }
    w.forget("in-");
}

} // namespace

int main(int argc, char** argv) {
    // No avatar loader and no server run here: their warnings are noise.
    ::setenv("ZPCHAT_LOG_LEVEL", "error", 0);
    // One time unit for all: the ratios are taken of the reported times.
    for (const bool longOne : {true, false})
        benchmark::RegisterBenchmark(longOne ? "Open/100000" : "Open/1000", Open, longOne)
            ->ComputeStatistics("min", bench::minimum)
            ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Bare/first_page", BareFirstPage)
        ->ComputeStatistics("min", bench::minimum)
        ->Unit(benchmark::kMicrosecond);
    for (const bool frame : {false, true})
        benchmark::RegisterBenchmark(frame ? "Append/frame" : "Append", Append, frame)
            ->ComputeStatistics("min", bench::minimum)
            ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Bare/append", BareAppend)
        ->ComputeStatistics("min", bench::minimum)
        ->Unit(benchmark::kMicrosecond);

    for (const int how : {0, 1, 2})
        benchmark::RegisterBenchmark(how == 0 ? "Diag/layOut" : how == 1 ? "Diag/measure" : "Diag/bare", DiagLayOut, how)
            ->ComputeStatistics("min", bench::minimum)
            ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Diag/insert", DiagInsert)
        ->ComputeStatistics("min", bench::minimum)
        ->Unit(benchmark::kMicrosecond);
    bench::FrameBudgetReporter reporter("chat screen / reference",
                                        {{"open at 100,000 / open at 1,000", "Open/100000", "Open/1000"},
                                         {"open / bare first page", "Open/100000", "Bare/first_page"},
                                         {"append / bare append", "Append", "Bare/append"}},
                                        {"Append/frame"});
    const int status = bench::runRepeated(argc, argv, reporter);
    worldSlot().reset();
    return status;
}

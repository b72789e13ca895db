// One frame of a scroll, as the desktop window draws it while a finger
// drags a list: the content offset moved by a drag step (12 points), then
// the window's next frame (WindowFrameBuffer::drawFrame at scale 2 on the
// phone58 screen, 750x1624 pixels: laid out, drawn where it changed into
// the canvas it keeps, composed over white). The offset goes up and down
// within a stretch of the list, so no frame loads more rows.
//
// - Chat: the chat screen on a conversation of 300 stored texts of varied
//   length (a third of them mine), its newest page shown (about 20 bubbles
//   in view), its table dragged.
// - Contacts: the friend list of the contacts tab on 300 stored friends,
//   its table dragged.
// - Bare: what a frame costs at the least: the same pixel count filled
//   with plain Cairo, blitted onto a second surface and composed over
//   white (a loop over the pixels).
//
// The printed ratios: each frame over the bare frame; below them each
// frame over one frame at 60 frames/s (16.7 ms) and over the 8 ms goal.
//
// No server is started: the screens' requests go to a closed loopback port
// and fail at once. The store lives in a temporary app home ($TMPDIR, else
// /dev/shm when there is one).

#include "BenchRatios.h"
#include "FrameBudgetReporter.h"
#include "QV_Addressbook_QVController.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPFriend_QVViewController.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "ScreenBenchSteps.h"
#include "ScreenBenchWorld.h"
#include "TableView.h"
#include "ZPChatCellTable.h"
#include "ZPImageLoader.h"
#include "ZPServer.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr const char* kMe = "10050";
constexpr const char* kPartner = "10060";
constexpr int kStored = 300;
constexpr int kFriends = 300;
// A typical drag step between two frames, and how far the drag goes before
// it turns back.
constexpr double kStep = 12;
constexpr double kStretch = 600;

struct ScrollBenchWorld : ScreenBenchWorld {
    std::shared_ptr<QV_ZPUserObject> partner;
    std::shared_ptr<QV_ZPChat_QVViewController> chat;
    std::shared_ptr<QV_Addressbook_QVController> tab;
    std::shared_ptr<QV_ZPFriend_QVViewController> friends;

    ScrollBenchWorld() : ScreenBenchWorld("zpchat-scroll-frame", kMe) {
        std::uint32_t seed = 4242;
        const double first = clock->wallNow() - kStored - 1000;
        {
            auto tx = db->beginTransaction();
            for (int i = 0; i < kStored; ++i) {
                auto m = std::make_shared<QV_ZPMessageObject>();
                const bool mine = i % 3 == 0;
                m->messageId = "m-" + std::to_string(i);
                m->type = QV_ZPMessageObject::kTypeText;
                m->content = bench::chatText(seed, 14);
                m->fromUserId = mine ? kMe : kPartner;
                m->fromUserName = mine ? "Me" : "Ann";
                m->toUserId = mine ? kPartner : kMe;
                m->isSend = 1;
                m->isRead = 1;
                m->timeSend = first + i;
                m->isTimeSendCorrected = true;
                if (!m->insert()) std::abort();
            }
            static const char* const names[] = {"张伟", "李芳", "王娜", "Anna", "Ben", "Chloe", "刘敏", "David"};
            for (int i = 0; i < kFriends; ++i) {
                auto row = std::make_shared<QV_ZPUserObject>();
                row->userId = std::to_string(300000 + i);
                row->userNickname = std::string(names[i % 8]) + " " + std::to_string(i);
                if (i % 13 == 0) row->remarkName = "Remark " + std::to_string(i);
                row->status = 2;
                row->userType = 0;
                if (!row->insert()) std::abort();
            }
            if (!tx.commit()) std::abort();
        }
        partner = std::make_shared<QV_ZPUserObject>();
        partner->userId = kPartner;
        partner->userNickname = "Ann";
        partner->status = 2;
        partner->timeSend = first + kStored - 1;
        partner->downloadTime = first + kStored - 1;
        if (!partner->insert()) std::abort();

        ZPChatCellTable::registerHeights();
        // The app's picture loader: the avatars' downloads fail (no server)
        // and the cells show the pictures and name tiles they fall back to.
        installDesktopImageLoader();
        showHome();
        window->layoutIfNeeded();
        drawFrame();
    }

    ~ScrollBenchWorld() {
        window->setRootViewController(nullptr);
        chat.reset();
        friends.reset();
        tab.reset();
        drain();
        ZPServer::sharedServer().imageLoader.reset();
    }

    void openChat() {
        chat = bench::openShownChat(*this, partner);
        settle(1.5);
        drawFrame();
    }

    void closeChat() {
        chat->actionQuit();
        settle(1.5);
        drawFrame();
        chat.reset();
    }

    void openContacts() {
        tab = std::make_shared<QV_Addressbook_QVController>();
        tab->init();
        navigation->pushViewController(tab, false);
        friends = tab->friendVC();
        if (!friends) std::abort();
        while (friends->sortsShown() != friends->sortsStarted()) platform::RunLoop::main().runOnce(0.001);
        settle(1);
        drawFrame();
    }

    void closeContacts() {
        navigation->popViewController(false);
        settle(1);
        drawFrame();
        friends.reset();
        tab.reset();
    }
};

std::unique_ptr<ScrollBenchWorld>& worldSlot() {
    static std::unique_ptr<ScrollBenchWorld> w;
    return w;
}

ScrollBenchWorld& world() {
    auto& w = worldSlot();
    if (!w) w = std::make_unique<ScrollBenchWorld>();
    return *w;
}

// The drag: from `from` towards `from + direction * kStretch` and back, one
// step a frame, each frame timed with the offset set before it.
void drag(benchmark::State& state, ScrollBenchWorld& w, platform::TableView& table, double from, double direction) {
    const double lowest = std::min(from, from + direction * kStretch);
    const double highest = std::max(from, from + direction * kStretch);
    double y = from, step = direction * kStep;
    for (auto _ : state) {
        if (y + step < lowest || y + step > highest) step = -step;
        y += step;
        table.setContentOffset({0, y});
        benchmark::DoNotOptimize(w.drawFrame());
    }
    if (table.visibleCells().size() < 8) state.SkipWithError("too few rows in view");
    table.setContentOffset({0, from});
    w.drawFrame();
}

// Where a drag down the list from there stays inside it.
double middleOf(const platform::TableView& table) {
    const double room = table.contentSize().height - table.bounds().height() - kStretch;
    return std::max(0.0, std::floor(room / 2));
}

void Chat(benchmark::State& state) {
    auto& w = world();
    w.openChat();
    auto& table = *w.chat->tableView;
    drag(state, w, table, middleOf(table), 1);
    w.closeChat();
}

void Contacts(benchmark::State& state) {
    auto& w = world();
    w.openContacts();
    auto& table = *w.friends->tableView;
    drag(state, w, table, middleOf(table), 1);
    w.closeContacts();
}

// Plain Cairo: a frame's pixels filled, blitted onto the kept surface and
// composed over white.
void Bare(benchmark::State& state) {
    world();
    const platform::Rect screen = platform::Screen::bounds();
    const double scale = platform::Screen::scale();
    const int width = static_cast<int>(screen.width() * scale), height = static_cast<int>(screen.height() * scale);
    cairo_surface_t* drawn = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_t* kept = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    std::vector<std::uint32_t> opaque(static_cast<size_t>(width) * height);
    cairo_t* fill = cairo_create(drawn);
    cairo_t* blit = cairo_create(kept);
    int shade = 0;
    for (auto _ : state) {
        shade = (shade + 1) % 64;
        cairo_set_source_rgba(fill, 0.9, 0.9, 0.9 - shade / 255.0, 0.95);
        cairo_set_operator(fill, CAIRO_OPERATOR_SOURCE);
        cairo_paint(fill);
        cairo_surface_flush(drawn);
        cairo_set_source_surface(blit, drawn, 0, 0);
        cairo_set_operator(blit, CAIRO_OPERATOR_SOURCE);
        cairo_paint(blit);
        cairo_surface_flush(kept);
        const auto* pixels = cairo_image_surface_get_data(kept);
        const int stride = cairo_image_surface_get_stride(kept);
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + static_cast<size_t>(y) * stride);
            std::uint32_t* line = opaque.data() + static_cast<size_t>(y) * width;
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = row[x], rest = 255 - (p >> 24);
                const std::uint32_t r = std::min(((p >> 16) & 0xff) + rest, 255u);
                const std::uint32_t g = std::min(((p >> 8) & 0xff) + rest, 255u);
                const std::uint32_t b = std::min((p & 0xff) + rest, 255u);
                line[x] = 0xff000000u | r << 16 | g << 8 | b;
            }
        }
        benchmark::DoNotOptimize(opaque.data());
        cairo_surface_mark_dirty(drawn);
    }
    cairo_destroy(blit);
    cairo_destroy(fill);
    cairo_surface_destroy(kept);
    cairo_surface_destroy(drawn);
}

} // namespace

int main(int argc, char** argv) {
    // No avatar loader and no server run here: their warnings are noise.
    ::setenv("ZPCHAT_LOG_LEVEL", "error", 0);
    benchmark::RegisterBenchmark("Frame/chat", Chat)->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Frame/contacts", Contacts)
        ->ComputeStatistics("min", bench::minimum)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Bare/frame", Bare)->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kMicrosecond);
    bench::FrameBudgetReporter reporter("scroll frame / bare frame",
                                        {{"chat frame / bare frame", "Frame/chat", "Bare/frame"},
                                         {"contacts frame / bare frame", "Frame/contacts", "Bare/frame"}},
                                        {"Frame/chat", "Frame/contacts", "Bare/frame"}, 8);
    const int status = bench::runRepeated(argc, argv, reporter);
    worldSlot().reset();
    return status;
}

// The friend list of the contacts tab on 5,000 stored friends (half Chinese
// names, half Latin, some with remarks, a few beginning with digits or
// emoji), beside the store's own read of the same rows:
//
// - Shown: with the contacts tab open, the friend list read again from the
//   store (refresh: the rows read, the pinyin grouping on the worker pool,
//   its result on the main run loop, the sections and the letter index set,
//   the table reloaded), then the window's next frame as the desktop
//   window draws it. Reported per friend.
// - Bare: QV_fetchAllFriendsFromLocal of the same 5,000 rows and the same
//   pinyin grouping of them (on the worker pool, its result on the main
//   run loop), per friend: what the screen adds is the rest.
//
// The printed ratio: shown per friend over the bare read and sort per
// friend.
//
// No server is started: the screens' requests go to a closed loopback port
// and fail at once. The store lives in a temporary app home ($TMPDIR, else
// /dev/shm when there is one).

#include "BMChineseSort.h"
#include "BenchRatios.h"
#include "ScreenBenchWorld.h"

#include "QV_Addressbook_QVController.h"
#include "QV_ZPFriend_QVViewController.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Window.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>
#include <vector>
#include <memory>
#include <string>

namespace {

constexpr const char* kMe = "10050";
constexpr int kFriends = 5000;

struct FriendListBenchWorld : ScreenBenchWorld {
    std::shared_ptr<QV_Addressbook_QVController> tab;
    std::shared_ptr<QV_ZPFriend_QVViewController> friends;

    FriendListBenchWorld() : ScreenBenchWorld("zpchat-friend-list", kMe) {
        static const char* const chinese[] = {"张", "李", "王", "刘", "陈", "杨", "赵", "黄", "周", "吴"};
        static const char* const given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋"};
        static const char* const latin[] = {"Anna", "Ben", "Chloe", "David", "Emma", "Frank", "Grace", "Henry"};
        {
            auto tx = db->beginTransaction();
            for (int i = 0; i < kFriends; ++i) {
                auto row = std::make_shared<QV_ZPUserObject>();
                row->userId = std::to_string(300000 + i);
                if (i % 97 == 0)
                    row->userNickname = std::to_string(i) + " club";
                else if (i % 101 == 0)
                    row->userNickname = "😀 " + std::to_string(i);
                else if (i % 2)
                    row->userNickname = std::string(chinese[i % 10]) + given[(i / 10) % 10] + given[(i / 7) % 10];
                else
                    row->userNickname = std::string(latin[i % 8]) + " " + std::to_string(i);
                if (i % 13 == 0) row->remarkName = "Remark " + std::to_string(i);
                row->status = 2;
                row->userType = 0;
                if (!row->insert()) std::abort();
            }
            if (!tx.commit()) std::abort();
        }
        showHome();
        tab = std::make_shared<QV_Addressbook_QVController>();
        tab->init();
        navigation->pushViewController(tab, false);
        friends = tab->friendVC();
        if (!friends) std::abort();
        waitForSections();
        settle(1);
    }

    ~FriendListBenchWorld() {
        window->setRootViewController(nullptr);
        friends.reset();
        tab.reset();
    }

    // Until the last grouping started is on screen.
    void waitForSections() {
        while (friends->sortsShown() != friends->sortsStarted()) platform::RunLoop::main().runOnce(0.001);
    }
};

std::unique_ptr<FriendListBenchWorld>& worldSlot() {
    static std::unique_ptr<FriendListBenchWorld> w;
    return w;
}

FriendListBenchWorld& world() {
    auto& w = worldSlot();
    if (!w) w = std::make_unique<FriendListBenchWorld>();
    return *w;
}

void perFriend(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kFriends);
    state.counters["per_friend"] = benchmark::Counter(
        kFriends, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Shown(benchmark::State& state) {
    auto& w = world();
    for (auto _ : state) {
        w.friends->refresh();
        w.waitForSections();
        auto frame = w.drawFrame();
        benchmark::DoNotOptimize(frame);
        state.PauseTiming();
        size_t rows = 0;
        for (const auto& section : w.friends->letterResultArr) rows += section.size();
        if (rows != static_cast<size_t>(kFriends) || w.friends->indexArray.empty() ||
            w.friends->indexArray.back() != "#" || w.friends->tableView->visibleCells().empty())
            state.SkipWithError("the friends were not grouped and shown");
        state.ResumeTiming();
    }
    perFriend(state);
}

// The store and the sort alone: the rows the list reads, grouped as the
// list groups them (QV_AddressbookSuper_QVController::groupRows).
void Bare(benchmark::State& state) {
    world();
    for (auto _ : state) {
        auto rows = QV_ZPUserObject::sharedUserInstance()->QV_fetchAllFriendsFromLocal();
        if (!rows || rows->size() != static_cast<size_t>(kFriends)) state.SkipWithError("wrong row count");
        BMChineseSortSetting::share().sortMode = 2;
        BMChineseSort::Elements elements;
        elements.reserve(rows ? rows->size() : 0);
        if (rows)
            for (const auto& user : *rows)
                if (!QV_AddressbookSuper_QVController::displayName(*user).empty()) elements.emplace_back(user);
        size_t grouped = 0;
        bool done = false;
        BMChineseSort::sortAndGroup(std::move(elements), std::string("userNickname"),
                                    [&](bool success, std::optional<BMChineseSort::Elements>,
                                        std::optional<std::vector<std::string>>,
                                        std::optional<std::vector<BMChineseSort::Elements>> sections) {
                                        if (success && sections)
                                            for (const auto& section : *sections) grouped += section.size();
                                        done = true;
                                    });
        while (!done) platform::RunLoop::main().runOnce(0.001);
        if (grouped != static_cast<size_t>(kFriends)) state.SkipWithError("the friends were not grouped");
        benchmark::DoNotOptimize(rows);
    }
    perFriend(state);
}

} // namespace

int main(int argc, char** argv) {
    // No avatar loader and no server run here: their warnings are noise.
    ::setenv("ZPCHAT_LOG_LEVEL", "error", 0);
    benchmark::RegisterBenchmark("Shown", Shown)->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Bare", Bare)->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kMillisecond);

    bench::RatioReporter reporter("friend list / bare store read", "",
                                  {{"shown per friend / read and sort per friend", "Shown", "Bare"}});
    const int status = bench::runRepeated(argc, argv, reporter);
    worldSlot().reset();
    return status;
}

// The live room's gift banners fed by 10 to 100 senders on the manual clock:
// each sender gives one gift three times, a second apart, from a seeded
// start within the first 20 s. The manager (combos merged, finished counts
// remembered, two serial lanes) against a bare two-lane queue without
// caches, where every gift is a banner of its own that holds its lane for a
// banner's full life. Timed: the whole run, from the first gift until both
// lanes are empty. Counters from one untimed pass: the most banners waiting
// in each lane, and the mean time from a gift to the start of the banner
// that shows it, per lane.

#include "BenchRatios.h"
#include "Image.h"
#include "OperationQueue.h"
#include "PresentView.h"
#include "QV_AnimOperationManager.h"
#include "RunLoop.h"
#include "View.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kRoomWidth = 375;
constexpr double kStep = 0.01; // the untimed pass's polling step
constexpr int kRepeats = 3;

struct Gift {
    double at;
    std::string key;
};

std::vector<Gift> scenario(int senders) {
    std::mt19937 random(62);
    std::uniform_real_distribution<double> start(0, 20);
    std::vector<Gift> gifts;
    for (int i = 0; i < senders; ++i) {
        const double first = start(random);
        const std::string key = std::to_string(10000 + i) + "_1";
        for (int r = 0; r < kRepeats; ++r) gifts.push_back({first + r, key});
    }
    std::stable_sort(gifts.begin(), gifts.end(), [](const Gift& a, const Gift& b) { return a.at < b.at; });
    return gifts;
}

GiftModel model() {
    static const GiftModel m = [] {
        GiftModel g;
        g.name = "Sender";
        g.giftName = "Rose";
        g.headImage = platform::Image::solidColor(platform::Color::redColor(), {40, 40});
        g.giftImage = platform::Image::solidColor(platform::Color::blueColor(), {50, 50});
        return g;
    }();
    return m;
}

bool oddLane(const std::string& key) { return QV_AnimOperationManager::leadingInteger(key) % 2 != 0; }

// The bare lane's banner: a plain view that slides in, stays a banner's
// life after the slide and goes.
class BareBanner : public platform::Operation {
public:
    BareBanner(std::shared_ptr<platform::View> parent, double y) : parent_(std::move(parent)), y_(y) {}

protected:
    void main() override {
        auto view = std::make_shared<platform::View>(platform::Rect(-kRoomWidth / 2, y_, kRoomWidth / 2, 40));
        parent_->addSubview(view);
        platform::View::animate(PresentView::kSlideDuration, [this, &view] { view->setFrame(platform::Rect(0, y_, kRoomWidth / 2, 40)); });
        std::weak_ptr<Operation> weakSelf = weak_from_this();
        timer_ = platform::RunLoop::main().postAfter(
            PresentView::kSlideDuration + PresentView::kHideAfterBump + PresentView::kHideDelay +
                PresentView::kHideDuration,
            [weakSelf, view] {
                view->removeFromSuperview();
                if (auto self = std::static_pointer_cast<BareBanner>(weakSelf.lock())) self->finish();
            });
    }

private:
    std::shared_ptr<platform::View> parent_;
    double y_;
    platform::TimerToken timer_;
};

// One run of either form.
struct Lanes {
    virtual ~Lanes() = default;
    virtual void give(const Gift& gift) = 0;
    virtual size_t waiting(bool odd) = 0; // queued, not started
    virtual bool idle() = 0;
};

struct ManagerLanes : Lanes {
    std::shared_ptr<platform::View> room = std::make_shared<platform::View>(platform::Rect(0, 0, kRoomWidth, 812));
    QV_AnimOperationManager manager;
    ManagerLanes() { manager.parentView = room; }
    void give(const Gift& gift) override { manager.animWithUserID(gift.key, model()); }
    size_t waiting(bool odd) override {
        const auto ops = (odd ? manager.queue1() : manager.queue2()).operations();
        return static_cast<size_t>(std::count_if(ops.begin(), ops.end(), [](const auto& op) { return !op->isExecuting(); }));
    }
    bool idle() override { return manager.queue1().operationCount() == 0 && manager.queue2().operationCount() == 0; }
    // Whether the banner that shows this gift has started.
    bool started(const std::string& key) {
        const auto op = manager.operationForKey(key);
        return !op || op->isExecuting();
    }
};

struct BareLanes : Lanes {
    std::shared_ptr<platform::View> room = std::make_shared<platform::View>(platform::Rect(0, 0, kRoomWidth, 812));
    platform::OperationQueue odd, even;
    std::vector<std::shared_ptr<platform::Operation>> banners; // one per gift, in order
    void give(const Gift& gift) override {
        const bool isOdd = oddLane(gift.key);
        auto op = std::make_shared<BareBanner>(room, isOdd ? 300 : 240);
        banners.push_back(op);
        (isOdd ? odd : even).addOperation(op);
    }
    size_t waiting(bool isOdd) override {
        const auto ops = (isOdd ? odd : even).operations();
        return static_cast<size_t>(std::count_if(ops.begin(), ops.end(), [](const auto& op) { return !op->isExecuting(); }));
    }
    bool idle() override { return odd.operationCount() == 0 && even.operationCount() == 0; }
};

template <class L>
void play(L& lanes, const std::vector<Gift>& gifts, platform::ManualClock& clock, double& now) {
    for (const Gift& gift : gifts) {
        clock.advance(gift.at - now);
        now = gift.at;
        lanes.give(gift);
    }
    while (!lanes.idle()) {
        clock.advance(1);
        now += 1;
    }
    // The remembered counts are forgotten.
    clock.advance(QV_AnimOperationManager::kRememberSeconds + 1);
    now += QV_AnimOperationManager::kRememberSeconds + 1;
}

// The untimed pass: backlog and delay per lane.
template <class L>
void measure(benchmark::State& state, const std::vector<Gift>& gifts, platform::ManualClock& clock) {
    L lanes;
    double now = 0;
    size_t backlog[2] = {0, 0};
    double delaySum[2] = {0, 0};
    int delayCount[2] = {0, 0};
    struct Pending {
        double at;
        std::string key;
        size_t index;
    };
    std::vector<Pending> pending;
    size_t next = 0;
    auto check = [&] {
        for (int lane = 0; lane < 2; ++lane) backlog[lane] = std::max(backlog[lane], lanes.waiting(lane == 0));
        std::erase_if(pending, [&](const Pending& p) {
            bool started;
            if constexpr (std::is_same_v<L, ManagerLanes>)
                started = lanes.started(p.key);
            else
                started = lanes.banners[p.index]->isExecuting() || lanes.banners[p.index]->isFinished();
            if (!started) return false;
            const int lane = oddLane(p.key) ? 0 : 1;
            delaySum[lane] += now - p.at;
            ++delayCount[lane];
            return true;
        });
    };
    while (next < gifts.size() || !pending.empty() || !lanes.idle()) {
        while (next < gifts.size() && gifts[next].at <= now) {
            lanes.give(gifts[next]);
            pending.push_back({gifts[next].at, gifts[next].key, next});
            ++next;
        }
        clock.advance(kStep);
        now += kStep;
        check();
    }
    clock.advance(QV_AnimOperationManager::kRememberSeconds + 1);
    state.counters["backlog1"] = static_cast<double>(backlog[0]);
    state.counters["backlog2"] = static_cast<double>(backlog[1]);
    state.counters["delay1_s"] = delayCount[0] ? delaySum[0] / delayCount[0] : 0;
    state.counters["delay2_s"] = delayCount[1] ? delaySum[1] / delayCount[1] : 0;
}

template <class L>
void run(benchmark::State& state) {
    auto clock = platform::RunLoop::main().useManualClock();
    const auto gifts = scenario(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        L lanes;
        double now = 0;
        play(lanes, gifts, *clock, now);
    }
    state.counters["time/gift"] = benchmark::Counter(static_cast<double>(gifts.size()),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
    measure<L>(state, gifts, *clock);
}

} // namespace

int main(int argc, char** argv) {
    for (const char* name : {"Banners/manager", "Banners/bare"}) {
        auto* b = benchmark::RegisterBenchmark(name, std::string(name) == "Banners/manager" ? run<ManagerLanes> : run<BareLanes>);
        b->Arg(10)->Arg(30)->Arg(100)->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kMillisecond);
    }
    bench::RatioReporter reporter("manager / bare two-lane queue", "",
                                  {{"10 senders", "Banners/manager/10", "Banners/bare/10"},
                                   {"30 senders", "Banners/manager/30", "Banners/bare/30"},
                                   {"100 senders", "Banners/manager/100", "Banners/bare/100"}});
    return bench::runRepeated(argc, argv, reporter);
}

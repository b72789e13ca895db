// The live room's bullet area (QV_BulletGroupView) fed 100, 300 and 1,000
// texts a second for 10 s on the run loop's manual clock, in frames of
// 1/60 s, beside the queue as first written down (texts in plain arrays
// that lose their first 15 by shifting the rest, the free-lane list refilled
// with every lane whenever it is empty, no views: a lane's bullet is a timer
// at the moment it would be fully on screen, from the same text widths).
// Both draw their lanes from one seeded source, so they hand out the same
// lanes in the same order.
//
//   Feed/area/<rate>  the area with its bullets, their phases and the pool
//   Feed/raw/<rate>   the literal queue
//
// Counters: per_text (CPU time per text, from the timing) and wait_s, the
// mean seconds from a text's arrival to its start (texts leave the queue
// first in, first out, so the k-th text started when the started count
// passed k), measured to the frame. More than about 8 texts a second is
// more than five lanes carry, so the waits grow with the backlog. At the
// end the program prints each area time over the literal queue's.

#include "BenchRatios.h"
#include "QV_BulletGroupView.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TextLayout.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kSeconds = 10;
constexpr int kLanes = 5;
constexpr uint32_t kSeed = 62;
constexpr double kMoveDuration = 5;

const std::vector<std::string>& texts() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> t;
        const char* words[] = {"hi", "666", "好漂亮", "hello everyone", "主播加油", "where is this place?",
                               "lol", "this stream is great tonight", "来了来了", "nice"};
        for (int i = 0; i < 50; ++i) {
            t.push_back(std::string(words[i % 10]) + (i % 3 == 0 ? " " + std::to_string(i) : ""));
        }
        return t;
    }();
    return all;
}

// What one run saw: how many texts arrived and the mean wait of those that
// started.
struct Outcome {
    size_t arrived = 0;
    size_t started = 0;
    double totalWait = 0;
};

// Feeds `rate` texts a second through `show`, frame by frame, and reads the
// number of texts started after each frame.
template <class Show, class Started>
Outcome feed(int rate, const std::shared_ptr<platform::ManualClock>& clock, Show show, Started started) {
    Outcome out;
    std::vector<double> arrivals;
    const double gap = 1.0 / rate;
    double nextArrival = 0;
    for (double t = 0; t < kSeconds; t += kFrame) {
        while (nextArrival <= t) {
            arrivals.push_back(t);
            show(texts()[out.arrived % texts().size()]);
            ++out.arrived;
            nextArrival += gap;
        }
        clock->advance(kFrame);
        const size_t now = std::min(started(out.arrived), arrivals.size());
        for (; out.started < now; ++out.started) {
            out.totalWait += t + kFrame - arrivals[out.started];
        }
    }
    return out;
}

// The queue as first written down, lane timing from the same formula as a
// bullet: fully on screen (2w - 20) / v after it starts, v = (w + S) / 5.
class LiteralQueue : public std::enable_shared_from_this<LiteralQueue> {
public:
    explicit LiteralQueue(uint32_t seed) : random_(seed) {}

    void show(const std::string& text) {
        if (text.empty()) return;
        whole_.push_back(text);
        if (!free_.empty()) {
            more();
            load();
        }
    }
    void startBullet() {
        if (batch_.empty()) more();
        load();
    }
    size_t waiting() const { return whole_.size() + batch_.size(); }

private:
    void more() {
        const size_t n = std::min<size_t>(15, whole_.size());
        batch_.insert(batch_.end(), whole_.begin(), whole_.begin() + static_cast<std::ptrdiff_t>(n));
        whole_.erase(whole_.begin(), whole_.begin() + static_cast<std::ptrdiff_t>(n));
    }
    void load() {
        if (free_.empty()) {
            for (int lane = 0; lane < kLanes; ++lane) free_.push_back(lane);
        }
        const size_t rounds = free_.size();
        for (size_t i = 0; i < rounds && !batch_.empty(); ++i) {
            const std::string text = batch_.front();
            batch_.erase(batch_.begin());
            const size_t position = random_.next() % free_.size();
            const int lane = free_[position];
            free_.erase(free_.begin() + static_cast<std::ptrdiff_t>(position));
            start(text, lane);
        }
    }
    void start(const std::string& text, int lane) {
        const double w = platform::TextLayout::measure(text, platform::Font::systemFont(14), 1e6, 1).width + 10;
        const double s = platform::Screen::width();
        const double v = (w + s) / kMoveDuration;
        std::weak_ptr<LiteralQueue> weak = weak_from_this();
        platform::RunLoop::main().postAfter((2 * w - 20) / v, [weak, lane] {
            if (const auto q = weak.lock()) q->fullyShown(lane);
        });
    }
    void fullyShown(int lane) {
        if (batch_.empty()) more();
        if (batch_.empty()) {
            free_.push_back(lane);
            return;
        }
        const std::string text = batch_.front();
        batch_.erase(batch_.begin());
        start(text, lane);
    }

    LiveRandomSource random_;
    std::vector<std::string> whole_, batch_;
    std::vector<int> free_;
};

void report(benchmark::State& state, const Outcome& out, size_t runs) {
    state.counters["per_text"] = benchmark::Counter(static_cast<double>(out.arrived * runs),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["wait_s"] = out.started ? out.totalWait / static_cast<double>(out.started) : 0;
}

void Area(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    Outcome out;
    size_t runs = 0;
    for (auto _ : state) {
        const auto clock = platform::RunLoop::main().useManualClock();
        auto area = QV_BulletGroupView::initWithFrame(platform::Rect(0, 0, platform::Screen::width(), 160), 30,
                                                      kLanes, std::make_shared<LiveRandomSource>(kSeed));
        BulletSettingDic settings;
        settings.setBulletTextColor(platform::Color::whiteColor());
        settings.setBulletAnimationDuration(kMoveDuration);
        area->setBulletDic(settings);
        area->startBullet();
        out = feed(
            rate, clock, [&](const std::string& t) { area->showNewBarrage(t); },
            [&](size_t arrived) { return arrived - area->wholeDataArray().size() - area->tmpLoadDataArray().size(); });
        area.reset();
        platform::RunLoop::main().resetForTesting();
        ++runs;
    }
    report(state, out, runs);
}

void Raw(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    Outcome out;
    size_t runs = 0;
    for (auto _ : state) {
        const auto clock = platform::RunLoop::main().useManualClock();
        auto queue = std::make_shared<LiteralQueue>(kSeed);
        queue->startBullet();
        out = feed(
            rate, clock, [&](const std::string& t) { queue->show(t); },
            [&](size_t arrived) { return arrived - queue->waiting(); });
        queue.reset();
        platform::RunLoop::main().resetForTesting();
        ++runs;
    }
    report(state, out, runs);
}

} // namespace

BENCHMARK(Area)
    ->Name("Feed/area")
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", bench::minimum);
BENCHMARK(Raw)
    ->Name("Feed/raw")
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", bench::minimum);

int main(int argc, char** argv) {
    bench::RatioReporter reporter("bullet area / literal queue", "",
                                  {{"Feed 100/s", "Feed/area/100", "Feed/raw/100"},
                                   {"Feed 300/s", "Feed/area/300", "Feed/raw/300"},
                                   {"Feed 1000/s", "Feed/area/1000", "Feed/raw/1000"}});
    return bench::runRepeated(argc, argv, reporter);
}

// One frame of the mouse wheel's glide on a 1,000-row table: twenty notches
// a second (a notch of 40 points every third frame), each frame the run
// loop's frame timer moving the offset on (ScrollView::scrollByWheel's
// eased step) and the table laid out for it (recycling the rows that left,
// configuring the ones that came in). No drawing: the frame's own work.
//
// - WheelFrame/glide: the wheel's glide, frame by frame.
// - WheelFrame/bare: the same distance a frame set directly as the offset
//   by a plain frame timer, the table laid out the same way.
//
// "moving" is the share of frames that moved the content. The printed
// ratio: glide over bare. Time runs on a manual clock, so a
// frame costs what its work costs, not the wait for it.

#include "BenchRatios.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TableView.h"
#include "Window.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr int kWheelRows = 1000;
constexpr double kWheelNotch = 40;
constexpr int kFramesPerNotch = 3;
constexpr double kWheelFrame = 1.0 / 60;

class WheelRows : public TableViewDataSource, public TableViewDelegate {
public:
    int numberOfRows(TableView&, int) override { return kWheelRows; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& p) override {
        auto cell = table.dequeueReusableCell("row");
        cell->textLabel()->setText("Row " + std::to_string(p.row));
        return cell;
    }
    double heightForRow(TableView&, const IndexPath&) override { return 60; }
};

struct WheelWorld {
    std::shared_ptr<ManualClock> clock = RunLoop::main().useManualClock();
    std::shared_ptr<WheelRows> rows = std::make_shared<WheelRows>();
    std::shared_ptr<TableView> table;
    std::shared_ptr<Window> window;
    double maxOffset = 0;

    WheelWorld() {
        Screen::setProfile(ScreenProfile::phone47());
        const Size screen = Screen::bounds().size;
        table = std::make_shared<TableView>(Rect(Point{}, screen));
        table->registerCellClass("row", [] { return std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row"); });
        table->setDataSource(rows);
        table->setDelegate(rows);
        window = std::make_shared<Window>(Rect(Point{}, screen));
        window->addSubview(table);
        window->layoutIfNeeded();
        maxOffset = table->maximumContentOffset().y;
    }
    ~WheelWorld() {
        window.reset();
        table.reset();
        RunLoop::main().resetForTesting();
    }
    // One frame: the frame timers fire, then the table is laid out.
    void frame() {
        clock->advance(kWheelFrame);
        window->layoutIfNeeded();
    }
};

void WheelGlide(benchmark::State& state) {
    WheelWorld world;
    double target = 0, direction = 1;
    int frame = 0;
    std::int64_t moved = 0;
    for (auto _ : state) {
        if (frame++ % kFramesPerNotch == 0) {
            if (target + direction * kWheelNotch > world.maxOffset || target + direction * kWheelNotch < 0)
                direction = -direction;
            target += direction * kWheelNotch;
            world.table->scrollByWheel({0, direction * kWheelNotch});
        }
        const double before = world.table->contentOffset().y;
        world.frame();
        if (world.table->contentOffset().y != before) ++moved;
    }
    // The share of frames that moved the content (all of them at this rate).
    state.counters["moving"] = static_cast<double>(moved) / static_cast<double>(state.iterations());
}

void WheelBare(benchmark::State& state) {
    WheelWorld world;
    double y = 0, direction = 1;
    TimerToken timer = RunLoop::main().scheduleTimer(kWheelFrame, true, [&] {
        const double step = direction * kWheelNotch / kFramesPerNotch;
        if (y + step > world.maxOffset || y + step < 0) direction = -direction;
        y += direction * kWheelNotch / kFramesPerNotch;
        world.table->setContentOffset({0, y});
    });
    std::int64_t moved = 0;
    for (auto _ : state) {
        const double before = world.table->contentOffset().y;
        world.frame();
        if (world.table->contentOffset().y != before) ++moved;
    }
    timer.reset();
    state.counters["moving"] = static_cast<double>(moved) / static_cast<double>(state.iterations());
}

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("WheelFrame/glide", WheelGlide)
        ->ComputeStatistics("min", bench::minimum)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("WheelFrame/bare", WheelBare)
        ->ComputeStatistics("min", bench::minimum)
        ->Unit(benchmark::kMicrosecond);
    bench::RatioReporter reporter("wheel frame, glide / bare", "bare");
    return bench::runRepeated(argc, argv, reporter);
}

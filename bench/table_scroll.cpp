// Scrolling a 10,000-row table of two-label cells (a title and a subtitle,
// the shape of a contact list) by one screen per frame: set the content
// offset, then the window's next frame as the desktop window draws it
// (WindowFrameBuffer at scale 2: laid out, recycling the cells that left
// and configuring the ones that came in, drawn where it changed into the
// canvas it keeps, composed over white).
//
// Counters: "per_frame" is the time of one frame (offset + layout + frame).

#include "Screen.h"
#include "TableView.h"
#include "Window.h"
#include "WindowFrameBuffer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr int kRows = 10000;
constexpr double kScale = 2;

class Contacts : public TableViewDataSource, public TableViewDelegate {
public:
    Contacts() {
        names.reserve(kRows);
        notes.reserve(kRows);
        const char* const firsts[] = {"张三", "李四", "Wang Wu", "赵六", "Alice", "Bob Smith"};
        const char* const lines[] = {"今天下午的会议改到三点", "Project sync moved to 3 pm", "[图片]",
                                     "好的，收到 👍", "Invoice attached"};
        for (int i = 0; i < kRows; ++i) {
            names.push_back(std::string(firsts[i % 6]) + " " + std::to_string(i));
            notes.push_back(lines[i % 5]);
        }
    }
    int numberOfRows(TableView&, int) override { return kRows; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& p) override {
        auto cell = table.dequeueReusableCell("contact");
        cell->textLabel()->setText(names[p.row]);
        cell->detailTextLabel()->setText(notes[p.row]);
        return cell;
    }
    double heightForRow(TableView&, const IndexPath&) override { return 60; }

    std::vector<std::string> names, notes;
};

void BM_TableScrollFrame(benchmark::State& state) {
    Screen::setProfile(ScreenProfile::phone47());
    const Size screen = Screen::bounds().size;
    auto contacts = std::make_shared<Contacts>();
    auto table = std::make_shared<TableView>(Rect(Point{}, screen));
    table->registerCellClass("contact", [] {
        auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "contact");
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    });
    table->setDataSource(contacts);
    table->setDelegate(contacts);
    auto window = std::make_shared<Window>(Rect(Point{}, screen));
    window->setBackgroundColor(Color::whiteColor());
    window->addSubview(table);
    WindowFrameBuffer frames;
    frames.drawFrame(*window, kScale);
    const double maxOffset = table->maximumContentOffset().y;

    double y = 0;
    for (auto _ : state) {
        y += screen.height;
        if (y > maxOffset) y = 0;
        table->setContentOffset({0, y});
        auto drawn = frames.drawFrame(*window, kScale);
        benchmark::DoNotOptimize(drawn);
    }
    state.counters["per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cells"] = static_cast<double>(table->visibleCells().size());
}
BENCHMARK(BM_TableScrollFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// Rendering a full phone screen of views: a 375 x 812 window at scale 3 with
// 50 labels (Chinese and English text in several fonts) and 50 image views
// (solid colours and gradients), the shape of a conversation list.
//
// Counters: "per_item" is the time of one render divided by the 100 views.
//
// Then a settings-like screen as the desktop window draws it (375 x 812 at
// scale 2): two switches and a slider, whose thumbs cast shadows, among rows
// of labels. Whole frames of it (the shadows kept from the last frame, or
// blurred again), and a frame after one label's text changed.

#include "Canvas.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "Screen.h"
#include "Slider.h"
#include "Switch.h"
#include "Window.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr int kLabels = 50;
constexpr int kImages = 50;
constexpr double kScale = 3;

const char* const kTexts[] = {
    "张三：今天下午的会议改到三点",
    "Project sync moved to 3 pm",
    "李四 [图片]",
    "王五：好的，收到 👍",
    "Release notes for version 2.4 are ready for review",
    "产品讨论组（12人）",
    "赵六：周末一起去爬山吗？天气预报说是晴天",
    "Invoice #20231114 attached",
};

Font fontFor(int i) {
    switch (i % 5) {
    case 0: return Font::systemFont(16);
    case 1: return Font::systemFont(13);
    case 2: return Font::boldSystemFont(17);
    case 3: return Font::mediumSystemFont(15);
    default: return Font::named("PingFangSC-Regular", 12);
    }
}

struct Scene {
    std::shared_ptr<Window> window;
    std::vector<std::shared_ptr<Label>> labels;
};

Scene buildScene() {
    Screen::setProfile(ScreenProfile::phone58());
    Scene scene;
    scene.window = std::make_shared<Window>(Rect(0, 0, 375, 812));
    scene.window->setBackgroundColor(Color::whiteColor());
    const double rowHeight = 812.0 / (kLabels / 2);
    for (int i = 0; i < kLabels; ++i) {
        double x = (i % 2) * 187.5;
        double y = (i / 2) * rowHeight;
        auto image = std::make_shared<ImageView>(Rect(x + 4, y + 4, rowHeight - 8, rowHeight - 8));
        Size size{rowHeight - 8, rowHeight - 8};
        if (i % 2 == 0) {
            image->setImage(Image::solidColor(Color::fromRgb(0x3377FF + 0x1020 * static_cast<uint32_t>(i)), size, kScale));
        } else {
            image->setImage(Image::linearGradient(size, {Color::fromRgb(0xFF6A00), Color::fromRgb(0xEE0979)}, {0, 0},
                                                  {size.width, size.height}, kScale));
        }
        image->setCornerRadius(4);
        image->setClipsToBounds(true);
        scene.window->addSubview(image);

        auto label = std::make_shared<Label>(Rect(x + rowHeight, y, 187.5 - rowHeight - 4, rowHeight));
        label->setText(kTexts[i % (sizeof kTexts / sizeof *kTexts)]);
        label->setFont(fontFor(i));
        label->setTextColor(i % 3 == 0 ? Color::fromRgb(0x333333) : Color::fromRgb(0x999999));
        scene.window->addSubview(label);
        scene.labels.push_back(label);
    }
    static_assert(kImages == kLabels, "one image per label");
    scene.window->layoutIfNeeded();
    return scene;
}

void setItemCounter(benchmark::State& state) {
    state.counters["per_item"] = benchmark::Counter(static_cast<double>(kLabels + kImages),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

// The same screen drawn again: text layouts already made.
void BM_RenderScreen(benchmark::State& state) {
    Scene scene = buildScene();
    for (auto _ : state) {
        auto image = scene.window->renderToImage(kScale);
        benchmark::DoNotOptimize(image);
    }
    setItemCounter(state);
}
BENCHMARK(BM_RenderScreen)->Unit(benchmark::kMillisecond);

// The fixed cost: the same window with nothing in it (the 1125 x 2436 pixel
// canvas, the background, the image made from it).
void BM_RenderEmptyScreen(benchmark::State& state) {
    Screen::setProfile(ScreenProfile::phone58());
    auto window = std::make_shared<Window>(Rect(0, 0, 375, 812));
    window->setBackgroundColor(Color::whiteColor());
    for (auto _ : state) {
        auto image = window->renderToImage(kScale);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_RenderEmptyScreen)->Unit(benchmark::kMillisecond);

// Every label's text changed before each render: the text is laid out again
// (the first frame of a new screen, or a list scrolled to new rows).
void BM_RenderScreenNewText(benchmark::State& state) {
    Scene scene = buildScene();
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (size_t i = 0; i < scene.labels.size(); ++i)
            scene.labels[i]->setText(kTexts[(i + static_cast<size_t>(round)) % (sizeof kTexts / sizeof *kTexts)] +
                                     std::string(round % 2 ? " " : ""));
        auto image = scene.window->renderToImage(kScale);
        benchmark::DoNotOptimize(image);
    }
    setItemCounter(state);
}
BENCHMARK(BM_RenderScreenNewText)->Unit(benchmark::kMillisecond);

// Building the whole screen and drawing it once.
void BM_BuildAndRenderScreen(benchmark::State& state) {
    for (auto _ : state) {
        Scene scene = buildScene();
        auto image = scene.window->renderToImage(kScale);
        benchmark::DoNotOptimize(image);
    }
    setItemCounter(state);
}
BENCHMARK(BM_BuildAndRenderScreen)->Unit(benchmark::kMillisecond);

// ---- a screen of shadowed controls, as the desktop window draws it

constexpr double kDesktopScale = 2;

struct ControlsScene {
    std::shared_ptr<Window> window;
    std::vector<std::shared_ptr<Control>> shadowed; // two switches and a slider
    std::shared_ptr<Label> status;
};

ControlsScene buildControlsScene() {
    Screen::setProfile(ScreenProfile::phone58());
    ControlsScene scene;
    scene.window = std::make_shared<Window>(Rect(0, 0, 375, 812));
    scene.window->setBackgroundColor(Color::fromRgb(0xF2F2F2));
    for (int i = 0; i < 14; ++i) {
        auto row = std::make_shared<Label>(Rect(20, 100 + i * 48.0, 260, 44));
        row->setText(kTexts[i % (sizeof kTexts / sizeof *kTexts)]);
        row->setFont(fontFor(i));
        row->setTextColor(Color::fromRgb(0x333333));
        scene.window->addSubview(row);
    }
    for (double y : {100.0, 148.0}) {
        auto toggle = std::make_shared<Switch>(Rect(304, y + 6, 0, 0));
        toggle->setOn(y > 100);
        scene.window->addSubview(toggle);
        scene.shadowed.push_back(toggle);
    }
    auto slider = std::make_shared<Slider>(Rect(20, 60, 335, 34));
    slider->setValue(0.4);
    scene.window->addSubview(slider);
    scene.shadowed.push_back(slider);
    scene.status = std::make_shared<Label>(Rect(20, 780, 335, 20));
    scene.status->setText("Status: 0");
    scene.status->setFont(Font::systemFont(13));
    scene.window->addSubview(scene.status);
    scene.window->layoutIfNeeded();
    return scene;
}

// A full frame of the controls screen as an image: /0 drawn again with
// nothing changed (the shadows kept), /1 with the three controls changed
// before each frame (every shadow blurred again).
void BM_RenderShadowedControls(benchmark::State& state) {
    ControlsScene scene = buildControlsScene();
    const bool changed = state.range(0) != 0;
    for (auto _ : state) {
        if (changed)
            for (auto& control : scene.shadowed) control->setNeedsDisplay();
        auto image = scene.window->renderToImage(kDesktopScale);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_RenderShadowedControls)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A whole frame as the desktop window draws one (into the canvas it keeps,
// no image made), the controls changed before each.
void BM_WholeFrameIntoCanvas(benchmark::State& state) {
    ControlsScene scene = buildControlsScene();
    Canvas canvas(scene.window->bounds().size, kDesktopScale);
    for (auto _ : state) {
        for (auto& control : scene.shadowed) control->setNeedsDisplay();
        scene.window->setNeedsFullRedraw();
        auto drawn = scene.window->renderFrame(canvas);
        benchmark::DoNotOptimize(drawn);
    }
}
BENCHMARK(BM_WholeFrameIntoCanvas)->Unit(benchmark::kMillisecond);

// One label's text changed, then the frame drawn as the desktop window
// draws it: only the changed part, into the canvas holding the last frame.
// "drawn" is the share of the window drawn.
void BM_FrameAfterOneLabel(benchmark::State& state) {
    ControlsScene scene = buildControlsScene();
    Canvas canvas(scene.window->bounds().size, kDesktopScale);
    scene.window->renderFrame(canvas);
    int round = 0;
    double share = 0;
    for (auto _ : state) {
        scene.status->setText("Status: " + std::to_string(++round));
        auto drawn = scene.window->renderFrame(canvas);
        state.PauseTiming();
        share = 0;
        for (const Rect& r : drawn) share += r.width() * r.height() / (375.0 * 812.0);
        state.ResumeTiming();
    }
    state.counters["drawn"] = share;
}
BENCHMARK(BM_FrameAfterOneLabel)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

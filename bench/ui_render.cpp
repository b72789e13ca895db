// Drawing a full phone screen of views as a person waits for it: a 375 x 812
// window at scale 3 with 50 labels (Chinese and English text in several
// fonts) and 50 image views (solid colours and gradients), the shape of a
// conversation list. "Frame/..." draws as the desktop window does
// (WindowFrameBuffer: into the canvas it keeps, where the window changed,
// composed over white; no image made); "Snapshot/..." draws into a new
// image (Window::snapshot's path, what the tests read), for comparison.
//
// - Frame/new_texts: every label's text changed before each frame (a list
//   scrolled to new rows): each text laid out anew and the whole frame
//   drawn. "layouts" is the text layouts the labels made per frame.
// - Frame/same_texts: the whole frame drawn again (setNeedsFullRedraw),
//   the texts unchanged: the labels draw the layouts they kept (0 made).
// - Frame/raw: the bare reference: the same 50 texts, changed the same way,
//   laid out with plain Pango (one line, "…" at the label's width) and
//   drawn with Cairo over white into a kept surface, with the 50 images
//   painted from their pixels into their frames, corners rounded.
// - Frame/empty and Snapshot/empty: the fixed cost of either path (the
//   window with nothing in it, drawn whole).
// - Snapshot/new_texts: Frame/new_texts through the snapshot path.
// - Frame/build_and_draw: the screen built and its first frame drawn.
//
// Printed: new texts over the raw frame, same texts over new texts,
// snapshot over frame, and the frames' times over one frame at 60 Hz
// (16.7 ms; the goal for new texts is less than one).
//
// Then a settings-like screen at the desktop window's scale (375 x 812 at
// scale 2): two switches and a slider, whose thumbs cast shadows, among
// rows of labels. Snapshots of it (the shadows kept from the last one, or
// blurred again), whole frames into a kept canvas, and a frame after one
// label's text changed.

#include "BarePango.h"
#include "BenchRatios.h"
#include "FrameBudgetReporter.h"
#include "Canvas.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "Screen.h"
#include "Slider.h"
#include "Switch.h"
#include "Window.h"
#include "WindowFrameBuffer.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <map>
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
    std::vector<std::shared_ptr<ImageView>> images;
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
        scene.images.push_back(image);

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

// The text of label `i` in frame `round`: every label's changes every frame.
std::string textFor(size_t i, int round) {
    return kTexts[(i + static_cast<size_t>(round)) % (sizeof kTexts / sizeof *kTexts)] + std::string(round % 2 ? " " : "");
}

int layoutsMade(const Scene& scene) {
    int made = 0;
    for (const auto& label : scene.labels) made += label->layoutsMade();
    return made;
}

void setFrameCounters(benchmark::State& state, int layouts) {
    state.counters["per_item"] = benchmark::Counter(static_cast<double>(kLabels + kImages),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
    state.counters["layouts"] = benchmark::Counter(layouts, benchmark::Counter::kAvgIterations);
}

void FrameNewTexts(benchmark::State& state) {
    Scene scene = buildScene();
    WindowFrameBuffer frames;
    frames.drawFrame(*scene.window, kScale);
    const int before = layoutsMade(scene);
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (size_t i = 0; i < scene.labels.size(); ++i) scene.labels[i]->setText(textFor(i, round));
        auto drawn = frames.drawFrame(*scene.window, kScale);
        benchmark::DoNotOptimize(drawn);
    }
    setFrameCounters(state, layoutsMade(scene) - before);
}

void FrameSameTexts(benchmark::State& state) {
    Scene scene = buildScene();
    WindowFrameBuffer frames;
    frames.drawFrame(*scene.window, kScale);
    const int before = layoutsMade(scene);
    for (auto _ : state) {
        scene.window->setNeedsFullRedraw();
        auto drawn = frames.drawFrame(*scene.window, kScale);
        benchmark::DoNotOptimize(drawn);
    }
    setFrameCounters(state, layoutsMade(scene) - before);
}

// Plain Pango and Cairo: the same texts and images, nothing kept but the
// surface and the images' pixels.
void FrameRaw(benchmark::State& state) {
    Scene scene = buildScene();
    const int width = static_cast<int>(375 * kScale), height = static_cast<int>(812 * kScale);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    std::vector<cairo_surface_t*> pictures;
    for (const auto& view : scene.images) {
        const Image& image = *view->image();
        pictures.push_back(cairo_image_surface_create_for_data(const_cast<unsigned char*>(image.data()),
                                                               CAIRO_FORMAT_ARGB32, image.pixelWidth(),
                                                               image.pixelHeight(), image.stride()));
    }
    const bench::BarePango pango;
    int round = 0;
    for (auto _ : state) {
        ++round;
        cairo_t* cr = cairo_create(target);
        cairo_scale(cr, kScale, kScale);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (size_t i = 0; i < pictures.size(); ++i) {
            // Fitted to the view's frame, its corners rounded, as the
            // image view shows it.
            const Rect f = scene.images[i]->frame();
            const double radius = scene.images[i]->cornerRadius();
            cairo_save(cr);
            cairo_new_sub_path(cr);
            cairo_arc(cr, f.maxX() - radius, f.minY() + radius, radius, -M_PI / 2, 0);
            cairo_arc(cr, f.maxX() - radius, f.maxY() - radius, radius, 0, M_PI / 2);
            cairo_arc(cr, f.minX() + radius, f.maxY() - radius, radius, M_PI / 2, M_PI);
            cairo_arc(cr, f.minX() + radius, f.minY() + radius, radius, M_PI, 3 * M_PI / 2);
            cairo_close_path(cr);
            cairo_clip(cr);
            cairo_translate(cr, f.x(), f.y());
            cairo_scale(cr, f.width() / cairo_image_surface_get_width(pictures[i]),
                        f.height() / cairo_image_surface_get_height(pictures[i]));
            cairo_set_source_surface(cr, pictures[i], 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        for (size_t i = 0; i < scene.labels.size(); ++i) {
            const Label& label = *scene.labels[i];
            const Rect f = label.frame();
            PangoLayout* layout = pango.layout(textFor(i, round), f.width(), label.font().pointSize(), true);
            int w = 0, h = 0;
            pango_layout_get_size(layout, &w, &h);
            const Color c = label.textColor();
            cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
            cairo_move_to(cr, f.x(), f.y() + (f.height() - h / double(PANGO_SCALE)) / 2);
            pango_cairo_show_layout(cr, layout);
            g_object_unref(layout);
        }
        cairo_destroy(cr);
        cairo_surface_flush(target);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
    }
    for (cairo_surface_t* picture : pictures) cairo_surface_destroy(picture);
    cairo_surface_destroy(target);
    setFrameCounters(state, kLabels * static_cast<int>(state.iterations()));
}

std::shared_ptr<Window> emptyWindow() {
    Screen::setProfile(ScreenProfile::phone58());
    auto window = std::make_shared<Window>(Rect(0, 0, 375, 812));
    window->setBackgroundColor(Color::whiteColor());
    return window;
}

void FrameEmpty(benchmark::State& state) {
    auto window = emptyWindow();
    WindowFrameBuffer frames;
    for (auto _ : state) {
        window->setNeedsFullRedraw();
        auto drawn = frames.drawFrame(*window, kScale);
        benchmark::DoNotOptimize(drawn);
    }
}

// The fixed cost of a snapshot: the 1125 x 2436 pixel canvas made, the
// background, the image made from it.
void SnapshotEmpty(benchmark::State& state) {
    auto window = emptyWindow();
    for (auto _ : state) {
        auto image = window->snapshot(kScale);
        benchmark::DoNotOptimize(image);
    }
}

void SnapshotNewTexts(benchmark::State& state) {
    Scene scene = buildScene();
    const int before = layoutsMade(scene);
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (size_t i = 0; i < scene.labels.size(); ++i) scene.labels[i]->setText(textFor(i, round));
        auto image = scene.window->snapshot(kScale);
        benchmark::DoNotOptimize(image);
    }
    setFrameCounters(state, layoutsMade(scene) - before);
}

// Building the whole screen and drawing its first frame.
void FrameBuildAndDraw(benchmark::State& state) {
    WindowFrameBuffer frames;
    for (auto _ : state) {
        Scene scene = buildScene();
        auto drawn = frames.drawFrame(*scene.window, kScale);
        benchmark::DoNotOptimize(drawn);
    }
    setFrameCounters(state, 0);
}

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

// A snapshot of the controls screen (a new image each time): /0 drawn
// again with nothing changed (the shadows kept), /1 with the three
// controls changed before each (every shadow blurred again).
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

int main(int argc, char** argv) {
    const std::pair<const char*, void (*)(benchmark::State&)> screen[] = {
        {"Frame/new_texts", FrameNewTexts},      {"Frame/same_texts", FrameSameTexts},
        {"Frame/raw", FrameRaw},                 {"Frame/empty", FrameEmpty},
        {"Snapshot/empty", SnapshotEmpty},       {"Snapshot/new_texts", SnapshotNewTexts},
        {"Frame/build_and_draw", FrameBuildAndDraw},
    };
    for (const auto& [name, function] : screen)
        benchmark::RegisterBenchmark(name, function)->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kMillisecond);
    bench::FrameBudgetReporter reporter("screen of 100 views at scale 3",
                                        {{"new texts / raw Pango and Cairo", "Frame/new_texts", "Frame/raw"},
                                         {"same texts / new texts", "Frame/same_texts", "Frame/new_texts"},
                                         {"snapshot / frame, new texts", "Snapshot/new_texts", "Frame/new_texts"},
                                         {"snapshot / frame, empty", "Snapshot/empty", "Frame/empty"}},
                                        {"Frame/new_texts", "Frame/same_texts", "Frame/raw", "Snapshot/new_texts"});
    return bench::runRepeated(argc, argv, reporter);
}

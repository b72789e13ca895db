// The camera's filter graph, style by style, beside the bare conversion of
// the camera's pictures that every frame costs before any style: 30 frames
// of 720 x 1280.
//
// - Styles/<style>: the 30 frames (already images) through the style's
//   pixel operation, as the graph runs it for each frame the camera films.
// - Styles/convert: the same 30 pictures as the camera makes them (4:2:0
//   luma and chroma, the test pattern with a little grain) converted to
//   images by the media layer's frame converter.
//
// The printed ratios are each style over the conversion: what a style adds
// to a frame, in frames' conversions.

#include "BenchRatios.h"
#include "CaptureSession.h"
#include "FilterGraph.h"
#include "MediaFrames.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kFilterGraphBenchWidth = 720;
constexpr int kFilterGraphBenchHeight = 1280;
constexpr int kFilterGraphBenchFrames = 30;

struct FilterGraphBenchFrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FilterGraphBenchFrame = std::unique_ptr<AVFrame, FilterGraphBenchFrameFree>;

// The camera's picture n: the test pattern's bars and strip in limited
// range BT.601, with a few levels of grain that differs from frame to frame.
FilterGraphBenchFrame filterGraphBenchPicture(int n) {
    FilterGraphBenchFrame frame(av_frame_alloc());
    frame->width = kFilterGraphBenchWidth;
    frame->height = kFilterGraphBenchHeight;
    frame->format = AV_PIX_FMT_YUV420P;
    if (av_frame_get_buffer(frame.get(), 0) < 0) std::abort();
    uint32_t seed = 12345u + static_cast<uint32_t>(n);
    for (int y = 0; y < frame->height; ++y) {
        for (int x = 0; x < frame->width; ++x) {
            const auto c = platform::cameraTestPatternColor((x + 0.5) / frame->width, (y + 0.5) / frame->height, n);
            seed = seed * 1664525u + 1013904223u;
            const int grain = static_cast<int>(seed >> 29) - 4;
            const double luma = 16 + 65.481 * c.red + 128.553 * c.green + 24.966 * c.blue + grain;
            frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(std::clamp(luma, 16.0, 235.0));
            if (x % 2 == 0 && y % 2 == 0) {
                frame->data[1][y / 2 * frame->linesize[1] + x / 2] =
                    static_cast<uint8_t>(128 - 37.797 * c.red - 74.203 * c.green + 112.0 * c.blue);
                frame->data[2][y / 2 * frame->linesize[2] + x / 2] =
                    static_cast<uint8_t>(128 + 112.0 * c.red - 93.786 * c.green - 18.214 * c.blue);
            }
        }
    }
    return frame;
}

struct FilterGraphBenchWorld {
    std::vector<FilterGraphBenchFrame> pictures;
    std::vector<platform::ImageRef> frames;

    FilterGraphBenchWorld() {
        platform::mediaframes::FrameConverter converter;
        for (int n = 0; n < kFilterGraphBenchFrames; ++n) {
            pictures.push_back(filterGraphBenchPicture(n));
            frames.push_back(converter.convert(*pictures.back()));
        }
    }
};

FilterGraphBenchWorld& filterGraphBenchWorld() {
    static FilterGraphBenchWorld world;
    return world;
}

void Convert(benchmark::State& state) {
    auto& world = filterGraphBenchWorld();
    platform::mediaframes::FrameConverter converter;
    for (auto _ : state) {
        for (const auto& picture : world.pictures) {
            auto image = converter.convert(*picture);
            benchmark::DoNotOptimize(image);
            if (!image) state.SkipWithError("a picture does not convert");
        }
    }
}

void Style(benchmark::State& state, const std::shared_ptr<platform::filters::FilterStage>& stage) {
    auto& world = filterGraphBenchWorld();
    for (auto _ : state) {
        for (const auto& frame : world.frames) {
            auto out = stage->process(frame);
            benchmark::DoNotOptimize(out);
            if (!out) state.SkipWithError("the style gives no frame");
        }
    }
}

template <class Stage>
std::shared_ptr<platform::filters::FilterStage> filterGraphBenchStage(std::function<void(Stage&)> set = {}) {
    auto stage = std::make_shared<Stage>();
    if (set) set(*stage);
    return stage;
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("ZPCHAT_LOG_LEVEL", "error", 0);
    using namespace platform::filters;
    const std::vector<std::pair<std::string, std::shared_ptr<FilterStage>>> styles = {
        // The skin-care slider at 4.2, and the group's brightness at 0.07.
        {"bilateral", filterGraphBenchStage<BilateralFilter>([](auto& s) { s.distanceNormalizationFactor = 13.95; })},
        {"brightness", filterGraphBenchStage<BrightnessFilter>([](auto& s) { s.brightness = 0.07; })},
        {"stretch", filterGraphBenchStage<StretchDistortionFilter>()},
        {"grayscale", filterGraphBenchStage<GrayscaleFilter>()},
        {"gaussian_blur", filterGraphBenchStage<GaussianBlurFilter>()},
        {"xy_derivative", filterGraphBenchStage<XYDerivativeFilter>()},
        {"sepia", filterGraphBenchStage<SepiaFilter>()},
        {"invert", filterGraphBenchStage<ColorInvertFilter>()},
        {"saturation", filterGraphBenchStage<SaturationFilter>()},
        {"threshold", filterGraphBenchStage<LuminanceThresholdFilter>()},
        {"haze", filterGraphBenchStage<HazeFilter>()},
        {"beautify", filterGraphBenchStage<BeautifyFilter>()},
        {"crop", std::make_shared<CropFilter>(platform::Rect(0.19, 0, 0.62, 1))},
    };
    benchmark::RegisterBenchmark("Styles/convert", Convert)
        ->ComputeStatistics("min", bench::minimum)
        ->Unit(benchmark::kMillisecond);
    for (const auto& [name, stage] : styles) {
        benchmark::RegisterBenchmark(("Styles/" + name).c_str(), [stage](benchmark::State& state) { Style(state, stage); })
            ->ComputeStatistics("min", bench::minimum)
            ->Unit(benchmark::kMillisecond);
    }
    bench::RatioReporter reporter("style / frame conversion (30 frames 720 x 1280)", "convert");
    return bench::runRepeated(argc, argv, reporter);
}

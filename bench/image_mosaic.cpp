// The mosaic brush's set-up: the pixellated copy of the whole picture in
// 50-pixel blocks (one pass summing, one pass filling), for pictures of 1,
// 12 and 48 megapixels, against a bare Cairo downscale of the same picture
// by 50 (one pixel a block, the least a pixellation has to look at).
#include "BenchRatios.h"
#include "Image.h"
#include "QV_KKMosaicTool.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs two benchmarks over the same generated pictures, one pair per entry of the size table. The
// entry's index is the benchmark argument: it selects the picture in mosaicBenchPicture, and it is
// the suffix by which main pairs the timings, so that Mosaic/1 over BareDownscale/1 is printed as
// 12MP. Both benchmarks fetch their picture before the timed loop, which keeps its making out of
// the result.
constexpr int kMosaicBenchBlock = 50;

struct MosaicBenchSize {
    const char* name;
    int width, height;
};
// Only the smallest picture is not a whole number of blocks: 1152 x 864 leaves a strip 2 pixels
// wide and one 14 pixels high.
constexpr MosaicBenchSize kMosaicBenchSizes[] = {{"1MP", 1152, 864}, {"12MP", 4000, 3000}, {"48MP", 8000, 6000}};

// A photo-like picture: smooth ramps with a fine pattern on top, made once
// per size.
const platform::Image& mosaicBenchPicture(int index) {
    static std::map<int, std::shared_ptr<platform::Image>> made;
    // A new index gets a null pointer here, which is how the first call is told from later ones.
    // The static map keeps the picture, so the returned reference outlives the benchmark run.
    auto& picture = made[index];
    if (!picture) {
        const auto& size = kMosaicBenchSizes[index];
        picture = std::make_shared<platform::Image>(size.width, size.height, 1.0);
        for (int y = 0; y < size.height; ++y) {
            // The stride counts bytes and may exceed four times the width, so the row is found in
            // bytes before the cast to pixels.
            auto* row = reinterpret_cast<uint32_t*>(picture->mutableData() + static_cast<size_t>(y) * picture->stride());
            for (int x = 0; x < size.width; ++x) {
                const uint32_t r = static_cast<uint32_t>(x * 255 / size.width);
                const uint32_t g = static_cast<uint32_t>(y * 255 / size.height);
                const uint32_t b = static_cast<uint32_t>(((x * 7) ^ (y * 13)) & 0xFF);
                // Alpha is full, so premultiplied and plain colours are the same. In the 4000 x
                // 3000 picture, x = 2000 and y = 1500 give 0xFF7F7F9C.
                row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
            }
        }
    }
    return *picture;
}

void Mosaic(benchmark::State& state) {
    const auto& picture = mosaicBenchPicture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto pixellated = qvKKMosaicPixellate(picture, kMosaicBenchBlock);
        if (!pixellated || pixellated->pixelWidth() != picture.pixelWidth()) state.SkipWithError("no copy");
        benchmark::DoNotOptimize(pixellated);
    }
    state.SetItemsProcessed(state.iterations() * picture.pixelWidth() * picture.pixelHeight());
}

void BareDownscale(benchmark::State& state) {
    const auto& picture = mosaicBenchPicture(static_cast<int>(state.range(0)));
    const int width = picture.pixelWidth(), height = picture.pixelHeight();
    // Rounds up so that a partial block still gets a pixel: 1152 gives 1201 / 50 = 24, while 4000
    // gives exactly 80.
    const int small = (width + kMosaicBenchBlock - 1) / kMosaicBenchBlock;
    const int smallHeight = (height + kMosaicBenchBlock - 1) / kMosaicBenchBlock;
    // Cairo uses the picture's own memory without copying it, so the picture must outlive this
    // surface. The cast only satisfies the parameter type, as the surface is just read from.
    cairo_surface_t* source = cairo_image_surface_create_for_data(const_cast<uint8_t*>(picture.data()),
                                                                  CAIRO_FORMAT_ARGB32, width, height, picture.stride());
    for (auto _ : state) {
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, small, smallHeight);
        cairo_t* cr = cairo_create(target);
        // The scale has to be set before the source, because Cairo fixes the source's placement by
        // the transformation in force at that moment.
        cairo_scale(cr, 1.0 / kMosaicBenchBlock, 1.0 / kMosaicBenchBlock);
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(target);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
        cairo_surface_destroy(target);
    }
    cairo_surface_destroy(source);
    state.SetItemsProcessed(state.iterations() * width * height);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<bench::Ratio> ratios;
    for (int i = 0; i < static_cast<int>(std::size(kMosaicBenchSizes)); ++i) {
        const std::string n = std::to_string(i);
        benchmark::RegisterBenchmark("Mosaic", Mosaic)
            ->Arg(i)
            ->ComputeStatistics("min", bench::minimum)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BareDownscale", BareDownscale)
            ->Arg(i)
            ->ComputeStatistics("min", bench::minimum)
            ->Unit(benchmark::kMillisecond);
        ratios.push_back({kMosaicBenchSizes[i].name, "Mosaic/" + n, "BareDownscale/" + n});
    }
    bench::RatioReporter reporter("mosaic set-up / bare Cairo downscale", "", ratios);
    return bench::runRepeated(argc, argv, reporter);
}

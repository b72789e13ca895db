// A 375 x 812 map at zoom 12 over Shenzhen with 10, 1,000 and 10,000 pins,
// one frame drawn per iteration: with the tiles cached (the map at rest or
// panned over drawn ground) over the tiles drawn fresh for every frame.

#include "BenchRatios.h"
#include "Image.h"
#include "MapTiles.h"
#include "MapViews.h"
#include "Screen.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int64_t kMapTilesPinCounts[] = {10, 1000, 10000};

std::shared_ptr<platform::BMKMapView> mapTilesBenchMap(int64_t pins) {
    auto map = std::make_shared<platform::BMKMapView>(platform::Rect{{0, 0}, {375, 812}});
    map->setCenterCoordinate({22.543096, 113.900000}, false);
    map->setZoomLevel(12);
    std::vector<std::shared_ptr<platform::BMKAnnotation>> annotations;
    for (int64_t i = 0; i < pins; ++i) {
        auto a = std::make_shared<platform::BMKPointAnnotation>();
        // Spread over the visible map (about 0.5 x 0.9 degrees at zoom 12).
        a->setCoordinate({22.2 + double(i % 97) / 97 * 0.7, 113.7 + double(i % 89) / 89 * 0.4});
        a->setTitle("pin " + std::to_string(i));
        annotations.push_back(a);
    }
    map->addAnnotations(annotations);
    return map;
}

void Cached(benchmark::State& state) {
    auto map = mapTilesBenchMap(state.range(0));
    map->renderToImage(1); // the tiles are drawn once
    for (auto _ : state) {
        auto frame = map->renderToImage(1);
        benchmark::DoNotOptimize(frame);
    }
}

void Fresh(benchmark::State& state) {
    auto map = mapTilesBenchMap(state.range(0));
    for (auto _ : state) {
        platform::MapSurfaceView::sharedRenderer().clearCache();
        auto frame = map->renderToImage(1);
        benchmark::DoNotOptimize(frame);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<bench::Ratio> ratios;
    for (const int64_t pins : kMapTilesPinCounts) {
        const std::string n = std::to_string(pins);
        benchmark::RegisterBenchmark("Cached", Cached)
            ->Arg(pins)
            ->ComputeStatistics("min", bench::minimum)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Fresh", Fresh)
            ->Arg(pins)
            ->ComputeStatistics("min", bench::minimum)
            ->Unit(benchmark::kMillisecond);
        ratios.push_back({n + " pins", "Cached/" + n, "Fresh/" + n});
    }
    bench::RatioReporter reporter("frame with cached tiles / frame with fresh tiles", "", ratios);
    return bench::runRepeated(argc, argv, reporter);
}

// The draw tool's stroke, 200 segments across a 375 x 812-point view at
// scale 3 (1125 x 2436 pixels), drawn two ways: kept (each segment stroked
// onto the drawing view's kept bitmap) and redrawn (each segment a fresh
// bitmap with the strokes image so far drawn first, the segment on top, and
// its image taken), each set over the bare baseline: the same path stroked
// once with Cairo. Before timing, the two ways' images are checked to be
// equal pixel for pixel.
#include "BenchRatios.h"
#include "Canvas.h"
#include "Image.h"
#include "QV_KKDrawingView.h"
#include "Screen.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// Times three ways of putting one polyline on a bitmap, with main as the gatekeeper. It sets the
// screen profile first, since the redrawn way and the bare Cairo way read their scale from
// platform::Screen, then compares the kept and redrawn images and registers the benchmarks only
// when they match. All three ways take their points from drawStrokePoints and share the width and
// colour below, so the ratios are for the same path.
constexpr int kDrawStrokeSegments = 200;
constexpr double kDrawStrokeWidth = 6.5;
const platform::Size kDrawStrokeView{375, 812};
const platform::Color kDrawStrokeColor = platform::Color::rgba(1, 0, 0, 1);

// A wave from the top left down to the bottom right.
std::vector<platform::Point> drawStrokePoints() {
    std::vector<platform::Point> points;
    // The bound is inclusive because 200 segments need 201 points. Halfway, i = 100 gives t = 0.5
    // and the point (176.3, 405); the whole wave keeps x between 20 and about 334 and y between 30
    // and 780, inside the view.
    for (int i = 0; i <= kDrawStrokeSegments; ++i) {
        const double t = static_cast<double>(i) / kDrawStrokeSegments;
        points.push_back({20 + 335 * t + 40 * std::sin(t * 12), 30 + 750 * t});
    }
    return points;
}

platform::ImageRef drawStrokeKept(const std::vector<platform::Point>& points) {
    QV_KKDrawingView view(platform::Rect(platform::Point{}, kDrawStrokeView));
    for (size_t i = 1; i < points.size(); ++i)
        view.drawLine(points[i - 1], points[i], kDrawStrokeWidth, kDrawStrokeColor, false);
    // The image is taken once, after the last segment, where drawStrokeRedrawn takes one per
    // segment.
    return view.strokesImage();
}

platform::ImageRef drawStrokeRedrawn(const std::vector<platform::Point>& points) {
    const double scale = platform::Screen::scale();
    // A blank full-size image comes first, so that the loop can dereference image on its first
    // pass.
    platform::ImageRef image = platform::Canvas(kDrawStrokeView, scale).makeImage();
    for (size_t i = 1; i < points.size(); ++i) {
        platform::Canvas canvas(kDrawStrokeView, scale);
        // The earlier strokes must go down before the new segment, which belongs on top. Each pass
        // so redraws all 1125 x 2436 pixels, about 2.7 million, however short the segment is.
        canvas.drawImage(*image, platform::Rect(platform::Point{}, kDrawStrokeView));
        QV_KKDrawingView::strokeSegment(canvas, points[i - 1], points[i], kDrawStrokeWidth, kDrawStrokeColor, false);
        image = canvas.makeImage();
    }
    return image;
}

bool drawStrokeSame(const platform::Image& a, const platform::Image& b) {
    // Sizes are compared first, so that the loops read only coordinates both images have.
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            if (a.rawPixel(x, y) != b.rawPixel(x, y)) return false;
    return true;
}

void Kept(benchmark::State& state) {
    const auto points = drawStrokePoints();
    for (auto _ : state) benchmark::DoNotOptimize(drawStrokeKept(points));
}

void Redrawn(benchmark::State& state) {
    const auto points = drawStrokePoints();
    for (auto _ : state) benchmark::DoNotOptimize(drawStrokeRedrawn(points));
}

void BareCairo(benchmark::State& state) {
    const auto points = drawStrokePoints();
    const double scale = platform::Screen::scale();
    for (auto _ : state) {
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(kDrawStrokeView.width * scale)),
                                       static_cast<int>(std::ceil(kDrawStrokeView.height * scale)));
        // Lets the path and the line width be given in points: 6.5 points become 19.5 pixels at
        // scale 3.
        cairo_surface_set_device_scale(surface, scale, scale);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgba(cr, kDrawStrokeColor.red, kDrawStrokeColor.green, kDrawStrokeColor.blue, 1);
        cairo_set_line_width(cr, kDrawStrokeWidth);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, points[0].x, points[0].y);
        for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
        // One stroke covers the whole path, so places where neighbouring segments overlap are
        // painted once.
        cairo_stroke(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
}

} // namespace

int main(int argc, char** argv) {
    platform::Screen::setProfile(platform::ScreenProfile::phone58());
    const auto points = drawStrokePoints();
    const auto kept = drawStrokeKept(points), redrawn = drawStrokeRedrawn(points);
    if (!drawStrokeSame(*kept, *redrawn)) {
        std::fprintf(stderr, "the kept strokes differ from the redrawn ones\n");
        return 1;
    }
    std::printf("kept and redrawn strokes: %d x %d pixels, equal\n", kept->pixelWidth(), kept->pixelHeight());
    using Run = void (*)(benchmark::State&);
    // The reporter below refers to the timings by these names, so a name changed here must change
    // there too.
    const std::pair<const char*, Run> runs[] = {{"Kept", Kept}, {"Redrawn", Redrawn}, {"BareCairo", BareCairo}};
    for (const auto& [name, run] : runs)
        benchmark::RegisterBenchmark(name, run)->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kMillisecond);
    bench::RatioReporter reporter("200-segment stroke / one Cairo stroke", "",
                                  {{"kept surface", "Kept", "BareCairo"}, {"redrawn per segment", "Redrawn", "BareCairo"}});
    return bench::runRepeated(argc, argv, reporter);
}

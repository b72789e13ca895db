// Reading the QR code in a photo, as the image browser's "read QR code"
// row does (platform::QrCodeReader with zbar's detector): three 12-megapixel
// photos (4000 x 3000, a shaded background with coloured blocks, a code of
// a web address, a profile link or a payment text at a different place and
// size in each) against the same photos scaled to 2 megapixels
// (1633 x 1225).
//
// - Read/12mp: the code read in each full photo.
// - Read/2mp: the code read in each scaled photo.
//
// Before measuring, both must read every photo's own text (results equal
// on the test set); otherwise the benchmark stops with an error. The
// printed ratio is Read/12mp over Read/2mp: what reading the full photo
// costs over reading it scaled down.

#include "BenchRatios.h"
#include "Canvas.h"
#include "CodeScanner.h"
#include "Image.h"
#include "QV_QRImage.h"
#include "QrCodeReader.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr platform::Size kQrReadFullSize{4000, 3000};
constexpr platform::Size kQrReadScaledSize{1633, 1225};

struct QrReadPhoto {
    std::string text;
    platform::ImageRef full;
    platform::ImageRef scaled;
};

struct QrReadCode {
    const char* text;
    platform::Rect place; // the code with its white margin, in photo pixels
};

// A photo-like picture: a shaded background, blocks of colour, and the code
// on a white card with a margin of four modules' width or so.
platform::ImageRef qrReadPhoto(const QrReadCode& code, unsigned seed) {
    return platform::Image::fromDrawing(kQrReadFullSize, 1, [&](platform::Canvas& c) {
        for (int band = 0; band < 30; ++band) {
            const double shade = 0.25 + 0.5 * band / 30.0;
            c.fillRect(platform::Rect(0, band * 100, kQrReadFullSize.width, 100),
                       platform::Color{shade, shade * 0.9, 0.6 - shade * 0.3, 1});
        }
        unsigned state = seed;
        const auto next = [&state] {
            state = state * 1103515245u + 12345u;
            return (state >> 8) % 1000;
        };
        for (int block = 0; block < 40; ++block) {
            const platform::Rect r(next() * 3.6, next() * 2.6, 80 + next() / 3.0, 80 + next() / 4.0);
            c.fillRect(r, platform::Color{next() / 1000.0, next() / 1000.0, next() / 1000.0, 1});
        }
        c.fillRect(code.place, platform::Color::whiteColor());
        const double margin = code.place.width() * 0.1;
        const double side = code.place.width() - 2 * margin;
        if (auto qr = QV_QRImage::qrImageForStringImageSize(code.text, side))
            c.drawImage(*qr, platform::Rect(code.place.x() + margin, code.place.y() + margin, side, side));
    });
}

platform::ImageRef qrReadScaled(const platform::ImageRef& photo) {
    return platform::Image::fromDrawing(kQrReadScaledSize, 1, [&](platform::Canvas& c) {
        c.drawImage(*photo, platform::Rect(platform::Point{}, kQrReadScaledSize));
    });
}

std::vector<QrReadPhoto>& qrReadPhotos() {
    static std::vector<QrReadPhoto> photos = [] {
        const QrReadCode codes[] = {
            {"https://example.com/page?from=qr", {1550, 1050, 900, 900}},
            {"zpchat://qr?action=user&zinId=10086", {300, 2000, 760, 760}},
            {R"({"userId":"10086","money":"10.00","desStr":"lunch"})", {2900, 300, 820, 820}},
        };
        std::vector<QrReadPhoto> made;
        unsigned seed = 7;
        for (const auto& code : codes) {
            QrReadPhoto photo;
            photo.text = code.text;
            photo.full = qrReadPhoto(code, seed++);
            photo.scaled = qrReadScaled(photo.full);
            made.push_back(std::move(photo));
        }
        return made;
    }();
    return photos;
}

// Reads every photo of the set at one size; false unless each gives its text.
bool qrReadAll(bool full) {
    bool all = true;
    for (const auto& photo : qrReadPhotos()) {
        const auto text = platform::QrCodeReader::read(full ? photo.full : photo.scaled);
        all = all && text && *text == photo.text;
        benchmark::DoNotOptimize(text);
    }
    return all;
}

void QrReadFull(benchmark::State& state) {
    if (!qrReadAll(true) || !qrReadAll(false)) state.SkipWithError("the two sizes do not read the same texts");
    for (auto _ : state) {
        if (!qrReadAll(true)) state.SkipWithError("a full photo's code was not read");
    }
}

void QrReadScaled(benchmark::State& state) {
    if (!qrReadAll(true) || !qrReadAll(false)) state.SkipWithError("the two sizes do not read the same texts");
    for (auto _ : state) {
        if (!qrReadAll(false)) state.SkipWithError("a scaled photo's code was not read");
    }
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("ZPCHAT_LOG_LEVEL", "error", 0);
    platform::CodeScanner::installAsQrCodeReaderDetector();
    benchmark::RegisterBenchmark("Read/12mp", QrReadFull)
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", bench::minimum);
    benchmark::RegisterBenchmark("Read/2mp", QrReadScaled)
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", bench::minimum);
    bench::RatioReporter reporter("QR read 12 MP / 2 MP", "2mp");
    return bench::runRepeated(argc, argv, reporter);
}

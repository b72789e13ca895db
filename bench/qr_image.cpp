// Drawing the receiving code: the QR code of payloads of 20, 200 and 1,000
// bytes (the code's JSON text padded to the size) at 600 pixels a side (200
// points at scale 3) with a 30-point logo in its middle, as the receiving
// code screen draws it, beside the bare libqrencode encode of the same
// payload at the same correction level.
//
// - Code/<n>: QV_QRImage's QR image with the logo (the encode, every pixel
//   of the modules written, the logo drawn and laid over them).
// - BareEncode/<n>: QRcode_encodeData at level H and QRcode_free.
//
// The printed ratios are Code over BareEncode per payload size: what the
// drawing adds to the encode itself.

#include "BenchRatios.h"
#include "Canvas.h"
#include "Image.h"
#include "QV_QRImage.h"
#include "Screen.h"

#include <benchmark/benchmark.h>
#include <qrencode.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int64_t kPayloadSizes[] = {20, 200, 1000};
constexpr double kCodeSide = 200;
constexpr double kCodeScale = 3;
constexpr double kLogoSide = 30;

// A receiving code's text cut or padded to exactly `size` bytes.
std::string qrBenchPayload(int64_t size) {
    std::string text = R"({"userId":"10086","userName":"Ann","money":"10.00","desStr":")";
    while (static_cast<int64_t>(text.size()) < size) text += "lunch ";
    text.resize(static_cast<size_t>(size));
    return text;
}

// An avatar-like logo: a round picture on a white square, 90 pixels a side.
platform::ImageRef qrBenchLogo() {
    return platform::Image::fromDrawing({kLogoSide, kLogoSide}, kCodeScale, [](platform::Canvas& c) {
        c.clear(platform::Color::whiteColor());
        c.fillEllipse(platform::Rect(2, 2, kLogoSide - 4, kLogoSide - 4), platform::Color::rgba(0.2, 0.5, 0.9));
    });
}

void Code(benchmark::State& state) {
    const std::string text = qrBenchPayload(state.range(0));
    const platform::ImageRef logo = qrBenchLogo();
    for (auto _ : state) {
        platform::ImageRef image =
            QV_QRImage::qrImageForStringImageSizeLogoImageLogoImageSize(text, kCodeSide, logo, kLogoSide);
        if (!image || image->pixelWidth() != 600) state.SkipWithError("no 600-pixel code");
        benchmark::DoNotOptimize(image);
    }
}

void BareEncode(benchmark::State& state) {
    const std::string text = qrBenchPayload(state.range(0));
    for (auto _ : state) {
        QRcode* code = QRcode_encodeData(static_cast<int>(text.size()),
                                         reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_H);
        if (!code) state.SkipWithError("no code");
        benchmark::DoNotOptimize(code);
        QRcode_free(code);
    }
}

} // namespace

int main(int argc, char** argv) {
    platform::ScreenProfile profile = platform::ScreenProfile::phone58();
    profile.scale = kCodeScale;
    platform::Screen::setProfile(profile);
    std::vector<bench::Ratio> ratios;
    for (const int64_t size : kPayloadSizes) {
        const std::string n = std::to_string(size);
        benchmark::RegisterBenchmark("Code", Code)
            ->Arg(size)
            ->ComputeStatistics("min", bench::minimum)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BareEncode", BareEncode)
            ->Arg(size)
            ->ComputeStatistics("min", bench::minimum)
            ->Unit(benchmark::kMicrosecond);
        ratios.push_back({n + " bytes", "Code/" + n, "BareEncode/" + n});
    }
    bench::RatioReporter reporter("receiving code / bare libqrencode encode", "", ratios);
    return bench::runRepeated(argc, argv, reporter);
}

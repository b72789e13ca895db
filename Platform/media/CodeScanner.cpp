#include "CodeScanner.h"

#include "Log.h"
#include "QrCodeReader.h"

// zbar.h declares its C interface inside namespace zbar when read as C++.
#include <zbar.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

namespace platform {

namespace {

// The picture as 8-bit grey, one byte a pixel, rows without padding: each
// premultiplied pixel laid on white, then weighted as luma (BT.601).
std::vector<uint8_t> codeScannerGrey(const Image& image) {
    const int w = image.pixelWidth(), h = image.pixelHeight();
    std::vector<uint8_t> grey(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.data() + static_cast<size_t>(y) * image.stride());
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const uint32_t paper = 255 - (p >> 24);
            const uint32_t r = ((p >> 16) & 0xff) + paper, g = ((p >> 8) & 0xff) + paper, b = (p & 0xff) + paper;
            grey[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>((r * 299 + g * 587 + b * 114 + 500) / 1000);
        }
    }
    return grey;
}

// The grey level that best splits the picture into dark and light (Otsu's
// method: the threshold with the largest variance between the two classes).
uint8_t codeScannerThreshold(const std::vector<uint8_t>& grey) {
    std::array<uint64_t, 256> histogram{};
    for (const uint8_t v : grey) ++histogram[v];
    const double total = static_cast<double>(grey.size());
    double sumAll = 0;
    for (int v = 0; v < 256; ++v) sumAll += v * static_cast<double>(histogram[static_cast<size_t>(v)]);
    double sumDark = 0, countDark = 0, best = -1;
    int threshold = 127;
    for (int v = 0; v < 256; ++v) {
        countDark += static_cast<double>(histogram[static_cast<size_t>(v)]);
        if (countDark == 0) continue;
        const double countLight = total - countDark;
        if (countLight == 0) break;
        sumDark += v * static_cast<double>(histogram[static_cast<size_t>(v)]);
        const double meanDark = sumDark / countDark, meanLight = (sumAll - sumDark) / countLight;
        const double between = countDark * countLight * (meanDark - meanLight) * (meanDark - meanLight);
        if (between > best) {
            best = between;
            threshold = v;
        }
    }
    return static_cast<uint8_t>(threshold);
}

struct CodeScannerDeleter {
    void operator()(zbar::zbar_image_scanner_t* s) const { zbar::zbar_image_scanner_destroy(s); }
    void operator()(zbar::zbar_image_t* i) const { zbar::zbar_image_destroy(i); }
};

// The grey picture shrunk by `factor` each way, each pixel the mean of its
// factor x factor block (the right and bottom rests dropped).
std::vector<uint8_t> codeScannerShrunk(const std::vector<uint8_t>& grey, int width, int height, int factor,
                                       int* shrunkWidth, int* shrunkHeight) {
    const int w = width / factor, h = height / factor;
    *shrunkWidth = w;
    *shrunkHeight = h;
    std::vector<uint32_t> sums(static_cast<size_t>(w));
    std::vector<uint8_t> shrunk(static_cast<size_t>(w) * static_cast<size_t>(h));
    const uint32_t area = static_cast<uint32_t>(factor * factor);
    for (int y = 0; y < h; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int dy = 0; dy < factor; ++dy) {
            const uint8_t* row = grey.data() + static_cast<size_t>(y * factor + dy) * static_cast<size_t>(width);
            for (int x = 0; x < w; ++x) {
                uint32_t sum = 0;
                for (int dx = 0; dx < factor; ++dx) sum += row[x * factor + dx];
                sums[static_cast<size_t>(x)] += sum;
            }
        }
        uint8_t* out = shrunk.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int x = 0; x < w; ++x) out[x] = static_cast<uint8_t>((sums[static_cast<size_t>(x)] + area / 2) / area);
    }
    return shrunk;
}

} // namespace

std::vector<CodeScanner::Code> CodeScanner::scan(const Image& image) {
    const int width = image.pixelWidth(), height = image.pixelHeight();
    if (width <= 0 || height <= 0) return {};
    std::vector<uint8_t> grey = codeScannerGrey(image);
    // A photo's code is read at about 2 megapixels first, several times
    // faster than at a camera's 12; a code too fine for that is read at the
    // full size.
    const double pixels = static_cast<double>(width) * static_cast<double>(height);
    if (pixels > kQuickPixels * 1.25) {
        const int factor = static_cast<int>(std::ceil(std::sqrt(pixels / kQuickPixels)));
        int w = 0, h = 0;
        std::vector<uint8_t> shrunk = codeScannerShrunk(grey, width, height, factor, &w, &h);
        std::vector<Code> found = scanBothWays(shrunk, w, h);
        if (!found.empty()) return found;
    }
    return scanBothWays(grey, width, height);
}

std::vector<CodeScanner::Code> CodeScanner::scanBothWays(std::vector<uint8_t>& grey, int width, int height) {
    std::vector<Code> found = scanGrey(grey, width, height);
    if (!found.empty()) return found;
    // A code that came through strong JPEG compression (a chat picture) has
    // ringing round its modules that zbar's own binarisation trips over:
    // the picture split into pure black and white at one level reads.
    const uint8_t threshold = codeScannerThreshold(grey);
    for (uint8_t& v : grey) v = v > threshold ? 255 : 0;
    return scanGrey(grey, width, height);
}

std::vector<CodeScanner::Code> CodeScanner::scanGrey(std::vector<uint8_t>& grey, int width, int height) {
    std::vector<Code> found;

    std::unique_ptr<zbar::zbar_image_scanner_t, CodeScannerDeleter> scanner(zbar::zbar_image_scanner_create());
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_CODE128, zbar::ZBAR_CFG_ENABLE, 1);
    // The QR code's bytes as they are, not guessed at and converted.
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);

    std::unique_ptr<zbar::zbar_image_t, CodeScannerDeleter> zimage(zbar::zbar_image_create());
    zbar::zbar_image_set_format(zimage.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(zimage.get(), static_cast<unsigned>(width), static_cast<unsigned>(height));
    zbar::zbar_image_set_data(zimage.get(), grey.data(), static_cast<unsigned long>(grey.size()), nullptr);
    if (zbar::zbar_scan_image(scanner.get(), zimage.get()) < 0) {
        ZPLOG_WARN("code scanner: zbar could not scan a {}x{} picture", width, height);
        return found;
    }
    for (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(zimage.get()); symbol;
         symbol = zbar::zbar_symbol_next(symbol)) {
        const zbar::zbar_symbol_type_t type = zbar::zbar_symbol_get_type(symbol);
        if (type != zbar::ZBAR_QRCODE && type != zbar::ZBAR_CODE128) continue;
        found.push_back({type == zbar::ZBAR_QRCODE ? Kind::QrCode : Kind::Code128,
                         std::string(zbar::zbar_symbol_get_data(symbol), zbar::zbar_symbol_get_data_length(symbol))});
    }
    return found;
}

std::optional<std::string> CodeScanner::firstQrCode(const Image& image) {
    for (Code& code : scan(image)) {
        if (code.kind == Kind::QrCode) return std::move(code.text);
    }
    return std::nullopt;
}

void CodeScanner::installAsQrCodeReaderDetector() { QrCodeReader::setDetector(&CodeScanner::firstQrCode); }

} // namespace platform

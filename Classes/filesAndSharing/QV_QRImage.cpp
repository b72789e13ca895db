/*
 * Turns a text into the pixels of a QR code or a Code 128 bar code, writing 32-bit pixels row by
 * row into an image. For a QR code, libqrencode gives the modules, which are drawn at a whole
 * number of pixels each, and a logo is then blended over the finished picture. For a bar code, the
 * text becomes symbol values, the values become one row of pixels repeated downwards, and that
 * small picture is stretched to screen size. When no picture can be made the caller gets nullptr,
 * and nothing is kept between calls.
 */
#include "QV_QRImage.h"

#include "Canvas.h"
#include "Log.h"
#include "Screen.h"

#include <qrencode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace {

using platform::Image;
using platform::ImageRef;
using platform::Size;

// Alpha is the top byte. The three colour bytes are equal in both values, so their order within
// the pixel makes no difference.
constexpr uint32_t kQrImageBlack = 0xff000000u;
constexpr uint32_t kQrImageWhite = 0xffffffffu;

// Pixels for a length in points at a scale, rounded up as a canvas rounds
// its size (a tiny excess from floating point adds no pixel); 0 for a
// length that is not a positive number.
int64_t qrImagePixelsFor(double points, double scale) {
    // For example, 33.4 points at scale 3 are 100.2, so 101 pixels.
    const double v = points * scale;
    // Written as !(v > 0) so that NaN is turned away too, since comparing with it is false.
    // Infinity has to go before the cast, as no integer holds it.
    if (!(v > 0) || !std::isfinite(v)) return 0;
    return static_cast<int64_t>(std::ceil(v - 1e-6));
}

// The row is found by the stride in bytes, not by the pixel width, so the address is right even if
// rows carry padding.
uint32_t* qrImageRow(Image& image, int y) {
    return reinterpret_cast<uint32_t*>(image.mutableData() + static_cast<size_t>(y) * image.stride());
}

// ---- Code 128 ----

// The bar and space widths (in modules, bar first) of each symbol value:
// 0-102 the data and function values, 103-105 the starts of code sets A, B
// and C, 106 the stop (seven elements, ending on a bar).
constexpr std::string_view kQrImageCode128Patterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

// None is the state before the first symbol, when choosing a set takes a start symbol instead of a
// switch.
enum class QrImageCodeSet { None, A, B, C };
constexpr int kQrImageCode128SwitchToC = 99;
constexpr int kQrImageCode128SwitchToB = 100;
constexpr int kQrImageCode128SwitchToA = 101;
constexpr int kQrImageCode128StartA = 103;
constexpr int kQrImageCode128StartB = 104;
constexpr int kQrImageCode128StartC = 105;
constexpr int kQrImageCode128Stop = 106;

bool qrImageIsDigit(char c) { return c >= '0' && c <= '9'; }

// The symbol values of the text (ASCII, not empty): the start, the data
// with the switches between code sets, the check symbol and the stop. Runs
// of digits go in code set C, two digits a symbol, when that is shorter:
// four or more at the start or the end of the text (or the whole text of
// two), six or more in the middle; an odd run puts its first digit in the
// code set before.
std::vector<int> qrImageCode128Values(std::string_view text) {
    std::vector<int> values;
    QrImageCodeSet set = QrImageCodeSet::None;
    // Adds a start symbol the first time, a switch when the set changes and nothing when it is
    // already on, so it can be called before each symbol.
    auto enter = [&](QrImageCodeSet wanted) {
        if (set == wanted) return;
        if (set == QrImageCodeSet::None) {
            values.push_back(wanted == QrImageCodeSet::A   ? kQrImageCode128StartA
                             : wanted == QrImageCodeSet::B ? kQrImageCode128StartB
                                                           : kQrImageCode128StartC);
        } else {
            values.push_back(wanted == QrImageCodeSet::A   ? kQrImageCode128SwitchToA
                             : wanted == QrImageCodeSet::B ? kQrImageCode128SwitchToB
                                                           : kQrImageCode128SwitchToC);
        }
        set = wanted;
    };
    // Codes below 32 exist only in set A and codes from 96 up only in set B. Those between read
    // alike in both, so the current set stays; B is chosen only when neither A nor B is on.
    auto putCharacter = [&](char ch) {
        const int c = static_cast<unsigned char>(ch);
        if (c < 32) {
            enter(QrImageCodeSet::A);
        } else if (c >= 96) {
            enter(QrImageCodeSet::B);
        } else if (set != QrImageCodeSet::A && set != QrImageCodeSet::B) {
            enter(QrImageCodeSet::B);
        }
        // Printable characters count from the space, so 'A' (65) is 33. In set A the control
        // characters follow at 64 to 95, so a tab (9) is 73.
        values.push_back(c >= 32 ? c - 32 : c + 64);
    };
    // "AB1234" gives 104, 33, 34 in set B, then 99 to switch to C and the pairs 12 and 34.
    size_t i = 0;
    while (i < text.size()) {
        size_t run = 0;
        while (i + run < text.size() && qrImageIsDigit(text[i + run])) ++run;
        const bool atEdge = i == 0 || i + run == text.size();
        const bool wholeText = i == 0 && run == text.size();
        if ((wholeText && run == 2) || run >= (atEdge ? 4u : 6u)) {
            // "12345" puts '1' in set B as 104, 17, then switches with 99 and adds 23 and 45. The
            // run is even afterwards, so the pairs use it up.
            if (run % 2 == 1) {
                putCharacter(text[i]);
                ++i;
                --run;
            }
            enter(QrImageCodeSet::C);
            for (; run >= 2; run -= 2, i += 2) values.push_back((text[i] - '0') * 10 + (text[i + 1] - '0'));
            continue;
        }
        putCharacter(text[i]);
        ++i;
    }
    // The start counts once and each later symbol is multiplied by its position. For "AB1234" the
    // sum is 104 + 33 + 68 + 297 + 48 + 170 = 720, and 720 % 103 is 102. front() needs at least
    // one value, hence the rule that the text is not empty.
    int check = values.front();
    for (size_t k = 1; k < values.size(); ++k) check = (check + static_cast<int>(k) * values[k]) % 103;
    values.push_back(check);
    values.push_back(kQrImageCode128Stop);
    return values;
}

// The cast matters where plain char is signed: bytes from 128 up would be negative there and pass
// for ASCII.
bool qrImageIsAscii(const std::string& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) > 127) return false;
    }
    return true;
}

// ---- QR ----

// The code's modules, quiet zone included: n x n, true for black.
struct QrImageModules {
    int n = 0;
    // Row by row: the module at x, y is at y * n + x.
    std::vector<bool> black;
};

// Version 0 leaves the choice of the smallest fitting symbol to libqrencode. The length is passed
// along, so a zero byte in the text does not end it.
bool qrImageEncode(const std::string& text, QrImageModules& out) {
    QRcode* code = QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()),
                                     0, QR_ECLEVEL_H);
    if (!code) {
        ZPLOG_WARN("QR image: no QR code holds a text of {} bytes", text.size());
        return false;
    }
    const int q = QV_QRImage::kQuietZoneModules;
    // The quiet zone counts on both sides: a code of 21 modules gives n = 23. All start white, and
    // the loops below write only the inner ones.
    out.n = code->width + 2 * q;
    out.black.assign(static_cast<size_t>(out.n) * out.n, false);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Only the lowest bit of libqrencode's byte is the colour; the higher bits tell the
            // module's role.
            out.black[static_cast<size_t>(y + q) * out.n + (x + q)] = (code->data[y * code->width + x] & 1) != 0;
        }
    }
    // The library's memory is released here, after the last read; `out` holds its own copy.
    QRcode_free(code);
    return true;
}

// The code drawn into a fresh image of side x side points at the main
// screen's scale: `moduleSide` pixels a module, centred, white around.
std::shared_ptr<Image> qrImageDraw(const QrImageModules& modules, double side) {
    const double scale = platform::Screen::scale();
    const int64_t pixels = qrImagePixelsFor(side, scale);
    // Rounded down to whole pixels: 100 points at scale 2 are 200 pixels, so 23 modules get 8
    // each, 184 in all, and 8 are left on each side.
    const int64_t moduleSide = pixels / modules.n;
    if (moduleSide < 1) {
        ZPLOG_WARN("QR image: {} points at scale {} is too small for {} modules", side, scale, modules.n);
        return nullptr;
    }
    auto image = std::make_shared<Image>(static_cast<int>(pixels), static_cast<int>(pixels), scale);
    if (image->pixelWidth() == 0) return nullptr;
    const int p = image->pixelWidth();
    const int m = static_cast<int>(moduleSide);
    const int offset = (p - modules.n * m) / 2;
    std::vector<uint32_t> line(static_cast<size_t>(p));
    for (int y = 0; y < p; ++y) {
        const int my = (y - offset) / m;
        // Testing y itself is needed because division rounds towards zero: just before the code my
        // would be 0, and farther out negative, an index outside the grid. The columns are tested
        // likewise, before `black` is read.
        const bool inRows = y >= offset && my < modules.n;
        for (int x = 0; x < p; ++x) {
            const int mx = (x - offset) / m;
            const bool black = inRows && x >= offset && mx < modules.n &&
                               modules.black[static_cast<size_t>(my) * modules.n + mx];
            line[static_cast<size_t>(x)] = black ? kQrImageBlack : kQrImageWhite;
        }
        std::copy(line.begin(), line.end(), qrImageRow(*image, y));
    }
    return image;
}

// `logo` drawn over the code at logoSide x logoSide points in its middle.
void qrImageDrawLogo(Image& image, double side, const Image& logo, double logoSide) {
    // The logo is drawn on a canvas of its own and then blended by hand, so code pixels it does
    // not touch keep their exact black or white.
    platform::Canvas canvas(Size(side, side), image.scale());
    // The blend goes pixel by pixel and needs equal sizes; otherwise the code stays as it is,
    // without the logo.
    if (canvas.pixelWidth() != image.pixelWidth() || canvas.pixelHeight() != image.pixelHeight()) return;
    const double origin = (side - logoSide) / 2;
    canvas.drawImage(logo, platform::Rect(origin, origin, logoSide, logoSide));
    const uint8_t* over = canvas.pixels();
    if (!over) return;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        const auto* top = reinterpret_cast<const uint32_t*>(over + static_cast<size_t>(y) * canvas.pixelStride());
        uint32_t* row = qrImageRow(image, y);
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const uint32_t t = top[x];
            // The share of the code that shows through: 255 where the canvas is empty, 0 under an
            // opaque logo.
            const uint32_t keep = 255 - (t >> 24);
            if (keep == 255) continue;
            uint32_t out = 0;
            // The canvas colours are taken as premultiplied: none is above its alpha, so no sum
            // passes 255 and spills into the next byte. For 0x80404040 over white, keep is 127,
            // each colour becomes 64 + 127 = 191 and alpha 128 + 127 = 255.
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t under = (row[x] >> shift) & 0xff;
                out |= (((t >> shift) & 0xff) + (under * keep + 127) / 255) << shift;
            }
            row[x] = out;
        }
    }
}

} // namespace

ImageRef QV_QRImage::qrImageForStringImageSize(const std::string& text, double side) {
    return qrImageForStringImageSizeLogoImageLogoImageSize(text, side, nullptr, 0);
}

ImageRef QV_QRImage::qrImageForStringImageSizeLogoImageLogoImageSize(const std::string& text, double side,
                                                                    const ImageRef& logo, double logoSide) {
    if (text.empty()) return nullptr;
    QrImageModules modules;
    if (!qrImageEncode(text, modules)) return nullptr;
    std::shared_ptr<Image> image = qrImageDraw(modules, side);
    if (!image) return nullptr;
    // The logo step reports nothing back; if it could not draw, the plain code is returned.
    if (logo && logoSide > 0 && std::isfinite(logoSide)) qrImageDrawLogo(*image, side, *logo, logoSide);
    return image;
}

ImageRef QV_QRImage::generateBarCodeImage(const std::string& text) {
    // Both checks belong before qrImageCode128Values, which needs at least one character and has
    // no symbols for codes above 127.
    if (text.empty() || !qrImageIsAscii(text)) return nullptr;
    std::vector<uint32_t> line;
    for (const int value : qrImageCode128Values(text)) {
        // Each pattern starts on a bar. Six widths end on a space, so the next symbol's bar stands
        // apart. A symbol is 11 pixels wide and the stop 13, so "AB1234", with seven symbols
        // before the stop, makes 90.
        bool bar = true;
        for (const char width : kQrImageCode128Patterns[value]) {
            line.insert(line.end(), static_cast<size_t>(width - '0'), bar ? kQrImageBlack : kQrImageWhite);
            bar = !bar;
        }
    }
    auto image = std::make_shared<Image>(static_cast<int>(line.size()), kRawBarHeight, 1.0);
    if (image->pixelWidth() == 0) return nullptr;
    for (int y = 0; y < kRawBarHeight; ++y) std::copy(line.begin(), line.end(), qrImageRow(*image, y));
    return image;
}

ImageRef QV_QRImage::resizeCodeImageWithSize(const ImageRef& image, Size size) {
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return nullptr;
    const double scale = platform::Screen::scale();
    const int64_t w = qrImagePixelsFor(size.width, scale), h = qrImagePixelsFor(size.height, scale);
    if (w <= 0 || h <= 0) return nullptr;
    auto out = std::make_shared<Image>(static_cast<int>(w), static_cast<int>(h), scale);
    if (out->pixelWidth() == 0) return nullptr;
    const int64_t sw = image->pixelWidth(), sh = image->pixelHeight();
    std::vector<int> columns(static_cast<size_t>(w));
    // The source column for each target column, worked out once for all rows. From 90 to 200
    // pixels, x = 199 gives 89, the last one; rounding down keeps the index below sw.
    for (int64_t x = 0; x < w; ++x) columns[static_cast<size_t>(x)] = static_cast<int>(x * sw / w);
    for (int64_t y = 0; y < h; ++y) {
        const int sy = static_cast<int>(y * sh / h);
        const auto* from = reinterpret_cast<const uint32_t*>(image->data() + static_cast<size_t>(sy) * image->stride());
        uint32_t* to = qrImageRow(*out, static_cast<int>(y));
        for (int64_t x = 0; x < w; ++x) to[x] = from[columns[static_cast<size_t>(x)]];
    }
    return out;
}

// A text that gives no bar code needs no check here, as the resize returns nullptr for a null
// picture.
ImageRef QV_QRImage::barCodeWithStringBCSize(const std::string& text, Size size) {
    return resizeCodeImageWithSize(generateBarCodeImage(text), size);
}

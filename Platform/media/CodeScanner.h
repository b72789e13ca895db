#pragma once

#include "Image.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Reads the QR codes and Code 128 bar codes in a picture with zbar: the
// picture is laid on white (so transparent pixels read as paper) and turned
// into 8-bit grey, then scanned; when nothing is found, scanned once more
// split into black and white at its best level (a strongly compressed
// JPEG reads then). A picture of more than 2.5 megapixels is read shrunk
// to about 2 first, then at its full size when that finds nothing. Any
// thread; each call scans on its own.
class CodeScanner {
public:
    enum class Kind { QrCode, Code128 };
    struct Code {
        Kind kind;
        // The bytes the code holds, as they are (a QR code's UTF-8 text is
        // not re-encoded).
        std::string text;
    };

    // Every code of those kinds found, in zbar's order; empty for a picture
    // with none (or an empty picture).
    static std::vector<Code> scan(const Image& image);
    // The text of the first QR code found; nullopt when there is none. The
    // desktop's detector for QrCodeReader.
    static std::optional<std::string> firstQrCode(const Image& image);
    // Makes firstQrCode QrCodeReader's detector (the app does so at start).
    static void installAsQrCodeReaderDetector();

    // What the first reading of a large picture shrinks it to.
    static constexpr double kQuickPixels = 2'000'000;

private:
    static std::vector<Code> scanBothWays(std::vector<uint8_t>& grey, int width, int height);
    static std::vector<Code> scanGrey(std::vector<uint8_t>& grey, int width, int height);
};

} // namespace platform

#pragma once

#include "Image.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace platform {

// Reads the QR code in a picture, as the phone's image detector does.
// read() finds nothing until a detector is installed with setDetector():
// the app installs zbar's (CodeScanner::installAsQrCodeReaderDetector) at
// start; tests install zbar's or one that knows their pictures. Main thread
// only.
class QrCodeReader {
public:
    using Detector = std::function<std::optional<std::string>(const Image& image)>;

    // The text of the code in the picture; nullopt when there is none (or
    // no detector, or an empty text).
    static std::optional<std::string> read(const ImageRef& image) {
        if (!image || !detector()) return std::nullopt;
        auto text = detector()(*image);
        if (text && text->empty()) return std::nullopt;
        return text;
    }
    static void setDetector(Detector detector_) { detector() = std::move(detector_); }
    static void resetForTesting() { detector() = nullptr; }

private:
    static Detector& detector() {
        static Detector installed;
        return installed;
    }
};

} // namespace platform

#pragma once

// Decoders and encoders behind Image: PNG (libpng), JPEG (libjpeg-turbo,
// EXIF orientation through libexif) and GIF (giflib). Private to the
// graphics layer.

#include "Image.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform::codecs {

enum class Format { Unknown, Png, Jpeg, Gif };

// The format named by the data's first bytes.
Format sniff(std::string_view bytes);

// Each gives nullptr (with a log line) for data it cannot read whole.
std::shared_ptr<Image> decodePng(std::string_view bytes, double scale);
std::shared_ptr<Image> decodeJpeg(std::string_view bytes, double scale);
std::shared_ptr<Image> decodeGif(std::string_view bytes, double scale);

// Empty on failure. JPEG quality 1...100; JPEG has no alpha, so the image
// is composited onto white.
std::string encodePng(const Image& image);
std::string encodeJpeg(const Image& image, int quality);

// EXIF orientation (1...8) applied to pixels laid out as stored: the result
// is upright, with width and height swapped for 5...8.
std::shared_ptr<Image> applyOrientation(const Image& stored, int orientation);

} // namespace platform::codecs

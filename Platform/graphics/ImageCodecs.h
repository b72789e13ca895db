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

// Each gives nullptr (with a log line) for data it cannot read whole. A
// picture larger than `bound` comes shrunk to fit it, its full size never
// decoded into memory: PNG rows are averaged as they are read (an
// interlaced file's from its last pass, every other row), JPEG is decoded
// at the nearest larger eighth and then averaged, GIF frames are composed
// at the smaller size.
std::shared_ptr<Image> decodePng(std::string_view bytes, double scale, PixelBound bound = {});
std::shared_ptr<Image> decodeJpeg(std::string_view bytes, double scale, PixelBound bound = {});
std::shared_ptr<Image> decodeGif(std::string_view bytes, double scale, PixelBound bound = {});

// The size a w x h picture is decoded at under `bound`: its own when it
// fits, else the largest of its aspect that fits (at least 1 x 1).
PixelBound fittedSize(int64_t width, int64_t height, PixelBound bound);

// Empty on failure. JPEG quality 1...100; JPEG has no alpha, so the image
// is composited onto white.
std::string encodePng(const Image& image, PngEffort effort = PngEffort::Small);
std::string encodeJpeg(const Image& image, int quality);

// EXIF orientation (1...8) applied to pixels laid out as stored: the result
// is upright, with width and height swapped for 5...8.
std::shared_ptr<Image> applyOrientation(const Image& stored, int orientation);

} // namespace platform::codecs

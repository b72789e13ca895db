#include "ImageResize.h"

#include "Canvas.h"
#include "FileSystem.h"
#include "Log.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using platform::Canvas;
using platform::ImageRef;
using platform::Rect;
using platform::Size;

bool resizablePicture(const ImageRef& image) { return image && image->pixelWidth() > 0 && image->pixelHeight() > 0; }

// A transparent bitmap of `size` at scale 1 with the picture drawn into
// `placed` (nothing for no picture); null for a size that makes no bitmap.
ImageRef resizeCanvas(Size size, const ImageRef& image, const Rect& placed) {
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width <= 0 || size.height <= 0) {
        ZPLOG_WARN("image resize: no bitmap of {} x {}", size.width, size.height);
        return nullptr;
    }
    return platform::Image::fromDrawing(size, 1.0, [&](Canvas& canvas) {
        if (resizablePicture(image)) canvas.drawImage(*image, placed);
    });
}

// `drawn` centred in `size`, its offsets rounded to single precision.
Rect centredRect(Size size, Size drawn) {
    const double x = static_cast<float>((size.width - drawn.width) / 2);
    const double y = static_cast<float>((size.height - drawn.height) / 2);
    return Rect(x, y, drawn.width, drawn.height);
}

// Where each orientation takes the point (x, y) of a picture of w x h
// points on the y-down canvas of the upright picture: the turn and flip as
// platform::AffineTransform's a, b, c, d, and its translation as so many
// widths and heights of the picture (tx = txW * w + txH * h, likewise ty).
// Exact numbers, so that quarter turns land on whole pixels.
struct UprightMap {
    double a, b, c, d;
    double txW, txH, tyW, tyH;
};

constexpr std::array<UprightMap, 8> kUprightMaps = {{
    {1, 0, 0, 1, 0, 0, 0, 0},   // Up: (x, y)
    {-1, 0, 0, -1, 1, 0, 0, 1}, // Down: (w - x, h - y)
    {0, -1, 1, 0, 0, 0, 1, 0},  // Left: (y, w - x)
    {0, 1, -1, 0, 0, 1, 0, 0},  // Right: (h - y, x)
    {-1, 0, 0, 1, 1, 0, 0, 0},  // UpMirrored: (w - x, y)
    {1, 0, 0, -1, 0, 0, 0, 1},  // DownMirrored: (x, h - y)
    {0, 1, 1, 0, 0, 0, 0, 0},   // LeftMirrored: (y, x)
    {0, -1, -1, 0, 0, 1, 1, 0}, // RightMirrored: (h - y, w - x)
}};

} // namespace

Size ImageResize::fitSize(Size size, Size bounds) {
    double w = size.width, h = size.height;
    if (h != 0 && h > bounds.height) {
        const double factor = bounds.height / h;
        w *= factor;
        h *= factor;
    }
    if (w != 0 && w >= bounds.width) {
        const double factor = bounds.width / w;
        w *= factor;
        h *= factor;
    }
    return {w, h};
}

ImageRef ImageResize::imageFitInSize(const ImageRef& image, Size size) {
    const Size drawn = resizablePicture(image) ? fitSize(image->size(), size) : Size{};
    return resizeCanvas(size, image, centredRect(size, drawn));
}

ImageRef ImageResize::imageCenterInSize(const ImageRef& image, Size size) {
    const Size drawn = resizablePicture(image) ? image->size() : Size{};
    return resizeCanvas(size, image, centredRect(size, drawn));
}

ImageRef ImageResize::imageFillSize(const ImageRef& image, Size size) {
    Size drawn;
    if (resizablePicture(image)) {
        const Size own = image->size();
        const double factor = std::max(size.width / own.width, size.height / own.height);
        drawn = {own.width * factor, own.height * factor};
    }
    return resizeCanvas(size, image, centredRect(size, drawn));
}

ImageRef ImageResize::unrotateImage(const ImageRef& image, Orientation orientation) {
    if (orientation == Orientation::Up) return image;
    return doUnrotateImage(image, orientation);
}

ImageRef ImageResize::doUnrotateImage(const ImageRef& image, Orientation orientation) {
    if (!resizablePicture(image)) return nullptr;
    const auto index = static_cast<size_t>(orientation);
    if (index >= kUprightMaps.size()) {
        ZPLOG_WARN("image resize: orientation {} is not one of the eight", static_cast<int>(orientation));
        return nullptr;
    }
    const UprightMap& m = kUprightMaps[index];
    const double w = image->size().width, h = image->size().height;
    // A quarter turn (b set) swaps the sides of the bitmap.
    const Size canvas = m.b != 0 ? Size{h, w} : Size{w, h};
    const platform::AffineTransform transform{m.a, m.b, m.c, m.d, m.txW * w + m.txH * h, m.tyW * w + m.tyH * h};
    return platform::Image::fromDrawing(canvas, 1.0, [&](Canvas& c) {
        c.concat(transform);
        c.drawImage(*image, Rect(0, 0, w, h));
    });
}

bool ImageResize::writeJpeg(const ImageRef& image, const std::string& path, double quality) {
    if (!image) return false;
    const std::string data = image->jpegData(quality);
    if (data.empty()) {
        ZPLOG_WARN("image resize: the picture could not be encoded");
        return false;
    }
    if (!platform::FileSystem::writeAtomically(path, data)) {
        ZPLOG_WARN("image resize: the picture could not be written");
        return false;
    }
    return true;
}

bool ImageResize::saveImageToSize(const std::string& source, const std::string& target, int32_t width,
                                  int32_t height) {
    // A huge picture is first shrunk while it is read (to the browser's
    // bound, or the target when larger), never decoded whole.
    const platform::PixelBound bound{std::max(width, platform::kFullViewBound.width),
                                     std::max(height, platform::kFullViewBound.height)};
    const ImageRef image = platform::Image::fromFile(source, 0, bound);
    if (!resizablePicture(image)) {
        ZPLOG_WARN("image resize: the source picture is missing or unreadable; nothing saved");
        return false;
    }
    return writeJpeg(imageFitInSize(image, Size{double(width), double(height)}), target, kResizedJpegQuality);
}

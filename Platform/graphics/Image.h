#pragma once

#include "Color.h"
#include "Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Canvas;

// How hard a PNG encoder works: Small for files that are kept or sent,
// Fast where a larger file costs nothing (a test's snapshot of the window
// is written many times and looked at once).
enum class PngEffort { Small, Fast };

// What a picture viewed at its full size (the picture browser) is bounded
// by: 4096 x 4096 pixels, 64 MB at most.
inline constexpr PixelBound kFullViewBound{4096, 4096};

// A decoded picture: premultiplied ARGB32 pixels (Cairo's layout), a scale
// (1, 2 or 3 pixels per point), optional cap insets for stretching, and for
// animated GIFs the frames with their delays. Immutable once made; share it
// through std::shared_ptr<const Image>.
class Image {
public:
    struct Frame {
        std::shared_ptr<const Image> image;
        double delay = 0.1; // seconds
    };

    // A blank (transparent) image of the given pixel size (empty past
    // 32767 pixels a side or 256 M pixels).
    Image(int pixelWidth, int pixelHeight, double scale = 1.0);
    ~Image();

    // Decoding: PNG, JPEG (EXIF orientation applied) and GIF (all frames).
    // nullptr with a log line for data that is not a readable picture.
    static std::shared_ptr<const Image> decode(std::string_view bytes, double scale = 1.0);
    static std::shared_ptr<const Image> fromFile(const std::string& path, double scale = 0);
    // The same, shrunk to fit `bound` while decoding when larger (never
    // enlarged). The limits on the stored size still refuse what they refuse.
    static std::shared_ptr<const Image> decode(std::string_view bytes, double scale, PixelBound bound);
    static std::shared_ptr<const Image> fromFile(const std::string& path, double scale, PixelBound bound);
    // Decodes on the worker pool; `done` runs on the main loop.
    static void decodeAsync(std::string bytes, double scale,
                            std::function<void(std::shared_ptr<const Image>)> done);

    // Made by drawing: `draw` gets a canvas of `size` points at `scale`.
    static std::shared_ptr<const Image> fromDrawing(Size size, double scale,
                                                    const std::function<void(Canvas&)>& draw);
    static std::shared_ptr<const Image> solidColor(Color color, Size size, double scale = 1.0);
    // A linear gradient from `from` to `to` along the line start->end (points).
    static std::shared_ptr<const Image> linearGradient(Size size, const std::vector<Color>& colors,
                                                       Point start, Point end, double scale = 1.0);

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    double scale() const { return scale_; }
    Size size() const { return {width_ / scale_, height_ / scale_}; } // points

    // Cap insets in points: the corners stay as they are when drawn larger,
    // the edges stretch along one axis and the middle along both.
    const EdgeInsets& capInsets() const { return capInsets_; }
    bool isStretchable() const;
    std::shared_ptr<const Image> stretchable(EdgeInsets capInsets) const;

    // Frames of an animation (empty for a still image) and the total time.
    const std::vector<Frame>& frames() const { return frames_; }
    double duration() const;

    // Encoding. Quality 0...1.
    std::string pngData(PngEffort effort = PngEffort::Small) const;
    std::string jpegData(double quality) const;

    // New images. Resized and cropped images are still (no frames) and
    // have no cap insets; tinted and rescaled ones keep both.
    std::shared_ptr<const Image> resized(Size points, double scale = 0) const; // 0: keep scale
    std::shared_ptr<const Image> cropped(const Rect& points) const;
    // The colour painted where the image has ink, its alpha kept (a
    // template image recoloured); transparent pixels stay transparent.
    std::shared_ptr<const Image> tinted(Color color) const;
    std::shared_ptr<const Image> withScale(double scale) const;

    // Pixel access for tests and drawing. Colours are un-premultiplied.
    Color pixel(int x, int y) const;
    uint32_t rawPixel(int x, int y) const; // premultiplied ARGB32
    const uint8_t* data() const { return pixels_.data(); }
    uint8_t* mutableData() { return pixels_.data(); }
    int stride() const { return stride_; }

    // Image made from raw frames (for decoders).
    void setFrames(std::vector<Frame> frames) { frames_ = std::move(frames); }
    void setCapInsets(EdgeInsets insets) { capInsets_ = insets; }

private:
    int width_;
    int height_;
    int stride_;
    double scale_;
    EdgeInsets capInsets_;
    std::vector<uint8_t> pixels_;
    std::vector<Frame> frames_;
};

using ImageRef = std::shared_ptr<const Image>;

} // namespace platform

/*
 * Creates bitmaps from encoded bytes, files or drawing, and derives changed copies from them.
 * Pixels are 32-bit values with alpha in the top byte and colour channels premultiplied by it, in
 * rows of width * 4 bytes; code that writes pixels must keep to that form. The deriving methods
 * leave their source untouched and return a new image, or null when the requested size or area
 * cannot be served. Animation frames are images too, so tinted and withScale apply themselves to
 * each frame in turn.
 */
#include "Image.h"

#include "Canvas.h"
#include "ImageCairo.h"
#include "ImageCodecs.h"
#include "Log.h"
#include "WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace platform {

namespace {

// A scale that is zero, negative, infinite or NaN becomes 1, so later multiplications and the
// division in withScale stay meaningful.
double sanitizedScale(double scale) { return (std::isfinite(scale) && scale > 0) ? scale : 1.0; }

// Packs a colour in the bitmap's own form. Red at alpha 0.5 has alpha 127.5 rounded to 128 and the
// same for red, giving 0x80800000.
uint32_t premultipliedArgb(Color c) {
    double a = std::clamp(c.alpha, 0.0, 1.0);
    auto ch = [&](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * a * 255.0)); };
    return (static_cast<uint32_t>(std::lround(a * 255.0)) << 24) | (ch(c.red) << 16) | (ch(c.green) << 8) |
           ch(c.blue);
}

// "name@2x.png" -> 2, "name@3x.png" -> 3, anything else -> 1.
double scaleFromFileName(const std::string& path) {
    // The directory is cut off first, so a dot in a folder name cannot be taken for the start of
    // the extension.
    std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    std::string stem = name.substr(0, name.find_last_of('.'));
    for (int s = 1; s <= 3; ++s) {
        std::string suffix = "@" + std::to_string(s) + "x";
        if (stem.size() >= suffix.size() && stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0)
            return s;
    }
    return 1;
}

// Tests the size in pixels, not points, since the scale decides how much memory is needed. Callers
// run it before they create a canvas or bitmap.
bool acceptablePointSize(Size size, double scale, const char* what) {
    return imagecairo::acceptablePixelSize(imagecairo::pixelsFor(size.width, scale),
                                           imagecairo::pixelsFor(size.height, scale), imagecairo::kMaxDecodeSide,
                                           what);
}

} // namespace

Image::Image(int pixelWidth, int pixelHeight, double scale)
    : width_(std::max(0, pixelWidth)), height_(std::max(0, pixelHeight)), stride_(0), scale_(sanitizedScale(scale)) {
    // The product is taken in 64 bits because two sides that each fit an int can overflow one when
    // multiplied.
    if (width_ > imagecairo::kMaxSurfaceSide || height_ > imagecairo::kMaxSurfaceSide ||
        int64_t(width_) * height_ > imagecairo::kMaxPixels) {
        ZPLOG_WARN("Image: {}x{} pixels is over the bitmap limits; made empty", width_, height_);
        width_ = height_ = 0;
    }
    // Computed after the limit check, so that a refused size also gets a zero stride and no
    // pixels. The zero fill makes a new image fully transparent.
    stride_ = width_ * 4;
    pixels_.assign(static_cast<size_t>(stride_) * height_, 0);
}

Image::~Image() = default;

std::shared_ptr<const Image> Image::decode(std::string_view bytes, double scale) { return decode(bytes, scale, {}); }

std::shared_ptr<const Image> Image::decode(std::string_view bytes, double scale, PixelBound bound) {
    scale = sanitizedScale(scale);
    // The format is chosen from the bytes themselves; a file name or extension plays no part.
    switch (codecs::sniff(bytes)) {
    case codecs::Format::Png: return codecs::decodePng(bytes, scale, bound);
    case codecs::Format::Jpeg: return codecs::decodeJpeg(bytes, scale, bound);
    case codecs::Format::Gif: return codecs::decodeGif(bytes, scale, bound);
    case codecs::Format::Unknown: break;
    }
    ZPLOG_WARN("Image: {} bytes are not a PNG, JPEG or GIF picture", bytes.size());
    return nullptr;
}

std::shared_ptr<const Image> Image::fromFile(const std::string& path, double scale) { return fromFile(path, scale, {}); }

std::shared_ptr<const Image> Image::fromFile(const std::string& path, double scale, PixelBound bound) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ZPLOG_WARN("Image: cannot open {}", path);
        return nullptr;
    }
    // Read in one go: a byte-by-byte iterator made each app picture cost
    // more to read than to decode.
    std::string bytes;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
        bytes.resize(static_cast<size_t>(size));
        in.read(bytes.data(), size);
        // Keeps only what was really read, in case the file became shorter after its size was
        // taken.
        bytes.resize(static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
    } else if (size < 0) {
        // Not seekable: read it as it comes.
        in.clear();
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A short read sets the eof and fail bits but not the bad bit, so its bytes still go to the
    // decoder; only a real stream error stops here.
    if (in.bad()) {
        ZPLOG_WARN("Image: cannot read {}", path);
        return nullptr;
    }
    auto image = decode(bytes, scale > 0 ? scale : scaleFromFileName(path), bound);
    if (!image) ZPLOG_WARN("Image: {} is not a readable picture", path);
    return image;
}

void Image::decodeAsync(std::string bytes, double scale, std::function<void(std::shared_ptr<const Image>)> done) {
    // The bytes are moved into the job, which owns them until it runs, so the caller's text need
    // not outlive this call.
    WorkerPool::shared().submit<std::shared_ptr<const Image>>(
        [bytes = std::move(bytes), scale] { return decode(bytes, scale); }, std::move(done));
}

std::shared_ptr<const Image> Image::fromDrawing(Size size, double scale, const std::function<void(Canvas&)>& draw) {
    scale = sanitizedScale(scale);
    if (!acceptablePointSize(size, scale, "Image::fromDrawing")) return nullptr;
    Canvas canvas(size, scale);
    if (draw) draw(canvas);
    return canvas.makeImage();
}

std::shared_ptr<const Image> Image::solidColor(Color color, Size size, double scale) {
    scale = sanitizedScale(scale);
    if (!acceptablePointSize(size, scale, "Image::solidColor")) return nullptr;
    auto image = std::make_shared<Image>(static_cast<int>(imagecairo::pixelsFor(size.width, scale)),
                                         static_cast<int>(imagecairo::pixelsFor(size.height, scale)), scale);
    const uint32_t p = premultipliedArgb(color);
    uint8_t* d = image->mutableData();
    // Copying the packed value with memcpy writes it in native byte order without treating the
    // byte buffer as an array of integers.
    for (size_t i = 0, n = static_cast<size_t>(image->pixelWidth()) * image->pixelHeight(); i < n; ++i)
        std::memcpy(d + i * 4, &p, 4);
    return image;
}

std::shared_ptr<const Image> Image::linearGradient(Size size, const std::vector<Color>& colors, Point start,
                                                   Point end, double scale) {
    // Besides giving a sensible result for none or one colour, this keeps the stop formula below
    // from dividing by zero.
    if (colors.size() < 2) return solidColor(colors.empty() ? Color::clearColor() : colors.front(), size, scale);
    return fromDrawing(size, scale, [&](Canvas& canvas) {
        cairo_t* cr = canvas.cairo();
        cairo_pattern_t* p = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
        for (size_t i = 0; i < colors.size(); ++i) {
            const Color& c = colors[i];
            // Stops are spread evenly: three colours land at 0, 0.5 and 1.
            cairo_pattern_add_color_stop_rgba(p, static_cast<double>(i) / (colors.size() - 1), c.red, c.green, c.blue,
                                              c.alpha);
        }
        // Pad extends the first and last colours over the area beyond start and end.
        cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
        // The context takes its own reference to the pattern, so the destroy after painting
        // releases only the one held here.
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    });
}

bool Image::isStretchable() const {
    return capInsets_.top > 0 || capInsets_.left > 0 || capInsets_.bottom > 0 || capInsets_.right > 0;
}

std::shared_ptr<const Image> Image::stretchable(EdgeInsets caps) const {
    auto copy = std::make_shared<Image>(*this);
    // Negative caps become 0, which isStretchable reads as no cap on that side.
    copy->capInsets_ = {std::max(0.0, caps.top), std::max(0.0, caps.left), std::max(0.0, caps.bottom),
                        std::max(0.0, caps.right)};
    return copy;
}

double Image::duration() const {
    double total = 0;
    for (const Frame& f : frames_) total += f.delay;
    return total;
}

std::string Image::pngData(PngEffort effort) const { return codecs::encodePng(*this, effort); }

std::string Image::jpegData(double quality) const {
    if (!std::isfinite(quality)) quality = 1.0;
    // Maps 0 to 1 onto the encoder's 1 to 100: 0 gives 1, 0.5 gives 1 + 50 = 51, and 1 gives 100.
    int q = 1 + static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 99.0));
    return codecs::encodeJpeg(*this, q);
}

std::shared_ptr<const Image> Image::resized(Size points, double scale) const {
    // A scale of 0 or less keeps this image's own.
    double s = scale > 0 ? sanitizedScale(scale) : scale_;
    if (!acceptablePointSize(points, s, "Image::resized")) return nullptr;
    Canvas canvas(points, s);
    imagecairo::paintImage(canvas.cairo(), *this, Rect(Point{}, points), 1.0, false);
    return canvas.makeImage();
}

std::shared_ptr<const Image> Image::cropped(const Rect& r) const {
    auto px = [&](double v) { return v * scale_; };
    int x0 = static_cast<int>(std::clamp(std::floor(px(r.minX()) + 1e-6), 0.0, double(width_)));
    int y0 = static_cast<int>(std::clamp(std::floor(px(r.minY()) + 1e-6), 0.0, double(height_)));
    int x1 = static_cast<int>(std::clamp(std::ceil(px(r.maxX()) - 1e-6), 0.0, double(width_)));
    int y1 = static_cast<int>(std::clamp(std::ceil(px(r.maxY()) - 1e-6), 0.0, double(height_)));
    if (x1 <= x0 || y1 <= y0) {
        ZPLOG_WARN("Image::cropped: {},{} {}x{} lies outside a {}x{} image", r.x(), r.y(), r.width(), r.height(),
                   size().width, size().height);
        return nullptr;
    }
    auto out = std::make_shared<Image>(x1 - x0, y1 - y0, scale_);
    // Goes row by row because the crop has a shorter stride than its source.
    for (int y = y0; y < y1; ++y)
        std::memcpy(out->mutableData() + static_cast<size_t>(y - y0) * out->stride(),
                    data() + static_cast<size_t>(y) * stride_ + static_cast<size_t>(x0) * 4,
                    static_cast<size_t>(x1 - x0) * 4);
    return out;
}

// Uses the picture as a mask: its own colours are discarded and only its alpha shapes the result.
// A pixel of alpha 128 tinted with white at alpha 0.5 gets 64 in all four channels.
std::shared_ptr<const Image> Image::tinted(Color color) const {
    auto out = std::make_shared<Image>(width_, height_, scale_);
    out->capInsets_ = capInsets_;
    const double r = std::clamp(color.red, 0.0, 1.0), g = std::clamp(color.green, 0.0, 1.0),
                 b = std::clamp(color.blue, 0.0, 1.0), ca = std::clamp(color.alpha, 0.0, 1.0);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            // The new alpha is the pixel's own (times the colour's); colour
            // channels are premultiplied by it.
            double a = (rawPixel(x, y) >> 24) / 255.0 * ca;
            auto ch = [&](double v) { return static_cast<uint32_t>(std::lround(v * a * 255.0)); };
            uint32_t p = (static_cast<uint32_t>(std::lround(a * 255.0)) << 24) | (ch(r) << 16) | (ch(g) << 8) | ch(b);
            // The copy has the same width and therefore the same stride, so stride_ serves for
            // both.
            std::memcpy(out->mutableData() + static_cast<size_t>(y) * stride_ + x * 4, &p, 4);
        }
    }
    if (!frames_.empty()) {
        std::vector<Frame> frames;
        // A frame without an image stays null, and delays are carried over, so timing does not
        // change.
        for (const Frame& f : frames_) frames.push_back({f.image ? f.image->tinted(color) : nullptr, f.delay});
        out->frames_ = std::move(frames);
    }
    return out;
}

// Changes how many points the picture covers, not its pixels.
std::shared_ptr<const Image> Image::withScale(double scale) const {
    scale = sanitizedScale(scale);
    auto out = std::make_shared<Image>(*this);
    out->scale_ = scale;
    // Cap insets cover the same pixels as before.
    const double f = scale_ / scale;
    // A cap of 10 points at scale 2 covers 20 pixels; at scale 1 the factor is 2, and 20 points
    // cover the same 20.
    out->capInsets_ = {capInsets_.top * f, capInsets_.left * f, capInsets_.bottom * f, capInsets_.right * f};
    for (Frame& fr : out->frames_)
        if (fr.image) fr.image = fr.image->withScale(scale);
    return out;
}

uint32_t Image::rawPixel(int x, int y) const {
    // Outside the bitmap reads as transparent, which pixel() then reports as the clear colour.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    uint32_t p;
    std::memcpy(&p, pixels_.data() + static_cast<size_t>(y) * stride_ + static_cast<size_t>(x) * 4, 4);
    return p;
}

// Undoes the premultiplication: 0x80800000 has alpha and red both 128 / 255, so red comes back as
// 1.
Color Image::pixel(int x, int y) const {
    uint32_t p = rawPixel(x, y);
    double a = (p >> 24) / 255.0;
    // With no alpha the original colour is lost, and the division below would be by zero.
    if (a <= 0) return Color::clearColor();
    // The cap at 1 covers a channel stored larger than its alpha.
    auto ch = [&](uint32_t v) { return std::min(1.0, (v & 0xFF) / 255.0 / a); };
    return {ch(p >> 16), ch(p >> 8), ch(p), a};
}

} // namespace platform

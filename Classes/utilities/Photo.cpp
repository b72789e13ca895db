/*
 * Makes new images, JPEG data or Base64 text out of images by redrawing, cutting or blending them.
 * The scalings work out a target rectangle and hand it to drawn(), centre crops go through
 * cropPoints(), and tints blend pixel by pixel in compositeImages(). The JPEG makers pass through
 * the three-argument scaleImage() first, so they encode a redrawn bitmap of scale 1. Nothing is
 * cached between calls, and pixels are written to new bitmaps, though the box operations may hand
 * back the image they were given.
 */
#include "Photo.h"

#include "AppPaths.h"
#include "Base64.h"
#include "Canvas.h"
#include "FileSystem.h"
#include "Log.h"
#include "PropertyList.h"
#include "Screen.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

using platform::Canvas;
using platform::Color;
using platform::Image;
using platform::ImageRef;
using platform::Rect;
using platform::Size;

// Positive sides matter beyond the null test, since callers divide by the image's width and height
// to get factors and shapes.
bool usable(const ImageRef& image) {
    return image && image->pixelWidth() > 0 && image->pixelHeight() > 0;
}

// An infinite side would pass the > 0 tests, hence isfinite. The box operations read a false
// answer as "no limit" and return the image, while the drawing ones answer null.
bool usableSize(Size size) {
    return std::isfinite(size.width) && std::isfinite(size.height) && size.width > 0 && size.height > 0;
}

// Looser than usableSize(): zero and negative sides pass, and imageAtRect() leaves those to
// cropped().
bool finite(const Rect& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// The image drawn into `r` of a new transparent bitmap of `size` points.
ImageRef drawn(const Image& image, Size size, double scale, const Rect& r) {
    // Callers that compute a size rely on this test: a scale factor of 0, below 0 or NaN ends here
    // as null.
    if (!usableSize(size)) return nullptr;
    return Image::fromDrawing(size, scale, [&](Canvas& canvas) { canvas.drawImage(image, r); });
}

// A crop in the image's points; the result has scale 1.
ImageRef cropPoints(const Image& image, const Rect& points) {
    auto cropped = image.cropped(points);
    // Changes the scale and not the pixels: 50 points cut from an image of scale 2 are 100 pixels,
    // which then count as 100 points.
    return cropped ? cropped->withScale(1.0) : nullptr;
}

// Scaled by one factor into a context of `target` (scale 1), centred on
// the axis the factor leaves unequal.
ImageRef scaledProportionally(const ImageRef& image, Size target, bool fill) {
    if (!usable(image) || !usableSize(target)) return nullptr;
    const Size size = image->size();
    // Both factors would be 1 here, so the general path below would give the same rectangle.
    if (fill && size == target) return drawn(*image, target, 1.0, Rect(platform::Point{}, target));
    const double widthFactor = target.width / size.width;
    const double heightFactor = target.height / size.height;
    // The larger factor covers the target, the smaller fits inside it. For 200 x 100 into 100 x
    // 100 the factors are 0.5 and 1: filling takes 1 and draws 200 x 100 at x = -50, fitting takes
    // 0.5 and draws 100 x 50 at y = 25.
    const double factor = fill ? std::max(widthFactor, heightFactor) : std::min(widthFactor, heightFactor);
    const double w = size.width * factor, h = size.height * factor;
    double x = 0, y = 0;
    // Tests which axis did not set the factor; that one gets the offset, negative when filling so
    // that both ends are cut alike. Equal factors leave both offsets at 0.
    if (fill ? widthFactor > heightFactor : widthFactor < heightFactor)
        y = (target.height - h) / 2;
    else if (fill ? widthFactor < heightFactor : widthFactor > heightFactor)
        x = (target.width - w) / 2;
    return drawn(*image, target, 1.0, Rect(x, y, w, h));
}

// ---- compositing on premultiplied pixels ----------------------------------------

struct Pixel {
    double a, r, g, b; // premultiplied, 0...1
};

// Reads a pixel as one 32-bit word with alpha in the top byte, then red, green and blue. memcpy
// avoids an aligned-access assumption about the byte pointer.
Pixel load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return {(v >> 24) / 255.0, ((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
}

void store(uint8_t* p, const Pixel& px) {
    auto c = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    const double a = std::clamp(px.a, 0.0, 1.0);
    // Premultiplied colour may not exceed its alpha, so each channel is capped at it before
    // rounding; as both round the same way, the order also holds in the stored bytes.
    const uint32_t v = (c(a) << 24) | (c(std::min(px.r, a)) << 16) | (c(std::min(px.g, a)) << 8) | c(std::min(px.b, a));
    std::memcpy(p, &v, 4);
}

// The separable blend function B(backdrop, source) on straight colours.
double blendChannel(Photo::BlendMode mode, double cb, double cs) {
    switch (mode) {
    case Photo::BlendMode::Multiply: return cb * cs;
    case Photo::BlendMode::Screen: return cb + cs - cb * cs;
    // The backdrop picks the branch, and the two meet at 0.5. A source of 0.5 changes nothing:
    // backdrop 0.25 gives 2 * 0.5 * 0.25 = 0.25, and 0.75 gives 1 - 2 * 0.5 * 0.25 = 0.75.
    case Photo::BlendMode::Overlay: return cb <= 0.5 ? 2 * cs * cb : 1 - 2 * (1 - cs) * (1 - cb);
    case Photo::BlendMode::Darken: return std::min(cb, cs);
    case Photo::BlendMode::Lighten: return std::max(cb, cs);
    // composite() deals with Normal and DestinationIn before calling, so neither gets this far.
    default: return cs;
    }
}

Pixel composite(Photo::BlendMode mode, const Pixel& src, const Pixel& dst) {
    // The source's colours play no part here; its alpha alone scales the backdrop.
    if (mode == Photo::BlendMode::DestinationIn)
        return {dst.a * src.a, dst.r * src.a, dst.g * src.a, dst.b * src.a};
    const double as = src.a, ab = dst.a;
    auto channel = [&](double cs, double cb) {
        if (mode == Photo::BlendMode::Normal) return cs + cb * (1 - as);
        // Blend functions need straight colour, so the alpha is divided out. The 0 used for an
        // empty pixel has no effect, because the as * ab weight below is then 0 too.
        const double straightS = as > 0 ? cs / as : 0, straightB = ab > 0 ? cb / ab : 0;
        // Sums the source where the backdrop is clear, the backdrop where the source is clear, and
        // the blend where they overlap. Multiply with an opaque backdrop of 0.5 and a
        // half-transparent source of straight 0.4: 0 + 0.5 * 0.5 + 0.5 * 0.2 = 0.35.
        return (1 - ab) * cs + (1 - as) * cb + as * ab * blendChannel(mode, straightB, straightS);
    };
    return {as + ab - as * ab, channel(src.r, dst.r), channel(src.g, dst.g), channel(src.b, dst.b)};
}

// `source` composited over `backdrop` (same pixel size) with the mode.
std::shared_ptr<Image> compositeImages(const Image& backdrop, const Image& source, Photo::BlendMode mode) {
    auto out = std::make_shared<Image>(backdrop.pixelWidth(), backdrop.pixelHeight(), backdrop.scale());
    // Limits the loops to the overlap, so images of different sizes are not read past their rows.
    const int w = std::min(backdrop.pixelWidth(), source.pixelWidth());
    const int h = std::min(backdrop.pixelHeight(), source.pixelHeight());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t at = static_cast<size_t>(x) * 4;
            // Each image is stepped by its own stride, as row lengths in bytes may differ between
            // them; the cast to size_t comes first so the product is not computed in int.
            const Pixel s = load(source.data() + static_cast<size_t>(y) * source.stride() + at);
            const Pixel d = load(backdrop.data() + static_cast<size_t>(y) * backdrop.stride() + at);
            store(out->mutableData() + static_cast<size_t>(y) * out->stride() + at, composite(mode, s, d));
        }
    }
    return out;
}

// JPEG quality of image2String(): the user's image-size setting.
double stringImageQuality() {
    // Read on every call, so a changed setting counts from the next image on.
    const std::string path = platform::AppPaths::documents() + "/systeminfo.plist";
    if (!platform::FileSystem::exists(path)) return 0.1;
    const auto plist = platform::PropertyList::readFile(path);
    if (!plist || !plist->is_object()) return 0.1;
    const auto it = plist->find("imagesize");
    // The type test must precede get_ref, which throws when the value is not a string.
    if (it == plist->end() || !it->is_string()) return 0.1;
    const std::string& size = it->get_ref<const std::string&>();
    if (size == "小") return 0.2;
    if (size == "中") return 0.5;
    if (size == "大") return 0.7;
    return 0.1;
}

} // namespace

// ---- data and text -----------------------------------------------------------------

std::string Photo::image2Data(const ImageRef& image, bool isOriginal) {
    if (!usable(image)) return {};
    const Size size = image->size();
    // Sizes are in points, so even the "original" loses pixels when its scale is above 1: 300
    // pixels at scale 2 become 150. A side under one point truncates to 0, and the result is
    // empty.
    auto redrawn = scaleImage(image, static_cast<int32_t>(size.width), static_cast<int32_t>(size.height));
    return redrawn ? redrawn->jpegData(isOriginal ? 1.0 : 0.4) : std::string();
}

std::string Photo::image2String(const ImageRef& image) {
    if (!usable(image)) return {};
    const Size size = image->size();
    // Truncates after dividing: 100 x 50 becomes 33 x 16. An image with a side under 3 points
    // gives 0 here, so scaleImage() answers null and the text is empty.
    auto third = scaleImage(image, static_cast<int32_t>(size.width / 3), static_cast<int32_t>(size.height / 3));
    if (!third) return {};
    return platform::base64Encode(third->jpegData(stringImageQuality()));
}

ImageRef Photo::string2Image(const std::string& text) {
    const auto bytes = platform::base64DecodeStrict(text);
    // Empty text ends here as well, with the same warning; bytes that decode but hold no image are
    // left to Image::decode() without one.
    if (!bytes || bytes->empty()) {
        ZPLOG_WARN("image helpers: the text is not Base64");
        return nullptr;
    }
    return Image::decode(platform::asStringView(*bytes));
}

ImageRef Photo::createRoundedRectImage(const ImageRef& image, Size size) {
    if (!usable(image) || !std::isfinite(size.width) || !std::isfinite(size.height)) return nullptr;
    const Size whole{std::trunc(size.width), std::trunc(size.height)};
    // Tested after truncating, because a side such as 0.5 is positive before and 0 after.
    if (!usableSize(whole)) return nullptr;
    return Image::fromDrawing(whole, 1.0, [&](Canvas& canvas) {
        const Rect all(platform::Point{}, whole);
        // The clip affects later drawing only, so it must be set before the image is drawn; the
        // corners stay transparent.
        canvas.clipToRoundedRect(all, 10);
        canvas.drawImage(*image, all);
    });
}

ImageRef Photo::scaleImage(const ImageRef& image, int32_t width, int32_t height) {
    if (!usable(image) || width <= 0 || height <= 0) return nullptr;
    const Size size = image->size();
    const double W = width, H = height;
    // One factor that covers both sides; the overflow is cut evenly.
    const double factor = std::max(W / size.width, H / size.height);
    // Truncation could turn a product just under W, such as 99.9999 for 100, into 99 and leave a
    // bare edge; max() keeps the side covered. For 300 x 200 into 100 x 100 the factor is 0.5, the
    // scaled size 150 x 100, and the drawing starts at x = -25.
    const double scaledWidth = std::max(W, std::trunc(size.width * factor));
    const double scaledHeight = std::max(H, std::trunc(size.height * factor));
    const double x = std::trunc((scaledWidth - W) / 2), y = std::trunc((scaledHeight - H) / 2);
    // Only the part that is kept is drawn.
    return drawn(*image, Size{W, H}, 1.0, Rect(-x, -y, scaledWidth, scaledHeight));
}

std::string Photo::scaleData(std::string_view data, int32_t width, int32_t height) {
    // A failed decode needs no test of its own, since scaleImage() turns null away.
    auto scaled = scaleImage(Image::decode(data), width, height);
    return scaled ? scaled->jpegData(1.0) : std::string();
}

// ---- crops, scalings, rotations ----------------------------------------------------

ImageRef Photo::imageAtRect(const ImageRef& image, const Rect& pixels) {
    if (!usable(image) || !finite(pixels)) return nullptr;
    // At scale 1 a point is a pixel, which is what makes cropped() read the rectangle in pixels.
    return image->withScale(1.0)->cropped(pixels);
}

ImageRef Photo::imageByScalingProportionallyToMinimumSize(const ImageRef& image, Size target) {
    return scaledProportionally(image, target, true);
}

ImageRef Photo::imageByScalingProportionallyToSize(const ImageRef& image, Size target) {
    return scaledProportionally(image, target, false);
}

ImageRef Photo::imageByScalingToSize(const ImageRef& image, Size target) {
    if (!usable(image)) return nullptr;
    return drawn(*image, target, 1.0, Rect(platform::Point{}, target));
}

ImageRef Photo::imageByScalingToScale(const ImageRef& image, double scale) {
    if (!usable(image)) return nullptr;
    // Counts in points: 100 points at scale 2 times 1.5 give 150 pixels, fewer than the 200 of the
    // source.
    const Size size{image->size().width * scale, image->size().height * scale};
    return drawn(*image, size, 1.0, Rect(platform::Point{}, size));
}

ImageRef Photo::cutImageBy(const ImageRef& image, Size target) {
    if (!usable(image) || !usableSize(target)) return nullptr;
    const double w = image->size().width, h = image->size().height;
    // Only the target's shape counts. A 100 x 200 image with target 200 x 100 is too narrow, so
    // the full width stays and the height becomes 100 * 100 / 200 = 50, cut from y = 75.
    if (w / h < target.width / target.height) {
        const double cropHeight = target.height * w / target.width;
        return cropPoints(*image, Rect(0, (h - cropHeight) / 2, w, cropHeight));
    }
    const double cropWidth = target.width * h / target.height;
    return cropPoints(*image, Rect((w - cropWidth) / 2, 0, cropWidth, h));
}

ImageRef Photo::imageRotatedByRadians(const ImageRef& image, double radians) {
    return imageRotatedByDegrees(image, radians * 180 / std::numbers::pi);
}

ImageRef Photo::imageRotatedByDegrees(const ImageRef& image, double degrees) {
    if (!usable(image) || !std::isfinite(degrees)) return nullptr;
    const double angle = degrees * std::numbers::pi / 180;
    const double w = image->size().width, h = image->size().height;
    const double c = std::abs(std::cos(angle)), s = std::abs(std::sin(angle));
    // Whole pixels: the sine and cosine of right angles are not exact.
    auto side = [](double v) { return std::max(1.0, std::round(v * 1e6) / 1e6); };
    // Rounding to six decimals removes the noise of right angles, so 200 x 100 turned by 90
    // degrees gives 100 x 200; other angles keep fractional sides.
    const Size box{side(w * c + h * s), side(w * s + h * c)};
    return Image::fromDrawing(box, 1.0, [&](Canvas& canvas) {
        // Moves the origin to the centre of the box, turns about it, then draws the image centred
        // on it. Swapping the first two would turn the image about the box's corner.
        canvas.translate(box.width / 2, box.height / 2);
        canvas.rotate(angle);
        canvas.drawImage(*image, Rect(-w / 2, -h / 2, w, h));
    });
}

// ---- boxes and comparison ------------------------------------------------------------

ImageRef Photo::getLimitImage(const ImageRef& image, Size box) {
    if (!usable(image)) return nullptr;
    if (!usableSize(box)) return image; // a side of 0 (or no number)
    const double w = image->size().width, h = image->size().height;
    const float r = static_cast<float>(h) / static_cast<float>(w);
    const float b = static_cast<float>(box.height) / static_cast<float>(box.width);
    Size limited;
    // The shape comparison finds the tighter side: when r <= b, an image that fits in width fits
    // in height too. A 400 x 200 image in a 100 x 100 box has r = 0.5 and b = 1, giving 100 x 50.
    if (r <= b && w > box.width)
        limited = {box.width, box.width * r};
    else if (r > b && h > box.height)
        limited = {box.height / r, box.height};
    else
        return image; // it fits already
    return drawn(*image, limited, 1.0, Rect(platform::Point{}, limited));
}

ImageRef Photo::getClickImage(const ImageRef& image, Size box) {
    if (!usable(image)) return nullptr;
    const double w = image->size().width, h = image->size().height;
    if (!usableSize(box) || (box.width >= w && box.height >= h)) return image;
    // The axis that already fits is kept whole: 300 x 80 in a 100 x 100 box is cut to 100 x 80
    // from x = 100.
    if (box.height >= h) return cropPoints(*image, Rect((w - box.width) / 2, 0, box.width, h));
    if (box.width >= w) return cropPoints(*image, Rect(0, (h - box.height) / 2, w, box.height));
    return cropPoints(*image, Rect((w - box.width) / 2, (h - box.height) / 2, box.width, box.height));
}

bool Photo::isEaqualToImage(const ImageRef& image, const ImageRef& other) {
    if (!image || !other) return false;
    const std::string a = image->pngData();
    // Without the empty test, two images that both fail to encode would count as equal.
    return !a.empty() && a == other->pngData();
}

// ---- tints and colours -----------------------------------------------------------------

ImageRef Photo::imageWithTintColor(const ImageRef& image, Color color) {
    return imageWithTintColorBlendMode(image, color, BlendMode::DestinationIn);
}

ImageRef Photo::imageWithGradientTintColor(const ImageRef& image, Color color) {
    return imageWithTintColorBlendMode(image, color, BlendMode::Overlay);
}

ImageRef Photo::imageWithTintColorBlendMode(const ImageRef& image, Color color, BlendMode mode) {
    if (!usable(image)) return nullptr;
    const double scale = platform::Screen::scale();
    const Size size = image->size();
    auto fill = Image::solidColor(color, size, scale);
    // Brought to the fill's size and scale so that the two bitmaps match pixel for pixel when
    // blended.
    auto source = image->resized(size, scale);
    if (!fill || !source) return nullptr;
    auto out = compositeImages(*fill, *source, mode);
    // Blending leaves the fill colour where the image is transparent, so a second pass removes it.
    // DestinationIn has already cut by that alpha; repeating it would turn 0.5 into 0.25.
    if (mode != BlendMode::DestinationIn) out = compositeImages(*out, *source, BlendMode::DestinationIn);
    return out;
}

ImageRef Photo::createImageWithColor(Color color) { return Image::solidColor(color, Size{1, 1}, 1.0); }

ImageRef Photo::scaleToSize(const ImageRef& image, Size size) {
    if (!usable(image)) return nullptr;
    return drawn(*image, size, platform::Screen::scale(), Rect(platform::Point{}, size));
}

ImageRef Photo::scaleImage(const ImageRef& image, float scale) {
    if (!usable(image)) return nullptr;
    // The factor applies to points, and scaleToSize() then draws at device scale: 100 points times
    // 0.5 are 50 points, or 100 pixels on a screen of scale 2.
    const Size size{image->size().width * scale, image->size().height * scale};
    return scaleToSize(image, size);
}

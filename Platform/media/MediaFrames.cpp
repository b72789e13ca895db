/*
 * Makes images from decoded ffmpeg frames and places their pixels so that the picture stands
 * upright. FrameConverter turns a frame of some pixel format into a BGRA image, optionally at
 * another size, and knows nothing of rotation. The turn is a separate step: orientationOf reads it
 * from the stream's display matrix, and oriented applies it to a converted image. The converter
 * keeps its scaler from one call to the next.
 */
#include "MediaFrames.h"

#include "Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>
#include <memory>

namespace platform::mediaframes {

namespace {
// The largest picture side converted (ffmpeg itself allows more).
constexpr int kLargestPictureSide = 16384;
// The scaler's output rows: aligned for its vector code, with room for the
// block it writes past a row's last pixel.
constexpr int kScalerAlignment = 64;
constexpr int kScalerPadding = 64;
} // namespace

Orientation orientationOf(const AVStream* stream) {
    Orientation o;
    size_t size = 0;
    const auto* matrix =
        reinterpret_cast<const int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
    // The matrix is nine 32-bit numbers; a missing or shorter one counts as no turn.
    if (!matrix || size < 9 * sizeof(int32_t)) return o;
    // ffmpeg gives the angle counter-clockwise, so it is negated to get the clockwise one. A
    // matrix that cannot be inverted into an angle gives NaN, which the next line catches.
    double theta = -std::round(av_display_rotation_get(matrix));
    if (!std::isfinite(theta)) return o;
    // Brings the angle into one turn starting just below zero: -90 becomes 270 and 360 becomes 0.
    theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
    if (std::fabs(theta - 90) < 1.0) {
        o.turn = 90;
        o.transposeFlip = matrix[3] > 0;
    } else if (std::fabs(theta - 180) < 1.0) {
        // A true half turn has both entries negative and so sets both flips. A horizontal mirror
        // also reads as 180 degrees, but only matrix[0] is negative then.
        o.flipHorizontal = matrix[0] < 0;
        o.flipVertical = matrix[4] < 0;
    } else if (std::fabs(theta - 270) < 1.0) {
        o.turn = 270;
        o.transposeFlip = matrix[3] < 0;
    } else if (std::fabs(theta) < 1.0) {
        o.flipVertical = matrix[4] < 0;
    }
    return o;
}

ImageRef oriented(const std::shared_ptr<Image>& picture, const Orientation& o) {
    if (o.isIdentity()) return picture;
    const int w = picture->pixelWidth(), h = picture->pixelHeight();
    auto out = std::make_shared<Image>(o.swapsSides() ? h : w, o.swapsSides() ? w : h, 1.0);
    const int ow = out->pixelWidth(), oh = out->pixelHeight();
    for (int y = 0; y < oh; ++y) {
        for (int x = 0; x < ow; ++x) {
            // Works backwards, from each output pixel to the source pixel it shows. For a
            // clockwise turn of a 4 x 2 picture the output is 2 x 4, and its top left pixel (0, 0)
            // reads source (0, 1), the bottom left one.
            int sx = x, sy = y;
            if (o.turn == 90) { // clockwise; mirrored: transpose
                sx = y;
                sy = o.transposeFlip ? x : h - 1 - x;
            } else if (o.turn == 270) { // counter-clockwise; mirrored: anti-transpose
                sx = w - 1 - y;
                sy = o.transposeFlip ? h - 1 - x : x;
            } else {
                if (o.flipHorizontal) sx = w - 1 - x;
                if (o.flipVertical) sy = h - 1 - y;
            }
            std::memcpy(out->mutableData() + static_cast<size_t>(y) * out->stride() + static_cast<size_t>(x) * 4,
                        picture->data() + static_cast<size_t>(sy) * picture->stride() + static_cast<size_t>(sx) * 4, 4);
        }
    }
    return out;
}

FrameConverter::~FrameConverter() { sws_freeContext(scaler_); }

std::shared_ptr<Image> FrameConverter::convert(const AVFrame& frame, int width, int height) {
    const int w = frame.width, h = frame.height;
    // One missing side is enough to fall back to the frame's own size for both.
    if (width <= 0 || height <= 0) {
        width = w;
        height = h;
    }
    if (w <= 0 || h <= 0 || w > kLargestPictureSide || h > kLargestPictureSide || width > kLargestPictureSide ||
        height > kLargestPictureSide) {
        ZPLOG_WARN("video: frame of {}x{} refused", w, h);
        return nullptr;
    }
    auto image = std::make_shared<Image>(width, height, 1.0);
    // The copy at the end writes `width` pixels into each row, so an image that did not come out
    // that wide is given up.
    if (image->pixelWidth() != width) return nullptr;
    scaler_ = sws_getCachedContext(scaler_, w, h, static_cast<AVPixelFormat>(frame.format), width, height,
                                   AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler_) {
        ZPLOG_WARN("video: cannot convert the frame's pixels");
        return nullptr;
    }
    // The scaler's vector code writes whole blocks of pixels, past the end
    // of a row whose width is no multiple of the block: it writes into a
    // buffer of its own, rows aligned and padded, and only the picture's
    // pixels are copied out.
    const int rowBytes = width * 4;
    // Adds the padding, then rounds up to the alignment: a row of 100 pixels has 400 bytes, 464
    // with padding, and gets a stride of 512.
    const int paddedStride = (rowBytes + kScalerPadding + kScalerAlignment - 1) / kScalerAlignment * kScalerAlignment;
    // One row more than the picture, plus padding, leaves room for writes past the last row too.
    const size_t bufferSize = static_cast<size_t>(paddedStride) * static_cast<size_t>(height + 1) + kScalerPadding;
    std::unique_ptr<uint8_t, void (*)(void*)> buffer(static_cast<uint8_t*>(av_malloc(bufferSize)), av_free);
    if (!buffer) {
        ZPLOG_WARN("video: no memory to convert a frame of {}x{}", width, height);
        return nullptr;
    }
    // BGRA is packed into a single plane, so the other three entries stay empty.
    uint8_t* planes[4] = {buffer.get(), nullptr, nullptr, nullptr};
    int strides[4] = {paddedStride, 0, 0, 0};
    sws_scale(scaler_, frame.data, frame.linesize, 0, h, planes, strides);
    for (int y = 0; y < height; ++y)
        std::memcpy(image->mutableData() + static_cast<size_t>(y) * static_cast<size_t>(image->stride()),
                    buffer.get() + static_cast<size_t>(y) * static_cast<size_t>(paddedStride),
                    static_cast<size_t>(rowBytes));
    return image;
}

} // namespace platform::mediaframes

#include "WindowFrameBuffer.h"

#include "Canvas.h"
#include "Window.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

WindowFrameBuffer::WindowFrameBuffer() = default;
WindowFrameBuffer::~WindowFrameBuffer() = default;

int WindowFrameBuffer::pixelWidth() const { return canvas_ ? canvas_->pixelWidth() : 0; }
int WindowFrameBuffer::pixelHeight() const { return canvas_ ? canvas_->pixelHeight() : 0; }

void WindowFrameBuffer::reset() {
    canvas_.reset();
    opaque_.clear();
}

std::vector<WindowFrameBuffer::PixelRect> WindowFrameBuffer::drawFrame(Window& window, double scale) {
    const Size points = window.bounds().size;
    remade_ = !canvas_ || canvas_->size() != points || canvas_->scale() != scale;
    if (remade_) {
        reset();
        canvas_ = std::make_unique<Canvas>(points, scale);
    }
    // Only what changed since the last frame is drawn.
    const std::vector<Rect> drawn = window.renderFrame(*canvas_);
    const int w = canvas_->pixelWidth(), h = canvas_->pixelHeight();
    std::vector<PixelRect> rects;
    if (w <= 0 || h <= 0) return rects;
    if (remade_) {
        opaque_.assign(static_cast<size_t>(w) * h, 0xffffffffu);
        rects.push_back({0, 0, w, h});
    } else {
        // The drawn rectangles lie on whole pixels of the canvas.
        for (const Rect& r : drawn) {
            const int x0 = std::clamp(static_cast<int>(std::floor(r.minX() * scale + 1e-6)), 0, w);
            const int y0 = std::clamp(static_cast<int>(std::floor(r.minY() * scale + 1e-6)), 0, h);
            const int x1 = std::clamp(static_cast<int>(std::ceil(r.maxX() * scale - 1e-6)), 0, w);
            const int y1 = std::clamp(static_cast<int>(std::ceil(r.maxY() * scale - 1e-6)), 0, h);
            if (x1 > x0 && y1 > y0) rects.push_back({x0, y0, x1 - x0, y1 - y0});
        }
    }
    for (const PixelRect& r : rects) compose(r);
    return rects;
}

namespace {

// A premultiplied ARGB32 pixel over white: each channel plus the white left
// uncovered (255 - alpha), at most 255.
inline uint32_t overWhite(uint32_t p) {
    const uint32_t rest = 255 - (p >> 24);
    const uint32_t red = std::min(((p >> 16) & 0xff) + rest, 255u);
    const uint32_t green = std::min(((p >> 8) & 0xff) + rest, 255u);
    const uint32_t blue = std::min((p & 0xff) + rest, 255u);
    return 0xff000000u | red << 16 | green << 8 | blue;
}

} // namespace

// The canvas's pixels in `r` over white, into the opaque pixels.
void WindowFrameBuffer::compose(const PixelRect& r) {
    const uint8_t* pixels = canvas_->pixels();
    if (!pixels) return;
    const size_t stride = static_cast<size_t>(canvas_->pixelStride()), width = static_cast<size_t>(canvas_->pixelWidth());
    const int x0 = r.x, x1 = r.x + r.width, y0 = r.y, y1 = r.y + r.height;
    for (int y = y0; y < y1; ++y) {
        const uint32_t* __restrict row = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * stride);
        uint32_t* __restrict line = opaque_.data() + static_cast<size_t>(y) * width;
        int x = x0;
#if defined(__SSE2__)
        // Four pixels at a time: the rest put in each colour byte and added
        // with unsigned saturation, which is the scalar sum capped at 255.
        const __m128i opaqueAlpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
        const __m128i all = _mm_set1_epi32(0xff);
        for (; x + 4 <= x1; x += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const __m128i rest = _mm_sub_epi32(all, _mm_srli_epi32(p, 24));
            const __m128i spread =
                _mm_or_si128(rest, _mm_or_si128(_mm_slli_epi32(rest, 8), _mm_slli_epi32(rest, 16)));
            const __m128i sum = _mm_or_si128(_mm_adds_epu8(p, spread), opaqueAlpha);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x), sum);
        }
#endif
        for (; x < x1; ++x) line[x] = overWhite(row[x]);
    }
}

} // namespace platform

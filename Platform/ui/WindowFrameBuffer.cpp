#include "WindowFrameBuffer.h"

#include "Canvas.h"
#include "Window.h"

#include <algorithm>
#include <cmath>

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

// The canvas's pixels in `r` over white, into the opaque pixels.
void WindowFrameBuffer::compose(const PixelRect& r) {
    const uint8_t* pixels = canvas_->pixels();
    if (!pixels) return;
    const int stride = canvas_->pixelStride(), width = canvas_->pixelWidth();
    for (int y = r.y; y < r.y + r.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * stride);
        uint32_t* line = opaque_.data() + static_cast<size_t>(y) * width;
        for (int x = r.x; x < r.x + r.width; ++x) {
            // Premultiplied: each channel plus the white left uncovered.
            const uint32_t p = row[x], rest = 255 - (p >> 24);
            const uint32_t red = ((p >> 16) & 0xff) + rest, green = ((p >> 8) & 0xff) + rest, blue = (p & 0xff) + rest;
            line[x] = 0xff000000u | (red > 255 ? 255 : red) << 16 | (green > 255 ? 255 : green) << 8 |
                      (blue > 255 ? 255 : blue);
        }
    }
}

} // namespace platform

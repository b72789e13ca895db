#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class Canvas;
class Window;

// A window's frames as a screen shows them: each drawn where it changed
// (Window::renderFrame) into a canvas kept from frame to frame, then
// composed over white into opaque pixels (ARGB32 words, as wide as the
// canvas) where it was drawn. The desktop window puts those pixels on the
// display; benchmarks time the same path without one.
class WindowFrameBuffer {
public:
    // Canvas pixels, whole.
    struct PixelRect {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    WindowFrameBuffer();
    ~WindowFrameBuffer();
    WindowFrameBuffer(const WindowFrameBuffer&) = delete;
    WindowFrameBuffer& operator=(const WindowFrameBuffer&) = delete;

    // Draws the window's next frame at `scale` and composes it. The first
    // frame, and one at a new window size or scale, makes the canvas and
    // the pixels anew and draws and composes all of it. Returns the
    // rectangles of the opaque pixels that changed (none when nothing did).
    std::vector<PixelRect> drawFrame(Window& window, double scale);
    // Whether the last drawFrame made the pixels anew (they moved).
    bool pixelsRemade() const { return remade_; }
    // Drops the canvas and the pixels; the next frame is drawn whole.
    void reset();

    const Canvas* canvas() const { return canvas_.get(); }
    uint32_t* opaquePixels() { return opaque_.empty() ? nullptr : opaque_.data(); }
    const uint32_t* opaquePixels() const { return opaque_.empty() ? nullptr : opaque_.data(); }
    int pixelWidth() const;
    int pixelHeight() const;

private:
    void compose(const PixelRect& r);

    std::unique_ptr<Canvas> canvas_;
    std::vector<uint32_t> opaque_;
    bool remade_ = false;
};

} // namespace platform

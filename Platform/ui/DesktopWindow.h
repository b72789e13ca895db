#pragma once

#include "Geometry.h"
#include "Image.h"
#include "RunLoop.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

class Window;

// Shows a Window in a real SDL2 window on the desktop and turns the mouse
// and the keyboard into touches and typing:
//   - the left button pressed starts a touch where the pointer is, motion
//     while it is held moves it, releasing it ends it (so a press and drag
//     is a pan and a held press a long press);
//   - typed text goes to the first responder's insertText, Backspace to
//     deleteBackward, Enter to returnKeyPressed;
//   - the wheel scrolls the scroll view under the pointer.
// The SDL window is the view window's size in points times the scale, and
// pixel coordinates are divided by the scale to give points.
//
// Without a display (no DISPLAY or WAYLAND_DISPLAY, or when the system's
// video driver does not start) it runs headless on SDL's offscreen driver:
// events still flow and frames are still drawn, just not shown anywhere.
class DesktopWindow {
public:
    struct Options {
        std::string title = "zpchat";
        double scale = 2;
        // Skips any real display and uses the offscreen driver.
        bool headless = false;
        // How often start() polls events, in seconds.
        double frameInterval = 1.0 / 60;
        // The least time between two redraws, in seconds.
        double minRedrawInterval = 1.0 / 30;
    };

    // Buttons and keys the injection helpers know.
    enum class Key { Backspace, Return, Escape };

    explicit DesktopWindow(std::shared_ptr<Window> window);
    DesktopWindow(std::shared_ptr<Window> window, Options options);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Starts SDL's video and creates the window; false (with a log line)
    // when neither a display nor the offscreen driver works.
    bool open();
    // Destroys the SDL window (also done by the destructor).
    void close();
    bool isOpen() const;
    bool isHeadless() const;
    // The SDL video driver in use ("x11", "wayland", "offscreen"...), empty
    // while closed.
    std::string videoDriver() const;

    const std::shared_ptr<Window>& window() const { return window_; }
    double scale() const { return options_.scale; }
    // A pixel position of the SDL window as a point of the view window.
    Point pointForPixel(double x, double y) const;

    // Handles every SDL event waiting in the queue; returns how many were
    // handled.
    int processEvents();
    // Draws the view window into the SDL window now.
    void redraw();
    // Draws when asked to (events arrived, the tree may have changed) and
    // the last frame is at least minRedrawInterval old, or when `force`.
    void redrawIfNeeded(bool force = false);
    void setNeedsRedraw() { needsRedraw_ = true; }
    int frameCount() const { return frameCount_; }
    // What the SDL window shows now, as an image at the window's scale.
    ImageRef presentedFrame() const;

    // Polls events and redraws from a repeating timer on the main run loop.
    void start();
    void stop();
    bool isRunning() const { return static_cast<bool>(frameTimer_); }
    // Runs when the window is closed (by its close button or a quit event);
    // the default stops the main run loop.
    std::function<void()> onQuit;

    // Puts synthetic events into SDL's queue, as the system would, for
    // tests and scripted sessions. Positions are window pixels.
    void injectMouseButton(bool down, double pixelX, double pixelY);
    void injectMouseMotion(double pixelX, double pixelY);
    void injectMouseWheel(double dx, double dy);
    void injectTextInput(const std::string& utf8);
    void injectKey(Key key);
    void injectQuit();

private:
    struct Sdl;
    void handleEvent(const void* event);
    void deliverTouch(int phase, Point at);
    void scrollAt(Point at, double dx, double dy);
    void keyPressed(int keycode);
    void textTyped(const std::string& text);

    std::shared_ptr<Window> window_;
    Options options_;
    std::unique_ptr<Sdl> sdl_;
    TimerToken frameTimer_;
    bool pressed_ = false;
    Point lastPoint_;
    Point pointerPoint_;
    bool needsRedraw_ = true;
    double lastRedrawTime_ = -1e9;
    int frameCount_ = 0;
};

} // namespace platform

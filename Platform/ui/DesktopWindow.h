#pragma once

#include "Geometry.h"
#include "Image.h"
#include "RunLoop.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class Window;

// Shows a Window in a real SDL2 window on the desktop and turns the mouse
// and the keyboard into touches and typing:
//   - the left button pressed starts a touch where the pointer is, motion
//     while it is held moves it, releasing it ends it (so a press and drag
//     is a pan and a held press a long press);
//   - typed text goes to the first responder's insertText, Backspace to
//     deleteBackward, Delete to deleteForward, Enter to returnKeyPressed;
//     the arrows, Home and End move the cursor (with Shift they extend the
//     selection; Ctrl+Home and Ctrl+End go to the ends of the text),
//     Ctrl+A, Ctrl+C, Ctrl+X and Ctrl+V are the edit commands, and Tab
//     (Shift+Tab) moves to the next (previous) text input of the window in
//     view-tree order;
//   - the input method's composition (SDL's text-editing events) is shown
//     in the first responder at its cursor until the composed text comes
//     as typed text; the input method's candidates are placed at the caret;
//   - the wheel scrolls the scroll view or text view under the pointer, or
//     goes to a view that takes it itself (ScrollWheelTarget: a web page).
// While it is open the pasteboard's strings go through the desktop's
// clipboard (SDL's), which other programs share.
// The SDL window is the view window's size in points times the scale, and
// pixel coordinates are divided by the scale to give points. A scale of 0
// follows the display: 2, or 1 where the window at 2 would be taller than
// the display's usable area (scaleForDisplay). It is a normal decorated
// window, moved and minimised by the desktop.
//
// Hiding the window while the app keeps running is the app going to the
// background, showing it again its return to the foreground
// (Application::setState Background / Active): Ctrl+H minimises the window
// (the desktop's own minimise button does the same), restoring it, or a
// click into a window the desktop could not minimise, brings it back.
// enterBackground() and enterForeground() do the same from code.
//
// Escape and Alt+Left are the person asking to go back: the window's front
// layer gets the back key (Window::handleBack), or `onBack` runs instead
// when it is set.
//
// Print Screen (or Ctrl+Shift+S, where the desktop keeps Print Screen for
// itself) is the person capturing the screen: `onCapture` runs (the app
// keeps the picture), then the application announces the screenshot
// (Application::userDidTakeScreenshot).
//
// Without a display (no DISPLAY or WAYLAND_DISPLAY, or when the system's
// video driver does not start) it runs headless on SDL's offscreen driver:
// events still flow and frames are still drawn, just not shown anywhere.
//
// Once started it costs nothing while nothing happens: it reads events when
// the display connection has some (headless, when they are injected), and
// draws a frame on the run loop's next turn after the view tree changed
// (View::setChangeHandler) or while animations are in flight, at most once
// a frameInterval. No timer runs while the window is idle.
class DesktopWindow {
public:
    struct Options {
        std::string title = "zpchat";
        // Pixels per point; 0 follows the display (scaleForDisplay).
        double scale = 0;
        // The display's usable area in pixels to follow instead of the
        // real one (tests).
        std::optional<Rect> displayBounds;
        // Skips any real display and uses the offscreen driver.
        bool headless = false;
        // The least time between two frames (the display's refresh), in
        // seconds.
        double frameInterval = 1.0 / 60;
    };

    // Buttons and keys the injection helpers know.
    enum class Key { Backspace, Delete, Return, Escape, Tab, Left, Right, Up, Down, Home, End, A, C, V, X, H, S, PrintScreen };
    // Modifier keys held with a key, as bit flags.
    enum Modifiers : unsigned { kNoModifiers = 0, kShift = 1u << 0, kControl = 1u << 1, kAlt = 1u << 2 };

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
    // The scale in use: the one asked for, or, following the display, 2
    // until open() has read the display.
    double scale() const { return options_.scale; }
    // The scale a window of `points` gets on a display whose usable area is
    // `usable` pixels: 2, or 1 when at 2 it would be taller than that area.
    static double scaleForDisplay(Size points, Rect usable);
    // The SDL window's size in pixels (zero while closed).
    Size pixelSize() const;

    // The app to the background (the window minimised) and back to the
    // foreground (the window restored); each does nothing when the app is
    // there already.
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return inBackground_; }
    // A pixel position of the SDL window as a point of the view window.
    Point pointForPixel(double x, double y) const;

    // Handles every SDL event waiting in the queue; returns how many were
    // handled.
    int processEvents();
    // Draws the view window into the SDL window now (what changed since the
    // last frame; nothing when nothing did).
    void redraw();
    // Draws when something changed since the last frame, or when `force`.
    void redrawIfNeeded(bool force = false);
    // Asks for a frame on the next turn (started: at most one a
    // frameInterval).
    void setNeedsRedraw();
    // Frames that put pixels on the window (a frame where nothing changed
    // is none).
    int frameCount() const { return frameCount_; }
    // What the SDL window shows now, as an image at the window's scale.
    ImageRef presentedFrame() const;

    // The desktop clipboard's text as other programs see it (none while
    // closed or when it holds no text), and setting it as another
    // program's copy would.
    std::optional<std::string> clipboardText() const;
    void setClipboardText(const std::string& text);

    // Reads events and draws from the main run loop as they come (see
    // above) until stop(); draws the first frame now.
    void start();
    void stop();
    bool isRunning() const { return running_; }
    // Runs when the window is closed (by its close button or a quit event);
    // the default stops the main run loop.
    std::function<void()> onQuit;
    // Runs when the person presses the capture key, before the screenshot
    // is announced; none by default.
    std::function<void()> onCapture;
    // Runs when the person asks to go back: Escape or Alt+Left (not while
    // an input method composes), in place of Window::handleBack; none by
    // default.
    std::function<void()> onBack;

    // Puts synthetic events into SDL's queue, as the system would, for
    // tests and scripted sessions; a started window reads them on the run
    // loop's next turn. Positions are window pixels.
    void injectMouseButton(bool down, double pixelX, double pixelY);
    void injectMouseMotion(double pixelX, double pixelY);
    void injectMouseWheel(double dx, double dy);
    void injectTextInput(const std::string& utf8);
    // The input method's composition so far (empty when it ends), with
    // the cursor `cursor` code points into it.
    void injectTextEditing(const std::string& utf8, int cursor);
    void injectKey(Key key, unsigned modifiers = kNoModifiers);
    void injectQuit();
    // What the desktop does to the window: minimises it, restores it, or
    // (X11 without a window manager, around the window's start) reports it
    // hidden and shown.
    enum class WindowChange { Minimized, Restored, Hidden, Shown };
    void injectWindowChange(WindowChange change);

private:
    struct Sdl;
    void handleEvent(const void* event);
    void deliverTouch(int phase, Point at);
    void scrollAt(Point at, double dx, double dy);
    void keyPressed(int keycode, unsigned modifiers);
    void textTyped(const std::string& text);
    void compositionChanged(const char* text, int cursor);
    // Tab: the next (previous) text input that becomes first responder.
    void focusNextInput(bool backwards);
    // Tells the input method where the caret is.
    void updateTextInputRect();
    // Draws and uploads what changed (redraw's drawing).
    void present();
    // A frame on the next turn, or once the last one is frameInterval old.
    void scheduleRedraw();
    // The queue read on the next turn (events put there by this process).
    void scheduleEventReading();
    // The queue read again shortly after a key, for the input method's
    // answer (see kInputMethodFollowUp).
    void followUpForInputMethod();
    // Watches the display connection for events (none headless).
    void watchDisplay();
    // Whether a view the window shows is animating.
    bool animationsShown() const;

    std::shared_ptr<Window> window_;
    Options options_;
    // Options::scale was 0: open() sets the scale from the display.
    bool followsDisplay_ = false;
    bool inBackground_ = false;
    std::unique_ptr<Sdl> sdl_;
    bool running_ = false;
    TimerToken redrawTimer_;
    TimerToken eventTimer_;
    TimerToken imeFollowUp_;
    FdWatchToken displayWatch_;
    RunLoop::HookId pumpHook_ = 0;
    bool pressed_ = false;
    Point lastPoint_;
    Point pointerPoint_;
    Rect textInputRect_;
    bool needsRedraw_ = true;
    double lastRedrawTime_ = -1e9;
    int frameCount_ = 0;
};

} // namespace platform

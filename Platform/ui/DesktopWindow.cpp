#include "DesktopWindow.h"

#include "Application.h"
#include "Canvas.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "Pasteboard.h"
#include "ScrollView.h"
#include "ScrollWheelTarget.h"
#include "TextInput.h"
#include "TextView.h"
#include "ViewAnimation.h"
#include "Window.h"
#include "WindowFrameBuffer.h"

#include <SDL.h>
#include <SDL_syswm.h>
#ifdef ZPCHAT_HAVE_WAYLAND_CLIENT
#include <wayland-client.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace platform {

namespace {

enum TouchPhase { kBegan, kMoved, kEnded };

// Points the wheel scrolls per notch.
constexpr double kWheelStep = 40;
// After a key, when the queue is read once more: SDL's bridge to the input
// method (IBus or Fcitx over D-Bus) gets the composition on a connection
// the run loop does not watch, and hands it over only when SDL reads its
// events.
constexpr double kInputMethodFollowUp = 0.05;

// The descriptor of the window's display connection, -1 when it has none
// that can be watched (the offscreen driver).
int displayConnectionFd(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info)) return -1;
    switch (info.subsystem) {
#if defined(SDL_VIDEO_DRIVER_X11)
    case SDL_SYSWM_X11:
        return info.info.x11.display ? ConnectionNumber(info.info.x11.display) : -1;
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND) && defined(ZPCHAT_HAVE_WAYLAND_CLIENT)
    case SDL_SYSWM_WAYLAND:
        return info.info.wl.display ? wl_display_get_fd(info.info.wl.display) : -1;
#endif
    default:
        return -1;
    }
}

// Whether `view` or a view it shows is animating.
bool animatingIn(const View& view) {
    if (view.isHidden()) return false;
    if (view.hasAnimations()) return true;
    for (const auto& sub : view.subviews())
        if (animatingIn(*sub)) return true;
    return false;
}

bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// SDL's clipboard, for the pasteboard while the window is open.
class SdlDesktopClipboard : public DesktopClipboard {
public:
    std::optional<std::string> text() const override {
        if (!SDL_HasClipboardText()) return std::nullopt;
        char* text = SDL_GetClipboardText();
        std::string out = text ? text : "";
        SDL_free(text);
        return out;
    }
    void setText(const std::string& text) override {
        if (SDL_SetClipboardText(text.c_str()) != 0)
            ZPLOG_WARN("desktop window: clipboard not set: {}", SDL_GetError());
    }
};

// The UTF-16 offset of the code point `index` of a UTF-8 text (the input
// method counts its cursor in code points).
size_t utf16OffsetOfCodePoint(const std::string& text, int index) {
    size_t byte = 0;
    for (int seen = 0; byte < text.size() && seen < index; ++seen) {
        ++byte;
        while (byte < text.size() && (static_cast<unsigned char>(text[byte]) & 0xC0) == 0x80) ++byte;
    }
    return utf16OffsetForUtf8(text, byte);
}

// The text inputs Tab visits: shown, taking touches and able to edit, in
// view-tree order.
void collectFocusableInputs(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<View>>& out) {
    if (view->isHidden() || view->alpha() < 0.01 || !view->isUserInteractionEnabled()) return;
    if (dynamic_cast<TextInput*>(view.get()) && view->canBecomeFirstResponder()) out.push_back(view);
    for (const auto& child : view->subviews()) collectFocusableInputs(child, out);
}

// Starts SDL's video subsystem on the named driver (null: SDL's choice).
bool startVideo(const char* driver) {
    if (SDL_VideoInit(driver) == 0) return true;
    ZPLOG_WARN("desktop window: video driver {} did not start: {}", driver ? driver : "(default)",
               SDL_GetError());
    return false;
}

// Frames drawn over a few seconds, for a debug log line.
struct FrameTimes {
    std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
    int frames = 0;
    double drawing = 0, longest = 0; // seconds
    double pixels = 0;               // uploaded, in windows' worth

    void add(double seconds, double share) {
        ++frames;
        drawing += seconds;
        longest = std::max(longest, seconds);
        pixels += share;
        const double span = std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
        if (span < 2) return;
        ZPLOG_DEBUG("desktop window: {} frames in {:.1f} s ({:.1f} a second), drawn in {:.2f} ms on average and "
                    "{:.2f} ms at most, {:.1f}% of the pixels a frame",
                    frames, span, frames / span, 1000 * drawing / frames, 1000 * longest, 100 * pixels / frames);
        *this = FrameTimes();
    }
};

// The first click (its release) or key press not yet on the screen, for a
// debug log line of how long it took to show. One that changed nothing for
// a second is forgotten at the next.
struct PendingInput {
    static constexpr Uint32 kForgetAfterMs = 1000;
    const char* kind = nullptr;
    Uint32 came = 0; // SDL's milliseconds

    void note(const char* what, Uint32 at) {
        if (kind && at - came < kForgetAfterMs) return;
        kind = what;
        came = at;
    }
    void shown() {
        if (!kind) return;
        ZPLOG_DEBUG("desktop window: a {} shown {} ms after it came", kind, SDL_GetTicks() - came);
        kind = nullptr;
    }
};

} // namespace

struct DesktopWindow::Sdl {
    bool started = false;
    SDL_Window* window = nullptr;
    bool headless = false;
    std::shared_ptr<SdlDesktopClipboard> clipboard;
    // The view window's frames, drawn where they change and composed over
    // white, and the surface over those pixels that is uploaded where they
    // changed.
    WindowFrameBuffer frames;
    SDL_Surface* opaqueSurface = nullptr;
    bool uploadAll = true;
    FrameTimes times;
    PendingInput input;

    ~Sdl() { dropFrames(); }
    void dropFrames() {
        if (opaqueSurface) SDL_FreeSurface(opaqueSurface);
        opaqueSurface = nullptr;
        frames.reset();
        uploadAll = true;
    }
};

DesktopWindow::DesktopWindow(std::shared_ptr<Window> window) : DesktopWindow(std::move(window), Options{}) {}

DesktopWindow::DesktopWindow(std::shared_ptr<Window> window, Options options)
    : window_(std::move(window)), options_(std::move(options)), sdl_(std::make_unique<Sdl>()) {
    // Until the display is read, the scale of a display that fits the window.
    followsDisplay_ = options_.scale == 0;
    if (followsDisplay_) options_.scale = 2;
    else if (!(options_.scale > 0)) options_.scale = 1;
    onQuit = [] { RunLoop::main().stop(); };
}

DesktopWindow::~DesktopWindow() { close(); }

bool DesktopWindow::open() {
    if (isOpen()) return true;
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        ZPLOG_ERROR("desktop window: SDL events did not start: {}", SDL_GetError());
        return false;
    }
    // A driver named in SDL_VIDEODRIVER wins; otherwise a display is used
    // when there is one, and the offscreen driver when there is none or it
    // fails.
    // Compositions and commits longer than an event's fixed buffer come
    // whole.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    const char* named = std::getenv("SDL_VIDEODRIVER");
    bool started = false;
    bool headless = options_.headless || (!(named && *named) && !hasDisplay());
    if (headless) {
        started = startVideo("offscreen") || startVideo("dummy");
    } else {
        started = startVideo(nullptr);
        if (!started) {
            headless = true;
            started = startVideo("offscreen") || startVideo("dummy");
        }
    }
    if (!started) {
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) headless = true;

    Size points = window_ ? window_->bounds().size : Size{375, 812};
    if (followsDisplay_) {
        // Headless there is no display to fit: the scale stays 2.
        std::optional<Rect> usable = options_.displayBounds;
        SDL_Rect r;
        if (!usable && !headless) {
            if (SDL_GetDisplayUsableBounds(0, &r) == 0) usable = Rect(r.x, r.y, r.w, r.h);
            else ZPLOG_WARN("desktop window: the display's size is unknown: {}", SDL_GetError());
        }
        if (usable) options_.scale = scaleForDisplay(points, *usable);
        ZPLOG_INFO("desktop window: scale {} for a display of {}x{} pixels", options_.scale,
                   usable ? usable->width() : 0, usable ? usable->height() : 0);
    }
    int w = std::max(1, static_cast<int>(std::lround(points.width * options_.scale)));
    int h = std::max(1, static_cast<int>(std::lround(points.height * options_.scale)));
    // Headless, the window's pixels stay in memory: no GPU driver is loaded
    // to put them on a texture. X11 takes the frames, drawn on the CPU
    // anyway, through its own shared-memory images, and a GPU driver loaded
    // for a texture would only leave its allocations behind when SDL
    // unloads it at close (Wayland has no framebuffer without a texture).
    if (headless || (driver && std::strcmp(driver, "x11") == 0))
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Uint32 flags = headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    SDL_Window* win = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                       h, flags);
    if (!win) {
        ZPLOG_ERROR("desktop window: no window: {}", SDL_GetError());
        SDL_VideoQuit();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        return false;
    }
    sdl_->started = true;
    sdl_->window = win;
    sdl_->headless = headless;
    SDL_StartTextInput();
    // Leftovers of an earlier window (or of SDL's start-up) are not ours.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    sdl_->clipboard = std::make_shared<SdlDesktopClipboard>();
    Pasteboard::general().attachDesktopClipboard(sdl_->clipboard);
    pressed_ = false;
    textInputRect_ = Rect();
    needsRedraw_ = true;
    return true;
}

void DesktopWindow::close() {
    stop();
    if (!sdl_ || !sdl_->started) return;
    Pasteboard::general().detachDesktopClipboard(sdl_->clipboard.get());
    sdl_->clipboard.reset();
    sdl_->dropFrames();
    if (sdl_->window) SDL_DestroyWindow(sdl_->window);
    sdl_->window = nullptr;
    SDL_StopTextInput();
    SDL_VideoQuit();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    sdl_->started = false;
}

bool DesktopWindow::isOpen() const { return sdl_ && sdl_->window; }

bool DesktopWindow::isHeadless() const { return sdl_ && sdl_->headless; }

std::string DesktopWindow::videoDriver() const {
    if (!isOpen()) return {};
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

Point DesktopWindow::pointForPixel(double x, double y) const { return {x / options_.scale, y / options_.scale}; }

double DesktopWindow::scaleForDisplay(Size points, Rect usable) {
    if (!(usable.height() > 0)) return 2;
    return points.height * 2 > usable.height() ? 1 : 2;
}

Size DesktopWindow::pixelSize() const {
    if (!isOpen()) return {};
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl_->window, &w, &h);
    return {static_cast<double>(w), static_cast<double>(h)};
}

void DesktopWindow::enterBackground() {
    if (inBackground_) return;
    inBackground_ = true;
    if (isOpen() && !(SDL_GetWindowFlags(sdl_->window) & SDL_WINDOW_MINIMIZED)) SDL_MinimizeWindow(sdl_->window);
    ZPLOG_INFO("desktop window: hidden, the app goes to the background");
    Application::shared().setState(ApplicationState::Background);
}

void DesktopWindow::enterForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    if (isOpen() && (SDL_GetWindowFlags(sdl_->window) & SDL_WINDOW_MINIMIZED)) SDL_RestoreWindow(sdl_->window);
    ZPLOG_INFO("desktop window: shown, the app comes to the foreground");
    Application::shared().setState(ApplicationState::Active);
}

int DesktopWindow::processEvents() {
    if (!isOpen()) return 0;
    int handled = 0;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        handleEvent(&event);
        ++handled;
        if (!isOpen()) break; // a quit handler closed the window
    }
    if (handled && isOpen()) updateTextInputRect();
    return handled;
}

void DesktopWindow::handleEvent(const void* raw) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        // A window the desktop left on screen (no window manager to
        // minimise it) comes back at a click.
        if (inBackground_) enterForeground();
        if (e.button.button != SDL_BUTTON_LEFT) break;
        pointerPoint_ = pointForPixel(e.button.x, e.button.y);
        if (pressed_) deliverTouch(kEnded, lastPoint_); // a lost release
        pressed_ = true;
        lastPoint_ = pointerPoint_;
        deliverTouch(kBegan, pointerPoint_);
        break;
    case SDL_MOUSEMOTION:
        pointerPoint_ = pointForPixel(e.motion.x, e.motion.y);
        if (pressed_) deliverTouch(kMoved, pointerPoint_);
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT || !pressed_) break;
        pointerPoint_ = pointForPixel(e.button.x, e.button.y);
        deliverTouch(kEnded, pointerPoint_);
        pressed_ = false;
        sdl_->input.note("click", e.button.timestamp);
        break;
    case SDL_MOUSEWHEEL: {
        double dx = e.wheel.preciseX, dy = e.wheel.preciseY;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            dx = -dx;
            dy = -dy;
        }
        // Wheel up shows what is above: the offset goes down.
        scrollAt(pointerPoint_, -dx * kWheelStep, -dy * kWheelStep);
        break;
    }
    case SDL_TEXTINPUT:
        sdl_->input.note("key", e.text.timestamp);
        textTyped(e.text.text);
        break;
    case SDL_TEXTEDITING:
        compositionChanged(e.edit.text, e.edit.start);
        break;
    case SDL_TEXTEDITING_EXT:
        compositionChanged(e.editExt.text, e.editExt.start);
        SDL_free(e.editExt.text);
        break;
    case SDL_KEYDOWN: {
        unsigned modifiers = kNoModifiers;
        if (e.key.keysym.mod & KMOD_SHIFT) modifiers |= kShift;
        if (e.key.keysym.mod & KMOD_CTRL) modifiers |= kControl;
        if (e.key.keysym.mod & KMOD_ALT) modifiers |= kAlt;
        sdl_->input.note("key", e.key.timestamp);
        keyPressed(e.key.keysym.sym, modifiers);
        followUpForInputMethod();
        break;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            if (onQuit) onQuit();
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
            // A new window surface: all of it is drawn and put there again.
            if (window_) window_->setNeedsFullRedraw();
            sdl_->uploadAll = true;
            setNeedsRedraw();
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
            sdl_->uploadAll = true;
            setNeedsRedraw();
        } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            // Hidden and shown are not followed: X11 without a window
            // manager reports a new window hidden and shown again.
            enterBackground();
        } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
            sdl_->uploadAll = true;
            setNeedsRedraw();
            enterForeground();
        } else if (e.window.event == SDL_WINDOWEVENT_SHOWN) {
            sdl_->uploadAll = true;
            setNeedsRedraw();
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            NotificationCenter::defaultCenter().post(kWindowDidBecomeKeyNotification);
        }
        break;
    case SDL_QUIT:
        if (onQuit) onQuit();
        break;
    default:
        break;
    }
}

void DesktopWindow::deliverTouch(int phase, Point at) {
    if (!window_) return;
    Touch touch;
    touch.locationInWindow = at;
    touch.previousLocationInWindow = phase == kBegan ? at : lastPoint_;
    touch.tapCount = 1;
    touch.timestamp = RunLoop::main().clock().monotonicNow();
    lastPoint_ = at;
    // Touches land on a laid-out tree, as they would on screen.
    window_->layoutIfNeeded();
    switch (phase) {
    case kBegan:
        window_->sendTouchesBegan({touch});
        break;
    case kMoved:
        window_->sendTouchesMoved({touch});
        break;
    default:
        window_->sendTouchesEnded({touch});
        break;
    }
}

void DesktopWindow::scrollAt(Point at, double dx, double dy) {
    if (!window_) return;
    window_->layoutIfNeeded();
    for (auto view = window_->hitTest(at); view; view = view->superview()) {
        if (auto* target = dynamic_cast<ScrollWheelTarget*>(view.get())) {
            target->scrollWheel(view->convertPointFrom(at, nullptr), dx, dy);
            return;
        }
        if (auto* text = dynamic_cast<TextView*>(view.get()); text && text->isScrollEnabled()) {
            // It keeps its offset within its content itself.
            text->setContentOffset({0, text->contentOffset().y + dy});
            return;
        }
        auto* scroll = dynamic_cast<ScrollView*>(view.get());
        // A scroll view that does not scroll (a post's comment list inside a
        // feed row) leaves the wheel to the one around it.
        if (!scroll || !scroll->isScrollEnabled()) continue;
        // It glides there over the next frames, within the content.
        scroll->scrollByWheel({dx, dy});
        return;
    }
}

void DesktopWindow::textTyped(const std::string& text) {
    if (!window_ || text.empty()) return;
    auto* input = dynamic_cast<TextInput*>(window_->firstResponder());
    if (!input) return;
    // Composed text comes committed: it goes in at the cursor.
    if (!input->markedText().empty()) input->setMarkedText(std::string(), 0);
    input->insertText(text);
}

void DesktopWindow::compositionChanged(const char* text, int cursor) {
    if (!window_ || !text) return;
    auto* input = dynamic_cast<TextInput*>(window_->firstResponder());
    if (!input) return;
    std::string composition = text;
    input->setMarkedText(composition, utf16OffsetOfCodePoint(composition, std::max(0, cursor)));
}

void DesktopWindow::keyPressed(int keycode, unsigned modifiers) {
    if (!window_) return;
    const bool shift = modifiers & kShift;
    const bool control = modifiers & kControl;
    if (keycode == SDLK_TAB) {
        focusNextInput(shift);
        return;
    }
    if (control && keycode == SDLK_h) {
        enterBackground();
        return;
    }
    if (keycode == SDLK_PRINTSCREEN || (control && shift && keycode == SDLK_s)) {
        if (onCapture) onCapture();
        Application::shared().userDidTakeScreenshot();
        return;
    }
    auto* input = dynamic_cast<TextInput*>(window_->firstResponder());
    // While the input method composes, the keys are its own.
    const bool composing = input && !input->markedText().empty();
    if (!composing && (keycode == SDLK_ESCAPE || ((modifiers & kAlt) && keycode == SDLK_LEFT))) {
        if (onBack)
            onBack();
        else
            window_->handleBack();
        return;
    }
    if (!input || composing) return;
    if (control) {
        switch (keycode) {
        case SDLK_a: input->performEditAction(EditAction::SelectAll); break;
        case SDLK_c: input->performEditAction(EditAction::Copy); break;
        case SDLK_x: input->performEditAction(EditAction::Cut); break;
        case SDLK_v: input->performEditAction(EditAction::Paste); break;
        case SDLK_HOME: input->moveCursor(TextMovement::DocumentStart, shift); break;
        case SDLK_END: input->moveCursor(TextMovement::DocumentEnd, shift); break;
        default: break;
        }
        return;
    }
    switch (keycode) {
    case SDLK_BACKSPACE: input->deleteBackward(); break;
    case SDLK_DELETE: input->deleteForward(); break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: input->returnKeyPressed(); break;
    case SDLK_LEFT: input->moveCursor(TextMovement::Left, shift); break;
    case SDLK_RIGHT: input->moveCursor(TextMovement::Right, shift); break;
    case SDLK_UP: input->moveCursor(TextMovement::Up, shift); break;
    case SDLK_DOWN: input->moveCursor(TextMovement::Down, shift); break;
    case SDLK_HOME: input->moveCursor(TextMovement::LineStart, shift); break;
    case SDLK_END: input->moveCursor(TextMovement::LineEnd, shift); break;
    default: break;
    }
}

void DesktopWindow::focusNextInput(bool backwards) {
    std::vector<std::shared_ptr<View>> inputs;
    collectFocusableInputs(window_, inputs);
    const size_t count = inputs.size();
    if (count == 0) return;
    View* current = window_->firstResponder();
    auto it = std::find_if(inputs.begin(), inputs.end(), [&](const auto& v) { return v.get() == current; });
    const bool found = it != inputs.end();
    const size_t at = found ? static_cast<size_t>(it - inputs.begin()) : 0;
    // Each one after (before) the current, wrapping round, until one takes
    // it; from none, the first (last).
    for (size_t step = 1; step <= count; ++step) {
        size_t i = found ? (backwards ? at + count - step : at + step) % count : (backwards ? count - step : step - 1);
        if (inputs[i].get() == current) return;
        if (inputs[i]->becomeFirstResponder()) return;
    }
}

void DesktopWindow::updateTextInputRect() {
    View* responder = window_ ? window_->firstResponder() : nullptr;
    auto* input = dynamic_cast<TextInput*>(responder);
    if (!input) return;
    Rect caret = responder->convertRectTo(input->caretRect(), nullptr);
    if (caret == textInputRect_) return;
    textInputRect_ = caret;
    SDL_Rect pixels{static_cast<int>(std::lround(caret.x() * options_.scale)),
                    static_cast<int>(std::lround(caret.y() * options_.scale)),
                    std::max(1, static_cast<int>(std::lround(caret.width() * options_.scale))),
                    std::max(1, static_cast<int>(std::lround(caret.height() * options_.scale)))};
    SDL_SetTextInputRect(&pixels);
}

void DesktopWindow::redraw() {
    if (!isOpen() || !window_) return;
    needsRedraw_ = false;
    lastRedrawTime_ = RunLoop::main().clock().monotonicNow();
    // What the frame's own layout changes is drawn in it; a change from
    // here on asks for the next frame.
    window_->layoutIfNeeded();
    View::acknowledgeChanges();
    present();
    // Animations in flight are drawn frame after frame, and once more when
    // they are over.
    if (animationsShown()) setNeedsRedraw();
}

void DesktopWindow::present() {
    const auto started = std::chrono::steady_clock::now();
    Sdl& sdl = *sdl_;
    const std::vector<WindowFrameBuffer::PixelRect> changed = sdl.frames.drawFrame(*window_, options_.scale);
    if (sdl.frames.pixelsRemade() && sdl.opaqueSurface) {
        SDL_FreeSurface(sdl.opaqueSurface);
        sdl.opaqueSurface = nullptr;
    }
    SDL_Surface* target = SDL_GetWindowSurface(sdl.window);
    const int w = sdl.frames.pixelWidth(), h = sdl.frames.pixelHeight();
    if (!target || w <= 0 || h <= 0) return;
    if (!sdl.opaqueSurface) {
        sdl.opaqueSurface =
            SDL_CreateRGBSurfaceWithFormatFrom(sdl.frames.opaquePixels(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!sdl.opaqueSurface) return;
        SDL_SetSurfaceBlendMode(sdl.opaqueSurface, SDL_BLENDMODE_NONE);
        sdl.uploadAll = true;
    }
    const bool sameSize = sdl.opaqueSurface->w == target->w && sdl.opaqueSurface->h == target->h;
    std::vector<SDL_Rect> rects;
    if (sdl.uploadAll || !sameSize) {
        rects.push_back(SDL_Rect{0, 0, w, h});
    } else {
        for (const WindowFrameBuffer::PixelRect& r : changed) rects.push_back(SDL_Rect{r.x, r.y, r.width, r.height});
    }
    if (rects.empty()) return; // nothing changed: no frame
    ++frameCount_;
    double share = 0;
    for (const SDL_Rect& r : rects) share += static_cast<double>(r.w) * r.h / (static_cast<double>(w) * h);
    if (sameSize) {
        for (SDL_Rect r : rects) {
            SDL_Rect to = r;
            SDL_BlitSurface(sdl.opaqueSurface, &r, target, &to);
        }
        SDL_UpdateWindowSurfaceRects(sdl.window, rects.data(), static_cast<int>(rects.size()));
    } else {
        SDL_BlitScaled(sdl.opaqueSurface, nullptr, target, nullptr);
        SDL_UpdateWindowSurface(sdl.window);
    }
    sdl.uploadAll = false;
    sdl.times.add(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), share);
    sdl.input.shown();
}

void DesktopWindow::redrawIfNeeded(bool force) {
    if (!isOpen()) return;
    if (force || needsRedraw_) redraw();
}

void DesktopWindow::setNeedsRedraw() {
    needsRedraw_ = true;
    scheduleRedraw();
}

void DesktopWindow::scheduleRedraw() {
    if (!running_ || !isOpen() || redrawTimer_) return;
    // At most one frame a refresh: right away when the last one is older.
    const double now = RunLoop::main().clock().monotonicNow();
    const double wait = std::max(0.0, lastRedrawTime_ + options_.frameInterval - now);
    redrawTimer_ = RunLoop::main().postAfter(wait, [this] {
        redrawTimer_.reset();
        // What came meanwhile (the release of a press, say) is in the same
        // frame.
        processEvents();
        redrawIfNeeded();
    });
}

bool DesktopWindow::animationsShown() const {
    // Most frames have none anywhere: the tree is walked only when there are.
    return window_ && ViewAnimation::anyRunning() && animatingIn(*window_);
}

ImageRef DesktopWindow::presentedFrame() const {
    if (!isOpen()) return nullptr;
    SDL_Surface* surface = SDL_GetWindowSurface(sdl_->window);
    if (!surface) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return nullptr;
    auto image = std::make_shared<Image>(argb->w, argb->h, options_.scale);
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
        const auto* src = static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch;
        uint8_t* dst = image->mutableData() + static_cast<size_t>(y) * image->stride();
        std::memcpy(dst, src, static_cast<size_t>(argb->w) * 4);
        // Window surfaces may carry no alpha: what is shown is opaque.
        for (int x = 0; x < argb->w; ++x) dst[x * 4 + 3] = 0xff;
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return image;
}

std::optional<std::string> DesktopWindow::clipboardText() const {
    if (!isOpen()) return std::nullopt;
    return sdl_->clipboard->text();
}

void DesktopWindow::setClipboardText(const std::string& text) {
    if (isOpen()) sdl_->clipboard->setText(text);
}

void DesktopWindow::start() {
    if (isRunning() || !isOpen()) return;
    running_ = true;
    View::setChangeHandler([this] { setNeedsRedraw(); });
    watchDisplay();
    // The display's library reads events ahead into its queue (while SDL
    // puts a frame on the screen, say), where the descriptor no longer
    // shows them; and SDL queues events of its own. Both are read before
    // the loop sleeps.
    pumpHook_ = RunLoop::main().addBeforeWaitHook([this] {
        if (!isOpen()) return false;
        SDL_PumpEvents();
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) return false;
        return processEvents() > 0;
    });
    redrawIfNeeded(true);
}

void DesktopWindow::stop() {
    if (!running_) return;
    running_ = false;
    View::setChangeHandler(nullptr);
    RunLoop::main().removeBeforeWaitHook(pumpHook_);
    pumpHook_ = 0;
    displayWatch_.reset();
    redrawTimer_.reset();
    eventTimer_.reset();
    imeFollowUp_.reset();
}

void DesktopWindow::watchDisplay() {
    const int fd = displayConnectionFd(sdl_->window);
    if (fd < 0) return; // headless: events come only from this process
    displayWatch_ = RunLoop::main().watchFd(fd, kFdRead, [this](unsigned) { processEvents(); });
}

void DesktopWindow::followUpForInputMethod() {
    // Headless there is no input method.
    if (!running_ || isHeadless() || imeFollowUp_) return;
    imeFollowUp_ = RunLoop::main().postAfter(kInputMethodFollowUp, [this] {
        imeFollowUp_.reset();
        processEvents();
    });
}

void DesktopWindow::scheduleEventReading() {
    if (!running_ || eventTimer_) return;
    eventTimer_ = RunLoop::main().postAfter(0, [this] {
        eventTimer_.reset();
        processEvents();
    });
}

namespace {

void pushEvent(SDL_Event& event) {
    if (SDL_PushEvent(&event) < 0) ZPLOG_WARN("desktop window: event not queued: {}", SDL_GetError());
}

Uint32 windowId(SDL_Window* window) { return window ? SDL_GetWindowID(window) : 0; }

} // namespace

void DesktopWindow::injectMouseButton(bool down, double pixelX, double pixelY) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId(sdl_->window);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(std::lround(pixelX));
    e.button.y = static_cast<Sint32>(std::lround(pixelY));
    pushEvent(e);
    scheduleEventReading();
}

void DesktopWindow::injectMouseMotion(double pixelX, double pixelY) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId(sdl_->window);
    e.motion.state = pressed_ ? SDL_BUTTON_LMASK : 0;
    e.motion.x = static_cast<Sint32>(std::lround(pixelX));
    e.motion.y = static_cast<Sint32>(std::lround(pixelY));
    pushEvent(e);
    scheduleEventReading();
}

void DesktopWindow::injectMouseWheel(double dx, double dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = windowId(sdl_->window);
    e.wheel.x = static_cast<Sint32>(dx);
    e.wheel.y = static_cast<Sint32>(dy);
    e.wheel.preciseX = static_cast<float>(dx);
    e.wheel.preciseY = static_cast<float>(dy);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    pushEvent(e);
    scheduleEventReading();
}

void DesktopWindow::injectTextInput(const std::string& utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = windowId(sdl_->window);
    std::strncpy(e.text.text, utf8.c_str(), sizeof(e.text.text) - 1);
    pushEvent(e);
    scheduleEventReading();
}

void DesktopWindow::injectTextEditing(const std::string& utf8, int cursor) {
    SDL_Event e{};
    e.edit.windowID = windowId(sdl_->window);
    if (utf8.size() < sizeof(e.edit.text)) {
        e.type = SDL_TEXTEDITING;
        std::memcpy(e.edit.text, utf8.c_str(), utf8.size() + 1);
        e.edit.start = cursor;
    } else {
        // As SDL sends a long composition: the handler frees the text.
        e.type = SDL_TEXTEDITING_EXT;
        e.editExt.text = SDL_strdup(utf8.c_str());
        e.editExt.start = cursor;
    }
    pushEvent(e);
    scheduleEventReading();
}

void DesktopWindow::injectKey(Key key, unsigned modifiers) {
    static constexpr std::pair<SDL_Keycode, SDL_Scancode> kKeys[] = {
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE}, {SDLK_DELETE, SDL_SCANCODE_DELETE},
        {SDLK_RETURN, SDL_SCANCODE_RETURN},       {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE},
        {SDLK_TAB, SDL_SCANCODE_TAB},             {SDLK_LEFT, SDL_SCANCODE_LEFT},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT},         {SDLK_UP, SDL_SCANCODE_UP},
        {SDLK_DOWN, SDL_SCANCODE_DOWN},           {SDLK_HOME, SDL_SCANCODE_HOME},
        {SDLK_END, SDL_SCANCODE_END},             {SDLK_a, SDL_SCANCODE_A},
        {SDLK_c, SDL_SCANCODE_C},                 {SDLK_v, SDL_SCANCODE_V},
        {SDLK_x, SDL_SCANCODE_X},                 {SDLK_h, SDL_SCANCODE_H},
        {SDLK_s, SDL_SCANCODE_S},                 {SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN},
    };
    static_assert(std::size(kKeys) == static_cast<size_t>(Key::PrintScreen) + 1, "one entry per key, in order");
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = windowId(sdl_->window);
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = kKeys[static_cast<size_t>(key)].first;
    e.key.keysym.scancode = kKeys[static_cast<size_t>(key)].second;
    if (modifiers & kShift) e.key.keysym.mod |= KMOD_LSHIFT;
    if (modifiers & kControl) e.key.keysym.mod |= KMOD_LCTRL;
    if (modifiers & kAlt) e.key.keysym.mod |= KMOD_LALT;
    pushEvent(e);
    scheduleEventReading();
}

void DesktopWindow::injectWindowChange(WindowChange change) {
    static constexpr SDL_WindowEventID kEvents[] = {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED,
                                                    SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN};
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId(sdl_->window);
    e.window.event = kEvents[static_cast<size_t>(change)];
    pushEvent(e);
    scheduleEventReading();
}

void DesktopWindow::injectQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    pushEvent(e);
    scheduleEventReading();
}

} // namespace platform

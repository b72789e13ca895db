#include "DesktopWindow.h"

#include "Log.h"
#include "TextInput.h"
#include "Window.h"

#include "ScrollView.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

namespace {

enum TouchPhase { kBegan, kMoved, kEnded };

// Points the wheel scrolls per notch.
constexpr double kWheelStep = 40;
// A redraw at least this often while the window is shown, for changes made
// by tasks the window cannot see.
constexpr double kRefreshInterval = 0.5;

bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Starts SDL's video subsystem on the named driver (null: SDL's choice).
bool startVideo(const char* driver) {
    if (SDL_VideoInit(driver) == 0) return true;
    ZPLOG_WARN("desktop window: video driver {} did not start: {}", driver ? driver : "(default)",
               SDL_GetError());
    return false;
}

} // namespace

struct DesktopWindow::Sdl {
    bool started = false;
    SDL_Window* window = nullptr;
    bool headless = false;
};

DesktopWindow::DesktopWindow(std::shared_ptr<Window> window) : DesktopWindow(std::move(window), Options{}) {}

DesktopWindow::DesktopWindow(std::shared_ptr<Window> window, Options options)
    : window_(std::move(window)), options_(std::move(options)), sdl_(std::make_unique<Sdl>()) {
    if (options_.scale <= 0) options_.scale = 1;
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
    int w = std::max(1, static_cast<int>(std::lround(points.width * options_.scale)));
    int h = std::max(1, static_cast<int>(std::lround(points.height * options_.scale)));
    // Headless, the window's pixels stay in memory: no GPU driver is loaded
    // to put them on a texture.
    if (headless) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
    pressed_ = false;
    needsRedraw_ = true;
    return true;
}

void DesktopWindow::close() {
    stop();
    if (!sdl_ || !sdl_->started) return;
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

int DesktopWindow::processEvents() {
    if (!isOpen()) return 0;
    int handled = 0;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        handleEvent(&event);
        ++handled;
        if (!isOpen()) break; // a quit handler closed the window
    }
    if (handled) needsRedraw_ = true;
    return handled;
}

void DesktopWindow::handleEvent(const void* raw) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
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
        textTyped(e.text.text);
        break;
    case SDL_KEYDOWN:
        keyPressed(e.key.keysym.sym);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            if (onQuit) onQuit();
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
        auto* scroll = dynamic_cast<ScrollView*>(view.get());
        if (!scroll) continue;
        Point offset = scroll->contentOffset();
        offset.x += dx;
        offset.y += dy;
        // Within the content, where a finger would leave it once it settled.
        Point lo = scroll->minimumContentOffset(), hi = scroll->maximumContentOffset();
        offset.x = std::clamp(offset.x, lo.x, std::max(lo.x, hi.x));
        offset.y = std::clamp(offset.y, lo.y, std::max(lo.y, hi.y));
        scroll->setContentOffset(offset);
        return;
    }
}

void DesktopWindow::textTyped(const std::string& text) {
    if (!window_ || text.empty()) return;
    if (auto* input = dynamic_cast<TextInput*>(window_->firstResponder())) input->insertText(text);
}

void DesktopWindow::keyPressed(int keycode) {
    if (!window_) return;
    auto* input = dynamic_cast<TextInput*>(window_->firstResponder());
    if (!input) return;
    switch (keycode) {
    case SDLK_BACKSPACE:
        input->deleteBackward();
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        input->returnKeyPressed();
        break;
    default:
        break;
    }
}

void DesktopWindow::redraw() {
    if (!isOpen() || !window_) return;
    ImageRef frame = window_->snapshot(options_.scale);
    needsRedraw_ = false;
    lastRedrawTime_ = RunLoop::main().clock().monotonicNow();
    ++frameCount_;
    SDL_Surface* target = SDL_GetWindowSurface(sdl_->window);
    if (!frame || !target || frame->pixelWidth() <= 0 || frame->pixelHeight() <= 0) return;

    // The tree is drawn with alpha; the desktop shows it over white.
    int w = frame->pixelWidth(), h = frame->pixelHeight();
    std::vector<uint32_t> opaque(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(frame->data() + static_cast<size_t>(y) * frame->stride());
        uint32_t* out = opaque.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            uint32_t a = p >> 24;
            uint32_t rest = 255 - a;
            auto over = [rest](uint32_t c) { return std::min<uint32_t>(255, c + rest); };
            out[x] = 0xff000000u | over((p >> 16) & 0xff) << 16 | over((p >> 8) & 0xff) << 8 | over(p & 0xff);
        }
    }
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormatFrom(opaque.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!source) return;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    if (source->w == target->w && source->h == target->h) SDL_BlitSurface(source, nullptr, target, nullptr);
    else SDL_BlitScaled(source, nullptr, target, nullptr);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(sdl_->window);
}

void DesktopWindow::redrawIfNeeded(bool force) {
    if (!isOpen()) return;
    double now = RunLoop::main().clock().monotonicNow();
    if (now - lastRedrawTime_ >= kRefreshInterval) needsRedraw_ = true;
    if (force || (needsRedraw_ && now - lastRedrawTime_ >= options_.minRedrawInterval)) redraw();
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

void DesktopWindow::start() {
    if (isRunning() || !isOpen()) return;
    frameTimer_ = RunLoop::main().scheduleTimer(options_.frameInterval, true, [this] {
        processEvents();
        if (!isOpen()) return;
        // Our own timer is always there; any other (an animation, a
        // spinning indicator) may be changing what is shown.
        if (RunLoop::main().pendingTimerCount() > 1) needsRedraw_ = true;
        redrawIfNeeded();
    });
    redrawIfNeeded(true);
}

void DesktopWindow::stop() { frameTimer_.reset(); }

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
}

void DesktopWindow::injectMouseMotion(double pixelX, double pixelY) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId(sdl_->window);
    e.motion.state = pressed_ ? SDL_BUTTON_LMASK : 0;
    e.motion.x = static_cast<Sint32>(std::lround(pixelX));
    e.motion.y = static_cast<Sint32>(std::lround(pixelY));
    pushEvent(e);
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
}

void DesktopWindow::injectTextInput(const std::string& utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = windowId(sdl_->window);
    std::strncpy(e.text.text, utf8.c_str(), sizeof(e.text.text) - 1);
    pushEvent(e);
}

void DesktopWindow::injectKey(Key key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = windowId(sdl_->window);
    e.key.state = SDL_PRESSED;
    switch (key) {
    case Key::Backspace:
        e.key.keysym.sym = SDLK_BACKSPACE;
        e.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
        break;
    case Key::Return:
        e.key.keysym.sym = SDLK_RETURN;
        e.key.keysym.scancode = SDL_SCANCODE_RETURN;
        break;
    case Key::Escape:
        e.key.keysym.sym = SDLK_ESCAPE;
        e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        break;
    }
    pushEvent(e);
}

void DesktopWindow::injectQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    pushEvent(e);
}

} // namespace platform

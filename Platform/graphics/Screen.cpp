/*
 * Holds the one screen profile shared by the whole process. The first read picks it from the
 * environment, unless a profile was set before, and later reads return a reference to the same
 * stored object. A mutex guards the choice and each replacement of the value.
 */
#include "Screen.h"

#include "Log.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

namespace platform {

ScreenProfile ScreenProfile::phone47() {
    ScreenProfile p;
    p.name = "phone47";
    p.size = {375, 667};
    p.scale = 2;
    p.statusBarHeight = 20;
    p.safeAreaInsets = {20, 0, 0, 0};
    p.keyboardHeight = 216;
    return p;
}

ScreenProfile ScreenProfile::phone58() {
    ScreenProfile p;
    p.name = "phone58";
    p.size = {375, 812};
    p.scale = 3;
    p.statusBarHeight = 44;
    p.safeAreaInsets = {44, 0, 34, 0};
    p.keyboardHeight = 291;
    return p;
}

std::vector<ScreenProfile> ScreenProfile::all() { return {phone47(), phone58()}; }

const ScreenProfile* ScreenProfile::named(const std::string& name) {
    // This list lives until exit, so the returned pointer stays valid after the call.
    static const std::vector<ScreenProfile> profiles = all();
    for (const ScreenProfile& p : profiles)
        if (p.name == name) return &p;
    return nullptr;
}

namespace {

// The profile object stays in place (references to it stay valid); only its
// value changes.
struct ScreenState {
    std::mutex mutex;
    ScreenProfile current;
    bool chosen = false;
};

ScreenState& state() {
    // Never deleted, so references handed out still work while other statics are destroyed at
    // exit.
    static ScreenState* s = new ScreenState;
    return *s;
}

ScreenProfile profileFromEnvironment() {
    const char* env = std::getenv("ZPCHAT_SCREEN");
    // Unset and empty both give phone58 without a warning.
    if (env && *env) {
        if (const ScreenProfile* p = ScreenProfile::named(env)) return *p;
        ZPLOG_WARN("ZPCHAT_SCREEN names no known screen ({}); using phone58", env);
    }
    return ScreenProfile::phone58();
}

} // namespace

const ScreenProfile& Screen::current() {
    ScreenState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.chosen) {
        s.current = profileFromEnvironment();
        s.chosen = true;
    }
    return s.current;
}

void Screen::setProfile(const ScreenProfile& profile) {
    ScreenState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.current = profile;
    // Keeps a profile set before the first read from being overwritten by the environment's.
    s.chosen = true;
}

PixelBound Screen::pixelBound() {
    const ScreenProfile& p = current();
    // Rounds up so that a fractional product still covers the last pixel; phone58 gives 375 * 3 =
    // 1125 by 812 * 3 = 2436.
    return {static_cast<int>(std::ceil(p.size.width * p.scale)), static_cast<int>(std::ceil(p.size.height * p.scale))};
}

void Screen::resetForTesting() {
    ScreenState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The old value stays in place until the next current() reads the environment again.
    s.chosen = false;
}

} // namespace platform

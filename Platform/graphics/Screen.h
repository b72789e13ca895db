#pragma once

#include "Geometry.h"

#include <string>
#include <vector>

namespace platform {

// A device profile: the screen the app lays out for.
struct ScreenProfile {
    std::string name;
    Size size;               // points
    double scale = 2;        // pixels per point
    double statusBarHeight = 20;
    EdgeInsets safeAreaInsets; // includes the status bar at the top
    // The system keyboard's height in points; 0 for a hardware keyboard (the
    // desktop's): no system keyboard comes up, custom input views still do.
    double keyboardHeight = 216;

    static ScreenProfile phone47();  // 375 x 667, status bar 20, scale 2
    static ScreenProfile phone58();  // 375 x 812, status bar 44, safe area 44/34, scale 3
    static std::vector<ScreenProfile> all();
    static const ScreenProfile* named(const std::string& name);
};

// The current screen. The profile is chosen at start-up (the
// ZPCHAT_SCREEN environment variable names one, default "phone58") or per
// test.
class Screen {
public:
    static const ScreenProfile& current();
    static void setProfile(const ScreenProfile& profile);
    static Rect bounds() { return Rect(Point{}, current().size); }
    static double scale() { return current().scale; }
    static double width() { return current().size.width; }
    static double height() { return current().size.height; }
    // The screen in pixels: the most a picture needs wherever it is shown
    // (the picture browser's zoom aside), the bound it is decoded within.
    static PixelBound pixelBound();
    static double statusBarHeight() { return current().statusBarHeight; }
    static void resetForTesting();
};

} // namespace platform

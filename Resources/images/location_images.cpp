// Build-time generator of the location screen's pictures, drawn with Cairo:
//
//   zpchat_pictures location_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "position", 30 x 50: the map pin, a red drop with a white eye whose tip
//   is the picture's bottom middle;
// - "location_gray", 15 x 18: the place rows' grey mark, a small pin;
// - "ic_has_input", 30 x 30: the chosen row's green tick;
// - "map_back", 31 x 31: the map's back button, a white chevron on a dark
//   round;
// - "adress_navigation", 60 x 60: the navigation button, a white arrow on
//   a blue round;
// - "ic_greeting_checked", 30 x 30: the re-centre button, a blue target on
//   a white round.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <optional>
#include <utility>

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

// Named as well: the pictures program compiles the generators together.
namespace {
namespace location_images {

constexpr Size kLocationPinSize{30, 50};
constexpr Size kLocationGraySize{15, 18};
constexpr Size kLocationTickSize{30, 30};
constexpr Size kLocationBackSize{31, 31};
constexpr Size kLocationNavigationSize{60, 60};
constexpr Size kLocationTargetSize{30, 30};

// A drop standing on its tip at the bottom middle of `size`, its eye in
// `eye` (or none).
void locationDrop(Canvas& c, Size size, Color body, std::optional<Color> eye) {
    const double w = size.width, h = size.height;
    const double r = w / 2 - 1;
    const Point centre{w / 2, r + 1};
    c.beginPath();
    c.moveTo(Point{w / 2, h});
    c.curveTo(Point{w / 2 - r * 0.35, h - (h - centre.y) * 0.45}, Point{1, centre.y + r * 0.55}, Point{1, centre.y});
    c.arc(centre, r, 3.14159265358979, 0, true);
    c.curveTo(Point{w - 1, centre.y + r * 0.55}, Point{w / 2 + r * 0.35, h - (h - centre.y) * 0.45}, Point{w / 2, h});
    c.closePath();
    c.setFillColor(body);
    c.fillPath();
    if (eye) c.fillEllipse(Rect(centre.x - r * 0.4, centre.y - r * 0.4, r * 0.8, r * 0.8), *eye);
}

void locationPin(Canvas& c) { locationDrop(c, kLocationPinSize, Color::fromRgb(0xE8453C), Color::fromRgb(0xFFFFFF)); }

void locationGray(Canvas& c) { locationDrop(c, kLocationGraySize, Color::fromRgb(0x9B9B9B), Color::fromRgb(0xFFFFFF)); }

void locationTick(Canvas& c) {
    pictures::strokePolyline(c, {Point{8, 15.5}, Point{13, 20.5}, Point{22, 10}}, Color::fromRgb(0x1AAD19), 2.5);
}

void locationBack(Canvas& c) {
    const double s = kLocationBackSize.width;
    c.fillEllipse(Rect(0, 0, s, s), Color::fromRgb(0x000000, 0.55));
    pictures::strokePolyline(c, {Point{18, 9}, Point{12, 15.5}, Point{18, 22}}, Color::fromRgb(0xFFFFFF), 2.5);
}

void locationNavigation(Canvas& c) {
    const double s = kLocationNavigationSize.width;
    c.fillEllipse(Rect(6, 6, s - 12, s - 12), Color::fromRgb(0x3A8EF6));
    // A paper plane's arrow pointing up and right.
    c.beginPath();
    c.moveTo(Point{41, 19});
    c.lineTo(Point{19, 29});
    c.lineTo(Point{29, 31});
    c.lineTo(Point{31, 41});
    c.closePath();
    c.setFillColor(Color::fromRgb(0xFFFFFF));
    c.fillPath();
}

void locationTarget(Canvas& c) {
    const double s = kLocationTargetSize.width;
    c.fillEllipse(Rect(0, 0, s, s), Color::fromRgb(0xFFFFFF));
    const Color blue = Color::fromRgb(0x3A8EF6);
    c.beginPath();
    c.addEllipse(Rect(8, 8, s - 16, s - 16));
    c.setStrokeColor(blue);
    c.setLineWidth(2);
    c.strokePath();
    c.fillEllipse(Rect(s / 2 - 3, s / 2 - 3, 6, 6), blue);
    for (auto [from, to] : {std::pair{Point{s / 2, 3}, Point{s / 2, 8}}, std::pair{Point{s / 2, s - 8}, Point{s / 2, s - 3}},
                            std::pair{Point{3, s / 2}, Point{8, s / 2}}, std::pair{Point{s - 8, s / 2}, Point{s - 3, s / 2}}})
        pictures::strokeLine(c, from, to, blue, 2);
}

const pictures::Registration locationImagesGroup("location_images", []() -> pictures::Table {
    return {{"position", locationPin, kLocationPinSize},
            {"location_gray", locationGray, kLocationGraySize},
            {"ic_has_input", locationTick, kLocationTickSize},
            {"map_back", locationBack, kLocationBackSize},
            {"adress_navigation", locationNavigation, kLocationNavigationSize},
            {"ic_greeting_checked", locationTarget, kLocationTargetSize}};
});

} // namespace location_images
} // namespace

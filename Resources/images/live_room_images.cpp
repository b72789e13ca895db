// Build-time generator of the live room's own pictures, drawn with Cairo:
//
//   zpchat_pictures live_room_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "livecomment", 40 x 40: the comment button, a white speech bubble with
//   three dots on a dark disc;
// - "giftWhite", 40 x 40: the viewer's gift button, a white gift box with
//   its ribbon on a dark disc;
// - "default_room", 120 x 90: the viewer's cover placeholder, a dusk
//   gradient of bands with a pale camera outline;
// - "camra_preview", 40 x 40: the anchor's camera switch, a camera with
//   turning arrows on a dark disc;
// - "camra_beauty" and "camra_beauty_close", 40 x 40: the beauty switch, a
//   sparkle in gold (on) or grey (off) on a dark disc.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cmath>

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

// Named as well: the pictures program compiles the generators together.
namespace {
namespace live_room_images {

constexpr Size kButtonSize{40, 40};
constexpr Size kCoverSize{120, 90};
const Color kDisc = Color::rgba(0, 0, 0, 0.45);
const Color kWhite = Color::fromRgb(0xFFFFFF);

void disc(Canvas& c) { c.fillEllipse(Rect(2, 2, kButtonSize.width - 4, kButtonSize.height - 4), kDisc); }

void commentButton(Canvas& c) {
    disc(c);
    c.fillRoundedRect(Rect(10, 11, 20, 14), 4, kWhite);
    c.beginPath();
    c.moveTo(Point{14, 24});
    c.lineTo(Point{13, 30});
    c.lineTo(Point{19, 24});
    c.closePath();
    c.setFillColor(kWhite);
    c.fillPath();
    for (int i = 0; i < 3; ++i) c.fillEllipse(Rect(14 + 5 * i, 16.5, 3, 3), kDisc);
}

void giftButton(Canvas& c) {
    disc(c);
    c.fillRect(Rect(11, 17, 18, 13), kWhite);
    c.fillRect(Rect(10, 13, 20, 4), kWhite);
    c.fillRect(Rect(19, 13, 2, 17), Color::fromRgb(0xE64340));
    c.beginPath();
    c.arc(Point{17, 11}, 2.5, 0, 2 * M_PI);
    c.arc(Point{23, 11}, 2.5, 0, 2 * M_PI);
    c.setStrokeColor(kWhite);
    c.setLineWidth(1.5);
    c.strokePath();
}

void coverPlaceholder(Canvas& c) {
    const double w = kCoverSize.width, h = kCoverSize.height;
    const int bands = 9;
    for (int i = 0; i < bands; ++i) {
        const double t = static_cast<double>(i) / (bands - 1);
        c.fillRect(Rect(0, h * i / bands, w, h / bands + 1), Color::rgba(0.22 + 0.5 * t, 0.18 + 0.2 * t, 0.38 - 0.1 * t, 1));
    }
    c.beginPath();
    c.moveTo(Point{w / 2 - 18, h / 2 - 10});
    c.lineTo(Point{w / 2 + 8, h / 2 - 10});
    c.lineTo(Point{w / 2 + 8, h / 2 + 10});
    c.lineTo(Point{w / 2 - 18, h / 2 + 10});
    c.closePath();
    c.moveTo(Point{w / 2 + 8, h / 2 - 3});
    c.lineTo(Point{w / 2 + 18, h / 2 - 9});
    c.lineTo(Point{w / 2 + 18, h / 2 + 9});
    c.lineTo(Point{w / 2 + 8, h / 2 + 3});
    c.setStrokeColor(Color::rgba(1, 1, 1, 0.7));
    c.setLineWidth(2);
    c.strokePath();
}

void cameraButton(Canvas& c) {
    disc(c);
    c.fillRoundedRect(Rect(10, 14, 20, 14), 3, kWhite);
    c.fillRect(Rect(16, 11, 8, 4), kWhite);
    c.fillEllipse(Rect(16, 17, 8, 8), kDisc);
    c.beginPath();
    c.arc(Point{20, 21}, 2, 0, 2 * M_PI);
    c.setFillColor(kWhite);
    c.fillPath();
}

void sparkle(Canvas& c, Color color) {
    disc(c);
    const Point o{20, 20};
    c.beginPath();
    for (int i = 0; i < 8; ++i) {
        const double a = M_PI / 4 * i - M_PI / 2;
        const double r = i % 2 == 0 ? 11 : 3.5;
        const Point p{o.x + r * std::cos(a), o.y + r * std::sin(a)};
        if (i == 0)
            c.moveTo(p);
        else
            c.lineTo(p);
    }
    c.closePath();
    c.setFillColor(color);
    c.fillPath();
}

void beautyOn(Canvas& c) { sparkle(c, Color::fromRgb(0xF5C542)); }
void beautyOff(Canvas& c) { sparkle(c, Color::fromRgb(0x9A9A9A)); }

const pictures::Registration liveRoomImagesGroup("live_room_images", []() -> pictures::Table {
    return {{"livecomment", commentButton, kButtonSize},
            {"giftWhite", giftButton, kButtonSize},
            {"default_room", coverPlaceholder, kCoverSize},
            {"camra_preview", cameraButton, kButtonSize},
            {"camra_beauty", beautyOn, kButtonSize},
            {"camra_beauty_close", beautyOff, kButtonSize}};
});

} // namespace live_room_images
} // namespace

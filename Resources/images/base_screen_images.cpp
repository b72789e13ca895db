// Build-time generator of the base screen's own pictures, drawn with Cairo:
//
//   zpchat_pictures base_screen_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for: the round back button of
// the coloured header (a white chevron on a dimmed disc, readable on any
// header colour) and the footer's two buttons, each also pressed: the
// middle one a red pill with a white microphone, the right one a white
// rounded button with a grey rim and a red map pin.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cstdint>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace base_screen_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

constexpr Size kRoundBackSize{31, 31};
constexpr Size kMidButtonSize{76, 36};
constexpr Size kRightButtonSize{53, 33};

Color baseScreenHex(uint32_t value) { return Color::fromRgb(value); }

// A white chevron pointing left on a dark, half-transparent disc.
void roundBack(Canvas& c) {
    const Size s = kRoundBackSize;
    c.fillEllipse(Rect(0.5, 0.5, s.width - 1, s.height - 1), Color::rgba(0, 0, 0, 0.3));
    c.beginPath();
    c.moveTo({s.width / 2 + 3, s.height / 2 - 7});
    c.lineTo({s.width / 2 - 4, s.height / 2});
    c.lineTo({s.width / 2 + 3, s.height / 2 + 7});
    c.setStrokeColor(Color::whiteColor());
    c.setLineWidth(2.5);
    c.strokePath();
}

// A pill of the fill colour with a white microphone in the middle.
void microphonePill(Canvas& c, uint32_t fill) {
    const Size s = kMidButtonSize;
    c.fillRoundedRect(Rect(0, 0, s.width, s.height), s.height / 2, baseScreenHex(fill));
    const double cx = s.width / 2;
    // The head, the cradle round it, the stand and the foot.
    c.fillRoundedRect(Rect(cx - 4, 7, 8, 14), 4, Color::whiteColor());
    c.setStrokeColor(Color::whiteColor());
    c.setLineWidth(1.8);
    c.beginPath();
    c.arc({cx, 17}, 7, 0, 3.14159265358979, true);
    c.strokePath();
    c.beginPath();
    c.moveTo({cx, 24});
    c.lineTo({cx, 28});
    c.moveTo({cx - 4.5, 28.5});
    c.lineTo({cx + 4.5, 28.5});
    c.strokePath();
}

// A rounded button of the fill colour with a grey rim and a red map pin.
void pinButton(Canvas& c, uint32_t fill) {
    const Size s = kRightButtonSize;
    const Rect body(0.5, 0.5, s.width - 1, s.height - 1);
    c.fillRoundedRect(body, 6, baseScreenHex(fill));
    c.strokeRoundedRect(body, 6, baseScreenHex(0xC8C8C8), 1);
    const double cx = s.width / 2;
    const Color pin = baseScreenHex(0xEF3C34);
    // The head and the point under it.
    c.fillEllipse(Rect(cx - 6, 6, 12, 12), pin);
    c.setFillColor(pin);
    c.beginPath();
    c.moveTo({cx - 5.2, 15});
    c.lineTo({cx, 27});
    c.lineTo({cx + 5.2, 15});
    c.closePath();
    c.fillPath();
    c.fillEllipse(Rect(cx - 2.5, 9.5, 5, 5), Color::whiteColor());
}

std::vector<pictures::Picture> baseScreenPictures() {
    return {
        {"icon_back", roundBack, kRoundBackSize},
        {"singing_button_normal", [](Canvas& c) { microphonePill(c, 0xEF3C34); }, kMidButtonSize},
        {"singing_button_press", [](Canvas& c) { microphonePill(c, 0xC22E27); }, kMidButtonSize},
        {"nearby_button_normal", [](Canvas& c) { pinButton(c, 0xFFFFFF); }, kRightButtonSize},
        {"nearby_button_press", [](Canvas& c) { pinButton(c, 0xE6E6E6); }, kRightButtonSize},
    };
}

const pictures::Registration baseScreenImagesGroup("base_screen_images", [] { return baseScreenPictures(); });

} // namespace base_screen_images
} // namespace

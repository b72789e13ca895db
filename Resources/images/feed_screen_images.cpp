// Build-time generator of the friend-circle screen's bar pictures, drawn
// with Cairo:
//
//   zpchat_pictures feed_screen_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for: the bar's shade over the
// cover (dark at the top, clear at the bottom; the bar stretches it), the
// white back arrow shown over the cover, and the camera button in white
// (over the cover) and blue (on the white bar).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace feed_screen_images {

using platform::Canvas;
using platform::Color;
using platform::Rect;
using platform::Size;

constexpr Size kShadeSize{10, 64};
constexpr Size kButtonSize{28, 28};

// Dark to clear from top to bottom, in one-point bands.
void feedShade(Canvas& c) {
    const int bands = static_cast<int>(kShadeSize.height);
    for (int i = 0; i < bands; ++i) {
        const double alpha = 0.45 * (1.0 - static_cast<double>(i) / bands);
        c.fillRect(Rect(0, i, kShadeSize.width, 1), Color::blackColor().withAlpha(alpha));
    }
}

// A chevron pointing left, centred.
void feedBackArrow(Canvas& c, Size s, Color colour) {
    c.beginPath();
    c.moveTo({s.width / 2 + 4, s.height / 2 - 9});
    c.lineTo({s.width / 2 - 5, s.height / 2});
    c.lineTo({s.width / 2 + 4, s.height / 2 + 9});
    c.setStrokeColor(colour);
    c.setLineWidth(2.5);
    c.strokePath();
}

// A camera: a rounded body with its viewfinder bump and a round lens.
void feedCamera(Canvas& c, Color colour) {
    c.strokeRoundedRect(Rect(3, 8, 22, 15), 3, colour, 2);
    c.fillRect(Rect(10, 5, 8, 3), colour);
    c.setStrokeColor(colour);
    c.setLineWidth(2);
    c.beginPath();
    c.addEllipse(Rect(9.5, 10.5, 9, 9));
    c.strokePath();
}

const pictures::Registration feedScreenImagesGroup("feed_screen_images", []() -> pictures::Table {
    const Color white = Color::whiteColor();
    const Color blue = Color::fromRgb(0x2F7CF6);
    const std::vector<pictures::Picture> table = {
        {"newicon_nav_shawder", feedShade, kShadeSize},
        {"newicon_nav_whiteback", [=](Canvas& c) { feedBackArrow(c, {30, 30}, white); }, {30, 30}},
        {"newicon_nav_whiteCamera", [=](Canvas& c) { feedCamera(c, white); }, kButtonSize},
        {"newicon_nav_blueCamera", [=](Canvas& c) { feedCamera(c, blue); }, kButtonSize},
    };
    return table;
});

} // namespace feed_screen_images
} // namespace

// Build-time generator of the outgoing and incoming call screens' round
// buttons, drawn with Cairo:
//
//   zpchat_pictures call_ring_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png, 70 x 70 points each, for
// - "hangup": a red disc with a white handset lying down (the receiver put
//   back), the hang-up button of both screens;
// - "accept": a green disc with a white handset lifted at an angle, the
//   incoming screen's accept button.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <numbers>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace call_ring_images {

using platform::Canvas;
using platform::Color;
using platform::Rect;

constexpr double kCallButtonSide = 70;
const Color kCallHangUpRed = Color::fromRgb(0xE5463B);
const Color kCallAcceptGreen = Color::fromRgb(0x3CB95B);

// A white handset 36 points long centred on the origin, its ear piece to
// the left and its mouth piece to the right, both pointing down.
void callHandset(Canvas& c) {
    c.beginPath();
    c.moveTo({-18, 2});
    c.curveTo({-18, -6}, {-8, -9}, {0, -9});
    c.curveTo({8, -9}, {18, -6}, {18, 2});
    c.lineTo({17, 6});
    c.lineTo({9, 7});
    c.lineTo({8, 1});
    c.curveTo({4, -1}, {-4, -1}, {-8, 1});
    c.lineTo({-9, 7});
    c.lineTo({-17, 6});
    c.closePath();
    c.setFillColor(Color::whiteColor());
    c.fillPath();
}

void callButton(Canvas& c, Color disc, double angle) {
    c.fillEllipse(Rect(0, 0, kCallButtonSide, kCallButtonSide), disc);
    c.save();
    c.translate(kCallButtonSide / 2, kCallButtonSide / 2 + 2);
    c.rotate(angle);
    callHandset(c);
    c.restore();
}

void hangUpButton(Canvas& c) { callButton(c, kCallHangUpRed, 0); }

void acceptButton(Canvas& c) { callButton(c, kCallAcceptGreen, -std::numbers::pi / 5); }

const pictures::Registration callRingImagesGroup("call_ring_images", []() -> pictures::Table {
    const std::vector<pictures::Picture> table = {
        {"hangup", hangUpButton, {kCallButtonSide, kCallButtonSide}},
        {"accept", acceptButton, {kCallButtonSide, kCallButtonSide}},
    };
    return table;
});

} // namespace call_ring_images
} // namespace

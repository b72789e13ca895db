// Build-time generator of the bubble cells' read-once mark, drawn with
// Cairo:
//
//   zpchat_chat_cell_base_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for "chat_burn_mark", 15 x 15: an
// orange flame with a lighter core, shown beside my read-once messages.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Size;

namespace {

constexpr Size kChatBurnMarkSize{15, 15};

// A flame whose base is a round bottom and whose tip leans a little right.
void chatBurnFlame(Canvas& c, double inset, Color color) {
    const double w = kChatBurnMarkSize.width, h = kChatBurnMarkSize.height;
    c.beginPath();
    c.moveTo(Point{w * 0.55, inset});
    c.curveTo(Point{w * 0.95 - inset, h * 0.35}, Point{w - inset, h * 0.65}, Point{w * 0.5, h - inset});
    c.curveTo(Point{inset, h * 0.65}, Point{w * 0.1 + inset, h * 0.4}, Point{w * 0.35, h * 0.3});
    c.curveTo(Point{w * 0.38, h * 0.42}, Point{w * 0.45, h * 0.45}, Point{w * 0.48, h * 0.45});
    c.curveTo(Point{w * 0.42, h * 0.3}, Point{w * 0.45, h * 0.12}, Point{w * 0.55, inset});
    c.closePath();
    c.setFillColor(color);
    c.fillPath();
}

void chatBurnMark(Canvas& c) {
    chatBurnFlame(c, 0.5, Color::fromRgb(0xFF6A2B));
    c.fillEllipse(platform::Rect(5.2, 8.2, 4.6, 5), Color::fromRgb(0xFFC24A));
}

} // namespace

int main(int argc, char** argv) {
    return pictures::writePictures(argc, argv, {{"chat_burn_mark", chatBurnMark, kChatBurnMarkSize}});
}

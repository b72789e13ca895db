// Build-time generator of the bubble cells' read-once mark, drawn with
// Cairo:
//
//   zpchat_pictures chat_cell_base_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "chat_burn_mark", 15 x 15: an orange flame with a lighter core, shown
//   beside my read-once messages;
// - "Default_Gray", 200 x 125: the picture cells' placeholder while a
//   picture loads (and when it cannot), a flat light grey with a darker
//   picture glyph in the middle;
// - "white", 10 x 10: plain white, the card cells' background.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Size;

// Named as well: the pictures program compiles the generators together.
namespace {
namespace chat_cell_base_images {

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

constexpr Size kDefaultGraySize{200, 125};
constexpr Size kWhiteSize{10, 10};

void defaultGray(Canvas& c) {
    const double w = kDefaultGraySize.width, h = kDefaultGraySize.height;
    c.fillRect(platform::Rect(0, 0, w, h), Color::fromRgb(0xE4E6EA));
    // A framed landscape: a sun over two hills.
    const platform::Rect frame(w / 2 - 22, h / 2 - 16, 44, 32);
    const Color glyph = Color::fromRgb(0xB8BCC4);
    c.strokeRect(frame, glyph, 2);
    c.fillEllipse(platform::Rect(frame.x() + 8, frame.y() + 6, 7, 7), glyph);
    c.beginPath();
    c.moveTo(Point{frame.x() + 3, frame.y() + frame.height() - 3});
    c.lineTo(Point{frame.x() + 16, frame.y() + 14});
    c.lineTo(Point{frame.x() + 24, frame.y() + 22});
    c.lineTo(Point{frame.x() + 31, frame.y() + 16});
    c.lineTo(Point{frame.x() + frame.width() - 3, frame.y() + frame.height() - 3});
    c.closePath();
    c.setFillColor(glyph);
    c.fillPath();
}

void plainWhite(Canvas& c) {
    c.fillRect(platform::Rect(0, 0, kWhiteSize.width, kWhiteSize.height), Color::fromRgb(0xFFFFFF));
}

const pictures::Registration chatCellBaseImagesGroup("chat_cell_base_images", []() -> pictures::Table {
    return {{"chat_burn_mark", chatBurnMark, kChatBurnMarkSize},
            {"Default_Gray", defaultGray, kDefaultGraySize},
            {"white", plainWhite, kWhiteSize}};
});

} // namespace chat_cell_base_images
} // namespace

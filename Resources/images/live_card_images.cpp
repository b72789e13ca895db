// Build-time generator of the live rooms' list and member-card pictures,
// drawn with Cairo:
//
//   zpchat_pictures live_card_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "loading", 120 x 90: the room cover's placeholder, a light grey field
//   with a darker play triangle in the middle;
// - "delete", 30 x 30: the room cell's delete mark, a white cross on a red
//   disc;
// - "closeicon", 30 x 30: the member card's close mark, a cross drawn in
//   black on clear, used as a template and tinted by the card.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

// Named as well: the pictures program compiles the generators together.
namespace {
namespace live_card_images {

constexpr Size kLiveCoverSize{120, 90};
constexpr Size kLiveMarkSize{30, 30};

void liveCoverPlaceholder(Canvas& c) {
    const double w = kLiveCoverSize.width, h = kLiveCoverSize.height;
    c.fillRect(Rect(0, 0, w, h), Color::fromRgb(0xE4E7EC));
    c.beginPath();
    c.moveTo(Point{w / 2 - 10, h / 2 - 13});
    c.lineTo(Point{w / 2 + 14, h / 2});
    c.lineTo(Point{w / 2 - 10, h / 2 + 13});
    c.closePath();
    c.setFillColor(Color::fromRgb(0xB8BFCA));
    c.fillPath();
}

void liveCross(Canvas& c, double inset, Color color, double lineWidth) {
    const double s = kLiveMarkSize.width;
    c.beginPath();
    c.moveTo(Point{inset, inset});
    c.lineTo(Point{s - inset, s - inset});
    c.moveTo(Point{s - inset, inset});
    c.lineTo(Point{inset, s - inset});
    c.setStrokeColor(color);
    c.setLineWidth(lineWidth);
    c.strokePath();
}

void liveDeleteMark(Canvas& c) {
    c.fillEllipse(Rect(2, 2, kLiveMarkSize.width - 4, kLiveMarkSize.height - 4), Color::fromRgb(0xE64340));
    liveCross(c, 10, Color::fromRgb(0xFFFFFF), 2.5);
}

void liveCloseMark(Canvas& c) { liveCross(c, 8, Color::fromRgb(0x000000), 2.5); }

const pictures::Registration liveCardImagesGroup("live_card_images", []() -> pictures::Table {
    return {{"loading", liveCoverPlaceholder, kLiveCoverSize},
            {"delete", liveDeleteMark, kLiveMarkSize},
            {"closeicon", liveCloseMark, kLiveMarkSize}};
});

} // namespace live_card_images
} // namespace

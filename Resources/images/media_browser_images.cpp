// Build-time generator of the photo pages' pictures, drawn with Cairo:
//
//   zpchat_pictures media_browser_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "ic-zanwu", 120 x 120: the photo page's placeholder while a picture
//   downloads, a grey framed landscape on a dark disc (it shows on black);
// - "playback_close", 41 x 41: the album pager's close button, a white
//   cross on a half-dark disc.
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
namespace media_browser_images {

constexpr Size kPlaceholderSize{120, 120};
constexpr Size kCloseSize{41, 41};

void placeholder(Canvas& c) {
    const double w = kPlaceholderSize.width, h = kPlaceholderSize.height;
    c.fillEllipse(Rect(0, 0, w, h), Color::fromRgb(0x2A2C30));
    const Rect frame(w / 2 - 28, h / 2 - 20, 56, 40);
    const Color glyph = Color::fromRgb(0x8A8E96);
    c.strokeRoundedRect(frame, 4, glyph, 3);
    c.fillEllipse(Rect(frame.x() + 10, frame.y() + 8, 9, 9), glyph);
    c.beginPath();
    c.moveTo(Point{frame.x() + 5, frame.y() + frame.height() - 5});
    c.lineTo(Point{frame.x() + 20, frame.y() + 18});
    c.lineTo(Point{frame.x() + 30, frame.y() + 28});
    c.lineTo(Point{frame.x() + 39, frame.y() + 20});
    c.lineTo(Point{frame.x() + frame.width() - 5, frame.y() + frame.height() - 5});
    c.closePath();
    c.setFillColor(glyph);
    c.fillPath();
}

void closeCross(Canvas& c) {
    const double w = kCloseSize.width, h = kCloseSize.height;
    c.fillEllipse(Rect(4, 4, w - 8, h - 8), Color{0, 0, 0, 0.45});
    pictures::roundPen(c, Color::whiteColor(), 2.5);
    const double a = 14, b = w - 14;
    c.beginPath();
    c.moveTo(Point{a, a});
    c.lineTo(Point{b, h - a});
    c.moveTo(Point{b, a});
    c.lineTo(Point{a, h - a});
    c.strokePath();
}

const pictures::Registration mediaBrowserImagesGroup("media_browser_images", []() -> pictures::Table {
    return {{"ic-zanwu", placeholder, kPlaceholderSize}, {"playback_close", closeCross, kCloseSize}};
});

} // namespace media_browser_images
} // namespace

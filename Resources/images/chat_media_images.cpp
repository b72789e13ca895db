// Build-time generator of the media bubbles' pictures, drawn with Cairo:
//
//   zpchat_pictures chat_media_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "playvideo", 35 x 35: the video bubble's play button, a dark
//   see-through disc in a white ring with a white triangle pointing right.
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
namespace chat_media_images {

constexpr Size kChatMediaPlaySize{35, 35};

void chatMediaPlayButton(Canvas& c) {
    const double side = kChatMediaPlaySize.width;
    c.fillEllipse(Rect(0.5, 0.5, side - 1, side - 1), Color::whiteColor());
    c.fillEllipse(Rect(2.5, 2.5, side - 5, side - 5), Color::fromRgb(0x000000, 0.45));
    c.beginPath();
    c.moveTo(Point{side * 0.40, side * 0.28});
    c.lineTo(Point{side * 0.74, side * 0.50});
    c.lineTo(Point{side * 0.40, side * 0.72});
    c.closePath();
    c.setFillColor(Color::whiteColor());
    c.fillPath();
}

const pictures::Registration chatMediaImagesGroup("chat_media_images", []() -> pictures::Table {
    return {{"playvideo", chatMediaPlayButton, kChatMediaPlaySize}};
});

} // namespace chat_media_images
} // namespace

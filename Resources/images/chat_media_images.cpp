// Build-time generator of the media bubbles' pictures, drawn with Cairo:
//
//   zpchat_pictures chat_media_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "playvideo", 35 x 35: the video bubble's play button, a dark
//   see-through disc in a white ring with a white triangle pointing right;
// - "icon_collectionVideoPlay", 68 x 68: the same button, 30 across,
//   centred on a clear square over a video favourite's cover.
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

constexpr Size kChatMediaFavouritePlaySize{68, 68};
constexpr double kChatMediaFavouriteDisc = 30;

// The button `side` across with its top left corner at (x, y).
void chatMediaPlayDisc(Canvas& c, double x, double y, double side) {
    c.fillEllipse(Rect(x + 0.5, y + 0.5, side - 1, side - 1), Color::whiteColor());
    c.fillEllipse(Rect(x + 2.5, y + 2.5, side - 5, side - 5), Color::fromRgb(0x000000, 0.45));
    c.beginPath();
    c.moveTo(Point{x + side * 0.40, y + side * 0.28});
    c.lineTo(Point{x + side * 0.74, y + side * 0.50});
    c.lineTo(Point{x + side * 0.40, y + side * 0.72});
    c.closePath();
    c.setFillColor(Color::whiteColor());
    c.fillPath();
}

void chatMediaPlayButton(Canvas& c) { chatMediaPlayDisc(c, 0, 0, kChatMediaPlaySize.width); }

void chatMediaFavouritePlayButton(Canvas& c) {
    const double inset = (kChatMediaFavouritePlaySize.width - kChatMediaFavouriteDisc) / 2;
    chatMediaPlayDisc(c, inset, inset, kChatMediaFavouriteDisc);
}

const pictures::Registration chatMediaImagesGroup("chat_media_images", []() -> pictures::Table {
    return {{"playvideo", chatMediaPlayButton, kChatMediaPlaySize},
            {"icon_collectionVideoPlay", chatMediaFavouritePlayButton, kChatMediaFavouritePlaySize}};
});

} // namespace chat_media_images
} // namespace

// Build-time generator of the favourites list's pictures, drawn with Cairo:
//
//   zpchat_pictures favourites_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "icon_collectionVideoPlay", 68 x 68: the play button over a video
//   favourite's cover, a dark see-through disc in a white ring with a white
//   triangle pointing right, centred on a clear square.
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
namespace favourites_images {

constexpr Size kFavouritePlaySize{68, 68};
constexpr double kFavouritePlayDisc = 30;

void favouritePlayButton(Canvas& c) {
    const double x = (kFavouritePlaySize.width - kFavouritePlayDisc) / 2;
    const double y = (kFavouritePlaySize.height - kFavouritePlayDisc) / 2;
    c.fillEllipse(Rect(x, y, kFavouritePlayDisc, kFavouritePlayDisc), Color::whiteColor());
    c.fillEllipse(Rect(x + 2, y + 2, kFavouritePlayDisc - 4, kFavouritePlayDisc - 4), Color::fromRgb(0x000000, 0.45));
    c.beginPath();
    c.moveTo(Point{x + kFavouritePlayDisc * 0.40, y + kFavouritePlayDisc * 0.28});
    c.lineTo(Point{x + kFavouritePlayDisc * 0.74, y + kFavouritePlayDisc * 0.50});
    c.lineTo(Point{x + kFavouritePlayDisc * 0.40, y + kFavouritePlayDisc * 0.72});
    c.closePath();
    c.setFillColor(Color::whiteColor());
    c.fillPath();
}

const pictures::Registration favouritesImagesGroup("favourites_images", []() -> pictures::Table {
    return {{"icon_collectionVideoPlay", favouritePlayButton, kFavouritePlaySize}};
});

} // namespace favourites_images
} // namespace

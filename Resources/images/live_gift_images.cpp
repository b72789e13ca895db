// The gift chooser's wallet coin, drawn at build time: writes <name>@2x.png
// and <name>@3x.png of "icon_dimen", a 16 x 16 point gold coin with a
// darker rim and a light diamond in its middle, shown after balances and
// prices.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace live_gift_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;

const Color kCoinGold = Color::rgba(1.0, 0.78, 0.1);
const Color kCoinRim = Color::rgba(0.85, 0.55, 0.0);
const Color kCoinMark = Color::rgba(1.0, 0.95, 0.7);

void coin(Canvas& c) {
    c.beginPath();
    c.addEllipse(Rect(1, 1, 14, 14));
    c.setFillColor(kCoinGold);
    c.fillPath();
    c.beginPath();
    c.addEllipse(Rect(1.75, 1.75, 12.5, 12.5));
    c.setStrokeColor(kCoinRim);
    c.setLineWidth(1.5);
    c.strokePath();
    c.beginPath();
    c.moveTo(Point(8, 4.5));
    c.lineTo(Point(11, 8));
    c.lineTo(Point(8, 11.5));
    c.lineTo(Point(5, 8));
    c.closePath();
    c.setFillColor(kCoinMark);
    c.fillPath();
}

std::vector<pictures::Picture> liveGiftPictures() { return {{"icon_dimen", coin, {16, 16}}}; }

const pictures::Registration liveGiftImagesGroup("live_gift_images", [] { return liveGiftPictures(); });

} // namespace live_gift_images
} // namespace

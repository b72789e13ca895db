// Build-time generator of the mass-send receiver picker's pictures, drawn
// with Cairo:
//
//   zpchat_pictures chat_masspick_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the search field's magnifier
// "card_search" (a grey lens and handle, 14 x 14), shown centred in the
// field's 30-point left view.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <numbers>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace chat_masspick_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Size;

constexpr Size kMassPickSearchSize{14, 14};
const Color kMassPickSearchGrey = Color::fromRgb(0x999999);

void massPickSearchIcon(Canvas& c) {
    c.beginPath();
    c.arc(Point{6, 6}, 4.6, 0, 2 * std::numbers::pi);
    c.setStrokeColor(kMassPickSearchGrey);
    c.setLineWidth(1.5);
    c.strokePath();
    c.beginPath();
    c.moveTo(Point{9.4, 9.4});
    c.lineTo(Point{13, 13});
    c.setLineWidth(1.8);
    c.strokePath();
}

const pictures::Registration chatMasspickImagesGroup("chat_masspick_images", []() -> pictures::Table {
    return {{"card_search", massPickSearchIcon, kMassPickSearchSize}};
});

} // namespace chat_masspick_images
} // namespace

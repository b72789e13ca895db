// Build-time generator of the tab web page's refresh button, drawn with
// Cairo:
//
//   zpchat_pictures files_page_images <output folder>
//
// writes tabBar_refresh@2x.png and @3x.png: a dark circular arrow, open at
// the top right, its head pointing along the turn.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cmath>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace files_page_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Size;

constexpr double kPi = 3.14159265358979323846;

void refreshArrow(Canvas& c) {
    const Point centre{15, 15};
    const double radius = 8;
    const Color ink = Color::fromRgb(0x333333);
    c.beginPath();
    c.arc(centre, radius, -kPi / 3, 1.5 * kPi, true);
    c.setStrokeColor(ink);
    c.setLineWidth(2.2);
    c.strokePath();
    // The head at the arc's start, pointing on round the circle.
    const Point tip{centre.x + radius * std::cos(-kPi / 3), centre.y + radius * std::sin(-kPi / 3)};
    c.beginPath();
    c.moveTo({tip.x - 5, tip.y - 2.5});
    c.lineTo({tip.x + 1.5, tip.y + 0.5});
    c.lineTo({tip.x - 0.5, tip.y - 6});
    c.closePath();
    c.setFillColor(ink);
    c.fillPath();
}

std::vector<pictures::Picture> filesPagePictures() { return {{"tabBar_refresh", refreshArrow, Size{30, 30}}}; }

const pictures::Registration filesPageImagesGroup("files_page_images", [] { return filesPagePictures(); });

} // namespace files_page_images
} // namespace

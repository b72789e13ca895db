// Build-time generator of the drop-down option list's arrows, drawn with
// Cairo:
//
//   zpchat_pictures downlist_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the two 20 x 15 point arrows
// in the list box's dark grey: "downlistSelect_Black" points up at the
// control from above a list that opens below it (its base on the box's top
// edge), "ic_public_menu" points down at it from a list that opens above
// (its base 5 points from the top, inside the box's lower edge).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace downlist_images {

using platform::Canvas;
using platform::Color;
using platform::Point;

const Color kDownlistBoxColor = Color::rgba(57 / 255.0, 59 / 255.0, 63 / 255.0);

void downlistTriangle(Canvas& c, Point a, Point b, Point tip) {
    c.beginPath();
    c.moveTo(a);
    c.lineTo(b);
    c.lineTo(tip);
    c.closePath();
    c.setFillColor(kDownlistBoxColor);
    c.fillPath();
}

void downlistArrowUp(Canvas& c) { downlistTriangle(c, {0, 15}, {20, 15}, {10, 5}); }

void downlistArrowDown(Canvas& c) { downlistTriangle(c, {0, 5}, {20, 5}, {10, 15}); }

std::vector<pictures::Picture> downlistPictures() {
    return {
        {"downlistSelect_Black", downlistArrowUp, {20, 15}},
        {"ic_public_menu", downlistArrowDown, {20, 15}},
    };
}

const pictures::Registration downlistImagesGroup("downlist_images", [] { return downlistPictures(); });

} // namespace downlist_images
} // namespace

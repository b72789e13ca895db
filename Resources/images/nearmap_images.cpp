// Build-time generator of the nearby maps' pictures, drawn with Cairo:
//
//   zpchat_pictures nearmap_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the person's pin ("locationAcc2":
// a round frame for the avatar on a point, 50 x 60 points, the point's tip
// at the middle of the lower edge), the zoom buttons ("lose" a minus,
// "map_zoom_in" a plus, 30 points; "enlarge" is the chat bar's bubble). The
// locate button's "ic_greeting_checked" is the location screens' picture.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <utility>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace nearmap_images {

using platform::Canvas;
using platform::Color;
using platform::Rect;

const Color kNearmapAccent = Color::fromRgb(0x2A7FFF);
const Color kNearmapInk = Color::fromRgb(0x3A404C);

void nearmapPin(Canvas& c) {
    // The point under the frame, then the frame (the avatar goes at 5, 3, 40 x 40).
    c.beginPath();
    c.moveTo({25, 60});
    c.lineTo({13, 40});
    c.lineTo({37, 40});
    c.closePath();
    c.setFillColor(kNearmapAccent);
    c.fillPath();
    c.fillEllipse(Rect(1, 0, 48, 48), kNearmapAccent);
    c.fillEllipse(Rect(4, 2, 42, 42), Color::whiteColor());
}

void nearmapMinus(Canvas& c) { pictures::strokeLine(c, {9, 15}, {21, 15}, kNearmapInk, 2); }

void nearmapPlus(Canvas& c) {
    pictures::strokeLine(c, {9, 15}, {21, 15}, kNearmapInk, 2);
    pictures::strokeLine(c, {15, 9}, {15, 21}, kNearmapInk, 2);
}

std::vector<pictures::Picture> nearmapPictures() {
    return {{"locationAcc2", nearmapPin, {50, 60}},
            {"lose", nearmapMinus, {30, 30}},
            {"map_zoom_in", nearmapPlus, {30, 30}}};
}

const pictures::Registration nearmapImagesGroup("nearmap_images", [] { return nearmapPictures(); });

} // namespace nearmap_images
} // namespace

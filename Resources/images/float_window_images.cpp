// Build-time generator of the floating web window's pictures, drawn with
// Cairo:
//
//   zpchat_pictures float_window_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the handle's close icon shown
// while the floating page is open: a white cross on a dark round disc.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace float_window_images {

using platform::Canvas;
using platform::Color;

// A 44-point disc, half-transparent black, with a white cross in it.
void floatWindowCloseIcon(Canvas& c) {
    c.fillEllipse({1, 1, 42, 42}, Color::rgba(0, 0, 0, 0.6));
    c.beginPath();
    c.moveTo({15, 15});
    c.lineTo({29, 29});
    c.moveTo({29, 15});
    c.lineTo({15, 29});
    c.setStrokeColor(Color::whiteColor());
    c.setLineWidth(3);
    c.strokePath();
}

std::vector<pictures::Picture> floatWindowPictures() {
    return {
        {"closefloatWindow", floatWindowCloseIcon, {44, 44}},
    };
}

const pictures::Registration floatWindowImagesGroup("float_window_images", [] { return floatWindowPictures(); });

} // namespace float_window_images
} // namespace

// Build-time generator of the progress dialog's pictures, drawn with Cairo:
//
//   zpchat_pictures hud_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the white check mark the
// progress dialog shows on its dark panel when a task has completed.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace hud_images {

using platform::Canvas;
using platform::Color;

// A bold white tick on a clear 37-point square.
void hudCheckmark(Canvas& c) {
    c.beginPath();
    c.moveTo({7, 19.5});
    c.lineTo({15, 27.5});
    c.lineTo({30.5, 10});
    c.setStrokeColor(Color::whiteColor());
    c.setLineWidth(4.5);
    c.strokePath();
}

std::vector<pictures::Picture> hudPictures() {
    return {
        {"37x-Checkmark", hudCheckmark, {37, 37}},
    };
}

const pictures::Registration hudImagesGroup("hud_images", [] { return hudPictures(); });

} // namespace hud_images
} // namespace

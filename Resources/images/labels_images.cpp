// Build-time generator of the friend labels' pictures, drawn with Cairo:
//
//   zpchat_pictures labels_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the add picture of the label
// list's and the label form's card buttons ("QV_label_add": a plus in a
// ring in the buttons' title colour, 18 points).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace labels_images {

using platform::Canvas;
using platform::Color;
using platform::Rect;

void labelsAdd(Canvas& c) {
    const Color ink = Color::fromRgb(0x8F9CBB);
    c.beginPath();
    c.addEllipse(Rect(1.5, 1.5, 15, 15));
    c.setStrokeColor(ink);
    c.setLineWidth(1.5);
    c.strokePath();
    c.beginPath();
    c.moveTo({9, 5.5});
    c.lineTo({9, 12.5});
    c.moveTo({5.5, 9});
    c.lineTo({12.5, 9});
    c.setStrokeColor(ink);
    c.setLineWidth(1.5);
    c.strokePath();
}

std::vector<pictures::Picture> labelsPictures() { return {{"QV_label_add", labelsAdd, {18, 18}}}; }

const pictures::Registration labelsImagesGroup("labels_images", [] { return labelsPictures(); });

} // namespace labels_images
} // namespace

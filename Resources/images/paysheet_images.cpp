// Build-time generator of the wallet's order sheet's pictures, drawn with
// Cairo:
//
//   zpchat_pictures paysheet_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - the order sheet's close button ("pay_cha": a grey cross, 20 x 20).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace paysheet_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Size;

constexpr Size kPaySheetCloseSize{20, 20};

void paySheetClose(Canvas& c) {
    c.setStrokeColor(Color::fromRgb(0x999999));
    c.setLineWidth(1.6);
    c.beginPath();
    c.moveTo(Point{4, 4});
    c.lineTo(Point{16, 16});
    c.moveTo(Point{16, 4});
    c.lineTo(Point{4, 16});
    c.strokePath();
}

std::vector<pictures::Picture> paySheetPictures() {
    return {
        {"pay_cha", paySheetClose, kPaySheetCloseSize},
    };
}

const pictures::Registration paysheetImagesGroup("paysheet_images", [] { return paySheetPictures(); });

} // namespace paysheet_images
} // namespace

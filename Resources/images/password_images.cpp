// Build-time generator of the password screens' pictures, drawn with Cairo:
//
//   zpchat_pictures password_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - the security-question menu's arrow ("newicon_arrowup": a grey-blue
//   chevron pointing up, 12 x 7).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace password_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Size;

constexpr Size kPasswordArrowSize{12, 7};
const Color kPasswordArrowColor = Color::fromRgb(0x8F9CBB);

void passwordMenuArrow(Canvas& c) {
    c.beginPath();
    c.moveTo(Point{1, kPasswordArrowSize.height - 1});
    c.lineTo(Point{kPasswordArrowSize.width / 2, 1});
    c.lineTo(Point{kPasswordArrowSize.width - 1, kPasswordArrowSize.height - 1});
    c.setStrokeColor(kPasswordArrowColor);
    c.setLineWidth(1.6);
    c.strokePath();
}

std::vector<pictures::Picture> passwordPictures() {
    return {
        {"newicon_arrowup", passwordMenuArrow, kPasswordArrowSize},
    };
}

const pictures::Registration passwordImagesGroup("password_images", [] { return passwordPictures(); });

} // namespace password_images
} // namespace

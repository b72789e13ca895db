// Build-time generator of the avatar chooser's selection mark, drawn with
// Cairo:
//
//   zpchat_pictures settings_d_images <output folder>
//
// writes "head_check"@2x.png and @3x.png: a white tick in a white ring on
// a clear ground, 25 x 25 points, laid over the marked grid picture.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace settings_d_images {

using platform::Canvas;
using platform::Color;
using platform::Rect;

void settingsHeadCheck(Canvas& c) {
    c.beginPath();
    c.addEllipse(Rect(1.5, 1.5, 22, 22));
    c.setStrokeColor(Color::whiteColor());
    c.setLineWidth(2);
    c.strokePath();
    pictures::strokePolyline(c, {{7.5, 13}, {11, 16.5}, {17.5, 9}}, Color::whiteColor(), 2.5);
}

const pictures::Registration settingsDImagesGroup("settings_d_images", [] {
    return std::vector<pictures::Picture>{{"head_check", settingsHeadCheck, {25, 25}}};
});

} // namespace settings_d_images
} // namespace

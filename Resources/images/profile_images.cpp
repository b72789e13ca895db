// Build-time generator of the profile pages' sex icons, drawn with Cairo:
//
//   zpchat_pictures profile_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png of "basic_male" (a blue disc with
// the male sign in white) and "basic_famale" (a pink disc with the female
// sign), 14 x 14 each.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace profile_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;

void profileStroke(Canvas& c, const std::vector<Point>& points) {
    c.beginPath();
    c.moveTo(points[0]);
    for (size_t i = 1; i < points.size(); ++i) c.lineTo(points[i]);
    c.setStrokeColor(Color::whiteColor());
    c.setLineWidth(1.2);
    c.strokePath();
}

void profileRing(Canvas& c, Point centre, double radius) {
    c.beginPath();
    c.addEllipse(Rect(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius));
    c.setStrokeColor(Color::whiteColor());
    c.setLineWidth(1.2);
    c.strokePath();
}

void profileMale(Canvas& c) {
    c.fillEllipse(Rect(0, 0, 14, 14), Color::fromRgb(0x4A90E2));
    profileRing(c, {6, 8}, 2.6);
    profileStroke(c, {{7.9, 6.1}, {10.5, 3.5}});
    profileStroke(c, {{8, 3.5}, {10.5, 3.5}, {10.5, 6}});
}

void profileFemale(Canvas& c) {
    c.fillEllipse(Rect(0, 0, 14, 14), Color::fromRgb(0xF06C9B));
    profileRing(c, {7, 5.5}, 2.6);
    profileStroke(c, {{7, 8.1}, {7, 11.5}});
    profileStroke(c, {{5.3, 10}, {8.7, 10}});
}

std::vector<pictures::Picture> profilePictureTable() {
    return {
        {"basic_male", [](Canvas& c) { profileMale(c); }, {14, 14}},
        {"basic_famale", [](Canvas& c) { profileFemale(c); }, {14, 14}},
    };
}

const pictures::Registration profileImagesGroup("profile_images", [] { return profilePictureTable(); });

} // namespace profile_images
} // namespace

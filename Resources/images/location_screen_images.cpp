// Build-time generator of the location screens' pictures, drawn with Cairo:
//
//   zpchat_pictures location_screen_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the map's centre pin and place
// marker ("position", a red drop 30 x 50 whose tip is at the bottom
// middle), the locate button ("ic_greeting_checked", a blue target in a
// white disc), the place row's grey marker ("location_gray") and check
// mark ("ic_has_input"), the show mode's round back button ("map_back")
// and its navigation button ("adress_navigation", a white arrow on blue).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace location_screen_images {

using platform::Canvas;
using platform::Color;
using platform::Rect;

// A map pin filling `box`: a round head over a point at the bottom middle.
void locationDrop(Canvas& c, const Rect& box, Color fill) {
    const double w = box.width();
    const double r = w / 2;
    const double cx = box.x() + r;
    const double cy = box.y() + r;
    c.beginPath();
    c.moveTo({box.x(), cy});
    c.arc({cx, cy}, r, 3.14159265358979, 0, true);
    c.lineTo({cx, box.y() + box.height()});
    c.closePath();
    c.setFillColor(fill);
    c.fillPath();
}

void locationPosition(Canvas& c) {
    locationDrop(c, Rect(3, 2, 24, 47), Color::fromRgb(0xE8453C));
    c.fillEllipse(Rect(10, 9, 10, 10), Color::whiteColor());
}

void locationGray(Canvas& c) {
    locationDrop(c, Rect(1.5, 0.5, 12, 17), Color::fromRgb(0xA0A0A0));
    c.fillEllipse(Rect(5, 4, 5, 5), Color::whiteColor());
}

void locationLocate(Canvas& c) {
    c.fillEllipse(Rect(1, 1, 28, 28), Color::whiteColor());
    const Color blue = Color::fromRgb(0x2F7CF6);
    c.beginPath();
    c.addEllipse(Rect(7, 7, 16, 16));
    pictures::roundPen(c, blue, 2);
    c.strokePath();
    pictures::strokeLine(c, {15, 3}, {15, 8}, blue, 2);
    pictures::strokeLine(c, {15, 22}, {15, 27}, blue, 2);
    pictures::strokeLine(c, {3, 15}, {8, 15}, blue, 2);
    pictures::strokeLine(c, {22, 15}, {27, 15}, blue, 2);
    c.fillEllipse(Rect(12, 12, 6, 6), blue);
}

void locationChecked(Canvas& c) {
    pictures::strokePolyline(c, {{8, 15.5}, {13, 20.5}, {22.5, 10}}, Color::fromRgb(0x1AAD19), 2.5);
}

void locationBack(Canvas& c) {
    c.fillEllipse(Rect(0.5, 0.5, 30, 30), Color::fromRgb(0x000000, 0.45));
    pictures::strokePolyline(c, {{18, 9}, {11.5, 15.5}, {18, 22}}, Color::whiteColor(), 2.5);
}

void locationNavigation(Canvas& c) {
    c.fillEllipse(Rect(6, 6, 48, 48), Color::fromRgb(0x2F7CF6));
    c.beginPath();
    c.moveTo({41, 19});
    c.lineTo({20, 29});
    c.lineTo({29, 31});
    c.lineTo({31, 40});
    c.closePath();
    c.setFillColor(Color::whiteColor());
    c.fillPath();
}

std::vector<pictures::Picture> locationScreenPictures() {
    return {{"position", locationPosition, {30, 50}},
            {"location_gray", locationGray, {15, 18}},
            {"ic_greeting_checked", locationLocate, {30, 30}},
            {"ic_has_input", locationChecked, {30, 30}},
            {"map_back", locationBack, {31, 31}},
            {"adress_navigation", locationNavigation, {60, 60}}};
}

const pictures::Registration locationScreenImagesGroup("location_screen_images",
                                                       [] { return locationScreenPictures(); });

} // namespace location_screen_images
} // namespace

// Build-time generator of the device lock's pictures, drawn with Cairo:
//
//   zpchat_pictures devicelock_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - the lock screen's code dots, 12 x 12: "drop" (an empty place: a white
//   disc) and "drop_selected" (a typed digit: a dark grey disc, inset so
//   that the dot's light grey background rings it);
// - the settings rows' arrow "set_list_next", 20 x 20: a grey chevron
//   pointing right, centred.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

// Named as well: the pictures program compiles the generators together.
namespace {
namespace devicelock_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

constexpr Size kDropSize{12, 12};
constexpr Size kArrowSize{20, 20};

const Color kWhite = Color::fromRgb(0xFFFFFF);
const Color kDotGrey = Color::fromRgb(0x4A4A4A);
const Color kArrowGrey = Color::fromRgb(0xB5B5B5);

void drop(Canvas& c) {
    c.beginPath();
    c.addEllipse(Rect(0, 0, kDropSize.width, kDropSize.height));
    c.setFillColor(kWhite);
    c.fillPath();
}

void dropSelected(Canvas& c) {
    c.beginPath();
    c.addEllipse(Rect(2, 2, kDropSize.width - 4, kDropSize.height - 4));
    c.setFillColor(kDotGrey);
    c.fillPath();
}

void nextArrow(Canvas& c) {
    c.beginPath();
    c.moveTo(Point{7.5, 4});
    c.lineTo(Point{13.5, 10});
    c.lineTo(Point{7.5, 16});
    c.setStrokeColor(kArrowGrey);
    c.setLineWidth(2);
    c.strokePath();
}

const pictures::Registration devicelockImagesGroup("devicelock_images", []() -> pictures::Table {
    return {{"drop", drop, kDropSize},
            {"drop_selected", dropSelected, kDropSize},
            {"set_list_next", nextArrow, kArrowSize}};
});

} // namespace devicelock_images
} // namespace

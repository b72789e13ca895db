// Build-time generator of the header bars' pictures, drawn with Cairo:
//
//   zpchat_pictures bar_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - the filter bar's filter button ("ic_filter_display": a grey funnel);
// - the letter index bar's search icon ("SearchIcon": a grey magnifier,
//   shown aspect-fit in 10 x 10 points) and its bubble ("enlarge": a dark
//   rounded balloon pointing right, 50 x 40, the letter drawn on its body);
// - the top menu's extra button ("menu_normal", "menu_press": a small
//   round arrow-down badge) and its item backgrounds ("menu_bg" white,
//   "menu_bg_press" light grey, "menu_bg_bingo" white with a red bar along
//   the bottom; each with a hairline along the bottom, stretched with
//   10-point caps, so they are 30 x 30).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <numbers>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace bar_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

constexpr Size kFilterSize{20, 20};
constexpr Size kSearchSize{14, 14};
constexpr Size kEnlargeSize{50, 40};
constexpr Size kMoreSize{10, 10};
constexpr Size kMenuBgSize{30, 30};

const Color kIconGrey = Color::fromRgb(0x8C9AB8);
const Color kBubbleColor = Color::fromRgb(0x4A4F5A);
const Color kMenuRed = Color::fromRgb(0xEF3C34);
const Color kHairline = Color::fromRgb(0xE3E9F3);

void filterFunnel(Canvas& c) {
    c.beginPath();
    c.moveTo(Point{3, 4});
    c.lineTo(Point{17, 4});
    c.lineTo(Point{11.5, 10.5});
    c.lineTo(Point{11.5, 16.5});
    c.lineTo(Point{8.5, 15});
    c.lineTo(Point{8.5, 10.5});
    c.closePath();
    c.setStrokeColor(kIconGrey);
    c.setLineWidth(1.5);
    c.strokePath();
}

void searchMagnifier(Canvas& c) {
    c.beginPath();
    c.arc(Point{6, 6}, 4.2, 0, 2 * std::numbers::pi);
    c.setStrokeColor(kIconGrey);
    c.setLineWidth(1.6);
    c.strokePath();
    c.beginPath();
    c.moveTo(Point{9.2, 9.2});
    c.lineTo(Point{13, 13});
    c.strokePath();
}

// A round body (the left 40 points, where the letter sits) with a tip
// reaching the right edge at mid-height.
void enlargeBalloon(Canvas& c) {
    const double h = kEnlargeSize.height;
    c.fillRoundedRect(Rect(0, 0, 40, h), 8, kBubbleColor);
    c.beginPath();
    c.moveTo(Point{38, h / 2 - 8});
    c.lineTo(Point{kEnlargeSize.width, h / 2});
    c.lineTo(Point{38, h / 2 + 8});
    c.closePath();
    c.setFillColor(kBubbleColor);
    c.fillPath();
}

void moreBadge(Canvas& c, Color fill) {
    c.fillEllipse(Rect(0, 0, kMoreSize.width, kMoreSize.height), fill);
    c.beginPath();
    c.moveTo(Point{2.8, 3.8});
    c.lineTo(Point{7.2, 3.8});
    c.lineTo(Point{5, 6.6});
    c.closePath();
    c.setFillColor(Color::whiteColor());
    c.fillPath();
}

void menuBackground(Canvas& c, Color fill, bool bar) {
    const double w = kMenuBgSize.width;
    const double h = kMenuBgSize.height;
    c.fillRect(Rect(0, 0, w, h), fill);
    c.fillRect(Rect(0, h - 0.5, w, 0.5), kHairline);
    if (bar) c.fillRect(Rect(0, h - 2, w, 2), kMenuRed);
}

std::vector<pictures::Picture> barPictures() {
    return {
        {"ic_filter_display", filterFunnel, kFilterSize},
        {"SearchIcon", searchMagnifier, kSearchSize},
        {"enlarge", enlargeBalloon, kEnlargeSize},
        {"menu_normal", [](Canvas& c) { moreBadge(c, kIconGrey); }, kMoreSize},
        {"menu_press", [](Canvas& c) { moreBadge(c, Color::fromRgb(0x5C6B8A)); }, kMoreSize},
        {"menu_bg", [](Canvas& c) { menuBackground(c, Color::whiteColor(), false); }, kMenuBgSize},
        {"menu_bg_press", [](Canvas& c) { menuBackground(c, Color::fromRgb(0xF0F2F5), false); }, kMenuBgSize},
        {"menu_bg_bingo", [](Canvas& c) { menuBackground(c, Color::whiteColor(), true); }, kMenuBgSize},
    };
}

const pictures::Registration barImagesGroup("bar_images", [] { return barPictures(); });

} // namespace bar_images
} // namespace

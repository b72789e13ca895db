// Build-time generator of the company list's and the name input's
// pictures, drawn with Cairo:
//
//   zpchat_pictures org_company_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "comlogo", 46 x 46: a company's card logo, a blue rounded square with
//   a white building of three floors;
// - "organztree", 256 x 280: the empty list's picture, a light organisation
//   chart (one box over three, joined by lines);
// - "search", 25 x 25: the search button, a white magnifier.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

// Named as well: the pictures program compiles the generators together.
namespace {
namespace org_company_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

constexpr Size kLogoSize{46, 46};
constexpr Size kTreeSize{256, 280};
constexpr Size kSearchSize{25, 25};

const Color kBlue = Color::fromRgb(0x4A7BF7);
const Color kWhite = Color::fromRgb(0xFFFFFF);
const Color kPale = Color::fromRgb(0xC9D6F5);
const Color kLine = Color::fromRgb(0x8F9CBB);

void logo(Canvas& c) {
    c.beginPath();
    c.addRoundedRect(Rect(0, 0, kLogoSize.width, kLogoSize.height), 10);
    c.setFillColor(kBlue);
    c.fillPath();
    c.fillRect(Rect(14, 11, 18, 25), kWhite);
    for (int floor = 0; floor < 3; ++floor) {
        for (int window = 0; window < 2; ++window)
            c.fillRect(Rect(17 + window * 7, 14 + floor * 7, 5, 4), kBlue);
    }
}

void tree(Canvas& c) {
    const auto box = [&](double x, double y) {
        c.beginPath();
        c.addRoundedRect(Rect(x, y, 64, 40), 8);
        c.setFillColor(kPale);
        c.fillPath();
    };
    box(96, 40);
    c.beginPath();
    c.moveTo(Point{128, 80});
    c.lineTo(Point{128, 130});
    c.moveTo(Point{40, 130});
    c.lineTo(Point{216, 130});
    for (double x : {40.0, 128.0, 216.0}) {
        c.moveTo(Point{x, 130});
        c.lineTo(Point{x, 170});
    }
    c.setStrokeColor(kLine);
    c.setLineWidth(3);
    c.strokePath();
    box(8, 170);
    box(96, 170);
    box(184, 170);
}

void magnifier(Canvas& c) {
    c.beginPath();
    c.addEllipse(Rect(4, 4, 13, 13));
    c.moveTo(Point{15, 15});
    c.lineTo(Point{21, 21});
    c.setStrokeColor(kWhite);
    c.setLineWidth(2.5);
    c.strokePath();
}

const pictures::Registration orgCompanyImagesGroup("org_company_images", []() -> pictures::Table {
    return {{"comlogo", logo, kLogoSize}, {"organztree", tree, kTreeSize}, {"search", magnifier, kSearchSize}};
});

} // namespace org_company_images
} // namespace

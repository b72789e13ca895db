// Build-time generator of the group information page's pictures, drawn
// with Cairo:
//
//   zpchat_pictures groups_info_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - the grid's add tile "QV_icon_group_add" and remove tile
//   "QV_icon_reduce", 37 x 37: a light grey ring with a grey plus or minus;
// - the QR row's picture "qrcodeImage", 30 x 30: three finder squares and
//   a few modules in dark grey.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

// Named as well: the pictures program compiles the generators together.
namespace {
namespace groups_info_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

constexpr Size kTileSize{37, 37};
constexpr Size kQrSize{30, 30};

const Color kRingGrey = Color::fromRgb(0xC8C8C8);
const Color kSignGrey = Color::fromRgb(0x9A9A9A);
const Color kQrInk = Color::fromRgb(0x555555);

void ring(Canvas& c) {
    c.beginPath();
    c.addEllipse(Rect(1, 1, 35, 35));
    c.setStrokeColor(kRingGrey);
    c.setLineWidth(1.5);
    c.strokePath();
}

void stroke(Canvas& c, Point from, Point to) {
    c.beginPath();
    c.moveTo(from);
    c.lineTo(to);
    c.setStrokeColor(kSignGrey);
    c.setLineWidth(2);
    c.strokePath();
}

void addTile(Canvas& c) {
    ring(c);
    stroke(c, {11, 18.5}, {26, 18.5});
    stroke(c, {18.5, 11}, {18.5, 26});
}

void removeTile(Canvas& c) {
    ring(c);
    stroke(c, {11, 18.5}, {26, 18.5});
}

void finder(Canvas& c, double x, double y) {
    c.beginPath();
    c.addRect(Rect(x + 1, y + 1, 8, 8));
    c.setStrokeColor(kQrInk);
    c.setLineWidth(2);
    c.strokePath();
    c.fillRect(Rect(x + 3.5, y + 3.5, 3, 3), kQrInk);
}

void qrCode(Canvas& c) {
    finder(c, 1, 1);
    finder(c, 19, 1);
    finder(c, 1, 19);
    for (const Rect& module : {Rect(20, 20, 3, 3), Rect(25, 20, 3, 3), Rect(20, 25, 3, 3), Rect(25, 26, 3, 3),
                               Rect(13, 2, 3, 3), Rect(13, 13, 3, 3), Rect(2, 13, 3, 3), Rect(13, 24, 3, 3)})
        c.fillRect(module, kQrInk);
}

const pictures::Registration groupsInfoImagesGroup("groups_info_images", []() -> pictures::Table {
    return {{"QV_icon_group_add", addTile, kTileSize},
            {"QV_icon_reduce", removeTile, kTileSize},
            {"qrcodeImage", qrCode, kQrSize}};
});

} // namespace groups_info_images
} // namespace

// Build-time generator of the coin order screens' pictures, drawn with
// Cairo:
//
//   zpchat_pictures coin_order_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "NV_MyWallet_Copy", 20 x 20: a grey-blue sheet with two text lines over a
//   pale one (the copy buttons of the order cards and the order detail);
// - "NV_MyWallet_Contact", 20 x 20: a blue handset (the detail's contact
//   button);
// - "NV_MyWallet_QRCode", 20 x 20: a blue QR mark, three finder squares
//   and a few modules (the detail's receiving-code button).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <vector>

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

// Named as well: the pictures program compiles the generators together.
namespace {
namespace coin_order_images {

const Color kCoinOrderGreyBlue = Color::rgba(130 / 255.0, 146 / 255.0, 179 / 255.0);
const Color kCoinOrderBlue = Color::rgba(0, 126 / 255.0, 1);

void coinOrderCopy(Canvas& c) {
    // The sheet behind, filled pale; the front one outlined with two lines
    // of text.
    c.fillRect(Rect(3, 2.5, 10, 11.5), kCoinOrderGreyBlue.withAlpha(0.35));
    c.fillRect(Rect(7, 6.5, 10, 11.5), Color::whiteColor());
    pictures::roundPen(c, kCoinOrderGreyBlue, 1.5);
    c.beginPath();
    c.addRoundedRect(Rect(7, 6.5, 10, 11.5), 1.5);
    c.moveTo(Point{9.5, 10.5});
    c.lineTo(Point{14.5, 10.5});
    c.moveTo(Point{9.5, 14});
    c.lineTo(Point{13, 14});
    c.strokePath();
}

void coinOrderContact(Canvas& c) {
    pictures::roundPen(c, kCoinOrderBlue, 3);
    c.beginPath();
    c.moveTo(Point{5, 3.5});
    c.lineTo(Point{3.5, 6});
    c.lineTo(Point{4.5, 10});
    c.lineTo(Point{9.5, 15.5});
    c.lineTo(Point{14, 16.5});
    c.lineTo(Point{16.5, 15});
    c.strokePath();
    c.fillEllipse(Rect(3, 2, 5, 5), kCoinOrderBlue);
    c.fillEllipse(Rect(13, 12, 5, 5), kCoinOrderBlue);
}

void coinOrderFinder(Canvas& c, double x, double y) {
    c.fillRect(Rect(x, y, 7, 7), kCoinOrderBlue);
    c.fillRect(Rect(x + 1, y + 1, 5, 5), Color::whiteColor());
    c.fillRect(Rect(x + 2, y + 2, 3, 3), kCoinOrderBlue);
}

void coinOrderQr(Canvas& c) {
    coinOrderFinder(c, 1, 1);
    coinOrderFinder(c, 12, 1);
    coinOrderFinder(c, 1, 12);
    for (const auto& module : std::vector<Point>{{12, 12}, {15, 12}, {14, 14}, {12, 16}, {17, 15}, {15, 17}, {9, 3},
                                                 {9, 9}, {3, 9}})
        c.fillRect(Rect(module.x, module.y, 2, 2), kCoinOrderBlue);
}

const pictures::Registration coinOrderImagesGroup("coin_order_images", []() -> pictures::Table {
    const std::vector<pictures::Picture> table = {
        {"NV_MyWallet_Copy", coinOrderCopy, Size{20, 20}},
        {"NV_MyWallet_Contact", coinOrderContact, Size{20, 20}},
        {"NV_MyWallet_QRCode", coinOrderQr, Size{20, 20}},
    };
    return table;
});

} // namespace coin_order_images
} // namespace

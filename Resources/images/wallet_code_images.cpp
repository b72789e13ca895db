// Build-time generator of the receiving and payment codes' pictures, drawn
// with Cairo:
//
//   zpchat_pictures wallet_code_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "QV_Scan_Icon", 24 x 24: the four corners of a frame with a line across
//   its middle, in the page red (the receiving code's scan row);
// - "pay_wallet_white", 24 x 24: a white wallet with its clasp (the payment
//   code's row);
// - "pay_arrow_white", 20 x 20: a white chevron pointing right.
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
namespace wallet_code_images {

constexpr Size kWalletCodeIconSize{24, 24};
constexpr Size kWalletCodeArrowSize{20, 20};

const Color kWalletCodeRed = Color::rgba(239 / 255.0, 60 / 255.0, 52 / 255.0);

void walletCodeScan(Canvas& c) {
    pictures::roundPen(c, kWalletCodeRed, 2);
    c.beginPath();
    // Top left, top right, bottom right, bottom left corners.
    c.moveTo(Point{3, 8});
    c.lineTo(Point{3, 3});
    c.lineTo(Point{8, 3});
    c.moveTo(Point{16, 3});
    c.lineTo(Point{21, 3});
    c.lineTo(Point{21, 8});
    c.moveTo(Point{21, 16});
    c.lineTo(Point{21, 21});
    c.lineTo(Point{16, 21});
    c.moveTo(Point{8, 21});
    c.lineTo(Point{3, 21});
    c.lineTo(Point{3, 16});
    c.moveTo(Point{6, 12});
    c.lineTo(Point{18, 12});
    c.strokePath();
}

void walletCodeWallet(Canvas& c) {
    pictures::roundPen(c, Color::whiteColor(), 2);
    c.beginPath();
    c.addRoundedRect(Rect(3, 6, 18, 14), 2.5);
    c.strokePath();
    c.beginPath();
    c.moveTo(Point{5, 6});
    c.lineTo(Point{16, 3});
    c.lineTo(Point{17, 6});
    c.strokePath();
    c.fillRoundedRect(Rect(14, 11, 7, 4), 1.5, Color::whiteColor());
}

void walletCodeArrow(Canvas& c) {
    pictures::roundPen(c, Color::whiteColor(), 2);
    c.beginPath();
    c.moveTo(Point{7, 4});
    c.lineTo(Point{13, 10});
    c.lineTo(Point{7, 16});
    c.strokePath();
}

const pictures::Registration walletCodeImagesGroup("wallet_code_images", []() -> pictures::Table {
    const std::vector<pictures::Picture> table = {
        {"QV_Scan_Icon", walletCodeScan, kWalletCodeIconSize},
        {"pay_wallet_white", walletCodeWallet, kWalletCodeIconSize},
        {"pay_arrow_white", walletCodeArrow, kWalletCodeArrowSize},
    };
    return table;
});

} // namespace wallet_code_images
} // namespace

// Build-time generator of the transfer detail's pictures, drawn with Cairo:
//
//   zpchat_pictures wallet_transfer_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "ic_ts_status1", 40 x 40: a green disc with a white tick (received);
// - "ic_ts_status2", 40 x 40: an amber disc with a white clock face
//   (waiting for the payee);
// - "ic_ts_status3", 40 x 40: a grey disc with a white arrow turning back
//   (returned);
// - "transfer_cha", 31 x 31: a dark grey cross (the detail's close button).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cmath>
#include <vector>

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

// Named as well: the pictures program compiles the generators together.
namespace {
namespace wallet_transfer_images {

constexpr Size kWalletTransferIconSize{40, 40};
constexpr Size kWalletTransferCloseSize{31, 31};

const Color kWalletTransferGreen = Color::fromRgb(0x1AAD19);
const Color kWalletTransferAmber = Color::fromRgb(0xF5A623);
const Color kWalletTransferGrey = Color::fromRgb(0x9B9B9B);
const Color kWalletTransferCross = Color::fromRgb(0x555555);

void walletTransferDisc(Canvas& c, Color color) {
    c.fillEllipse(Rect(0, 0, 40, 40), color);
    c.setStrokeColor(Color::whiteColor());
    c.setLineWidth(3);
    c.setLineCap(platform::LineCap::Round);
    c.setLineJoin(platform::LineJoin::Round);
}

void walletTransferReceived(Canvas& c) {
    walletTransferDisc(c, kWalletTransferGreen);
    c.beginPath();
    c.moveTo(Point{11, 21});
    c.lineTo(Point{17.5, 27});
    c.lineTo(Point{29, 14});
    c.strokePath();
}

void walletTransferWaiting(Canvas& c) {
    walletTransferDisc(c, kWalletTransferAmber);
    c.setLineWidth(2.5);
    c.beginPath();
    c.addEllipse(Rect(9, 9, 22, 22));
    c.strokePath();
    c.beginPath();
    c.moveTo(Point{20, 13.5});
    c.lineTo(Point{20, 20});
    c.lineTo(Point{25, 23});
    c.strokePath();
}

void walletTransferReturned(Canvas& c) {
    walletTransferDisc(c, kWalletTransferGrey);
    // Three quarters of a circle, its open end an arrow head pointing back.
    c.beginPath();
    c.arc(Point{20, 21}, 9, -M_PI / 2, M_PI, true);
    c.strokePath();
    c.beginPath();
    c.moveTo(Point{16, 8});
    c.lineTo(Point{20.5, 12});
    c.lineTo(Point{16, 16});
    c.strokePath();
}

void walletTransferClose(Canvas& c) {
    c.setStrokeColor(kWalletTransferCross);
    c.setLineWidth(2);
    c.setLineCap(platform::LineCap::Round);
    c.beginPath();
    c.moveTo(Point{8, 8});
    c.lineTo(Point{23, 23});
    c.moveTo(Point{23, 8});
    c.lineTo(Point{8, 23});
    c.strokePath();
}

const pictures::Registration walletTransferImagesGroup("wallet_transfer_images", []() -> pictures::Table {
    const std::vector<pictures::Picture> table = {
        {"ic_ts_status1", walletTransferReceived, kWalletTransferIconSize},
        {"ic_ts_status2", walletTransferWaiting, kWalletTransferIconSize},
        {"ic_ts_status3", walletTransferReturned, kWalletTransferIconSize},
        {"transfer_cha", walletTransferClose, kWalletTransferCloseSize},
    };
    return table;
});

} // namespace wallet_transfer_images
} // namespace

// Build-time generator of the payment channels' icons, drawn with Cairo:
//
//   zpchat_pictures wallet_withdraw_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the channel rows of the
// recharge and withdrawal screens, 30 x 30 each:
// - "QV_ALiPay": a blue rounded square with a white ring open at its lower
//   right and a bar across it, Alipay's mark as a line drawing;
// - "QV_WeiXinPay": a green rounded square with two white speech bubbles;
// - "QV_BankIcon": a red rounded square with a white bank building (a roof,
//   three columns and a step);
// - "QV_H5Recharge_QVIcon": a violet rounded square with a white globe, the
//   web page channel.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

// Named as well: the pictures program compiles the generators together.
namespace {
namespace wallet_withdraw_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

constexpr Size kWithdrawIconSize{30, 30};
constexpr double kWithdrawIconRadius = 7;

const Color kWithdrawAlipayBlue = Color::fromRgb(0x1677FF);
const Color kWithdrawWeChatGreen = Color::fromRgb(0x2DC100);
const Color kWithdrawBankRed = Color::fromRgb(0xC8372D);
const Color kWithdrawWebViolet = Color::fromRgb(0x6A5ACD);
const Color kWithdrawWhite = Color::fromRgb(0xFFFFFF);

void alipayIcon(Canvas& c) {
    c.fillRoundedRect(Rect(0, 0, kWithdrawIconSize.width, kWithdrawIconSize.height), kWithdrawIconRadius,
                      kWithdrawAlipayBlue);
    pictures::roundPen(c, kWithdrawWhite, 2.2);
    // The bar across, and the stroke down the middle.
    c.beginPath();
    c.moveTo(Point{8, 10});
    c.lineTo(Point{22, 10});
    c.moveTo(Point{15, 6.5});
    c.lineTo(Point{15, 15});
    c.strokePath();
    // The swoosh: from the upper right down to the lower left and out to
    // the lower right.
    c.beginPath();
    c.moveTo(Point{20, 13});
    c.curveTo(Point{18, 20}, Point{11, 24}, Point{8, 21});
    c.curveTo(Point{6, 18}, Point{12, 16}, Point{24, 23});
    c.strokePath();
}

void weChatPayIcon(Canvas& c) {
    c.fillRoundedRect(Rect(0, 0, kWithdrawIconSize.width, kWithdrawIconSize.height), kWithdrawIconRadius,
                      kWithdrawWeChatGreen);
    c.setFillColor(kWithdrawWhite);
    // The big bubble with its tail.
    c.beginPath();
    c.addEllipse(Rect(4, 6, 15, 12));
    c.fillPath();
    c.beginPath();
    c.moveTo(Point{7, 16});
    c.lineTo(Point{6, 20.5});
    c.lineTo(Point{11, 17.5});
    c.closePath();
    c.fillPath();
    // The small bubble over it, outlined in green.
    c.beginPath();
    c.addEllipse(Rect(13, 12, 13, 11));
    c.fillPath();
    c.beginPath();
    c.addEllipse(Rect(13, 12, 13, 11));
    c.setStrokeColor(kWithdrawWeChatGreen);
    c.setLineWidth(1.1);
    c.strokePath();
    // The eyes.
    c.beginPath();
    c.addEllipse(Rect(8, 9.5, 2.2, 2.2));
    c.addEllipse(Rect(13, 9.5, 2.2, 2.2));
    c.addEllipse(Rect(16.5, 15.5, 1.8, 1.8));
    c.addEllipse(Rect(21, 15.5, 1.8, 1.8));
    c.setFillColor(kWithdrawWeChatGreen);
    c.fillPath();
}

void bankIcon(Canvas& c) {
    c.fillRoundedRect(Rect(0, 0, kWithdrawIconSize.width, kWithdrawIconSize.height), kWithdrawIconRadius,
                      kWithdrawBankRed);
    c.setFillColor(kWithdrawWhite);
    // The roof.
    c.beginPath();
    c.moveTo(Point{15, 5});
    c.lineTo(Point{25, 11});
    c.lineTo(Point{5, 11});
    c.closePath();
    c.fillPath();
    // The beam, the three columns and the step.
    c.fillRect(Rect(6, 12, 18, 1.6), kWithdrawWhite);
    for (const double x : {8.0, 13.8, 19.6}) c.fillRect(Rect(x, 14.4, 2.4, 6.6), kWithdrawWhite);
    c.fillRect(Rect(5, 22, 20, 2.4), kWithdrawWhite);
}

void webIcon(Canvas& c) {
    c.fillRoundedRect(Rect(0, 0, kWithdrawIconSize.width, kWithdrawIconSize.height), kWithdrawIconRadius,
                      kWithdrawWebViolet);
    pictures::roundPen(c, kWithdrawWhite, 1.6);
    // The globe's rim, a meridian and the equator with two parallels.
    c.beginPath();
    c.addEllipse(Rect(6, 6, 18, 18));
    c.addEllipse(Rect(11.5, 6, 7, 18));
    c.moveTo(Point{6, 15});
    c.lineTo(Point{24, 15});
    c.moveTo(Point{8, 10.5});
    c.lineTo(Point{22, 10.5});
    c.moveTo(Point{8, 19.5});
    c.lineTo(Point{22, 19.5});
    c.strokePath();
}

const pictures::Registration walletWithdrawImagesGroup("wallet_withdraw_images", []() -> pictures::Table {
    return {{"QV_ALiPay", alipayIcon, kWithdrawIconSize},
            {"QV_WeiXinPay", weChatPayIcon, kWithdrawIconSize},
            {"QV_BankIcon", bankIcon, kWithdrawIconSize},
            {"QV_H5Recharge_QVIcon", webIcon, kWithdrawIconSize}};
});

} // namespace wallet_withdraw_images
} // namespace

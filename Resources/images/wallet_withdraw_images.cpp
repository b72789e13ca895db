// Build-time generator of the payment channels' icons, drawn with Cairo:
//
//   zpchat_pictures wallet_withdraw_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the channel rows of the
// recharge and withdrawal screens, 30 x 30 each:
// - "QV_ALiPay": a blue rounded square with a white ring open at its lower
//   right and a bar across it, Alipay's mark as a line drawing;
// - "QV_WeiXinPay": a green rounded square with two white speech bubbles.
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

const pictures::Registration walletWithdrawImagesGroup("wallet_withdraw_images", []() -> pictures::Table {
    return {{"QV_ALiPay", alipayIcon, kWithdrawIconSize}, {"QV_WeiXinPay", weChatPayIcon, kWithdrawIconSize}};
});

} // namespace wallet_withdraw_images
} // namespace

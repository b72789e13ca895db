// Build-time generator of the coin purchase's pictures, drawn with Cairo:
//
//   zpchat_pictures coin_purchase_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "NV_MyWallet_Alipay", 26 x 26: a blue rounded square with a white
//   "pay" swirl (the Alipay pay kind);
// - "NV_MyWallet_WeiXinPay", 26 x 26: a green rounded square with two white
//   speech bubbles (the WeChat Pay kind);
// - "NV_MyWallet_Selected2", 20 x 20: a blue disc with a white tick (the
//   chosen pay-kind row);
// - "NV_MyWallet_Default", 20 x 20: a grey ring (a pay-kind row not chosen);
// - "NV_MyWallet_Selected", 22 x 22: a blue corner triangle with a white
//   tick (the payment screen's pay-kind box).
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
namespace coin_purchase_images {

const Color kCoinPurchaseAlipayBlue = Color::rgba(22 / 255.0, 119 / 255.0, 255 / 255.0);
const Color kCoinPurchaseWeChatGreen = Color::rgba(9 / 255.0, 187 / 255.0, 7 / 255.0);
const Color kCoinPurchaseBlue = Color::rgba(0 / 255.0, 126 / 255.0, 255 / 255.0);
const Color kCoinPurchaseGrey = Color::rgba(200 / 255.0, 204 / 255.0, 212 / 255.0);

void coinPurchaseAlipay(Canvas& c) {
    c.fillRoundedRect(Rect(1, 1, 24, 24), 5, kCoinPurchaseAlipayBlue);
    pictures::roundPen(c, Color::whiteColor(), 1.8);
    c.beginPath();
    c.moveTo(Point{7, 8.5});
    c.lineTo(Point{19, 8.5});
    c.moveTo(Point{13, 5.5});
    c.lineTo(Point{13, 12});
    c.moveTo(Point{8, 12});
    c.lineTo(Point{18, 12});
    c.curveTo(Point{17, 17}, Point{12, 20}, Point{7, 20});
    c.moveTo(Point{11, 15});
    c.curveTo(Point{14, 17}, Point{17, 18.5}, Point{20, 19});
    c.strokePath();
}

void coinPurchaseWeChat(Canvas& c) {
    c.fillRoundedRect(Rect(1, 1, 24, 24), 5, kCoinPurchaseWeChatGreen);
    c.fillEllipse(Rect(4, 6, 12, 10), Color::whiteColor());
    c.fillEllipse(Rect(11, 11, 11, 9), Color::whiteColor());
    c.fillEllipse(Rect(7.5, 9.5, 1.8, 1.8), kCoinPurchaseWeChatGreen);
    c.fillEllipse(Rect(11.5, 9.5, 1.8, 1.8), kCoinPurchaseWeChatGreen);
    pictures::roundPen(c, kCoinPurchaseWeChatGreen, 0.8);
    c.beginPath();
    c.addEllipse(Rect(11, 11, 11, 9));
    c.strokePath();
    c.fillEllipse(Rect(14, 14, 1.6, 1.6), kCoinPurchaseWeChatGreen);
    c.fillEllipse(Rect(17.5, 14, 1.6, 1.6), kCoinPurchaseWeChatGreen);
}

void coinPurchaseTick(Canvas& c, Point a, Point b, Point d, double width) {
    pictures::roundPen(c, Color::whiteColor(), width);
    c.beginPath();
    c.moveTo(a);
    c.lineTo(b);
    c.lineTo(d);
    c.strokePath();
}

void coinPurchaseChosen(Canvas& c) {
    c.fillEllipse(Rect(1, 1, 18, 18), kCoinPurchaseBlue);
    coinPurchaseTick(c, Point{5.5, 10}, Point{8.8, 13.2}, Point{14.5, 7}, 1.8);
}

void coinPurchaseNotChosen(Canvas& c) {
    pictures::roundPen(c, kCoinPurchaseGrey, 1.4);
    c.beginPath();
    c.addEllipse(Rect(1.5, 1.5, 17, 17));
    c.strokePath();
}

void coinPurchaseCorner(Canvas& c) {
    c.setFillColor(kCoinPurchaseBlue);
    c.beginPath();
    c.moveTo(Point{22, 0});
    c.lineTo(Point{22, 22});
    c.lineTo(Point{0, 22});
    c.closePath();
    c.fillPath();
    coinPurchaseTick(c, Point{11, 16}, Point{14, 19}, Point{19.5, 12.5}, 1.6);
}

const pictures::Registration coinPurchaseImagesGroup("coin_purchase_images", []() -> pictures::Table {
    const std::vector<pictures::Picture> table = {
        {"NV_MyWallet_Alipay", coinPurchaseAlipay, Size{26, 26}},
        {"NV_MyWallet_WeiXinPay", coinPurchaseWeChat, Size{26, 26}},
        {"NV_MyWallet_Selected2", coinPurchaseChosen, Size{20, 20}},
        {"NV_MyWallet_Default", coinPurchaseNotChosen, Size{20, 20}},
        {"NV_MyWallet_Selected", coinPurchaseCorner, Size{22, 22}},
    };
    return table;
});

} // namespace coin_purchase_images
} // namespace

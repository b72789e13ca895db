// Build-time generator of the login screen's pictures, drawn with Cairo:
//
//   zpchat_pictures login_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - the external-login buttons, 45 x 45: "QV_QQ" (a blue disc with a white
//   penguin-like figure) and "QV_WeiXin" (a green disc with two white
//   speech bubbles);
// - the server-node row's arrow "QV_Back", 7 x 12: a grey chevron pointing
//   right.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

// Named as well: the pictures program compiles the generators together.
namespace {
namespace login_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

constexpr Size kButtonSize{45, 45};
constexpr Size kArrowSize{7, 12};

const Color kQQBlue = Color::fromRgb(0x12B7F5);
const Color kWeChatGreen = Color::fromRgb(0x2DC100);
const Color kWhite = Color::fromRgb(0xFFFFFF);
const Color kArrowGrey = Color::fromRgb(0xB5C0D2);

void disc(Canvas& c, Color color) {
    c.beginPath();
    c.addEllipse(Rect(0, 0, kButtonSize.width, kButtonSize.height));
    c.setFillColor(color);
    c.fillPath();
}

void qq(Canvas& c) {
    disc(c, kQQBlue);
    // Body, head and two feet.
    c.beginPath();
    c.addEllipse(Rect(14, 17, 17, 18));
    c.setFillColor(kWhite);
    c.fillPath();
    c.beginPath();
    c.addEllipse(Rect(15.5, 9, 14, 13));
    c.fillPath();
    c.beginPath();
    c.addEllipse(Rect(12, 32, 9, 4));
    c.fillPath();
    c.beginPath();
    c.addEllipse(Rect(24, 32, 9, 4));
    c.fillPath();
    // The eyes.
    c.beginPath();
    c.addEllipse(Rect(19, 13, 2.5, 3.5));
    c.addEllipse(Rect(24, 13, 2.5, 3.5));
    c.setFillColor(kQQBlue);
    c.fillPath();
}

void weChat(Canvas& c) {
    disc(c, kWeChatGreen);
    c.setFillColor(kWhite);
    // The big bubble with its tail, then the small one.
    c.beginPath();
    c.addEllipse(Rect(8, 11, 20, 16));
    c.fillPath();
    c.beginPath();
    c.moveTo(Point{12, 24});
    c.lineTo(Point{10, 30});
    c.lineTo(Point{17, 26});
    c.closePath();
    c.fillPath();
    c.beginPath();
    c.addEllipse(Rect(20, 19, 17, 14));
    c.setStrokeColor(kWeChatGreen);
    c.setLineWidth(1.5);
    c.fillPath();
    c.beginPath();
    c.addEllipse(Rect(20, 19, 17, 14));
    c.strokePath();
    // Eyes of both bubbles.
    c.beginPath();
    c.addEllipse(Rect(13, 16, 3, 3));
    c.addEllipse(Rect(20, 16, 3, 3));
    c.addEllipse(Rect(24, 24, 2.4, 2.4));
    c.addEllipse(Rect(30, 24, 2.4, 2.4));
    c.setFillColor(kWeChatGreen);
    c.fillPath();
}

void backArrow(Canvas& c) {
    c.beginPath();
    c.moveTo(Point{1, 1});
    c.lineTo(Point{6, 6});
    c.lineTo(Point{1, 11});
    c.setStrokeColor(kArrowGrey);
    c.setLineWidth(1.5);
    c.strokePath();
}

const pictures::Registration loginImagesGroup("login_images", []() -> pictures::Table {
    return {{"QV_QQ", qq, kButtonSize}, {"QV_WeiXin", weChat, kButtonSize},
            {"QV_Back", backArrow, kArrowSize}};
});

} // namespace login_images
} // namespace

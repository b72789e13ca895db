// Build-time generator of the account-binding screen's pictures, drawn with
// Cairo:
//
//   zpchat_pictures binding_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the WeChat row's icon
// "wechat_icon", 21 x 21: a green rounded square with two white speech
// bubbles.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

// Named as well: the pictures program compiles the generators together.
namespace {
namespace binding_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

constexpr Size kBindingIconSize{21, 21};

const Color kBindingWeChatGreen = Color::fromRgb(0x2DC100);
const Color kBindingWhite = Color::fromRgb(0xFFFFFF);

void weChatIcon(Canvas& c) {
    c.fillRoundedRect(Rect(0, 0, kBindingIconSize.width, kBindingIconSize.height), 5, kBindingWeChatGreen);
    c.setFillColor(kBindingWhite);
    // The big bubble with its tail.
    c.beginPath();
    c.addEllipse(Rect(3, 4.5, 10, 8));
    c.fillPath();
    c.beginPath();
    c.moveTo(Point{5, 11});
    c.lineTo(Point{4, 14});
    c.lineTo(Point{8, 12});
    c.closePath();
    c.fillPath();
    // The small bubble over it, outlined in green.
    c.beginPath();
    c.addEllipse(Rect(9, 8.5, 9, 7.5));
    c.fillPath();
    c.beginPath();
    c.addEllipse(Rect(9, 8.5, 9, 7.5));
    c.setStrokeColor(kBindingWeChatGreen);
    c.setLineWidth(0.8);
    c.strokePath();
    // The eyes.
    c.beginPath();
    c.addEllipse(Rect(5.5, 7, 1.6, 1.6));
    c.addEllipse(Rect(9, 7, 1.6, 1.6));
    c.addEllipse(Rect(11.5, 11, 1.3, 1.3));
    c.addEllipse(Rect(14.5, 11, 1.3, 1.3));
    c.setFillColor(kBindingWeChatGreen);
    c.fillPath();
}

const pictures::Registration bindingImagesGroup("binding_images", []() -> pictures::Table {
    return {{"wechat_icon", weChatIcon, kBindingIconSize}};
});

} // namespace binding_images
} // namespace

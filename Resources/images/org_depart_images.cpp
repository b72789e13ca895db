// Build-time generator of the department screen's pictures, drawn with
// Cairo:
//
//   zpchat_pictures org_depart_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the choose mode's ticks
// "emchoose-0" (an empty grey ring) and "emchoose-1" (a filled blue disc
// with a white tick), 20 x 20, and the group-chat button's icon
// "部门群", 18 x 18: two speech bubbles in the button's
// blue-grey.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

// Named as well: the pictures program compiles the generators together.
namespace {
namespace org_depart_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

constexpr Size kOrgDepartTickSize{20, 20};
constexpr Size kOrgDepartChatSize{18, 18};

const Color kOrgDepartGrey = Color::fromRgb(0xC8CCD4);
const Color kOrgDepartBlue = Color::fromRgb(0x3D86F4);
const Color kOrgDepartWhite = Color::fromRgb(0xFFFFFF);
const Color kOrgDepartChatInk = Color::fromRgb(0x8F9CBB);

void unticked(Canvas& c) {
    c.beginPath();
    c.addEllipse(Rect(1, 1, 18, 18));
    c.setStrokeColor(kOrgDepartGrey);
    c.setLineWidth(1.5);
    c.strokePath();
}

void ticked(Canvas& c) {
    c.beginPath();
    c.addEllipse(Rect(0.5, 0.5, 19, 19));
    c.setFillColor(kOrgDepartBlue);
    c.fillPath();
    c.beginPath();
    c.moveTo(Point{5.5, 10.5});
    c.lineTo(Point{8.5, 13.5});
    c.lineTo(Point{14.5, 7});
    c.setStrokeColor(kOrgDepartWhite);
    c.setLineWidth(2);
    c.strokePath();
}

void groupChat(Canvas& c) {
    // The back bubble, then the front one with its tail.
    c.beginPath();
    c.addRoundedRect(Rect(6, 1, 11, 8), 3);
    c.setFillColor(kOrgDepartChatInk);
    c.fillPath();
    c.beginPath();
    c.addRoundedRect(Rect(1, 6, 12, 9), 3);
    c.moveTo(Point{3, 14});
    c.lineTo(Point{2.5, 17.5});
    c.lineTo(Point{7, 14.5});
    c.closePath();
    c.setFillColor(kOrgDepartWhite);
    c.fillPath();
    c.beginPath();
    c.addRoundedRect(Rect(1, 6, 12, 9), 3);
    c.setStrokeColor(kOrgDepartChatInk);
    c.setLineWidth(1.4);
    c.strokePath();
}

const pictures::Registration orgDepartImagesGroup("org_depart_images", []() -> pictures::Table {
    return {{"emchoose-0", unticked, kOrgDepartTickSize},
            {"emchoose-1", ticked, kOrgDepartTickSize},
            {"部门群", groupChat, kOrgDepartChatSize}};
});

} // namespace org_depart_images
} // namespace

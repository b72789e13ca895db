// Build-time generator of the phone-input registration step's pictures,
// drawn with Cairo:
//
//   zpchat_pictures phone_step_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for: "logo" (110 x 57, the
// product's red speech bubble with three dots), the 15-point grey row icons
// "user" (a head and shoulders), "Password" (a padlock) and "yaoqingma" (a
// ticket), "code" (22 points, an envelope), "refreshGraphic" (26 points, a
// circular arrow) and the 10-point terms boxes "fangkuai" (empty) and
// "fangkuang_select" (red, ticked).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cmath>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace phone_step_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;

const Color kPhoneStepRed = Color::fromRgb(0xEF3C34);
const Color kPhoneStepIconGrey = Color::fromRgb(0x8C8C8C);
const Color kPhoneStepBoxGrey = Color::fromRgb(0xB4B4B4);

void phoneStepLogo(Canvas& c) {
    // The bubble with its tail at the lower left.
    c.fillRoundedRect(Rect(20, 4, 70, 42), 14, kPhoneStepRed);
    c.beginPath();
    c.moveTo(Point{30, 40});
    c.lineTo(Point{24, 54});
    c.lineTo(Point{44, 44});
    c.closePath();
    c.setFillColor(kPhoneStepRed);
    c.fillPath();
    for (double x : {40.0, 55.0, 70.0}) c.fillEllipse(Rect(x - 4, 21, 8, 8), Color::whiteColor());
}

void phoneStepUser(Canvas& c) {
    c.fillEllipse(Rect(4.5, 1, 6, 6), kPhoneStepIconGrey);
    c.beginPath();
    c.moveTo(Point{1.5, 14.5});
    c.curveTo(Point{1.5, 9}, Point{13.5, 9}, Point{13.5, 14.5});
    c.closePath();
    c.setFillColor(kPhoneStepIconGrey);
    c.fillPath();
}

void phoneStepPassword(Canvas& c) {
    c.beginPath();
    c.arc(Point{7.5, 6.5}, 3.5, M_PI, 0, true);
    c.setStrokeColor(kPhoneStepIconGrey);
    c.setLineWidth(1.5);
    c.strokePath();
    c.fillRoundedRect(Rect(2, 6.5, 11, 8), 1.5, kPhoneStepIconGrey);
    c.fillEllipse(Rect(6.3, 9, 2.4, 2.4), Color::whiteColor());
}

void phoneStepInvite(Canvas& c) {
    c.fillRoundedRect(Rect(1, 3.5, 13, 8), 1.5, kPhoneStepIconGrey);
    c.setLineWidth(1);
    c.setStrokeColor(Color::whiteColor());
    c.setLineDash(std::vector<double>{1.2, 1.2}.data(), 2);
    c.beginPath();
    c.moveTo(Point{9.5, 4});
    c.lineTo(Point{9.5, 11});
    c.strokePath();
}

void phoneStepCode(Canvas& c) {
    c.strokeRoundedRect(Rect(2, 5, 18, 12), 2, kPhoneStepIconGrey, 1.5);
    c.beginPath();
    c.moveTo(Point{2.5, 6});
    c.lineTo(Point{11, 12});
    c.lineTo(Point{19.5, 6});
    c.setStrokeColor(kPhoneStepIconGrey);
    c.setLineWidth(1.5);
    c.strokePath();
}

void phoneStepRefresh(Canvas& c) {
    c.beginPath();
    c.arc(Point{13, 13}, 8, -M_PI / 3, 1.6 * M_PI, true);
    c.setStrokeColor(kPhoneStepIconGrey);
    c.setLineWidth(2);
    c.strokePath();
    // The arrow head at the arc's start.
    const Point tip{13 + 8 * std::cos(-M_PI / 3), 13 + 8 * std::sin(-M_PI / 3)};
    c.beginPath();
    c.moveTo(Point{tip.x + 4, tip.y - 1});
    c.lineTo(Point{tip.x - 1, tip.y - 4});
    c.lineTo(Point{tip.x + 1, tip.y + 3});
    c.closePath();
    c.setFillColor(kPhoneStepIconGrey);
    c.fillPath();
}

void phoneStepBoxEmpty(Canvas& c) { c.strokeRect(Rect(0.5, 0.5, 9, 9), kPhoneStepBoxGrey, 1); }

void phoneStepBoxTicked(Canvas& c) {
    c.fillRect(Rect(0, 0, 10, 10), kPhoneStepRed);
    c.beginPath();
    c.moveTo(Point{2.2, 5.2});
    c.lineTo(Point{4.3, 7.3});
    c.lineTo(Point{8, 2.8});
    c.setStrokeColor(Color::whiteColor());
    c.setLineWidth(1.4);
    c.strokePath();
}

std::vector<pictures::Picture> phoneStepPictures() {
    return {
        {"logo", phoneStepLogo, {110, 57}},
        {"user", phoneStepUser, {15, 15}},
        {"Password", phoneStepPassword, {15, 15}},
        {"yaoqingma", phoneStepInvite, {15, 15}},
        {"code", phoneStepCode, {22, 22}},
        {"refreshGraphic", phoneStepRefresh, {26, 26}},
        {"fangkuai", phoneStepBoxEmpty, {10, 10}},
        {"fangkuang_select", phoneStepBoxTicked, {10, 10}},
    };
}

const pictures::Registration phoneStepImagesGroup("phone_step_images", [] { return phoneStepPictures(); });

} // namespace phone_step_images
} // namespace

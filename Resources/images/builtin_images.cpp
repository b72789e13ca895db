// Build-time generator of the built-in pictures, drawn with Cairo:
//
//   zpchat_pictures builtin_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for every picture of the table
// below: the avatars (60 x 60 points: the placeholder and stand-in person,
// the transfer account, my phone and computer devices (thumbnail and full
// size), the system accounts, the points robot and the room placeholder),
// and the pictures of the pop-up widgets: the confirm view's paper pattern
// and button backgrounds (normal and pressed; the views stretch them, so
// the caps are plain) and the waiting view's panel; the drop-down menu's
// arrow ("down") and row separator ("line", stretched along the row), the
// pop-up editor's close cross and the date panel's back arrow.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace builtin_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

constexpr double kSide = 60;

Color rgb(uint32_t value) { return Color::fromRgb(value); }

// Fractions of the side.
Rect box(double x, double y, double w, double h) { return Rect(x * kSide, y * kSide, w * kSide, h * kSide); }
Point at(double x, double y) { return {x * kSide, y * kSide}; }

void background(Canvas& c, Color color) { c.fillRect(Rect(0, 0, kSide, kSide), color); }

// A head and shoulders (the shoulders run off the bottom edge).
void person(Canvas& c, Color color) {
    c.fillEllipse(box(0.32, 0.2, 0.36, 0.36), color);
    c.fillEllipse(box(0.17, 0.62, 0.66, 0.6), color);
}

void arrow(Canvas& c, Color color, double y, bool right) {
    const double from = right ? 0.22 : 0.78, to = right ? 0.7 : 0.3, tip = right ? 0.8 : 0.2;
    c.fillRect(box(std::min(from, to), y - 0.035, std::abs(to - from), 0.07), color);
    c.beginPath();
    c.moveTo(at(tip, y));
    c.lineTo(at(to, y - 0.12));
    c.lineTo(at(to, y + 0.12));
    c.closePath();
    c.setFillColor(color);
    c.fillPath();
}

void phone(Canvas& c, Color color) {
    c.strokeRoundedRect(box(0.34, 0.18, 0.32, 0.64), 0.06 * kSide, color, 0.05 * kSide);
    c.fillEllipse(box(0.47, 0.68, 0.06, 0.06), color);
}

void computer(Canvas& c, Color color) {
    c.strokeRoundedRect(box(0.18, 0.22, 0.64, 0.42), 0.04 * kSide, color, 0.05 * kSide);
    c.fillRect(box(0.45, 0.64, 0.1, 0.1), color);
    c.fillRoundedRect(box(0.3, 0.74, 0.4, 0.05), 0.02 * kSide, color);
}

void speechBubble(Canvas& c, Color color, Color dots) {
    c.fillRoundedRect(box(0.18, 0.24, 0.64, 0.4), 0.1 * kSide, color);
    c.beginPath();
    c.moveTo(at(0.32, 0.6));
    c.lineTo(at(0.3, 0.78));
    c.lineTo(at(0.48, 0.6));
    c.closePath();
    c.setFillColor(color);
    c.fillPath();
    for (double x : {0.34, 0.47, 0.6}) c.fillEllipse(box(x, 0.4, 0.07, 0.07), dots);
}

void robot(Canvas& c, Color color, Color face) {
    c.fillRect(box(0.485, 0.14, 0.03, 0.14), color);
    c.fillEllipse(box(0.46, 0.1, 0.08, 0.08), color);
    c.fillRoundedRect(box(0.24, 0.28, 0.52, 0.44), 0.1 * kSide, color);
    c.fillEllipse(box(0.34, 0.4, 0.1, 0.1), face);
    c.fillEllipse(box(0.56, 0.4, 0.1, 0.1), face);
    c.fillRoundedRect(box(0.38, 0.58, 0.24, 0.05), 0.02 * kSide, face);
    c.fillRoundedRect(box(0.18, 0.42, 0.05, 0.16), 0.02 * kSide, color);
    c.fillRoundedRect(box(0.77, 0.42, 0.05, 0.16), 0.02 * kSide, color);
}

void roomTiles(Canvas& c, Color color) {
    for (double y : {0.16, 0.52})
        for (double x : {0.16, 0.52}) c.fillRoundedRect(box(x, y, 0.32, 0.32), 0.05 * kSide, color);
}

// An open line through the points.
void polyline(Canvas& c, const std::vector<Point>& points, Color color, double width) {
    c.beginPath();
    c.moveTo(points.front());
    for (size_t i = 1; i < points.size(); ++i) c.lineTo(points[i]);
    c.setStrokeColor(color);
    c.setLineWidth(width);
    c.strokePath();
}

// Warm paper with faint cross lines every 4 points; tiles without seams.
void paper(Canvas& c, Size s) {
    c.fillRect(Rect(0, 0, s.width, s.height), Color::fromRgb(0xF6F1E4));
    for (double x = 0; x < s.width; x += 4) c.fillRect(Rect(x, 0, 0.5, s.height), Color::fromRgb(0xE9E1CC, 0.6));
    for (double y = 0; y < s.height; y += 4) c.fillRect(Rect(0, y, s.width, 0.5), Color::fromRgb(0xE9E1CC, 0.6));
}

// A rounded amber button: a lighter top half over the base colour, with a
// thin darker rim.
void button(Canvas& c, Size s, uint32_t top, uint32_t base, uint32_t rim) {
    const Rect whole(0.5, 0.5, s.width - 1, s.height - 1);
    c.fillRoundedRect(whole, 4, Color::fromRgb(base));
    c.save();
    c.clipToRoundedRect(whole, 4);
    c.fillRect(Rect(0, 0, s.width, s.height / 2), Color::fromRgb(top));
    c.restore();
    c.strokeRoundedRect(whole, 4, Color::fromRgb(rim), 1);
}

// A dark translucent rounded panel for white text and a white spinner.
void panel(Canvas& c, Size s) {
    c.fillRoundedRect(Rect(0, 0, s.width, s.height), 12, Color::rgba(0, 0, 0, 0.72));
}

std::vector<pictures::Picture> pictureTable() {
    const Color white = Color::whiteColor();
    std::vector<pictures::Picture> table = {
        {"avatar_normal", [=](Canvas& c) { background(c, rgb(0xC9D1DC)); person(c, white); }},
        {"userhead", [=](Canvas& c) { background(c, rgb(0xD6D6D6)); person(c, rgb(0xF4F4F4)); }},
        {"icon_quvo_transfer",
         [=](Canvas& c) {
             background(c, rgb(0xF5A623));
             arrow(c, white, 0.36, true);
             arrow(c, white, 0.64, false);
         }},
        {"QV_addressbook_phone_contact", [=](Canvas& c) { background(c, rgb(0x43A047)); phone(c, white); }},
        {"QV_addressbook_compute", [=](Canvas& c) { background(c, rgb(0x1E88E5)); computer(c, white); }},
        {"fdy", [=](Canvas& c) { background(c, rgb(0x00897B)); phone(c, white); }},
        {"feb", [=](Canvas& c) { background(c, rgb(0x3949AB)); computer(c, white); }},
        {"im_10000", [=](Canvas& c) { background(c, rgb(0xE53935)); speechBubble(c, white, rgb(0xE53935)); }},
        {"积分机器人", [=](Canvas& c) { background(c, rgb(0x8E24AA)); robot(c, white, rgb(0x8E24AA)); }},
        {"fangxinggroupImagePlaceholder",
         [=](Canvas& c) { background(c, rgb(0xDDDEE0)); roomTiles(c, rgb(0xF4F4F6)); }},
        {"com_repeat_paper", [](Canvas& c) { paper(c, {16, 16}); }, {16, 16}},
        {"com_button1_normal", [](Canvas& c) { button(c, {9, 33}, 0xFFD978, 0xF7C34A, 0xC8922A); }, {9, 33}},
        {"com_button1_click", [](Canvas& c) { button(c, {9, 33}, 0xE8B84E, 0xDDA93A, 0xA9771C); }, {9, 33}},
        {"alertView-bg", [](Canvas& c) { panel(c, {200, 200}); }, {200, 200}},
        {"down", [](Canvas& c) { polyline(c, {{1, 1}, {7, 7}, {13, 1}}, rgb(0x999999), 1.5); }, {14, 8}},
        {"line", [](Canvas& c) { c.fillRect(Rect(0, 0, 1, 1), rgb(0xE5E5E5)); }, {1, 1}},
        {"QV_CloseBtn",
         [](Canvas& c) {
             polyline(c, {{8, 8}, {20, 20}}, rgb(0x8C9AB8), 2);
             polyline(c, {{20, 8}, {8, 20}}, rgb(0x8C9AB8), 2);
         },
         {28, 28}},
    };
    // The avatars are kSide square.
    for (auto& picture : table)
        if (picture.size.width <= 0) picture.size = {kSide, kSide};
    return table;
}

const pictures::Registration builtinImagesGroup("builtin_images", [] { return pictureTable(); });

} // namespace builtin_images
} // namespace

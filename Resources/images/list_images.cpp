// Build-time generator of the list screens' and selection screens'
// pictures, drawn with Cairo:
//
//   zpchat_pictures list_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for: the empty list's picture
// "QV_Empty" (a sheet sticking out of an open box on a soft shadow), the
// list header's close cross "QV_Close_Blue", the single-choice screen's
// check mark "newicon_duihao" and the tree picker's row arrow "more_flag".
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cstdint>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace list_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

Color listRgb(uint32_t value) { return Color::fromRgb(value); }

void strokeLine(Canvas& c, Point from, Point to, Color color, double width) {
    c.beginPath();
    c.moveTo(from);
    c.lineTo(to);
    c.setStrokeColor(color);
    c.setLineWidth(width);
    c.strokePath();
}

// 187 x 144: a white sheet with three text lines rising out of a pale blue
// box, on a soft grey shadow.
void emptyList(Canvas& c) {
    const Color rim = listRgb(0xB8C6D9);
    c.fillEllipse(Rect(33, 122, 121, 16), listRgb(0xEEF1F5));
    // The sheet, behind the box.
    const Rect sheet(66, 22, 55, 56);
    c.fillRoundedRect(sheet, 4, Color::whiteColor());
    c.strokeRoundedRect(sheet, 4, rim, 1.5);
    for (double y : {34.0, 44.0, 54.0}) strokeLine(c, {75, y}, {y == 54.0 ? 98.0 : 112.0, y}, listRgb(0xD3DCE8), 3);
    // The box, and the darker band of its open top.
    const Rect box(48, 62, 91, 64);
    c.fillRoundedRect(box, 6, listRgb(0xDDE5F0));
    c.save();
    c.clipToRoundedRect(box, 6);
    c.fillRect(Rect(48, 62, 91, 12), listRgb(0xC9D5E6));
    c.restore();
    c.strokeRoundedRect(box, 6, rim, 1.5);
    // The flaps folded out to the sides, mirrored about the middle.
    for (double side : {-1.0, 1.0}) {
        const auto at = [side](double dx, double y) { return Point{93.5 + side * dx, y}; };
        c.beginPath();
        c.moveTo(at(45.5, 63));
        c.lineTo(at(61.5, 52));
        c.lineTo(at(53.5, 46));
        c.lineTo(at(37.5, 62));
        c.closePath();
        c.setFillColor(listRgb(0xE8EEF6));
        c.fillPath();
    }
}

// A blue cross, centred.
void closeCross(Canvas& c, Size s) {
    const Color blue = listRgb(0x2F7BF5);
    strokeLine(c, {s.width * 0.25, s.height * 0.25}, {s.width * 0.75, s.height * 0.75}, blue, 2.2);
    strokeLine(c, {s.width * 0.75, s.height * 0.25}, {s.width * 0.25, s.height * 0.75}, blue, 2.2);
}

// A red tick, as the confirm button's red.
void choiceTick(Canvas& c) {
    c.beginPath();
    c.moveTo({2, 8});
    c.lineTo({6, 12});
    c.lineTo({13.5, 3.5});
    c.setStrokeColor(listRgb(0xEF3C34));
    c.setLineWidth(2);
    c.strokePath();
}

// A thin grey chevron pointing right.
void rowArrow(Canvas& c, Size s) {
    c.beginPath();
    c.moveTo({1, 1});
    c.lineTo({s.width - 1.5, s.height / 2});
    c.lineTo({1, s.height - 1});
    c.setStrokeColor(listRgb(0xC7C7CC));
    c.setLineWidth(1.5);
    c.strokePath();
}

std::vector<pictures::Picture> listTable() {
    return {
        {"QV_Empty", [](Canvas& c) { emptyList(c); }, {187, 144}},
        {"QV_Close_Blue", [](Canvas& c) { closeCross(c, {20, 20}); }, {20, 20}},
        {"newicon_duihao", [](Canvas& c) { choiceTick(c); }, {15, 15}},
        {"more_flag", [](Canvas& c) { rowArrow(c, {7, 13}); }, {7, 13}},
    };
}

const pictures::Registration listImagesGroup("list_images", [] { return listTable(); });

} // namespace list_images
} // namespace

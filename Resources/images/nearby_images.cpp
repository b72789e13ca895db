// Build-time generator of the nearby people screen's pictures, drawn with
// Cairo:
//
//   zpchat_pictures nearby_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for: the header's add-friend
// button "QV_Find_Blue" (a blue person with a plus), its filter button
// "QV_Filter" (a blue funnel), and the person card's small avatar
// placeholder "11111" (a grey person on pale grey; the large one is the
// shared "loading" of live_card_images.cpp).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace nearby_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

Color nearbyRgb(uint32_t value) { return Color::fromRgb(value); }
const Color kNearbyBlue = Color::fromRgb(0x2F7BF5);

// A head and shoulders filling `box`, in `color`.
void nearbyPerson(Canvas& c, const Rect& box, Color color) {
    const double w = box.width(), h = box.height();
    c.fillEllipse(Rect(box.x() + w * 0.32, box.y() + h * 0.14, w * 0.36, h * 0.36), color);
    c.beginPath();
    c.moveTo({box.x() + w * 0.14, box.y() + h * 0.9});
    c.curveTo({box.x() + w * 0.14, box.y() + h * 0.58}, {box.x() + w * 0.86, box.y() + h * 0.58},
              {box.x() + w * 0.86, box.y() + h * 0.9});
    c.closePath();
    c.setFillColor(color);
    c.fillPath();
}

// 28 x 28: a person outline with a plus at the lower right.
void findButton(Canvas& c) {
    pictures::roundPen(c, kNearbyBlue, 2);
    c.beginPath();
    c.addEllipse(Rect(6, 4, 10, 10));
    c.strokePath();
    c.beginPath();
    c.moveTo({2, 24});
    c.curveTo({2, 15}, {20, 15}, {20, 24});
    c.strokePath();
    pictures::strokeLine(c, {23, 14}, {23, 24}, kNearbyBlue, 2);
    pictures::strokeLine(c, {18, 19}, {28 - 0.5, 19}, kNearbyBlue, 2);
}

// 28 x 28: a funnel outline.
void filterButton(Canvas& c) {
    pictures::roundPen(c, kNearbyBlue, 2);
    c.beginPath();
    c.moveTo({4, 5});
    c.lineTo({24, 5});
    c.lineTo({16, 14});
    c.lineTo({16, 23});
    c.lineTo({12, 20});
    c.lineTo({12, 14});
    c.closePath();
    c.strokePath();
}

// A grey person on pale grey, `s` square.
void avatarPlaceholder(Canvas& c, Size s) {
    c.fillRect(Rect(0, 0, s.width, s.height), nearbyRgb(0xE6E9EE));
    const double side = std::min(s.width, s.height);
    nearbyPerson(c, Rect((s.width - side) / 2, (s.height - side) / 2, side, side), nearbyRgb(0xB4BCC8));
}

std::vector<pictures::Picture> nearbyTable() {
    return {
        {"QV_Find_Blue", [](Canvas& c) { findButton(c); }, {28, 28}},
        {"QV_Filter", [](Canvas& c) { filterButton(c); }, {28, 28}},
        {"11111", [](Canvas& c) { avatarPlaceholder(c, {33, 33}); }, {33, 33}},
    };
}

const pictures::Registration nearbyImagesGroup("nearby_images", [] { return nearbyTable(); });

} // namespace nearby_images
} // namespace

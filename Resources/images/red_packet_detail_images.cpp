// Build-time generator of the red-packet detail's and lists' pictures,
// drawn with Cairo:
//
//   zpchat_pictures red_packet_detail_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "QV_redPacket_top_bg", 375 x 150: the detail's red top, a deeper red
//   arc along its bottom edge (stretched to the screen's width);
// - "QV_redPacket_back", 28 x 28: a gold back arrow on the red top;
// - "QV_redPacket_king", 16 x 14: the gold crown of the best-luck mark.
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
namespace red_packet_detail_images {

constexpr Size kRedPacketDetailTopSize{375, 150};
constexpr Size kRedPacketDetailBackSize{28, 28};
constexpr Size kRedPacketDetailCrownSize{16, 14};

const Color kRedPacketDetailRed = Color::fromRgb(0xD9534A);
const Color kRedPacketDetailDeepRed = Color::fromRgb(0xC4423A);
// The gold of the detail's top texts (red 255 green 226 blue 177).
const Color kRedPacketDetailGold = Color::fromRgb(0xFFE2B1);
const Color kRedPacketDetailCrownGold = Color::fromRgb(0xF5A623);

void redPacketDetailTop(Canvas& c) {
    c.fillRect(Rect(0, 0, kRedPacketDetailTopSize.width, kRedPacketDetailTopSize.height), kRedPacketDetailRed);
    // The packet's flap: a shallow arc across the bottom.
    c.beginPath();
    c.moveTo(Point{0, 118});
    c.curveTo(Point{110, 152}, Point{265, 152}, Point{375, 118});
    c.lineTo(Point{375, 150});
    c.lineTo(Point{0, 150});
    c.closePath();
    c.setFillColor(kRedPacketDetailDeepRed);
    c.fillPath();
}

void redPacketDetailBack(Canvas& c) {
    pictures::roundPen(c, kRedPacketDetailGold, 2.5);
    c.beginPath();
    c.moveTo(Point{17, 6});
    c.lineTo(Point{9, 14});
    c.lineTo(Point{17, 22});
    c.strokePath();
}

void redPacketDetailCrown(Canvas& c) {
    // Three points over a band, a dot on each point.
    c.beginPath();
    c.moveTo(Point{1.5, 4});
    c.lineTo(Point{5, 8});
    c.lineTo(Point{8, 2.5});
    c.lineTo(Point{11, 8});
    c.lineTo(Point{14.5, 4});
    c.lineTo(Point{13.5, 11});
    c.lineTo(Point{2.5, 11});
    c.closePath();
    c.setFillColor(kRedPacketDetailCrownGold);
    c.fillPath();
    c.fillRect(Rect(2.5, 11.5, 11, 2), kRedPacketDetailCrownGold);
    for (const Point p : {Point{1.5, 3.5}, Point{8, 2}, Point{14.5, 3.5}})
        c.fillEllipse(Rect(p.x - 1.3, p.y - 1.3, 2.6, 2.6), kRedPacketDetailCrownGold);
}

const pictures::Registration redPacketDetailImagesGroup("red_packet_detail_images", []() -> pictures::Table {
    const std::vector<pictures::Picture> table = {
        {"QV_redPacket_top_bg", redPacketDetailTop, kRedPacketDetailTopSize},
        {"QV_redPacket_back", redPacketDetailBack, kRedPacketDetailBackSize},
        {"QV_redPacket_king", redPacketDetailCrown, kRedPacketDetailCrownSize},
    };
    return table;
});

} // namespace red_packet_detail_images
} // namespace

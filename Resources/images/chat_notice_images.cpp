// Build-time generator of the pictures of the chat's read-once setting
// row, call records and nudges, drawn with Cairo:
//
//   zpchat_pictures chat_notice_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "闹钟", 14 x 14: a blue-grey alarm clock over the read-once line;
// - "QV_phone_myself" and "QV_phone_other", 20 x 20: a telephone handset
//   in the own text's blue and in the received text's dark grey;
// - "QV_video_myself" and "QV_video_other", 20 x 20: a film camera in the
//   same two colours;
// - "pj_right_1" to "pj_right_6" (my nudge) and "pj_left_1" to
//   "pj_left_6" (a received one), 105 x 105: the frames of a waving hand,
//   tilted one way and the other with motion strokes, upright in the sixth;
//   the left frames are the right ones mirrored.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cmath>
#include <string>
#include <vector>

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

// Named as well: the pictures program compiles the generators together.
namespace {
namespace chat_notice_images {

constexpr Size kChatNoticeClockSize{14, 14};
constexpr Size kChatNoticeIconSize{20, 20};
constexpr Size kChatNoticeHandSize{105, 105};

const Color kChatNoticeGrey = Color::rgba(140 / 255.0, 154 / 255.0, 184 / 255.0);
const Color kChatNoticeOwnBlue = Color::rgba(71 / 255.0, 118 / 255.0, 198 / 255.0);
const Color kChatNoticeDark = Color::rgba(58 / 255.0, 64 / 255.0, 76 / 255.0);

void chatNoticeClock(Canvas& c) {
    c.setStrokeColor(kChatNoticeGrey);
    c.setLineWidth(1.2);
    // The bells, then the face and its hands.
    c.fillEllipse(Rect(0.5, 0.5, 4.5, 4.5), kChatNoticeGrey);
    c.fillEllipse(Rect(9, 0.5, 4.5, 4.5), kChatNoticeGrey);
    c.fillEllipse(Rect(1.6, 2.1, 10.8, 10.8), Color::fromRgb(0xFFFFFF));
    c.beginPath();
    c.addEllipse(Rect(1.6, 2.1, 10.8, 10.8));
    c.strokePath();
    c.beginPath();
    c.moveTo(Point{7, 4.6});
    c.lineTo(Point{7, 7.5});
    c.lineTo(Point{9.3, 8.8});
    c.strokePath();
    c.beginPath();
    c.moveTo(Point{3.5, 12});
    c.lineTo(Point{2.3, 13.5});
    c.moveTo(Point{10.5, 12});
    c.lineTo(Point{11.7, 13.5});
    c.strokePath();
}

// A handset lying from the bottom left to the top right.
void chatNoticePhone(Canvas& c, Color color) {
    c.beginPath();
    c.moveTo(Point{3, 5.5});
    c.curveTo(Point{3, 3.5}, Point{4.5, 2.5}, Point{6.2, 2.6});
    c.lineTo(Point{8.2, 6.6});
    c.lineTo(Point{6.6, 8.4});
    c.curveTo(Point{7.6, 10.4}, Point{9.6, 12.4}, Point{11.6, 13.4});
    c.lineTo(Point{13.4, 11.8});
    c.lineTo(Point{17.4, 13.8});
    c.curveTo(Point{17.5, 15.5}, Point{16.5, 17}, Point{14.5, 17});
    c.curveTo(Point{8.5, 17}, Point{3, 11.5}, Point{3, 5.5});
    c.closePath();
    c.setFillColor(color);
    c.fillPath();
}

// A camera body with its lens wedge on the right.
void chatNoticeCamera(Canvas& c, Color color) {
    c.fillRoundedRect(Rect(1.5, 5, 12, 10), 2, color);
    c.beginPath();
    c.moveTo(Point{14.5, 8.5});
    c.lineTo(Point{18.5, 6});
    c.lineTo(Point{18.5, 14});
    c.lineTo(Point{14.5, 11.5});
    c.closePath();
    c.setFillColor(color);
    c.fillPath();
    c.fillEllipse(Rect(4, 7.5, 3, 3), Color::fromRgb(0xFFFFFF));
}

// The hand's tilt in each frame, in degrees (the sixth stands upright).
constexpr double kChatNoticeTilts[6] = {-22, -8, 14, 24, 8, 0};

void chatNoticeHand(Canvas& c, int frame, bool mirrored) {
    const double w = kChatNoticeHandSize.width, h = kChatNoticeHandSize.height;
    const Color skin = Color::fromRgb(0xFFC247);
    const Color edge = Color::fromRgb(0xE8891C);
    c.save();
    if (mirrored) {
        c.translate(w, 0);
        c.scaleBy(-1, 1);
    }
    const double tilt = kChatNoticeTilts[frame] * 3.14159265358979 / 180;
    // Motion strokes on the side the hand swings toward.
    if (kChatNoticeTilts[frame] != 0) {
        c.setStrokeColor(Color::fromRgb(0xB0B8C8));
        c.setLineWidth(3);
        const double side = kChatNoticeTilts[frame] > 0 ? 1 : -1;
        for (int i = 0; i < 2; ++i) {
            c.beginPath();
            c.arc(Point{w / 2, h * 0.78}, 40 + 8 * i, -3.14159265358979 / 2 + side * 0.55,
                  -3.14159265358979 / 2 + side * 0.95, side > 0);
            c.strokePath();
        }
    }
    c.translate(w / 2, h * 0.8);
    c.rotate(tilt);
    // The palm, four fingers and the thumb, round the wrist at the origin.
    const auto part = [&](const Rect& r, double radius) {
        c.fillRoundedRect(r, radius, skin);
        c.strokeRoundedRect(r, radius, edge, 1.5);
    };
    part(Rect(-17, -20, 34, 30), 10);
    const double fingerX[4] = {-17, -8.5, 0, 8.5};
    const double fingerH[4] = {26, 32, 31, 24};
    for (int i = 0; i < 4; ++i) part(Rect(fingerX[i], -20 - fingerH[i] + 8, 8.5, fingerH[i]), 4.25);
    c.save();
    c.translate(-16, -4);
    c.rotate(-0.9);
    part(Rect(-4.5, -20, 9, 22), 4.5);
    c.restore();
    part(Rect(-17, -20, 34, 30), 10);
    c.restore();
}

const pictures::Registration chatNoticeImagesGroup("chat_notice_images", []() -> pictures::Table {
    std::vector<pictures::Picture> table = {
        {"闹钟", chatNoticeClock, kChatNoticeClockSize},
        {"QV_phone_myself", [](Canvas& c) { chatNoticePhone(c, kChatNoticeOwnBlue); }, kChatNoticeIconSize},
        {"QV_phone_other", [](Canvas& c) { chatNoticePhone(c, kChatNoticeDark); }, kChatNoticeIconSize},
        {"QV_video_myself", [](Canvas& c) { chatNoticeCamera(c, kChatNoticeOwnBlue); }, kChatNoticeIconSize},
        {"QV_video_other", [](Canvas& c) { chatNoticeCamera(c, kChatNoticeDark); }, kChatNoticeIconSize},
    };
    static std::vector<std::string> names;
    names.reserve(12);
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 6; ++i) {
            names.push_back(std::string(side == 0 ? "pj_right_" : "pj_left_") + std::to_string(i + 1));
            const bool mirrored = side == 1;
            table.push_back({names.back().c_str(), [i, mirrored](Canvas& c) { chatNoticeHand(c, i, mirrored); },
                             kChatNoticeHandSize});
        }
    return table;
});

} // namespace chat_notice_images
} // namespace

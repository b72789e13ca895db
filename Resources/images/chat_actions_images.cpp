// Build-time generator of the chat screen's multi-select bar keys and the
// reply key, drawn with Cairo:
//
//   zpchat_pictures chat_actions_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the bar's four 40-point keys,
// "msf" (forward: an arrow out of a box), "msc" (favourites: a star), "msd"
// (delete: a bin) and "mse" (save to the album: an arrow down onto a
// tray), each a dark glyph in a light grey ring, and the input bar's
// 32-point "chat_back_reply" (leave the reply: a curved arrow back).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cmath>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace chat_actions_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;

const Color kChatActionsInk = Color::fromRgb(0x4A4F58);
const Color kChatActionsRing = Color::fromRgb(0xD6D8DC);
constexpr double kChatActionsStroke = 1.8;

void chatActionsLine(Canvas& c, std::vector<Point> points, double width = kChatActionsStroke) {
    c.beginPath();
    c.moveTo(points.front());
    for (size_t i = 1; i < points.size(); ++i) c.lineTo(points[i]);
    c.setStrokeColor(kChatActionsInk);
    c.setLineWidth(width);
    c.strokePath();
}

// The key's ground: a white disc with a light ring.
void chatActionsRing(Canvas& c) {
    c.fillEllipse(Rect(1, 1, 38, 38), Color::whiteColor());
    c.beginPath();
    c.arc({20, 20}, 19, 0, 2 * M_PI);
    c.setStrokeColor(kChatActionsRing);
    c.setLineWidth(1.2);
    c.strokePath();
}

void forwardKey(Canvas& c) {
    chatActionsRing(c);
    // The box, open at its top right, and the arrow leaving it.
    chatActionsLine(c, {{19, 12}, {12, 12}, {12, 28}, {28, 28}, {28, 21}});
    chatActionsLine(c, {{18, 22}, {28.5, 11.5}});
    chatActionsLine(c, {{22, 11.5}, {28.5, 11.5}, {28.5, 18}});
}

void favouriteKey(Canvas& c) {
    chatActionsRing(c);
    c.beginPath();
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? 9.5 : 4.2;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const Point p{20 + r * std::cos(a), 20.8 + r * std::sin(a)};
        if (i == 0) c.moveTo(p);
        else c.lineTo(p);
    }
    c.closePath();
    c.setStrokeColor(kChatActionsInk);
    c.setLineWidth(1.6);
    c.strokePath();
}

void deleteKey(Canvas& c) {
    chatActionsRing(c);
    chatActionsLine(c, {{11.5, 14}, {28.5, 14}});
    chatActionsLine(c, {{17, 14}, {17, 11.5}, {23, 11.5}, {23, 14}});
    chatActionsLine(c, {{13.5, 14}, {14.8, 29}, {25.2, 29}, {26.5, 14}});
    chatActionsLine(c, {{18, 18}, {18, 25.5}}, 1.4);
    chatActionsLine(c, {{22, 18}, {22, 25.5}}, 1.4);
}

void saveKey(Canvas& c) {
    chatActionsRing(c);
    chatActionsLine(c, {{20, 10.5}, {20, 23}});
    chatActionsLine(c, {{15, 18.5}, {20, 23.5}, {25, 18.5}});
    chatActionsLine(c, {{11.5, 23}, {11.5, 28.5}, {28.5, 28.5}, {28.5, 23}});
}

// 32 points: a curved arrow back, the reply mode's way out.
void backReply(Canvas& c) {
    c.beginPath();
    c.arc({17, 19}, 8, -M_PI / 2, M_PI / 2);
    c.lineTo({9, 27});
    c.setStrokeColor(kChatActionsInk);
    c.setLineWidth(2);
    c.strokePath();
    chatActionsLine(c, {{13, 7}, {8, 11}, {13, 15}}, 2);
    chatActionsLine(c, {{8.5, 11}, {17, 11}}, 2);
}

std::vector<pictures::Picture> chatActionsPictures() {
    return {
        {"msf", forwardKey, {40, 40}},
        {"msc", favouriteKey, {40, 40}},
        {"msd", deleteKey, {40, 40}},
        {"mse", saveKey, {40, 40}},
        {"chat_back_reply", backReply, {32, 32}},
    };
}

const pictures::Registration chatActionsImagesGroup("chat_actions_images", [] { return chatActionsPictures(); });

} // namespace chat_actions_images
} // namespace

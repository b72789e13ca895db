// Build-time generator of the web page menu's pictures, drawn with Cairo:
//
//   zpchat_pictures files_menu_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - the menu's entries "im_linksShare_*", 60 x 60: a white rounded tile
//   with a grey line icon (a speech bubble to send, a ring of dots to post,
//   a star to collect, the same two in green for WeChat, a compass for the
//   browser, a warning triangle to report, chain links to copy, a circular
//   arrow to refresh, a magnifier to find, two letters A for the text size);
// - the find bar's "im_webpage_up" and "im_webpage_down", 30 x 30: a grey
//   chevron pointing up or down;
// - the floating bubble's "browser", 20 x 20: a white globe.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cmath>
#include <numbers>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace files_menu_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

constexpr Size kTileSize{60, 60};
constexpr Size kChevronSize{30, 30};
constexpr Size kGlobeSize{20, 20};
constexpr double kPi = std::numbers::pi;

const Color kIconGrey = Color::fromRgb(0x555555);
const Color kWeChatGreen = Color::fromRgb(0x1AAD19);
const Color kTileWhite = Color::fromRgb(0xFFFFFF);

void tile(Canvas& c) { c.fillRoundedRect(Rect(0, 0, kTileSize.width, kTileSize.height), 12, kTileWhite); }

void bubble(Canvas& c, Color colour) {
    tile(c);
    pictures::roundPen(c, colour, 2.5);
    c.beginPath();
    c.addRoundedRect(Rect(15, 17, 30, 21), 6);
    c.moveTo(Point{22, 38});
    c.lineTo(Point{20, 45});
    c.lineTo(Point{29, 38});
    c.strokePath();
}

void ringOfDots(Canvas& c, Color colour) {
    tile(c);
    for (int i = 0; i < 6; ++i) {
        const double a = i * kPi / 3;
        c.fillEllipse(Rect(30 + 11 * std::cos(a) - 3.5, 30 + 11 * std::sin(a) - 3.5, 7, 7), colour);
    }
}

void star(Canvas& c) {
    tile(c);
    pictures::roundPen(c, kIconGrey, 2.5);
    c.beginPath();
    for (int i = 0; i < 10; ++i) {
        const double a = -kPi / 2 + i * kPi / 5;
        const double r = i % 2 == 0 ? 15 : 6.5;
        const Point p{30 + r * std::cos(a), 31 + r * std::sin(a)};
        if (i == 0) c.moveTo(p);
        else c.lineTo(p);
    }
    c.closePath();
    c.strokePath();
}

void compass(Canvas& c) {
    tile(c);
    pictures::roundPen(c, kIconGrey, 2.5);
    c.beginPath();
    c.addEllipse(Rect(15, 15, 30, 30));
    c.strokePath();
    c.beginPath();
    c.moveTo(Point{38, 22});
    c.lineTo(Point{33, 33});
    c.lineTo(Point{22, 38});
    c.lineTo(Point{27, 27});
    c.closePath();
    c.setFillColor(kIconGrey);
    c.fillPath();
}

void warning(Canvas& c) {
    tile(c);
    pictures::roundPen(c, kIconGrey, 2.5);
    c.beginPath();
    c.moveTo(Point{30, 15});
    c.lineTo(Point{46, 43});
    c.lineTo(Point{14, 43});
    c.closePath();
    c.moveTo(Point{30, 25});
    c.lineTo(Point{30, 34});
    c.strokePath();
    c.fillEllipse(Rect(28.5, 37, 3, 3), kIconGrey);
}

void chain(Canvas& c) {
    tile(c);
    pictures::roundPen(c, kIconGrey, 2.5);
    c.save();
    c.translate(30, 30);
    c.rotate(-kPi / 4);
    c.beginPath();
    c.addRoundedRect(Rect(-16, -5, 18, 10), 5);
    c.addRoundedRect(Rect(-2, -5, 18, 10), 5);
    c.strokePath();
    c.restore();
}

void circularArrow(Canvas& c) {
    tile(c);
    pictures::roundPen(c, kIconGrey, 2.5);
    c.beginPath();
    c.arc(Point{30, 30}, 13, -kPi / 3, 1.6 * kPi, true);
    c.strokePath();
    const Point tip{30 + 13 * std::cos(-kPi / 3), 30 + 13 * std::sin(-kPi / 3)};
    c.beginPath();
    c.moveTo(Point{tip.x - 7, tip.y - 1});
    c.lineTo(tip);
    c.lineTo(Point{tip.x - 1, tip.y + 7});
    c.strokePath();
}

void magnifier(Canvas& c) {
    tile(c);
    pictures::roundPen(c, kIconGrey, 2.5);
    c.beginPath();
    c.addEllipse(Rect(16, 16, 20, 20));
    c.moveTo(Point{33, 33});
    c.lineTo(Point{44, 44});
    c.strokePath();
}

void letter(Canvas& c, double left, double bottom, double height) {
    c.moveTo(Point{left, bottom});
    c.lineTo(Point{left + height * 0.4, bottom - height});
    c.lineTo(Point{left + height * 0.8, bottom});
    c.moveTo(Point{left + height * 0.17, bottom - height * 0.4});
    c.lineTo(Point{left + height * 0.63, bottom - height * 0.4});
}

void twoLetters(Canvas& c) {
    tile(c);
    pictures::roundPen(c, kIconGrey, 2.5);
    c.beginPath();
    letter(c, 13, 42, 14);
    letter(c, 28, 42, 24);
    c.strokePath();
}

void chevron(Canvas& c, bool up) {
    pictures::roundPen(c, kIconGrey, 2.5);
    c.beginPath();
    const double tipY = up ? 10 : 20;
    const double armY = up ? 20 : 10;
    c.moveTo(Point{8, armY});
    c.lineTo(Point{15, tipY});
    c.lineTo(Point{22, armY});
    c.strokePath();
}

void globe(Canvas& c) {
    pictures::roundPen(c, kTileWhite, 1.5);
    c.beginPath();
    c.addEllipse(Rect(2, 2, 16, 16));
    c.addEllipse(Rect(6.5, 2, 7, 16));
    c.moveTo(Point{2, 10});
    c.lineTo(Point{18, 10});
    c.strokePath();
}

const pictures::Registration filesMenuImagesGroup("files_menu_images", []() -> pictures::Table {
    return {
        {"im_linksShare_send_friend", [](Canvas& c) { bubble(c, kIconGrey); }, kTileSize},
        {"im_linksShare_life", [](Canvas& c) { ringOfDots(c, kIconGrey); }, kTileSize},
        {"im_linksShare_collection", star, kTileSize},
        {"im_linksShare_send_friend_WX", [](Canvas& c) { bubble(c, kWeChatGreen); }, kTileSize},
        {"im_linksShare_life_WX", [](Canvas& c) { ringOfDots(c, kWeChatGreen); }, kTileSize},
        {"im_linksShare_safari", compass, kTileSize},
        {"im_linksShare_complaint", warning, kTileSize},
        {"im_linksShare_link", chain, kTileSize},
        {"im_linksShare_update", circularArrow, kTileSize},
        {"im_linksShare_search", magnifier, kTileSize},
        {"im_linksShare_type", twoLetters, kTileSize},
        {"im_webpage_up", [](Canvas& c) { chevron(c, true); }, kChevronSize},
        {"im_webpage_down", [](Canvas& c) { chevron(c, false); }, kChevronSize},
        {"browser", globe, kGlobeSize},
    };
});

} // namespace files_menu_images
} // namespace

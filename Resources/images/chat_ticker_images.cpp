// Build-time generator of the picture of the group chat's notice bar,
// drawn with Cairo:
//
//   zpchat_pictures chat_ticker_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "chat_notice", 16 x 16: an orange loudspeaker with two sound waves,
//   the mark in front of the latest announcement.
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
namespace chat_ticker_images {

constexpr Size kChatTickerIconSize{16, 16};
const Color kChatTickerOrange = Color::rgba(245 / 255.0, 145 / 255.0, 40 / 255.0);

void chatTickerSpeaker(Canvas& c) {
    c.setFillColor(kChatTickerOrange);
    // The box and the horn opening to the right.
    c.beginPath();
    c.moveTo(Point{1, 5.5});
    c.lineTo(Point{4.5, 5.5});
    c.lineTo(Point{9, 2});
    c.lineTo(Point{9, 14});
    c.lineTo(Point{4.5, 10.5});
    c.lineTo(Point{1, 10.5});
    c.closePath();
    c.fillPath();
    // The waves.
    c.setStrokeColor(kChatTickerOrange);
    c.setLineWidth(1.3);
    c.beginPath();
    c.moveTo(Point{11, 5.5});
    c.lineTo(Point{12, 8});
    c.lineTo(Point{11, 10.5});
    c.strokePath();
    c.beginPath();
    c.moveTo(Point{13, 3.5});
    c.lineTo(Point{14.7, 8});
    c.lineTo(Point{13, 12.5});
    c.strokePath();
}

const pictures::Registration chatTickerImagesGroup("chat_ticker_images", []() -> pictures::Table {
    const std::vector<pictures::Picture> table = {
        {"chat_notice", chatTickerSpeaker, kChatTickerIconSize},
    };
    return table;
});

} // namespace chat_ticker_images
} // namespace

// Build-time generator of the friend-circle reminder list's pictures, drawn
// with Cairo:
//
//   zpchat_pictures feed_remind_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "newicon_heart_praise", 14 x 14: a like row's heart, filled in the
//   names' blue;
// - "feeds_play_btn_u" and "feeds_play_btn_h_u", 35 x 35: a voice preview's
//   play mark, a white disc with a dark triangle (pressed: a grey disc).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

// Named as well: the pictures program compiles the generators together.
namespace {
namespace feed_remind_images {

constexpr Size kFeedRemindHeartSize{14, 14};
constexpr Size kFeedRemindPlaySize{35, 35};

void feedRemindHeart(Canvas& c) {
    c.beginPath();
    c.moveTo({7, 12.5});
    c.curveTo({1, 8.3}, {0.5, 4.8}, {2.3, 2.9});
    c.curveTo({4.2, 1}, {6.3, 1.9}, {7, 3.8});
    c.curveTo({7.7, 1.9}, {9.8, 1}, {11.7, 2.9});
    c.curveTo({13.5, 4.8}, {13, 8.3}, {7, 12.5});
    c.closePath();
    c.setFillColor(Color::fromRgb(0x576B95));
    c.fillPath();
}

void feedRemindPlay(Canvas& c, Color disc) {
    const double side = kFeedRemindPlaySize.width;
    c.fillEllipse(Rect(0.5, 0.5, side - 1, side - 1), Color::fromRgb(0x000000, 0.25));
    c.fillEllipse(Rect(1.5, 1.5, side - 3, side - 3), disc);
    c.beginPath();
    c.moveTo(Point{side * 0.40, side * 0.28});
    c.lineTo(Point{side * 0.74, side * 0.50});
    c.lineTo(Point{side * 0.40, side * 0.72});
    c.closePath();
    c.setFillColor(Color::fromRgb(0x3A404C));
    c.fillPath();
}

const pictures::Registration feedRemindImagesGroup("feed_remind_images", []() -> pictures::Table {
    return {{"newicon_heart_praise", feedRemindHeart, kFeedRemindHeartSize},
            {"feeds_play_btn_u", [](Canvas& c) { feedRemindPlay(c, Color::fromRgb(0xFFFFFF, 0.9)); },
             kFeedRemindPlaySize},
            {"feeds_play_btn_h_u", [](Canvas& c) { feedRemindPlay(c, Color::fromRgb(0xC8C8C8, 0.9)); },
             kFeedRemindPlaySize}};
});

} // namespace feed_remind_images
} // namespace

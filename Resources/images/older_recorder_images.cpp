// Build-time generator of the older video recorder's pictures, drawn with
// Cairo:
//
//   zpchat_pictures older_recorder_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "recordvideo_normal", 80 x 80: the record button, a white ring round a
//   red disc;
// - "play_press", 80 x 80: the same while recording, the ring round a red
//   rounded square;
// - "tick", 31 x 31: the save mark, a white tick.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

using platform::Canvas;
using platform::Color;
using platform::Rect;
using platform::Size;

// Named as well: the pictures program compiles the generators together.
namespace {
namespace older_recorder_images {

constexpr Size kOlderRecorderButtonSize{80, 80};
constexpr Size kOlderRecorderTickSize{31, 31};
const Color kOlderRecorderRed = Color::fromRgb(0xE8403A);

void olderRecorderRing(Canvas& c) {
    c.beginPath();
    c.addEllipse(Rect(4, 4, 72, 72));
    pictures::roundPen(c, Color::whiteColor(), 6);
    c.strokePath();
}

void olderRecorderNormal(Canvas& c) {
    olderRecorderRing(c);
    c.fillEllipse(Rect(14, 14, 52, 52), kOlderRecorderRed);
}

void olderRecorderPressed(Canvas& c) {
    olderRecorderRing(c);
    c.fillRoundedRect(Rect(26, 26, 28, 28), 5, kOlderRecorderRed);
}

void olderRecorderTick(Canvas& c) { pictures::strokePolyline(c, {{6, 16}, {13, 23}, {25, 9}}, Color::whiteColor(), 3); }

const pictures::Registration olderRecorderImagesGroup("older_recorder_images", []() -> pictures::Table {
    return {{"recordvideo_normal", olderRecorderNormal, kOlderRecorderButtonSize},
            {"play_press", olderRecorderPressed, kOlderRecorderButtonSize},
            {"tick", olderRecorderTick, kOlderRecorderTickSize}};
});

} // namespace older_recorder_images
} // namespace

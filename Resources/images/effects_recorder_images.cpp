// Build-time generator of the effects recorder's pictures, drawn with Cairo:
//
//   zpchat_pictures effects_recorder_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "rss_post_play", 60 x 60: a white play triangle in a dark round;
// - "Accelerate_Audio", 65 x 65: an effect tile, a sound wave over grey;
// - "navi_arrow_left_white", 40 x 40: a white chevron pointing left;
// - "shareactivity_delete", 40 x 40: a white waste bin;
// - "alert_tick", 60 x 60: a white tick in a green round;
// - "publish_toolbar_record_normal", 68 x 69: the record button at rest,
//   a red dot in a white ring;
// - "pub_record_button_4i_h", 68 x 69: the record button while recording,
//   a red rounded square (stop) in the white ring.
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
namespace effects_recorder_images {

const Color kEffectsWhite = Color::rgba(1, 1, 1);
const Color kEffectsRed = Color::rgba(0.91, 0.2, 0.2);

void effectsPlay(Canvas& c) {
    c.fillEllipse(Rect(2, 2, 56, 56), Color::rgba(0, 0, 0, 0.55));
    c.beginPath();
    c.moveTo(Point{23, 17});
    c.lineTo(Point{44, 30});
    c.lineTo(Point{23, 43});
    c.closePath();
    c.setFillColor(kEffectsWhite);
    c.fillPath();
}

void effectsTile(Canvas& c) {
    c.fillRoundedRect(Rect(0, 0, 65, 65), 6, Color::rgba(0.32, 0.32, 0.34));
    const double heights[] = {10, 22, 34, 18, 28, 12};
    for (int i = 0; i < 6; ++i) {
        const double h = heights[i];
        c.fillRoundedRect(Rect(12 + i * 7.5, 32.5 - h / 2, 4, h), 2, kEffectsWhite);
    }
}

void effectsBack(Canvas& c) { pictures::strokePolyline(c, {{25, 10}, {15, 20}, {25, 30}}, kEffectsWhite, 3); }

void effectsDelete(Canvas& c) {
    pictures::strokeLine(c, {10, 12}, {30, 12}, kEffectsWhite, 2.5);
    pictures::strokeLine(c, {17, 8}, {23, 8}, kEffectsWhite, 2.5);
    c.strokeRoundedRect(Rect(13, 15, 14, 18), 2, kEffectsWhite, 2.2);
    pictures::strokeLine(c, {18, 19}, {18, 29}, kEffectsWhite, 1.6);
    pictures::strokeLine(c, {22, 19}, {22, 29}, kEffectsWhite, 1.6);
}

void effectsTick(Canvas& c) {
    c.fillEllipse(Rect(2, 2, 56, 56), Color::rgba(0.16, 0.7, 0.33));
    pictures::strokePolyline(c, {{17, 31}, {26, 40}, {43, 21}}, kEffectsWhite, 4);
}

void effectsRing(Canvas& c) {
    c.beginPath();
    c.addEllipse(Rect(3, 3.5, 62, 62));
    pictures::roundPen(c, kEffectsWhite, 4);
    c.strokePath();
}

void effectsRecord(Canvas& c) {
    effectsRing(c);
    c.fillEllipse(Rect(11, 11.5, 46, 46), kEffectsRed);
}

void effectsRecording(Canvas& c) {
    effectsRing(c);
    c.fillRoundedRect(Rect(22, 22.5, 24, 24), 4, kEffectsRed);
}

const pictures::Registration effectsRecorderImagesGroup("effects_recorder_images", []() -> pictures::Table {
    const std::vector<pictures::Picture> table = {
        {"rss_post_play", effectsPlay, Size{60, 60}},
        {"Accelerate_Audio", effectsTile, Size{65, 65}},
        {"navi_arrow_left_white", effectsBack, Size{40, 40}},
        {"shareactivity_delete", effectsDelete, Size{40, 40}},
        {"alert_tick", effectsTick, Size{60, 60}},
        {"publish_toolbar_record_normal", effectsRecord, Size{68, 69}},
        {"pub_record_button_4i_h", effectsRecording, Size{68, 69}},
    };
    return table;
});

} // namespace effects_recorder_images
} // namespace

// Build-time generator of the house-style pictures, drawn with Cairo:
//
//   zpchat_pictures style_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the check boxes of the style
// factory (a square box and a round one, each empty and ticked; the radio
// box, empty and chosen), the
// header button's background "enter" (stretched where it is used) and the
// empty grid's picture "no_data_for_the_time_being" (an empty tray under a
// blank sheet).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cstdint>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace style_images {

using platform::Canvas;
using platform::Color;
using platform::Rect;
using platform::Size;

constexpr Size kBoxSize{22, 22};

Color styleRgb(uint32_t value) { return Color::fromRgb(value); }

void tick(Canvas& c, Color color) {
    c.save();
    c.setStrokeColor(color);
    c.setLineWidth(2.2);
    c.beginPath();
    c.moveTo({5.5, 11.5});
    c.lineTo({9.5, 15.5});
    c.lineTo({16.5, 7});
    c.strokePath();
    c.restore();
}

void squareBox(Canvas& c, bool ticked) {
    const Rect box(1, 1, 20, 20);
    if (ticked) {
        c.fillRoundedRect(box, 3, styleRgb(0xEF3C34));
        tick(c, Color::whiteColor());
        return;
    }
    c.fillRoundedRect(box, 3, Color::whiteColor());
    c.strokeRoundedRect(box, 3, styleRgb(0xC4C8CF), 1);
}

void roundBox(Canvas& c, bool ticked) {
    const Rect circle(1, 1, 20, 20);
    if (ticked) {
        c.fillEllipse(circle, styleRgb(0xEF3C34));
        tick(c, Color::whiteColor());
        return;
    }
    c.fillEllipse(circle, styleRgb(0xC4C8CF));
    c.fillEllipse(Rect(2, 2, 18, 18), Color::whiteColor());
}

// A radio box: a grey ring, with a red dot inside when chosen.
void radioBox(Canvas& c, bool chosen) {
    c.fillEllipse(Rect(1, 1, 23, 23), styleRgb(0xC4C8CF));
    c.fillEllipse(Rect(2.5, 2.5, 20, 20), Color::whiteColor());
    if (chosen) c.fillEllipse(Rect(7, 7, 11, 11), styleRgb(0xEF3C34));
}

// A light rounded button face with a thin rim.
void headerButton(Canvas& c, Size s) {
    const Rect face(0.5, 0.5, s.width - 1, s.height - 1);
    c.fillRoundedRect(face, 5, styleRgb(0xF5F7FA));
    c.strokeRoundedRect(face, 5, styleRgb(0xDBE0E7), 1);
}

// A blank sheet standing in an open tray, in light greys.
void emptyTray(Canvas& c, Size s) {
    const Color line = styleRgb(0xC9CED6), fill = styleRgb(0xEEF0F3);
    c.fillEllipse(Rect(4, s.height - 14, s.width - 8, 10), styleRgb(0xE3E6EB));
    const Rect sheet(12, 30, s.width - 24, 44);
    c.fillRoundedRect(sheet, 3, Color::whiteColor());
    c.strokeRoundedRect(sheet, 3, line, 1.5);
    for (double y : {40.0, 48.0, 56.0}) c.fillRect(Rect(18, y, s.width - 36, 2), fill);
    c.beginPath();
    c.moveTo({4, 70});
    c.lineTo({14, 64});
    c.lineTo({s.width - 14, 64});
    c.lineTo({s.width - 4, 70});
    c.lineTo({s.width - 4, 88});
    c.lineTo({4, 88});
    c.closePath();
    c.setFillColor(fill);
    c.fillPath();
    c.strokeRoundedRect(Rect(4, 70, s.width - 8, 18), 2, line, 1.5);
}

std::vector<pictures::Picture> styleTable() {
    return {
        {"com_checkbox1_normal", [](Canvas& c) { squareBox(c, false); }, kBoxSize},
        {"com_checkbox1_select", [](Canvas& c) { squareBox(c, true); }, kBoxSize},
        {"select_none", [](Canvas& c) { roundBox(c, false); }, kBoxSize},
        {"select_default", [](Canvas& c) { roundBox(c, true); }, kBoxSize},
        {"com_radiobox_normal", [](Canvas& c) { radioBox(c, false); }, {25, 25}},
        {"com_radiobox_select", [](Canvas& c) { radioBox(c, true); }, {25, 25}},
        {"enter", [](Canvas& c) { headerButton(c, {70, 30}); }, {70, 30}},
        {"no_data_for_the_time_being", [](Canvas& c) { emptyTray(c, {56, 108}); }, {56, 108}},
    };
}

const pictures::Registration styleImagesGroup("style_images", [] { return styleTable(); });

} // namespace style_images
} // namespace

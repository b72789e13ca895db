// Build-time generator of the small controls' pictures, drawn with Cairo:
//
//   zpchat_pictures control_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the multi-select check box
// (an empty grey ring, a green disc with a white tick, and the greyed disc
// of a box that cannot be changed) and the list footer's loading spinner
// (a ring fading round from its head).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace control_images {

using platform::Canvas;
using platform::Color;
using platform::Rect;
using platform::Size;

constexpr Size kCheckBoxSize{22, 22};
constexpr Size kSpinnerSize{15, 15};

Color controlRgb(uint32_t value) { return Color::fromRgb(value); }

void checkBoxTick(Canvas& c, Color color) {
    c.save();
    c.setStrokeColor(color);
    c.setLineWidth(2);
    c.beginPath();
    c.moveTo({6, 11.5});
    c.lineTo({9.5, 15});
    c.lineTo({16, 7.5});
    c.strokePath();
    c.restore();
}

void uncheckedBox(Canvas& c) {
    c.fillEllipse(Rect(1, 1, 20, 20), controlRgb(0xC8C8C8));
    c.fillEllipse(Rect(2.2, 2.2, 17.6, 17.6), Color::whiteColor());
}

void checkedBox(Canvas& c) {
    c.fillEllipse(Rect(1, 1, 20, 20), controlRgb(0x1AAD19));
    checkBoxTick(c, Color::whiteColor());
}

void disabledBox(Canvas& c) {
    c.fillEllipse(Rect(1, 1, 20, 20), controlRgb(0xC8C8C8));
    c.fillEllipse(Rect(2.2, 2.2, 17.6, 17.6), controlRgb(0xE6E6E6));
    checkBoxTick(c, controlRgb(0xB4B4B4));
}

// Twelve short strokes round the centre, darkest at twelve o'clock.
void loadingSpinner(Canvas& c) {
    const platform::Point centre{kSpinnerSize.width / 2, kSpinnerSize.height / 2};
    constexpr int kStrokes = 12;
    c.save();
    c.setLineWidth(1.6);
    for (int i = 0; i < kStrokes; ++i) {
        const double angle = -std::numbers::pi / 2 + 2 * std::numbers::pi * i / kStrokes;
        const double cs = std::cos(angle), sn = std::sin(angle);
        c.setStrokeColor(Color::white(0.45, 1.0 - 0.07 * i));
        c.beginPath();
        c.moveTo({centre.x + 3.5 * cs, centre.y + 3.5 * sn});
        c.lineTo({centre.x + 6.8 * cs, centre.y + 6.8 * sn});
        c.strokePath();
    }
    c.restore();
}

std::vector<pictures::Picture> controlPictures() {
    return {
        {"QV_addressbook_unselected", uncheckedBox, kCheckBoxSize},
        {"QV_addressbook_selected", checkedBox, kCheckBoxSize},
        {"unableCheck_wx2", disabledBox, kCheckBoxSize},
        {"dialog_load", loadingSpinner, kSpinnerSize},
    };
}

const pictures::Registration controlImagesGroup("control_images", [] { return controlPictures(); });

} // namespace control_images
} // namespace

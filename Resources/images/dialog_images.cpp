// Build-time generator of the pictures of the input dialogs, the pickers
// and the base screen's header, drawn with Cairo:
//
//   zpchat_pictures dialog_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for: the picker's row backgrounds
// (a middle row and the last row with rounded bottom corners, each also
// pressed; the rows stretch them, so the 10-point caps are plain), its
// check mark, the orange Finish button (normal and pressed) and the
// header's back arrow.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace dialog_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

constexpr Size kRowSize{30, 38};
constexpr double kRowRadius = 5;

Color hex(uint32_t value) { return Color::fromRgb(value); }

// A list row: filled, with a hairline rim on the sides (and, for the last
// row, along the rounded bottom).
void listRow(Canvas& c, Color fill, bool last) {
    const Color rim = hex(0xDCDCDC);
    const Rect whole(0, 0, kRowSize.width, kRowSize.height);
    if (!last) {
        c.fillRect(whole, fill);
        c.fillRect(Rect(0, 0, 0.5, kRowSize.height), rim);
        c.fillRect(Rect(kRowSize.width - 0.5, 0, 0.5, kRowSize.height), rim);
        return;
    }
    // Square top corners: the rounded rectangle runs on above the picture.
    const Rect body(0.25, -kRowRadius, kRowSize.width - 0.5, kRowSize.height + kRowRadius - 0.25);
    c.save();
    c.clipToRect(whole);
    c.fillRoundedRect(body, kRowRadius, fill);
    c.strokeRoundedRect(body, kRowRadius, rim, 0.5);
    c.restore();
}

// A green disc with a white tick.
void checkMark(Canvas& c) {
    c.fillEllipse(Rect(0, 0, 20, 20), hex(0x1AAD19));
    c.beginPath();
    c.moveTo({5, 10.5});
    c.lineTo({8.5, 14});
    c.lineTo({15, 6.5});
    c.setStrokeColor(Color::whiteColor());
    c.setLineWidth(2);
    c.strokePath();
}

// A rounded orange button.
void orangeButton(Canvas& c, Size s, uint32_t fill) {
    c.fillRoundedRect(Rect(0, 0, s.width, s.height), kRowRadius, hex(fill));
}

// A dark chevron pointing left, centred in the picture.
void backArrow(Canvas& c, Size s) {
    c.beginPath();
    c.moveTo({s.width / 2 + 4, s.height / 2 - 9});
    c.lineTo({s.width / 2 - 5, s.height / 2});
    c.lineTo({s.width / 2 + 4, s.height / 2 + 9});
    c.setStrokeColor(hex(0x333333));
    c.setLineWidth(2.5);
    c.strokePath();
}

std::vector<pictures::Picture> dialogPictures() {
    const Color white = Color::whiteColor();
    const Color pressed = hex(0xE6E6E6);
    return {
        {"set_list_up", [=](Canvas& c) { listRow(c, white, false); }, kRowSize},
        {"set_list_up_press", [=](Canvas& c) { listRow(c, pressed, false); }, kRowSize},
        {"set_list_down", [=](Canvas& c) { listRow(c, white, true); }, kRowSize},
        {"set_list_down_press", [=](Canvas& c) { listRow(c, pressed, true); }, kRowSize},
        {"icon_selected", checkMark, {20, 20}},
        {"button_orange", [](Canvas& c) { orangeButton(c, kRowSize, 0xFF8A00); }, kRowSize},
        {"button_orange_press", [](Canvas& c) { orangeButton(c, kRowSize, 0xD97400); }, kRowSize},
        {"title_back", [](Canvas& c) { backArrow(c, {30, 30}); }, {30, 30}},
    };
}

const pictures::Registration dialogImagesGroup("dialog_images", [] { return dialogPictures(); });

} // namespace dialog_images
} // namespace

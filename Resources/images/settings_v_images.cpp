// Build-time generator of the privacy screen's card ends, drawn with Cairo:
//
//   zpchat_pictures settings_v_images <output folder>
//
// writes "kuai_shang" (the card's top: white, the two upper corners rounded
// by 8 points, the card border on the top and sides) and "kuai_xia" (the
// same turned over: the bottom end) at 2x and 3x, 355 x 56 points: one
// 56-point row of a card on a 375-point screen with 10-point edges, which
// the rows stretch to their width.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace settings_v_images {

using platform::Canvas;
using platform::Color;
using platform::Rect;

constexpr double kCardWidth = 355;
constexpr double kRowHeight = 56;
constexpr double kCorner = 8;
// UIFactory's card border (cardBorderColor, cardBorderWithd).
const Color kBorder = Color::rgba(219 / 255.0, 224 / 255.0, 231 / 255.0);
constexpr double kBorderWidth = 0.5;

// A card end: the rounded card reaches past the open edge, so only the
// corners of the drawn end are round and the open edge has no border.
void cardEnd(Canvas& c, bool top) {
    const double inset = kBorderWidth / 2;
    const Rect card(inset, top ? inset : -kCorner * 2, kCardWidth - 2 * inset, kRowHeight + kCorner * 2 - inset);
    c.fillRoundedRect(card, kCorner, Color::whiteColor());
    c.strokeRoundedRect(card, kCorner, kBorder, kBorderWidth);
}

const pictures::Registration settingsVImagesGroup("settings_v_images", [] {
    return std::vector<pictures::Picture>{
        {"kuai_shang", [](Canvas& c) { cardEnd(c, true); }, {kCardWidth, kRowHeight}},
        {"kuai_xia", [](Canvas& c) { cardEnd(c, false); }, {kCardWidth, kRowHeight}},
    };
});

} // namespace settings_v_images
} // namespace

// Build-time generator of the group sign-in's pictures, drawn with Cairo:
//
//   zpchat_pictures groups_signin_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the calendar's close button
// (a 29-point white ring with a cross), its month arrows (8 x 13 white
// chevrons), the card's binder rings (13 x 31, a grey ring hanging from a
// bar) and the sign-in screen's banner (375 x 150, red bands with light
// circles).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace groups_signin_images {

using platform::Canvas;
using platform::Color;
using platform::Rect;

void signInClose(Canvas& c) {
    c.fillEllipse(Rect(0, 0, 29, 29), Color::rgba(1, 1, 1, 0.25));
    c.beginPath();
    c.addEllipse(Rect(1, 1, 27, 27));
    c.setStrokeColor(Color::whiteColor());
    c.setLineWidth(1.5);
    c.strokePath();
    c.beginPath();
    c.moveTo({10, 10});
    c.lineTo({19, 19});
    c.moveTo({19, 10});
    c.lineTo({10, 19});
    c.setLineWidth(2);
    c.strokePath();
}

void signInChevron(Canvas& c, bool left) {
    c.beginPath();
    c.moveTo({left ? 7.0 : 1.0, 1});
    c.lineTo({left ? 1.5 : 6.5, 6.5});
    c.lineTo({left ? 7.0 : 1.0, 12});
    c.setStrokeColor(Color::whiteColor());
    c.setLineWidth(1.8);
    c.strokePath();
}

void signInRing(Canvas& c) {
    c.fillRoundedRect(Rect(3, 0, 7, 18), 3.5, Color::fromRgb(0xC41650));
    c.fillRoundedRect(Rect(4.5, 12, 4, 19), 2, Color::fromRgb(0xBCC1C7));
    c.fillEllipse(Rect(4.5, 26, 4, 4), Color::fromRgb(0x8F969E));
}

void signInBanner(Canvas& c) {
    c.fillRect(Rect(0, 0, 375, 150), Color::fromRgb(0xFF1C63));
    c.fillRect(Rect(0, 90, 375, 60), Color::fromRgb(0xF0185A));
    c.fillEllipse(Rect(250, -60, 180, 180), Color::rgba(1, 1, 1, 0.12));
    c.fillEllipse(Rect(300, 40, 120, 120), Color::rgba(1, 1, 1, 0.10));
    c.fillEllipse(Rect(-40, 80, 140, 140), Color::rgba(1, 1, 1, 0.08));
}

std::vector<pictures::Picture> groupsSignInPictures() {
    return {
        {"QV_CallenderClose", signInClose, {29, 29}},
        {"callenderLeftArrow", [](Canvas& c) { signInChevron(c, true); }, {8, 13}},
        {"callenderRightArrow", [](Canvas& c) { signInChevron(c, false); }, {8, 13}},
        {"QV_Callender_FK", signInRing, {13, 31}},
        {"QV_GroupSignIn_Image", signInBanner, {375, 150}},
    };
}

const pictures::Registration groupsSigninImagesGroup("groups_signin_images", [] { return groupsSignInPictures(); });

} // namespace groups_signin_images
} // namespace

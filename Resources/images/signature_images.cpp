// Build-time generator of the daily sign-in's pictures, drawn with Cairo:
//
//   zpchat_pictures signature_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for a day's closed red packet
// (33 x 44, red with a gold clasp), its opened one (33 x 80, the packet
// open with a coin standing out), the pink background of a locked button
// (200 x 44, rounded) and the red background of the bottom button
// (200 x 44, rounded, a lighter top band).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace signature_images {

using platform::Canvas;
using platform::Color;
using platform::Rect;

void closedPacket(Canvas& c) {
    c.fillRoundedRect(Rect(0, 0, 33, 44), 4, Color::fromRgb(0xE8402F));
    c.fillRoundedRect(Rect(0, 0, 33, 16), 4, Color::fromRgb(0xD1321F));
    c.fillEllipse(Rect(11, 10, 11, 11), Color::fromRgb(0xF8C54A));
}

void openedPacket(Canvas& c) {
    c.fillRoundedRect(Rect(0, 36, 33, 44), 4, Color::fromRgb(0xE8402F));
    c.fillRoundedRect(Rect(3, 4, 27, 40), 3, Color::fromRgb(0xFFF3E0));
    c.fillEllipse(Rect(7, 10, 19, 19), Color::fromRgb(0xF8C54A));
    c.fillEllipse(Rect(11, 14, 11, 11), Color::fromRgb(0xF0A830));
    c.fillRect(Rect(0, 40, 33, 6), Color::fromRgb(0xD1321F));
}

void pinkButton(Canvas& c) { c.fillRoundedRect(Rect(0, 0, 200, 44), 22, Color::fromRgb(0xF7B8B3)); }

void bottomButton(Canvas& c) {
    c.fillRoundedRect(Rect(0, 0, 200, 44), 22, Color::fromRgb(0xEF3C34));
    c.fillRoundedRect(Rect(4, 3, 192, 16), 8, Color::rgba(1, 1, 1, 0.15));
}

std::vector<pictures::Picture> signaturePictures() {
    return {
        {"QV_RedPocket", closedPacket, {33, 44}},
        {"QV_OpenRedPocket", openedPacket, {33, 80}},
        {"QV_PinkBtn", pinkButton, {200, 44}},
        {"QV_SignatureBottomBtn2", bottomButton, {200, 44}},
    };
}

const pictures::Registration signatureImagesGroup("signature_images", [] { return signaturePictures(); });

} // namespace signature_images
} // namespace

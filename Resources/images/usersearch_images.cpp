// Build-time generator of the add-friend page's pictures, drawn with Cairo:
//
//   zpchat_pictures usersearch_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the invitation row's icon (a
// 30-point orange rounded square with a white envelope) and the QR icon
// beside the user's account (a 16-point grey QR glyph: three finder squares
// and a few modules).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace usersearch_images {

using platform::Canvas;
using platform::Color;
using platform::Rect;

void usersearchInvite(Canvas& c) {
    c.fillRoundedRect(Rect(0, 0, 30, 30), 7, Color::fromRgb(0xF57C00));
    c.strokeRoundedRect(Rect(7, 9, 16, 12), 1.5, Color::whiteColor(), 1.6);
    c.beginPath();
    c.moveTo({7.5, 9.5});
    c.lineTo({15, 16});
    c.lineTo({22.5, 9.5});
    c.setStrokeColor(Color::whiteColor());
    c.setLineWidth(1.6);
    c.strokePath();
}

void usersearchQrFinder(Canvas& c, double x, double y, Color ink) {
    c.strokeRect(Rect(x + 0.5, y + 0.5, 5, 5), ink, 1);
    c.fillRect(Rect(x + 2, y + 2, 2, 2), ink);
}

void usersearchQrCode(Canvas& c) {
    const Color ink = Color::fromRgb(0x8C9AB8);
    usersearchQrFinder(c, 0, 0, ink);
    usersearchQrFinder(c, 10, 0, ink);
    usersearchQrFinder(c, 0, 10, ink);
    for (const Rect& module : {Rect(10, 10, 2, 2), Rect(13, 10, 3, 2), Rect(10, 13, 2, 3), Rect(13, 14, 3, 2),
                               Rect(7, 2, 2, 2), Rect(7, 7, 2, 2), Rect(2, 7, 2, 2)})
        c.fillRect(module, ink);
}

std::vector<pictures::Picture> usersearchPictures() {
    return {
        {"QV_addressbook_invitefriend", usersearchInvite, {30, 30}},
        {"QV_addressbook_qrcode", usersearchQrCode, {16, 16}},
    };
}

const pictures::Registration usersearchImagesGroup("usersearch_images", [] { return usersearchPictures(); });

} // namespace usersearch_images
} // namespace

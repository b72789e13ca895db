// Build-time generator of the phone contacts screen's pictures, drawn with
// Cairo:
//
//   zpchat_pictures phonecontacts_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the invitation row's icon of
// the latest-contacts header (a 25-point green circle with a white speech
// bubble holding three dots: an invitation by text message).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace phonecontacts_images {

using platform::Color;
using platform::Rect;

void phonecontactsInvite(platform::Canvas& c) {
    c.fillEllipse(Rect(0, 0, 25, 25), Color::fromRgb(0x4FC557));
    c.fillRoundedRect(Rect(5.5, 6.5, 14, 10), 3, Color::whiteColor());
    c.beginPath();
    c.moveTo({8, 16});
    c.lineTo({8, 19.5});
    c.lineTo({11.5, 16});
    c.closePath();
    c.setFillColor(Color::whiteColor());
    c.fillPath();
    for (double x : {9.0, 12.5, 16.0}) c.fillEllipse(Rect(x - 1, 10.5, 2, 2), Color::fromRgb(0x4FC557));
}

std::vector<pictures::Picture> phonecontactsPictures() {
    return {
        {"ic_ct_msg_invite", phonecontactsInvite, {25, 25}},
    };
}

const pictures::Registration phonecontactsImagesGroup("phonecontacts_images", [] { return phonecontactsPictures(); });

} // namespace phonecontacts_images
} // namespace

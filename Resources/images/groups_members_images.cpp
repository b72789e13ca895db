// Build-time generator of the member list's marks, drawn with Cairo:
//
//   zpchat_pictures groups_members_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the mute mark (a 20-point red
// disc with a white mouth crossed out) and the invisible member's mark (a
// 20-point grey disc with a white eye crossed out).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace groups_members_images {

using platform::Canvas;
using platform::Color;
using platform::Rect;

void groupsMembersSlash(Canvas& c) {
    c.beginPath();
    c.moveTo({5, 15});
    c.lineTo({15, 5});
    c.setStrokeColor(Color::whiteColor());
    c.setLineWidth(1.6);
    c.strokePath();
}

void groupsMembersMute(Canvas& c) {
    c.fillEllipse(Rect(0, 0, 20, 20), Color::fromRgb(0xEF3C34));
    c.strokeRoundedRect(Rect(5, 8, 10, 4), 2, Color::whiteColor(), 1.4);
    groupsMembersSlash(c);
}

void groupsMembersInvisible(Canvas& c) {
    c.fillEllipse(Rect(0, 0, 20, 20), Color::fromRgb(0x8F9CBB));
    c.strokeRoundedRect(Rect(4, 7, 12, 6), 3, Color::whiteColor(), 1.4);
    c.fillEllipse(Rect(8.5, 8.5, 3, 3), Color::whiteColor());
    groupsMembersSlash(c);
}

std::vector<pictures::Picture> groupsMembersPictures() {
    return {
        {"icon_jinyanbiaozhi", groupsMembersMute, {20, 20}},
        {"icon_yinshenbiaozhi", groupsMembersInvisible, {20, 20}},
    };
}

const pictures::Registration groupsMembersImagesGroup("groups_members_images", [] { return groupsMembersPictures(); });

} // namespace groups_members_images
} // namespace

// The my-groups list's menu button, drawn at build time: writes
// <name>@2x.png and <name>@3x.png of "group_list_menu", a 24 x 24 point
// picture of three rounded bars, one under the other, in the header's dark
// grey.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace group_menu_images {

using platform::Canvas;
using platform::Color;
using platform::Rect;

const Color kGroupMenuColor = Color::rgba(51 / 255.0, 51 / 255.0, 51 / 255.0);

void groupListMenu(Canvas& c) {
    for (const double y : {5.0, 11.0, 17.0}) {
        c.beginPath();
        c.addRoundedRect(Rect(3, y, 18, 2.5), 1.25);
        c.setFillColor(kGroupMenuColor);
        c.fillPath();
    }
}

std::vector<pictures::Picture> groupMenuPictures() { return {{"group_list_menu", groupListMenu, {24, 24}}}; }

const pictures::Registration groupMenuImagesGroup("group_menu_images", [] { return groupMenuPictures(); });

} // namespace group_menu_images
} // namespace

// Build-time generator of the organisation tree's pictures, drawn with
// Cairo:
//
//   zpchat_pictures organisation_tree_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for: the department row's arrow
// "arrow_right" (a grey chevron pointing right, turned down by the row
// while it is expanded) and its add button "org_tree_add" (a blue ring
// with a plus), and the tree's menu entries' icon "me_press" (a white
// ring with a dot, for the dark pop-up list).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace organisation_tree_images {

using platform::Canvas;
using platform::Color;
using platform::Rect;

const Color kOrgTreeGrey = Color::fromRgb(0x8E98A8);
const Color kOrgTreeBlue = Color::fromRgb(0x2F7BF5);

// 20 x 20: a chevron pointing right, centred.
void orgTreeArrow(Canvas& c) { pictures::strokePolyline(c, {{8, 5}, {13, 10}, {8, 15}}, kOrgTreeGrey, 1.8); }

// 22 x 22: a ring with a plus.
void orgTreeAdd(Canvas& c) {
    pictures::roundPen(c, kOrgTreeBlue, 1.6);
    c.beginPath();
    c.addEllipse(Rect(1.5, 1.5, 19, 19));
    c.strokePath();
    pictures::strokeLine(c, {11, 6.5}, {11, 15.5}, kOrgTreeBlue, 1.6);
    pictures::strokeLine(c, {6.5, 11}, {15.5, 11}, kOrgTreeBlue, 1.6);
}

// 20 x 20: a white ring with a dot in it.
void orgTreeMenuIcon(Canvas& c) {
    pictures::roundPen(c, Color::whiteColor(), 1.6);
    c.beginPath();
    c.addEllipse(Rect(3, 3, 14, 14));
    c.strokePath();
    c.beginPath();
    c.addEllipse(Rect(8, 8, 4, 4));
    c.setFillColor(Color::whiteColor());
    c.fillPath();
}

std::vector<pictures::Picture> orgTreeTable() {
    return {
        {"arrow_right", [](Canvas& c) { orgTreeArrow(c); }, {20, 20}},
        {"org_tree_add", [](Canvas& c) { orgTreeAdd(c); }, {22, 22}},
        {"me_press", [](Canvas& c) { orgTreeMenuIcon(c); }, {20, 20}},
    };
}

const pictures::Registration orgTreeImagesGroup("organisation_tree_images", [] { return orgTreeTable(); });

} // namespace organisation_tree_images
} // namespace

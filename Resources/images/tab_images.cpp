// Build-time generator of the main screen's tab bar pictures, drawn with
// Cairo:
//
//   zpchat_pictures tab_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the tab icons (24-point line
// drawings, grey when the tab is not chosen, red when it is), the server
// tab's default icon, the placeholders shown while an icon loads from an
// address, and the tab bar's background.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cmath>
#include <functional>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace tab_images {

using platform::Canvas;
using platform::Color;
using platform::Rect;

const Color kTabGrey = Color::fromRgb(0xBAC3D5);
const Color kTabRed = Color::fromRgb(0xEF3C34);
constexpr double kTabLine = 1.8;

void tabStroke(Canvas& c, Color color) {
    c.setStrokeColor(color);
    c.setLineWidth(kTabLine);
    c.strokePath();
}

// A speech bubble with its tail at the lower left.
void tabMessage(Canvas& c, Color color) {
    c.beginPath();
    c.addRoundedRect(Rect(2.5, 3.5, 19, 14), 4);
    tabStroke(c, color);
    c.beginPath();
    c.moveTo({6, 17.5});
    c.lineTo({5, 21.5});
    c.lineTo({10.5, 17.5});
    tabStroke(c, color);
    for (double x : {8.0, 12.0, 16.0}) c.fillEllipse(Rect(x - 1.2, 9.3, 2.4, 2.4), color);
}

// A head and shoulders.
void tabContact(Canvas& c, Color color) {
    c.beginPath();
    c.addEllipse(Rect(8, 3, 8, 8));
    tabStroke(c, color);
    c.beginPath();
    c.arc({12, 21}, 7.5, M_PI, 2 * M_PI);
    tabStroke(c, color);
}

// A compass: a ring and its needle.
void tabFind(Canvas& c, Color color) {
    c.beginPath();
    c.addEllipse(Rect(2.5, 2.5, 19, 19));
    tabStroke(c, color);
    c.beginPath();
    c.moveTo({15.5, 8.5});
    c.lineTo({13.2, 13.2});
    c.lineTo({8.5, 15.5});
    c.lineTo({10.8, 10.8});
    c.closePath();
    c.setFillColor(color);
    c.fillPath();
}

// A face in a ring: the person's own tab.
void tabMine(Canvas& c, Color color) {
    c.beginPath();
    c.addEllipse(Rect(2.5, 2.5, 19, 19));
    tabStroke(c, color);
    c.fillEllipse(Rect(7.8, 8.5, 2.4, 2.4), color);
    c.fillEllipse(Rect(13.8, 8.5, 2.4, 2.4), color);
    c.beginPath();
    c.arc({12, 13}, 4.5, 0.15 * M_PI, 0.85 * M_PI);
    tabStroke(c, color);
}

// A globe: the server tab when its configuration names no icon.
void tabWeb(Canvas& c) {
    c.beginPath();
    c.addEllipse(Rect(2.5, 2.5, 19, 19));
    tabStroke(c, kTabGrey);
    c.beginPath();
    c.addEllipse(Rect(7.5, 2.5, 9, 19));
    tabStroke(c, kTabGrey);
    c.beginPath();
    c.moveTo({2.5, 12});
    c.lineTo({21.5, 12});
    tabStroke(c, kTabGrey);
}

// A rounded square with a dot: the stand-in while an icon loads.
void tabPlaceholder(Canvas& c, Color color) {
    c.fillRoundedRect(Rect(3, 3, 18, 18), 4, color.withAlpha(0.35));
    c.fillEllipse(Rect(9, 9, 6, 6), color);
}

// White with a hairline along the top: the tab bar's background.
void tabBarBackground(Canvas& c) {
    c.fillRect(Rect(0, 0, 20, 20), Color::whiteColor());
    c.fillRect(Rect(0, 0, 20, 0.5), Color::fromRgb(0xDDDDDD));
}

std::vector<pictures::Picture> tabPictures() {
    using Draw = std::function<void(Canvas&, Color)>;
    std::vector<pictures::Picture> table;
    const platform::Size icon{24, 24};
    auto both = [&](const char* grey, const char* red, Draw draw) {
        table.push_back({grey, [draw](Canvas& c) { draw(c, kTabGrey); }, icon});
        table.push_back({red, [draw](Canvas& c) { draw(c, kTabRed); }, icon});
    };
    both("tab_icon_message_grey", "tab_icon_message", tabMessage);
    both("tab_icon_contact_grey", "tab_icon_contact", tabContact);
    both("tab_icon_find_grey", "tab_icon_find", tabFind);
    both("tab_icon_wd_grey", "tab_icon_wd", tabMine);
    both("guangchangmoren", "guangchangxuanzhong", tabPlaceholder);
    table.push_back({"wk", tabWeb, icon});
    table.push_back({"MessageListCellBkg", tabBarBackground, {20, 20}});
    return table;
}

const pictures::Registration tabImagesGroup("tab_images", [] { return tabPictures(); });

} // namespace tab_images
} // namespace

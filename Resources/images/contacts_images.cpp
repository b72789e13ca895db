// Build-time generator of the contacts tab's pictures, drawn with Cairo:
//
//   zpchat_pictures contacts_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the friend list's header-row
// icons (48-point coloured rounded squares with a white line drawing: new
// friends, groups, labels, colleagues) and the tab's add button (a plus in
// a ring, 28 points).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cmath>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace contacts_images {

using platform::Canvas;
using platform::Color;
using platform::Rect;

constexpr double kContactsLine = 2.4;

void contactsStroke(Canvas& c, Color color, double width = kContactsLine) {
    c.setStrokeColor(color);
    c.setLineWidth(width);
    c.strokePath();
}

// A head and shoulders at (x, y), `scale` of the 24-point drawing.
void contactsPerson(Canvas& c, double x, double y, double scale) {
    c.beginPath();
    c.addEllipse(Rect(x + 8 * scale, y + 3 * scale, 8 * scale, 8 * scale));
    contactsStroke(c, Color::whiteColor());
    c.beginPath();
    c.arc({x + 12 * scale, y + 21 * scale}, 7.5 * scale, M_PI, 2 * M_PI);
    contactsStroke(c, Color::whiteColor());
}

void contactsTile(Canvas& c, Color color) { c.fillRoundedRect(Rect(0, 0, 48, 48), 10, color); }

void contactsNewFriend(Canvas& c) {
    contactsTile(c, Color::fromRgb(0xF5A623));
    contactsPerson(c, 8, 11, 1.1);
    c.beginPath();
    c.moveTo({33, 16});
    c.lineTo({33, 26});
    c.moveTo({28, 21});
    c.lineTo({38, 21});
    contactsStroke(c, Color::whiteColor());
}

void contactsGroup(Canvas& c) {
    contactsTile(c, Color::fromRgb(0x4CAF50));
    contactsPerson(c, 5, 13, 0.95);
    contactsPerson(c, 20, 13, 0.95);
}

void contactsLabel(Canvas& c) {
    contactsTile(c, Color::fromRgb(0x3B8BEA));
    c.beginPath();
    c.moveTo({14, 14});
    c.lineTo({27, 14});
    c.lineTo({35, 24});
    c.lineTo({27, 34});
    c.lineTo({14, 34});
    c.closePath();
    contactsStroke(c, Color::whiteColor());
    c.fillEllipse(Rect(18, 22, 4, 4), Color::whiteColor());
}

void contactsColleague(Canvas& c) {
    contactsTile(c, Color::fromRgb(0x8E6CEF));
    c.beginPath();
    c.addRoundedRect(Rect(12, 18, 24, 16), 3);
    contactsStroke(c, Color::whiteColor());
    c.beginPath();
    c.addRoundedRect(Rect(19, 13, 10, 5), 2);
    contactsStroke(c, Color::whiteColor());
}

void contactsAdd(Canvas& c) {
    const Color ink = Color::fromRgb(0x333333);
    c.beginPath();
    c.addEllipse(Rect(3, 3, 22, 22));
    contactsStroke(c, ink, 1.8);
    c.beginPath();
    c.moveTo({14, 9});
    c.lineTo({14, 19});
    c.moveTo({9, 14});
    c.lineTo({19, 14});
    contactsStroke(c, ink, 1.8);
}

std::vector<pictures::Picture> contactsPictures() {
    const platform::Size tile{48, 48};
    return {
        {"QV_addressbook_new_friend", contactsNewFriend, tile},
        {"QV_addressbook_group", contactsGroup, tile},
        {"QV_addressbook_label", contactsLabel, tile},
        {"QV_addressbook_colleague", contactsColleague, tile},
        {"QV_addressbook_add", contactsAdd, {28, 28}},
    };
}

const pictures::Registration contactsImagesGroup("contacts_images", [] { return contactsPictures(); });

} // namespace contacts_images
} // namespace

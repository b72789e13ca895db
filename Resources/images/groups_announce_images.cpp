// Build-time generator of the announcement editor's and the strong
// reminder's pictures, drawn with Cairo:
//
//   zpchat_pictures groups_announce_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the editor's check box (off: a
// grey ring; on: a red disc with a white tick), the reminder's placeholder
// avatar (a grey disc with a white head and shoulders), the dot at the
// title bars' ends (a white disc), "ignore" (a translucent white disc with
// a white cross), "enter group" (a red disc with a white arrow into a door)
// and the help mark (a white ring around a question mark drawn in lines).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <numbers>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace groups_announce_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;

constexpr Color kRed = Color{239 / 255.0, 60 / 255.0, 52 / 255.0, 1.0};

void strokeLines(Canvas& c, std::initializer_list<Point> points, Color color, double width) {
    c.beginPath();
    bool first = true;
    for (const Point p : points) {
        if (first) c.moveTo(p);
        else c.lineTo(p);
        first = false;
    }
    c.setStrokeColor(color);
    c.setLineWidth(width);
    c.strokePath();
}

void checkOff(Canvas& c) {
    c.beginPath();
    c.addEllipse(Rect(1, 1, 18, 18));
    c.setStrokeColor(Color::white(150 / 255.0));
    c.setLineWidth(1.5);
    c.strokePath();
}

void checkOn(Canvas& c) {
    c.fillEllipse(Rect(0, 0, 20, 20), kRed);
    strokeLines(c, {{5.5, 10.5}, {8.8, 13.8}, {14.5, 7}}, Color::whiteColor(), 2);
}

void circleUser(Canvas& c) {
    c.fillEllipse(Rect(0, 0, 50, 50), Color::white(0.78));
    c.save();
    c.beginPath();
    c.addEllipse(Rect(0, 0, 50, 50));
    c.clipToPath();
    c.fillEllipse(Rect(17, 10, 16, 16), Color::whiteColor());
    c.fillEllipse(Rect(8, 29, 34, 30), Color::whiteColor());
    c.restore();
}

void dot(Canvas& c) { c.fillEllipse(Rect(0, 0, 9, 9), Color::whiteColor()); }

void ignoreReminder(Canvas& c) {
    c.fillEllipse(Rect(0, 0, 55, 55), Color::whiteColor().withAlpha(0.25));
    c.beginPath();
    c.addEllipse(Rect(1, 1, 53, 53));
    c.setStrokeColor(Color::whiteColor());
    c.setLineWidth(2);
    c.strokePath();
    strokeLines(c, {{19, 19}, {36, 36}}, Color::whiteColor(), 3);
    strokeLines(c, {{36, 19}, {19, 36}}, Color::whiteColor(), 3);
}

void intoGroup(Canvas& c) {
    c.fillEllipse(Rect(0, 0, 55, 55), kRed);
    // The door, open on its left.
    strokeLines(c, {{27, 17}, {37, 17}, {37, 38}, {27, 38}}, Color::whiteColor(), 2.5);
    // The arrow going in.
    strokeLines(c, {{15, 27.5}, {31, 27.5}}, Color::whiteColor(), 2.5);
    strokeLines(c, {{25, 21.5}, {31, 27.5}, {25, 33.5}}, Color::whiteColor(), 2.5);
}

void questionMark(Canvas& c) {
    c.beginPath();
    c.addEllipse(Rect(0.75, 0.75, 13.5, 13.5));
    c.setStrokeColor(Color::white(0.8));
    c.setLineWidth(1.2);
    c.strokePath();
    c.beginPath();
    c.arc({7.5, 5.8}, 2.3, std::numbers::pi, 2.3 * std::numbers::pi);
    c.lineTo({7.5, 9.2});
    c.setStrokeColor(Color::white(0.8));
    c.setLineWidth(1.3);
    c.strokePath();
    c.fillEllipse(Rect(6.8, 10.4, 1.4, 1.4), Color::white(0.8));
}

std::vector<pictures::Picture> groupsAnnouncePictures() {
    return {
        {"selected_fause", checkOff, {20, 20}},  {"selected_true", checkOn, {20, 20}},
        {"circleUser", circleUser, {50, 50}},     {"video_yuan", dot, {9, 9}},
        {"ignoreReminder", ignoreReminder, {55, 55}}, {"intoGroup", intoGroup, {55, 55}},
        {"questionMark", questionMark, {15, 15}},
    };
}

const pictures::Registration groupsAnnounceImagesGroup("groups_announce_images", [] { return groupsAnnouncePictures(); });

} // namespace groups_announce_images
} // namespace

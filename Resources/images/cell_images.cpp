// Build-time generator of the conversation rows' small icons, drawn with
// Cairo:
//
//   zpchat_pictures cell_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
//   "msg_replay_icon"  23 x 23: the quick-reply button, a blue-grey round
//                      speech bubble with a white arrow bending back left;
//   "msg_stick_icon"   15 x 15: the pin marker, a blue-grey push pin;
//   "msg_not_push"     15 x 15: the mute icon, a grey bell struck through.
// Everything around the shapes is transparent.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <numbers>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace cell_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;

const Color kCellIconBlueGrey = Color::rgba(143 / 255.0, 156 / 255.0, 187 / 255.0);
const Color kCellIconGrey = Color::rgba(186 / 255.0, 195 / 255.0, 213 / 255.0);

// A round bubble with a tail at the lower left, and in it an arrow that
// comes from the right and bends back to point left.
void cellReplyIcon(Canvas& c) {
    c.fillEllipse(Rect(1, 1, 20, 19), kCellIconBlueGrey);
    c.beginPath();
    c.moveTo({3, 15});
    c.lineTo({1.5, 22});
    c.lineTo({9, 18.5});
    c.closePath();
    c.setFillColor(kCellIconBlueGrey);
    c.fillPath();

    // The shaft: from the right, down and round to the left.
    c.beginPath();
    c.moveTo({16, 14.5});
    c.curveTo({16, 10}, {13, 8.5}, {9, 8.5});
    c.lineTo({7.5, 8.5});
    c.setStrokeColor(Color::whiteColor());
    c.setLineWidth(2);
    c.strokePath();
    // The head, pointing left.
    c.beginPath();
    c.moveTo({5, 8.5});
    c.lineTo({9.5, 4.5});
    c.lineTo({9.5, 12.5});
    c.closePath();
    c.setFillColor(Color::whiteColor());
    c.fillPath();
}

// A push pin leaning to the right: round head, a collar, the needle.
void cellStickIcon(Canvas& c) {
    c.save();
    c.translate(7.5, 7.5);
    c.rotate(std::numbers::pi / 4);
    c.translate(-7.5, -7.5);
    // Head and collar.
    c.fillRoundedRect(Rect(4.5, 0.5, 6, 6), 2, kCellIconBlueGrey);
    c.fillRoundedRect(Rect(3, 6, 9, 2.5), 1, kCellIconBlueGrey);
    // Needle.
    c.beginPath();
    c.moveTo({6.8, 8.5});
    c.lineTo({8.2, 8.5});
    c.lineTo({7.5, 14.5});
    c.closePath();
    c.setFillColor(kCellIconBlueGrey);
    c.fillPath();
    c.restore();
}

// A bell (dome, flared rim, clapper) with a line across it from the top
// left to the bottom right.
void cellMuteIcon(Canvas& c) {
    c.beginPath();
    c.moveTo({2.5, 11});
    c.curveTo({4, 9.5}, {4, 8}, {4, 6.5});
    c.curveTo({4, 3.8}, {5.6, 2.2}, {7.5, 2.2});
    c.curveTo({9.4, 2.2}, {11, 3.8}, {11, 6.5});
    c.curveTo({11, 8}, {11, 9.5}, {12.5, 11});
    c.closePath();
    c.setFillColor(kCellIconGrey);
    c.fillPath();
    c.fillEllipse(Rect(6.3, 11.3, 2.4, 2.4), kCellIconGrey);
    c.fillEllipse(Rect(6.7, 0.8, 1.6, 1.6), kCellIconGrey);

    // The stroke, with a white edge so that it reads over the bell.
    c.beginPath();
    c.moveTo({1.5, 1.5});
    c.lineTo({13.5, 13.5});
    c.setStrokeColor(Color::whiteColor());
    c.setLineWidth(2.6);
    c.strokePath();
    c.beginPath();
    c.moveTo({1.5, 1.5});
    c.lineTo({13.5, 13.5});
    c.setStrokeColor(kCellIconGrey);
    c.setLineWidth(1.3);
    c.strokePath();
}

std::vector<pictures::Picture> cellPictures() {
    return {
        {"msg_replay_icon", cellReplyIcon, {23, 23}},
        {"msg_stick_icon", cellStickIcon, {15, 15}},
        {"msg_not_push", cellMuteIcon, {15, 15}},
    };
}

const pictures::Registration cellImagesGroup("cell_images", [] { return cellPictures(); });

} // namespace cell_images
} // namespace

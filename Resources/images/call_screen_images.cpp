// Build-time generator of the call screen's pictures, drawn with Cairo:
//
//   zpchat_pictures call_screen_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the shrink button "callHide"
// (two arrows pointing into a corner on a dark disc), the mini window's
// "callShow" (a white handset on a green disc) and the invite button
// "audio_invite" (a person with a plus on a dark disc).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace call_screen_images {

using platform::Canvas;
using platform::Color;
using platform::Rect;

const Color kCallScreenDisc = Color::rgba(0, 0, 0, 0.45);
const Color kCallScreenGreen = Color::fromRgb(0x2FB36B);

void strokeLine(Canvas& c, platform::Point from, platform::Point to) {
    c.beginPath();
    c.moveTo(from);
    c.lineTo(to);
    c.strokePath();
}

// 38 points: arrows from the upper right and lower left into the centre.
void callHide(Canvas& c) {
    c.fillEllipse(Rect(0, 0, 38, 38), kCallScreenDisc);
    c.setStrokeColor(Color::whiteColor());
    c.setLineWidth(2.4);
    c.setLineCap(platform::LineCap::Round);
    c.setLineJoin(platform::LineJoin::Round);
    strokeLine(c, {27, 11}, {20.5, 17.5});
    strokeLine(c, {20.5, 12.5}, {20.5, 17.5});
    strokeLine(c, {20.5, 17.5}, {25.5, 17.5});
    strokeLine(c, {11, 27}, {17.5, 20.5});
    strokeLine(c, {17.5, 25.5}, {17.5, 20.5});
    strokeLine(c, {17.5, 20.5}, {12.5, 20.5});
}

// 50 points: a handset, mouth piece down left, ear piece up right.
void callShow(Canvas& c) {
    c.fillEllipse(Rect(0, 0, 50, 50), kCallScreenGreen);
    const double k = 50.0 / 24;
    c.beginPath();
    c.moveTo({7.2 * k, 5.6 * k});
    c.lineTo({9.6 * k, 5.2 * k});
    c.lineTo({10.8 * k, 8.6 * k});
    c.lineTo({9.2 * k, 10.0 * k});
    c.curveTo({10.0 * k, 11.8 * k}, {12.2 * k, 14.0 * k}, {14.0 * k, 14.8 * k});
    c.lineTo({15.4 * k, 13.2 * k});
    c.lineTo({18.8 * k, 14.4 * k});
    c.lineTo({18.4 * k, 16.8 * k});
    c.curveTo({17.6 * k, 18.4 * k}, {15.6 * k, 18.8 * k}, {13.6 * k, 18.0 * k});
    c.curveTo({10.0 * k, 16.4 * k}, {7.6 * k, 14.0 * k}, {6.0 * k, 10.4 * k});
    c.curveTo({5.2 * k, 8.4 * k}, {5.6 * k, 6.4 * k}, {7.2 * k, 5.6 * k});
    c.closePath();
    c.setFillColor(Color::whiteColor());
    c.fillPath();
}

// 30 points: a head and shoulders, a plus at the upper right.
void audioInvite(Canvas& c) {
    c.fillEllipse(Rect(0, 0, 30, 30), kCallScreenDisc);
    c.fillEllipse(Rect(8, 7, 9, 9), Color::whiteColor());
    c.fillRoundedRect(Rect(5.5, 17, 14, 7), 3.5, Color::whiteColor());
    c.setStrokeColor(Color::whiteColor());
    c.setLineWidth(2);
    c.setLineCap(platform::LineCap::Round);
    strokeLine(c, {23, 8}, {23, 15});
    strokeLine(c, {19.5, 11.5}, {26.5, 11.5});
}

std::vector<pictures::Picture> callScreenPictures() {
    return {
        {"callHide", callHide, {38, 38}},
        {"callShow", callShow, {50, 50}},
        {"audio_invite", audioInvite, {30, 30}},
    };
}

const pictures::Registration callScreenImagesGroup("call_screen_images", [] { return callScreenPictures(); });

} // namespace call_screen_images
} // namespace

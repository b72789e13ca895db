// Build-time generator of the call sheet's row icons, drawn with Cairo:
//
//   zpchat_pictures chat_calls_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the audio row "meeting_tel"
// (a handset) and the video row "meeting_video" (a camera), both on a
// blue disc.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace chat_calls_images {

using platform::Canvas;
using platform::Color;
using platform::Rect;

const Color kChatCallsDisc = Color::fromRgb(0x4776C6);

// 24 points: a white handset, mouth piece down left, ear piece up right.
void meetingTel(Canvas& c) {
    c.fillEllipse(Rect(0, 0, 24, 24), kChatCallsDisc);
    c.beginPath();
    c.moveTo({7.2, 5.6});
    c.lineTo({9.6, 5.2});
    c.lineTo({10.8, 8.6});
    c.lineTo({9.2, 10.0});
    c.curveTo({10.0, 11.8}, {12.2, 14.0}, {14.0, 14.8});
    c.lineTo({15.4, 13.2});
    c.lineTo({18.8, 14.4});
    c.lineTo({18.4, 16.8});
    c.curveTo({17.6, 18.4}, {15.6, 18.8}, {13.6, 18.0});
    c.curveTo({10.0, 16.4}, {7.6, 14.0}, {6.0, 10.4});
    c.curveTo({5.2, 8.4}, {5.6, 6.4}, {7.2, 5.6});
    c.closePath();
    c.setFillColor(Color::whiteColor());
    c.fillPath();
}

// 24 points: a white camera body with its lens wedge on the right.
void meetingVideo(Canvas& c) {
    c.fillEllipse(Rect(0, 0, 24, 24), kChatCallsDisc);
    c.fillRoundedRect(Rect(5, 8, 10, 8), 1.6, Color::whiteColor());
    c.beginPath();
    c.moveTo({15.5, 11.0});
    c.lineTo({19.5, 8.4});
    c.lineTo({19.5, 15.6});
    c.lineTo({15.5, 13.0});
    c.closePath();
    c.setFillColor(Color::whiteColor());
    c.fillPath();
}

std::vector<pictures::Picture> chatCallsPictures() {
    return {
        {"meeting_tel", meetingTel, {24, 24}},
        {"meeting_video", meetingVideo, {24, 24}},
    };
}

const pictures::Registration chatCallsImagesGroup("chat_calls_images", [] { return chatCallsPictures(); });

} // namespace chat_calls_images
} // namespace

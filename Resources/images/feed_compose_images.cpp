// Build-time generator of the friend-circle composer's pictures, drawn with
// Cairo:
//
//   zpchat_pictures feed_compose_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "newicon_publishImage", 100 x 100: the picture grid's add button, a
//   light grey square with a grey plus;
// - "newicon_add_voice", "newicon_add_video", "newicon_add_file",
//   100 x 100: the media slots' add buttons, the same square with a
//   microphone, a film frame or a folded page above a small plus;
// - "newicon_seeVisibel_gray", "newicon_blogRemind_gray",
//   "newicon_currentLocation_gray", 20 x 20: the option rows' grey icons,
//   an eye, an "@" ring and a map pin;
// - "tap", 20 x 20: the category row's grey tag.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

// Named as well: the pictures program compiles the generators together.
namespace {
namespace feed_compose_images {

constexpr Size kFeedComposeSlotSize{100, 100};
constexpr Size kFeedComposeIconSize{20, 20};

Color feedComposeGrey() { return Color::fromRgb(0xB2B2B2); }
Color feedComposeIconGrey() { return Color::fromRgb(0x8A8A8A); }

void feedComposePlus(Canvas& c, Point centre, double arm, double width) {
    c.fillRect(Rect(centre.x - arm, centre.y - width / 2, 2 * arm, width), feedComposeGrey());
    c.fillRect(Rect(centre.x - width / 2, centre.y - arm, width, 2 * arm), feedComposeGrey());
}

void feedComposeSquare(Canvas& c) {
    c.fillRect(Rect(0, 0, 100, 100), Color::fromRgb(0xF2F2F2));
    c.strokeRect(Rect(0.5, 0.5, 99, 99), Color::fromRgb(0xDDDDDD), 1);
}

void feedComposeAddImage(Canvas& c) {
    feedComposeSquare(c);
    feedComposePlus(c, {50, 50}, 18, 4);
}

void feedComposeAddVoice(Canvas& c) {
    feedComposeSquare(c);
    c.fillRoundedRect(Rect(42, 20, 16, 30), 8, feedComposeGrey());
    c.beginPath();
    c.arc({50, 40}, 14, 0, 3.14159, false);
    c.setStrokeColor(feedComposeGrey());
    c.setLineWidth(3);
    c.strokePath();
    c.fillRect(Rect(48.5, 54, 3, 8), feedComposeGrey());
    feedComposePlus(c, {50, 78}, 7, 3);
}

void feedComposeAddVideo(Canvas& c) {
    feedComposeSquare(c);
    c.strokeRoundedRect(Rect(24, 24, 52, 36), 4, feedComposeGrey(), 3);
    c.beginPath();
    c.moveTo({44, 32});
    c.lineTo({58, 42});
    c.lineTo({44, 52});
    c.closePath();
    c.setFillColor(feedComposeGrey());
    c.fillPath();
    feedComposePlus(c, {50, 78}, 7, 3);
}

void feedComposeAddFile(Canvas& c) {
    feedComposeSquare(c);
    c.beginPath();
    c.moveTo({34, 18});
    c.lineTo({58, 18});
    c.lineTo({68, 28});
    c.lineTo({68, 62});
    c.lineTo({34, 62});
    c.closePath();
    c.setStrokeColor(feedComposeGrey());
    c.setLineWidth(3);
    c.strokePath();
    feedComposePlus(c, {50, 78}, 7, 3);
}

void feedComposeEye(Canvas& c) {
    c.beginPath();
    c.moveTo({1.5, 10});
    c.curveTo({6, 3}, {14, 3}, {18.5, 10});
    c.curveTo({14, 17}, {6, 17}, {1.5, 10});
    c.closePath();
    c.setStrokeColor(feedComposeIconGrey());
    c.setLineWidth(1.5);
    c.strokePath();
    c.fillEllipse(Rect(7, 7, 6, 6), feedComposeIconGrey());
}

void feedComposeAt(Canvas& c) {
    c.beginPath();
    c.addEllipse(Rect(2, 2, 16, 16));
    c.setStrokeColor(feedComposeIconGrey());
    c.setLineWidth(1.5);
    c.strokePath();
    c.beginPath();
    c.addEllipse(Rect(7, 7, 6, 6));
    c.strokePath();
}

void feedComposePin(Canvas& c) {
    c.fillEllipse(Rect(4, 1, 12, 12), feedComposeIconGrey());
    c.beginPath();
    c.moveTo({5.2, 10});
    c.lineTo({14.8, 10});
    c.lineTo({10, 19});
    c.closePath();
    c.setFillColor(feedComposeIconGrey());
    c.fillPath();
    c.fillEllipse(Rect(7.5, 4.5, 5, 5), Color::whiteColor());
}

void feedComposeTag(Canvas& c) {
    c.beginPath();
    c.moveTo({2, 2});
    c.lineTo({10, 2});
    c.lineTo({18, 10});
    c.lineTo({10, 18});
    c.lineTo({2, 10});
    c.closePath();
    c.setFillColor(feedComposeIconGrey());
    c.fillPath();
    c.fillEllipse(Rect(5, 5, 3, 3), Color::whiteColor());
}

const pictures::Registration feedComposeImagesGroup("feed_compose_images", []() -> pictures::Table {
    return {{"newicon_publishImage", feedComposeAddImage, kFeedComposeSlotSize},
            {"newicon_add_voice", feedComposeAddVoice, kFeedComposeSlotSize},
            {"newicon_add_video", feedComposeAddVideo, kFeedComposeSlotSize},
            {"newicon_add_file", feedComposeAddFile, kFeedComposeSlotSize},
            {"newicon_seeVisibel_gray", feedComposeEye, kFeedComposeIconSize},
            {"newicon_blogRemind_gray", feedComposeAt, kFeedComposeIconSize},
            {"newicon_currentLocation_gray", feedComposePin, kFeedComposeIconSize},
            {"tap", feedComposeTag, kFeedComposeIconSize}};
});

} // namespace feed_compose_images
} // namespace

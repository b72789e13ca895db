// Build-time generator of the video player's pictures, drawn with Cairo:
//
//   zpchat_pictures video_player_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "player_play" and "player_pause", 26 x 26: the bottom bar's play mark
//   (a white triangle) and pause mark (two white bars);
// - "fork_white", 16 x 16: the top bar's close cross, white;
// - "video_return" and "video_gou", 32 x 32: a recorded clip's preview
//   buttons, a dark back arrow and a dark tick.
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
namespace video_player_images {

constexpr Size kVideoBarButtonSize{26, 26};
constexpr Size kVideoCloseSize{16, 16};
constexpr Size kVideoPreviewIconSize{32, 32};

void videoPlayerPlay(Canvas& c) {
    c.beginPath();
    c.moveTo(Point{7, 4});
    c.lineTo(Point{22, 13});
    c.lineTo(Point{7, 22});
    c.closePath();
    c.setFillColor(Color::whiteColor());
    c.fillPath();
}

void videoPlayerPause(Canvas& c) {
    c.fillRect(Rect(6, 4, 5, 18), Color::whiteColor());
    c.fillRect(Rect(15, 4, 5, 18), Color::whiteColor());
}

void videoPlayerLine(Canvas& c, Point from, Point to, Color color, double width) {
    c.beginPath();
    c.moveTo(from);
    c.lineTo(to);
    c.setStrokeColor(color);
    c.setLineWidth(width);
    c.strokePath();
}

void videoPlayerClose(Canvas& c) {
    videoPlayerLine(c, {2, 2}, {14, 14}, Color::whiteColor(), 2);
    videoPlayerLine(c, {14, 2}, {2, 14}, Color::whiteColor(), 2);
}

void videoPlayerReturn(Canvas& c) {
    const Color dark = Color::fromRgb(0x333333);
    videoPlayerLine(c, {6, 16}, {26, 16}, dark, 3);
    videoPlayerLine(c, {6, 16}, {14, 8}, dark, 3);
    videoPlayerLine(c, {6, 16}, {14, 24}, dark, 3);
}

void videoPlayerTick(Canvas& c) {
    const Color dark = Color::fromRgb(0x333333);
    videoPlayerLine(c, {5, 17}, {13, 25}, dark, 3);
    videoPlayerLine(c, {13, 25}, {27, 8}, dark, 3);
}

const pictures::Registration videoPlayerImagesGroup("video_player_images", []() -> pictures::Table {
    return {{"player_play", videoPlayerPlay, kVideoBarButtonSize},
            {"player_pause", videoPlayerPause, kVideoBarButtonSize},
            {"fork_white", videoPlayerClose, kVideoCloseSize},
            {"video_return", videoPlayerReturn, kVideoPreviewIconSize},
            {"video_gou", videoPlayerTick, kVideoPreviewIconSize}};
});

} // namespace video_player_images
} // namespace

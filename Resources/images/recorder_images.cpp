// Build-time generator of the short-video recorder's pictures, drawn with
// Cairo:
//
//   zpchat_pictures recorder_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "QV_StartRecord_QVIcon", 73 x 73: the capture button, a white ring
//   round a red disc;
// - "QV_WhiteClose_QVIcon", 30 x 30: the close cross, white;
// - "QV_CompletionRecordVideo_QVIcon", 40 x 40: a white disc with a red tick;
// - "QV_SwitchCamera_QVIcon", "QV_CameraBeauty_QVIcon" and
//   "QV_CameraFilter_QVIcon", 28 x 28: turning arrows, a sparkle and three
//   overlapping rings, white;
// - "QV_Music_QVIcon", 16 x 16: a white note;
// - "QV_CheckEffect_QVIcon", 25 x 17: the chosen style's tick, white;
// - "QV_RecordStyleSample", 53 x 53: the picture the style thumbnails show
//   (a sunset over water with a boat: colours and edges for every style).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <numbers>

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {
namespace recorder_images {

const Color kRecorderRed = Color::fromRgb(0xFE2C55);

void recorderStart(Canvas& c) {
    c.beginPath();
    c.addEllipse(Rect(3, 3, 67, 67));
    pictures::roundPen(c, Color::fromRgb(0xFFFFFF, 0.9), 5);
    c.strokePath();
    c.fillEllipse(Rect(11, 11, 51, 51), kRecorderRed);
}

void recorderClose(Canvas& c) {
    pictures::strokeLine(c, {8, 8}, {22, 22}, Color::whiteColor(), 2.5);
    pictures::strokeLine(c, {22, 8}, {8, 22}, Color::whiteColor(), 2.5);
}

void recorderComplete(Canvas& c) {
    c.fillEllipse(Rect(1, 1, 38, 38), Color::whiteColor());
    pictures::strokePolyline(c, {{11, 20.5}, {17.5, 27}, {29.5, 14}}, kRecorderRed, 3.5);
}

void recorderSwitch(Canvas& c) {
    const Color white = Color::whiteColor();
    const double pi = std::numbers::pi;
    c.beginPath();
    c.arc(Point{14, 14}, 9, pi * 1.05, pi * 1.9);
    pictures::roundPen(c, white, 2);
    c.strokePath();
    c.beginPath();
    c.arc(Point{14, 14}, 9, pi * 0.05, pi * 0.9);
    c.strokePath();
    pictures::strokeLine(c, {22.5, 8.5}, {22.9, 13.2}, white, 2);
    pictures::strokeLine(c, {22.9, 13.2}, {18.6, 11.8}, white, 2);
    pictures::strokeLine(c, {5.5, 19.5}, {5.1, 14.8}, white, 2);
    pictures::strokeLine(c, {5.1, 14.8}, {9.4, 16.2}, white, 2);
}

void recorderSparkle(Canvas& c, Point centre, double r) {
    c.beginPath();
    c.moveTo(Point{centre.x, centre.y - r});
    c.curveTo(Point{centre.x + r * 0.15, centre.y - r * 0.15}, Point{centre.x + r * 0.15, centre.y - r * 0.15},
              Point{centre.x + r, centre.y});
    c.curveTo(Point{centre.x + r * 0.15, centre.y + r * 0.15}, Point{centre.x + r * 0.15, centre.y + r * 0.15},
              Point{centre.x, centre.y + r});
    c.curveTo(Point{centre.x - r * 0.15, centre.y + r * 0.15}, Point{centre.x - r * 0.15, centre.y + r * 0.15},
              Point{centre.x - r, centre.y});
    c.curveTo(Point{centre.x - r * 0.15, centre.y - r * 0.15}, Point{centre.x - r * 0.15, centre.y - r * 0.15},
              Point{centre.x, centre.y - r});
    c.closePath();
    c.setFillColor(Color::whiteColor());
    c.fillPath();
}

void recorderBeauty(Canvas& c) {
    recorderSparkle(c, {12, 15}, 10);
    recorderSparkle(c, {22, 6}, 4.5);
}

void recorderFilter(Canvas& c) {
    pictures::roundPen(c, Color::whiteColor(), 1.8);
    for (Rect ring : {Rect(3, 3, 14, 14), Rect(11, 3, 14, 14), Rect(7, 11, 14, 14)}) {
        c.beginPath();
        c.addEllipse(ring);
        c.strokePath();
    }
}

void recorderMusic(Canvas& c) {
    const Color white = Color::whiteColor();
    c.fillEllipse(Rect(2, 10, 6, 5), white);
    c.fillEllipse(Rect(9, 8, 6, 5), white);
    pictures::strokeLine(c, {7.2, 12}, {7.2, 2.5}, white, 1.4);
    pictures::strokeLine(c, {14.2, 10}, {14.2, 1}, white, 1.4);
    pictures::strokeLine(c, {7.2, 2.5}, {14.2, 1}, white, 2);
}

void recorderCheck(Canvas& c) {
    pictures::strokePolyline(c, {{3, 9}, {9.5, 14.5}, {22, 2.5}}, Color::whiteColor(), 3);
}

void recorderStyleSample(Canvas& c) {
    // Sky from orange to violet, the sun, dark water with its reflection
    // and a boat.
    c.fillLinearGradient(Point{0, 0}, Point{0, 32},
                         {{0, Color::fromRgb(0x6A3FA0)}, {0.6, Color::fromRgb(0xF47B3C)}, {1, Color::fromRgb(0xFFD166)}});
    c.fillEllipse(Rect(17, 18, 19, 19), Color::fromRgb(0xFFF1B8));
    c.fillRect(Rect(0, 32, 53, 21), Color::fromRgb(0x1D3557));
    c.fillRect(Rect(20, 35, 13, 2), Color::fromRgb(0xFFD166));
    c.fillRect(Rect(23, 40, 7, 1.5), Color::fromRgb(0xFFD166));
    c.beginPath();
    c.moveTo(Point{6, 44});
    c.lineTo(Point{22, 44});
    c.lineTo(Point{19, 48});
    c.lineTo(Point{9, 48});
    c.closePath();
    c.setFillColor(Color::fromRgb(0x101010));
    c.fillPath();
    pictures::strokeLine(c, {14, 44}, {14, 34}, Color::fromRgb(0x101010), 1.2);
    c.beginPath();
    c.moveTo(Point{14.6, 35});
    c.lineTo(Point{20, 42.5});
    c.lineTo(Point{14.6, 42.5});
    c.closePath();
    c.setFillColor(Color::whiteColor());
    c.fillPath();
}

const pictures::Registration recorderImagesGroup("recorder_images", []() -> pictures::Table {
    return {{"QV_StartRecord_QVIcon", recorderStart, Size{73, 73}},
            {"QV_WhiteClose_QVIcon", recorderClose, Size{30, 30}},
            {"QV_CompletionRecordVideo_QVIcon", recorderComplete, Size{40, 40}},
            {"QV_SwitchCamera_QVIcon", recorderSwitch, Size{28, 28}},
            {"QV_CameraBeauty_QVIcon", recorderBeauty, Size{28, 28}},
            {"QV_CameraFilter_QVIcon", recorderFilter, Size{28, 28}},
            {"QV_Music_QVIcon", recorderMusic, Size{16, 16}},
            {"QV_CheckEffect_QVIcon", recorderCheck, Size{25, 17}},
            {"QV_RecordStyleSample", recorderStyleSample, Size{53, 53}}};
});

} // namespace recorder_images
} // namespace

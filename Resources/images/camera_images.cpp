// Build-time generator of the camera screen's pictures, drawn with Cairo:
//
//   zpchat_pictures camera_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "start" and "start_video", 50 x 50: the shutter, a white ring round a
//   white disc (photos) or a red disc (videos);
// - "stop" and "stop_video", 50 x 50: the shutter while recording, the ring
//   round a red square (white in photo-only mode's look);
// - "fork", 30 x 30: the close cross, white;
// - "switch_cammer", 30 x 30: a camera body with two turning arrows, white;
// - "automatic", "flash_on" and "flash_off", 18 x 18: the flash bolt with an
//   "A", plain, and struck through;
// - "video_edit", 21 x 21: the photo preview's pencil, dark;
// - "time_axis", 210 x 2: the recording indicator's bar, white.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <numbers>

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

// Named as well: the pictures program compiles the generators together.
namespace {
namespace camera_images {

constexpr Size kCameraShutterSize{50, 50};
constexpr Size kCameraButtonSize{30, 30};
constexpr Size kCameraFlashSize{18, 18};
constexpr Size kCameraEditSize{21, 21};
constexpr Size kCameraTimeAxisSize{210, 2};
const Color kCameraRed = Color::fromRgb(0xF03C3C);

void cameraRing(Canvas& c) {
    c.beginPath();
    c.addEllipse(Rect(2.5, 2.5, 45, 45));
    pictures::roundPen(c, Color::whiteColor(), 4);
    c.strokePath();
}

void cameraStart(Canvas& c) {
    cameraRing(c);
    c.fillEllipse(Rect(9, 9, 32, 32), Color::whiteColor());
}

void cameraStartVideo(Canvas& c) {
    cameraRing(c);
    c.fillEllipse(Rect(9, 9, 32, 32), kCameraRed);
}

void cameraStop(Canvas& c) {
    cameraRing(c);
    c.fillRoundedRect(Rect(16, 16, 18, 18), 3, Color::whiteColor());
}

void cameraStopVideo(Canvas& c) {
    cameraRing(c);
    c.fillRoundedRect(Rect(16, 16, 18, 18), 3, kCameraRed);
}

void cameraFork(Canvas& c) {
    pictures::strokeLine(c, {7, 7}, {23, 23}, Color::whiteColor(), 2.5);
    pictures::strokeLine(c, {23, 7}, {7, 23}, Color::whiteColor(), 2.5);
}

void cameraSwitch(Canvas& c) {
    const Color white = Color::whiteColor();
    c.beginPath();
    c.addRoundedRect(Rect(3, 8, 24, 17), 3);
    pictures::roundPen(c, white, 1.8);
    c.strokePath();
    c.fillRect(Rect(11, 5, 8, 3), white);
    // Two arcs turning round the lens, each with its arrow head.
    const Point centre{15, 16.5};
    const double pi = std::numbers::pi;
    c.beginPath();
    c.arc(centre, 5, pi * 1.1, pi * 1.9);
    c.strokePath();
    c.beginPath();
    c.arc(centre, 5, pi * 0.1, pi * 0.9);
    c.strokePath();
    pictures::strokeLine(c, {19.0, 13.4}, {20.6, 15.6}, white, 1.8);
    pictures::strokeLine(c, {11.0, 19.6}, {9.4, 17.4}, white, 1.8);
}

void cameraBolt(Canvas& c, double dx) {
    c.beginPath();
    c.moveTo(Point{dx + 8, 1});
    c.lineTo(Point{dx + 2, 10});
    c.lineTo(Point{dx + 6.5, 10});
    c.lineTo(Point{dx + 5, 17});
    c.lineTo(Point{dx + 11, 7.5});
    c.lineTo(Point{dx + 6.5, 7.5});
    c.closePath();
    c.setFillColor(Color::whiteColor());
    c.fillPath();
}

void cameraFlashAutomatic(Canvas& c) {
    cameraBolt(c, -1);
    // A small "A" in the lower right corner.
    pictures::strokeLine(c, {11.5, 17}, {14, 10.5}, Color::whiteColor(), 1.4);
    pictures::strokeLine(c, {14, 10.5}, {16.5, 17}, Color::whiteColor(), 1.4);
    pictures::strokeLine(c, {12.6, 14.6}, {15.4, 14.6}, Color::whiteColor(), 1.2);
}

void cameraFlashOn(Canvas& c) { cameraBolt(c, 2.5); }

void cameraFlashOff(Canvas& c) {
    cameraBolt(c, 2.5);
    pictures::strokeLine(c, {2, 2}, {16, 16}, Color::whiteColor(), 1.6);
}

void cameraEdit(Canvas& c) {
    const Color dark = Color::fromRgb(0x333333);
    pictures::strokeLine(c, {4, 17}, {15.5, 5.5}, dark, 3.2);
    c.beginPath();
    c.moveTo(Point{3, 18});
    c.lineTo(Point{3.6, 14.6});
    c.lineTo(Point{6.4, 17.4});
    c.closePath();
    c.setFillColor(dark);
    c.fillPath();
    pictures::strokeLine(c, {3, 19.5}, {18, 19.5}, dark, 1.2);
}

void cameraTimeAxis(Canvas& c) { c.fillRect(Rect(0, 0, 210, 2), Color::fromRgb(0xFFFFFF, 0.8)); }

const pictures::Registration cameraImagesGroup("camera_images", []() -> pictures::Table {
    return {{"start", cameraStart, kCameraShutterSize},
            {"start_video", cameraStartVideo, kCameraShutterSize},
            {"stop", cameraStop, kCameraShutterSize},
            {"stop_video", cameraStopVideo, kCameraShutterSize},
            {"fork", cameraFork, kCameraButtonSize},
            {"switch_cammer", cameraSwitch, kCameraButtonSize},
            {"automatic", cameraFlashAutomatic, kCameraFlashSize},
            {"flash_on", cameraFlashOn, kCameraFlashSize},
            {"flash_off", cameraFlashOff, kCameraFlashSize},
            {"video_edit", cameraEdit, kCameraEditSize},
            {"time_axis", cameraTimeAxis, kCameraTimeAxisSize}};
});

} // namespace camera_images
} // namespace

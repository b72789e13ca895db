// Build-time generator of the open authorisation's and the QR login's
// pictures, drawn with Cairo:
//
//   zpchat_pictures openauth_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "appLogo", 100 x 100: the app's logo for the authorise-login screen, a
//   red rounded square holding a white speech bubble with three red dots;
// - "QV_PublicNumberPc_QVIcon", 80 x 64: the QR login confirmation's icon,
//   a grey computer screen on its stand with a red check mark.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

// Named as well: the pictures program compiles the generators together.
namespace {
namespace openauth_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;

const Color kOpenAuthRed = Color::fromRgb(0xEF3C34);
const Color kOpenAuthGrey = Color::fromRgb(0x8C8C8C);
const Color kOpenAuthWhite = Color::whiteColor();

void openAuthAppLogo(Canvas& c) {
    c.fillRoundedRect(Rect(0, 0, 100, 100), 22, kOpenAuthRed);
    // The bubble with its tail at the lower left.
    c.fillRoundedRect(Rect(18, 24, 64, 42), 14, kOpenAuthWhite);
    c.beginPath();
    c.moveTo(Point{28, 60});
    c.lineTo(Point{22, 78});
    c.lineTo(Point{44, 64});
    c.closePath();
    c.setFillColor(kOpenAuthWhite);
    c.fillPath();
    for (double x : {36.0, 50.0, 64.0}) c.fillEllipse(Rect(x - 4.5, 40.5, 9, 9), kOpenAuthRed);
}

void openAuthPcIcon(Canvas& c) {
    // The screen, its stand and foot.
    c.strokeRoundedRect(Rect(4, 3, 72, 46), 4, kOpenAuthGrey, 4);
    c.fillRect(Rect(36, 49, 8, 8), kOpenAuthGrey);
    c.fillRoundedRect(Rect(22, 57, 36, 5), 2.5, kOpenAuthGrey);
    // The check mark on the screen.
    c.beginPath();
    c.moveTo(Point{27, 26});
    c.lineTo(Point{36, 35});
    c.lineTo(Point{53, 17});
    c.setStrokeColor(kOpenAuthRed);
    c.setLineWidth(5);
    c.strokePath();
}

const pictures::Registration openauthImagesGroup("openauth_images", []() -> pictures::Table {
    return {
                                       {"appLogo", openAuthAppLogo, {100, 100}},
                                       {"QV_PublicNumberPc_QVIcon", openAuthPcIcon, {80, 64}},
                                   };
});

} // namespace openauth_images
} // namespace

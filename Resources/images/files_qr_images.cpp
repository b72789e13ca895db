// Build-time generator of the share sheet's target icons and the QR screen's
// save button, drawn with Cairo:
//
//   zpchat_pictures files_qr_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "ic_share_wechat", 50 x 50: a green disc with two white speech bubbles,
//   the chat target;
// - "ic_share_moment", 50 x 50: a white disc with a six-colour aperture
//   ring, the moments target;
// - "saveLibary", 30 x 30: a white tray with a downward arrow, the header's
//   save-to-album button.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cmath>
#include <numbers>
#include <vector>

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

// Named as well: the pictures program compiles the generators together.
namespace {
namespace files_qr_images {

constexpr Size kFilesQrShareSize{50, 50};
constexpr Size kFilesQrSaveSize{30, 30};
const Color kFilesQrGreen = Color::rgba(26 / 255.0, 173 / 255.0, 25 / 255.0);

void filesQrBubble(Canvas& c, const Rect& r, Color fill, Color eyes) {
    c.fillEllipse(r, fill);
    // The tail at the lower left.
    c.setFillColor(fill);
    c.beginPath();
    c.moveTo(Point{r.minX() + r.width() * 0.2, r.maxY() - r.height() * 0.25});
    c.lineTo(Point{r.minX() + r.width() * 0.1, r.maxY() + r.height() * 0.12});
    c.lineTo(Point{r.minX() + r.width() * 0.42, r.maxY() - r.height() * 0.08});
    c.closePath();
    c.fillPath();
    const double eye = r.width() * 0.1;
    const double y = r.midY() - eye / 2 - r.height() * 0.08;
    c.fillEllipse(Rect(r.minX() + r.width() * 0.3 - eye / 2, y, eye, eye), eyes);
    c.fillEllipse(Rect(r.minX() + r.width() * 0.7 - eye / 2, y, eye, eye), eyes);
}

void filesQrWeChat(Canvas& c) {
    c.fillEllipse(Rect(0, 0, 50, 50), kFilesQrGreen);
    filesQrBubble(c, Rect(9, 12, 22, 18), Color::whiteColor(), kFilesQrGreen);
    filesQrBubble(c, Rect(22, 21, 19, 15), Color::rgba(0.93, 0.97, 0.93), kFilesQrGreen);
}

void filesQrMoment(Canvas& c) {
    c.fillEllipse(Rect(0, 0, 50, 50), Color::whiteColor());
    c.strokeRoundedRect(Rect(0.5, 0.5, 49, 49), 24.5, Color::rgba(0.85, 0.85, 0.85), 1);
    const Color blades[] = {Color::rgba(0.95, 0.3, 0.25), Color::rgba(0.98, 0.7, 0.15), Color::rgba(0.55, 0.8, 0.2),
                            Color::rgba(0.15, 0.7, 0.45), Color::rgba(0.2, 0.55, 0.9), Color::rgba(0.6, 0.35, 0.85)};
    const Point centre{25, 25};
    for (int i = 0; i < 6; ++i) {
        const double start = i * std::numbers::pi / 3;
        c.setFillColor(blades[i]);
        c.beginPath();
        c.arc(centre, 16, start, start + std::numbers::pi / 3 + 0.05);
        c.arc(centre, 7, start + std::numbers::pi / 3 + 0.6, start + 0.6, false);
        c.closePath();
        c.fillPath();
    }
}

void filesQrSave(Canvas& c) {
    pictures::roundPen(c, Color::whiteColor(), 2);
    // The tray.
    c.beginPath();
    c.moveTo(Point{5, 18});
    c.lineTo(Point{5, 25});
    c.lineTo(Point{25, 25});
    c.lineTo(Point{25, 18});
    c.strokePath();
    // The arrow into it.
    c.beginPath();
    c.moveTo(Point{15, 4});
    c.lineTo(Point{15, 19});
    c.strokePath();
    c.beginPath();
    c.moveTo(Point{9, 13});
    c.lineTo(Point{15, 19});
    c.lineTo(Point{21, 13});
    c.strokePath();
}

const pictures::Registration filesQrImagesGroup("files_qr_images", []() -> pictures::Table {
    const std::vector<pictures::Picture> table = {
        {"ic_share_wechat", filesQrWeChat, kFilesQrShareSize},
        {"ic_share_moment", filesQrMoment, kFilesQrShareSize},
        {"saveLibary", filesQrSave, kFilesQrSaveSize},
    };
    return table;
});

} // namespace files_qr_images
} // namespace

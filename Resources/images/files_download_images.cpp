// Build-time generator of the download pictures of the file screens, drawn
// with Cairo:
//
//   zpchat_pictures files_download_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "stopDownload", 25 x 25: the file screen's stop button, a grey ring
//   around a grey square;
// - "finishDownload", 15 x 15: a group file row's done mark, a green disc
//   with a white tick;
// - "pauseDownload", 21 x 21: a row's state button while it downloads, a
//   blue ring with two bars;
// - "starDownload", 21 x 21: the same button stopped, a blue ring with a
//   play triangle;
// - "errorDownload", 21 x 21: the button after a failure, a red ring with
//   a circling arrow.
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
namespace files_download_images {

constexpr Size kStopSize{25, 25};
constexpr Size kDoneSize{15, 15};
constexpr Size kStateSize{21, 21};
const Color kGrey = Color::fromRgb(0x9A9A9A);
const Color kBlue = Color::fromRgb(0x3D7BE0);
const Color kRed = Color::fromRgb(0xE8453C);

void ring(Canvas& c, Size size, Color color) {
    c.beginPath();
    c.arc(Point{size.width / 2, size.height / 2}, size.width / 2 - 1.5, 0, 6.28318530717959, false);
    pictures::roundPen(c, color, 1.6);
    c.strokePath();
}

void stopDownload(Canvas& c) {
    ring(c, kStopSize, kGrey);
    c.fillRoundedRect(Rect(8.5, 8.5, 8, 8), 1, kGrey);
}

void finishDownload(Canvas& c) {
    c.fillEllipse(Rect(0, 0, kDoneSize.width, kDoneSize.height), Color::fromRgb(0x2DBE60));
    c.beginPath();
    c.moveTo(Point{4, 7.8});
    c.lineTo(Point{6.5, 10.2});
    c.lineTo(Point{11, 5});
    pictures::roundPen(c, Color::fromRgb(0xFFFFFF), 1.6);
    c.strokePath();
}

void pauseDownload(Canvas& c) {
    ring(c, kStateSize, kBlue);
    c.fillRect(Rect(7.5, 6.5, 2, 8), kBlue);
    c.fillRect(Rect(11.5, 6.5, 2, 8), kBlue);
}

void starDownload(Canvas& c) {
    ring(c, kStateSize, kBlue);
    c.beginPath();
    c.moveTo(Point{8.5, 6.5});
    c.lineTo(Point{14.5, 10.5});
    c.lineTo(Point{8.5, 14.5});
    c.closePath();
    c.setFillColor(kBlue);
    c.fillPath();
}

void errorDownload(Canvas& c) {
    ring(c, kStateSize, kRed);
    c.beginPath();
    c.arc(Point{10.5, 10.5}, 4.5, -1.2, 3.9, false);
    pictures::roundPen(c, kRed, 1.6);
    c.strokePath();
    c.beginPath();
    c.moveTo(Point{13.5, 4.5});
    c.lineTo(Point{12.4, 7.2});
    c.lineTo(Point{15.2, 7.6});
    c.strokePath();
}

const pictures::Registration filesDownloadImagesGroup("files_download_images", []() -> pictures::Table {
    return {{"stopDownload", stopDownload, kStopSize},
            {"finishDownload", finishDownload, kDoneSize},
            {"pauseDownload", pauseDownload, kStateSize},
            {"starDownload", starDownload, kStateSize},
            {"errorDownload", errorDownload, kStateSize}};
});

} // namespace files_download_images
} // namespace

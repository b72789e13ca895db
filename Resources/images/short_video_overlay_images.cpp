// Build-time generator of the short-video page's pictures, drawn with Cairo:
//
//   zpchat_pictures short_video_overlay_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the right-hand column, 40 x 40,
// white with a soft dark edge so they read over any video:
// - "QV_PraiseNormal_QVIcon": a heart outline; "QV_PraiseSelect_QVIcon":
//   the heart filled red;
// - "QV_Comment_QVIcon": a speech bubble with three dots;
// - "QV_TransferToOther_Icon": an arrow leaving a tray to the right;
// - "QV_Report_QVIcon": a warning triangle with an exclamation mark;
// and "ss_icon_pause", 60 x 60: the play symbol shown while a video is
// paused, a white triangle at 0.8.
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
namespace short_video_overlay_images {

constexpr Size kOverlayColumnIconSize{40, 40};
constexpr Size kOverlayPlaySize{60, 60};
const Color kOverlayEdge = Color::fromRgb(0x000000, 0.35);
const Color kOverlayRed = Color::fromRgb(0xFE2C55);

// A line icon's path stroked white over a wider soft dark edge.
void overlayOutlined(Canvas& c, void (*path)(Canvas&)) {
    path(c);
    pictures::roundPen(c, kOverlayEdge, 5);
    c.strokePath();
    path(c);
    pictures::roundPen(c, Color::whiteColor(), 3);
    c.strokePath();
}

void overlayHeartPath(Canvas& c) {
    c.beginPath();
    c.moveTo(Point{20, 34});
    c.curveTo(Point{6, 25}, Point{3, 17}, Point{7, 11});
    c.curveTo(Point{11, 5}, Point{18, 7}, Point{20, 12});
    c.curveTo(Point{22, 7}, Point{29, 5}, Point{33, 11});
    c.curveTo(Point{37, 17}, Point{34, 25}, Point{20, 34});
    c.closePath();
}

void overlayPraiseNormal(Canvas& c) { overlayOutlined(c, overlayHeartPath); }

void overlayPraiseSelect(Canvas& c) {
    overlayHeartPath(c);
    pictures::roundPen(c, kOverlayEdge, 3);
    c.strokePath();
    overlayHeartPath(c);
    c.setFillColor(kOverlayRed);
    c.fillPath();
}

void overlayBubblePath(Canvas& c) {
    c.beginPath();
    c.addRoundedRect(Rect(5, 7, 30, 21), 9);
    c.moveTo(Point{12, 27});
    c.lineTo(Point{10, 34});
    c.lineTo(Point{19, 28});
}

void overlayComment(Canvas& c) {
    overlayOutlined(c, overlayBubblePath);
    for (double x : {13.0, 20.0, 27.0}) c.fillEllipse(Rect(x - 1.8, 15.7, 3.6, 3.6), Color::whiteColor());
}

void overlayTransferPath(Canvas& c) {
    c.beginPath();
    c.moveTo(Point{8, 22});
    c.lineTo(Point{8, 32});
    c.lineTo(Point{30, 32});
    c.lineTo(Point{30, 26});
    c.moveTo(Point{12, 22});
    c.curveTo(Point{14, 14}, Point{20, 12}, Point{30, 12});
    c.moveTo(Point{25, 7});
    c.lineTo(Point{31, 12});
    c.lineTo(Point{25, 17});
}

void overlayTransfer(Canvas& c) { overlayOutlined(c, overlayTransferPath); }

void overlayTrianglePath(Canvas& c) {
    c.beginPath();
    c.moveTo(Point{20, 6});
    c.lineTo(Point{35, 33});
    c.lineTo(Point{5, 33});
    c.closePath();
}

void overlayReport(Canvas& c) {
    overlayOutlined(c, overlayTrianglePath);
    pictures::strokeLine(c, {20, 15}, {20, 23}, Color::whiteColor(), 3);
    c.fillEllipse(Rect(18.3, 26.3, 3.4, 3.4), Color::whiteColor());
}

void overlayPlay(Canvas& c) {
    c.beginPath();
    c.moveTo(Point{18, 10});
    c.lineTo(Point{50, 30});
    c.lineTo(Point{18, 50});
    c.closePath();
    c.setFillColor(Color::fromRgb(0xFFFFFF, 0.8));
    c.fillPath();
}

const pictures::Registration shortVideoOverlayImagesGroup("short_video_overlay_images", []() -> pictures::Table {
    return {{"QV_PraiseNormal_QVIcon", overlayPraiseNormal, kOverlayColumnIconSize},
            {"QV_PraiseSelect_QVIcon", overlayPraiseSelect, kOverlayColumnIconSize},
            {"QV_Comment_QVIcon", overlayComment, kOverlayColumnIconSize},
            {"QV_TransferToOther_Icon", overlayTransfer, kOverlayColumnIconSize},
            {"QV_Report_QVIcon", overlayReport, kOverlayColumnIconSize},
            {"ss_icon_pause", overlayPlay, kOverlayPlaySize}};
});

} // namespace short_video_overlay_images
} // namespace

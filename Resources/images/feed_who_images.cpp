// The who-can-see picker's pictures, drawn at build time: writes
// <name>@2x.png and <name>@3x.png of "newicon_selected_done" (15 x 15
// points: the red tick of the chosen option), "newicon_arrowdown" (12 x 12:
// a grey-blue chevron pointing down, the expanded option's arrow; the
// collapsed one's "newicon_arrowup" is the password screens') and
// "newicon_icg" (20 x 20: the grey pencil that opens a label in the label
// editor).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace feed_who_images {

using platform::Canvas;
using platform::Color;
using platform::Point;

const Color kFeedWhoRed = Color::fromRgb(0xEF3C34);
const Color kFeedWhoArrow = Color::fromRgb(0x8F9CBB);
const Color kFeedWhoPencil = Color::fromRgb(0x969696);

void feedWhoTick(Canvas& c) {
    c.setStrokeColor(kFeedWhoRed);
    c.setLineWidth(2);
    c.setLineCap(platform::LineCap::Round);
    c.setLineJoin(platform::LineJoin::Round);
    c.beginPath();
    c.moveTo(Point{2, 8});
    c.lineTo(Point{6, 12});
    c.lineTo(Point{13, 3.5});
    c.strokePath();
}

void feedWhoArrowDown(Canvas& c) {
    c.setStrokeColor(kFeedWhoArrow);
    c.setLineWidth(1.6);
    c.setLineCap(platform::LineCap::Round);
    c.beginPath();
    c.moveTo(Point{1.5, 3.5});
    c.lineTo(Point{6, 8.5});
    c.lineTo(Point{10.5, 3.5});
    c.strokePath();
}

void feedWhoPencil(Canvas& c) {
    // A pencil slanted from the lower left to the upper right: its body as
    // an outline, the point filled, a line under it.
    c.setStrokeColor(kFeedWhoPencil);
    c.setLineWidth(1.4);
    c.setLineJoin(platform::LineJoin::Round);
    c.beginPath();
    c.moveTo(Point{5, 12.5});
    c.lineTo(Point{12.5, 5});
    c.lineTo(Point{15, 7.5});
    c.lineTo(Point{7.5, 15});
    c.closePath();
    c.strokePath();
    c.beginPath();
    c.moveTo(Point{5, 12.5});
    c.lineTo(Point{4, 16});
    c.lineTo(Point{7.5, 15});
    c.closePath();
    c.setFillColor(kFeedWhoPencil);
    c.fillPath();
    c.beginPath();
    c.moveTo(Point{11, 6.5});
    c.lineTo(Point{13.5, 9});
    c.strokePath();
    c.beginPath();
    c.moveTo(Point{4, 18});
    c.lineTo(Point{16, 18});
    c.strokePath();
}

std::vector<pictures::Picture> feedWhoPictures() {
    return {
        {"newicon_selected_done", feedWhoTick, {15, 15}},
        {"newicon_arrowdown", feedWhoArrowDown, {12, 12}},
        {"newicon_icg", feedWhoPencil, {20, 20}},
    };
}

const pictures::Registration feedWhoImagesGroup("feed_who_images", [] { return feedWhoPictures(); });

} // namespace feed_who_images
} // namespace

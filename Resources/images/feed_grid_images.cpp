// The friend circle's picture grid badge, drawn at build time: writes
// <name>@2x.png and <name>@3x.png of "f_attach" (44 x 29 points: a grey
// paper clip on a light rounded plate, the badge that counts a post's
// files) and "f_attach_count" (18 x 18 points: the small red disc the
// count is written on).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace feed_grid_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;

const Color kFeedGridPlate = Color::rgba(238 / 255.0, 238 / 255.0, 238 / 255.0);
const Color kFeedGridClip = Color::rgba(120 / 255.0, 120 / 255.0, 120 / 255.0);
const Color kFeedGridRed = Color::rgba(240 / 255.0, 65 / 255.0, 52 / 255.0);

void feedGridAttach(Canvas& c) {
    c.fillRoundedRect(Rect(1, 1, 42, 27), 4, kFeedGridPlate);
    // The clip: an outer loop and an inner one, slanted across the plate's
    // left part (the count's disc covers the right part).
    c.save();
    c.translate(11, 14.5);
    c.rotate(-0.6);
    c.setStrokeColor(kFeedGridClip);
    c.setLineWidth(1.6);
    c.setLineCap(platform::LineCap::Round);
    c.beginPath();
    c.moveTo(Point{-3, 4});
    c.lineTo(Point{-3, -6});
    c.arc(Point{0, -6}, 3, 3.14159265358979, 0, true);
    c.lineTo(Point{3, 7});
    c.arc(Point{0.5, 7}, 2.5, 0, 3.14159265358979, true);
    c.lineTo(Point{-2, -3});
    c.strokePath();
    c.restore();
}

void feedGridAttachCount(Canvas& c) { c.fillEllipse(Rect(0.5, 0.5, 17, 17), kFeedGridRed); }

std::vector<pictures::Picture> feedGridPictures() {
    return {
        {"f_attach", feedGridAttach, {44, 29}},
        {"f_attach_count", feedGridAttachCount, {18, 18}},
    };
}

const pictures::Registration feedGridImagesGroup("feed_grid_images", [] { return feedGridPictures(); });

} // namespace feed_grid_images
} // namespace

// Build-time generator of the short-video home's and grid's pictures, drawn
// with Cairo:
//
//   zpchat_pictures short_video_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "QV_WhiteBack_QVIcon", 31 x 31: the home's back chevron, white;
// - "QV_TakeAPicture_QVIcon", 20 x 20: the shoot button's movie camera,
//   white;
// - "WechatIMG240" and "WechatIMG238", 375 x 812: the two placeholder
//   pages, a dark gradient with a search lens and a person outline;
// - "ic_add", 20 x 20: the grid's add sign, white;
// - "small_video_heart", 14 x 14: the grid cell's praise heart, white;
// - "others", "food", "sight", "culture", "fun", "hotel", "shop" and
//   "sport", 40 x 40: the category strip's round badges, each a colour and
//   a simple white sign.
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
namespace short_video_images {

// Sizes are in points. The drawings below use literal coordinates laid out for these sizes, so
// changing a size does not rescale its picture; only the page gradient reads its length from here.
constexpr Size kShortVideoBackSize{31, 31};
constexpr Size kShortVideoSmallSize{20, 20};
constexpr Size kShortVideoPageSize{375, 812};
constexpr Size kShortVideoHeartSize{14, 14};
constexpr Size kShortVideoBadgeSize{40, 40};

// Fixes the colour to white for the straight strokes of the signs, leaving the ends and the width
// to the caller.
void shortVideoLine(Canvas& c, Point from, Point to, double width) {
    pictures::strokeLine(c, from, to, Color::whiteColor(), width);
}

void shortVideoBack(Canvas& c) {
    // The tip sits at y 15.5, half of the 31-point height, and both arms run 8.5 points across and
    // 8.5 up or down, so they stand at 45 degrees. Move the three points together to keep that.
    pictures::strokePolyline(c, {{19, 7}, {10.5, 15.5}, {19, 24}}, Color::whiteColor(), 2.6);
}

void shortVideoCamera(Canvas& c) {
    // The body ends at x 13.5 and the lens piece starts at 14.5, leaving a clear 1-point gap. Both
    // are centred on y 10.
    c.fillRoundedRect(Rect(1.5, 5, 12, 10), 2, Color::whiteColor());
    c.beginPath();
    c.moveTo(Point{14.5, 8.5});
    c.lineTo(Point{19, 6});
    c.lineTo(Point{19, 14});
    c.lineTo(Point{14.5, 11.5});
    c.closePath();
    c.setFillColor(Color::whiteColor());
    c.fillPath();
}

// Call this before drawing a page's sign, because the gradient would cover whatever was already
// there. The two pages differ in the top colour and share the dark bottom one.
void shortVideoPage(Canvas& c, Color top) {
    c.fillLinearGradient(Point{0, 0}, Point{0, kShortVideoPageSize.height},
                         {{0, top}, {1, Color::fromRgb(0x101014)}});
}

void shortVideoSearchPage(Canvas& c) {
    shortVideoPage(c, Color::fromRgb(0x2B3A55));
    c.beginPath();
    // The ring's centre is (177, 376) and its radius 40, so the 8-point stroke covers radii 36 to
    // 44. The handle starts 29 points right and 29 down, about 41 from the centre, which lands
    // inside the stroke and leaves no gap.
    c.addEllipse(Rect(137, 336, 80, 80));
    pictures::roundPen(c, Color::fromRgb(0xFFFFFF, 0.85), 8);
    c.strokePath();
    shortVideoLine(c, Point{206, 405}, Point{240, 439}, 10);
}

void shortVideoPersonalPage(Canvas& c) {
    shortVideoPage(c, Color::fromRgb(0x553A2B));
    const Color soft = Color::fromRgb(0xFFFFFF, 0.85);
    // Head and shoulders are both translucent, so an overlap would show as a brighter patch. The
    // head ends at y 380 and the shoulders start at 396, which keeps them apart.
    c.fillEllipse(Rect(147, 300, 80, 80), soft);
    c.beginPath();
    // A radius of 45 is half the 90-point height, which turns the two ends into half circles.
    c.addRoundedRect(Rect(117, 396, 140, 90), 45);
    c.setFillColor(soft);
    c.fillPath();
}

void shortVideoAdd(Canvas& c) {
    shortVideoLine(c, Point{10, 3}, Point{10, 17}, 2.4);
    shortVideoLine(c, Point{3, 10}, Point{17, 10}, 2.4);
}

void shortVideoHeart(Canvas& c) {
    c.beginPath();
    // The outline starts at the bottom tip, climbs the left side to the notch at (7, 4.5) and
    // returns down the right. The halves mirror about x 7, so matching x values add up to 14, as
    // 0.5 and 13.5 do; change both sides together.
    c.moveTo(Point{7, 12.5});
    c.curveTo(Point{1, 8.5}, Point{0.5, 4}, Point{3.5, 2.5});
    c.curveTo(Point{5.5, 1.5}, Point{7, 3}, Point{7, 4.5});
    c.curveTo(Point{7, 3}, Point{8.5, 1.5}, Point{10.5, 2.5});
    c.curveTo(Point{13.5, 4}, Point{13, 8.5}, Point{7, 12.5});
    c.closePath();
    c.setFillColor(Color::whiteColor());
    c.fillPath();
}

// Fills the full 40-point square with a disc, so it has to come before the white sign, which it
// would otherwise hide.
void shortVideoBadge(Canvas& c, uint32_t rgb) { c.fillEllipse(Rect(0, 0, 40, 40), Color::fromRgb(rgb)); }

void shortVideoOthers(Canvas& c) {
    shortVideoBadge(c, 0x7A7F8C);
    // Here x is a dot's centre: 12 gives a dot from 9.5 to 14.5.
    for (double x : {12.0, 20.0, 28.0}) c.fillEllipse(Rect(x - 2.5, 17.5, 5, 5), Color::whiteColor());
}

void shortVideoFood(Canvas& c) {
    shortVideoBadge(c, 0xF08A24);
    c.beginPath();
    c.arc(Point{20, 19}, 10, 0, std::numbers::pi, true);
    // Joins the arc's ends, (30, 19) and (10, 19), with a straight edge to make a half disc.
    c.closePath();
    c.setFillColor(Color::whiteColor());
    c.fillPath();
    shortVideoLine(c, Point{9, 24}, Point{31, 24}, 2);
}

void shortVideoSight(Canvas& c) {
    shortVideoBadge(c, 0x2E9E5B);
    c.beginPath();
    // One outline holds both peaks, at (17, 13) and (26, 18), with the dip between them at (23,
    // 22).
    c.moveTo(Point{8, 29});
    c.lineTo(Point{17, 13});
    c.lineTo(Point{23, 22});
    c.lineTo(Point{26, 18});
    c.lineTo(Point{32, 29});
    c.closePath();
    c.setFillColor(Color::whiteColor());
    c.fillPath();
}

void shortVideoCulture(Canvas& c) {
    shortVideoBadge(c, 0x8A5CC2);
    c.fillRect(Rect(10, 27, 20, 2.5), Color::whiteColor());
    c.beginPath();
    c.moveTo(Point{9, 15});
    c.lineTo(Point{20, 9});
    c.lineTo(Point{31, 15});
    c.closePath();
    c.setFillColor(Color::whiteColor());
    c.fillPath();
    // Here x is a column's left edge, not its centre. Columns run from y 16.5 to 26, so the badge
    // colour shows as a 1.5-point gap under the roof and a 1-point gap above the base.
    for (double x : {13.0, 19.0, 25.0}) c.fillRect(Rect(x, 16.5, 2.5, 9.5), Color::whiteColor());
}

void shortVideoFun(Canvas& c) {
    shortVideoBadge(c, 0xE94B7A);
    c.fillEllipse(Rect(14, 14, 4, 4), Color::whiteColor());
    c.fillEllipse(Rect(22, 14, 4, 4), Color::whiteColor());
    c.beginPath();
    // Angles are in radians. Trimming 0.2 from both ends keeps the mouth short of a half circle
    // and even about x 20.
    c.arc(Point{20, 21}, 7, 0.2, std::numbers::pi - 0.2, true);
    pictures::roundPen(c, Color::whiteColor(), 2.2);
    c.strokePath();
}

void shortVideoHotel(Canvas& c) {
    shortVideoBadge(c, 0x2F7FD8);
    c.fillRect(Rect(9, 20, 22, 6), Color::whiteColor());
    c.fillRect(Rect(9, 14, 2.5, 15), Color::whiteColor());
    // The pillow's lower edge, 16 + 4 = 20, rests on the mattress top. The leg below ends at y 29,
    // level with the headboard's foot.
    c.fillRoundedRect(Rect(13, 16, 7, 4), 1.5, Color::whiteColor());
    shortVideoLine(c, Point{30, 26}, Point{30, 29}, 2.5);
}

void shortVideoShop(Canvas& c) {
    shortVideoBadge(c, 0xD4A017);
    c.fillRoundedRect(Rect(11, 16, 18, 14), 2, Color::whiteColor());
    c.beginPath();
    // The handle's ends fall at (15, 16) and (25, 16), on the bag's top edge, so the two shapes
    // join.
    c.arc(Point{20, 16}, 5, std::numbers::pi, 0, true);
    pictures::roundPen(c, Color::whiteColor(), 2);
    c.strokePath();
}

void shortVideoSport(Canvas& c) {
    shortVideoBadge(c, 0x1FA3A3);
    c.beginPath();
    c.addEllipse(Rect(10, 10, 20, 20));
    pictures::roundPen(c, Color::whiteColor(), 2);
    c.strokePath();
    // The seams stop 0.5 points inside the ring's centre line, within its 2-point stroke, so they
    // meet the ring without sticking out past it.
    shortVideoLine(c, Point{10.5, 20}, Point{29.5, 20}, 1.6);
    shortVideoLine(c, Point{20, 10.5}, Point{20, 29.5}, 1.6);
}

// Constructing this namespace-scope object hands the group's name and table function to the
// generator; the drawing functions are reached only through the table.
const pictures::Registration shortVideoImagesGroup("short_video_images", []() -> pictures::Table {
    // Each row pairs an output name with its drawing function and the size that function's
    // coordinates assume. A smaller size would cut the drawing off rather than shrink it.
    return {{"QV_WhiteBack_QVIcon", shortVideoBack, kShortVideoBackSize},
            {"QV_TakeAPicture_QVIcon", shortVideoCamera, kShortVideoSmallSize},
            {"WechatIMG240", shortVideoSearchPage, kShortVideoPageSize},
            {"WechatIMG238", shortVideoPersonalPage, kShortVideoPageSize},
            {"ic_add", shortVideoAdd, kShortVideoSmallSize},
            {"small_video_heart", shortVideoHeart, kShortVideoHeartSize},
            {"others", shortVideoOthers, kShortVideoBadgeSize},
            {"food", shortVideoFood, kShortVideoBadgeSize},
            {"sight", shortVideoSight, kShortVideoBadgeSize},
            {"culture", shortVideoCulture, kShortVideoBadgeSize},
            {"fun", shortVideoFun, kShortVideoBadgeSize},
            {"hotel", shortVideoHotel, kShortVideoBadgeSize},
            {"shop", shortVideoShop, kShortVideoBadgeSize},
            {"sport", shortVideoSport, kShortVideoBadgeSize}};
});

} // namespace short_video_images
} // namespace

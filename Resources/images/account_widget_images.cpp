// Build-time generator of the shared account widgets' pictures, drawn with
// Cairo:
//
//   zpchat_pictures account_widget_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - the password field's eye button: "hide_pass" (a closed eye, a grey
//   lid with lashes: the text is hidden) and "show_pass" (an open eye with
//   its pupil: the text is shown), 20 x 20;
// - the country search field's magnifier ("icon_search", grey, 16 x 16);
// - the small black arrow right of the calling code ("down_arrow_black",
//   8 x 5).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <numbers>
#include <utility>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace account_widget_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

constexpr Size kEyeSize{20, 20};
constexpr Size kSearchIconSize{16, 16};
constexpr Size kArrowSize{8, 5};

const Color kEyeGrey = Color::fromRgb(0x9AA3B5);
const Color kSearchGrey = Color::fromRgb(0x8C9AB8);
const Color kArrowBlack = Color::fromRgb(0x333333);

// The upper lid of an eye across the picture: an arch from (2, 10) to
// (18, 10).
void eyeUpperLid(Canvas& c) {
    c.beginPath();
    c.moveTo(Point{2, 10});
    c.curveTo(Point{6, 4}, Point{14, 4}, Point{18, 10});
}

void closedEye(Canvas& c) {
    // The closed lid hangs down; lashes below it.
    c.beginPath();
    c.moveTo(Point{2, 8});
    c.curveTo(Point{6, 14}, Point{14, 14}, Point{18, 8});
    c.setStrokeColor(kEyeGrey);
    c.setLineWidth(1.6);
    c.strokePath();
    for (const auto& [from, to] : {std::pair{Point{5, 11.2}, Point{3.6, 13.4}}, std::pair{Point{10, 12.5}, Point{10, 15}},
                                   std::pair{Point{15, 11.2}, Point{16.4, 13.4}}}) {
        c.beginPath();
        c.moveTo(from);
        c.lineTo(to);
        c.strokePath();
    }
}

void openEye(Canvas& c) {
    eyeUpperLid(c);
    c.curveTo(Point{14, 16}, Point{6, 16}, Point{2, 10});
    c.closePath();
    c.setStrokeColor(kEyeGrey);
    c.setLineWidth(1.6);
    c.strokePath();
    c.fillEllipse(Rect(7, 7, 6, 6), kEyeGrey);
}

void searchIcon(Canvas& c) {
    c.beginPath();
    c.arc(Point{7, 7}, 5, 0, 2 * std::numbers::pi);
    c.setStrokeColor(kSearchGrey);
    c.setLineWidth(1.6);
    c.strokePath();
    c.beginPath();
    c.moveTo(Point{10.8, 10.8});
    c.lineTo(Point{15, 15});
    c.strokePath();
}

void downArrow(Canvas& c) {
    c.beginPath();
    c.moveTo(Point{0, 0});
    c.lineTo(Point{kArrowSize.width, 0});
    c.lineTo(Point{kArrowSize.width / 2, kArrowSize.height});
    c.closePath();
    c.setFillColor(kArrowBlack);
    c.fillPath();
}

std::vector<pictures::Picture> accountWidgetPictures() {
    return {
        {"hide_pass", closedEye, kEyeSize},
        {"show_pass", openEye, kEyeSize},
        {"icon_search", searchIcon, kSearchIconSize},
        {"down_arrow_black", downArrow, kArrowSize},
    };
}

const pictures::Registration accountWidgetImagesGroup("account_widget_images", [] { return accountWidgetPictures(); });

} // namespace account_widget_images
} // namespace

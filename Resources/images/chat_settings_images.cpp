// Build-time generator of the chat settings' pictures, drawn with Cairo:
//
//   zpchat_pictures chat_settings_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - the add button beside the partner's avatar "QV_Add", 35 x 35: a light
//   grey rounded square outline with a grey plus in its middle;
// - the font slider's track "sliderbg", 200 x 10: a grey line across the
//   middle with six upright ticks, one at each step, the ends included.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

// Named as well: the pictures program compiles the generators together.
namespace {
namespace chat_settings_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

constexpr Size kAddSize{35, 35};
constexpr Size kTrackSize{200, 10};
constexpr int kTrackSteps = 6;

const Color kOutlineGrey = Color::fromRgb(0xC8C8C8);
const Color kPlusGrey = Color::fromRgb(0x9A9A9A);
const Color kTrackGrey = Color::fromRgb(0xA0A0A0);

void addButton(Canvas& c) {
    c.beginPath();
    c.addRoundedRect(Rect(0.75, 0.75, kAddSize.width - 1.5, kAddSize.height - 1.5), 4);
    c.setStrokeColor(kOutlineGrey);
    c.setLineWidth(1.5);
    c.strokePath();
    c.beginPath();
    c.moveTo(Point{kAddSize.width / 2, 10});
    c.lineTo(Point{kAddSize.width / 2, kAddSize.height - 10});
    c.moveTo(Point{10, kAddSize.height / 2});
    c.lineTo(Point{kAddSize.width - 10, kAddSize.height / 2});
    c.setStrokeColor(kPlusGrey);
    c.setLineWidth(2);
    c.strokePath();
}

void sliderTrack(Canvas& c) {
    c.beginPath();
    c.moveTo(Point{0.5, kTrackSize.height / 2});
    c.lineTo(Point{kTrackSize.width - 0.5, kTrackSize.height / 2});
    for (int i = 0; i < kTrackSteps; ++i) {
        const double x = 0.5 + (kTrackSize.width - 1) * i / (kTrackSteps - 1);
        c.moveTo(Point{x, 0});
        c.lineTo(Point{x, kTrackSize.height});
    }
    c.setStrokeColor(kTrackGrey);
    c.setLineWidth(1);
    c.strokePath();
}

const pictures::Registration chatSettingsImagesGroup("chat_settings_images", []() -> pictures::Table {
    return {{"QV_Add", addButton, kAddSize}, {"sliderbg", sliderTrack, kTrackSize}};
});

} // namespace chat_settings_images
} // namespace

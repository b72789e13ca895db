// Build-time generator of the background-music chooser's pictures, drawn
// with Cairo:
//
//   zpchat_pictures sv_music_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the preview button over a
// row's cover, 20 x 20: "ic_music_state0" (play: a white triangle on a dark
// disc) and "ic_music_state2" (playing: two white pause bars on the disc).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <numbers>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace sv_music_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

constexpr Size kMusicStateSize{20, 20};

void musicStateDisc(Canvas& c) {
    c.beginPath();
    c.arc(Point{10, 10}, 9.5, 0, 2 * std::numbers::pi);
    c.setFillColor(Color::white(0, 0.45));
    c.fillPath();
    c.beginPath();
    c.arc(Point{10, 10}, 9, 0, 2 * std::numbers::pi);
    c.setStrokeColor(Color::white(1, 0.9));
    c.setLineWidth(1);
    c.strokePath();
}

void musicStatePlay(Canvas& c) {
    musicStateDisc(c);
    c.beginPath();
    c.moveTo(Point{7.5, 5.5});
    c.lineTo(Point{14.5, 10});
    c.lineTo(Point{7.5, 14.5});
    c.closePath();
    c.setFillColor(Color::whiteColor());
    c.fillPath();
}

void musicStatePlaying(Canvas& c) {
    musicStateDisc(c);
    c.fillRect(Rect(6.5, 5.5, 2.5, 9), Color::whiteColor());
    c.fillRect(Rect(11, 5.5, 2.5, 9), Color::whiteColor());
}

const pictures::Registration svMusicImagesGroup("sv_music_images", []() -> pictures::Table {
    return {{"ic_music_state0", musicStatePlay, kMusicStateSize},
            {"ic_music_state2", musicStatePlaying, kMusicStateSize}};
});

} // namespace sv_music_images
} // namespace

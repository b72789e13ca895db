// Build-time generator of the image editor's draw, text and sticker tool
// pictures, drawn with Cairo:
//
//   zpchat_pictures media_tools_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for: the sticker row's pictures
// (banzai_search, a cheering face behind a magnifier, and 1001 to 1010, ten
// round faces and signs, 60 x 60 points each), the delete button of a
// placed label or sticker (btn_delete, a dark disc with a white cross) and
// the draw tool's eraser sign (eraser, a white eraser block turned a
// quarter over, the size of the stroke preview).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cmath>
#include <cstdint>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace media_tools_images {

using platform::Canvas;
using platform::Color;
using platform::LineCap;
using platform::Point;
using platform::Rect;
using platform::Size;

constexpr Size kStickerSize{60, 60};
constexpr Size kDeleteSize{32, 32};
constexpr Size kEraserSize{65, 65};
constexpr double kPi = 3.14159265358979323846;

Color mediaToolsHex(uint32_t value) { return Color::fromRgb(value); }

enum class Eyes { Dots, Wink, Hearts, Closed, Shades, Wide, Cross };
enum class Mouth { Smile, Laugh, Frown, Open, Flat, Tongue };

// A round face of `skin` with a dark rim.
void faceDisc(Canvas& c, uint32_t skin) {
    c.fillEllipse(Rect(4, 4, 52, 52), mediaToolsHex(skin));
    c.strokeRoundedRect(Rect(4, 4, 52, 52), 26, mediaToolsHex(0x5A3A1A), 1.5);
}

void heartAt(Canvas& c, Point centre, double size, Color color) {
    c.setFillColor(color);
    c.beginPath();
    c.moveTo({centre.x, centre.y + size * 0.45});
    c.curveTo({centre.x - size * 0.9, centre.y - size * 0.1}, {centre.x - size * 0.45, centre.y - size * 0.75},
              {centre.x, centre.y - size * 0.3});
    c.curveTo({centre.x + size * 0.45, centre.y - size * 0.75}, {centre.x + size * 0.9, centre.y - size * 0.1},
              {centre.x, centre.y + size * 0.45});
    c.closePath();
    c.fillPath();
}

void faceEyes(Canvas& c, Eyes eyes) {
    const Color ink = mediaToolsHex(0x3B2412);
    pictures::roundPen(c, ink, 2.5);
    for (double x : {22.0, 38.0}) {
        switch (eyes) {
        case Eyes::Dots: c.fillEllipse(Rect(x - 3, 20, 6, 8), ink); break;
        case Eyes::Wide:
            c.fillEllipse(Rect(x - 5, 18, 10, 11), Color::whiteColor());
            c.fillEllipse(Rect(x - 2.5, 21, 5, 6), ink);
            break;
        case Eyes::Hearts: heartAt(c, {x, 24}, 9, mediaToolsHex(0xE8334A)); break;
        case Eyes::Closed:
            c.beginPath();
            c.arc({x, 26}, 4, kPi, 2 * kPi);
            c.strokePath();
            break;
        case Eyes::Wink:
            if (x < 30) {
                c.fillEllipse(Rect(x - 3, 20, 6, 8), ink);
            } else {
                c.beginPath();
                c.moveTo({x - 4, 24});
                c.lineTo({x + 4, 24});
                c.strokePath();
            }
            break;
        case Eyes::Shades: c.fillRoundedRect(Rect(x - 7, 19, 14, 9), 3, mediaToolsHex(0x1A1A1A)); break;
        case Eyes::Cross:
            c.beginPath();
            c.moveTo({x - 3.5, 20.5});
            c.lineTo({x + 3.5, 27.5});
            c.moveTo({x + 3.5, 20.5});
            c.lineTo({x - 3.5, 27.5});
            c.strokePath();
            break;
        }
    }
    if (eyes == Eyes::Shades) {
        c.beginPath();
        c.moveTo({29, 22});
        c.lineTo({31, 22});
        c.strokePath();
    }
}

void faceMouth(Canvas& c, Mouth mouth) {
    const Color ink = mediaToolsHex(0x3B2412);
    pictures::roundPen(c, ink, 2.5);
    switch (mouth) {
    case Mouth::Smile:
        c.beginPath();
        c.arc({30, 32}, 12, 0.2 * kPi, 0.8 * kPi);
        c.strokePath();
        break;
    case Mouth::Laugh:
        c.setFillColor(mediaToolsHex(0x7A1F1F));
        c.beginPath();
        c.moveTo({17, 36});
        c.lineTo({43, 36});
        c.arc({30, 36}, 13, 0, kPi);
        c.closePath();
        c.fillPath();
        c.fillRoundedRect(Rect(20, 36, 20, 4), 1, Color::whiteColor());
        break;
    case Mouth::Frown:
        c.beginPath();
        c.arc({30, 50}, 11, 1.2 * kPi, 1.8 * kPi);
        c.strokePath();
        break;
    case Mouth::Open: c.fillEllipse(Rect(25, 36, 10, 12), mediaToolsHex(0x7A1F1F)); break;
    case Mouth::Flat:
        c.beginPath();
        c.moveTo({21, 42});
        c.lineTo({39, 42});
        c.strokePath();
        break;
    case Mouth::Tongue:
        c.beginPath();
        c.arc({30, 34}, 10, 0.15 * kPi, 0.85 * kPi);
        c.strokePath();
        c.fillRoundedRect(Rect(26, 41, 8, 9), 4, mediaToolsHex(0xF0607A));
        break;
    }
}

void face(Canvas& c, uint32_t skin, Eyes eyes, Mouth mouth) {
    faceDisc(c, skin);
    faceEyes(c, eyes);
    faceMouth(c, mouth);
}

// A cheering face, both hands up, peering through a magnifier.
void banzaiSearch(Canvas& c) {
    const Color skin = mediaToolsHex(0xFFCC33);
    pictures::roundPen(c, skin, 5);
    c.beginPath();
    c.moveTo({14, 32});
    c.lineTo({6, 8});
    c.moveTo({46, 32});
    c.lineTo({54, 8});
    c.strokePath();
    c.fillEllipse(Rect(12, 14, 36, 36), skin);
    faceEyes(c, Eyes::Closed);
    faceMouth(c, Mouth::Smile);
    pictures::roundPen(c, mediaToolsHex(0x3366CC), 3.5);
    c.beginPath();
    c.arc({40, 42}, 8, 0, 2 * kPi);
    c.moveTo({46, 48});
    c.lineTo({55, 57});
    c.strokePath();
    c.fillEllipse(Rect(33, 35, 14, 14), Color::rgba(0.7, 0.85, 1, 0.45));
}

// A red heart with a shine.
void bigHeart(Canvas& c) {
    heartAt(c, {30, 32}, 30, mediaToolsHex(0xE8334A));
    c.fillEllipse(Rect(16, 19, 7, 5), Color::rgba(1, 1, 1, 0.6));
}

// The outline of a five-pointed star.
void starPath(Canvas& c) {
    c.beginPath();
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? 27 : 11;
        const double a = -kPi / 2 + i * kPi / 5;
        const Point p{30 + r * std::cos(a), 31 + r * std::sin(a)};
        if (i == 0) c.moveTo(p);
        else c.lineTo(p);
    }
    c.closePath();
}

// A yellow five-pointed star with an orange rim.
void star(Canvas& c) {
    starPath(c);
    c.setFillColor(mediaToolsHex(0xFFD21F));
    c.fillPath();
    starPath(c);
    c.setStrokeColor(mediaToolsHex(0xF08A00));
    c.setLineWidth(2);
    c.strokePath();
}

// A dark disc with a white cross: removes a placed label or sticker.
void deleteButton(Canvas& c) {
    c.fillEllipse(Rect(5, 5, 22, 22), Color::rgba(0.1, 0.1, 0.1, 0.85));
    c.strokeRoundedRect(Rect(5, 5, 22, 22), 11, Color::whiteColor(), 1.5);
    pictures::roundPen(c, Color::whiteColor(), 2);
    c.beginPath();
    c.moveTo({12, 12});
    c.lineTo({20, 20});
    c.moveTo({20, 12});
    c.lineTo({12, 20});
    c.strokePath();
}

// A white eraser block, turned a quarter over, with its rubber end grey.
void eraser(Canvas& c) {
    c.save();
    c.translate(32.5, 32.5);
    c.rotate(-kPi / 4);
    c.fillRoundedRect(Rect(-16, -8, 32, 16), 3, Color::whiteColor());
    c.fillRoundedRect(Rect(-16, -8, 11, 16), 3, mediaToolsHex(0xB0B0B0));
    c.strokeRoundedRect(Rect(-16, -8, 32, 16), 3, mediaToolsHex(0x505050), 1.5);
    c.restore();
    c.setStrokeColor(Color::whiteColor());
    c.setLineWidth(1.5);
    c.setLineCap(LineCap::Round);
    c.beginPath();
    c.moveTo({17, 49});
    c.lineTo({48, 49});
    c.strokePath();
}

std::vector<pictures::Picture> mediaToolsPictures() {
    return {
        {"banzai_search", banzaiSearch, kStickerSize},
        {"1001", [](Canvas& c) { face(c, 0xFFCC33, Eyes::Dots, Mouth::Smile); }, kStickerSize},
        {"1002", [](Canvas& c) { face(c, 0xFFCC33, Eyes::Closed, Mouth::Laugh); }, kStickerSize},
        {"1003", [](Canvas& c) { face(c, 0xFFCC33, Eyes::Wink, Mouth::Tongue); }, kStickerSize},
        {"1004", [](Canvas& c) { face(c, 0xFFCC33, Eyes::Hearts, Mouth::Smile); }, kStickerSize},
        {"1005", [](Canvas& c) { face(c, 0x9FC6F0, Eyes::Dots, Mouth::Frown); }, kStickerSize},
        {"1006", [](Canvas& c) { face(c, 0xFFCC33, Eyes::Wide, Mouth::Open); }, kStickerSize},
        {"1007", [](Canvas& c) { face(c, 0xFFCC33, Eyes::Shades, Mouth::Smile); }, kStickerSize},
        {"1008", [](Canvas& c) { face(c, 0xF26B4F, Eyes::Cross, Mouth::Flat); }, kStickerSize},
        {"1009", bigHeart, kStickerSize},
        {"1010", star, kStickerSize},
        {"btn_delete", deleteButton, kDeleteSize},
        {"eraser", eraser, kEraserSize},
    };
}

const pictures::Registration mediaToolsImagesGroup("media_tools_images", [] { return mediaToolsPictures(); });

} // namespace media_tools_images
} // namespace

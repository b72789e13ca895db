// Build-time generator of the red packet's opening card pictures, drawn with
// Cairo:
//
//   zpchat_pictures red_packet_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "QV_redPacket_open_bg", 325 x 551 (stretched over the card): a red card
//   with rounded corners whose upper flap, a shade lighter, ends in a
//   downward arc edged in gold, its lowest point two thirds down, where the
//   open button sits;
// - "QV_redPacket_close", 28 x 28: a pale gold x in a pale gold circle;
// - "QV_redPacket_open", 102 x 102: the gold coin with a darker rim and the
//   character for "open" in dark brown (the system font: Noto Sans CJK);
// - "icon_open_red_packet1" to "icon_open_red_packet11", 102 x 102: the
//   coin turning about its upright axis, its width following a cosine over
//   the eleven frames (the first is the open button's face; past a quarter
//   turn the plain back shows).
#include "Canvas.h"
#include "Color.h"
#include "Font.h"
#include "PictureGenerator.h"
#include "TextLayout.h"

#include <cmath>
#include <string>
#include <vector>

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

// Named as well: the pictures program compiles the generators together.
namespace {
namespace red_packet_images {

constexpr Size kRedPacketBackgroundSize{325, 551};
constexpr Size kRedPacketCloseSize{28, 28};
constexpr Size kRedPacketCoinSize{102, 102};
constexpr int kRedPacketFrameCount = 11;
// Where the flap's arc meets the sides and where it is lowest, as
// fractions of the height.
constexpr double kRedPacketFlapSide = 0.54;
constexpr double kRedPacketFlapLowest = 0.665;

const Color kRedPacketBody = Color::fromRgb(0xD7463A);
const Color kRedPacketFlap = Color::fromRgb(0xE25545);
const Color kRedPacketFlapShade = Color::fromRgb(0xB8362C);
const Color kRedPacketGoldEdge = Color::fromRgb(0xF3C36B);
const Color kRedPacketPaleGold = Color::fromRgb(0xFFE2B1);
const Color kRedPacketCoinRim = Color::fromRgb(0xE0A43C);
const Color kRedPacketCoinFace = Color::fromRgb(0xF6CB6A);
const Color kRedPacketCoinShine = Color::fromRgb(0xFAD98C);
const Color kRedPacketCoinBack = Color::fromRgb(0xD9993A);
const Color kRedPacketInk = Color::fromRgb(0x4A2E14);

// The flap's lower edge from the right side back to the left: a quadratic
// bend through its lowest point, as one cubic.
void redPacketFlapEdge(Canvas& c, double width, double height) {
    const double side = height * kRedPacketFlapSide;
    const double bend = (2 * height * kRedPacketFlapLowest - side - side) * 2 / 3;
    c.curveTo(Point{width * 2 / 3, side + bend}, Point{width / 3, side + bend}, Point{0, side});
}

void redPacketBackground(Canvas& c) {
    const double w = kRedPacketBackgroundSize.width;
    const double h = kRedPacketBackgroundSize.height;
    const Rect all(0, 0, w, h);
    c.save();
    c.clipToRoundedRect(all, 10);
    c.fillRect(all, kRedPacketBody);
    // The flap with its shadow on the body, then its gold edge.
    const auto flap = [&] {
        c.beginPath();
        c.moveTo(Point{0, 0});
        c.lineTo(Point{w, 0});
        c.lineTo(Point{w, h * kRedPacketFlapSide});
        redPacketFlapEdge(c, w, h);
        c.closePath();
    };
    c.beginShadow(kRedPacketFlapShade.withAlpha(0.8), Point{0, 3}, 6);
    flap();
    c.setFillColor(kRedPacketFlap);
    c.fillPath();
    c.endShadow();
    c.beginPath();
    c.moveTo(Point{w, h * kRedPacketFlapSide});
    redPacketFlapEdge(c, w, h);
    c.setStrokeColor(kRedPacketGoldEdge);
    c.setLineWidth(1.5);
    c.strokePath();
    c.restore();
}

void redPacketClose(Canvas& c) {
    c.setStrokeColor(kRedPacketPaleGold);
    c.setLineWidth(1.5);
    c.setLineCap(platform::LineCap::Round);
    c.beginPath();
    c.addEllipse(Rect(1.5, 1.5, 25, 25));
    c.strokePath();
    c.beginPath();
    c.moveTo(Point{9.5, 9.5});
    c.lineTo(Point{18.5, 18.5});
    c.moveTo(Point{18.5, 9.5});
    c.lineTo(Point{9.5, 18.5});
    c.strokePath();
}

// The coin seen with its width at `widthScale` of the full (0 edge on, 1
// face on); `front` shows the face with the character, else the back.
void redPacketCoin(Canvas& c, double widthScale, bool front) {
    const double side = kRedPacketCoinSize.width;
    const double diameter = side - 6;
    // Edge on, the rim still shows as a thin upright band.
    const double width = std::max(diameter * widthScale, 6.0);
    const Rect outer((side - width) / 2, (side - diameter) / 2, width, diameter);
    c.beginShadow(Color::blackColor().withAlpha(0.25), Point{0, 2}, 3);
    c.fillEllipse(outer, kRedPacketCoinRim);
    c.endShadow();
    const double rim = 5 * std::min(1.0, widthScale * 2);
    const Rect face(outer.x() + rim * widthScale, outer.y() + rim, std::max(0.0, width - 2 * rim * widthScale),
                    diameter - 2 * rim);
    if (face.width() <= 0.5) return;
    c.fillEllipse(face, front ? kRedPacketCoinFace : kRedPacketCoinBack);
    // A soft highlight in the upper half.
    c.fillEllipse(Rect(face.x() + face.width() * 0.2, face.y() + face.height() * 0.08, face.width() * 0.6,
                       face.height() * 0.3),
                  (front ? kRedPacketCoinShine : kRedPacketCoinFace).withAlpha(0.55));
    if (!front) return;
    platform::TextLayout::Options options;
    options.font = platform::Font::boldSystemFont(40);
    options.color = kRedPacketInk;
    // "open" (U+958B).
    const platform::TextLayout text("\xE9\x96\x8B", options);
    const Size need = text.size();
    c.save();
    c.translate(side / 2, side / 2);
    c.scaleBy(widthScale, 1);
    text.draw(c, Point{-need.width / 2, -need.height / 2});
    c.restore();
}

std::vector<pictures::Picture> redPacketPictures() {
    std::vector<pictures::Picture> table = {
        {"QV_redPacket_open_bg", redPacketBackground, kRedPacketBackgroundSize},
        {"QV_redPacket_close", redPacketClose, kRedPacketCloseSize},
        {"QV_redPacket_open", [](Canvas& c) { redPacketCoin(c, 1, true); }, kRedPacketCoinSize},
    };
    static std::vector<std::string> names;
    names.reserve(kRedPacketFrameCount);
    for (int n = 1; n <= kRedPacketFrameCount; ++n) names.push_back("icon_open_red_packet" + std::to_string(n));
    for (int n = 0; n < kRedPacketFrameCount; ++n) {
        const double turn = std::cos(2 * M_PI * n / kRedPacketFrameCount);
        table.push_back({names[static_cast<size_t>(n)].c_str(),
                         [turn](Canvas& c) { redPacketCoin(c, std::fabs(turn), turn >= 0); }, kRedPacketCoinSize});
    }
    return table;
}

const pictures::Registration redPacketImagesGroup("red_packet_images", [] { return redPacketPictures(); });

} // namespace red_packet_images
} // namespace

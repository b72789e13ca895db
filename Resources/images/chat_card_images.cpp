// Build-time generator of the chat's red-packet and transfer bubble
// pictures, drawn with Cairo:
//
//   zpchat_pictures chat_card_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "QV_hongbao_background", 40 x 60: the red-packet and transfer card, a
//   warm orange body over a white caption band (the bottom 21 points); the
//   cells stretch it with caps of 10 at the left and top, so the band keeps
//   its height at the card's bottom;
// - "QV_hongbao_top", 35 x 41: the red packet on the card, a red envelope
//   with a darker flap and a gold seal;
// - "ic_transfer_money", 36 x 36: the transfer mark, two opposed white
//   arrows in a white ring.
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
namespace chat_card_images {

constexpr Size kChatCardPacketSize{40, 60};
constexpr double kChatCardCaptionBand = 21;
constexpr Size kChatCardEnvelopeSize{35, 41};
constexpr Size kChatCardTransferSize{36, 36};

void chatCardPacketBackground(Canvas& c) {
    const double w = kChatCardPacketSize.width, h = kChatCardPacketSize.height;
    c.fillRect(Rect(0, 0, w, h - kChatCardCaptionBand), Color::fromRgb(0xFA9D3B));
    c.fillRect(Rect(0, h - kChatCardCaptionBand, w, kChatCardCaptionBand), Color::fromRgb(0xFFFFFF));
}

void chatCardEnvelope(Canvas& c) {
    const double w = kChatCardEnvelopeSize.width, h = kChatCardEnvelopeSize.height;
    const Rect body(1, 1, w - 2, h - 2);
    c.fillRoundedRect(body, 3, Color::fromRgb(0xE64340));
    // The flap: the top third, closed by a curve.
    c.save();
    c.clipToRoundedRect(body, 3);
    c.beginPath();
    c.moveTo(Point{0, 0});
    c.lineTo(Point{w, 0});
    c.lineTo(Point{w, h * 0.32});
    c.curveTo(Point{w * 0.7, h * 0.48}, Point{w * 0.3, h * 0.48}, Point{0, h * 0.32});
    c.closePath();
    c.setFillColor(Color::fromRgb(0xC9302C));
    c.fillPath();
    c.restore();
    // The seal on the flap's edge.
    c.fillEllipse(Rect(w / 2 - 6, h * 0.4 - 6, 12, 12), Color::fromRgb(0xF7C948));
}

void chatCardTransferMark(Canvas& c) {
    const double s = kChatCardTransferSize.width;
    const Color white = Color::fromRgb(0xFFFFFF);
    c.beginPath();
    c.addEllipse(Rect(1.5, 1.5, s - 3, s - 3));
    c.setStrokeColor(white);
    c.setLineWidth(2);
    c.strokePath();
    // The upper arrow points right, the lower one left.
    c.beginPath();
    c.moveTo(Point{9, 14});
    c.lineTo(Point{26, 14});
    c.moveTo(Point{21, 9});
    c.lineTo(Point{26, 14});
    c.moveTo(Point{27, 22});
    c.lineTo(Point{10, 22});
    c.moveTo(Point{15, 27});
    c.lineTo(Point{10, 22});
    c.setStrokeColor(white);
    c.setLineWidth(2);
    c.strokePath();
}

const pictures::Registration chatCardImagesGroup("chat_card_images", []() -> pictures::Table {
    return {{"QV_hongbao_background", chatCardPacketBackground, kChatCardPacketSize},
            {"QV_hongbao_top", chatCardEnvelope, kChatCardEnvelopeSize},
            {"ic_transfer_money", chatCardTransferMark, kChatCardTransferSize}};
});

} // namespace chat_card_images
} // namespace

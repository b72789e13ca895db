// Build-time generator of the opened red packet pop-up's card, drawn with
// Cairo:
//
//   zpchat_pictures wallet_redpacket_popup_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "redpacket_opened_card", 240 x 288: a red card with rounded corners, a
//   darker flap over its upper part and a gold circle where the sender's
//   avatar sits (48 points, 40 from the top, centred).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <vector>

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

// Named as well: the pictures program compiles the generators together.
namespace {
namespace wallet_redpacket_popup_images {

constexpr Size kRedPacketPopupCardSize{240, 288};

const Color kRedPacketPopupRed = Color::fromRgb(0xD9503F);
const Color kRedPacketPopupFlap = Color::fromRgb(0xC43D30);
const Color kRedPacketPopupEdge = Color::fromRgb(0xE8705E);
const Color kRedPacketPopupGold = Color::fromRgb(0xF2C15A);
const Color kRedPacketPopupGoldEdge = Color::fromRgb(0xD9A03C);

void redPacketPopupCard(Canvas& c) {
    const Rect card(0, 0, kRedPacketPopupCardSize.width, kRedPacketPopupCardSize.height);
    c.fillRoundedRect(card, 12, kRedPacketPopupRed);
    // The flap: the top of the card down to a shallow curve.
    c.save();
    c.clipToRoundedRect(card, 12);
    c.beginPath();
    c.moveTo(Point{0, 0});
    c.lineTo(Point{240, 0});
    c.lineTo(Point{240, 112});
    c.curveTo(Point{180, 142}, Point{60, 142}, Point{0, 112});
    c.closePath();
    c.setFillColor(kRedPacketPopupFlap);
    c.fillPath();
    c.beginPath();
    c.moveTo(Point{240, 112});
    c.curveTo(Point{180, 142}, Point{60, 142}, Point{0, 112});
    c.setStrokeColor(kRedPacketPopupEdge);
    c.setLineWidth(1.5);
    c.strokePath();
    c.restore();
    // The gold circle round the avatar.
    c.fillEllipse(Rect(90, 34, 60, 60), kRedPacketPopupGoldEdge);
    c.fillEllipse(Rect(92, 36, 56, 56), kRedPacketPopupGold);
}

const pictures::Registration walletRedpacketPopupImagesGroup("wallet_redpacket_popup_images", []() -> pictures::Table {
    const std::vector<pictures::Picture> table = {
        {"redpacket_opened_card", redPacketPopupCard, kRedPacketPopupCardSize},
    };
    return table;
});

} // namespace wallet_redpacket_popup_images
} // namespace

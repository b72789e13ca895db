// Build-time generator of the wallet home's and the bill's pictures, drawn
// with Cairo:
//
//   zpchat_pictures wallet_home_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "QV_YuE", 72 x 72: a white wallet with its clasp on an orange disc (the
//   wallet home's balance card);
// - "auditState_tongguo", "auditState_daishenhe", "auditState_jujue",
//   50 x 50: the bill's review stamps, a double ring around a tick (green,
//   approved), a clock (orange, pending) or a cross (red, refused).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cmath>
#include <cstdint>
#include <vector>

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

// Named as well: the pictures program compiles the generators together.
namespace {
namespace wallet_home_images {

constexpr Size kWalletHomeCardIconSize{72, 72};
constexpr Size kWalletHomeStampSize{50, 50};

Color walletHomeRgb(uint32_t value) { return Color::fromRgb(value); }

void walletHomeCardIcon(Canvas& c) {
    c.fillEllipse(Rect(0, 0, 72, 72), walletHomeRgb(0xF5A623));
    const Color white = Color::whiteColor();
    // The wallet's body, its flap and the clasp.
    c.fillRoundedRect(Rect(17, 24, 38, 28), 5, white);
    c.beginPath();
    c.moveTo({20, 24});
    c.lineTo({44, 15});
    c.lineTo({48, 24});
    c.closePath();
    c.setFillColor(white);
    c.fillPath();
    c.fillRoundedRect(Rect(42, 33, 15, 10), 3, walletHomeRgb(0xF5A623));
    c.fillEllipse(Rect(46, 36, 4, 4), white);
}

// The stamp's two rings in `ink`, slightly tilted like a pressed seal.
void walletHomeStampRings(Canvas& c, Color ink) {
    c.setStrokeColor(ink);
    c.setLineWidth(2);
    c.beginPath();
    c.addEllipse(Rect(2, 2, 46, 46));
    c.strokePath();
    c.setLineWidth(1);
    c.beginPath();
    c.addEllipse(Rect(6, 6, 38, 38));
    c.strokePath();
}

void walletHomeApproved(Canvas& c) {
    const Color ink = walletHomeRgb(0x23B525);
    walletHomeStampRings(c, ink);
    pictures::roundPen(c, ink, 3.5);
    c.beginPath();
    c.moveTo({15, 26});
    c.lineTo({22, 33});
    c.lineTo({35, 18});
    c.strokePath();
}

void walletHomePending(Canvas& c) {
    const Color ink = walletHomeRgb(0xEEB026);
    walletHomeStampRings(c, ink);
    pictures::roundPen(c, ink, 2.5);
    c.beginPath();
    c.addEllipse(Rect(13, 13, 24, 24));
    c.strokePath();
    c.beginPath();
    c.moveTo({25, 17});
    c.lineTo({25, 25});
    c.lineTo({31, 28});
    c.strokePath();
}

void walletHomeRefused(Canvas& c) {
    const Color ink = walletHomeRgb(0xED6350);
    walletHomeStampRings(c, ink);
    pictures::roundPen(c, ink, 3.5);
    c.beginPath();
    c.moveTo({17, 17});
    c.lineTo({33, 33});
    c.moveTo({33, 17});
    c.lineTo({17, 33});
    c.strokePath();
}

std::vector<pictures::Picture> walletHomeTable() {
    return {
        {"QV_YuE", [](Canvas& c) { walletHomeCardIcon(c); }, kWalletHomeCardIconSize},
        {"auditState_tongguo", [](Canvas& c) { walletHomeApproved(c); }, kWalletHomeStampSize},
        {"auditState_daishenhe", [](Canvas& c) { walletHomePending(c); }, kWalletHomeStampSize},
        {"auditState_jujue", [](Canvas& c) { walletHomeRefused(c); }, kWalletHomeStampSize},
    };
}

const pictures::Registration walletHomeImagesGroup("wallet_home_images", [] { return walletHomeTable(); });

} // namespace wallet_home_images
} // namespace

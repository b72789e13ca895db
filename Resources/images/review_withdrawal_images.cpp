// Build-time generator of the withdrawal-for-review pictures, drawn with
// Cairo:
//
//   zpchat_pictures review_withdrawal_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "SuccessfulWithdrawal", 65 x 65: a white tick on a green disc (the
//   success page);
// - "NV_MyWallet_UnionPayPayment", 30 x 30: a bank card, red, blue and
//   green bands (a bank-card account);
// - "threeWithdraw_icon", 30 x 30: a purse with a coin on an orange rounded
//   square (an account of another withdrawal way).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cstdint>
#include <vector>

using platform::Canvas;
using platform::Color;
using platform::Rect;
using platform::Size;

// Named as well: the pictures program compiles the generators together.
namespace {
namespace review_withdrawal_images {

constexpr Size kReviewWithdrawalSuccessSize{65, 65};
constexpr Size kReviewWithdrawalIconSize{30, 30};

Color reviewWithdrawalRgb(uint32_t value) { return Color::fromRgb(value); }

void reviewWithdrawalSuccess(Canvas& c) {
    c.fillEllipse(Rect(0, 0, 65, 65), reviewWithdrawalRgb(0x1AAD19));
    pictures::roundPen(c, Color::whiteColor(), 5);
    c.beginPath();
    c.moveTo({18, 33});
    c.lineTo({28, 43});
    c.lineTo({47, 23});
    c.strokePath();
}

void reviewWithdrawalBankCard(Canvas& c) {
    c.fillRoundedRect(Rect(1, 5, 28, 20), 3, reviewWithdrawalRgb(0xE21836));
    c.fillRoundedRect(Rect(10, 5, 19, 20), 3, reviewWithdrawalRgb(0x00447C));
    c.fillRoundedRect(Rect(19, 5, 10, 20), 3, reviewWithdrawalRgb(0x007B84));
    // The card's chip and number line.
    c.fillRoundedRect(Rect(4, 10, 6, 5), 1, reviewWithdrawalRgb(0xF5D76E));
    c.fillRect(Rect(4, 19, 22, 2), Color::whiteColor());
}

void reviewWithdrawalOtherWay(Canvas& c) {
    const Color orange = reviewWithdrawalRgb(0xF5A623);
    c.fillRoundedRect(Rect(0, 0, 30, 30), 7, orange);
    const Color white = Color::whiteColor();
    c.fillRoundedRect(Rect(6, 10, 18, 13), 3, white);
    c.fillRoundedRect(Rect(8, 7, 12, 4), 2, white);
    c.fillEllipse(Rect(16, 14, 5, 5), orange);
}

std::vector<pictures::Picture> reviewWithdrawalTable() {
    return {
        {"SuccessfulWithdrawal", [](Canvas& c) { reviewWithdrawalSuccess(c); }, kReviewWithdrawalSuccessSize},
        {"NV_MyWallet_UnionPayPayment", [](Canvas& c) { reviewWithdrawalBankCard(c); }, kReviewWithdrawalIconSize},
        {"threeWithdraw_icon", [](Canvas& c) { reviewWithdrawalOtherWay(c); }, kReviewWithdrawalIconSize},
    };
}

const pictures::Registration reviewWithdrawalImagesGroup("review_withdrawal_images",
                                                         [] { return reviewWithdrawalTable(); });

} // namespace review_withdrawal_images
} // namespace

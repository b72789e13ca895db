// Build-time generator of the withdrawal-for-review pictures, drawn with
// Cairo:
//
//   zpchat_pictures review_withdrawal_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for "SuccessfulWithdrawal",
// 65 x 65: a white tick on a green disc (the success page).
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

std::vector<pictures::Picture> reviewWithdrawalTable() {
    return {
        {"SuccessfulWithdrawal", [](Canvas& c) { reviewWithdrawalSuccess(c); }, kReviewWithdrawalSuccessSize},
    };
}

const pictures::Registration reviewWithdrawalImagesGroup("review_withdrawal_images",
                                                         [] { return reviewWithdrawalTable(); });

} // namespace review_withdrawal_images
} // namespace

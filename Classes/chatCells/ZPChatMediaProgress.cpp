/*
 * Makes the upload ring and the text for it; the two are not linked, so the bubble sets each new
 * text and unhides the ring itself.
 */
#include "ZPChatMediaProgress.h"

#include "Font.h"

#include <cmath>

namespace zpchatmedia {

std::shared_ptr<platform::Label> makeProgressRing() {
    auto ring = std::make_shared<platform::Label>(platform::Rect(0, 0, kProgressSide, kProgressSide));
    ring->setText("0%");
    ring->setHidden(true);
    ring->setTextColor(platform::Color::whiteColor());
    ring->setFont(platform::Font::systemFont(13));
    ring->setTextAlignment(platform::TextAlignment::Center);
    ring->setClipsToBounds(true);
    ring->setBorderWidth(2);
    ring->setBorderColor(platform::Color::whiteColor());
    ring->setCornerRadius(kProgressSide / 2);
    return ring;
}

std::string progressText(double fraction) {
    if (fraction >= 1) return "99%";
    // 0.427 gives "42%". Negative fractions and NaN give "0%"; NaN must not reach the cast to int,
    // which is undefined for it.
    const double percent = std::isfinite(fraction) && fraction > 0 ? std::trunc(fraction * 100) : 0;
    return std::to_string(static_cast<int>(percent)) + "%";
}

} // namespace zpchatmedia

#pragma once

#include "QV_ZPImageView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Label;
}

// The round unread counter of tab buttons, list rows and menu buttons: a
// pill in the style factory's badge colour with the count in white. It is
// hidden while the count is 0 or less (or no number at all), shows the
// count up to 99 and "99+" from 100, and is kOneDigitWidth wide for a
// count below 10, kWideWidth for more; origin and height stay as built.
//
// Main thread only.
class QV_ZPBadgeView : public QV_ZPImageView {
public:
    static constexpr double kOneDigitWidth = 17;
    static constexpr double kWideWidth = 24;
    // The label's font: bold at kBuildFontSize until a count is set, then
    // the plain system font by the length of the shown text.
    static constexpr double kBuildFontSize = 9;
    static constexpr double kOneCharacterFontSize = 13;
    static constexpr double kTwoCharactersFontSize = 12;
    static constexpr double kLongerFontSize = 9;
    // Counts from this one on show kOverflowText.
    static constexpr int64_t kOverflowCount = 100;
    static constexpr const char* kOverflowText = "99+";

    // Hidden, with the corner radius of half the frame's height.
    static std::shared_ptr<QV_ZPBadgeView> initWithFrame(const platform::Rect& frame);

    // Use initWithFrame(): the label is added once the view is owned.
    explicit QV_ZPBadgeView(const platform::Rect& frame);
    ~QV_ZPBadgeView() override;
    std::string className() const override { return "QV_ZPBadgeView"; }

    // Shows or hides the badge for the text (see above). The text equal to
    // the current one changes nothing; a count of 0 or less hides the badge
    // and leaves the label's text as it was.
    void setQv_badgeString(const std::optional<std::string>& text);

    // The text last set.
    std::optional<std::string> qv_badgeString;
    // The count, pinned to the badge's edges.
    std::shared_ptr<platform::Label> qv_lb;
    // Kept for callers; the badge does not read it.
    int32_t qv_fontsize = 0;

private:
    void build();
};

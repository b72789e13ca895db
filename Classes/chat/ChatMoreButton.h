#pragma once

#include "Button.h"

#include <cstdint>
#include <string>

// The chat's header button: the more image, or while read-once is on a
// clock over the countdown's length (1 to 11: 5 s up to a week).
class ChatMoreButton : public platform::Button {
public:
    static constexpr const char* kMoreImage = "im_003_more_button_normal";
    static constexpr const char* kClockImage = "clock";

    using platform::Button::Button;
    std::string className() const override { return "ChatMoreButton"; }

    // While it shows the more image.
    bool isMoreStyle = false;

    void setMoreStyle();
    // The clock with the title of that countdown; outside 1 to 11 nothing.
    void setClockTitleWithIndex(int64_t index);
    // The text key of a countdown step (1 to 11), empty outside.
    static std::string clockTitleKey(int64_t index);
};

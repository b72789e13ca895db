#pragma once

// The feed's own colours by name, on top of the house style: the values
// that more than one feed screen paints. A colour of the house is named in
// ZPHouseStyle.h; one that a single view uses stays with that view.

#include "Color.h"
#include "ZPHouseStyle.h"

struct ZPFeedStyle {
    // Details and times under a row's title (0x969696).
    static constexpr platform::Color kFeedDetailGrey{150 / 255.0, 150 / 255.0, 150 / 255.0, 1.0};
    // Names in posts and replies, and the composer's placeholder (0x576B95).
    static constexpr platform::Color kFeedNameBlue{87 / 255.0, 107 / 255.0, 149 / 255.0, 1.0};
};

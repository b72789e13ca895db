#pragma once

// The house style by name: the layout numbers (points) and colours that the
// message cells share, and the screens' header heights. A class that lays
// out with one of them names it here (its own constant may alias it); a
// change of the style is one line. Values that only one view uses stay with
// that view. UIFactory holds the style of the standard controls.

#include "Color.h"

#include <cstdint>

struct ZPHouseStyle {
    // ---- message rows
    // Cell edge to avatar; row top to avatar and bubble.
    static constexpr double kChatRowMargin = 10;
    static constexpr double kChatAvatarSide = 36;
    // The role ring round a room member's avatar.
    static constexpr double kChatAvatarRingSide = 39;
    // Avatar to bubble.
    static constexpr double kChatBubbleGap = 12;
    // The row's header: what the time line adds above a row.
    static constexpr double kChatTimeLineBand = 40;
    // A received group bubble's top, below the sender's name.
    static constexpr double kChatGroupBubbleTop = 20;

    // ---- the text bubble's paddings
    // The bubble is the text's size plus these.
    static constexpr double kTextBubbleExtraWidth = 30;
    static constexpr double kTextBubbleExtraHeight = 20;
    // Bubble edge to text: above, and on the left of my own and of a
    // received bubble (whose tail is on the left).
    static constexpr double kTextBubbleTop = 10;
    static constexpr double kOwnTextLeft = 12;
    static constexpr double kReceivedTextLeft = 18;

    // ---- screens
    // The header bar, by whether the status bar is taller than 20 points.
    static constexpr int32_t kHeaderHeight = 64;
    static constexpr int32_t kHeaderHeightTall = 88;

    // ---- colours
    // Captions, times and notices (140, 154, 184).
    static constexpr platform::Color kCaptionGrey{140 / 255.0, 154 / 255.0, 184 / 255.0, 1.0};
    // Body text: a received message, names in cards (58, 64, 76).
    static constexpr platform::Color kBodyText{58 / 255.0, 64 / 255.0, 76 / 255.0, 1.0};
    // The text of my own messages (71, 118, 198).
    static constexpr platform::Color kOwnText{71 / 255.0, 118 / 255.0, 198 / 255.0, 1.0};
    // Row titles of lists (0x181818).
    static constexpr platform::Color kTitleText{24 / 255.0, 24 / 255.0, 24 / 255.0, 1.0};
    // The house red of buttons and marks (0xEF3C34).
    static constexpr platform::Color kHouseRed{239 / 255.0, 60 / 255.0, 52 / 255.0, 1.0};
    // Lines between list rows (0xE6E6E6) and inside cards (240, 240, 240).
    static constexpr platform::Color kRowLine{230 / 255.0, 230 / 255.0, 230 / 255.0, 1.0};
    static constexpr platform::Color kCardLine{240 / 255.0, 240 / 255.0, 240 / 255.0, 1.0};
};

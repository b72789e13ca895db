#pragma once

class QV_ZPBaseChat_QVCell;

// What the bubbles that keep an unread dot until they are opened share
// (the file, location, merged-record, card, link, share, voice and video
// cells): the dot beside a received unread bubble, and the receipt a tap
// sends. Main thread only.
class ZPChatCellOpening {
public:
    static constexpr double kDotSide = 8;
    // Between the bubble's right edge and the dot.
    static constexpr double kDotGap = 2;
    static constexpr const char* kDotImage = "new_tips";

    // Nothing for my message. A read one hides the dot; an unread one shows
    // it (made on first need) beside the bubble's right edge, centred on
    // the bubble's height.
    static void drawUnreadDot(QV_ZPBaseChat_QVCell& cell);
    // The tap of such a bubble: the record sends its read receipt (nothing
    // for my own message) and, in a group, is stored read at once.
    static void sendOpenedReceipt(QV_ZPBaseChat_QVCell& cell);
};

// Build-time generator of the chat bubbles' and the emoticon panel's
// pictures, drawn with Cairo:
//
//   zpchat_pictures chat_cell_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - the bubbles, 40 x 44, stretched with caps top 30, left and right half
//   the width, bottom 10: "chat_bg_blue" (my messages: light blue with its
//   tail on the right near the top) and "chat_bg_white" (received: white
//   with a light grey rim, tail on the left), and their "_press" forms a
//   little darker. Everything that is not plain fill (the corners, the
//   tail) lies inside the caps; the middle column and rows are plain;
// - the marks beside a bubble: "im_send_fail_nor" 26 x 26 (a red disc with
//   a white exclamation mark), "send" 20 x 10 (one grey tick), "read"
//   20 x 10 (two blue ticks), "new_tips" 10 x 10 (a red dot);
// - the avatar's role rings, 39 x 39, rounded like the avatar:
//   "icon_certification_owner_1" (gold) and "icon_certification_1" (blue);
// - the level badges "grade_01" to "grade_10", 16 x 16: a disc with a white
//   rim and the level in white, green for 1 to 3, blue for 4 to 6, purple
//   for 7 to 9 and gold for 10;
// - the emoticon panel: the tab backgrounds "biaoqing_btnbg1" (light grey)
//   and "biaoqing_btnbg_sel" (selected, darker grey), 44 x 44 with a rule on
//   the right; the send key's background "biaoqing_btnbg2" 55 x 44 (white,
//   rule on the left); the tab icons, 24 x 24 in grey: "biaoqing_emjio"
//   (a smiling face), "biaoqing_shoucang" (a star), "biaoqing_add" (a plus);
//   the delete key "icon_emoji_deleteBtn" 32 x 32 (a backspace key); the
//   collected tab's manage entry "icon_emot_jian" 60 x 60 (a dashed tile
//   with a minus); the stickers' placeholder "message_placeholder" 60 x 60
//   (a grey tile with a picture glyph); the sticker store's settings button
//   "biaoqing_setting" 22 x 22 (a dark gear).
#include "Canvas.h"
#include "Color.h"
#include "Font.h"
#include "PictureGenerator.h"
#include "TextLayout.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace chat_cell_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

constexpr Size kBubbleSize{40, 44};
constexpr double kBubbleTail = 6;   // width of the tail beside the body
constexpr double kBubbleRadius = 8; // the body's corners
constexpr Size kFailSize{26, 26};
constexpr Size kTickSize{20, 10};
constexpr Size kDotSize{10, 10};
constexpr Size kRingSize{39, 39};
constexpr Size kBadgeSize{16, 16};
constexpr Size kTabSize{44, 44};
constexpr Size kSendKeySize{55, 44};
constexpr Size kTabIconSize{24, 24};
constexpr Size kDeleteKeySize{32, 32};
constexpr Size kTileSize{60, 60};
constexpr Size kGearSize{22, 22};

Color chatCellRgb(uint32_t value) { return Color::fromRgb(value); }

const Color kBlueFill = chatCellRgb(0xD4E6FC);
const Color kBluePressed = chatCellRgb(0xB4CFF0);
const Color kWhiteFill = chatCellRgb(0xFFFFFF);
const Color kWhitePressed = chatCellRgb(0xE4E4E4);
const Color kWhiteRim = chatCellRgb(0xDCDCDC);
const Color kRed = chatCellRgb(0xEF3C34);
const Color kTickGrey = chatCellRgb(0xA0A4AA);
const Color kTickBlue = chatCellRgb(0x4776C6);
const Color kIconGrey = chatCellRgb(0x8C9094);
const Color kPanelGrey = chatCellRgb(0xF4F4F6);
const Color kPanelSelected = chatCellRgb(0xDEDFE2);
const Color kPanelRule = chatCellRgb(0xD6D7DA);

// The outline of a bubble with its tail on the right: the body from x 0 to
// width - tail, the tail's tip at y 13 on the right edge, its root from y
// 9 to 19 on the body. `inset` shrinks it for a stroke.
void chatCellBubblePath(Canvas& c, Size size, double inset) {
    const double left = inset, top = inset, bottom = size.height - inset;
    const double right = size.width - kBubbleTail - inset, tip = size.width - inset;
    const double r = kBubbleRadius, k = r * 0.45; // control distance of a round corner
    c.beginPath();
    c.moveTo(Point{left + r, top});
    c.lineTo(Point{right - r, top});
    c.curveTo(Point{right - k, top}, Point{right, top + k}, Point{right, top + r});
    c.lineTo(Point{right, 9});
    c.lineTo(Point{tip, 13});
    c.lineTo(Point{right, 19});
    c.lineTo(Point{right, bottom - r});
    c.curveTo(Point{right, bottom - k}, Point{right - k, bottom}, Point{right - r, bottom});
    c.lineTo(Point{left + r, bottom});
    c.curveTo(Point{left + k, bottom}, Point{left, bottom - k}, Point{left, bottom - r});
    c.lineTo(Point{left, top + r});
    c.curveTo(Point{left, top + k}, Point{left + k, top}, Point{left + r, top});
    c.closePath();
}

// My bubble: filled, tail on the right.
void chatCellOwnBubble(Canvas& c, Color fill) {
    chatCellBubblePath(c, kBubbleSize, 0);
    c.setFillColor(fill);
    c.fillPath();
}

// A received bubble: filled with a rim, tail on the left (the right-hand
// outline mirrored).
void chatCellReceivedBubble(Canvas& c, Color fill) {
    c.save();
    c.translate(kBubbleSize.width, 0);
    c.scaleBy(-1, 1);
    chatCellBubblePath(c, kBubbleSize, 0);
    c.setFillColor(kWhiteRim);
    c.fillPath();
    chatCellBubblePath(c, kBubbleSize, 1);
    c.setFillColor(fill);
    c.fillPath();
    c.restore();
}

void chatCellSendFailed(Canvas& c) {
    c.fillEllipse(Rect(3, 3, 20, 20), kRed);
    c.fillRoundedRect(Rect(11.8, 7, 2.4, 8.5), 1.2, kWhiteFill);
    c.fillEllipse(Rect(11.7, 16.8, 2.6, 2.6), kWhiteFill);
}

void chatCellTick(Canvas& c, double x, Color color) {
    c.beginPath();
    c.moveTo(Point{x, 5});
    c.lineTo(Point{x + 3, 8});
    c.lineTo(Point{x + 9, 1.5});
    c.setStrokeColor(color);
    c.setLineWidth(1.6);
    c.strokePath();
}

void chatCellSent(Canvas& c) { chatCellTick(c, 5.5, kTickGrey); }

void chatCellRead(Canvas& c) {
    chatCellTick(c, 2.5, kTickBlue);
    chatCellTick(c, 8.5, kTickBlue);
}

void chatCellUnreadDot(Canvas& c) { c.fillEllipse(Rect(0, 0, kDotSize.width, kDotSize.height), kRed); }

void chatCellRing(Canvas& c, Color color) {
    c.strokeRoundedRect(Rect(1, 1, kRingSize.width - 2, kRingSize.height - 2), 6.5, color, 2);
}

Color chatCellBadgeColour(int level) {
    if (level >= 10) return chatCellRgb(0xF0A000);
    if (level >= 7) return chatCellRgb(0x9B59D0);
    if (level >= 4) return chatCellRgb(0x3A8CF0);
    return chatCellRgb(0x35B860);
}

void chatCellBadge(Canvas& c, int level) {
    c.fillEllipse(Rect(0, 0, kBadgeSize.width, kBadgeSize.height), kWhiteFill);
    c.fillEllipse(Rect(1, 1, kBadgeSize.width - 2, kBadgeSize.height - 2), chatCellBadgeColour(level));
    platform::TextLayout::Options options;
    options.font = platform::Font::boldSystemFont(level >= 10 ? 7.5 : 9);
    options.color = kWhiteFill;
    const platform::TextLayout text(std::to_string(level), options);
    const Size need = text.size();
    text.draw(c, Point{(kBadgeSize.width - need.width) / 2, (kBadgeSize.height - need.height) / 2});
}

// A tab background: its fill and a rule on its right edge.
void chatCellTabBackground(Canvas& c, Color fill) {
    c.fillRect(Rect(0, 0, kTabSize.width, kTabSize.height), fill);
    c.fillRect(Rect(kTabSize.width - 0.5, 0, 0.5, kTabSize.height), kPanelRule);
}

void chatCellSendKeyBackground(Canvas& c) {
    c.fillRect(Rect(0, 0, kSendKeySize.width, kSendKeySize.height), kWhiteFill);
    c.fillRect(Rect(0, 0, 0.5, kSendKeySize.height), kPanelRule);
}

void chatCellStrokeIn(Canvas& c, Color color, double width) {
    c.setStrokeColor(color);
    c.setLineWidth(width);
    c.strokePath();
}

void chatCellSmiley(Canvas& c) {
    c.beginPath();
    c.addEllipse(Rect(2.5, 2.5, 19, 19));
    chatCellStrokeIn(c, kIconGrey, 1.5);
    c.fillEllipse(Rect(8, 8.5, 2.2, 2.6), kIconGrey);
    c.fillEllipse(Rect(13.8, 8.5, 2.2, 2.6), kIconGrey);
    c.beginPath();
    c.moveTo(Point{7.5, 14});
    c.curveTo(Point{9.5, 17.5}, Point{14.5, 17.5}, Point{16.5, 14});
    chatCellStrokeIn(c, kIconGrey, 1.5);
}

void chatCellStar(Canvas& c) {
    c.beginPath();
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double radius = i % 2 ? 4.4 : 10;
        const Point p{12 + radius * std::cos(angle), 12.8 + radius * std::sin(angle)};
        i ? c.lineTo(p) : c.moveTo(p);
    }
    c.closePath();
    chatCellStrokeIn(c, kIconGrey, 1.5);
}

void chatCellPlus(Canvas& c) {
    c.fillRoundedRect(Rect(11.2, 4, 1.6, 16), 0.8, kIconGrey);
    c.fillRoundedRect(Rect(4, 11.2, 16, 1.6), 0.8, kIconGrey);
}

void chatCellDeleteKey(Canvas& c) {
    // A key pointing left, with a cross in it.
    c.beginPath();
    c.moveTo(Point{3, 16});
    c.lineTo(Point{10, 8});
    c.lineTo(Point{27, 8});
    c.curveTo(Point{28.4, 8}, Point{29, 8.6}, Point{29, 10});
    c.lineTo(Point{29, 22});
    c.curveTo(Point{29, 23.4}, Point{28.4, 24}, Point{27, 24});
    c.lineTo(Point{10, 24});
    c.closePath();
    chatCellStrokeIn(c, kIconGrey, 1.5);
    c.beginPath();
    c.moveTo(Point{14.5, 12.5});
    c.lineTo(Point{21.5, 19.5});
    c.moveTo(Point{21.5, 12.5});
    c.lineTo(Point{14.5, 19.5});
    chatCellStrokeIn(c, kIconGrey, 1.5);
}

void chatCellManageEntry(Canvas& c) {
    c.fillRoundedRect(Rect(4, 4, 52, 52), 6, kPanelGrey);
    const double dashes[] = {4, 3};
    c.setLineDash(dashes, 2);
    c.strokeRoundedRect(Rect(4.5, 4.5, 51, 51), 6, kIconGrey, 1);
    c.setLineDash(nullptr, 0);
    c.beginPath();
    c.addEllipse(Rect(19, 19, 22, 22));
    chatCellStrokeIn(c, kIconGrey, 1.5);
    c.fillRoundedRect(Rect(24, 29.2, 12, 1.6), 0.8, kIconGrey);
}

void chatCellPlaceholder(Canvas& c) {
    c.fillRoundedRect(Rect(0, 0, kTileSize.width, kTileSize.height), 4, chatCellRgb(0xEEEEEE));
    const Color glyph = chatCellRgb(0xC4C6CA);
    c.fillEllipse(Rect(34, 17, 8, 8), glyph);
    c.beginPath();
    c.moveTo(Point{14, 44});
    c.lineTo(Point{25, 28});
    c.lineTo(Point{33, 38});
    c.lineTo(Point{38, 32});
    c.lineTo(Point{46, 44});
    c.closePath();
    c.setFillColor(glyph);
    c.fillPath();
}

void chatCellGear(Canvas& c) {
    const Color dark = chatCellRgb(0x333333);
    constexpr Point centre{11, 11};
    c.beginPath();
    for (int i = 0; i < 32; ++i) {
        // Eight teeth: two points out, two in.
        const double angle = i * M_PI / 16 - M_PI / 32;
        const double radius = (i / 2) % 2 ? 7.2 : 9.5;
        const Point p{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
        i ? c.lineTo(p) : c.moveTo(p);
    }
    c.closePath();
    c.setFillColor(dark);
    c.fillPath();
    // Punch the hub out.
    c.save();
    c.beginPath();
    c.addEllipse(Rect(centre.x - 3.2, centre.y - 3.2, 6.4, 6.4));
    c.clipToPath();
    c.clear(Color::clearColor());
    c.restore();
}

std::vector<pictures::Picture> chatCellPictures() {
    std::vector<pictures::Picture> table = {
        {"chat_bg_blue", [](Canvas& c) { chatCellOwnBubble(c, kBlueFill); }, kBubbleSize},
        {"chat_bg_blue_press", [](Canvas& c) { chatCellOwnBubble(c, kBluePressed); }, kBubbleSize},
        {"chat_bg_white", [](Canvas& c) { chatCellReceivedBubble(c, kWhiteFill); }, kBubbleSize},
        {"chat_bg_white_press", [](Canvas& c) { chatCellReceivedBubble(c, kWhitePressed); }, kBubbleSize},
        {"im_send_fail_nor", chatCellSendFailed, kFailSize},
        {"send", chatCellSent, kTickSize},
        {"read", chatCellRead, kTickSize},
        {"new_tips", chatCellUnreadDot, kDotSize},
        {"icon_certification_owner_1", [](Canvas& c) { chatCellRing(c, chatCellRgb(0xF2B01E)); }, kRingSize},
        {"icon_certification_1", [](Canvas& c) { chatCellRing(c, chatCellRgb(0x3A8CF0)); }, kRingSize},
        {"biaoqing_btnbg1", [](Canvas& c) { chatCellTabBackground(c, kPanelGrey); }, kTabSize},
        {"biaoqing_btnbg_sel", [](Canvas& c) { chatCellTabBackground(c, kPanelSelected); }, kTabSize},
        {"biaoqing_btnbg2", chatCellSendKeyBackground, kSendKeySize},
        {"biaoqing_emjio", chatCellSmiley, kTabIconSize},
        {"biaoqing_shoucang", chatCellStar, kTabIconSize},
        {"biaoqing_add", chatCellPlus, kTabIconSize},
        {"icon_emoji_deleteBtn", chatCellDeleteKey, kDeleteKeySize},
        {"icon_emot_jian", chatCellManageEntry, kTileSize},
        {"message_placeholder", chatCellPlaceholder, kTileSize},
        {"biaoqing_setting", chatCellGear, kGearSize},
    };
    // The badges' names keep the level in two digits.
    static const char* const kBadgeNames[] = {"grade_01", "grade_02", "grade_03", "grade_04", "grade_05",
                                              "grade_06", "grade_07", "grade_08", "grade_09", "grade_10"};
    for (int level = 1; level <= 10; ++level) {
        table.push_back({kBadgeNames[level - 1], [level](Canvas& c) { chatCellBadge(c, level); }, kBadgeSize});
    }
    return table;
}

const pictures::Registration chatCellImagesGroup("chat_cell_images", [] { return chatCellPictures(); });

} // namespace chat_cell_images
} // namespace

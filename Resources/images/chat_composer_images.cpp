// Build-time generator of the chat input bar's keys and the more panel's
// item pictures, drawn with Cairo:
//
//   zpchat_pictures chat_composer_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - the input bar's keys, 32 x 32, a grey ring round a glyph:
//   "QV_input_more_normal" (a plus), "QV_input_ptt_normal" (a sound wave),
//   "QV_new_keyboard" (a keyboard), "im_input_expression_normal" (a smile),
//   "im_input_keyboard_normal" (a keyboard), "lashang" (three menu lines),
//   and the public account menu bar's key back to the input, "jiangp" (a
//   keyboard);
// - the more panel's items, 50 x 50, a white rounded tile with a grey
//   border round a grey glyph: photo, video (and its pressed form, on a
//   light grey tile), camera, call, map pin, gift, transfer, shake, card,
//   favourite star, two-way recall, file and address book;
// - the chat header's buttons: "im_003_more_button_normal", 28 x 28, three
//   dark dots, and "clock", 14 x 14, a blue clock face over the read-once
//   countdown;
// - "public_menu", 15 x 15, the mark left of a public account menu
//   button's title: three short grey lines.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

// Named as well: the pictures program compiles the generators together.
namespace {
namespace chat_composer_images {

// Every glyph's coordinates are plain numbers laid out for these two sizes, keys round the centre
// (16, 16) and items round about (25, 25), so changing a size here does not rescale the drawings.
constexpr Size kChatComposerKeySize{32, 32};
constexpr Size kChatComposerItemSize{50, 50};

// The components run from 0 to 1. Dividing by 255.0 rather than 255 keeps the division in floating
// point: 120 / 255 in integers would give 0, and the grey would turn black.
const Color kChatComposerGrey = Color::rgba(120 / 255.0, 126 / 255.0, 138 / 255.0);
const Color kChatComposerBorder = Color::rgba(220 / 255.0, 222 / 255.0, 226 / 255.0);
const Color kChatComposerPressed = Color::rgba(236 / 255.0, 237 / 255.0, 240 / 255.0);

// Strokes with whatever colour and width the canvas holds, so the caller sets both first. It
// begins a new path, so a glyph must paint its own path before calling this.
void chatComposerLine(Canvas& c, Point a, Point b) {
    c.beginPath();
    c.moveTo(a);
    c.lineTo(b);
    c.strokePath();
}

// A key: a grey ring with the glyph inside.
void chatComposerKey(Canvas& c, const std::function<void(Canvas&)>& glyph) {
    // Colour and width are set before the ring and stay set for the glyph: the plus, the wave's
    // arcs, the mouth and the menu lines all stroke without choosing their own. The ring's outer
    // edge lies 14 + 0.7 from the centre, which leaves 1.3 points to the picture's border.
    c.setStrokeColor(kChatComposerGrey);
    c.setLineWidth(1.4);
    c.beginPath();
    c.addEllipse(Rect(2, 2, 28, 28));
    c.strokePath();
    glyph(c);
}

// Two strokes of 14 crossing at the ring's centre (16, 16), each arm 7 long.
void chatComposerPlus(Canvas& c) {
    chatComposerLine(c, Point{16, 9}, Point{16, 23});
    chatComposerLine(c, Point{9, 16}, Point{23, 16});
}

// The dot and both arcs share the centre (11, 16). The angles lie evenly about 0, so the arcs open
// to the right and reach x = 17 and x = 21.
void chatComposerWave(Canvas& c) {
    c.fillEllipse(Rect(9, 14, 4, 4), kChatComposerGrey);
    c.beginPath();
    c.arc(Point{11, 16}, 6, -0.8, 0.8, true);
    c.strokePath();
    c.beginPath();
    c.arc(Point{11, 16}, 10, -0.7, 0.7, true);
    c.strokePath();
}

// Brings its own colour and widths, since its outline is thinner (1.2) than the ring's 1.4. Three
// entries of the table share this glyph.
void chatComposerKeyboard(Canvas& c) {
    c.strokeRoundedRect(Rect(7, 10, 18, 12), 2, kChatComposerGrey, 1.2);
    // Two rows of four keys: the columns start at x = 9.5, 13.3, 17.1 and 20.9, so the last ends
    // at 22.9, inside the body's right side at 25. The second row ends at y = 17.1, clear of the
    // space bar at 19.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col)
            c.fillRect(Rect(9.5 + col * 3.8, 12.5 + row * 3, 2, 1.6), kChatComposerGrey);
    c.fillRect(Rect(11, 19, 10, 1.4), kChatComposerGrey);
}

void chatComposerSmile(Canvas& c) {
    c.fillEllipse(Rect(11, 11, 3, 3), kChatComposerGrey);
    c.fillEllipse(Rect(18, 11, 3, 3), kChatComposerGrey);
    c.beginPath();
    // With y growing downward, the angles from 0.5 to pi - 0.5 lie below the centre, so the mouth
    // curves up at its ends, passing its lowest point at y = 22.
    c.arc(Point{16, 16}, 6, 0.5, M_PI - 0.5, true);
    c.strokePath();
}

void chatComposerMenuLines(Canvas& c) {
    for (double y : {11.0, 16.0, 21.0}) chatComposerLine(c, Point{10, y}, Point{22, y});
}

// Goes into the table without the key wrapper, so it has no ring and must set its own stroke
// colour and width. The lines lie 4 apart about the middle, y = 7.5.
void chatComposerMenuMark(Canvas& c) {
    c.setStrokeColor(kChatComposerGrey);
    c.setLineWidth(1.5);
    for (double y : {3.5, 7.5, 11.5}) chatComposerLine(c, Point{2, y}, Point{13, y});
}

// An item: a rounded tile with the glyph in grey.
void chatComposerItem(Canvas& c, bool pressed, const std::function<void(Canvas&)>& glyph) {
    // The half-point inset makes the 1-point border, which straddles the rectangle's edge, cover
    // exactly 0 to 1 and 49 to 50. On the edge itself, half of it would be cut off.
    c.fillRoundedRect(Rect(0.5, 0.5, 49, 49), 10, pressed ? kChatComposerPressed : Color::fromRgb(0xFFFFFF));
    c.strokeRoundedRect(Rect(0.5, 0.5, 49, 49), 10, kChatComposerBorder, 1);
    // Set after the tile is painted and before the glyph runs: the glyphs' strokePath and fillPath
    // calls take no colour and rely on this grey and the 1.8 width.
    c.setStrokeColor(kChatComposerGrey);
    c.setFillColor(kChatComposerGrey);
    c.setLineWidth(1.8);
    glyph(c);
}

// A frame with a sun at the upper left and a closed two-peaked outline, whose base at y = 33 stays
// above the frame's lower edge at 35.
void chatComposerPhoto(Canvas& c) {
    c.strokeRoundedRect(Rect(12, 15, 26, 20), 2, kChatComposerGrey, 1.8);
    c.fillEllipse(Rect(16, 18, 5, 5), kChatComposerGrey);
    c.beginPath();
    c.moveTo(Point{14, 33});
    c.lineTo(Point{22, 25});
    c.lineTo(Point{27, 29});
    c.lineTo(Point{31, 24});
    c.lineTo(Point{36, 33});
    c.closePath();
    c.fillPath();
}

// The lens wedge starts at x = 31, the body's right side, and widens from 6 points there to 14 at
// x = 39. The normal and pressed pictures share this glyph; only the tile differs.
void chatComposerVideo(Canvas& c) {
    c.strokeRoundedRect(Rect(11, 17, 20, 16), 2, kChatComposerGrey, 1.8);
    c.beginPath();
    c.moveTo(Point{31, 22});
    c.lineTo(Point{39, 18});
    c.lineTo(Point{39, 32});
    c.lineTo(Point{31, 28});
    c.closePath();
    c.fillPath();
}

// The finder block ends at y = 17, where the body begins, so the two join without a gap.
void chatComposerCamera(Canvas& c) {
    c.strokeRoundedRect(Rect(11, 17, 28, 19), 3, kChatComposerGrey, 1.8);
    c.fillRect(Rect(19, 13, 12, 4), kChatComposerGrey);
    c.beginPath();
    c.addEllipse(Rect(19, 20, 12, 12));
    c.strokePath();
}

// A handset: a thick curved grip between two rounded ear and mouth pads.
void chatComposerCall(Canvas& c) {
    c.setLineWidth(4);
    c.beginPath();
    // The quarter circle runs from (35, 34) to (16, 15), bulging to the lower left. The two pads
    // are centred within a point of those ends and cover them.
    c.arc(Point{35, 15}, 19, M_PI / 2, M_PI, true);
    c.strokePath();
    c.fillEllipse(Rect(11.5, 11, 10, 8), kChatComposerGrey);
    c.fillEllipse(Rect(31, 28.5, 8, 10), kChatComposerGrey);
    // Puts back the width that the item wrapper had set, after the thick grip.
    c.setLineWidth(1.8);
}

void chatComposerPin(Canvas& c) {
    c.beginPath();
    c.moveTo(Point{25, 38});
    // The left curve ends at (16, 21), just where the arc of radius 9 about (25, 21) starts, and
    // the arc ends at (34, 21), where the right curve takes over. Moving the centre or radius
    // means moving those points too.
    c.curveTo(Point{19, 30}, Point{16, 25}, Point{16, 21});
    c.arc(Point{25, 21}, 9, M_PI, 0, true);
    c.curveTo(Point{34, 25}, Point{31, 30}, Point{25, 38});
    c.closePath();
    c.fillPath();
    // The hole is painted white, not cut out, so it matches the white tile and would show as a
    // white dot on the pressed one.
    c.fillEllipse(Rect(21.5, 17.5, 7, 7), Color::fromRgb(0xFFFFFF));
}

// The lid's lower edge and the box's upper edge share y = 22, the ribbon runs through both at x =
// 25, and the bow's two loops meet above it.
void chatComposerGift(Canvas& c) {
    c.strokeRect(Rect(14, 22, 22, 15), kChatComposerGrey, 1.8);
    c.strokeRect(Rect(12, 17, 26, 5), kChatComposerGrey, 1.8);
    chatComposerLine(c, Point{25, 17}, Point{25, 37});
    c.beginPath();
    c.addEllipse(Rect(19, 12, 6, 5));
    c.addEllipse(Rect(25, 12, 6, 5));
    c.strokePath();
}

// Each arrow is a shaft with a single barb: the upper one's barb ends at its right tip (36, 20),
// the lower one's starts from its left tip (14, 30).
void chatComposerTransfer(Canvas& c) {
    chatComposerLine(c, Point{13, 20}, Point{36, 20});
    chatComposerLine(c, Point{30, 14}, Point{36, 20});
    chatComposerLine(c, Point{14, 30}, Point{37, 30});
    chatComposerLine(c, Point{14, 30}, Point{20, 36});
}

// The two marks stand 6 points off either side of the phone's outline, at x = 13 and x = 37.
void chatComposerShake(Canvas& c) {
    c.strokeRoundedRect(Rect(19, 12, 12, 26), 2, kChatComposerGrey, 1.8);
    chatComposerLine(c, Point{13, 18}, Point{13, 32});
    chatComposerLine(c, Point{37, 18}, Point{37, 32});
}

void chatComposerCard(Canvas& c) {
    c.strokeRoundedRect(Rect(11, 15, 28, 20), 2, kChatComposerGrey, 1.8);
    c.fillEllipse(Rect(15, 19, 7, 7), kChatComposerGrey);
    c.fillRect(Rect(14, 28, 9, 3), kChatComposerGrey);
    chatComposerLine(c, Point{26, 21}, Point{35, 21});
    chatComposerLine(c, Point{26, 27}, Point{33, 27});
}

void chatComposerStar(Canvas& c) {
    c.beginPath();
    for (int i = 0; i < 10; ++i) {
        // Even corners lie on the outer radius 12, odd ones on the inner 5.5, a tenth of a turn
        // apart from the top. So i = 0 gives (25, 14) and i = 5 the notch at the bottom, (25,
        // 31.5).
        const double r = i % 2 ? 5.5 : 12;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const Point p{25 + r * std::cos(a), 26 + r * std::sin(a)};
        if (i == 0)
            c.moveTo(p);
        else
            c.lineTo(p);
    }
    c.closePath();
    c.fillPath();
}

void chatComposerRecall(Canvas& c) {
    c.beginPath();
    // Three quarters of a circle from the top (25, 14) by the right and the bottom to the left
    // (14, 25). An arrowhead sits on each end, the top one pointing right and the left one
    // pointing down.
    c.arc(Point{25, 25}, 11, -M_PI / 2, M_PI, true);
    c.strokePath();
    chatComposerLine(c, Point{25, 14}, Point{20, 10});
    chatComposerLine(c, Point{25, 14}, Point{20, 18});
    chatComposerLine(c, Point{14, 25}, Point{10, 21});
    chatComposerLine(c, Point{14, 25}, Point{18, 21});
}

void chatComposerFile(Canvas& c) {
    c.beginPath();
    c.moveTo(Point{15, 11});
    c.lineTo(Point{29, 11});
    c.lineTo(Point{36, 18});
    c.lineTo(Point{36, 39});
    c.lineTo(Point{15, 39});
    c.closePath();
    c.strokePath();
    // These two lines meet at (29, 18) and, with the page's slanted corner, form the folded
    // triangle.
    chatComposerLine(c, Point{29, 11}, Point{29, 18});
    chatComposerLine(c, Point{29, 18}, Point{36, 18});
}

void chatComposerAddressBook(Canvas& c) {
    c.strokeRoundedRect(Rect(14, 11, 22, 28), 2, kChatComposerGrey, 1.8);
    c.fillEllipse(Rect(21, 16, 8, 8), kChatComposerGrey);
    c.beginPath();
    // The upper half of a circle makes the shoulders; closing the path gives them their flat base
    // at y = 33.
    c.arc(Point{25, 33}, 6, M_PI, 0, true);
    c.closePath();
    c.fillPath();
}

void chatComposerMoreDots(Canvas& c) {
    // Dots 4 wide with gaps of 3 span x = 5 to 23, leaving 5 on either side of the 28-point
    // picture.
    for (double x : {5.0, 12.0, 19.0}) c.fillEllipse(Rect(x, 12, 4, 4), Color::rgba(51 / 255.0, 51 / 255.0, 51 / 255.0));
}

// Drawn without a wrapper, so it sets its own stroke. Both hands start from the ring's centre (7,
// 7).
void chatComposerClock(Canvas& c) {
    const Color blue = Color::rgba(0, 147 / 255.0, 1);
    c.setStrokeColor(blue);
    c.setLineWidth(1.3);
    c.beginPath();
    c.addEllipse(Rect(1, 1, 12, 12));
    c.strokePath();
    chatComposerLine(c, Point{7, 3.5}, Point{7, 7});
    chatComposerLine(c, Point{7, 7}, Point{9.5, 8.5});
}

// Stands below the colours because objects in one source file are initialised from top to bottom,
// so the colours are ready before the group is registered.
const pictures::Registration chatComposerImagesGroup("chat_composer_images", []() -> pictures::Table {
    // The glyph is captured by value: the returned drawing function outlives this call, and a
    // reference to the parameter would dangle.
    auto key = [](std::function<void(Canvas&)> glyph) {
        return [glyph](Canvas& c) { chatComposerKey(c, glyph); };
    };
    auto item = [](std::function<void(Canvas&)> glyph, bool pressed = false) {
        return [glyph, pressed](Canvas& c) { chatComposerItem(c, pressed, glyph); };
    };
    // A picture's size has to agree with its drawing: key() expects 32 x 32 and item() 50 x 50,
    // while the three unwrapped functions go with the sizes written beside them.
    const std::vector<pictures::Picture> table = {
        {"QV_input_more_normal", key(chatComposerPlus), kChatComposerKeySize},
        {"QV_input_ptt_normal", key(chatComposerWave), kChatComposerKeySize},
        {"QV_new_keyboard", key(chatComposerKeyboard), kChatComposerKeySize},
        {"im_input_expression_normal", key(chatComposerSmile), kChatComposerKeySize},
        {"im_input_keyboard_normal", key(chatComposerKeyboard), kChatComposerKeySize},
        {"lashang", key(chatComposerMenuLines), kChatComposerKeySize},
        {"jiangp", key(chatComposerKeyboard), kChatComposerKeySize},
        {"public_menu", chatComposerMenuMark, Size{15, 15}},
        {"QV_photo_button_normal", item(chatComposerPhoto), kChatComposerItemSize},
        {"im_video_button_normal", item(chatComposerVideo), kChatComposerItemSize},
        {"im_video_button_press", item(chatComposerVideo, true), kChatComposerItemSize},
        {"QV_pickup_button_normal", item(chatComposerCamera), kChatComposerItemSize},
        {"QV_audio_button_normal", item(chatComposerCall), kChatComposerItemSize},
        {"QV_map_button_normal", item(chatComposerPin), kChatComposerItemSize},
        {"QV_awarda_a_bonus_normal", item(chatComposerGift), kChatComposerItemSize},
        {"QV_tool_transfer_button_bg", item(chatComposerTransfer), kChatComposerItemSize},
        {"QV_tool_shake", item(chatComposerShake), kChatComposerItemSize},
        {"QV_card_button_normal", item(chatComposerCard), kChatComposerItemSize},
        {"QV_collection_button_normal", item(chatComposerStar), kChatComposerItemSize},
        {"QV_TwoWayWithdrawal", item(chatComposerRecall), kChatComposerItemSize},
        {"QV_file_button_normal", item(chatComposerFile), kChatComposerItemSize},
        {"QV_ab_button_normal", item(chatComposerAddressBook), kChatComposerItemSize},
        {"im_003_more_button_normal", chatComposerMoreDots, Size{28, 28}},
        {"clock", chatComposerClock, Size{14, 14}},
    };
    return table;
});

} // namespace chat_composer_images
} // namespace

// Build-time generator of the conversation history lists' pictures, drawn
// with Cairo:
//
//   zpchat_pictures chat_history_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png, each 50 x 50 (the list's icon
// box), for
// - "picturefile": a green card with a white sun and mountain (pictures);
// - "music": an orange card with a white note (sounds);
// - "video": a purple card with a white play triangle (videos);
// - "unkown": a grey card with a white chain link (a link without a
//   picture of its own, and while its picture loads);
// - "hongb": a red packet: a red envelope with its darker flap and a gold
//   seal;
// - "transferAccounts": an orange tile with two white arrows passing each
//   other (a transfer).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

// Named as well: the pictures program compiles the generators together.
namespace {
namespace chat_history_images {

constexpr Size kChatHistoryIconSize{50, 50};

// A file card: a rounded tile with its top-right corner folded.
void chatHistoryCard(Canvas& c, Color colour) {
    c.fillRoundedRect(Rect(8, 4, 34, 42), 4, colour);
    c.beginPath();
    c.moveTo(Point{32, 4});
    c.lineTo(Point{42, 14});
    c.lineTo(Point{32, 14});
    c.closePath();
    c.setFillColor(Color::fromRgb(0xFFFFFF, 0.45));
    c.fillPath();
}

void chatHistoryPicture(Canvas& c) {
    chatHistoryCard(c, Color::fromRgb(0x3CB371));
    c.fillEllipse(Rect(14, 18, 8, 8), Color::fromRgb(0xFFFFFF));
    c.beginPath();
    c.moveTo(Point{12, 40});
    c.lineTo(Point{22, 28});
    c.lineTo(Point{28, 34});
    c.lineTo(Point{33, 27});
    c.lineTo(Point{39, 40});
    c.closePath();
    c.setFillColor(Color::fromRgb(0xFFFFFF));
    c.fillPath();
}

void chatHistoryMusic(Canvas& c) {
    chatHistoryCard(c, Color::fromRgb(0xF39C12));
    c.fillRect(Rect(26, 17, 3, 17), Color::fromRgb(0xFFFFFF));
    c.fillRect(Rect(26, 17, 9, 3), Color::fromRgb(0xFFFFFF));
    c.fillEllipse(Rect(18, 30, 10, 8), Color::fromRgb(0xFFFFFF));
}

void chatHistoryVideo(Canvas& c) {
    chatHistoryCard(c, Color::fromRgb(0x8E44AD));
    c.beginPath();
    c.moveTo(Point{19, 18});
    c.lineTo(Point{34, 27});
    c.lineTo(Point{19, 36});
    c.closePath();
    c.setFillColor(Color::fromRgb(0xFFFFFF));
    c.fillPath();
}

void chatHistoryLink(Canvas& c) {
    c.fillRoundedRect(Rect(4, 4, 42, 42), 6, Color::fromRgb(0xB0B7C3));
    // Two rings of a chain, slanted.
    c.strokeRoundedRect(Rect(10, 20, 18, 10), 5, Color::fromRgb(0xFFFFFF), 3);
    c.strokeRoundedRect(Rect(22, 20, 18, 10), 5, Color::fromRgb(0xFFFFFF), 3);
}

void chatHistoryRedPacket(Canvas& c) {
    c.fillRoundedRect(Rect(9, 3, 32, 44), 4, Color::fromRgb(0xE64340));
    c.beginPath();
    c.moveTo(Point{9, 7});
    c.curveTo(Point{15, 20}, Point{35, 20}, Point{41, 7});
    c.lineTo(Point{41, 5});
    c.lineTo(Point{9, 5});
    c.closePath();
    c.setFillColor(Color::fromRgb(0xC9302C));
    c.fillPath();
    c.fillEllipse(Rect(19, 12, 12, 12), Color::fromRgb(0xF6C35B));
}

void chatHistoryTransfer(Canvas& c) {
    c.fillRoundedRect(Rect(3, 3, 44, 44), 6, Color::fromRgb(0xF7A33C));
    const Color white = Color::fromRgb(0xFFFFFF);
    // The upper arrow to the right, the lower one to the left.
    c.fillRect(Rect(12, 17, 22, 3), white);
    c.beginPath();
    c.moveTo(Point{33, 12});
    c.lineTo(Point{40, 18.5});
    c.lineTo(Point{33, 25});
    c.closePath();
    c.setFillColor(white);
    c.fillPath();
    c.fillRect(Rect(16, 30, 22, 3), white);
    c.beginPath();
    c.moveTo(Point{17, 25});
    c.lineTo(Point{10, 31.5});
    c.lineTo(Point{17, 38});
    c.closePath();
    c.fillPath();
}

const pictures::Registration chatHistoryImagesGroup("chat_history_images", []() -> pictures::Table {
    return {{"picturefile", chatHistoryPicture, kChatHistoryIconSize},
            {"music", chatHistoryMusic, kChatHistoryIconSize},
            {"video", chatHistoryVideo, kChatHistoryIconSize},
            {"unkown", chatHistoryLink, kChatHistoryIconSize},
            {"hongb", chatHistoryRedPacket, kChatHistoryIconSize},
            {"transferAccounts", chatHistoryTransfer, kChatHistoryIconSize}};
});

} // namespace chat_history_images
} // namespace

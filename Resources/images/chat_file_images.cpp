// Build-time generator of the file and location bubbles' pictures, drawn
// with Cairo:
//
//   zpchat_pictures chat_file_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "QV_file_dir", 40 x 40: a blue folder (its tab at the top left, a
//   lighter front flap), the file card's icon on its grey-blue tile;
// - "QV_file_document", 40 x 40: a blue page with its top right corner
//   folded and three white lines of text, the file picker's icon of a
//   document;
// - "QV_file_archive", 40 x 40: an amber page, folded the same way, with a
//   dark zip down its middle, the picker's icon of an archive;
// - "发送位置", 260 x 100: the location bubble's picture until the map
//   snapshot has loaded (and when it cannot): a pale map with two white
//   streets crossing, a park in green and a red pin in the middle. (The
//   cell names it "发送位置.png"; it ships under the bare name at both
//   scales.)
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
namespace chat_file_images {

constexpr Size kChatFileIconSize{40, 40};
constexpr Size kChatFileMapSize{260, 100};

void chatFileFolder(Canvas& c) {
    // The back with its tab, then the front flap a little lower.
    c.fillRoundedRect(Rect(3, 6, 15, 8), 2, Color::fromRgb(0x3D7BE0));
    c.fillRoundedRect(Rect(3, 9, 34, 25), 3, Color::fromRgb(0x3D7BE0));
    c.fillRoundedRect(Rect(3, 14, 34, 20), 3, Color::fromRgb(0x5B96F2));
    c.fillRect(Rect(8, 19, 14, 2), Color::fromRgb(0xFFFFFF));
}

// A page with its top right corner folded over, in `page` and `fold`.
void chatFilePage(Canvas& c, Color page, Color fold) {
    c.beginPath();
    c.moveTo(Point{8, 3});
    c.lineTo(Point{24, 3});
    c.lineTo(Point{32, 11});
    c.lineTo(Point{32, 37});
    c.lineTo(Point{8, 37});
    c.closePath();
    c.setFillColor(page);
    c.fillPath();
    c.beginPath();
    c.moveTo(Point{24, 3});
    c.lineTo(Point{24, 11});
    c.lineTo(Point{32, 11});
    c.closePath();
    c.setFillColor(fold);
    c.fillPath();
}

void chatFileDocument(Canvas& c) {
    chatFilePage(c, Color::fromRgb(0x4A8AF4), Color::fromRgb(0xA9C8FA));
    for (const double y : {18.0, 23.0, 28.0}) c.fillRect(Rect(13, y, 14, 2), Color::fromRgb(0xFFFFFF));
}

void chatFileArchive(Canvas& c) {
    chatFilePage(c, Color::fromRgb(0xF2A93B), Color::fromRgb(0xF8D49A));
    // The zip's teeth, left and right in turn, then its pull.
    for (int i = 0; i < 6; ++i)
        c.fillRect(Rect(i % 2 == 0 ? 17 : 20, 4 + i * 3, 3, 2), Color::fromRgb(0x7A4E0E));
    c.fillRoundedRect(Rect(16.5, 22, 7, 9), 1.5, Color::fromRgb(0x7A4E0E));
    c.fillRect(Rect(18.5, 25, 3, 3), Color::fromRgb(0xF2A93B));
}

void chatFileMap(Canvas& c) {
    const double w = kChatFileMapSize.width, h = kChatFileMapSize.height;
    c.fillRect(Rect(0, 0, w, h), Color::fromRgb(0xEEEAE0));
    c.fillRoundedRect(Rect(18, 10, 70, 34), 6, Color::fromRgb(0xCDE6C0));
    c.fillRoundedRect(Rect(170, 58, 72, 30), 6, Color::fromRgb(0xCDE6C0));
    // Two streets crossing near the middle, and a thin one.
    c.fillRect(Rect(0, 50, w, 9), Color::fromRgb(0xFFFFFF));
    c.fillRect(Rect(w / 2 - 4.5, 0, 9, h), Color::fromRgb(0xFFFFFF));
    c.fillRect(Rect(0, 22, 110, 3), Color::fromRgb(0xFFFFFF));
    // The pin: a red drop whose point rests on the crossing, a white core.
    const Point tip{w / 2, 54};
    c.beginPath();
    c.moveTo(tip);
    c.curveTo(Point{tip.x - 4, tip.y - 10}, Point{tip.x - 11, tip.y - 16}, Point{tip.x - 11, tip.y - 24});
    c.arc(Point{tip.x, tip.y - 24}, 11, 3.14159265358979, 0, true);
    c.curveTo(Point{tip.x + 11, tip.y - 16}, Point{tip.x + 4, tip.y - 10}, tip);
    c.closePath();
    c.setFillColor(Color::fromRgb(0xE8453C));
    c.fillPath();
    c.fillEllipse(Rect(tip.x - 4.5, tip.y - 28.5, 9, 9), Color::fromRgb(0xFFFFFF));
}

const pictures::Registration chatFileImagesGroup("chat_file_images", []() -> pictures::Table {
    return {{"QV_file_dir", chatFileFolder, kChatFileIconSize},
            {"QV_file_document", chatFileDocument, kChatFileIconSize},
            {"QV_file_archive", chatFileArchive, kChatFileIconSize},
            {"发送位置", chatFileMap, kChatFileMapSize}};
});

} // namespace chat_file_images
} // namespace

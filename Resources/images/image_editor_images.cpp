// Build-time generator of the image editor's toolbar icons, drawn with
// Cairo as white line icons:
//
//   zpchat_pictures image_editor_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png, 24 x 24 each, for
// - "ToolMasaic": a square of 3 x 3 tiles in a checker of white and
//   see-through white (the mosaic brush);
// - "ToolDraw": a pencil lying from the bottom left to the top right;
// - "ToolText": a capital T;
// - "ToolEmoicon": a smiling face (the stickers);
// - "ToolClipping": two crossed crop corners.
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
namespace image_editor_images {

constexpr Size kEditorIconSize{24, 24};
constexpr double kEditorIconPen = 1.8;

void editorMosaicIcon(Canvas& c) {
    const double tile = 6;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const double alpha = (row + column) % 2 == 0 ? 1.0 : 0.45;
            c.fillRect(Rect(3 + column * tile, 3 + row * tile, tile, tile), Color::white(1, alpha));
        }
    }
    c.strokeRect(Rect(3, 3, 18, 18), Color::whiteColor(), 1);
}

void editorDrawIcon(Canvas& c) {
    pictures::roundPen(c, Color::whiteColor(), kEditorIconPen);
    // The pencil's body, its tip at the bottom left.
    c.beginPath();
    c.moveTo(Point{4, 20});
    c.lineTo(Point{5.5, 15});
    c.lineTo(Point{16, 4.5});
    c.lineTo(Point{19.5, 8});
    c.lineTo(Point{9, 18.5});
    c.closePath();
    c.strokePath();
    c.beginPath();
    c.moveTo(Point{13.5, 7});
    c.lineTo(Point{17, 10.5});
    c.strokePath();
}

void editorTextIcon(Canvas& c) {
    pictures::roundPen(c, Color::whiteColor(), 2.4);
    c.beginPath();
    c.moveTo(Point{5, 5});
    c.lineTo(Point{19, 5});
    c.moveTo(Point{12, 5});
    c.lineTo(Point{12, 20});
    c.moveTo(Point{9, 20});
    c.lineTo(Point{15, 20});
    c.strokePath();
}

void editorStickerIcon(Canvas& c) {
    pictures::roundPen(c, Color::whiteColor(), kEditorIconPen);
    c.beginPath();
    c.addEllipse(Rect(3, 3, 18, 18));
    c.strokePath();
    c.fillEllipse(Rect(8, 8.5, 2.4, 2.4), Color::whiteColor());
    c.fillEllipse(Rect(13.6, 8.5, 2.4, 2.4), Color::whiteColor());
    c.beginPath();
    c.arc(Point{12, 12.5}, 4.5, 0.5, 2.64, false);
    c.strokePath();
}

void editorCropIcon(Canvas& c) {
    pictures::roundPen(c, Color::whiteColor(), kEditorIconPen);
    c.beginPath();
    c.moveTo(Point{7, 2.5});
    c.lineTo(Point{7, 17});
    c.lineTo(Point{21.5, 17});
    c.moveTo(Point{2.5, 7});
    c.lineTo(Point{17, 7});
    c.lineTo(Point{17, 21.5});
    c.strokePath();
}

const pictures::Registration imageEditorImagesGroup("image_editor_images", []() -> pictures::Table {
    return {
        {"ToolMasaic", editorMosaicIcon, kEditorIconSize},   {"ToolDraw", editorDrawIcon, kEditorIconSize},
        {"ToolText", editorTextIcon, kEditorIconSize},       {"ToolEmoicon", editorStickerIcon, kEditorIconSize},
        {"ToolClipping", editorCropIcon, kEditorIconSize},
    };
});

} // namespace image_editor_images
} // namespace

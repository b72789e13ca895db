// Build-time generator of the friend-circle post row's pictures, drawn with
// Cairo:
//
//   zpchat_pictures feed_cell_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the row's action buttons, each
// plain (grey outline) and pressed or chosen (the link blue, filled): report
// (a flag), collect (a star), comment (a speech bubble), like (a thumb);
// the more menu's three dots on a rounded grey plate, and the likes line's
// small heart; and the action pop-over's items drawn the same way in white
// for its dark bubble (a chosen like filled red, a chosen collect yellow).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cmath>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace feed_cell_images {

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

constexpr Size kActionSize{25, 25};
constexpr Size kMoreSize{30, 18};
constexpr Size kHeartSize{15, 15};
constexpr double kStroke = 1.6;

// Draws the current path filled (chosen) or outlined (plain).
void feedCellInk(Canvas& c, bool filled, Color color) {
    if (filled) {
        c.setFillColor(color);
        c.fillPath();
    } else {
        c.setStrokeColor(color);
        c.setLineWidth(kStroke);
        c.setLineJoin(platform::LineJoin::Round);
        c.strokePath();
    }
}

void feedCellFlag(Canvas& c, bool filled, Color color) {
    c.fillRect(Rect(6, 4, 1.6, 17), color);
    c.beginPath();
    c.moveTo({7.6, 5});
    c.lineTo({19, 5});
    c.lineTo({16, 9});
    c.lineTo({19, 13});
    c.lineTo({7.6, 13});
    c.closePath();
    feedCellInk(c, filled, color);
}

void feedCellStar(Canvas& c, bool filled, Color color) {
    const Point centre{12.5, 13};
    c.beginPath();
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? 9 : 4;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const Point p{centre.x + r * std::cos(a), centre.y + r * std::sin(a)};
        if (i == 0)
            c.moveTo(p);
        else
            c.lineTo(p);
    }
    c.closePath();
    feedCellInk(c, filled, color);
}

void feedCellBubble(Canvas& c, bool filled, Color color) {
    c.beginPath();
    c.addRoundedRect(Rect(4, 5, 17, 12), 3);
    feedCellInk(c, filled, color);
    c.beginPath();
    c.moveTo({8, 16});
    c.lineTo({8, 21});
    c.lineTo({13, 16.5});
    c.closePath();
    c.setFillColor(color);
    c.fillPath();
}

void feedCellThumb(Canvas& c, bool filled, Color color) {
    c.beginPath();
    c.addRect(Rect(4, 11, 4, 9));
    feedCellInk(c, filled, color);
    c.beginPath();
    c.moveTo({9.5, 11});
    c.lineTo({13, 4});
    c.curveTo({15, 4}, {15.5, 6}, {15, 9});
    c.lineTo({20, 9});
    c.curveTo({21.5, 9}, {21.5, 11}, {21, 12});
    c.lineTo({19, 19});
    c.curveTo({18.5, 20}, {18, 20}, {17, 20});
    c.lineTo({9.5, 20});
    c.closePath();
    feedCellInk(c, filled, color);
}

void feedCellMore(Canvas& c) {
    c.fillRoundedRect(Rect(0, 0, kMoreSize.width, kMoreSize.height), 4, Color::fromRgb(0xF0F0F2));
    for (int i = 0; i < 3; ++i) c.fillEllipse(Rect(7.5 + i * 6, 7.5, 3, 3), Color::fromRgb(0x576B95));
}

void feedCellHeart(Canvas& c) {
    c.beginPath();
    c.moveTo({7.5, 13});
    c.curveTo({1, 8.5}, {0.5, 5}, {2.5, 3});
    c.curveTo({4.5, 1}, {6.8, 2}, {7.5, 4});
    c.curveTo({8.2, 2}, {10.5, 1}, {12.5, 3});
    c.curveTo({14.5, 5}, {14, 8.5}, {7.5, 13});
    c.closePath();
    c.setFillColor(Color::fromRgb(0x576B95));
    c.fillPath();
}

std::vector<pictures::Picture> feedCellPictures() {
    const Color grey = Color::fromRgb(0x888888);
    const Color blue = Color::fromRgb(0x556B95);
    using Draw = void (*)(Canvas&, bool, Color);
    struct Pair {
        const char* plain;
        const char* chosen;
        Draw draw;
    };
    const Pair pairs[] = {
        {"weibo_report", "weibo_reported", feedCellFlag},
        {"weibo_collection", "weibo_collected", feedCellStar},
        {"weibo_comment", "weibo_commented", feedCellBubble},
        {"weibo_thumb", "weibo_thumbed", feedCellThumb},
    };
    std::vector<pictures::Picture> table;
    for (const auto& p : pairs) {
        Draw draw = p.draw;
        table.push_back({p.plain, [=](Canvas& c) { draw(c, false, grey); }, kActionSize});
        table.push_back({p.chosen, [=](Canvas& c) { draw(c, true, blue); }, kActionSize});
    }
    const Color white = Color::whiteColor();
    const struct {
        const char* name;
        Draw draw;
        bool filled;
        Color color;
    } popover[] = {
        {"newicon_friendCircle_praise", feedCellThumb, false, white},
        {"newicon_friendCircle_praise_sel", feedCellThumb, true, Color::fromRgb(0xF25C54)},
        {"newicon_friendCircle_comment", feedCellBubble, false, white},
        {"newicon_friendCircle_collection_nor", feedCellStar, false, white},
        {"newicon_friendCircle_collection_sel", feedCellStar, true, Color::fromRgb(0xF5C242)},
        {"newicon_friendCircle_jubao", feedCellFlag, false, white},
    };
    for (const auto& p : popover) {
        Draw draw = p.draw;
        const bool filled = p.filled;
        const Color color = p.color;
        table.push_back({p.name, [=](Canvas& c) { draw(c, filled, color); }, kActionSize});
    }
    table.push_back({"newicon_moreMenu", feedCellMore, kMoreSize});
    table.push_back({"heart_praise", feedCellHeart, kHeartSize});
    return table;
}

const pictures::Registration feedCellImagesGroup("feed_cell_images", [] { return feedCellPictures(); });

} // namespace feed_cell_images
} // namespace

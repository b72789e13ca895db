// Build-time generator of the me tab's row icons and its QR sign, drawn
// with Cairo:
//
//   zpchat_pictures mine_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png of 20-point icons, each a white
// sign on a rounded square: with the red packets shown the wallet
// "MyWallet" (a purse), favourites "MyCollection" (a star), my posts
// "My_DongTai" (a page), security "My_AnQuanSheZhi" (a shield), privacy
// "My_YinSiSheZhi" (a lock) and the other settings "My_QiTaSheZhi" (a
// gear wheel); without them the same signs in one blue, "icon_wd_collect",
// "icon_wd_secure", "icon_wd_privacy" and "icon_wd_set"; and the header
// card's QR sign "My_ErWeiMa" (three finder squares, grey on white).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cmath>
#include <functional>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace mine_images {

using platform::Canvas;
using platform::Color;
using platform::Rect;

constexpr double kMineSide = 20;
const Color kMineBlue = Color::fromRgb(0x4A90E2);

void mineTile(Canvas& c, Color colour) { c.fillRoundedRect(Rect(0, 0, kMineSide, kMineSide), 5, colour); }

void purse(Canvas& c, Color tile) {
    c.fillRoundedRect(Rect(3.5, 5.5, 13, 10), 2, Color::whiteColor());
    c.fillRoundedRect(Rect(11, 8.5, 5.5, 4), 1.5, tile);
    c.fillEllipse(Rect(12.3, 9.7, 1.6, 1.6), Color::whiteColor());
}

void star(Canvas& c, Color) {
    std::vector<platform::Point> points;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? 7 : 3;
        const double a = -M_PI / 2 + i * M_PI / 5;
        points.push_back({10 + r * std::cos(a), 10.5 + r * std::sin(a)});
    }
    pictures::fillPolygon(c, points, Color::whiteColor());
}

void page(Canvas& c, Color tile) {
    c.fillRoundedRect(Rect(5, 3.5, 10, 13), 1.5, Color::whiteColor());
    for (double y : {7.0, 10.0, 13.0}) c.fillRect(Rect(7, y, 6, 1.2), tile);
}

void shield(Canvas& c, Color tile) {
    pictures::fillPolygon(c, {{10, 3.5}, {16, 5.5}, {15, 12}, {10, 16.5}, {5, 12}, {4, 5.5}}, Color::whiteColor());
    c.beginPath();
    c.moveTo({7.3, 10});
    c.lineTo({9.3, 12});
    c.lineTo({12.8, 8});
    c.setStrokeColor(tile);
    c.setLineWidth(1.4);
    c.strokePath();
}

void lock(Canvas& c, Color tile) {
    c.beginPath();
    c.arc({10, 8.5}, 3.2, M_PI, 0, true);
    c.setStrokeColor(Color::whiteColor());
    c.setLineWidth(1.6);
    c.strokePath();
    c.fillRoundedRect(Rect(5, 8.5, 10, 8), 1.5, Color::whiteColor());
    c.fillEllipse(Rect(9, 11.3, 2, 2), tile);
}

void gear(Canvas& c, Color tile) {
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        const double x = 10 + 6 * std::cos(a), y = 10 + 6 * std::sin(a);
        c.fillEllipse(Rect(x - 1.6, y - 1.6, 3.2, 3.2), Color::whiteColor());
    }
    c.fillEllipse(Rect(4.5, 4.5, 11, 11), Color::whiteColor());
    c.fillEllipse(Rect(7.7, 7.7, 4.6, 4.6), tile);
}

void qrSign(Canvas& c) {
    const Color ink = Color::fromRgb(0x969696);
    for (const auto& at : {platform::Point{2, 2}, platform::Point{12, 2}, platform::Point{2, 12}}) {
        c.strokeRect(Rect(at.x + 0.5, at.y + 0.5, 5, 5), ink, 1.2);
        c.fillRect(Rect(at.x + 2, at.y + 2, 2, 2), ink);
    }
    for (const auto& at : {platform::Point{12, 12}, platform::Point{15.5, 12}, platform::Point{12, 15.5},
                           platform::Point{15.5, 15.5}})
        c.fillRect(Rect(at.x, at.y, 2.5, 2.5), ink);
}

using Sign = void (*)(Canvas&, Color);

pictures::Picture tiled(const char* name, Sign sign, Color tile) {
    return {name, [sign, tile](Canvas& c) {
                mineTile(c, tile);
                sign(c, tile);
            },
            platform::Size{kMineSide, kMineSide}};
}

std::vector<pictures::Picture> minePictures() {
    return {
        tiled("MyWallet", purse, Color::fromRgb(0xF5A623)),
        tiled("MyCollection", star, Color::fromRgb(0xF0506E)),
        tiled("My_DongTai", page, Color::fromRgb(0x2FBF71)),
        tiled("My_AnQuanSheZhi", shield, Color::fromRgb(0x4776C6)),
        tiled("My_YinSiSheZhi", lock, Color::fromRgb(0x9B59D0)),
        tiled("My_QiTaSheZhi", gear, Color::fromRgb(0x1AAD9B)),
        tiled("icon_wd_collect", star, kMineBlue),
        tiled("icon_wd_secure", shield, kMineBlue),
        tiled("icon_wd_privacy", lock, kMineBlue),
        tiled("icon_wd_set", gear, kMineBlue),
        {"My_ErWeiMa", qrSign, platform::Size{kMineSide, kMineSide}},
    };
}

const pictures::Registration mineImagesGroup("mine_images", [] { return minePictures(); });

} // namespace mine_images
} // namespace

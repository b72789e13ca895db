// Build-time generator of the find tab's entry icons, drawn with Cairo:
//
//   zpchat_pictures discover_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png of seven 20-point icons, each a
// white sign on a rounded square of its own colour: the friend circle
// "QV_ShengHuoQuan" (a ring round a dot), short videos "QV_DuanShiPin" (a
// play triangle), the video meeting "QV_ShiPinHuiYi" (a camera), the live
// rooms "QV_ShiPinZhiBo" (a screen with its aerial), nearby people
// "QV_FuJinDeRen_FaXian" (a map pin), the public accounts "QV_GongZhongHao"
// (a speech bubble) and the sign-in red packet "QV_QianDaoHongBao" (an
// envelope with its gold seal).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cmath>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace discover_images {

using platform::Canvas;
using platform::Color;
using platform::Rect;

constexpr double kDiscoverSide = 20;
constexpr double kDiscoverRadius = 5;

void discoverTile(Canvas& c, Color colour) {
    c.fillRoundedRect(Rect(0, 0, kDiscoverSide, kDiscoverSide), kDiscoverRadius, colour);
}

void lifeCircle(Canvas& c) {
    discoverTile(c, Color::fromRgb(0xF5A623));
    c.beginPath();
    c.addEllipse(Rect(4, 4, 12, 12));
    c.setStrokeColor(Color::whiteColor());
    c.setLineWidth(2);
    c.strokePath();
    c.fillEllipse(Rect(8, 8, 4, 4), Color::whiteColor());
}

void shortVideo(Canvas& c) {
    discoverTile(c, Color::fromRgb(0xF0506E));
    pictures::fillPolygon(c, {{7.5, 5.5}, {15, 10}, {7.5, 14.5}}, Color::whiteColor());
}

void videoMeeting(Canvas& c) {
    discoverTile(c, Color::fromRgb(0x4776C6));
    c.fillRoundedRect(Rect(3.5, 6.5, 9, 7), 1.5, Color::whiteColor());
    pictures::fillPolygon(c, {{13, 9.2}, {16.5, 7}, {16.5, 13}, {13, 10.8}}, Color::whiteColor());
}

void liveRooms(Canvas& c) {
    discoverTile(c, Color::fromRgb(0x9B59D0));
    c.fillRoundedRect(Rect(3.5, 7, 13, 9), 1.5, Color::whiteColor());
    c.beginPath();
    c.moveTo({7, 3.5});
    c.lineTo({10, 7});
    c.lineTo({13, 3.5});
    c.setStrokeColor(Color::whiteColor());
    c.setLineWidth(1.4);
    c.strokePath();
    pictures::fillPolygon(c, {{8.5, 9}, {12.5, 11.5}, {8.5, 14}}, Color::fromRgb(0x9B59D0));
}

void nearbyPeople(Canvas& c) {
    discoverTile(c, Color::fromRgb(0x2FBF71));
    c.beginPath();
    c.arc({10, 8.5}, 4.5, M_PI * 0.8, M_PI * 2.2, true);
    c.lineTo({10, 16.5});
    c.closePath();
    c.setFillColor(Color::whiteColor());
    c.fillPath();
    c.fillEllipse(Rect(8.2, 6.7, 3.6, 3.6), Color::fromRgb(0x2FBF71));
}

void publicAccounts(Canvas& c) {
    discoverTile(c, Color::fromRgb(0x1AAD9B));
    c.fillRoundedRect(Rect(3.5, 4.5, 13, 9), 2.5, Color::whiteColor());
    pictures::fillPolygon(c, {{6.5, 13}, {6.5, 16.5}, {10, 13}}, Color::whiteColor());
    for (double x : {6.8, 9.6, 12.4}) c.fillEllipse(Rect(x, 8.2, 1.6, 1.6), Color::fromRgb(0x1AAD9B));
}

void signRedPacket(Canvas& c) {
    discoverTile(c, Color::fromRgb(0xE8483B));
    c.fillRoundedRect(Rect(5, 3.5, 10, 13), 1.5, Color::fromRgb(0xFFE3D9));
    pictures::fillPolygon(c, {{5, 5}, {15, 5}, {10, 9.5}}, Color::fromRgb(0xF36A5E));
    c.fillEllipse(Rect(8, 8, 4, 4), Color::fromRgb(0xF8C63D));
}

std::vector<pictures::Picture> discoverPictures() {
    const platform::Size side{kDiscoverSide, kDiscoverSide};
    return {
        {"QV_ShengHuoQuan", lifeCircle, side},      {"QV_DuanShiPin", shortVideo, side},
        {"QV_ShiPinHuiYi", videoMeeting, side},     {"QV_ShiPinZhiBo", liveRooms, side},
        {"QV_FuJinDeRen_FaXian", nearbyPeople, side}, {"QV_GongZhongHao", publicAccounts, side},
        {"QV_QianDaoHongBao", signRedPacket, side},
    };
}

const pictures::Registration discoverImagesGroup("discover_images", [] { return discoverPictures(); });

} // namespace discover_images
} // namespace

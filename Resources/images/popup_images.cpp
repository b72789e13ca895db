// Build-time generator of the menus' pictures, drawn with Cairo:
//
//   zpchat_pictures popup_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for the segmented title buttons'
// backgrounds: the left, middle and right pieces, each plain (white with a
// grey rim) and pressed (the app's red, no rim to speak of). The buttons
// stretch them with 6-point caps, so only the corners matter: the left
// piece rounds its left corners, the right one its right corners, the
// middle one none.
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <cstdint>
#include <vector>

// Named as well: the pictures program compiles the generators together.
namespace {
namespace popup_images {

using platform::Canvas;
using platform::Color;
using platform::Rect;
using platform::Size;

constexpr Size kPieceSize{20, 30};
constexpr double kPieceRadius = 5;
constexpr double kRimWidth = 1;

enum class Piece { Left, Middle, Right };

// One piece: the rounded rectangle runs on past the sides that stay square,
// so only the piece's own corners are round.
void segmentPiece(Canvas& c, Piece piece, Color fill, Color rim) {
    const Rect whole(0, 0, kPieceSize.width, kPieceSize.height);
    const double half = kRimWidth / 2;
    double left = half;
    double right = kPieceSize.width - half;
    if (piece != Piece::Left) left = -kPieceRadius * 2;
    if (piece != Piece::Right) right = kPieceSize.width + kPieceRadius * 2;
    const Rect body(left, half, right - left, kPieceSize.height - kRimWidth);
    c.save();
    c.clipToRect(whole);
    c.fillRoundedRect(body, kPieceRadius, fill);
    c.strokeRoundedRect(body, kPieceRadius, rim, kRimWidth);
    // The middle and right pieces rule their left side, where the piece
    // before ends.
    if (piece != Piece::Left) c.fillRect(Rect(0, 0, kRimWidth / 2, kPieceSize.height), rim);
    c.restore();
}

std::vector<pictures::Picture> popupPictures() {
    const Color white = Color::whiteColor();
    const Color grey = Color::fromRgb(0xC8C8C8);
    const Color red = Color::fromRgb(0xEF3C34);
    return {
        {"title_button_left", [=](Canvas& c) { segmentPiece(c, Piece::Left, white, grey); }, kPieceSize},
        {"title_button_left_press", [=](Canvas& c) { segmentPiece(c, Piece::Left, red, red); }, kPieceSize},
        {"title_button_middle", [=](Canvas& c) { segmentPiece(c, Piece::Middle, white, grey); }, kPieceSize},
        {"title_button_middle_press", [=](Canvas& c) { segmentPiece(c, Piece::Middle, red, red); }, kPieceSize},
        {"title_button_right", [=](Canvas& c) { segmentPiece(c, Piece::Right, white, grey); }, kPieceSize},
        {"title_button_right_press", [=](Canvas& c) { segmentPiece(c, Piece::Right, red, red); }, kPieceSize},
    };
}

const pictures::Registration popupImagesGroup("popup_images", [] { return popupPictures(); });

} // namespace popup_images
} // namespace

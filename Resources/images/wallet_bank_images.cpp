// Build-time generator of the bank-transfer top-up's pictures, drawn with
// Cairo:
//
//   zpchat_pictures wallet_bank_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "QV_BankRecharge_Time_QVIcon", 32 x 32: a red clock face at ten past
//   (the countdown card);
// - "QV_BankRecharge_AddBtn_QVIcon", 16 x 16: a grey plus in a ring (the
//   paying cards' add button);
// - "QV_BankRecharge_Check_QVIcon", 16 x 16: a red tick in a filled disc (a
//   bound card);
// - "QV_BankRecharge_Copy_QVIcon", 20 x 20: two blue overlapping sheets (the
//   copy buttons);
// - "QV_BankRecharge_Arrow_QVIcon", 12 x 12: a blue chevron pointing right
//   (between the steps).
#include "Canvas.h"
#include "Color.h"
#include "PictureGenerator.h"

#include <vector>

using platform::Canvas;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

// Named as well: the pictures program compiles the generators together.
namespace {
namespace wallet_bank_images {

const Color kWalletBankRed = Color::rgba(239 / 255.0, 60 / 255.0, 52 / 255.0);
const Color kWalletBankBlue = Color::rgba(16 / 255.0, 142 / 255.0, 233 / 255.0);
const Color kWalletBankGrey = Color::rgba(153 / 255.0, 153 / 255.0, 153 / 255.0);

void walletBankClock(Canvas& c) {
    pictures::roundPen(c, kWalletBankRed, 2.5);
    c.beginPath();
    c.addEllipse(Rect(3, 3, 26, 26));
    c.strokePath();
    c.beginPath();
    c.moveTo(Point{16, 9});
    c.lineTo(Point{16, 16});
    c.lineTo(Point{21, 19});
    c.strokePath();
}

void walletBankAdd(Canvas& c) {
    pictures::roundPen(c, kWalletBankGrey, 1.5);
    c.beginPath();
    c.addEllipse(Rect(1.5, 1.5, 13, 13));
    c.strokePath();
    c.beginPath();
    c.moveTo(Point{8, 5});
    c.lineTo(Point{8, 11});
    c.moveTo(Point{5, 8});
    c.lineTo(Point{11, 8});
    c.strokePath();
}

void walletBankCheck(Canvas& c) {
    c.fillEllipse(Rect(1, 1, 14, 14), kWalletBankRed);
    pictures::roundPen(c, Color::whiteColor(), 1.8);
    c.beginPath();
    c.moveTo(Point{4.5, 8});
    c.lineTo(Point{7, 10.5});
    c.lineTo(Point{11.5, 5.5});
    c.strokePath();
}

void walletBankCopy(Canvas& c) {
    pictures::roundPen(c, kWalletBankBlue, 1.6);
    c.beginPath();
    c.addRoundedRect(Rect(7, 7, 10, 11), 1.5);
    c.strokePath();
    c.beginPath();
    c.moveTo(Point{4, 13});
    c.lineTo(Point{4, 3.5});
    c.lineTo(Point{12, 3.5});
    c.strokePath();
}

void walletBankArrow(Canvas& c) {
    pictures::roundPen(c, kWalletBankBlue, 1.6);
    c.beginPath();
    c.moveTo(Point{4, 2});
    c.lineTo(Point{8, 6});
    c.lineTo(Point{4, 10});
    c.strokePath();
}

const pictures::Registration walletBankImagesGroup("wallet_bank_images", []() -> pictures::Table {
    const std::vector<pictures::Picture> table = {
        {"QV_BankRecharge_Time_QVIcon", walletBankClock, Size{32, 32}},
        {"QV_BankRecharge_AddBtn_QVIcon", walletBankAdd, Size{16, 16}},
        {"QV_BankRecharge_Check_QVIcon", walletBankCheck, Size{16, 16}},
        {"QV_BankRecharge_Copy_QVIcon", walletBankCopy, Size{20, 20}},
        {"QV_BankRecharge_Arrow_QVIcon", walletBankArrow, Size{12, 12}},
    };
    return table;
});

} // namespace wallet_bank_images
} // namespace

// Build-time generator of the withdrawal accounts' pictures, drawn with
// Cairo:
//
//   zpchat_pictures wallet_accounts_images <output folder>
//
// writes <name>@2x.png and <name>@3x.png for
// - "QV_AddWithdrawalAccount", 16 x 16: a red plus in a red ring (the add
//   rows of the accounts list);
// - "QV_DeleteWithdrawalAccount", 16 x 16: a white bin (the swipe's delete
//   button, on its red, before its title);
// - "NV_MyWallet_UnionPayPayment", 25 x 25: a bank card in red, blue and
//   green bands (a bank card's row);
// - "threeWithdraw_icon", 25 x 25: an orange disc with a white wallet (an
//   account of a way the operator defined).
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
namespace wallet_accounts_images {

const Color kWalletAccountsRed = Color::rgba(239 / 255.0, 60 / 255.0, 52 / 255.0);
const Color kWalletAccountsBlue = Color::rgba(22 / 255.0, 119 / 255.0, 255 / 255.0);
const Color kWalletAccountsNavy = Color::rgba(0 / 255.0, 80 / 255.0, 150 / 255.0);
const Color kWalletAccountsGreen = Color::rgba(0 / 255.0, 150 / 255.0, 130 / 255.0);
const Color kWalletAccountsOrange = Color::rgba(255 / 255.0, 152 / 255.0, 0 / 255.0);

void walletAccountsAdd(Canvas& c) {
    pictures::roundPen(c, kWalletAccountsRed, 1.5);
    c.beginPath();
    c.addEllipse(Rect(1.5, 1.5, 13, 13));
    c.strokePath();
    c.beginPath();
    c.moveTo(Point{8, 4.5});
    c.lineTo(Point{8, 11.5});
    c.moveTo(Point{4.5, 8});
    c.lineTo(Point{11.5, 8});
    c.strokePath();
}

void walletAccountsBin(Canvas& c) {
    pictures::roundPen(c, Color::whiteColor(), 1.4);
    c.beginPath();
    c.moveTo(Point{2.5, 4.5});
    c.lineTo(Point{13.5, 4.5});
    c.moveTo(Point{6.3, 4.5});
    c.lineTo(Point{6.6, 2.3});
    c.lineTo(Point{9.4, 2.3});
    c.lineTo(Point{9.7, 4.5});
    c.strokePath();
    c.beginPath();
    c.moveTo(Point{4, 4.5});
    c.lineTo(Point{4.7, 13.7});
    c.lineTo(Point{11.3, 13.7});
    c.lineTo(Point{12, 4.5});
    c.strokePath();
    c.beginPath();
    c.moveTo(Point{6.7, 7});
    c.lineTo(Point{6.7, 11.3});
    c.moveTo(Point{9.3, 7});
    c.lineTo(Point{9.3, 11.3});
    c.strokePath();
}

void walletAccountsBankCard(Canvas& c) {
    c.fillRoundedRect(Rect(1, 4, 23, 17), 3, kWalletAccountsNavy);
    c.fillRoundedRect(Rect(1, 4, 9, 17), 3, kWalletAccountsRed);
    c.fillRect(Rect(8, 4, 8, 17), kWalletAccountsBlue);
    c.fillRoundedRect(Rect(15, 4, 9, 17), 3, kWalletAccountsGreen);
    c.fillRect(Rect(3, 14, 19, 2), Color::whiteColor());
}

void walletAccountsOtherWay(Canvas& c) {
    c.fillEllipse(Rect(0.5, 0.5, 24, 24), kWalletAccountsOrange);
    pictures::roundPen(c, Color::whiteColor(), 1.6);
    c.beginPath();
    c.addRoundedRect(Rect(6, 8, 13, 10), 2);
    c.strokePath();
    c.beginPath();
    c.moveTo(Point{8, 8});
    c.lineTo(Point{15, 5.5});
    c.lineTo(Point{16, 8});
    c.strokePath();
    c.fillEllipse(Rect(14.5, 12, 2.5, 2.5), Color::whiteColor());
}

const pictures::Registration walletAccountsImagesGroup("wallet_accounts_images", []() -> pictures::Table {
    const std::vector<pictures::Picture> table = {
        {"QV_AddWithdrawalAccount", walletAccountsAdd, Size{16, 16}},
        {"QV_DeleteWithdrawalAccount", walletAccountsBin, Size{16, 16}},
        {"NV_MyWallet_UnionPayPayment", walletAccountsBankCard, Size{25, 25}},
        {"threeWithdraw_icon", walletAccountsOtherWay, Size{25, 25}},
    };
    return table;
});

} // namespace wallet_accounts_images
} // namespace

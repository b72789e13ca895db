/*
 * Builds a menu of full-width rows in which a tap opens another wallet screen. init() makes the
 * header and body, then builds the rows from top to bottom through QV_createNoVekButton. That
 * method stores each row's handler, a member-function pointer, in the row itself and names this
 * screen as the row's delegate. A tap comes back through rowTapped, which takes the pointer out
 * again and calls it on this object. The handlers keep no state: each makes a new screen or hands
 * over to the balance screen's static opener.
 */
#include "QV_ZPMoneyMenu_QVViewController.h"

#include "Font.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "NoVek_WithdrawCoin_NoVekVC.h"
#include "QV_NewRecharge_QVViewController.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMyMoney_QVViewController.h"
#include "QV_ZPRecordCode_QVVC.h"
#include "Screen.h"
#include "ScrollView.h"
#include "ZPNavigation.h"

#include <any>
#include <tuple>

using platform::Rect;

namespace {

const platform::Color kMoneyMenuLine = platform::Color::white(0.85);

} // namespace

QV_ZPMoneyMenu_QVViewController::QV_ZPMoneyMenu_QVViewController() : TGBaseViewController(kScreenDefaults) {}

QV_ZPMoneyMenu_QVViewController::~QV_ZPMoneyMenu_QVViewController() = default;

void QV_ZPMoneyMenu_QVViewController::init() {
    // The body doubles as the "already built" mark: it is null until createHeadAndFoot runs, so a
    // second init() adds no second set of rows.
    if (qv_tableBody) return;
    setTitle(localized("ZP_PayCenter"));
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    qv_isGotoBack = true;
    createHeadAndFoot();
    qv_tableBody->setBackgroundColor(QV_ZPMyMoney_QVViewController::kBodyColor);
    billRow = QV_createNoVekButton(localized("ZP_Bill"), false, true, &QV_ZPMoneyMenu_QVViewController::onBill);
    // Only the position is set here; the width is the one the row was made with. This row covers 9
    // to 59, the next 59 to 109. Rows ask for a bottom line only, so two touching rows share a
    // single line between them.
    billRow->setFrame(Rect(0, kFirstRowTop, billRow->frame().width(), kRowHeight));
    qv_tableBody->addSubview(billRow);
    payPasswordRow = QV_createNoVekButton(localized("ZP_SetPayPsw"), false, true,
                                          &QV_ZPMoneyMenu_QVViewController::QV_onPayThePassword);
    payPasswordRow->setFrame(Rect(0, billRow->frame().maxY(), payPasswordRow->frame().width(), kRowHeight));
    qv_tableBody->addSubview(payPasswordRow);
    // The second group starts at 109 + 9 = 118, and its rows stand at 118, 168 and 218.
    double top = payPasswordRow->frame().maxY() + kFirstRowTop;
    // Each tuple carries the address of a row field, so the loop can fill the member itself. The
    // tuples must all have the same type for the braced list to compile, so a new entry needs a
    // handler of this class with the RowAction signature.
    for (auto [row, text, action] :
         {std::tuple{&balanceRow, localized("ZP_MyBalance"), &QV_ZPMoneyMenu_QVViewController::onBalance},
          std::tuple{&coinPurchaseRow, localized("ZPCoin_BuyCoins"), &QV_ZPMoneyMenu_QVViewController::onCoinPurchase},
          std::tuple{&coinWithdrawalRow, localized("ZPCoin_WithdrawTitle"), &QV_ZPMoneyMenu_QVViewController::onCoinWithdrawal}}) {
        *row = QV_createNoVekButton(text, false, true, action);
        (*row)->setFrame(Rect(0, top, (*row)->frame().width(), kRowHeight));
        qv_tableBody->addSubview(*row);
        top += kRowHeight;
    }
}

std::shared_ptr<QV_ZPImageView> QV_ZPMoneyMenu_QVViewController::QV_createNoVekButton(const std::string& text,
                                                                                      bool drawTop, bool drawBottom,
                                                                                      RowAction click) {
    const double width = platform::Screen::width();
    auto row = std::make_shared<QV_ZPImageView>(Rect(0, 0, width, kRowHeight));
    row->setBackgroundColor(platform::Color::whiteColor());
    auto caption = std::make_shared<platform::Label>(Rect(kTextLeft, 0, width - 2 * kTextLeft, kRowHeight));
    caption->setText(text);
    caption->setFont(platform::Font::systemFont(17));
    caption->setTextColor(platform::Color::blackColor());
    row->addSubview(caption);
    const auto line = [&](double y) {
        auto l = std::make_shared<platform::View>(Rect(0, y, width, kLineHeight));
        l->setBackgroundColor(kMoneyMenuLine);
        row->addSubview(l);
    };
    if (drawTop) line(0);
    if (drawBottom) line(kRowHeight - kLineHeight);
    // A null action gives a plain row: no arrow, no stored handler and no touch callback.
    if (click) {
        auto arrow = std::make_shared<platform::ImageView>(QV_SkinManage::imageNamed(kArrowImage));
        // Without the image, 8 by 14 is assumed so the arrow's frame can still be worked out. On a
        // 375-point screen that gives x = 375 - 15 - 8 = 352 and y = (50 - 14) / 2 = 18.
        const platform::Size size = arrow->image() ? arrow->image()->size() : platform::Size{8, 14};
        arrow->setFrame(Rect(width - kArrowRight - size.width, (kRowHeight - size.height) / 2, size.width, size.height));
        row->addSubview(arrow);
        // The any must hold exactly a RowAction, because rowTapped casts back to that very type.
        row->qv_object = click;
        // shared_from_this() throws unless a shared_ptr already owns this screen, so rows can't be
        // made in the constructor.
        row->qv_delegate = std::static_pointer_cast<QV_ZPMoneyMenu_QVViewController>(shared_from_this());
        row->setDidTouch(&QV_ZPMoneyMenu_QVViewController::rowTapped);
    }
    return row;
}

void QV_ZPMoneyMenu_QVViewController::rowTapped(QV_ZPImageView& row) {
    // The pointer form of any_cast gives null for an empty or differently typed qv_object instead
    // of throwing, so such a tap does nothing.
    if (const auto* action = std::any_cast<RowAction>(&row.qv_object)) (this->**action)();
}

void QV_ZPMoneyMenu_QVViewController::onBill() { ZPNavigation::push(std::make_shared<QV_ZPRecordCode_QVVC>(), true); }

void QV_ZPMoneyMenu_QVViewController::onBalance() {
    // init() comes before the push because it sets the title and the header height that the
    // screen's viewDidLoad lays out with.
    auto screen = std::make_shared<QV_ZPMyMoney_QVViewController>();
    screen->init();
    ZPNavigation::push(screen, true);
}

void QV_ZPMoneyMenu_QVViewController::onCoinPurchase() {
    auto screen = std::make_shared<QV_NewRecharge_QVViewController>();
    screen->init();
    ZPNavigation::push(screen, true);
}

void QV_ZPMoneyMenu_QVViewController::onCoinWithdrawal() {
    auto screen = std::make_shared<NoVek_WithdrawCoin_NoVekVC>();
    screen->init();
    ZPNavigation::push(screen, true);
}

// Going through the balance screen's static function keeps the choice between setting and changing
// the password in one place.
void QV_ZPMoneyMenu_QVViewController::QV_onPayThePassword() { QV_ZPMyMoney_QVViewController::openPayPasswordScreen(); }

#pragma once

#include "TGBaseViewController.h"
#include "ZPSelector.h"

#include <memory>
#include <string>

class QV_ZPImageView;

// The pay-centre menu, opened from the wallet home: white 50-point rows on a
// light-grey body, the bill ("ZP_Bill", 9 points below the header) and the
// pay-password screen ("ZP_SetPayPsw", directly below), then, after a gap,
// the older balance screen ("ZP_MyBalance"), the coin purchase
// ("ZPCoin_BuyCoins") and the coin withdrawal ("ZPCoin_WithdrawTitle"), each
// with the "set_list_next" arrow. The pay password opens as on the older
// balance screen (enter type 0, the mode by the "payPassword" flag).
//
// Create with std::make_shared, init(), push. Main thread only.
class QV_ZPMoneyMenu_QVViewController : public TGBaseViewController, public ZPSelectorTarget {
public:
    using RowAction = void (QV_ZPMoneyMenu_QVViewController::*)();
    static constexpr double kRowHeight = 50;
    static constexpr double kFirstRowTop = 9;
    static constexpr double kTextLeft = 20;
    static constexpr double kLineHeight = 0.5;
    static constexpr double kArrowRight = 15;
    static constexpr const char* kArrowImage = "set_list_next";

    QV_ZPMoneyMenu_QVViewController();
    ~QV_ZPMoneyMenu_QVViewController() override;

    // The two rows, top first.
    std::shared_ptr<QV_ZPImageView> billRow;
    std::shared_ptr<QV_ZPImageView> payPasswordRow;
    std::shared_ptr<QV_ZPImageView> balanceRow;
    std::shared_ptr<QV_ZPImageView> coinPurchaseRow;
    std::shared_ptr<QV_ZPImageView> coinWithdrawalRow;

    // Title, header, body and the rows (once).
    void init();
    // A white touchable row across the screen, kRowHeight high, with the
    // text in 17-point type kTextLeft from the left, a light-grey line at
    // its top and/or bottom as asked and, with an action, the arrow at the
    // right; a tap runs the action on this screen.
    std::shared_ptr<QV_ZPImageView> QV_createNoVekButton(const std::string& text, bool drawTop, bool drawBottom,
                                                         RowAction click);
    // The bill.
    void onBill();
    void QV_onPayThePassword();
    void onBalance();
    void onCoinPurchase();
    void onCoinWithdrawal();

private:
    void rowTapped(QV_ZPImageView& row);
};

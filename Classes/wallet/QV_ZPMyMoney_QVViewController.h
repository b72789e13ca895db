#pragma once

#include "TGBaseViewController.h"
#include "ZPHouseStyle.h"
#include "ZPWalletStyle.h"

#include <memory>

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform

// The older balance screen: the "QV_YuE" icon, the caption and the balance
// in the middle of a light-grey body, then the recharge, withdrawal and
// change-pay-password buttons, and the spending-records button in the
// header, which opens the bill. The balance is asked of the server
// ("user/getUserMoeny") every time the screen comes into view, a pop back
// to it included, and shown as "¥" and two decimals of the app's balance;
// a user update ("kUpdateUser_QVNotifaction") shows the cached balance
// without asking. Recharge and withdrawal are not offered here: each only
// toasts "ZPRed_NotOpen". Change pay password opens the pay-password
// screen with enter type 0: verifying the old one first (kChange) when the
// "payPassword" flag says one is set, else setting a new one (kSetNew).
//
// Create with std::make_shared, init(), push. Main thread only.
class QV_ZPMyMoney_QVViewController : public TGBaseViewController {
public:
    static constexpr double kListButtonWidth = 70;
    static constexpr double kListButtonHeight = 35;
    static constexpr double kIconWidth = 90;
    static constexpr double kIconHeight = 100;
    static constexpr double kIconTop = 65;
    static constexpr double kCaptionGap = 20;
    static constexpr double kCaptionHeight = 20;
    static constexpr double kBalanceGap = 5;
    static constexpr double kBalanceHeight = 36;
    static constexpr double kButtonInset = 15;
    static constexpr double kButtonHeight = 40;
    static constexpr double kRechargeGap = 40;
    static constexpr double kButtonGap = 20;
    static constexpr const char* kIconImage = "QV_YuE";
    // The body's grey, the recharge button's green and the buttons'
    // disabled green.
    static constexpr platform::Color kBodyColor = ZPHouseStyle::kCardLine;
    static constexpr platform::Color kGreen = ZPWalletStyle::kWalletConfirmGreen;
    static constexpr platform::Color kDisabledGreen{163 / 255.0, 222 / 255.0, 163 / 255.0, 1.0};

    QV_ZPMyMoney_QVViewController();
    ~QV_ZPMyMoney_QVViewController() override;

    // Each made on first use.
    std::shared_ptr<platform::Button> listButton();
    std::shared_ptr<platform::ImageView> iconView();
    std::shared_ptr<platform::Label> myMoneyLabel();
    std::shared_ptr<platform::Label> balanceLabel();
    std::shared_ptr<platform::Button> rechargeBtn();
    std::shared_ptr<platform::Button> withdrawalsBtn();
    std::shared_ptr<platform::Button> changePayPswBtn();

    // Title and the user-update observer.
    void init();
    // Header, body and their contents (once).
    void viewDidLoad() override;
    // Asks the server for the balance.
    void viewWillAppear(bool animated) override;

    // The cached balance, without asking.
    void QV_doRefresh();
    void listButtonAction();
    // The bill.
    void onBill();
    void QV_rechargeBtnAction();
    void QV_withdrawalsBtnAction();
    void QV_changePayPswBtnAction();
    // The pay-password screen, enter type 0, in the mode the flag asks.
    void QV_onPayThePassword();

    // The pay-password screen as the older balance screens open it: enter
    // type 0, verifying the old pay password first (kChange) when the
    // "payPassword" flag (copied into the signed-in user's isPayPassword)
    // says one is set, else setting a new one (kSetNew).
    static void openPayPasswordScreen();

private:
    void showBalance();
    std::shared_ptr<platform::Button> makeButton(const std::string& title, bool filled,
                                                 void (QV_ZPMyMoney_QVViewController::*action)());

    std::shared_ptr<platform::Button> listButton_;
    std::shared_ptr<platform::ImageView> iconView_;
    std::shared_ptr<platform::Label> myMoneyLabel_;
    std::shared_ptr<platform::Label> balanceLabel_;
    std::shared_ptr<platform::Button> rechargeBtn_;
    std::shared_ptr<platform::Button> withdrawalsBtn_;
    std::shared_ptr<platform::Button> changePayPswBtn_;
};

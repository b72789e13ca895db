#pragma once

#include "AppDelegateHooks.h"
#include "TGBaseViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
class View;
} // namespace platform

// The wallet home: a card with the balance and one button per money
// operation the server configuration switches on, fixed when the screen is
// built (operationTitles: recharge, the web recharge with "hmPayStatus" 1,
// withdrawal, the web withdrawal with "hmWithdrawStatus" 1 unless
// "hmPayStatus" is 2; the card 328 points high, 384 with "hmPayStatus" 1,
// 56 more with "hmWithdrawStatus" 1), the bill button in the header and,
// under the card, the pay-centre link (the older balance, the pay password
// and the coin screens live there). A
// tap is dispatched by the button's title (buttonClickMethod): recharge
// opens the recharge screen when a pay channel is on ("aliPayStatus",
// "wechatPayStatus", "yunPayStatus"), else toasts "ZPRed_NotOpen"; the web
// buttons open the web payment screen (type 1 or 2); withdrawal toasts
// "ZPRed_NotOpen" with none of "aliWithdrawStatus",
// "wechatWithdrawStatus", "isWithdrawToAdmin" on, goes to the operator's
// review with "isWithdrawToAdmin" on (with a pay password; without, the pay
// password gate with enter type 0), else to the vendor apps' withdrawal.
//
// The balance label is empty until the first balance reply, then shows
// "¥" and two decimals of the app's balance. A user update
// ("kUpdateUser_QVNotifaction") or a web-payment notice
// ("H5PaymentNotification") shows the cached balance at once and asks the
// server again; the screen stops observing when it is left. A refused
// balance request shows the server's message, a transport error nothing.
//
// Create with std::make_shared, init(), push. Main thread only.
class QV_MyWallet_QVViewController : public TGBaseViewController, public AppAlertDelegate {
public:
    static constexpr double kCardTop = 12;
    static constexpr double kIconSide = 72;
    static constexpr double kIconTop = 24;
    static constexpr double kCaptionHeight = 20;
    static constexpr double kBalanceHeight = 40;
    static constexpr double kButtonInset = 15;
    static constexpr double kButtonHeight = 44;
    static constexpr double kButtonGap = 20;
    static constexpr double kButtonStep = 56;
    static constexpr double kBillButtonWidth = 65;
    static constexpr double kBillButtonHeight = 30;
    static constexpr const char* kIconImage = "QV_YuE";
    // The pay-password alert of setPaypassForFirstTime.
    static constexpr long kSetPayPasswordAlertTag = 1;

    QV_MyWallet_QVViewController();
    ~QV_MyWallet_QVViewController() override;

    // The balance label.
    std::shared_ptr<platform::Label> qv_moneyLabel;
    std::shared_ptr<platform::View> qv_card;
    std::shared_ptr<platform::ImageView> qv_iconView;
    std::shared_ptr<platform::Button> qv_recordButton;
    // The operation buttons, top to bottom.
    std::vector<std::shared_ptr<platform::Button>> qv_buttons;
    // Under the card: opens the pay-centre menu.
    std::shared_ptr<platform::Button> qv_payCentreButton;

    // The operation buttons' titles the configuration gives now, top to
    // bottom, and the card's height for them.
    static std::vector<std::string> operationTitles();
    static double cardHeight();

    void init();
    void createContentView();
    // The cached balance at once, then the server's.
    void QV_doRefresh();
    // An operation button, told apart by its title.
    void buttonClickMethod(platform::Button& button);
    // The bill.
    void recordMethod();
    void openPayCentre();
    // Asks for a pay password first (an alert whose confirm opens the
    // pay-password screen to set one, returning here).
    void setPaypassForFirstTime();
    void alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) override;

private:
    // Asks the server for the balance; its answer is stored and shown.
    void requestBalance();
    void showBalance();
};

#pragma once

#include "TGBaseViewController.h"
#include "ZPMoneyAction.h"
#include "ZPMoneyAmount.h"
#include "ZPSelector.h"
#include "ZPWalletStyle.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class Label;
class TextField;
class View;
} // namespace platform

// A withdrawal from the balance to a member account the user names, which
// the operator reviews. The button ends editing and checks, in this order:
// an amount at all ("ZPMember_EnterAmount"); an amount of at most two
// decimals above 0 and at least the configured "minWithdrawToAdmin" (else
// the minimum's toast); the cached balance ("CREDIT_LOW"); an account
// ("ZPMember_AccountPlaceholder"); then the money action (the gate without a
// pay password, else the sheet). The six digits sign "user/transferToAdmin"
// with the spending digest over the amount's shortest form, which the
// request carries, the context "account:amount" (both as typed, without
// spaces) and an empty type. Result code 1 toasts "ZPMember_Requested",
// closes the screen and posts "kUpdateUser_QVNotifaction"; another result
// code shows the reply's message and empties the sheet a second later; a
// failure toasts "ZPReview_Failed".
//
// Create with std::make_shared, init(), push. Main thread only.
class ZP_NewWithdrawViewController : public TGBaseViewController, public ZPSelectorTarget {
public:
    static constexpr double kCardInset = 15;
    static constexpr double kCardTop = 20;
    static constexpr double kCardHeight = 308;
    static constexpr double kButtonHeight = 50;
    static constexpr platform::Color kBodyColor = ZPWalletStyle::kWalletListBackground;
    static constexpr platform::Color kButtonColor = ZPWalletStyle::kWalletConfirmGreen;
    static constexpr platform::Color kDisabledButtonColor{162 / 255.0, 222 / 255.0, 163 / 255.0, 1.0};

    ZP_NewWithdrawViewController();
    ~ZP_NewWithdrawViewController() override;

    std::shared_ptr<platform::View> qv_contentView;
    std::shared_ptr<platform::TextField> qv_countTextField;
    std::shared_ptr<platform::TextField> qv_accTextField;
    std::shared_ptr<platform::Label> qv_balanceLabel;
    std::shared_ptr<platform::Button> qv_withdrawButton;
    // The pay-password sheet while it is up.
    const std::shared_ptr<QV_ZPVerifyPay_QVVC>& verVC() const { return money_.sheet(); }

    void init();
    void withdrawalsBtnAction();
    void QV_didVerifyPay(const std::string& payPassword);
    void QV_dismiss_QVVerifyPayVC();

    void actionQuit() override;

private:
    void setupViews();
    void requested();

    ZPMoneyAction money_;
    // What the open sheet signs and sends.
    ZPMoneyAmount sentAmount_;
    std::string sentContext_;
};

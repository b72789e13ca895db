#pragma once

#include "ScrollView.h"
#include "TGBaseViewController.h"
#include "Utf16.h"
#include "ZPMoneyAction.h"
#include "ZPMoneyAmount.h"
#include "ZPSelector.h"
#include "ZPWalletStyle.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
class TextField;
} // namespace platform
class QV_ZPUserObject;

// Told of a transfer the server made: its reply's data ("id", "money",
// "remark").
class QV_ZPTransfer_QVViewControllerDelegate {
public:
    virtual ~QV_ZPTransfer_QVViewControllerDelegate() = default;
    virtual void transferToUser(const nlohmann::json& dict) = 0;
};

// A transfer from the user's balance to the partner of a one-to-one chat.
// The user types an amount (the money screens' filter, which says why a key
// is refused: digits, one point, two decimals, no "05") and an optional note
// of at most 10 characters; the large label follows the amount and the
// button is enabled while it is above 0. The button runs the money action (ZPMoneyAction): the amount
// against the balance, which the screen asks for when it opens, then the
// gate (enter type 3) or the pay-password sheet (type 2). The six digits
// sign "zinTransfer/sendTransfer" (the spending digest over the amount's
// shortest form), whose "money" is the text exactly as typed ("8." stays
// "8."). On success the delegate hears the reply's data and the screen
// closes; a refusal empties the sheet 1 s later for another try.
//
// Create with std::make_shared, set qv_user and delegate, init(), push.
// Main thread only.
class QV_ZPTransfer_QVViewController : public TGBaseViewController,
                                       public ZPSelectorTarget,
                                       public platform::ScrollViewDelegate {
public:
    static constexpr int kTransferButtonTag = 1000;
    static constexpr std::size_t kRemarkMaxLength = 10;
    // The cards: inset from the screen's sides, the payee card's top and
    // height, the gap below a card and the other cards' height.
    static constexpr double kCardInset = 10;
    static constexpr double kPayeeCardTop = 13;
    static constexpr double kPayeeCardHeight = 83;
    static constexpr double kCardGap = 12;
    static constexpr double kFieldCardHeight = 55;
    static constexpr double kAvatarSide = 35;
    static constexpr double kAvatarTop = 12;
    static constexpr double kMoneyLabelHeight = 56;
    static constexpr double kButtonHeight = 44;
    static constexpr double kButtonCornerRadius = 10;
    static constexpr double kDisabledButtonAlpha = 0.8;
    static constexpr platform::Color kPlaceholderColor = ZPWalletStyle::kWalletHintText;

    QV_ZPTransfer_QVViewController();
    ~QV_ZPTransfer_QVViewController() override;

    // The payee, set before init().
    std::shared_ptr<QV_ZPUserObject> qv_user;
    std::weak_ptr<QV_ZPTransfer_QVViewControllerDelegate> delegate;

    // ---- views (built by init())
    std::shared_ptr<platform::TextField> countTextField;
    std::shared_ptr<platform::TextField> replayTextField;
    std::shared_ptr<platform::Label> moneyLabel;
    std::shared_ptr<platform::Button> transferBtn;
    std::shared_ptr<platform::ImageView> avatarView;
    std::shared_ptr<platform::Label> nameLabel;
    // The pay-password sheet while it is up.
    const std::shared_ptr<QV_ZPVerifyPay_QVVC>& verVC() const { return money_.sheet(); }

    // Builds the screen (QV_setupViews) and asks for the balance.
    void init();
    void QV_setupViews();
    // The payee's name: the remark name when there is one, else the nickname.
    std::string payeeName() const;

    // ---- the fields' filters and the live display
    bool remarkShouldChange(platform::TextField& field, platform::TextRange range, const std::string& replacement);
    void textFieldDidChange();
    void scrollViewDidScroll(platform::ScrollView& scrollView) override;

    // ---- the money action
    void transferBtnAction();
    void QV_didVerifyPay(const std::string& payPassword);
    void QV_dismiss_QVVerifyPayVC();

    // Takes the sheet away before leaving.
    void actionQuit() override;

private:
    void transferred(const nlohmann::json& dict);

    ZPMoneyAction money_;
    // What the open sheet signs and sends: the amount and note as typed.
    std::string sentMoney_;
    std::string sentRemark_;
    ZPMoneyAmount sentAmount_;
};

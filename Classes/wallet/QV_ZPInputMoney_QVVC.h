#pragma once

#include "TGBaseViewController.h"
#include "TextField.h"
#include "ZPMoneyAction.h"
#include "ZPMoneyAmount.h"
#include "ZPSelector.h"
#include "ZPWalletStyle.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class Button;
class ImageView;
class Label;
class View;
} // namespace platform
class QV_ZPMessageObject;

// Hears the amount and description set on the screen in its mode 0.
class QV_ZPInputMoney_QVVCDelegate {
public:
    virtual ~QV_ZPInputMoney_QVVCDelegate() = default;
    // "type" (0), "money" (the amount as typed, when typed) and "desc"
    // (when one was confirmed and is not empty).
    virtual void onInputMoney(const nlohmann::json& dict) = 0;
};

// The amount screen through which money moves by QR code, in three modes
// (`type`):
//   0 sets the amount and description of the user's own receiving code and
//     hands them to the delegate (on a later turn of the run loop), then
//     closes;
//   1 charges a scanned payment code ("pay/codePayment"): the money comes
//     from the code's owner, so there is no balance check and no pay
//     password, and no description;
//   2 pays a scanned receiving code ("pay/codeReceipt"): the balance, which
//     the screen asks for when it opens, then the gate (enter type 4) or the
//     pay-password sheet (type 3); a refusal empties the sheet 1 s later.
// The payee of mode 2 is named by the user record stored for its id, or by
// "user/get", never by the name the code carries. The amount travels as
// typed; only the digests use its shortest form. Any screen showing shows
// the captions of the payment-code notices 91 and 92.
//
// Create with std::make_shared (or screenForScannedText()), set `type` and
// the mode's fields, init(), push. Main thread only.
class QV_ZPInputMoney_QVVC : public TGBaseViewController, public ZPSelectorTarget {
public:
    static constexpr int64_t kTypeSetAmount = 0;
    static constexpr int64_t kTypePaymentCode = 1;
    static constexpr int64_t kTypeReceivingCode = 2;
    static constexpr int kTransferButtonTag = 1000;
    static constexpr std::size_t kPaymentCodeLength = 20;
    static constexpr std::size_t kDescriptionMaxLength = 10;
    // The card: inset from the body's sides and top, its height with and
    // without the payee's avatar block.
    static constexpr double kCardInset = 10;
    static constexpr double kCardHeightWithPayee = 338;
    static constexpr double kCardHeight = 280;
    static constexpr double kCardCornerRadius = 5;
    static constexpr double kAvatarSide = 50;
    static constexpr double kDisabledButtonAlpha = 0.6;
    // The description pop-up: its box's inset from the window's sides, its
    // height and corner radius, the confirm button's colour.
    static constexpr double kDescriptionBoxInset = 40;
    static constexpr double kDescriptionBoxHeight = 162.5;
    static constexpr double kDescriptionBoxCornerRadius = 4;
    static constexpr platform::Color kConfirmColor = ZPWalletStyle::kWalletLinkBlue;
    static constexpr const char* kPayToKey = "ZP_PayTo%@";

    QV_ZPInputMoney_QVVC();
    ~QV_ZPInputMoney_QVVC() override;

    // The screen a scanned text opens, its fields set (not yet initialised):
    // mode 1 for exactly 20 digits; mode 2 for a receiving code, a JSON
    // object with a non-empty "userId" and a "userName" whose values are all
    // texts ("money" and "description" taken when present); nullptr for
    // anything else (logged).
    static std::shared_ptr<QV_ZPInputMoney_QVVC> screenForScannedText(const std::string& text);

    int64_t type = kTypePaymentCode;
    // The 20-digit payment code (mode 1), sent unchanged.
    std::string qv_paymentCode;
    // The payee (mode 2): the id paid; the name shown, which init() takes
    // from the store or "user/get" for that id.
    std::string qv_userId;
    std::string qv_userName;
    // The amount fixed by a receiving code: fills the field, which then
    // cannot be edited.
    std::string qv_money;
    // The description carried by the code (mode 2) or set before (mode 0).
    std::string qv_desStr;
    // Mode 0's receiver of the result.
    std::weak_ptr<QV_ZPInputMoney_QVVCDelegate> delegate;

    // ---- views (built by init())
    std::shared_ptr<platform::View> cardView;
    std::shared_ptr<platform::ImageView> avatarView;
    // Mode 2: the line naming the payee (payeeLabel is the same label).
    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::Label> payeeLabel;
    // The grey line: "ZP_GetMoney" in mode 1, else qv_desStr (hidden when
    // empty).
    std::shared_ptr<platform::Label> descriptionLabel;
    // The "¥" before the amount field.
    std::shared_ptr<platform::Label> moneyLabel;
    std::shared_ptr<platform::TextField> countTextField;
    // The description confirmed, and the link that opens the pop-up.
    std::shared_ptr<platform::Label> dscLab;
    std::shared_ptr<platform::Label> addDscLab;
    std::shared_ptr<platform::Button> transferBtn;
    // The description pop-up on the window: the dimming overlay, its white
    // box, the button bar, the title and the field.
    std::shared_ptr<platform::View> bigView;
    std::shared_ptr<platform::View> baseView;
    std::shared_ptr<platform::View> topView;
    std::shared_ptr<platform::Label> replayTitle;
    std::shared_ptr<platform::TextField> replayTextField;
    std::shared_ptr<platform::Button> cancelButton;
    std::shared_ptr<platform::Button> confirmButton;
    // The description the pop-up confirmed (none until confirmed once).
    std::optional<std::string> desContent;
    // The pay-password sheet while it is up (mode 2).
    const std::shared_ptr<QV_ZPVerifyPay_QVVC>& verVC() const { return money_.sheet(); }

    // Builds the screen for `type`; mode 2 also looks up the payee's name
    // and asks for the balance. Once.
    void init();
    void QV_setupViews();

    // ---- the fields
    // The amount field: a change is taken or refused whole. With a "." in
    // the field, no second "." and at most two decimals; after a lone "0"
    // only "." (or a deletion); only the characters "1234567890.".
    static bool amountAccepts(std::string_view current, std::string_view proposed, std::string_view inserted);
    // The fields' filter: the amount as above, the description at most ten
    // characters (UTF-16 units), any other field anything.
    bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                         const std::string& replacement);
    // The button is enabled exactly while the field holds an amount above 0.
    void textFieldDidChange();
    // The field's amount, when it is one.
    std::optional<ZPMoneyAmount> typedAmount() const;

    // ---- the description pop-up
    void showDescriptionBox();
    // Cancel: hides the pop-up; the description stays as it was.
    void cancelDescription();
    // Confirm: the field's text becomes the description.
    void confirmDescription();

    // ---- the main button and the money
    void transferBtnAction();
    void QV_didVerifyPay(const std::string& payPassword);
    void QV_dismiss_QVVerifyPayVC();
    // The requests' "secret" for t, over the field's amount: mode 1 with the
    // payment code, mode 2 with the sheet's digest of the six digits.
    std::string getSecretWithPaymentCode(const std::string& paymentCode, int64_t time) const;
    std::string getSecretWithtime(int64_t time) const;

    // A payment-code notice: the captions of 91 and 92.
    void notifyPaymentGet(const std::shared_ptr<QV_ZPMessageObject>& msg);

    // Takes the sheet and the pop-up away before leaving.
    void actionQuit() override;

protected:
    void viewDidLoad() override;

private:
    void showPayee(const std::string& name);
    void payeeArrived(const nlohmann::json& dict);
    void layoutDescription();
    void chargePaymentCode(ZPMoneyAmount amount, const std::string& typed);
    void payReceivingCode(ZPMoneyAmount amount, const std::string& typed);
    void handBack(const std::string& typed);
    void removeDescriptionBox();

    ZPMoneyAction money_;
    // A payment-code charge is out.
    bool charging_ = false;
    // What the open sheet signs and sends: the amount as typed.
    std::string sentMoney_;
    ZPMoneyAmount sentAmount_;
};

#pragma once

#include "QV_ZPTextField.h"
#include "TGBaseViewController.h"
#include "ZPPayPasswordBoxes.h"
#include "TextField.h"
#include "ZPSelector.h"

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
class View;
} // namespace platform
class QV_ZPVerifyPay_QVVC;

// The method of the sheet's delegate that takes the typed pay password
// (six digits, as text). Named by a member function of the delegate's
// class; the delegate answers it when it is of that class. Sent from the
// main run loop after the current event, not waiting, and only while the
// delegate lives.
//
//     sheet->delegate = self;
//     sheet->didVerifyPay = &QV_ZPTransfer_QVViewController::QV_didVerifyPay;
class QV_ZPVerifyPaySelector {
public:
    QV_ZPVerifyPaySelector() = default;
    template <class Target>
        requires std::derived_from<Target, ZPSelectorTarget>
    QV_ZPVerifyPaySelector(void (Target::*method)(const std::string&))
        : call_([method](ZPSelectorTarget& target, const std::string& password) {
              auto* receiver = dynamic_cast<Target*>(&target);
              if (!receiver) return false;
              (receiver->*method)(password);
              return true;
          }) {}

    explicit operator bool() const { return static_cast<bool>(call_); }
    // Queues the call; the delegate is held weakly until it runs, and one
    // that is gone or of another class gets nothing.
    void performOnMainThread(const std::weak_ptr<ZPSelectorTarget>& delegate, std::string password) const;

private:
    std::function<bool(ZPSelectorTarget&, const std::string&)> call_;
};

// The method of the sheet's delegate that closes the sheet: it takes the
// sheet, or nothing (the openers do not need it). Sent like
// QV_ZPVerifyPaySelector.
//
//     sheet->didDismissVC = &QV_ZPTransfer_QVViewController::QV_dismiss_QVVerifyPayVC;
class QV_ZPVerifyPayDismissSelector {
public:
    QV_ZPVerifyPayDismissSelector() = default;
    template <class Target>
        requires std::derived_from<Target, ZPSelectorTarget>
    QV_ZPVerifyPayDismissSelector(void (Target::*method)(QV_ZPVerifyPay_QVVC&))
        : call_([method](ZPSelectorTarget& target, QV_ZPVerifyPay_QVVC& sheet) {
              auto* receiver = dynamic_cast<Target*>(&target);
              if (receiver) (receiver->*method)(sheet);
          }) {}
    template <class Target>
        requires std::derived_from<Target, ZPSelectorTarget>
    QV_ZPVerifyPayDismissSelector(void (Target::*method)())
        : call_([method](ZPSelectorTarget& target, QV_ZPVerifyPay_QVVC&) {
              auto* receiver = dynamic_cast<Target*>(&target);
              if (receiver) (receiver->*method)();
          }) {}

    explicit operator bool() const { return static_cast<bool>(call_); }
    // Queues the call with the sheet (kept until it has run).
    void performOnMainThread(const std::weak_ptr<ZPSelectorTarget>& delegate,
                             std::shared_ptr<QV_ZPVerifyPay_QVVC> sheet) const;

private:
    std::function<void(ZPSelectorTarget&, QV_ZPVerifyPay_QVVC&)> call_;
};

// The pay-password sheet: a white card on a dimmed cover that names the
// money action, shows its amount (for a withdrawal also the fee and the
// rate) and takes six digits in six boxes, a dot per digit typed (the
// digits themselves are never shown). Typing goes to a hidden field that
// takes digits only, at most six; the sixth hands the six digits to the
// delegate's didVerifyPay. The sheet never talks to the server and never
// removes itself: the close button asks the delegate (didDismissVC), which
// takes the sheet's view away, as it does after its request succeeds.
//
// The opener configures the sheet, then calls init(), which builds every
// view from those values (later changes do not reach the views), keeps the
// sheet in a strong field and adds view() over its own view:
//
//     auto sheet = std::make_shared<QV_ZPVerifyPay_QVVC>();
//     sheet->type = QV_ZPVerifyPay_QVVC::kTypeTransfer;
//     sheet->qv_RMB = typedAmount;
//     sheet->delegate = self;
//     sheet->didVerifyPay = &Opener::QV_didVerifyPay;
//     sheet->didDismissVC = &Opener::QV_dismiss_QVVerifyPayVC;
//     sheet->init();
//     verVC = sheet;
//     view()->addSubview(sheet->view());
//
// Main thread only.
class QV_ZPVerifyPay_QVVC : public TGBaseViewController {
public:
    static constexpr std::size_t kPasswordLength = zppaypassword::kDigits;
    // type: the money action.
    static constexpr int64_t kTypeWithdrawal = 0;
    static constexpr int64_t kTypeRedPacket = 1;
    static constexpr int64_t kTypeTransfer = 2;
    static constexpr int64_t kTypeCodePayment = 3;
    static constexpr int64_t kTypeOrder = 4;
    // The card: inset from the screen's sides and top; its height with and
    // without the withdrawal's fee rows.
    static constexpr double kCardInset = 20;
    static constexpr double kCardTop = 160;
    static constexpr double kCardHeight = 232;
    static constexpr double kCardHeightWithFee = 302;
    static constexpr double kCardCornerRadius = 15;
    static constexpr double kCloseSide = 28;
    static constexpr double kBoxInset = 16;
    static constexpr double kBoxHeight = 45;
    static constexpr double kDotSide = zppaypassword::kDotSide;
    static constexpr const char* kCloseImage = "QV_CloseBtn";
    static constexpr const char* kHeadingKey = "ZP_EnterPayPsw";
    static constexpr const char* kWithdrawalKey = "ZPMoney_withdrawals";
    static constexpr const char* kRedPacketKey = "ZPredPacket";
    static constexpr const char* kTransferKey = "ZP_Transfer";
    static constexpr const char* kPaymentKey = "ZPInputMoney_Pay";
    static constexpr const char* kFeeKey = "ZPVerifyPay_Fee";
    static constexpr const char* kRateKey = "ZPVerifyPay_Rate";

    QV_ZPVerifyPay_QVVC();
    ~QV_ZPVerifyPay_QVVC() override;

    // ---- set by the opener before init()
    int64_t type = kTypeWithdrawal;
    // The amount in yuan: a text or a number (an order's "money").
    nlohmann::json qv_RMB;
    // The title of an order (type 4).
    std::string qv_titleStr;
    std::weak_ptr<ZPSelectorTarget> delegate;
    QV_ZPVerifyPaySelector didVerifyPay;
    QV_ZPVerifyPayDismissSelector didDismissVC;

    // ---- views (built by init())
    // The white card.
    std::shared_ptr<platform::View> baseView;
    std::shared_ptr<platform::Label> headingLab;
    std::shared_ptr<platform::Label> typeLab;
    std::shared_ptr<platform::Label> RMBLab;
    // The hidden field that takes the digits; first responder while the
    // sheet is in a window.
    std::shared_ptr<QV_ZPTextField> textField;
    // The six bordered boxes, one view split by five lines.
    std::shared_ptr<platform::View> boxView;
    // The six dots, in box order.
    std::vector<std::shared_ptr<platform::View>> dotArray;
    std::shared_ptr<platform::Button> disBtn;
    // The fee rows (type 0 only).
    std::shared_ptr<platform::Label> serviceChargeTitleLabel;
    std::shared_ptr<platform::Label> serviceChargeContentLabel;
    std::shared_ptr<platform::Label> serviceChargeRateTitleLabel;
    std::shared_ptr<platform::Label> serviceChargeRateContentLabel;

    // Builds the views from the values set (QV_setupViews, then
    // initPwdTextField). Once.
    void init();
    void QV_setupViews();
    void initPwdTextField();
    // The action's title for `type`.
    std::string QV_getTypeTitle() const;
    // The card's height for `type`.
    double cardHeight() const;
    // Empties the field and hides every dot; sends nothing.
    void QV_clearUpPassword();
    // The MD5 of the field's text (32 lower-case hex digits).
    std::string QV_getMD5Password() const;
    // The close button: asks the delegate to close the sheet.
    void didQV_dismiss_QVVerifyPayVC();

    // ---- the field's delegate
    // Refuses a return (which ends editing), and text past six digits.
    bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                         const std::string& replacement);
    // Shows as many dots as digits typed; at six, sends them.
    void textFieldDidChange();

protected:
    void viewDidLoad() override;

private:
    bool built_ = false;
};

#pragma once

#include "View.h"
#include "ZPHouseStyle.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class Label;
class TextField;
} // namespace platform

// A dimmed prompt over the whole window asking for a password: a white card
// with the title, one masked field, a line for a tip, and cancel and send
// buttons. It lays itself on the key window as it is made. A tap outside
// the card, the close button and cancel dismiss it; showAlert() puts it
// back with what it held. Send ends editing and, with a password typed
// (not empty and none of "NULL", "<null>", "(null)"), hands it and the tip
// line to confirmBlock, the prompt staying up for the block to dismiss it
// or to write into the tip line; without one it shows the tip toast
// "ZP_InputPassWord" and calls nothing. The password lives only in the
// field and `password`.
//
// Create with initWithTitle(). Main thread only.
class QV_VerifyPassAlertView : public platform::View {
public:
    static constexpr double kCardInset = 20;
    static constexpr double kCardHeight = 228;
    static constexpr double kCardCornerRadius = 15;
    static constexpr double kInnerInset = 12;
    static constexpr double kTitleHeight = 54;
    static constexpr double kFieldTop = 75;
    static constexpr double kFieldHeight = 60;
    static constexpr double kTipsInset = 28;
    static constexpr double kTipsHeight = 20;
    static constexpr double kButtonHeight = 44;
    static constexpr double kDim = 0.5;
    static constexpr platform::Color kTitleColor{90 / 255.0, 106 / 255.0, 133 / 255.0, 1.0};
    static constexpr platform::Color kTipsColor{255 / 255.0, 87 / 255.0, 34 / 255.0, 1.0};
    static constexpr platform::Color kFieldColor{244 / 255.0, 245 / 255.0, 247 / 255.0, 1.0};
    static constexpr platform::Color kSendColor = ZPHouseStyle::kHouseRed;

    using ConfirmBlock = std::function<void(const std::string& password, const std::shared_ptr<platform::Label>& tips)>;

    // A plain view, no content.
    QV_VerifyPassAlertView();
    ~QV_VerifyPassAlertView() override;
    std::string className() const override { return "QV_VerifyPassAlertView"; }

    // The screen's bounds, dimmed, on the key window at once, with the card.
    static std::shared_ptr<QV_VerifyPassAlertView> initWithTitle(const std::string& title);

    std::shared_ptr<platform::Label> titleLabel;
    // Empty at first; handed to confirmBlock.
    std::shared_ptr<platform::Label> tipsLabel;
    // The field's text as of its last end of editing.
    std::optional<std::string> password;
    ConfirmBlock confirmBlock;

    std::shared_ptr<platform::View> cardView;
    std::shared_ptr<platform::Button> closeButton;
    std::shared_ptr<platform::TextField> textField;
    std::shared_ptr<platform::Button> cancelButton;
    std::shared_ptr<platform::Button> confirmButton;

    // Lays the view on the key window, builds the card and the outside tap.
    void loadSubViewsWithTitle(const std::string& title);
    // On the key window (again).
    void showAlert();
    // Off its superview.
    void dismissAlert();
    void cancelAction();
    void textFieldDidEndEditing(platform::TextField& field);
    void confirmAction();
};

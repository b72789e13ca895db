#pragma once

#include "View.h"
#include "ZPHouseStyle.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Button;
class Label;
class TextField;
} // namespace platform

// A labelled input row: a rounded, outlined box with the title at the left
// and the text field filling the rest. onInputTFEditChanged, when set, is
// told of every change of the field's text.
class QV_PopViewInput_QVView : public platform::View {
public:
    static constexpr double kTitleWidth = 80;
    static constexpr platform::Color kPlaceholderColor{190 / 255.0, 190 / 255.0, 190 / 255.0, 1.0};

    // A view gets its subviews once a shared_ptr owns it: create with make().
    static std::shared_ptr<QV_PopViewInput_QVView> make();
    QV_PopViewInput_QVView();
    ~QV_PopViewInput_QVView() override;
    std::string className() const override { return "QV_PopViewInput_QVView"; }

    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::TextField> inputTF;
    std::function<void(platform::TextField&)> onInputTFEditChanged;

    void layoutSubviews() override;

private:
    void setupViews();
};

// The add-bank-card pop-up: a white card kCardHeight high, centred over a
// dimmed cover that fills the pop-up, in which the user types the account
// holder's name and a card number. Submit checks only that both are filled
// (the name first; nothing is trimmed) and hands the pop-up to
// onClickSubmitBtn; the pop-up stays until its owner removes it. The close
// button and a tap on the cover dismiss it; a tap on the card only hides
// the keyboard.
//
// Create with make(), set onClickSubmitBtn, add it to a view and
// make it fill that view. Main thread only.
class QV_AddBankCard_QVView : public platform::View {
public:
    static constexpr double kCardHeight = 330;
    static constexpr double kCardInset = 30;
    static constexpr platform::Color kSubmitColor = ZPHouseStyle::kHouseRed;

    static std::shared_ptr<QV_AddBankCard_QVView> make();
    QV_AddBankCard_QVView();
    ~QV_AddBankCard_QVView() override;
    std::string className() const override { return "QV_AddBankCard_QVView"; }

    std::shared_ptr<platform::View> coverView;
    std::shared_ptr<platform::View> bgView;
    std::shared_ptr<platform::Button> closeBtn;
    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<QV_PopViewInput_QVView> namePopView;
    std::shared_ptr<QV_PopViewInput_QVView> cardNumPopView;
    std::shared_ptr<platform::Label> promptLabel;
    std::shared_ptr<platform::Button> submitBtn;
    std::function<void(QV_AddBankCard_QVView&)> onClickSubmitBtn;

    // Leaves the superview.
    void dismiss();
    // The submit button's action.
    void submit();

    void layoutSubviews() override;

private:
    void setupViews();
};

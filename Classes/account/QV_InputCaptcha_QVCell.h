#pragma once

#include "QV_CardStyle_QVCell.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class TextField;
class View;
} // namespace platform

// A card-form row for a verification code: a bordered box with the code
// field on the left and the get-code button (115 x 51, "获取验证码") on the
// right, 10 points from each side and from each other; the box takes the
// width that is left. The cell only builds the two controls: the screen
// that shows it reads inputTextField and attaches its own action (request,
// countdown) to captchaBtn. Main thread only.
class QV_InputCaptcha_QVCell : public QV_CardStyle_QVCell {
public:
    static constexpr double kButtonWidth = 115;
    static constexpr double kControlHeight = 51;
    static constexpr double kGap = 10;
    static constexpr double kFieldInset = 16;
    static constexpr const char* kButtonTitle = "GET_VERIFICATION_CODE";
    static constexpr const char* kPlaceholder = "ZPBinding_SmsCodeShortPlaceholder";
    static constexpr const char* kButtonFontName = "PingFangSC-Medium";

    // The card cell, then setupUI.
    static std::shared_ptr<QV_InputCaptcha_QVCell> initWithStyle(platform::TableViewCellStyle style,
                                                                 const std::string& reuseIdentifier);
    QV_InputCaptcha_QVCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
    ~QV_InputCaptcha_QVCell() override;
    std::string className() const override { return "QV_InputCaptcha_QVCell"; }

    std::shared_ptr<platform::TextField> inputTextField;
    std::shared_ptr<platform::Button> captchaBtn;
    // The bordered box holding the field.
    std::shared_ptr<platform::View> inputBox;

    // Builds the button, the box and the field with their constraints.
    void setupUI();
    // The field's editing-changed target; it does nothing.
    void inputTextFieldEditChanged(platform::TextField& field);

private:
    int editChangedTarget_ = 0;
};

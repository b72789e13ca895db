#pragma once

#include "TGBaseViewController.h"

#include <memory>

namespace platform {
class Button;
class Label;
class TextField;
class View;
} // namespace platform

// A one-screen form of the forgotten-pay-password step that no screen
// opens: a bordered card with the caption, a rule and a masked field for the
// login password, and a blue "下一步" button below it whose handler does
// nothing. The field is emptied when the screen closes.
//
// Create with std::make_shared, push.
class QV_forgetPayPasswordVC : public TGBaseViewController {
public:
    static constexpr double kCardInset = 11;
    static constexpr double kCardTop = 12;
    static constexpr double kRowHeight = 50;
    static constexpr double kButtonGap = 20;
    static constexpr double kButtonHeight = 44;
    static constexpr double kCornerRadius = 10;

    QV_forgetPayPasswordVC();
    ~QV_forgetPayPasswordVC() override;

    // ---- views (built when the view loads)
    std::shared_ptr<platform::View> cardView;
    std::shared_ptr<platform::Label> captionLabel;
    std::shared_ptr<platform::TextField> passwordField;
    std::shared_ptr<platform::Button> nextBtn;

    // The button: nothing.
    void nextBtnClick() {}

    void actionQuit() override;

protected:
    void viewDidLoad() override;
};

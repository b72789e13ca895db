#pragma once

#include "TGBaseViewController.h"
#include "ZPSelector.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class TextField;
class View;
} // namespace platform

// A second step of a phone change, laid out only: a card with the calling
// code, the new number, an image-code field and its button, a card with an
// SMS-code field and its button, and the change button. Nothing opens it
// yet, and its buttons start no flow: the image-code button works out the
// captcha's address and shows nothing, the code button and the change
// button do nothing. getPhoneCode() asks for an SMS code (no button calls
// it); the wait indicator shows while a request of the screen runs.
//
// Create with std::make_shared, set naviTitle, call init(), push (a title
// set after init() does not show).
class QV_changePhoneNumStepTwo : public TGBaseViewController, public ZPSelectorTarget {
public:
    static constexpr double kCardInset = 11;
    static constexpr double kRowHeight = 50;

    QV_changePhoneNumStepTwo();

    // The title; init() copies it into the header.
    std::string naviTitle;
    // Takes naviTitle as the title and turns the back button on.
    void init();

    // ---- views (built when the view loads)
    std::shared_ptr<platform::View> phoneCard;
    std::shared_ptr<platform::Button> areaCodeBtn;
    std::shared_ptr<platform::TextField> phoneField;
    std::shared_ptr<platform::TextField> imageCodeField;
    std::shared_ptr<platform::Button> imageCodeButton;
    std::shared_ptr<platform::View> codeCard;
    std::shared_ptr<platform::TextField> smsCodeField;
    std::shared_ptr<platform::Button> smsCodeButton;
    std::shared_ptr<platform::Button> nextButton;

    void areaCodeBtnClick();
    void didSelectTelArea(const std::string& areaCode);
    // The captcha address of the typed phone and the shared user record's
    // calling code (nullopt without one); nothing is loaded.
    std::optional<std::string> getImageCode();
    // "basic/randcode/sendSms" for the typed phone, the button's calling
    // code and the typed image code.
    void getPhoneCode();
    void nextBtnClick();

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<platform::TextField> makeField(const platform::Rect& frame, const std::string& placeholder);
};

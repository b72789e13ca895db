#pragma once

#include "TextField.h"
#include "ZPSelector.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class Button;
class View;
} // namespace platform

// The one-line field of the login, registration and password screens. Its
// field type decides the placeholder, the keyboard, the return key, secure
// entry and the view beside the text:
//
//   0 phone     the calling-code button on the left ("+86"); a tap opens
//               the country picker, whose answer becomes the title and goes
//               to areaCodeBlock as digits
//   1 account   a 16-point blank on the left
//   2 password  blank on the left, secure, the eye button on the right
//   3 SMS code, 4 image code, 5 invite code: blank on the left
//
// Any other type is only stored. A new field, before a type is set, has the
// placeholder and keyboard of the configured registration kind (account
// name when regeditPhoneOrName is 1, else phone).
//
// Screens make it with initWithFrame, set the type and hook the field's
// delegate() to read the text when editing ends. Main thread only.
class QV_LoginTextField : public platform::TextField, public ZPSelectorTarget {
public:
    enum FieldType : uint64_t {
        kFieldPhone = 0,
        kFieldAccount = 1,
        kFieldPassword = 2,
        kFieldSmsCode = 3,
        kFieldImageCode = 4,
        kFieldInviteCode = 5,
    };

    static constexpr double kAreaCodeButtonWidth = 60;
    static constexpr double kSecureButtonWidth = 40;
    static constexpr double kLeftBlankWidth = 16;
    static constexpr double kFontSize = 15;
    // Space between the calling code and its arrow.
    static constexpr double kAreaCodeImageGap = 2;
    // Taps on the calling-code button closer than this are dropped.
    static constexpr double kAreaCodeTapInterval = 1;
    static constexpr const char* kHidePassImage = "hide_pass";
    static constexpr const char* kShowPassImage = "show_pass";
    // The small arrow right of the calling code.
    static constexpr const char* kAreaCodeArrowImage = "down_arrow_black";
    static constexpr const char* kFontName = "PingFangSC-Regular";
    // The saved calling code (digits) the button starts with.
    static constexpr const char* kAreaCodeDefaultsKey = "myUserAreacode";

    // A field with the base look (customProperties).
    static std::shared_ptr<QV_LoginTextField> initWithFrame(const platform::Rect& frame);
    explicit QV_LoginTextField(const platform::Rect& frame);
    ~QV_LoginTextField() override;
    std::string className() const override { return "QV_LoginTextField"; }

    uint64_t fieldType() const { return fieldType_; }
    // Stores the type and configures the field for it (see above).
    void setFieldType(uint64_t type);

    // The calling-code button of the phone kind, made on first use (60
    // points wide, as high as the field).
    const std::shared_ptr<platform::Button>& areaCodeButton();
    // The eye button of the password kind, made on first use (40 points
    // wide): selected shows the text.
    const std::shared_ptr<platform::Button>& openSecureButton();
    // Told the digits of a newly chosen calling code.
    std::function<void(const std::string& areaCode)> areaCodeBlock;

    // The base look: default placeholder, clear button while editing,
    // keyboard by the registration kind, no border, 0.2 grey text, 15-point
    // regular font, left view always shown, white, return key only with
    // text, clipping.
    void customProperties();
    // The default placeholder: "ZP_InputUserAccount" when the configured
    // regeditPhoneOrName is 1, else "ZP_InputPhone" (texts of the keys).
    static std::string getAccountNameStr();
    // The placeholder in the regular font, 15 points, 0.8 grey.
    void setCustomAttributePlaceHolder(const std::string& text);
    // A new clear view, 16 points wide, as high as the field.
    std::shared_ptr<platform::View> leftBlankView();
    // The eye button's tap: flips its selection; selected shows the text.
    void openSecure(platform::Button& button);

    // "+" and the saved calling code when it is a real text, else "+86".
    static std::string getAreaCodeStr();
    // The button's title without any "+" ("" for no title): the digits.
    std::string getAreaString();
    // Puts the button's image right of its title.
    void resetBtnEdgeInsets(platform::Button& button);
    // Ends editing and pushes the country picker, which answers
    // didSelectTelArea.
    void areaCodeBtnClick(platform::Button& button);
    // The picker's answer: the title becomes "+" and the digits, and
    // areaCodeBlock hears the digits.
    void didSelectTelArea(const std::string& areaCode);

private:
    uint64_t fieldType_ = 0;
    std::shared_ptr<platform::Button> areaCodeButton_;
    std::shared_ptr<platform::Button> openSecureButton_;
    int areaCodeTarget_ = 0;
    int openSecureTarget_ = 0;
};

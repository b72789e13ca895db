/*
 * Builds the text field of the account screens and the two buttons that can sit beside its text.
 * Construction applies a base look from the server configuration; setFieldType then replaces the
 * placeholder, keyboard, return key and side views for one kind of input. Both buttons are made
 * lazily and kept, so a chosen calling code or an opened eye survives another setFieldType. A tap
 * on the calling code pushes the country picker, whose answer returns through didSelectTelArea to
 * the title and then to areaCodeBlock. The button actions hold a bare pointer to the field, so the
 * destructor has to detach them.
 */
#include "QV_LoginTextField.h"

#include "AttributedString.h"
#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_CountryCodeViewController.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "TGBaseViewController.h"
#include "UIControl+QV_Custom.h"
#include "UserDefaults.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer.h"

#include <algorithm>

using platform::Rect;

namespace {

const platform::Color kLoginTextFieldTextColor = platform::Color::white(0.2);
const platform::Color kLoginTextFieldPlaceholderColor = platform::Color::white(0.8);

// Whether the server configuration registers by account name.
bool loginTextFieldRegistersByName() {
    // Without a loaded configuration this is false, so the field falls back to the phone texts and
    // the number pad.
    const auto& config = ZPServer::sharedServer().config;
    return config && ZPInteger(config->regeditPhoneOrName) == 1;
}

// The width `text` takes in the button's title font.
double loginTextFieldTitleWidth(platform::Button& button) {
    auto label = button.titleLabel();
    // A width of 0 leaves just the gap as the arrow's shift in resetBtnEdgeInsets.
    if (!label || label->text().empty()) return 0;
    // The huge bounds keep the label from wrapping or being cut, so the result is the natural
    // width of one line.
    return label->sizeThatFits(platform::Size(1e6, 1e6)).width;
}

} // namespace

std::shared_ptr<QV_LoginTextField> QV_LoginTextField::initWithFrame(const Rect& frame) {
    // Shared ownership matters here: areaCodeBtnClick gets its own pointer from weak_from_this,
    // which yields null for a field that no shared_ptr owns.
    return std::make_shared<QV_LoginTextField>(frame);
}

QV_LoginTextField::QV_LoginTextField(const Rect& frame) : TextField(frame) { customProperties(); }

QV_LoginTextField::~QV_LoginTextField() {
    // A screen may keep a button longer than the field: its action goes
    // with the field.
    if (openSecureButton_) openSecureButton_->removeTarget(openSecureTarget_);
    if (areaCodeButton_) areaCodeButton_->removeTarget(areaCodeTarget_);
}

// Runs from the constructor, before any type is set. The left view mode is set to Always here
// once, so setFieldType has to supply just the view.
void QV_LoginTextField::customProperties() {
    setPlaceholder(getAccountNameStr());
    setPlaceholderColor(platform::Color::lightGrayColor());
    setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    setKeyboardType(loginTextFieldRegistersByName() ? platform::KeyboardType::Default
                                                    : platform::KeyboardType::NumberPad);
    setBorderStyle(platform::TextBorderStyle::None);
    setTextColor(kLoginTextFieldTextColor);
    setFont(platform::Font::named(kFontName, kFontSize));
    setLeftViewMode(platform::TextFieldViewMode::Always);
    setBackgroundColor(platform::Color::whiteColor());
    setEnablesReturnKeyAutomatically(true);
    setContentVerticalAlignment(platform::ControlContentVerticalAlignment::Center);
    // No automatic capitalisation or correction: the desktop keyboard makes
    // none.
    setClipsToBounds(true);
}

std::string QV_LoginTextField::getAccountNameStr() {
    return localized(loginTextFieldRegistersByName() ? "ZP_InputUserAccount" : "ZP_InputPhone");
}

void QV_LoginTextField::setCustomAttributePlaceHolder(const std::string& text) {
    platform::TextAttributes attributes;
    attributes.font = platform::Font::named(kFontName, kFontSize);
    attributes.foregroundColor = kLoginTextFieldPlaceholderColor;
    setAttributedPlaceholder(platform::AttributedString(text, attributes));
}

std::shared_ptr<platform::View> QV_LoginTextField::leftBlankView() {
    auto blank = std::make_shared<platform::View>(Rect(0, 0, kLeftBlankWidth, frame().height()));
    blank->setBackgroundColor(platform::Color::clearColor());
    return blank;
}

// Each case sets keyboard, return key and secure entry anew, because one field may change its type
// while it lives, as the login form's name field does between 0 and 1. The side views take the
// field's height at the moment they are made.
void QV_LoginTextField::setFieldType(uint64_t type) {
    fieldType_ = type;
    using platform::KeyboardType;
    using platform::ReturnKeyType;
    switch (type) {
    case kFieldPhone:
        // The kept button is put back, not a new one, so setting the phone type again does not
        // reset a calling code the user has picked.
        setLeftView(areaCodeButton());
        setCustomAttributePlaceHolder(localized("ZP_InputPhone"));
        setKeyboardType(KeyboardType::NumberPad);
        setReturnKeyType(ReturnKeyType::Next);
        setSecureTextEntry(false);
        break;
    case kFieldAccount:
        setLeftView(leftBlankView());
        setCustomAttributePlaceHolder(localized("ZP_InputUserAccount"));
        setKeyboardType(KeyboardType::Default);
        setReturnKeyType(ReturnKeyType::Next);
        setSecureTextEntry(false);
        break;
    case kFieldPassword:
        setLeftView(leftBlankView());
        setCustomAttributePlaceHolder(localized("ZP_InputPassWord"));
        setKeyboardType(KeyboardType::NamePhonePad);
        setReturnKeyType(ReturnKeyType::Done);
        // Starts hidden, which matches a fresh eye button: not selected means secure.
        setSecureTextEntry(true);
        setRightView(openSecureButton());
        setRightViewMode(platform::TextFieldViewMode::Always);
        break;
    case kFieldSmsCode:
        setLeftView(leftBlankView());
        setCustomAttributePlaceHolder(localized("ZP_InputMessageCode"));
        setKeyboardType(KeyboardType::NumberPad);
        setReturnKeyType(ReturnKeyType::Done);
        setSecureTextEntry(false);
        break;
    case kFieldImageCode:
        setLeftView(leftBlankView());
        setCustomAttributePlaceHolder(localized("ZP_inputImgCode"));
        setKeyboardType(KeyboardType::Default);
        setReturnKeyType(ReturnKeyType::Done);
        setSecureTextEntry(false);
        break;
    case kFieldInviteCode: {
        setLeftView(leftBlankView());
        setCustomAttributePlaceHolder(localized("ZP_InputExclusiveInviteCode"));
        setKeyboardType(KeyboardType::Default);
        setReturnKeyType(ReturnKeyType::Done);
        setSecureTextEntry(false);
        setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
        break;
    }
    default: break;
    }
}

// The action captures a bare pointer instead of a shared one, since the field owns the button and
// a shared pointer would keep both alive. The number from addTarget is stored for the destructor
// to remove the action with.
const std::shared_ptr<platform::Button>& QV_LoginTextField::openSecureButton() {
    if (openSecureButton_) return openSecureButton_;
    openSecureButton_ = std::make_shared<platform::Button>(Rect(0, 0, kSecureButtonWidth, frame().height()));
    openSecureButton_->setImage(QV_SkinManage::imageNamed(kHidePassImage), platform::ControlState::Normal);
    openSecureButton_->setImage(QV_SkinManage::imageNamed(kShowPassImage), platform::ControlState::Selected);
    auto* field = this;
    openSecureTarget_ = openSecureButton_->addTarget(platform::ControlEvent::TouchUpInside, [field](platform::Control& control) {
        if (auto* button = dynamic_cast<platform::Button*>(&control)) field->openSecure(*button);
    });
    return openSecureButton_;
}

void QV_LoginTextField::openSecure(platform::Button& button) {
    button.setSelected(!button.isSelected());
    // Reads the selection after the flip. From the hidden state: isSelected goes from false to
    // true, secure entry becomes false and the text shows; the next tap reverses both.
    setSecureTextEntry(!button.isSelected());
}

std::string QV_LoginTextField::getAreaCodeStr() {
    const auto saved = platform::UserDefaults::standard().string(kAreaCodeDefaultsKey);
    // The check comes before the dereference, as the saved value may be absent. A saved "852"
    // gives "+852".
    if (ZPIsMissing(saved)) return "+86";
    return "+" + *saved;
}

// Made once, so the saved calling code is read at the first call only; later changes of the title
// come through didSelectTelArea.
const std::shared_ptr<platform::Button>& QV_LoginTextField::areaCodeButton() {
    if (areaCodeButton_) return areaCodeButton_;
    areaCodeButton_ = std::make_shared<platform::Button>(Rect(0, 0, kAreaCodeButtonWidth, frame().height()));
    areaCodeButton_->setTitle(getAreaCodeStr());
    areaCodeButton_->titleLabel()->setFont(platform::Font::named(kFontName, kFontSize));
    areaCodeButton_->setTitleColor(kLoginTextFieldTextColor);
    areaCodeButton_->setImage(QV_SkinManage::imageNamed(kAreaCodeArrowImage));
    UIControl_QV_Custom::setCustom_acceptEventInterval(*areaCodeButton_, kAreaCodeTapInterval);
    auto* field = this;
    areaCodeTarget_ = areaCodeButton_->addTarget(platform::ControlEvent::TouchUpInside, [field](platform::Control& control) {
        if (auto* button = dynamic_cast<platform::Button*>(&control)) field->areaCodeBtnClick(*button);
    });
    // Has to come after title, font and image are set, because the insets are computed from their
    // widths.
    resetBtnEdgeInsets(*areaCodeButton_);
    return areaCodeButton_;
}

// A button lays its image out left of its title; the insets swap them. With an arrow 10 wide and a
// title 30 wide, the title moves left by 10 + 2 = 12 and the arrow right by 30 + 2 = 32. Left and
// right insets are opposite numbers, so each part moves without being squeezed. Call it again
// whenever title or image changes.
void QV_LoginTextField::resetBtnEdgeInsets(platform::Button& button) {
    const auto image = button.image();
    const double imageWidth = image ? image->size().width : 0;
    const double titleWidth = loginTextFieldTitleWidth(button);
    const double imageShift = imageWidth + kAreaCodeImageGap;
    const double titleShift = titleWidth + kAreaCodeImageGap;
    button.setTitleEdgeInsets(platform::EdgeInsets{0, -imageShift, 0, imageShift});
    button.setImageEdgeInsets(platform::EdgeInsets{0, titleShift, 0, -titleShift});
}

// Goes through areaCodeButton(), so it makes the button if there is none yet and then answers with
// the saved or default code: "+86" gives "86".
std::string QV_LoginTextField::getAreaString() {
    std::string title = areaCodeButton()->title();
    title.erase(std::remove(title.begin(), title.end(), '+'), title.end());
    return title;
}

void QV_LoginTextField::areaCodeBtnClick(platform::Button& button) {
    (void)button;
    TGBaseViewController::endEditingInKeyWindow();
    auto picker = std::make_shared<QV_CountryCodeViewController>();
    // The cast leads from the shared base back to this class, as didSelectTelArea is a member of
    // it. The delegate and the method pointer on the next line belong together: the picker needs
    // both to answer.
    picker->qv_telAreaDelegate = std::dynamic_pointer_cast<QV_LoginTextField>(weak_from_this().lock());
    picker->qv_didSelect = &QV_LoginTextField::didSelectTelArea;
    ZPNavigation::push(picker);
}

void QV_LoginTextField::didSelectTelArea(const std::string& areaCode) {
    auto& button = *areaCodeButton();
    button.setTitle("+" + areaCode);
    // The new code may be wider or narrower than the old one ("+1" against "+852"), so the arrow's
    // place is computed again.
    resetBtnEdgeInsets(button);
    // The block is optional. It gets the code without the "+", the same form getAreaString
    // returns, so a screen can store either one.
    if (areaCodeBlock) areaCodeBlock(areaCode);
}

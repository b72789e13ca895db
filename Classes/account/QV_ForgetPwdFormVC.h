#pragma once

#include "Control.h"
#include "TGBaseViewController.h"
#include "TextField.h"
#include "ZPSelector.h"
#include "ZPSmsCodeSupport.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class View;
} // namespace platform
class QV_ZPUserObject;

// Everything that tells the two password screens apart
// (NoVek_forgetPwd_NoVekVC.h, QV_forgetPwd_QVVC.h). The openers, the
// property names (isModify / qv_isModify, forgetType) and the submit
// action's name (changePassword / onClick) are the named classes' own;
// every other difference is a row here.
struct QV_ForgetPwdVariant {
    // The identifier kind (0 phone number, 1 account name, any other value
    // a number without the calling-code button): the screen's entry
    // property, or the configuration's "regeditPhoneOrName" read each time
    // it is needed.
    enum class KindSource { EntryProperty, ServerConfiguration };
    KindSource kindSource;
    // The first field is the card's width less this.
    double phoneWidthInset;
    // The captcha field is the card's width less this.
    double imgCodeWidthInset;
    // The SMS code field is its card's width less this.
    double codeWidthInset;
    platform::KeyboardType codeKeyboard;
    // What the first field shows in change mode.
    enum class ChangePrefill {
        // Last login by account name: the saved "myUserLoginName";
        // otherwise the user's telephone without its leading calling code.
        SavedLoginNameOrLocalNumber,
        // Account-name kind: the user's account; phone kind: the user's
        // telephone as it is; any other kind: nothing.
        AccountOrTelephone,
    };
    ChangePrefill changePrefill;
    // In change mode the first field is always disabled (false: only when
    // it was prefilled).
    bool phoneAlwaysDisabledInChange;
    // The reset carries "registerType" (the identifier kind).
    bool resetSendsRegisterType;
    // Shown when the typed SMS code differs from the code the server
    // returned.
    const char* wrongCodeKey;
    // Shown when a mainland number is no mobile number.
    const char* phoneCheckKey;
    // A successful change also tells my other devices (type 2000).
    bool sendsProfileChangedNotice;
    // A refused code request shows the API client's message (false: none).
    bool smsFailureShowsServerMessage;
    // A refused reset shows the API client's message (false: the screen
    // shows the "resultMsg" of the reply's data itself).
    bool resetFailureShowsServerMessage;
};

// The password screen: resetting a forgotten login password with an SMS
// code (reset mode), or changing a known one (change mode), by phone number
// or account name.
//
// Reset mode: the number (with its calling code for the phone kind), an
// image captcha, the SMS code with its send button and 60-second
// countdown, then the new password twice; "user/password/reset". The
// server decides on the code: only when the code request's reply carried a
// "code" must the typed code match it first; without one (or without any
// request) the typed code goes to the server as "randcode". A reset stores
// nothing on the device.
//
// Change mode: the signed-in user's identifier (prefilled), the old
// password and the new one twice; "user/password/update". A change stores
// the new digest, may tell my other online devices (the variant), then
// signs out (relogin): the credentials go (ZPServer::clearLoginCredentials),
// the chat logs out and a fresh sign-in screen becomes the root.
//
// For the phone kind the number must look like a mobile number when the
// calling code is +86. Set the named class's properties, init(), push.
class QV_ForgetPwdFormVC : public TGBaseViewController, public ZPSelectorTarget {
public:
    static constexpr double kRowHeight = 55;
    static constexpr double kCardGap = 12;
    static constexpr double kSendButtonWidth = 115;
    static constexpr double kSendButtonGap = 10;
    static constexpr double kFieldInset = 16;
    static constexpr double kButtonHeight = 44;
    static constexpr size_t kShortestCaptcha = 3;
    static constexpr size_t kShortestSmsCode = 4;
    // The submit button takes taps again this long after one.
    static constexpr double kSubmitPause = 1;
    static constexpr const char* kAreaArrowImage = "down_arrow_black";
    static constexpr const char* kMobilePattern =
        "^(0|86|17951)?(13[0-9]|15[012356789]|17[678]|18[0-9]|14[57])[0-9]{8}$";

    explicit QV_ForgetPwdFormVC(QV_ForgetPwdVariant variant);
    ~QV_ForgetPwdFormVC() override;

    // Builds the whole screen for its mode and kind.
    void init();

    // ---- views (built by init)
    // The identifier (sms.phone), its calling code only for the phone
    // kind; reset mode only: the captcha, its picture, the SMS code, its
    // button. The code request's "code" is kept (sms.smsCode); without one
    // the server checks the code.
    ZPSmsCodeForm sms;
    // Change mode only.
    std::shared_ptr<platform::TextField> oldPwd;
    std::shared_ptr<platform::TextField> pwd;
    std::shared_ptr<platform::TextField> repeat;
    std::shared_ptr<platform::Button> submitButton;

    // ---- state
    std::shared_ptr<QV_ZPUserObject> user;

    // ---- the mode and the kind
    virtual bool modifyMode() const = 0;
    // The entry property's kind (KindSource::EntryProperty).
    virtual int64_t entryKind() const { return 0; }
    // The identifier kind (see QV_ForgetPwdVariant::KindSource).
    int64_t identifierKind() const;
    const QV_ForgetPwdVariant& variant() const { return variant_; }

    // ---- what the controls do
    void getImgCodeImg();
    void refreshGraphicAction() { getImgCodeImg(); }
    void sendSMS();
    void onSend();
    // The submit action: the checks, then the reset or the change.
    void submit();
    // Signs out and shows a fresh sign-in screen.
    void relogin();
    // Tells my other online devices that my profile changed (type 2000,
    // one copy to each, addressed by its resource).
    void updateUserInfoSentToServer();
    void areaCodeBtnClick();
    void didSelectTelArea(const std::string& code);
    void resetBtnEdgeInsets();
    // Whether `number` may go on: with the calling code +86 it must be a
    // mobile number. An empty first field is refused with an alert.
    bool isMobileNumber(const std::string& number);
    // The digits of the calling-code button; empty without the button.
    std::string areaCodeDigits() const;

    void actionQuit() override;

private:
    std::shared_ptr<QV_ForgetPwdFormVC> self();
    // A reply of the screen: the indicator closes once the request is
    // queued; a transport error gives the send button back.
    ZPReplyBuilder answer();
    std::shared_ptr<platform::View> createViewWithOrginY(double y, double width, double height);
    std::shared_ptr<platform::TextField> makePasswordField(platform::View& card, double y, double width,
                                                           const std::string& placeholder);
    void buildIdentifierRow(platform::View& card, double cardWidth, const platform::TextFieldDelegate& delegate);
    void buildCodeRows(platform::View& card, double cardWidth, double width,
                       const platform::TextFieldDelegate& delegate);
    // The change mode's first field: its text, and whether it is disabled.
    std::string changePrefillText() const;
    // The text the first failing field check shows; nullopt when all pass.
    std::optional<std::string> fieldCheckFailure() const;
    void sendReset();
    void sendChange();
    void changedOrReset();
    void succeeded();

    QV_ForgetPwdVariant variant_;
};

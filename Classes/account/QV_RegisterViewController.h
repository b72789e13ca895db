#pragma once

#include "Image.h"
#include "TGBaseViewController.h"
#include "ZPSelector.h"
#include "ZPSmsCodeSupport.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class Label;
class TextField;
class View;
} // namespace platform
class QV_SegmentSwitch;

// The first step of creating an account: the phone number with its area
// code (kind 0) or an account name (kind 1), a password and, when the server
// asks for one, an invite code; a phone registration also proves the number
// with an image captcha and an SMS code. After the local checks and the
// server's check ("verify/telephone") it hands a new user record to the
// profile step (QV_PSRegisterBaseVC) and closes. In bind mode the same form
// binds a phone number and password to an externally logged-in account.
//
// Create it with std::make_shared, set the entry properties, call init(),
// then push it on the app's navigation stack.
class QV_RegisterViewController : public TGBaseViewController, public ZPSelectorTarget {
public:
    // Row height of every input row.
    static constexpr double kCellHeight = 55;
    // The resend countdown, seconds.
    static constexpr long kCountdownSeconds = 60;

    QV_RegisterViewController();
    ~QV_RegisterViewController() override;

    // ---- entry properties
    // 0 phone number, 1 account name; also changed by the kind switch.
    int registType = 0;
    // Set while "isThirdPartyLogins" is on: 2 after WeChat, 1 otherwise;
    // passed on to the profile step.
    std::optional<int> iswWxinLogin;
    // Bind a phone number and password to the external account.
    bool isBindPhonePws = false;

    // Builds the screen (header, form, the first captcha download).
    void init();

    // ---- operations
    void getImgCodeImg();
    void refreshGraphicAction();
    void sendSMS();
    void onSend();
    void showTime();
    void registerMethod();
    bool isShouldRegist(const std::string& text);
    void verifySMSByLocal();
    void pushToBasicInfoViewController();
    void setUserInfo();
    void areaCodeBtnClick();
    void didSelectTelArea(const std::string& areaDigits);
    void agrementMethod();
    std::string protocolUrl() const;
    void goLoginMethod();
    void goBackMethod();
    // The kind switch: segment 0 account registration, 1 phone registration.
    void segmentChanged(int segment);
    // Re-lays the form out for the current kind.
    void relayoutForKind();
    // The area code as digits ("86").
    std::string areaDigits() const;

    void actionQuit() override;
    // The form is laid out again each time the screen is shown.
    void viewWillAppear(bool animated) override;

    // ---- the form (built by init)
    std::shared_ptr<platform::View> card;
    // The phone number or account name with its area code, the image code
    // and its captcha, the SMS code and its send button (the phone kind);
    // what the SMS reply left: whether one was sent (the server then checks
    // the typed code) and the code it carried ("code"; none when none
    // came); the resend countdown.
    ZPSmsCodeForm sms;
    // Login text fields (field types 2 and 5).
    std::shared_ptr<platform::TextField> passwordField;
    std::shared_ptr<platform::View> smsRow;
    std::shared_ptr<platform::TextField> inviteField;
    std::shared_ptr<platform::Button> registerButton;
    std::shared_ptr<platform::Button> loginButton;
    std::shared_ptr<platform::Button> agreementButton;
    std::shared_ptr<QV_SegmentSwitch> kindSwitch;

    // ---- state
    std::string userName;
    std::string imgCodeStr;
    platform::ImageRef graphicImage;
    bool isSmsRegister = false;

private:
    void phoneFieldEnded();
    // The replies of the code request and of the bind.
    void codeSent(const nlohmann::json& dict);
    void bound();
    void handOver(bool full);
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

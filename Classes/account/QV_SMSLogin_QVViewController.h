#pragma once

#include "QV_ZPLocation.h"
#include "TGBaseViewController.h"
#include "ZPSelector.h"
#include "ZPSmsCodeSupport.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
} // namespace platform
class QV_ZPUserObject;

// The SMS sign-in screen ("短信登录"): the phone number with its calling
// code, an image captcha, the SMS code with its send button and 60-second
// resend countdown, and the sign-in button ("登陆").
//
// The send button asks for the code ("basic/randcode/sendSms") once the
// captcha has more than 2 characters. The sign-in button fills `qv_user`
// (when the opener set one) with the number, the calling code and the
// typed code, fetches the configuration, applies it to the form
// (actionConfig), then signs in: "user/login" carries the typed code as
// "verificationCode" (so "loginType" 1), and the server decides whether it
// is right. A successful reply ends as a password login does
// (zpaccount::completeUserLogin): the main screen.
//
// Create with std::make_shared, set qv_user when wanted, push.
class QV_SMSLogin_QVViewController : public TGBaseViewController,
                                     public ZPSelectorTarget,
                                     public ZPLocationDelegate {
public:
    static constexpr const char* kTitle = "ZP_SmsLoginTitle";
    static constexpr const char* kLoginTitle = "ZP_SmsLoginButton";
    static constexpr const char* kAreaArrowImage = "down_arrow_black";
    // The captcha needs more than this many characters.
    static constexpr size_t kShortestCaptcha = 2;

    QV_SMSLogin_QVViewController();
    ~QV_SMSLogin_QVViewController() override;

    // ---- views (built when the view loads): the number with its calling
    // code, the captcha, the code and its send button (the form part), and
    // the sign-in button.
    ZPSmsCodeForm sms;
    std::shared_ptr<platform::Button> qv_loginButton;

    // ---- state
    // The record the sign-in button fills; set by the opener (may stay
    // empty: the sign-in then uses a record of its own).
    std::shared_ptr<QV_ZPUserObject> qv_user;
    // The saved token, read when the configuration arrives.
    std::optional<std::string> qv_myToken;
    std::shared_ptr<QV_ZPLocation> qv_location;
    bool qv_isFirstLocation = false;

    // ---- what the controls do
    void areaCodeBtnClick();
    // The picker's answer: the digits of the chosen calling code.
    void didSelectTelArea(const std::string& code);
    void refreshGraphicAction();
    void getImgCodeImg();
    void sendSMS();
    void onSend();
    void loginMethod();
    void actionConfig();

    // The digits of the calling-code button.
    std::string areaCodeDigits() const;

    void actionQuit() override;

protected:
    void viewDidLoad() override;

private:
    void createContentView();
    std::shared_ptr<platform::View> createViewWithOrginY(double y, double width, double height);
    void resetBtnEdgeInsets();
    // "user/login" with the filled record.
    void sendCodeLogin();
    // A request of the screen that did not reach the server.
    int didNotConnect(const char* path, const ZPConnectionError& error);

    // The record the pending sign-in goes out with.
    std::shared_ptr<QV_ZPUserObject> loggingIn_;
    bool loginPending_ = false;
};

#pragma once

#include "Geometry.h"
#include "Image.h"
#include "TGBaseViewController.h"
#include "ZPSelector.h"
#include "ZPSmsCodeSupport.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class ProgressHud;
class TextField;
class View;
} // namespace platform

// The bound-phone screen: binds a phone number to the signed-in account, or
// replaces the bound one. The number is proved by an image captcha and an
// SMS code; the mode follows the title the opener gives:
// - set mode, kSetModeTitle: for a WeChat or QQ user without a phone. The
//   user also chooses a login password, so that the account can log in by
//   phone and password later ("loginType" "0").
// - change mode, any other title (the account-binding screen passes
//   kChangeModeTitle): only the number changes ("loginType" "1").
// A successful "user/otherBindPhonePassWord" sets the phone of
// ZPServer::myself, keeps the password digest in set mode, closes the
// screen and posts zpaccount::kChangeTheBoundPhoneNumberNotification.
//
// The SMS code is the server's to check: when the send reply carries a
// "code" the typed one is compared with it first, otherwise the typed code
// goes to the server as it is (a code must have been asked for either way).
//
// Create with std::make_shared, set topTitle, push.
class QV_ChangeTheBoundPhoneNumber_QVViewController : public TGBaseViewController, public ZPSelectorTarget {
public:
    static constexpr const char* kSetModeTitle = "设置手机号";
    static constexpr const char* kChangeModeTitle = "更改绑定手机号";
    // The captcha needs more than this many characters.
    static constexpr size_t kShortestCaptcha = 2;

    QV_ChangeTheBoundPhoneNumber_QVViewController();
    ~QV_ChangeTheBoundPhoneNumber_QVViewController() override;

    // The title; kSetModeTitle selects set mode. Set before the push.
    std::string topTitle;
    bool isSetMode() const;

    // ---- views (built when the view loads)
    // The number with its calling code, the captcha, the code and its send
    // button; what the code request left (a code sent, the code it
    // carried: none when none was requested or the reply carried none, and
    // the server then decides) and the countdown.
    ZPSmsCodeForm sms;
    // Set mode only.
    std::shared_ptr<platform::TextField> loginPwsTF;
    std::shared_ptr<platform::TextField> loginConfirmPwsTF;
    std::shared_ptr<platform::Button> bindButton;

    // ---- state
    platform::ImageRef graphicImage;

    // ---- what the controls do
    void areaCodeBtnClick();
    // The picker's answer: the digits of the chosen calling code.
    void didSelectTelArea(const std::string& areaCode);
    void refreshGraphicAction();
    void getImgCodeImg();
    void sendSMS();
    void onSend();
    void bindTelephoneMethod();

    // The digits of the calling-code button.
    std::string areaCodeDigits() const;
    // The progress panel of the SMS request while it waits (null otherwise).
    const std::shared_ptr<platform::ProgressHud>& smsProgress() const { return smsProgress_; }

    void actionQuit() override;

protected:
    void viewDidLoad() override;

private:
    void createContentView();
    // A card of the body: white, the house style's radius and clipping, the
    // given border width in the house style's card colour.
    std::shared_ptr<platform::View> createViewWithFrame(const platform::Rect& frame, platform::Color background,
                                                        double borderWidth);
    void addSeparator(platform::View& card, double y);
    void resetBtnEdgeInsets();
    void hideSmsProgress();
    // The code request's reply, and the bind's.
    void codeSent(const nlohmann::json& dict);
    void bound();

    std::shared_ptr<platform::ProgressHud> smsProgress_;
};

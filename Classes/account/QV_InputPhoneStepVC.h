#pragma once

#include "TGBaseViewController.h"
#include "ZPSelector.h"
#include "ZPSmsCodeSupport.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
class TextField;
} // namespace platform
class QV_PSRegisterBaseVC;
class QV_ZPUserObject;

// What tells the two phone-input steps apart (QV_inputPhone_QVVC.h).
struct QV_InputPhoneVariant {
    // Shown when no SMS code has been asked for yet.
    const char* noCodeKey;
    // Shown when the typed SMS code is short, or differs from the one the
    // server returned.
    const char* wrongCodeKey;
    // "ZP_NotAgreeProtocol" as the progress hud's own text tip instead of
    // the app delegate's toast.
    bool termsTipOnHud;
};

// The first step of a registration: a mobile number (or an account name,
// when the configuration registers by name) and a password, proven, when
// SMS verification is on, by an image captcha and an SMS code; an
// invitation code (asked for only when the configuration requires one,
// "registerInviteCode" 1), the terms box, then the hand-over to the profile
// step (QV_PSRegisterBaseVC), which creates the account.
//
// The server decides on SMS codes: a code request whose reply carries no
// "code" leaves the typed code unchecked here, and the profile step sends it
// on ("smsCode", "isSmsRegister" 1). Against a server that still returns
// "code", the typed code must match it first. The password goes on as its
// MD5 digest only.
//
// The configuration's "regeditPhoneOrName" (1: account mode) and
// "isOpenSMSCode" (on, not in account mode: SMS mode) are read when they
// are needed. Create with std::make_shared, init(), push.
class QV_InputPhoneStepVC : public TGBaseViewController, public ZPSelectorTarget {
public:
    static constexpr double kRowHeight = 44;
    static constexpr double kSideMargin = 40;
    static constexpr size_t kShortestCaptcha = 2;
    static constexpr size_t kShortestPassword = 5;
    static constexpr size_t kSmsCodeLength = 6;
    // How many characters the first field keeps.
    static constexpr size_t kAccountNameLength = 10;
    static constexpr size_t kPhoneNumberLength = 11;
    // The skip button shows from this many seconds left on.
    static constexpr int kSkipShownFrom = 30;

    explicit QV_InputPhoneStepVC(QV_InputPhoneVariant variant);
    ~QV_InputPhoneStepVC() override;

    // Builds the whole screen.
    void init();

    // ---- views
    // The number with its calling code, the captcha and its refresh button
    // (graphicButton), the SMS code and its send button; what the code
    // request left: its "code" (none when the reply carried none, and the
    // server checks the typed code, or when no code was asked for) and
    // whether one succeeded.
    ZPSmsCodeForm sms;
    std::shared_ptr<platform::TextField> pwd;
    // The captcha's picture.
    std::shared_ptr<platform::ImageView> imgCodeImg;
    std::shared_ptr<platform::TextField> inviteCode;
    std::shared_ptr<platform::Button> skipBtn;
    std::shared_ptr<platform::Button> haveAccountBtn;
    std::shared_ptr<platform::Button> registerBtn;
    std::shared_ptr<platform::ImageView> agreeImgV;
    std::shared_ptr<platform::ImageView> agreeNotImgV;
    std::shared_ptr<platform::Label> agreeLabel;
    std::shared_ptr<platform::Label> termsLabel;

    // ---- state
    std::string phoneStr;
    std::string imgCodeStr;
    std::shared_ptr<QV_ZPUserObject> user;
    bool isSkipSMS = false;
    bool isSendFirst = true;
    bool isSmsRegister = false;
    bool isCheckToSMS = false;

    // ---- the configuration, read when needed
    static bool isAccountMode();
    static bool isSmsMode();
    static bool isInviteCodeRequired();

    // ---- what the controls do
    static bool validateNumber(const std::string& replacement);
    void textFieldDidChanged();
    void hideKeyBoardToView();
    bool isMobileNumber();
    void getImgCodeImg();
    void refreshGraphicAction() { getImgCodeImg(); }
    void sendSMS();
    void onSend();
    void checkPhoneNumber();
    void enterNextPage();
    void onClick();
    void setUserInfo();
    void onTest();
    void didAgree();
    void checkTerms();
    std::string protocolUrl() const;
    void areaCodeBtnClick();
    void didSelectTelArea(const std::string& code);
    void resetBtnEdgeInsets();
    // The have-an-account button: closes the screen.
    virtual void goToLoginViewController() { actionQuit(); }

    void actionQuit() override;

    const QV_InputPhoneVariant& variant() const { return variant_; }

protected:
    // The hand-over: the profile step with the record, pushed; this screen
    // closes.
    void handOver(bool smsRegistered);
    // Makes the profile step (a seam for the hand-over).
    virtual std::shared_ptr<QV_PSRegisterBaseVC> makeProfileStep();

private:
    std::shared_ptr<QV_InputPhoneStepVC> self();
    // A reply of the screen: the indicator closes once the request is
    // queued; a transport error is logged.
    ZPReplyBuilder answer(const char* path);
    void didNotConnect(const char* path, const ZPConnectionError& error);
    // The number check ("verify/telephone") of the three roads.
    ZPReplyBuilder phoneChecked();
    void codeSent(const nlohmann::json& dict);
    void showToast(const std::string& key);
    void showTermsRefusal();
    void buildFields(double width, bool smsMode);
    std::shared_ptr<platform::TextField> makeRowField(double y, double width, const std::string& placeholder,
                                                      const std::string& icon, bool themedIcon, double iconSide);
    std::string areaCodeDigits() const;

    QV_InputPhoneVariant variant_;
};

#pragma once

#include "TGBaseViewController.h"
#include "ZPServerResult.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class Label;
class TextField;
}
class QV_ZPUserObject;

// The sign-in screen: a phone number or user name, the password and the
// sign-in button. It fetches the server configuration first (once), then
// signs in ("user/login": all digits sign in by phone, anything else by
// account name). On success it completes the sign-in and shows the main
// screen (AppDelegate::showMainUI), or, opened to switch users, announces
// the new user and closes. Create, set the flags, then init().
class QV_LoginViewController : public TGBaseViewController, public ZPServerResult {
public:
    static constexpr const char* kAreaCode = "86";

    QV_LoginViewController();
    ~QV_LoginViewController() override;

    bool isSwitchUser = false;
    // Opened because the server signed the person out.
    bool isPushEntering = false;

    void init();
    // What the button does.
    void doLogin();

    std::shared_ptr<platform::TextField> accountField;
    std::shared_ptr<platform::TextField> passwordField;
    std::shared_ptr<platform::Button> loginButton;

    void QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>& aDownload, const nlohmann::json& dict,
                                     const nlohmann::json& array) override;
    int QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                    const nlohmann::json& dict) override;
    int QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                    const ZPConnectionError& error) override;

private:
    std::weak_ptr<ZPServerResult> asResult();
    void sendLogin();
    void loginSucceeded(const nlohmann::json& dict);

    bool configLoaded_ = false;
    bool loginPending_ = false;
    std::shared_ptr<QV_ZPUserObject> loggingIn_;
};

// The six-digit device lock over the key window. With isClose false it
// checks the code stored under "kDeviceLockPassWord" in the credential
// store; the right code clears AppDelegate's isShowDeviceLock and removes
// the lock's view. Digits come from its keypad (or typeDigit).
class QV_NumLock_QVViewController : public platform::ViewController {
public:
    static constexpr const char* kCodeKey = "kDeviceLockPassWord";
    static constexpr int kDigitButtonTag = 1000; // + the digit
    static constexpr size_t kCodeLength = 6;

    bool isClose = false;
    void typeDigit(int digit);
    const std::string& entered() const { return entered_; }
    int failedAttempts = 0;

protected:
    void viewDidLoad() override;

private:
    void showEntered();
    std::string entered_;
    std::shared_ptr<platform::Label> dotsLabel_;
    std::shared_ptr<platform::Label> promptLabel_;
};

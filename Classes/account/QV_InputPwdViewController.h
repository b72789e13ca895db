#pragma once

#include "TGBaseViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class Label;
} // namespace platform
class QV_LoginTextField;

// The new login password, typed twice. In reset mode (after a passed
// security-question check) it resets the password of `telephone` (the
// account name): "user/password/reset" with the new password's digest,
// registerType 1 and an empty code and area code, which the server accepts
// only after a fresh check of the same user; success sets the defaults flag
// "PasswordHasModifyed" and returns to the first screen of the stack. It
// stores no password. Outside reset mode it is a password step of
// registration: the shared user record gets the number, the digest and the
// company id, and the profile step (QV_PSRegisterBaseVC) follows. An empty
// password is refused before anything is sent. Set the properties, init(),
// push.
class QV_InputPwdViewController : public TGBaseViewController {
public:
    static constexpr int kNewPasswordTag = 10;
    static constexpr int kConfirmPasswordTag = 11;
    static constexpr double kButtonHeight = 44;
    // Taps on the button closer than this are dropped.
    static constexpr double kTapInterval = 0.25;

    QV_InputPwdViewController();

    // ---- entry properties
    bool resetPass = false;
    // The identifier whose password is set (reset mode: the account name).
    std::string telephone;
    // The registration type handed to the profile step.
    int64_t registTYpe = 0;
    // The company id (0 or 1) of the record handed to the profile step.
    bool isCompany = false;
    // Carried, not read.
    std::string area;

    // ---- views
    std::shared_ptr<platform::Label> descriptionLabel;
    std::shared_ptr<QV_LoginTextField> newPwdField;
    std::shared_ptr<QV_LoginTextField> confirmPwdField;
    std::shared_ptr<platform::Button> confirmButton;
    // The fields' texts, taken when each ends editing.
    std::optional<std::string> newPwd;
    std::optional<std::string> confirmPwd;

    // Builds the screen (loadSubViews).
    void init();
    void loadSubViews();
    void tapAction();
    // The button: the checks, then the reset or the hand-over.
    void onClick();
    // The hand-over to the registration profile step.
    void setUserInfo();

    // The reset succeeded: the flag, back to the first screen.
    void passwordReset();

private:
    std::shared_ptr<QV_LoginTextField> makePasswordField(double y, int tag, const std::string& placeholder);
};

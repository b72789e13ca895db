#pragma once

#include "AppDelegateHooks.h"
#include "QV_ZPTextField.h"
#include "TGBaseViewController.h"
#include "ZPSelector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
class View;
} // namespace platform

// The pay-password screen: one step of setting, changing or resetting the
// six-digit pay password, each step a new screen on the navigation stack.
// - setting: enter new (type 0), then repeat (1);
// - changing: verify old (2, "user/checkPayPassword"), then 0, then 1;
// - resetting (enterType 7, from the forgotten-pay-password screen):
//   0 then 1 with the login password in qv_oldPsw.
// The repeat's finish sends "user/update/payPassword" (or, for enterType 7,
// "user/forget/password" with modify type "1"); on success the server's
// flag goes into ZPServer::myself and the user defaults ("payPassword") and
// the flow returns (QV_goBackToVC): to the screen nearest the top whose
// class is the one enterType names, or, with none of that class stacked,
// to the screen below the flow's first step. The back button returns at
// once in mode 2 and after a question in modes 0 and 1.
//
// The digits live only in the steps' fields, qv_lastPsw and qv_oldPsw, and
// leave the device only as the API client's MD5 digests. A step empties
// its field once it has handed its digits on, and every step empties all
// three when it closes (the flow ends or is left).
//
// Create with std::make_shared, set type, enterType (and qv_oldPsw for a
// reset), push.
class QV_ZPPayPassword_QVVC : public TGBaseViewController, public AppAlertDelegate, public ZPSelectorTarget {
public:
    // type: the step.
    static constexpr int64_t kSetNew = 0;
    static constexpr int64_t kRepeat = 1;
    static constexpr int64_t kChange = 2;
    // enterType: where the flow returns (the screen class of each is
    // returnClassName()).
    static constexpr int64_t kEnterWallet = 0;
    static constexpr int64_t kEnterWithdrawal = 1;
    static constexpr int64_t kEnterRedPacket = 2;
    static constexpr int64_t kEnterTransfer = 3;
    static constexpr int64_t kEnterAmountInput = 4;
    static constexpr int64_t kEnterWebPage = 5;
    static constexpr int64_t kEnterSecuritySettings = 6;
    static constexpr int64_t kEnterSecuritySettingsForgot = 7;
    // The modify type of a reset by the login password.
    static constexpr const char* kForgetModifyType = "1";

    static constexpr double kCardHeight = 208;
    static constexpr double kRepeatCardHeight = 292;
    static constexpr double kPromptHeight = 75;
    static constexpr double kFieldGap = 45;
    static constexpr double kFieldInset = 20;
    static constexpr double kFieldHeight = 45;
    static constexpr double kButtonGap = 20;
    static constexpr double kButtonHeight = 44;

    static constexpr const char* kSetTitleKey = "ZP_SetPayPsw";
    static constexpr const char* kChangeTitleKey = "ZP_UpdatePassWord";
    static constexpr const char* kNewPromptKey = "ZP_SetPayPswNo.1";
    static constexpr const char* kRepeatPromptKey = "ZP_SetPayPswNo.2";
    static constexpr const char* kVerifyPromptKey = "ZP_EnterToVerify";
    static constexpr const char* kFinishKey = "ZP_Finish";
    static constexpr const char* kShortKey = "ZP_PswError";
    static constexpr const char* kMismatchKey = "ZP_NotMatch";
    static constexpr const char* kSuccessKey = "ZP_SetUpSuccess";
    static constexpr const char* kCancelQuestionKey = "ZP_CancelPayPsw";

    QV_ZPPayPassword_QVVC();
    ~QV_ZPPayPassword_QVVC() override;

    int64_t type = kSetNew;
    int64_t enterType = kEnterWallet;
    // Mode 1: the digits entered in mode 0.
    std::string qv_lastPsw;
    // What authorises the new password: the verified old pay password (a
    // change), the login password (a reset) or nothing (a first setting).
    std::string qv_oldPsw;

    // ---- views (built when the view loads)
    std::shared_ptr<platform::View> qv_cView;
    std::shared_ptr<platform::Label> detailLab;
    std::shared_ptr<platform::Label> titleLab;
    std::shared_ptr<QV_ZPTextField> textField;
    std::shared_ptr<platform::View> boxView;
    std::vector<std::shared_ptr<platform::View>> dotArray;
    std::shared_ptr<platform::Button> nextBtn;

    // The screen class the flow of an enter type returns to; nullptr for
    // an enter type that names none.
    static const char* returnClassName(int64_t enterType);

    void QV_setupViews();
    void initPwdTextField();
    void setupTitle();

    // ---- the field
    bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                         const std::string& replacement);
    void textFieldDidChange();

    // The finish button (mode 1).
    void didNextButton();
    // The back button: mode 2 returns at once, modes 0 and 1 ask first.
    void didDissVC();
    // The back question's answer: confirm (1) returns the flow.
    void alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) override;

    // Pushes a mode-0 step: after a verified old password (`withOld`: it
    // becomes qv_oldPsw) or as a fresh entry (qv_oldPsw carried).
    void QV_goToSetupTypeVCWithOld(bool withOld);
    // Ends the flow: pops to the screen of enterType's class, else to the
    // screen below the flow's first step.
    void QV_goBackToVC();

    // Also empties the digits, qv_lastPsw and qv_oldPsw.
    void actionQuit() override;

protected:
    void viewDidLoad() override;
    // The dark status bar.
    void viewDidAppear(bool animated) override;

private:
    // The next step of this flow, pushed.
    void pushStep(int64_t stepType, std::string lastPsw, std::string oldPsw);
    void clearField();
    void setNextEnabled(bool enabled);
    void sendCheck();
    void sendUpdate(const std::string& digits);
    void updateSucceeded(const nlohmann::json& data);

    // Shared by the steps of one flow.
    std::shared_ptr<const int> flow_;
};

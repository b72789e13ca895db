#pragma once

#include "QV_ForgetPwdFormVC.h"

#include <cstdint>

// The password screen the sign-in screen opens for a phone-number login
// (forgetPwdMethod): reset mode, the kind of the sign-in screen's login.
// Everything is QV_ForgetPwdFormVC's; this is its variant. Set isModify and
// forgetType (0 phone number, 1 account name, any other value a number
// without the calling-code button), init(), push.
class NoVek_forgetPwd_NoVekVC : public QV_ForgetPwdFormVC {
public:
    static constexpr QV_ForgetPwdVariant kVariant{
        .kindSource = QV_ForgetPwdVariant::KindSource::EntryProperty,
        .phoneWidthInset = 32,
        .imgCodeWidthInset = 108,
        .codeWidthInset = 32,
        .codeKeyboard = platform::KeyboardType::NumberPad,
        .changePrefill = QV_ForgetPwdVariant::ChangePrefill::SavedLoginNameOrLocalNumber,
        .phoneAlwaysDisabledInChange = true,
        .resetSendsRegisterType = true,
        .wrongCodeKey = "inputPhoneVC_MsgCodeNotOK",
        .phoneCheckKey = "NoVek_inputPhone_NoVekVC_InputTurePhone",
        .sendsProfileChangedNotice = false,
        .smsFailureShowsServerMessage = false,
        .resetFailureShowsServerMessage = false,
    };

    // Change mode (true) or reset mode.
    bool isModify = false;
    int64_t forgetType = 0;

    NoVek_forgetPwd_NoVekVC() : QV_ForgetPwdFormVC(kVariant) {}

    // The submit button's action.
    void changePassword() { submit(); }

    bool modifyMode() const override { return isModify; }
    int64_t entryKind() const override { return forgetType; }
};

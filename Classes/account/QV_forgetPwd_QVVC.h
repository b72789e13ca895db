#pragma once

#include "QV_ForgetPwdFormVC.h"

// The password screen of the settings (its forgot-password row): change
// mode, by the kind of the server configuration ("regeditPhoneOrName").
// Everything is QV_ForgetPwdFormVC's; this is its variant: a successful
// change also tells my other online devices (type 2000) before the
// sign-out. Set qv_isModify, init(), push.
class QV_forgetPwd_QVVC : public QV_ForgetPwdFormVC {
public:
    static constexpr QV_ForgetPwdVariant kVariant{
        .kindSource = QV_ForgetPwdVariant::KindSource::ServerConfiguration,
        .phoneWidthInset = 28,
        .imgCodeWidthInset = 104,
        .codeWidthInset = 0,
        .codeKeyboard = platform::KeyboardType::Default,
        .changePrefill = QV_ForgetPwdVariant::ChangePrefill::AccountOrTelephone,
        .phoneAlwaysDisabledInChange = false,
        .resetSendsRegisterType = false,
        .wrongCodeKey = "Quvo_inputPhone_QuvoVC_MsgCodeNotOK",
        .phoneCheckKey = "Quvo_inputPhone_QuvoVC_InputTurePhone",
        .sendsProfileChangedNotice = true,
        .smsFailureShowsServerMessage = true,
        .resetFailureShowsServerMessage = true,
    };

    // Change mode (true) or reset mode.
    bool qv_isModify = false;

    QV_forgetPwd_QVVC() : QV_ForgetPwdFormVC(kVariant) {}

    // The submit button's action.
    void onClick() { submit(); }

    bool modifyMode() const override { return qv_isModify; }
};

#pragma once

#include "QV_InputPhoneStepVC.h"

// The phone-input step of registration as the product's own screens open
// it. Everything is QV_InputPhoneStepVC's; only its texts differ from
// NoVek_inputPhone_NoVekVC's.
class QV_inputPhone_QVVC : public QV_InputPhoneStepVC {
public:
    static constexpr QV_InputPhoneVariant kVariant{"Quvo_inputPhone_QuvoVC_NoMegCode",
                                                   "Quvo_inputPhone_QuvoVC_MsgCodeNotOK", false};
    QV_inputPhone_QVVC() : QV_InputPhoneStepVC(kVariant) {}
};

// The same step with the other product's texts, "ZP_NotAgreeProtocol" as
// the progress hud's text tip, and its have-an-account action.
class NoVek_inputPhone_NoVekVC : public QV_InputPhoneStepVC {
public:
    static constexpr QV_InputPhoneVariant kVariant{"NoVek_inputPhone_NoVekVC_NoMegCode", "inputPhoneVC_MsgCodeNotOK",
                                                   true};
    NoVek_inputPhone_NoVekVC() : QV_InputPhoneStepVC(kVariant) {}

    // Closes the screen (back to the login screen below it).
    void goToNoVek_login_NoVekVC() { actionQuit(); }
    void goToLoginViewController() override { goToNoVek_login_NoVekVC(); }
};

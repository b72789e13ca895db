// The bound-phone screen: the form, the captcha, the code request with its
// countdown and the bind.

#include "QV_ChangeTheBoundPhoneNumber_QVViewController.h"

#include "Button.h"
#include "TextField.h"

QV_ChangeTheBoundPhoneNumber_QVViewController::QV_ChangeTheBoundPhoneNumber_QVViewController() = default;
QV_ChangeTheBoundPhoneNumber_QVViewController::~QV_ChangeTheBoundPhoneNumber_QVViewController() = default;

bool QV_ChangeTheBoundPhoneNumber_QVViewController::isSetMode() const { return topTitle == kSetModeTitle; }

void QV_ChangeTheBoundPhoneNumber_QVViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    qv_isGotoBack = true;
    qv_heightFooter = 0;
    qv_heightHeader = standardHeaderHeight();
    setTitle(topTitle);
    createHeadAndFoot();
}

void QV_ChangeTheBoundPhoneNumber_QVViewController::areaCodeBtnClick() {}
void QV_ChangeTheBoundPhoneNumber_QVViewController::didSelectTelArea(const std::string&) {}
void QV_ChangeTheBoundPhoneNumber_QVViewController::refreshGraphicAction() {}
void QV_ChangeTheBoundPhoneNumber_QVViewController::getImgCodeImg() {}
void QV_ChangeTheBoundPhoneNumber_QVViewController::sendSMS() {}
void QV_ChangeTheBoundPhoneNumber_QVViewController::onSend() {}
void QV_ChangeTheBoundPhoneNumber_QVViewController::bindTelephoneMethod() {}
void QV_ChangeTheBoundPhoneNumber_QVViewController::showTime() {}
std::string QV_ChangeTheBoundPhoneNumber_QVViewController::areaCodeDigits() const { return "86"; }
void QV_ChangeTheBoundPhoneNumber_QVViewController::actionQuit() { TGBaseViewController::actionQuit(); }

void QV_ChangeTheBoundPhoneNumber_QVViewController::QV_didServerConnect_QVStart(const std::shared_ptr<QV_ZPConnection>&) {}
void QV_ChangeTheBoundPhoneNumber_QVViewController::QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>&,
                                                                                const nlohmann::json&,
                                                                                const nlohmann::json&) {}
int QV_ChangeTheBoundPhoneNumber_QVViewController::QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>&,
                                                                               const nlohmann::json&) {
    return 1;
}
int QV_ChangeTheBoundPhoneNumber_QVViewController::QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>&,
                                                                               const ZPConnectionError&) {
    return 1;
}

#include "QV_RegisterViewController.h"

QV_RegisterViewController::QV_RegisterViewController() = default;
QV_RegisterViewController::~QV_RegisterViewController() = default;
std::weak_ptr<ZPServerResult> QV_RegisterViewController::asResult() { return std::static_pointer_cast<QV_RegisterViewController>(shared_from_this()); }
void QV_RegisterViewController::init() {}
void QV_RegisterViewController::getImgCodeImg() {}
void QV_RegisterViewController::refreshGraphicAction() {}
void QV_RegisterViewController::sendSMS() {}
void QV_RegisterViewController::onSend() {}
void QV_RegisterViewController::showTime() {}
void QV_RegisterViewController::registerMethod() {}
bool QV_RegisterViewController::isShouldRegist(const std::string& text) { return !text.empty(); }
void QV_RegisterViewController::verifySMSByLocal() {}
void QV_RegisterViewController::pushToBasicInfoViewController() {}
void QV_RegisterViewController::setUserInfo() {}
void QV_RegisterViewController::areaCodeBtnClick() {}
void QV_RegisterViewController::didSelectTelArea(const std::string&) {}
void QV_RegisterViewController::agrementMethod() {}
std::string QV_RegisterViewController::protocolUrl() const { return {}; }
void QV_RegisterViewController::goLoginMethod() {}
void QV_RegisterViewController::goBackMethod() { actionQuit(); }
void QV_RegisterViewController::segmentChanged(int) {}
void QV_RegisterViewController::relayoutForKind() {}
std::string QV_RegisterViewController::areaDigits() const { return "86"; }
void QV_RegisterViewController::actionQuit() { TGBaseViewController::actionQuit(); }
void QV_RegisterViewController::phoneFieldEnded() {}
void QV_RegisterViewController::handOver(bool) {}
void QV_RegisterViewController::QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>&, const nlohmann::json&,
                                                            const nlohmann::json&) {}
int QV_RegisterViewController::QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>&, const nlohmann::json&) {
    return 1;
}
int QV_RegisterViewController::QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>&, const ZPConnectionError&) {
    return 1;
}

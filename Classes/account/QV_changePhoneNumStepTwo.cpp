// The second step of a phone change: its layout.

#include "QV_changePhoneNumStepTwo.h"

#include "Button.h"
#include "TextField.h"

QV_changePhoneNumStepTwo::QV_changePhoneNumStepTwo(std::string title) : naviTitle(std::move(title)) {
    qv_isGotoBack = true;
    setTitle(naviTitle);
}
QV_changePhoneNumStepTwo::~QV_changePhoneNumStepTwo() = default;

void QV_changePhoneNumStepTwo::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    createHeadAndFoot();
}

void QV_changePhoneNumStepTwo::areaCodeBtnClick() {}
void QV_changePhoneNumStepTwo::didSelectTelArea(const std::string&) {}
std::optional<std::string> QV_changePhoneNumStepTwo::getImageCode() { return std::nullopt; }
void QV_changePhoneNumStepTwo::getPhoneCode() {}
void QV_changePhoneNumStepTwo::nextBtnClick() {}

void QV_changePhoneNumStepTwo::QV_didServerConnect_QVStart(const std::shared_ptr<QV_ZPConnection>&) {}
void QV_changePhoneNumStepTwo::QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>&,
                                                           const nlohmann::json&, const nlohmann::json&) {}
int QV_changePhoneNumStepTwo::QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>&,
                                                          const nlohmann::json&) {
    return 1;
}
int QV_changePhoneNumStepTwo::QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>&,
                                                          const ZPConnectionError&) {
    return 1;
}

#include "QV_PSRegisterBaseVC.h"
#include "QV_ZPUserObject.h"

QV_PSRegisterBaseVC::QV_PSRegisterBaseVC() = default;
QV_PSRegisterBaseVC::~QV_PSRegisterBaseVC() = default;
std::weak_ptr<ZPServerResult> QV_PSRegisterBaseVC::asResult() { return std::static_pointer_cast<QV_PSRegisterBaseVC>(shared_from_this()); }
void QV_ResumeBaseData::QV_getDataFromDict(const nlohmann::json&) {}
nlohmann::json QV_ResumeBaseData::setDataToDict() const { return nlohmann::json::object(); }
void QV_ResumeBaseData::copyFromUser(const QV_ZPUserObject&) {}
void QV_PSRegisterBaseVC::init() {}
void QV_PSRegisterBaseVC::pickImage() {}
void QV_PSRegisterBaseVC::setUpPasswordSecurity() {}
void QV_PSRegisterBaseVC::segmentClicked(int) {}
bool QV_PSRegisterBaseVC::shouldConfirm() const { return false; }
bool QV_PSRegisterBaseVC::getInputValue() { return false; }
void QV_PSRegisterBaseVC::confirmButtonAction() {}
void QV_PSRegisterBaseVC::postRegistSuccessNotification() {}
void QV_PSRegisterBaseVC::onUpdate() {}
void QV_PSRegisterBaseVC::cameraVC(const platform::ImageRef&) {}
void QV_PSRegisterBaseVC::setNickname(const std::string&) {}
bool QV_PSRegisterBaseVC::isQuestionSectionShown() const { return false; }
void QV_PSRegisterBaseVC::uploadAvatar(const std::string&, bool) {}
void QV_PSRegisterBaseVC::endRegistration() {}
void QV_PSRegisterBaseVC::QV_didServerConnect_QVStart(const std::shared_ptr<QV_ZPConnection>&) {}
void QV_PSRegisterBaseVC::QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>&, const nlohmann::json&,
                                                      const nlohmann::json&) {}
int QV_PSRegisterBaseVC::QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>&, const nlohmann::json&) {
    return 1;
}
int QV_PSRegisterBaseVC::QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>&, const ZPConnectionError&) {
    return 1;
}

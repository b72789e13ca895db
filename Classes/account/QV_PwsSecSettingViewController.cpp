#include "QV_PwsSecSettingViewController.h"

QV_PwsSecSettingViewController::QV_PwsSecSettingViewController() = default;
QV_PwsSecSettingViewController::~QV_PwsSecSettingViewController() = default;
std::weak_ptr<ZPServerResult> QV_PwsSecSettingViewController::asResult() { return std::static_pointer_cast<QV_PwsSecSettingViewController>(shared_from_this()); }
void QV_PwsSecSettingViewController::init() {}
std::array<nlohmann::json, 3> QV_PwsSecSettingViewController::questionArrayForDropView(const nlohmann::json&) {
    return {nlohmann::json::array(), nlohmann::json::array(), nlohmann::json::array()};
}
void QV_PwsSecSettingViewController::configDropViewData(const nlohmann::json&) {}
void QV_PwsSecSettingViewController::selectIndex(int, DMDropDownMenu&) {}
void QV_PwsSecSettingViewController::setQuestions() {}
void QV_PwsSecSettingViewController::setUpDropMenuSelectedWithIndex(int) {}
void QV_PwsSecSettingViewController::doneBtnClick() {}
void QV_PwsSecSettingViewController::getCurrentUserInfo() {}
void QV_PwsSecSettingViewController::hideKeyboard() {}
void QV_PwsSecSettingViewController::QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>&,
                                                                 const nlohmann::json&, const nlohmann::json&) {}
int QV_PwsSecSettingViewController::QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>&,
                                                                const nlohmann::json&) {
    return 1;
}
int QV_PwsSecSettingViewController::QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>&,
                                                                const ZPConnectionError&) {
    return 1;
}

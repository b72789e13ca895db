// The account-binding screen: the phone row, the WeChat and QQ switches and
// their requests.

#include "QV_ZPAccountBinding_QVVC.h"

#include "Label.h"
#include "QV_ZPImageView.h"
#include "QV_ZPUserObject.h"
#include "Switch.h"
#include "ZP_QQ_manager.h"

QV_ZPAccountBinding_QVVC::QV_ZPAccountBinding_QVVC() = default;
QV_ZPAccountBinding_QVVC::~QV_ZPAccountBinding_QVVC() = default;

void QV_ZPAccountBinding_QVVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    qv_isGotoBack = true;
    qv_heightFooter = 0;
    qv_heightHeader = standardHeaderHeight();
    createHeadAndFoot();
}

void QV_ZPAccountBinding_QVVC::changePhoneNum() {}
void QV_ZPAccountBinding_QVVC::bindAcount() {}
void QV_ZPAccountBinding_QVVC::bindQQ() {}
void QV_ZPAccountBinding_QVVC::clickswithBnt() {}
void QV_ZPAccountBinding_QVVC::qqLoginMethod() {}
void QV_ZPAccountBinding_QVVC::authRespNotification(const std::shared_ptr<platform::WeChatAuthResponse>&) {}
void QV_ZPAccountBinding_QVVC::qv_changeTheBoundPhoneNumberNotification() {}
void QV_ZPAccountBinding_QVVC::QV_getServerData() {}
void QV_ZPAccountBinding_QVVC::getCurrentUserInfo() {}
void QV_ZPAccountBinding_QVVC::alertView(const std::shared_ptr<AppAlert>&, long) {}
void QV_ZPAccountBinding_QVVC::actionQuit() { TGBaseViewController::actionQuit(); }

void QV_ZPAccountBinding_QVVC::QV_didServerConnect_QVStart(const std::shared_ptr<QV_ZPConnection>&) {}
void QV_ZPAccountBinding_QVVC::QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>&,
                                                           const nlohmann::json&, const nlohmann::json&) {}
int QV_ZPAccountBinding_QVVC::QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>&,
                                                          const nlohmann::json&) {
    return 1;
}
int QV_ZPAccountBinding_QVVC::QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>&,
                                                          const ZPConnectionError&) {
    return 1;
}

#include "QV_ZPDeviceLock_QVVC.h"

#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "Switch.h"

QV_ZPDeviceLock_QVVC::QV_ZPDeviceLock_QVVC() = default;
QV_ZPDeviceLock_QVVC::~QV_ZPDeviceLock_QVVC() = default;

void QV_ZPDeviceLock_QVVC::init() {
    qv_isGotoBack = true;
    qv_heightHeader = TGBaseViewController::standardHeaderHeight();
    qv_heightFooter = 0;
    setTitle(localized("ZP_EquipmentLock"));
    createHeadAndFoot();
}

void QV_ZPDeviceLock_QVVC::switchAction() {}

void QV_ZPDeviceLock_QVVC::setDeviceLockPassWord() {}

void QV_ZPDeviceLock_QVVC::hideKeyboard() { TGBaseViewController::endEditingInKeyWindow(); }

void QV_ZPDeviceLock_QVVC::numLockVCSetSuccess(QV_NumLock_QVViewController&) {}

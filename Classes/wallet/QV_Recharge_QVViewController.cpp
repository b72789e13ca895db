#include "QV_Recharge_QVViewController.h"

#include "QV_ZPConstant.h"

QV_Recharge_QVViewController::QV_Recharge_QVViewController() : TGBaseViewController(kScreenDefaults) {}
QV_Recharge_QVViewController::~QV_Recharge_QVViewController() = default;

void QV_Recharge_QVViewController::init() {
    if (qv_tableBody) return;
    setTitle(localized("ZP_Recharge"));
    createHeadAndFoot();
}

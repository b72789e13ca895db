#include "QV_ForgetPayPsw_QVVC.h"

#include "QV_ZPConstant.h"

QV_ForgetPayPsw_QVVC::QV_ForgetPayPsw_QVVC() = default;
QV_ForgetPayPsw_QVVC::~QV_ForgetPayPsw_QVVC() = default;

void QV_ForgetPayPsw_QVVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    qv_isGotoBack = true;
    setTitle(localized(kTitleKey));
    createHeadAndFoot();
}

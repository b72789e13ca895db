#include "QV_ForgetPayPsw_QVVC.h"

#include "QV_ZPConstant.h"

QV_ForgetPayPsw_QVVC::QV_ForgetPayPsw_QVVC() : TGBaseViewController(kScreenDefaults) {}
QV_ForgetPayPsw_QVVC::~QV_ForgetPayPsw_QVVC() = default;

void QV_ForgetPayPsw_QVVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    setTitle(localized(kTitleKey));
    createHeadAndFoot();
}

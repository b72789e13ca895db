#include "QV_Signature_QVViewController.h"

#include "QV_ZPConstant.h"

void QV_Signature_QVViewController::init() {
    setTitle(localized(kTitleKey));
    qv_isGotoBack = true;
    qv_heightFooter = 0;
    createHeadAndFoot();
}

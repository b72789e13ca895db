#include "QV_ZPGroup_QVViewController.h"

#include "QV_ZPConstant.h"

void QV_ZPGroup_QVViewController::init() {
    setTitle(localized("ZPShell_MyGroups"));
    qv_isGotoBack = true;
    qv_heightFooter = 0;
    createHeadAndFoot();
}

#include "QV_ZPGroup_QVViewController.h"

#include "QV_ZPConstant.h"

void QV_ZPGroup_QVViewController::init() {
    setTitle(localized("ZPShell_MyGroups"));
    createHeadAndFoot();
}

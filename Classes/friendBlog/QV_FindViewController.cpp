#include "QV_FindViewController.h"

#include "QV_ZPConstant.h"

void QV_FindViewController::init() {
    setTitle(localized("Quvo_ZPMain_QuvoViewController_Find"));
    qv_heightFooter = 0;
    createHeadAndFoot();
}

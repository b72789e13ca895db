#include "QV_ZPFile_QVViewController.h"

#include "QV_ZPConstant.h"

QV_ZPFile_QVViewController::QV_ZPFile_QVViewController() : TGBaseViewController(kScreenDefaults) {}

void QV_ZPFile_QVViewController::init() {
    setTitle(localized("Quvo_ZPRoomMember_QuvoVC_ShareFile"));
    createHeadAndFoot();
}

#include "QV_ForgetPwdForUserViewController.h"

#include "NoVek_forgetPwd_NoVekVC.h"
#include "QV_ZPConstant.h"
#include "ScrollView.h"

void QV_ForgetPwdForUserViewController::init() {
    setTitle(localized("ZP_ForgetPassWord"));
    qv_isGotoBack = true;
    qv_heightFooter = 0;
    createHeadAndFoot();
    noticeLabel = NoVek_forgetPwd_NoVekVC::addUnavailableNotice(*qv_tableBody);
}

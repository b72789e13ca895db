/*
 * Shows the password screen as a title, a back button and one centred notice, with no form fields
 * built here.
 */
#include "NoVek_forgetPwd_NoVekVC.h"

#include "Label.h"
#include "QV_ZPConstant.h"
#include "ScrollView.h"

std::shared_ptr<platform::Label> NoVek_forgetPwd_NoVekVC::addUnavailableNotice(platform::View& body) {
    auto label = std::make_shared<platform::Label>(platform::Rect(20, 30, body.bounds().width() - 40, 60));
    label->setNumberOfLines(0);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setText(localized("ZPLogin_ResetUnavailable"));
    body.addSubview(label);
    return label;
}

void NoVek_forgetPwd_NoVekVC::init() {
    // The title is chosen here, so isModify must be set before init().
    setTitle(localized(isModify ? "ZPLogin_ChangePassword" : "ZP_ForgetPassWord"));
    qv_isGotoBack = true;
    qv_heightFooter = 0;
    createHeadAndFoot();
    // Comes after createHeadAndFoot() because it writes into qv_tableBody.
    noticeLabel = addUnavailableNotice(*qv_tableBody);
}

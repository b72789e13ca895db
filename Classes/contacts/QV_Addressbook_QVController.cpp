#include "QV_Addressbook_QVController.h"

#include "Label.h"
#include "QV_ZPConstant.h"
#include "ScrollView.h"
#include "View.h"

QV_Addressbook_QVController::QV_Addressbook_QVController() = default;

QV_Addressbook_QVController::~QV_Addressbook_QVController() = default;

void QV_Addressbook_QVController::init() {
    setTitle(localized("ZP_MailList"));
    qv_heightFooter = 0;
    createHeadAndFoot();
    const double width = qv_tableBody->bounds().width();
    auto row = std::make_shared<platform::Label>(platform::Rect(0, 0, width, 56));
    row->setText("   " + localized("ZPShell_NewFriends"));
    row->setBackgroundColor(platform::Color::whiteColor());
    qv_tableBody->addSubview(row);
    newFriendDot = std::make_shared<platform::View>(platform::Rect(width - 30, 24, 8, 8));
    newFriendDot->setBackgroundColor(platform::Color::fromRgb(0xEF3C34));
    newFriendDot->setCornerRadius(4);
    newFriendDot->setHidden(true);
    row->addSubview(newFriendDot);
}

void QV_Addressbook_QVController::showNewMsgCount(int64_t count) {
    if (newFriendDot) newFriendDot->setHidden(count <= 0);
}

void QV_ZPNewFriend_QVViewController::init() {
    setTitle(localized("ZPShell_NewFriends"));
    qv_isGotoBack = true;
    qv_heightFooter = 0;
    createHeadAndFoot();
}

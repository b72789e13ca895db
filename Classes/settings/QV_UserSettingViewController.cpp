#include "QV_UserSettingViewController.h"

#include "QV_ZPConstant.h"
#include "QV_ZPSetNoteAndLabel_QVVC.h"
#include "QV_ZPUserObject.h"
#include "ZPFriendRemarkSave.h"
#include "ZPNavigation.h"

void QV_UserSettingViewController::init() {
    createHeadAndFoot();
}

void QV_UserSettingViewController::createMarkAndSignle() {
    if (!user) return;
    auto self = std::static_pointer_cast<QV_UserSettingViewController>(shared_from_this());
    std::weak_ptr<QV_UserSettingViewController> weak = self;
    QV_ZPSetNoteAndLabel_QVVC::open(user, self, [weak](const std::shared_ptr<QV_ZPUserObject>& edited) {
        if (auto settings = weak.lock()) settings->QV_refreshLabel(edited);
    });
}

void QV_UserSettingViewController::QV_refreshLabel(const std::shared_ptr<QV_ZPUserObject>& edited) {
    if (!edited || !user) return;
    user->remarkName = edited->remarkName;
    user->describe = edited->describe;
    if (!remarkSave) remarkSave = ZPFriendRemarkSave::make();
    remarkSave->send(*user);
}

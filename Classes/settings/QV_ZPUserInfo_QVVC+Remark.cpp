// The profile page's remark-and-labels entry and its hand-back.

#include "QV_ZPUserInfo_QVVC.h"

#include "Button.h"
#include "QV_ZPConstant.h"
#include "QV_ZPSetNoteAndLabel_QVVC.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "UIFactory.h"
#include "ZPFriendRelation.h"
#include "ZPFriendRemarkSave.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"

void QV_ZPUserInfo_QVVC::addRemarkEntry() {
    const std::string id = shownUserId();
    auto stored = id.empty() ? nullptr : QV_ZPUserObject::sharedUserInstance()->getUserById(id);
    if (!stored || ZPInteger(stored->status) != zpfriend::kFriend || qv_isJustShow) return;
    const double width = platform::Screen::width();
    remarkButton = std::make_shared<platform::Button>(platform::Rect(10, 144, width - 20, 50));
    UIFactory::sharedUIFactory().setViewCardStyle(*remarkButton);
    remarkButton->setBackgroundColor(platform::Color::whiteColor());
    remarkButton->setTitle(localized("ZP_SetNotesAndLabels"));
    remarkButton->setTitleColor(platform::Color::fromRgb(0x3A404C));
    std::weak_ptr<QV_ZPUserInfo_QVVC> weak = std::static_pointer_cast<QV_ZPUserInfo_QVVC>(shared_from_this());
    remarkButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto page = weak.lock()) page->onRemark();
    });
    qv_tableBody->addSubview(remarkButton);
}

void QV_ZPUserInfo_QVVC::onRemark() {
    if (!qv_user) qv_user = QV_ZPUserObject::sharedUserInstance()->getUserById(shownUserId());
    if (!qv_user) return;
    auto self = std::static_pointer_cast<QV_ZPUserInfo_QVVC>(shared_from_this());
    std::weak_ptr<QV_ZPUserInfo_QVVC> weak = self;
    QV_ZPSetNoteAndLabel_QVVC::open(qv_user, self, [weak](const std::shared_ptr<QV_ZPUserObject>& edited) {
        if (auto page = weak.lock()) page->QV_refreshLabel(edited);
    });
}

void QV_ZPUserInfo_QVVC::QV_refreshLabel(const std::shared_ptr<QV_ZPUserObject>& edited) {
    if (!edited) return;
    if (!qv_user) qv_user = edited;
    qv_user->remarkName = edited->remarkName;
    qv_user->describe = edited->describe;
    showUser();
    if (!remarkSave) remarkSave = ZPFriendRemarkSave::make();
    remarkSave->send(*qv_user);
}

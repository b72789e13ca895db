#include "QV_Addressbook_QVController.h"

#include "AppDelegate.h"
#include "Button.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "ScrollView.h"
#include "View.h"
#include "ZPNavigation.h"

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
    // The friend sync and accepted requests announce a changed list.
    qv_addObserver(QV_ZPUserObject::kNewFriendNotification, [this](const platform::Notification&) { reloadFriends(); });
    reloadFriends();
}

void QV_Addressbook_QVController::viewWillAppear(bool animated) {
    TGBaseViewController::viewWillAppear(animated);
    reloadFriends();
}

void QV_Addressbook_QVController::reloadFriends() {
    if (!qv_tableBody) return;
    for (auto& button : friendRows) button->removeFromSuperview();
    friendRows.clear();
    const double width = qv_tableBody->bounds().width();
    double y = kRowHeight + 10;
    const auto friends = QV_ZPUserObject::sharedUserInstance()->QV_fetchFriendsFromLocalWhereLike("");
    for (const auto& person : friends.value_or(QV_ZPUserObject::UserList::value_type{})) {
        // The new-friends entry is the row above; the payment notices are no chat.
        if (!person || person->userId.empty() || person->userId == "10001" || person->userId == "1100") continue;
        auto button = std::make_shared<platform::Button>(platform::Rect(0, y, width, kRowHeight - 1));
        button->setBackgroundColor(platform::Color::whiteColor());
        button->setContentHorizontalAlignment(platform::ControlContentHorizontalAlignment::Left);
        button->setContentEdgeInsets(platform::EdgeInsets{0, 15, 0, 15});
        button->setTitleColor(platform::Color::blackColor());
        button->setTitle(person->remarkName && !person->remarkName->empty() ? *person->remarkName
                                                                             : person->userNickname);
        button->addTarget(platform::ControlEvent::TouchUpInside, [person](platform::Control&) {
            auto chat = std::make_shared<QV_ZPChat_QVViewController>();
            chat->title = person->remarkName && !person->remarkName->empty() ? *person->remarkName
                                                                             : person->userNickname;
            chat->setChatPerson(person);
            chat->init();
            if (auto& navigation = AppDelegate::shared().navigation) navigation->pushViewController(chat, true);
        });
        qv_tableBody->addSubview(button);
        friendRows.push_back(button);
        y += kRowHeight;
    }
    qv_tableBody->setContentSize(platform::Size(width, y));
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

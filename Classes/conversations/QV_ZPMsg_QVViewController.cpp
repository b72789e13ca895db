#include "QV_ZPMsg_QVViewController.h"

#include "AppDelegate.h"
#include "Application.h"
#include "AppDelegateHooks.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "QV_AuthViewController.h"
#include "QV_RoomData.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPUserObject.h"
#include "QV_ZP_QV2Cell.h"
#include "TimeUtil.h"
#include "ZPConversationNotifications.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer.h"
#include "QV_ZPRoomPool.h"
#include "ZPXMPP.h"

QV_ZPMsg_QVViewController::QV_ZPMsg_QVViewController() = default;

QV_ZPMsg_QVViewController::~QV_ZPMsg_QVViewController() = default;

void QV_ZPMsg_QVViewController::init() {
    setTitle(localized("Quvo_ZPMain_QuvoViewController_Message"));
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    isFrom = 3;
    QV_createHeadAndFoot();
    setQv_isShowHeaderPull(false);
    setQv_isShowFooterPull(false);
    tableView->setBackgroundColor(platform::Color::clearColor());
    topPromptView = std::make_shared<platform::Label>(
        platform::Rect(0, qv_heightHeader, view()->bounds().width(), 36));
    topPromptView->setText(localized("ZP_NetWorkError"));
    topPromptView->setFont(platform::Font::systemFont(13));
    topPromptView->setTextAlignment(platform::TextAlignment::Center);
    topPromptView->setBackgroundColor(platform::Color::fromRgb(0xFFE4E1));
    topPromptView->setTextColor(platform::Color::fromRgb(0xEF3C34));
    topPromptView->setHidden(!showTopPrompt_);
    view()->addSubview(topPromptView);
    observeConnection();
    observeRows();
    isTwoWithdrawal = 0;
    QV_getServerData();
    // The app delegate's network handler starts with the list.
    AppDelegate::shared().networkStatusChange();
}

void QV_ZPMsg_QVViewController::viewWillAppear(bool animated) {
    QV_ZPTableViewController::viewWillAppear(animated);
    getTotalNewMsgCount();
}

void QV_ZPMsg_QVViewController::viewDidAppear(bool animated) {
    TGBaseViewController::viewDidAppear(animated);
    AppDelegate& app = AppDelegate::shared();
    if (!app.hasPendingAuthRequest() || !app.navigation) return;
    auto consent = std::make_shared<QV_AuthViewController>();
    consent->init();
    app.navigation->pushViewController(consent, true);
}

void QV_ZPMsg_QVViewController::observeConnection() {
    qv_addObserver(ZPXMPP::kLoginStateNotification, [](const platform::Notification&) {
        if (ZPXMPP::sharedInstance().isLogined == 1)
            platform::NotificationCenter::defaultCenter().post(zpconversations::kSyncRoomsNotification);
    });
    qv_addObserver(zpconversations::kSyncRoomsCompleteNotification,
                   [this](const platform::Notification&) {
                       ++roomSyncsCompleted;
                       ZPXMPP::sharedInstance().roomPool().createAll();
                   });
}

void QV_ZPMsg_QVViewController::setQv_isShowTopPromptV(bool show) {
    showTopPrompt_ = show;
    if (topPromptView) topPromptView->setHidden(!show);
}

void QV_ZPMsg_QVViewController::setQv_msgTotal(int64_t total) {
    msgTotal_ = total < 0 ? 0 : total;
    if (onMsgTotal) onMsgTotal(msgTotal_);
}

void QV_ZPMsg_QVViewController::QV_cancelBtnAction() {
    const bool hadText = !searchText.empty();
    searchText.clear();
    if (hadText) ++reloadCount;
}

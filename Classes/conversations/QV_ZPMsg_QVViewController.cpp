/*
 * Sets up the conversation list and brings its unread total and pending notices up to date as it
 * comes on screen. init() builds the frame, then the table's header, then starts the observers and
 * reads the rows last. Each appearance counts the unread messages again, sends a due password
 * notice and may push the consent screen.
 */
#include "QV_ZPMsg_QVViewController.h"

#include "AppDelegateState.h"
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
    // The heights are set before QV_createHeadAndFoot, and the lines after it need the tableView
    // it leaves.
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    isFrom = 3;
    QV_createHeadAndFoot();
    setQv_isShowHeaderPull(false);
    setQv_isShowFooterPull(false);
    tableView->setBackgroundColor(platform::Color::clearColor());
    QV_createTableHeadView();
    observeConnection();
    observeRows();
    isTwoWithdrawal = 0;
    QV_getServerData();
}

void QV_ZPMsg_QVViewController::viewWillAppear(bool animated) {
    QV_ZPTableViewController::viewWillAppear(animated);
    getTotalNewMsgCount();
}

void QV_ZPMsg_QVViewController::viewDidAppear(bool animated) {
    TGBaseViewController::viewDidAppear(animated);
    checkPasswordChangedNotice();
    // Without a navigator the request is left pending for a later appearance.
    if (!AppDelegateState::hasPendingAuthRequest() || !ZPNavigation::appNavigator()) return;
    auto consent = std::make_shared<QV_AuthViewController>();
    consent->init();
    ZPNavigation::push(consent);
}

void QV_ZPMsg_QVViewController::setQv_msgTotal(int64_t total) {
    // A total of -3 is kept and reported as 0; the callback also runs when the value stays the
    // same.
    msgTotal_ = total < 0 ? 0 : total;
    if (onMsgTotal) onMsgTotal(msgTotal_);
}

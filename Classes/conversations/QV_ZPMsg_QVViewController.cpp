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
    QV_createTableHeadView();
    observeConnection();
    qv_addObserver(QV_ZPMessageObject::kAllMsgNotification,
                   [this](const platform::Notification&) { QV_getServerData(); });
    QV_getServerData();
}

void QV_ZPMsg_QVViewController::viewWillAppear(bool animated) {
    QV_ZPTableViewController::viewWillAppear(animated);
    QV_getServerData();
}

void QV_ZPMsg_QVViewController::QV_getServerData() {
    qv_array.clear();
    if (auto rows = QV_ZPMessageObject().fetchRecentChat()) {
        for (auto& row : *rows)
            if (row && row->user && row->message) qv_array.push_back(row);
    }
    ++reloadCount;
    if (tableView) tableView->reloadData();
}

int QV_ZPMsg_QVViewController::numberOfRows(platform::TableView&, int section) {
    return section == 0 ? static_cast<int>(qv_array.size()) : 0;
}

double QV_ZPMsg_QVViewController::heightForRow(platform::TableView&, const platform::IndexPath&) {
    return kRowHeight;
}

namespace {

std::string msgListShownName(const QV_ZPUserObject& user) {
    return user.remarkName && !user.remarkName->empty() ? *user.remarkName : user.userNickname;
}

bool msgListIsGroupRow(const QV_ZPUserObject& user) {
    return ZPInteger(user.roomFlag) > 0 || (user.roomId && !user.roomId->empty());
}

} // namespace

std::shared_ptr<platform::TableViewCell> QV_ZPMsg_QVViewController::cellForRow(platform::TableView& table,
                                                                            const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_ZP_QV2Cell>(table.dequeueReusableCell("msg"));
    if (!cell) {
        cell = QV_ZP_QV2Cell::initWithStyle(platform::TableViewCellStyle::Default, "msg");
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
        tableView->QV_addToPool(cell);
    }
    const auto index = static_cast<size_t>(indexPath.row);
    if (indexPath.row < 0 || index >= qv_array.size()) return cell;
    const auto& row = qv_array[index];
    const QV_ZPUserObject& user = *row->user;
    cell->setTitle(msgListShownName(user));
    cell->setBage(std::to_string(ZPInteger(user.msgsNew)));
    cell->setIsNotPush(ZPInteger(user.offlineNoPushMsg) == 1);
    cell->setIsStick(user.topTime && *user.topTime != 0);
    const double sent = row->message->timeSend ? *row->message->timeSend : 0;
    cell->setForTimeLabel(sent > 0 ? TimeUtil::getTimeStrStyle1(static_cast<int64_t>(sent)) : std::string());
    cell->setSubtitle(row->message->getLastContent());
    cell->setIndex(indexPath.row);
    cell->QV_headImageViewImageWithUserId(user.userId, user.roomId);
    return cell;
}

void QV_ZPMsg_QVViewController::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    const auto index = static_cast<size_t>(indexPath.row);
    if (indexPath.row < 0 || index >= qv_array.size()) return;
    const std::shared_ptr<QV_ZPUserObject> user = qv_array[index]->user;
    auto chat = std::make_shared<QV_ZPChat_QVViewController>();
    chat->title = msgListShownName(*user);
    if (msgListIsGroupRow(*user)) {
        const int64_t status = ZPInteger(user->groupStatus);
        if (status != 0) {
            AppDelegateHooks::shared().showAlert(localized(status == 1   ? "ZPMsgList_RemovedFromGroup"
                                                           : status == 2 ? "ZPMsgList_GroupDissolved"
                                                                         : "ZPMsgList_GroupLocked"));
            return;
        }
        chat->roomJid = user->userId;
        chat->roomId = user->roomId;
        chat->groupStatus = user->groupStatus;
        chat->chatRoom = ZPXMPP::sharedInstance().roomPool().joinRoom(user->userId, user->userNickname, false);
        chat->room = std::make_shared<QV_RoomData>();
        chat->room->QV_getDataFromDict(user->toDictionary());
        chat->newMsgCount = static_cast<int32_t>(ZPInteger(user->msgsNew));
    }
    chat->lastMsg = qv_array[index]->message;
    chat->setChatPerson(user);
    chat->init();
    if (auto& navigation = AppDelegate::shared().navigation) navigation->pushViewController(chat, true);
    user->msgsNew = 0;
    user->QV_updateNewMsgNum();
    getTotalNewMsgCount();
}

void QV_ZPMsg_QVViewController::viewDidAppear(bool animated) {
    TGBaseViewController::viewDidAppear(animated);
    checkPasswordChangedNotice();
    AppDelegate& app = AppDelegate::shared();
    if (!app.hasPendingAuthRequest() || !app.navigation) return;
    auto consent = std::make_shared<QV_AuthViewController>();
    consent->init();
    app.navigation->pushViewController(consent, true);
}

void QV_ZPMsg_QVViewController::setQv_msgTotal(int64_t total) {
    msgTotal_ = total < 0 ? 0 : total;
    if (onMsgTotal) onMsgTotal(msgTotal_);
}

int64_t QV_ZPMsg_QVViewController::getTotalNewMsgCount() {
    int64_t total = 0;
    if (auto users = QV_ZPUserObject::sharedUserInstance()->QV_fetchAllUserFromLocal()) {
        for (const auto& user : *users)
            if (user && user->userId != "10001") total += ZPInteger(user->msgsNew);
    }
    setQv_msgTotal(total);
    platform::Application::shared().setApplicationIconBadgeNumber(static_cast<int>(msgTotal_));
    ZPServer::sharedServer().QV_userChangeMsgNum(msgTotal_, {});
    return msgTotal_;
}

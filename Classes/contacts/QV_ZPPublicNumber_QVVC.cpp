/*
 * Lists the public accounts held in the local store and lets the user open or unfollow them.
 * init() builds the table once and loads `array`, which the table callbacks read through rowAt();
 * a new-friend notification loads it again. A tap pushes either a chat or the payment notices. A
 * swipe goes through canEditRow() and commitEditingStyle() to unfollow(), which keeps the account
 * id in `pending_` until the answer comes. Only an agreeing answer removes the account, first from
 * `array`, then from the table and the store.
 */
#include "QV_ZPPublicNumber_QVVC.h"

#include "Log.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPTransferNotice_QVVC.h"
#include "QV_ZPUserObject.h"
#include "QV_ZP_QVCell.h"
#include "Screen.h"
#include "TimeUtil.h"
#include "ZPLabel.h"
#include "ZPNavigation.h"
#include "ZPServer+Friend.h"
#include "ZPStoreNotifications.h"
#include "ZPTableView.h"

#include <algorithm>

namespace {

constexpr int64_t kPaymentSenderId = 1100;
constexpr int64_t kSystemSenderId = 10000;

// Account ids are text; the number form is what the two fixed sender ids are compared with.
int64_t publicNumberIdValue(const std::string& userId) { return QV_ZPUserBaseObj::integerValueOfId(userId); }

} // namespace

QV_ZPPublicNumber_QVVC::QV_ZPPublicNumber_QVVC() : QV_ZPTableViewController(kScreenDefaults) {}

QV_ZPPublicNumber_QVVC::~QV_ZPPublicNumber_QVVC() = default;

void QV_ZPPublicNumber_QVVC::init() {
    // A second call would add the observer again, and each notification would then load the list
    // twice.
    if (initialised_) return;
    initialised_ = true;
    isFrom = -1; // no pull controls
    setQv_isShowHeaderPull(false);
    setQv_isShowFooterPull(false);
    array.clear();
    setTitle(localized("ZP_PublicNumber"));
    setEmptyText("ZPEmpty_PublicAccounts", "ZPEmpty_PublicAccountsHint");
    (void)view();
    QV_createHeadAndFoot();
    tableView->registerCellClass(kCellIdentifier, [] {
        return QV_ZP_QVCell::initWithStyle(platform::TableViewCellStyle::Default, kCellIdentifier);
    });
    // An account followed elsewhere (its profile page, the friend sync) is
    // read from the store again.
    qv_addObserver(zpstore::kNewFriendNotification, [this](const auto&) { QV_getServerData(); });
    QV_getServerData();
}

void QV_ZPPublicNumber_QVVC::QV_getServerData() {
    // No result from the store counts as an empty list, so the rows shown before are dropped
    // rather than kept.
    array = QV_ZPUserObject::sharedUserInstance()->QV_fetchSystemUser().value_or(std::vector<UserRef>{});
    if (tableView) tableView->reloadData();
}

// Null for an index outside `array`: with three rows, -1 and 3 both give null. Callers test the
// result before using it.
QV_ZPPublicNumber_QVVC::UserRef QV_ZPPublicNumber_QVVC::rowAt(int row) const {
    return row >= 0 && static_cast<size_t>(row) < array.size() ? array[static_cast<size_t>(row)] : nullptr;
}

// ---- the table --------------------------------------------------------------------------------

int QV_ZPPublicNumber_QVVC::numberOfRows(platform::TableView&, int) { return static_cast<int>(array.size()); }

std::shared_ptr<platform::TableViewCell> QV_ZPPublicNumber_QVVC::cellForRow(platform::TableView& table,
                                                                          const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_ZP_QVCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) {
        cell = QV_ZP_QVCell::initWithStyle(platform::TableViewCellStyle::Default, kCellIdentifier);
        tableView->QV_addToPool(cell);
    }
    auto user = rowAt(indexPath.row);
    if (!user) return cell;
    // The account's own name: remarks are not used here.
    cell->setTitle(user->userNickname);
    cell->setIndex(indexPath.row);
    // A reused cell may still carry the handlers of its earlier use, so both are cleared.
    cell->delegate.reset();
    cell->didTouch = {};
    if (cell->timeLabel) {
        // An account without a creation time gets an empty text, or a reused cell would go on
        // showing the time of another row.
        cell->timeLabel->setText(user->timeCreate ? TimeUtil::formatDate(*user->timeCreate, kTimeFormat) : "");
        // The label ends 25 short of the right edge: on a width of 320 it runs from 180 to 295.
        cell->timeLabel->setFrame(platform::Rect(platform::Screen::width() - 140, 9, 115, 20));
    }
    cell->userId = user->userId;
    cell->user = user;
    cell->dataObj = user;
    cell->setBackgroundColor(platform::Color::whiteColor());
    cell->setIsSmall(true);
    cell->QV_headImageViewImageWithUserId(user->userId, std::nullopt);
    return cell;
}

double QV_ZPPublicNumber_QVVC::heightForRow(platform::TableView&, const platform::IndexPath&) { return kRowHeight; }

void QV_ZPPublicNumber_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    table.deselectRow(indexPath, true);
    auto user = rowAt(indexPath.row);
    // Without the navigator nothing is made.
    if (!user || !ZPNavigation::appNavigator()) return;
    // A tap on the payment sender ends in the notice list and makes no chat.
    if (publicNumberIdValue(user->userId) == kPaymentSenderId) {
        auto notices = std::make_shared<QV_ZPTransferNotice_QVVC>();
        notices->init();
        ZPNavigation::push(notices);
        return;
    }
    auto chat = std::make_shared<QV_ZPChat_QVViewController>();
    chat->scrollLine = 0;
    chat->title = user->userNickname;
    chat->setChatPerson(user);
    chat->init();
    ZPNavigation::push(chat);
    chat->view()->setHidden(false);
}

// Also asked by commitEditingStyle(), so a delete that reaches it for a fixed sender or a missing
// row does nothing.
bool QV_ZPPublicNumber_QVVC::canEditRow(platform::TableView&, const platform::IndexPath& indexPath) {
    auto user = rowAt(indexPath.row);
    if (!user) return false;
    // Sign-in writes both fixed senders back: an unfollow would not last.
    const int64_t id = publicNumberIdValue(user->userId);
    return id != kSystemSenderId && id != kPaymentSenderId;
}

std::string QV_ZPPublicNumber_QVVC::titleForDeleteConfirmationButton(platform::TableView&, const platform::IndexPath&) {
    return localized("ZP_Delete");
}

void QV_ZPPublicNumber_QVVC::commitEditingStyle(platform::TableView& table, platform::TableViewCellEditingStyle style,
                                                const platform::IndexPath& indexPath) {
    if (style != platform::TableViewCellEditingStyle::Delete || !canEditRow(table, indexPath)) return;
    unfollow(rowAt(indexPath.row));
}

void QV_ZPPublicNumber_QVVC::unfollow(const UserRef& user) {
    // insert() reports false for an id already in the set, so a second swipe before the answer
    // sends no second request. The id goes in before the request is sent and comes out in
    // unfollowAnswered().
    if (!user || user->userId.empty() || !pending_.insert(user->userId).second) return;
    // Copied, because the answer handlers may run after the object behind `user` has gone.
    const std::string userId = user->userId;
    // Shared by onFail and onError: the wait ends and the id is freed, while the list and the
    // store stay untouched, so the user can swipe again.
    auto refused = [this, userId] {
        unfollowAnswered(userId);
        return 1;
    };
    auto answer = reply()
                      .onStart([this] {
                          wait = QV_ZPProgressIndicator::sharedInstance();
                          wait->start();
                      })
                      .onOk([this, userId] { unfollowAgreed(userId); })
                      .onFail(refused)
                      .onError(refused);
    ZPServer::sharedServer().friends().QV_delAttentionWithToUserId(userId, answer);
}

// ---- results ----------------------------------------------------------------------------------

void QV_ZPPublicNumber_QVVC::unfollowAnswered(const std::string& userId) {
    stopWaiting();
    pending_.erase(userId);
}

void QV_ZPPublicNumber_QVVC::unfollowAgreed(const std::string& userId) {
    // Frees the id before the row is looked up, so the pending mark goes even when the list no
    // longer holds the account.
    unfollowAnswered(userId);
    // The server agreed: the row leaves the list and the store.
    const auto at = std::find_if(array.begin(), array.end(),
                                 [&](const UserRef& user) { return user && user->userId == userId; });
    // The row is found by id and not by the index swiped, because a reload during the request may
    // have moved or removed it.
    if (at != array.end()) {
        // Taken before erase(), which invalidates `at`.
        const int row = static_cast<int>(at - array.begin());
        // The array shrinks before the table drops its row, so numberOfRows() already gives the
        // new count when the table asks.
        array.erase(at);
        if (tableView) tableView->QV_deleteRow(row, 0);
    }
    // Its messages stay, as for friends a sync removes.
    auto row = QV_ZPUserObject::sharedUserInstance()->getFriendWithUserId(userId);
    if (!row) return;
    // Sent while the stored row still exists; deleteRow() follows.
    row->notifyDelFriend();
    // A failed delete is only logged; the account has left the list by then.
    if (!row->deleteRow()) ZPLOG_WARN("public accounts: the row of {} stays in the store", userId);
}

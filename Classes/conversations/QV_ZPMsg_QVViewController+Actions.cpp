// The messages tab's row actions: the swipe actions (delete, mark read or
// unread, pin or unpin), the avatar tap and the badge drag-out.
#include "QV_ZPMsg_QVViewController.h"

#include "Application.h"
#include "NotificationCenter.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMsgActionScreens.h"
#include "QV_ZPRoomMember_QVVC.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPUserObject.h"
#include "QV_ZP_QV2Cell.h"
#include "Clock.h"
#include "ZPContactsNotifications.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+History.h"
#include "ZPReply.h"
#include "QV_ZPUserInfo_QVVC.h"

namespace {

// A missing time and a time of 0 both mean not pinned.
bool msgActionsIsPinned(const QV_ZPUserObject& user) { return user.topTime && *user.topTime != 0; }

// Either mark is enough, so a row with a room id but no room flag still counts as a group.
bool msgActionsIsGroupRow(const QV_ZPUserObject& user) {
    return ZPInteger(user.roomFlag) > 0 || (user.roomId && !user.roomId->empty());
}

} // namespace

bool QV_ZPMsg_QVViewController::canEditRow(platform::TableView&, const platform::IndexPath& indexPath) {
    // The row numbers of a search belong to searchArray, while the actions work on qv_array.
    if (isSearchMode()) return false;
    const auto index = static_cast<size_t>(indexPath.row);
    if (indexPath.row < 0 || index >= qv_array.size() || !qv_array[index]->user) return false;
    const int64_t id = ZPIntegerOfText(qv_array[index]->user->userId);
    return id != 10001 && id != 10002;
}

// canEditRow has already checked the index and the user, which is why the row is read directly
// below. Titles are fixed when the actions are built, but each handler gets the index at the tap
// and looks the row up again.
std::vector<platform::TableViewRowAction> QV_ZPMsg_QVViewController::editActionsForRow(
    platform::TableView& table, const platform::IndexPath& indexPath) {
    if (!canEditRow(table, indexPath)) return {};
    const QV_ZPUserObject& user = *qv_array[static_cast<size_t>(indexPath.row)]->user;
    platform::TableViewRowAction remove{localized("ZP_Delete"), platform::Color::rgba(1, 0.23, 0.19),
                                        [this](const platform::IndexPath& p) {
                                            deleteChatRow(static_cast<size_t>(p.row));
                                        }};
    // The title offers the opposite of the present state: no new messages offers marking unread, 3
    // new ones offer marking read.
    platform::TableViewRowAction read{
        localized(ZPInteger(user.msgsNew) <= 0 ? "ZP_MsgMarkedUnread" : "ZP_MsgMarkedRead"),
        platform::Color::fromRgb(0xFF9500),
        [this](const platform::IndexPath& p) { markChatRowReadOrUnread(static_cast<size_t>(p.row)); }};
    platform::TableViewRowAction pin{localized(msgActionsIsPinned(user) ? "ZP_CancelTop" : "ZP_Top"),
                                     platform::Color::fromRgb(0xC7C7CC),
                                     [this](const platform::IndexPath& p) {
                                         topOrUntopChatRow(static_cast<size_t>(p.row));
                                     }};
    return {remove, read, pin};
}

void QV_ZPMsg_QVViewController::deleteChatRow(size_t index) {
    if (isSearchMode() || index >= qv_array.size()) return;
    // This copy keeps the user alive after the row is erased from the array.
    const auto row = qv_array[index];
    if (!row->user) return;
    QV_ZPUserObject& user = *row->user;
    // Must be read before topTime is cleared, or topNum would keep counting the deleted row.
    const bool pinned = msgActionsIsPinned(user);
    user.topTime.reset();
    user.QV_updateTopTime();
    if (pinned && topNum > 0) --topNum;
    // The server request and the message deletion below still read userId, so it has to survive
    // this reset.
    user.reset();
    platform::post(zpcontacts::kFriendListReloadNotification);
    // The server's copy goes too; whatever it answers stays silent.
    ZPServer::sharedServer().history().QV_DeleteOneLastChatWithToUser(
        user.userId, zpreply(weak_from_this()).onFail([] { return 0; }).onError([] { return 0; }));
    // The conversation's table is msg_<id> whatever the preview carries.
    QV_ZPMessageObject all;
    // The object serves only to carry the two ids for deleteAll. Without a signed-in user the
    // second id is empty.
    all.fromUserId = user.userId;
    all.toUserId = ZPServer::sharedServer().myself ? ZPServer::sharedServer().myself->userId : std::string();
    all.deleteAll();
    // Erased by position, so nothing before this point may reorder the array.
    qv_array.erase(qv_array.begin() + static_cast<std::ptrdiff_t>(index));
    if (tableView) tableView->reloadData();
    getTotalNewMsgCount();
}

void QV_ZPMsg_QVViewController::markChatRowReadOrUnread(size_t index) {
    if (index >= qv_array.size() || !qv_array[index]->user) return;
    QV_ZPUserObject& user = *qv_array[index]->user;
    // The same test as in the action's title. The former count is not remembered: 5 new messages
    // marked read and then unread again become 1.
    const bool markUnread = ZPInteger(user.msgsNew) <= 0;
    // The badge is changed on the cell directly, which spares a reload of the table; a row without
    // a cell only has its data changed.
    auto cell = tableView ? std::dynamic_pointer_cast<QV_ZP_QV2Cell>(
                                tableView->cellForRowAtIndexPath({0, static_cast<int>(index)}))
                          : nullptr;
    if (cell) cell->setBage(markUnread ? "1" : "0");
    user.msgsNew = markUnread ? 1 : 0;
    user.QV_updateNewMsgNum();
    getTotalNewMsgCount();
}

// Pinned rows fill the first topNum places, and this keeps them so. With 3 pinned, unpinning the
// first lowers topNum to 2 and puts the row at index 2, right behind the remaining two. Pinning
// puts a row at the very front and raises topNum.
void QV_ZPMsg_QVViewController::topOrUntopChatRow(size_t index) {
    if (index >= qv_array.size() || !qv_array[index]->user) return;
    // Holds the row while it is in neither place of the array.
    const auto row = qv_array[index];
    qv_array.erase(qv_array.begin() + static_cast<std::ptrdiff_t>(index));
    QV_ZPUserObject& user = *row->user;
    if (msgActionsIsPinned(user)) {
        user.topTime.reset();
        if (topNum > 0) --topNum;
        // The limit keeps the insertion inside the array should topNum exceed the number of rows
        // left.
        const auto at = std::min<size_t>(static_cast<size_t>(topNum), qv_array.size());
        qv_array.insert(qv_array.begin() + static_cast<std::ptrdiff_t>(at), row);
    } else {
        user.topTime = platform::wallNow();
        ++topNum;
        qv_array.insert(qv_array.begin(), row);
    }
    // Saved after both branches, so the stored time is the new one or none.
    user.QV_updateTopTime();
    if (tableView) tableView->reloadData();
}

void QV_ZPMsg_QVViewController::QV_on_QVHeadImage(int index) {
    // The index comes from the list on show, so it is resolved against the search results during a
    // search.
    const auto& rows = isSearchMode() ? searchArray : qv_array;
    if (index < 0 || static_cast<size_t>(index) >= rows.size() || !rows[static_cast<size_t>(index)]->user) return;
    // Holding the row keeps `user` valid even if the lists change while a page is opened.
    const auto row = rows[static_cast<size_t>(index)];
    const QV_ZPUserObject& user = *row->user;
    // Avatars of these ids open nothing. The first is compared as a number, the others as exact
    // text.
    if (ZPIntegerOfText(user.userId) == 10005 || user.userId == "10001" || user.userId == "10000" ||
        user.userId == "1100")
        return;
    if (!msgActionsIsGroupRow(user)) {
        auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
        profile->qv_userId = user.userId;
        profile->qv_fromAddType = 6;
        profile->isAddFriend = static_cast<int>(ZPInteger(user.profile().isAddFirend));
        profile->init();
        ZPNavigation::push(profile);
        // Search is cancelled only after the profile has been filled from the row and pushed.
        QV_cancelBtnAction();
        return;
    }
    const int64_t status = ZPInteger(user.groupStatus);
    // A group the user has left or that was dissolved gets a message and no members page.
    if (status == 1 || status == 2) {
        ZPServer::sharedServer().showMsg(localized(status == 1 ? "ZP_OutOfTheGroup1" : "ZP_DissolutionGroup1"));
        return;
    }
    auto info = std::make_shared<QV_ZPRoomMember_QVVC>();
    // The page shares this row object with the list, so both see the same data. The fields are
    // filled before init so that it can use them.
    info->pData = row;
    info->qv_roomId = user.roomId.value_or(std::string());
    info->qv_rowIndex = index;
    info->init();
    ZPNavigation::push(info);
}

// Hides the view alone; the row's msgsNew is not changed here.
void QV_ZPMsg_QVViewController::onDrag(platform::View& badge) { badge.setHidden(true); }

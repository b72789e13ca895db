/*
 * Fills a lettered contact table from the local store and keeps it in step with search and with
 * friend receipts. getArrayData fetches the users, groupRows turns them into letter titles and row
 * sections, and its callback swaps both in and reloads the table. During a search the table drops
 * to one section and the index bar is emptied. Lifting a block runs from the swipe action through
 * a server call to a sent message, and newReceipt finishes it. currentUser links these steps: it
 * is set before the request and compared with the ids in the receipt.
 */
#include "QV_BlackList_QVController.h"

#include "NotificationCenter.h"
#include "AppDelegateHooks.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "QV_ZP_QVCell.h"
#include "Screen.h"
#include "TextField.h"
#include "UIFactory.h"
#include "ZPFriendRelation.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+Friend.h"
#include "ZPStoreNotifications.h"
#include "ZPTableView.h"
#include "ZPXMPP.h"

#include <algorithm>
#include <utility>

namespace {

using BlackListMsg = QV_ZPMessageObject;

constexpr const char* kBlackListNewFriendsId = "10001";
constexpr const char* kBlackListSystemId = "10000";

} // namespace

QV_BlackList_QVController::QV_BlackList_QVController() : QV_AddressbookSuper_QVController(kScreenDefaults) {}

QV_BlackList_QVController::~QV_BlackList_QVController() { array.clear(); }

// Kept apart from the constructor because loading the view needs shared_from_this(), which works
// only once a shared_ptr owns the object. A second call returns at the guard, so the settings
// below are applied once.
void QV_BlackList_QVController::init() {
    if (initialised_) return;
    initialised_ = true;
    isFrom = -1; // no pull controls
    setTitle(localized("ZP_BlackList"));
    setEmptyText("ZPEmpty_BlackList");
    (void)view();
}

void QV_BlackList_QVController::viewDidLoad() {
    QV_AddressbookSuper_QVController::viewDidLoad();
    array.clear();
    QV_createHeadAndFoot();
    qv_addObserver(zpstore::kReceiptNotification,
                   [this](const std::shared_ptr<QV_ZPMessageObject>& message) { newReceipt(message); });
    tableView->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    tableView->registerCellClass(kCellIdentifier, [] {
        return QV_ZP_QVCell::initWithStyle(platform::TableViewCellStyle::Default, kCellIdentifier);
    });
    // The views come before the data: the grouping callback skips a null letterIndexView, so a bar
    // built after it would miss its keys.
    customView();
    getArrayData();
}

void QV_BlackList_QVController::customView() {
    const double width = platform::Screen::width();
    searchArea = std::make_shared<platform::View>(platform::Rect(0, qv_heightHeader, width, kSearchAreaHeight));
    searchArea->setBackgroundColor(platform::Color::whiteColor());
    view()->addSubview(searchArea);
    tableView->setTableHeaderView(searchArea);
    createSeekTextField(searchArea, false);
    if (coverView) {
        // The cover starts right under the search row. With a header of 64 and a view 667 high,
        // top is 64 + 44 = 108 and the height 559; a view shorter than top gives height 0 instead
        // of a negative one.
        const double top = qv_heightHeader + kSearchAreaHeight;
        coverView->setFrame(platform::Rect(0, top, width, std::max(0.0, view()->bounds().height() - top)));
        coverView->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleHeight);
        view()->bringSubviewToFront(coverView);
    }
    if (seekTextField) seekTextField->setPlaceholder(localized("ZP_EnterKeyword"));
    const double top = qv_heightHeader + kSearchAreaHeight;
    letterIndexView = addLetterIndex(top, view()->bounds().height() - top,
                                     std::static_pointer_cast<QV_BlackList_QVController>(shared_from_this()));
}

// ---- the list ---------------------------------------------------------------------------------

void QV_BlackList_QVController::getArrayData() {
    array.clear();
    // A fetch that yields no value is shown as an empty list. The array is replaced as a whole, so
    // edits made to it by hand last only until the next call.
    array = QV_ZPUserObject::sharedUserInstance()->QV_fetchAllBlackFromLocal().value_or(std::vector<UserRef>{});
    // The callback holds the page weakly: if the page is gone when the groups are ready, the
    // result is dropped.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    groupRows(array, [weak](std::vector<std::string> titles, Sections sections) {
        auto self = std::static_pointer_cast<QV_BlackList_QVController>(weak.lock());
        if (!self) return;
        // Takes the count of groupings started so far, so sortsShown() equals sortsStarted() until
        // another grouping begins.
        self->shownGeneration_ = self->groupingsStarted();
        // Titles and sections must change together, as section i of the table takes its header
        // from indexArray[i] and its rows from letterResultArr[i].
        self->indexArray = std::move(titles);
        self->letterResultArr = std::move(sections);
        // A grouping can finish while the user is typing a search; the bar then stays empty, and
        // the stored titles are used once the search ends.
        if (self->letterIndexView)
            self->letterIndexView->setKeys(self->isSearching() ? std::vector<std::string>{} : self->indexArray);
        if (self->tableView) self->tableView->reloadData();
    });
}

void QV_BlackList_QVController::textFieldDidChange(platform::TextField& field) {
    QV_AddressbookSuper_QVController::textFieldDidChange(field);
    const std::string text = field.text();
    if (!text.empty()) {
        searchArray.clear();
        // Also users who black-listed me (zpfriend::kBlockedByThem); the text is literal.
        searchArray =
            QV_ZPUserObject::sharedUserInstance()->QV_fetchBlackFromLocalWhereLike(text).value_or(std::vector<UserRef>{});
        // Search hits have no letter sections, so the index bar gets no keys to jump to.
        if (letterIndexView) letterIndexView->setKeys({});
    } else {
        // Clearing the text regroups the full list from the store, and the callback there gives
        // the index bar its letters back.
        getArrayData();
    }
    if (tableView) tableView->reloadData();
}

void QV_BlackList_QVController::dropFromArray(const std::string& userId) {
    // Null entries are kept; every entry with this id goes, should there be more than one.
    std::erase_if(array, [&](const UserRef& user) { return user && user->userId == userId; });
}

// ---- actions ----------------------------------------------------------------------------------

void QV_BlackList_QVController::openProfile(const UserRef& user) {
    // rowAt can yield null for a path without a row, and the tap handler passes that straight on,
    // so null ends here without opening a page.
    if (!user) return;
    currentUser = user;
    auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
    profile->qv_userId = user->userId;
    profile->qv_fromAddType = 6;
    profile->init();
    ZPNavigation::push(profile);
}

void QV_BlackList_QVController::QV_on_QVHeadImage(std::any& record) {
    const auto* user = std::any_cast<UserRef>(&record);
    if (!user || !*user) return;
    // The avatars of these two ids open no profile.
    if ((*user)->userId == kBlackListNewFriendsId || (*user)->userId == kBlackListSystemId) return;
    openProfile(*user);
}

void QV_BlackList_QVController::removeFromBlackList(const UserRef& user) {
    if (!user) return;
    // Set before the request goes out, because both the success handler and newReceipt read it to
    // know whose block is being lifted.
    currentUser = user;
    auto answer = reply()
                      .onStart([this] {
                          wait = QV_ZPProgressIndicator::sharedInstance();
                          wait->start();
                      })
                      .onOk([this] {
                          // The row leaves when the 509's receipt comes.
                          if (currentUser) currentUser->doSendMsg(BlackListMsg::kTypeFriendUnblack, "");
                      });
    // Success here does not touch the list. It only sends the message, and the row waits for
    // newReceipt.
    ZPServer::sharedServer().friends().QV_delBlacklistWithToUserId(user->userId, answer);
}

// ---- receipts ---------------------------------------------------------------------------------

void QV_BlackList_QVController::newReceipt(const std::shared_ptr<QV_ZPMessageObject>& message) {
    // Receipts of all kinds arrive through the observer; those that are not friend messages are
    // left alone and do not end the wait.
    if (!message || !message->isAddFriendMsg()) return;
    const int type = message->typeValue();
    // Ends the wait before the id check, so a friend receipt about somebody else also stops the
    // indicator.
    stopWaiting();
    if (!currentUser) return;
    // A copy, so the id stays valid after currentUser is reset below.
    const std::string id = currentUser->userId;
    // The user may stand on either side of the message. With currentUser 42, a receipt from 7 to
    // 42 or from 42 to 7 passes, and one from 7 to 9 stops here.
    if (message->toUserId.value_or("") != id && message->fromUserId.value_or("") != id) return;
    switch (type) {
    case BlackListMsg::kTypeFriendDelete:
        dropFromArray(id);
        // With no currentUser left, a repeated delete receipt returns at the check above and shows
        // no second alert.
        currentUser.reset();
        getArrayData();
        if (tableView) tableView->reloadData();
        AppDelegateHooks::shared().showAlert(localized("ZPAlert_DeleteFirend"));
        break;
    case BlackListMsg::kTypeFriendUnblack: {
        // Removes every equal id and does nothing when the id is absent.
        std::erase(ZPXMPP::sharedInstance().blackList, id);
        BlackListMsg::msgWithFriendStatus(id, zpfriend::kFriend);
        dropFromArray(id);
        getArrayData();
        if (tableView) tableView->reloadData();
        break;
    }
    default: break;
    }
}

// ---- the table --------------------------------------------------------------------------------

void QV_BlackList_QVController::LetterIndexNavigationView(::LetterIndexNavigationView&, int64_t index) {
    scrollToLetter(indexArray, index);
}

QV_BlackList_QVController::UserRef QV_BlackList_QVController::rowAt(const platform::IndexPath& indexPath) const {
    return sectionedRowAt(letterResultArr, indexPath.section, indexPath.row);
}

int QV_BlackList_QVController::numberOfSections(platform::TableView&) {
    // A search has one section even without hits. Otherwise there is one section for each letter
    // title.
    return isSearching() ? 1 : static_cast<int>(indexArray.size());
}

int QV_BlackList_QVController::numberOfRows(platform::TableView&, int section) {
    return sectionedRowCount(letterResultArr, section);
}

std::shared_ptr<platform::TableViewCell> QV_BlackList_QVController::cellForRow(platform::TableView& table,
                                                                             const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_ZP_QVCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) return nullptr;
    auto user = rowAt(indexPath);
    // A path without a row gives back the dequeued cell unfilled rather than null.
    if (!user) return cell;
    fillContactCell(*cell, user, indexPath);
    cell->delegate = std::static_pointer_cast<QV_BlackList_QVController>(shared_from_this());
    // Target and handler are set on each fill, since the table reuses cells; an avatar tap then
    // arrives with the row's record wrapped in std::any.
    cell->didTouch = &QV_BlackList_QVController::QV_on_QVHeadImage;
    return cell;
}

double QV_BlackList_QVController::heightForRow(platform::TableView&, const platform::IndexPath&) { return kRowHeight; }

double QV_BlackList_QVController::heightForHeader(platform::TableView&, int) { return kSectionHeaderHeight; }

std::shared_ptr<platform::View> QV_BlackList_QVController::viewForHeader(platform::TableView&, int section) {
    if (isSearching()) return sectionHeaderView(localized("ZPFriend_searchTitle"));
    // Header requests outside the current titles get no view, which also keeps the index below in
    // range.
    if (section < 0 || static_cast<size_t>(section) >= indexArray.size()) return nullptr;
    return sectionHeaderView(indexArray[static_cast<size_t>(section)]);
}

std::vector<std::string> QV_BlackList_QVController::sectionIndexTitles(platform::TableView&) {
    return isSearching() ? std::vector<std::string>{} : indexArray;
}

void QV_BlackList_QVController::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    table.deselectRow(indexPath, true);
    openProfile(rowAt(indexPath));
}

bool QV_BlackList_QVController::canEditRow(platform::TableView&, const platform::IndexPath& indexPath) {
    // Rows can be swiped only in the grouped list; search hits offer no removal.
    return !isSearching() && rowAt(indexPath) != nullptr;
}

std::vector<platform::TableViewRowAction> QV_BlackList_QVController::editActionsForRow(
    platform::TableView& table, const platform::IndexPath& indexPath) {
    if (!canEditRow(table, indexPath)) return {};
    platform::TableViewRowAction action;
    action.title = localized("REMOVE");
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The row is looked up when the action is tapped, not when the swipe opens, so the handler
    // works on whatever stands at that path by then. A null row is ignored by removeFromBlackList.
    action.handler = [weak](const platform::IndexPath& path) {
        auto self = std::static_pointer_cast<QV_BlackList_QVController>(weak.lock());
        if (self) self->removeFromBlackList(self->rowAt(path));
    };
    return {action};
}

void QV_BlackList_QVController::scrollViewWillBeginDragging(platform::ScrollView& scrollView) {
    QV_AddressbookSuper_QVController::scrollViewWillBeginDragging(scrollView);
    endEditingInKeyWindow();
}

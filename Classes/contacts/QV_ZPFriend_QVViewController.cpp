/*
 * Shows the user's stored friends in letter sections below a search field and a four-row menu. The
 * local store feeds the list: refresh() and getArrayData() read it and hand the rows to
 * groupRows(), whose callback fills the sections and the letter index. getFriend() fetches the
 * list from the server and passes it to a progress screen, while notifications set off either a
 * reread or a fetch. Deleting a friend spans several steps: deleteFriend() sets currentUser and
 * sends the request, then a message whose id newReceipt() or QV_onSendTimeout() waits for.
 */
#include "QV_ZPFriend_QVViewController.h"

#include "AppDelegateHooks.h"
#include "AppDelegateState.h"
#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_Addressbook_QVController.h"
#include "QV_SkinManage.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPConstant.h"
#include "NoVek_CompanyListController.h"
#include "QV_ZPLabel_QVVC.h"
#include "QV_ZPFriendObject.h"
#include "QV_ZPGroup_QVViewController.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPProgress_QVVC.h"
#include "QV_ZPTabMenuView.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "QV_ZP_QVCell.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TextField.h"
#include "UIFactory.h"
#include "ZPAddressBook.h"
#include "ZPContactsNotifications.h"
#include "ZPFriendListPager.h"
#include "ZPFriendRelation.h"
#include "ZPJsonRead.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Friend.h"
#include "ZPServerNotifications.h"
#include "ZPSessionNotifications.h"
#include "ZPStoreNotifications.h"
#include "ZPTableView.h"
#include "ZPXMPP.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

// One row of the menu: the key of its title, the name of its picture and the tag that
// clickFuncButton() switches on.
struct FriendListMenuRow {
    const char* titleKey;
    const char* image;
    int tag;
};

// Rows appear in this order from top to bottom. A new row also needs a case in clickFuncButton(),
// whose default does nothing, and room in the menu view, whose height is the constant kMenuHeight.
constexpr FriendListMenuRow kFriendListMenuRows[] = {
    {"ZPNewFriendVC_NewFirend", "QV_addressbook_new_friend", QV_ZPFriend_QVViewController::kNewFriendTag},
    {"ZPContacts_Groups", "QV_addressbook_group", QV_ZPFriend_QVViewController::kGroupTag},
    {"ZPContacts_Labels", "QV_addressbook_label", QV_ZPFriend_QVViewController::kLabelTag},
    {"ZPContacts_Colleagues", "QV_addressbook_colleague", QV_ZPFriend_QVViewController::kColleagueTag},
};

} // namespace

QV_ZPFriend_QVViewController::QV_ZPFriend_QVViewController() = default;

QV_ZPFriend_QVViewController::~QV_ZPFriend_QVViewController() {
    // Stops a fetch that may still be under way before the screen's members go.
    if (pager_) pager_->cancel();
    array.clear();
}

void QV_ZPFriend_QVViewController::init() {
    // A second call returns here, which keeps the observers from being registered twice.
    if (initialised_) return;
    initialised_ = true;
    isFrom = 2;
    qv_heightHeader = 0;
    qv_heightFooter = 0;
    setEmptyText("ZPEmpty_Friends", "ZPEmpty_FriendsHint");
    // The observers are registered before the view is asked for, so the handlers that redraw the
    // table check that it exists.
    observe();
    (void)view();
}

void QV_ZPFriend_QVViewController::viewDidLoad() {
    QV_AddressbookSuper_QVController::viewDidLoad();
    // The header and the letter index are made before the first refresh(), whose grouping callback
    // hands the letters to the index.
    customView();
    array.clear();
    refresh();
}

void QV_ZPFriend_QVViewController::customView() {
    UIFactory& ui = UIFactory::sharedUIFactory();
    setQv_isShowHeaderPull(true);
    setQv_isShowFooterPull(false);
    tableView->setBackgroundColor(ui.globalBgColor);
    const double width = platform::Screen::width();
    backView = std::make_shared<platform::View>(platform::Rect(0, 0, width, kBackViewHeight));
    backView->setBackgroundColor(platform::Color::whiteColor());
    createSeekTextField(backView, true);
    buildMenu();
    tableView->setTableHeaderView(backView);
    // The cover has to stay above the views just added.
    if (coverView) view()->bringSubviewToFront(coverView);

    // The index starts halfway down the header rows, as on the phone.
    letterIndexView = addLetterIndex(kBackViewHeight / 2, view()->bounds().height() - kBackViewHeight,
                                     std::static_pointer_cast<QV_ZPFriend_QVViewController>(shared_from_this()));
}

// Lays out the menu from the table above, with row i starting at 9 + kMenuRowStep * i. Each row is
// an icon and a title under a button that takes the taps.
void QV_ZPFriend_QVViewController::buildMenu() {
    const double width = platform::Screen::width();
    menuView = std::make_shared<platform::View>(platform::Rect(0, kMenuTop, width, kMenuHeight));
    backView->addSubview(menuView);
    headerRowButtons.clear();
    int i = 0;
    for (const auto& row : kFriendListMenuRows) {
        const double y = 9 + kMenuRowStep * i++;
        auto icon = std::make_shared<platform::ImageView>(QV_SkinManage::imageNamed(row.image));
        icon->setFrame(platform::Rect(12, y, 48, 48));
        menuView->addSubview(icon);
        // The row's width up to the new-friend badge.
        auto title = std::make_shared<platform::Label>(platform::Rect(65, y, std::max(100.0, width - 32 - 8 - 65), 48));
        title->setTextColor(platform::Color::fromRgb(0x222222));
        title->setFont(platform::Font::systemFont(14));
        title->setText(localized(row.titleKey));
        menuView->addSubview(title);
        if (row.tag == kNewFriendTag) {
            // Starts hidden and is shown by showNewMsgCount() when there is something to count.
            // Its right edge lies 12 points from the screen's edge, in line with the row's button.
            friendNewNumberButton = std::make_shared<platform::Button>(platform::Rect(width - 32, y + 14, 20, 20));
            friendNewNumberButton->setCornerRadius(10);
            friendNewNumberButton->setBackgroundColor(badgeColor());
            friendNewNumberButton->setTitleColor(platform::Color::whiteColor());
            friendNewNumberButton->titleLabel()->setFont(platform::Font::systemFont(13));
            friendNewNumberButton->setHidden(true);
            menuView->addSubview(friendNewNumberButton);
        }
        // Added last so that it lies over the icon, the title and the badge; a tap anywhere on the
        // row then reaches it.
        auto button = std::make_shared<platform::Button>(platform::Rect(12, y, width - 24, 48));
        button->setTag(row.tag);
        button->addTarget(platform::ControlEvent::TouchUpInside,
                          [this, tag = row.tag](platform::Control&) { clickFuncButton(tag); });
        menuView->addSubview(button);
        headerRowButtons.push_back(button);
    }
}

// Connects each notification to a member function through two small helpers, one for handlers that
// take the posted object and one for those that ignore it. Both hold the screen weakly, so a
// notification that comes after it is gone does nothing.
void QV_ZPFriend_QVViewController::observe() {
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // A handler that takes the name's object.
    auto on = [&](const auto& name, auto handler) {
        platform::observe(weak, name, [weak, handler](const auto& object) {
            if (auto self = weak.lock()) (static_cast<QV_ZPFriend_QVViewController&>(*self).*handler)(object);
        });
    };
    // A handler that takes nothing (whatever the name carries).
    auto onPlain = [&](const auto& name, void (QV_ZPFriend_QVViewController::*handler)()) {
        platform::observe(weak, name, [weak, handler](const auto&...) {
            if (auto self = weak.lock()) (static_cast<QV_ZPFriend_QVViewController&>(*self).*handler)();
        });
    };
    // Names tied to refresh() only reread the local store, while those tied to getFriend() ask the
    // server for the whole list. A new name should go to the cheaper one when the store is already
    // up to date.
    onPlain(zpstore::kNewFriendNotification, &QV_ZPFriend_QVViewController::refresh);
    onPlain(zpstore::kNewRequestNotification, &QV_ZPFriend_QVViewController::getFriend);
    onPlain(zpstore::kFriendPassNotification, &QV_ZPFriend_QVViewController::getFriend);
    onPlain(zpstore::kFriendListRefreshNotification, &QV_ZPFriend_QVViewController::getFriend);
    onPlain(zpcontacts::kFriendListReloadNotification, &QV_ZPFriend_QVViewController::refresh);
    on(zpstore::kReceiptNotification, &QV_ZPFriend_QVViewController::newReceipt);
    on(zpstore::kSendTimeOutNotification, &QV_ZPFriend_QVViewController::QV_onSendTimeout);
    on(zpcontacts::kFriendRemarkNotification, &QV_ZPFriend_QVViewController::friendRemarkNotif);
    on(zpstore::kNewMsgNotification, &QV_ZPFriend_QVViewController::newMsgCome);
    onPlain(zpcontacts::kRefreshAddressBookNotification, &QV_ZPFriend_QVViewController::refreshABNewMsgCount);
    on(zpsession::kContactRegisteredNotification, &QV_ZPFriend_QVViewController::contactRegisterNotif);
    on(zpstore::kUserRenamedNotification, &QV_ZPFriend_QVViewController::userRenamed);
    on(zpserver::kHeadImageDroppedNotification, &QV_ZPFriend_QVViewController::headImageDropped);
}

// ---- the list ---------------------------------------------------------------------------------

void QV_ZPFriend_QVViewController::refresh() {
    QV_stopLoading();
    // The count is part of the cells' reuse name in cellForRow(), so cells made before this
    // refresh are not picked up again.
    ++refreshCount;
    array.clear();
    getArrayData();
    // Redraws at once with the sections there are; the grouping callback reloads again when the
    // new ones arrive.
    if (tableView) tableView->reloadData();
}

void QV_ZPFriend_QVViewController::getArrayData() {
    // A read that yields no list leaves the screen with an empty one.
    array = QV_ZPUserObject::sharedUserInstance()->QV_fetchAllFriendsFromLocal().value_or(std::vector<UserRef>{});
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The titles and sections are replaced together in the callback and the table is reloaded
    // right after, so that section numbers keep matching in both.
    groupRows(array, [weak](std::vector<std::string> titles, Sections sections) {
        auto self = std::static_pointer_cast<QV_ZPFriend_QVViewController>(weak.lock());
        if (!self) return;
        self->shownGeneration_ = self->groupingsStarted();
        self->indexArray = std::move(titles);
        self->letterResultArr = std::move(sections);
        // The user may have started a search while the grouping was running, in which case the
        // letters stay off.
        if (self->letterIndexView)
            self->letterIndexView->setKeys(self->isSearching() ? std::vector<std::string>{} : self->indexArray);
        if (self->tableView) self->tableView->reloadData();
    });
}

void QV_ZPFriend_QVViewController::getFriend() {
    // Made on first use and then kept, so later calls go through the same pager.
    if (!pager_) pager_ = ZPFriendListPager::create();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<QV_ZPFriend_QVViewController>(weak.lock()); };
    const bool started = pager_->start(
        [self](const nlohmann::json& list, bool complete) {
            if (auto screen = self()) screen->friendListFetched(list, complete);
        },
        [self] {
            if (auto screen = self()) screen->stopWaiting();
            return 1;
        });
    // The waiting indicator appears only when a fetch has really begun; otherwise no callback
    // would come to stop it.
    if (started) {
        _isLoading = true;
        wait = QV_ZPProgressIndicator::sharedInstance();
        wait->start();
    }
}

// Takes the fetched list, clears the cached avatars of the friends in it and passes the list on to
// the progress screen, along with whether it is complete.
void QV_ZPFriend_QVViewController::friendListFetched(const nlohmann::json& list, bool complete) {
    stopWaiting();
    // The server names no new pictures: the cached ones of the listed
    // friends go, and their rows load them again.
    if (list.is_array()) {
        // While this is set, headImageDropped() ignores the drops made here. A list of 200 friends
        // then costs one reload after the loop instead of up to 200.
        droppingPictures_ = true;
        auto avatars = ZPServer::sharedServer().avatars();
        for (const auto& entry : list) {
            const std::string id = ZPTextOrJson(ZPValueIn(entry, "toUserId"));
            // An entry without an id has no picture to drop and is passed over.
            if (!id.empty()) avatars.QV_delHeadImageWithUserId(id);
        }
        droppingPictures_ = false;
        if (tableView) tableView->reloadData();
    }
    progressVC = std::make_shared<QV_ZPProgress_QVVC>();
    // The size is made signed before the subtraction, so an empty list gives -1 and not a huge
    // unsigned number.
    progressVC->dbFriends = static_cast<int64_t>(array.size()) - 1;
    progressVC->dataArray = list;
    progressVC->listIsComplete = complete;
    progressVC->init();
}

// Ends both signs of waiting, the indicator and the pull at the top of the table, whichever of
// them is showing.
void QV_ZPFriend_QVViewController::stopWaiting() {
    if (wait) wait->stop();
    QV_stopLoading();
}

// ---- counts -----------------------------------------------------------------------------------

void QV_ZPFriend_QVViewController::showNewMsgCount(int64_t count) {
    // The badge on the menu row counts new-friend requests only. With 2 requests and 3 unseen
    // phone contacts it shows 2, while the tab below shows 5.
    if (friendNewNumberButton) {
        friendNewNumberButton->setTitle(std::to_string(count));
        friendNewNumberButton->setHidden(count < 1);
    }
    if (onNewMsgCount) onNewMsgCount(count);
    // Phone contacts newly registered and not yet seen join the tab's count.
    const auto unseenPhoneContacts = static_cast<int64_t>(ZPAddressBook::sharedInstance()->doFetchUnread().size());
    const int64_t total = count + unseenPhoneContacts;
    // The tab always gets a text, "0" when there is nothing to count.
    AppDelegateState::setMainTabBadge(1, total >= 1 ? std::to_string(total) : "0");
}

// Clears the count in the store as well as on screen: first the row of kNewFriendsId, then the
// counter of each stored request. Without the stored part the old number would come back with the
// next count.
void QV_ZPFriend_QVViewController::clearNewMsgCount() {
    auto message = std::make_shared<QV_ZPMessageObject>();
    message->toUserId = std::string(kNewFriendsId);
    message->QV_updateNewMsgsTo0();
    auto requests = QV_ZPFriendObject::sharedInstance();
    // Only requests with a counter above zero are written, which spares the store needless
    // updates.
    if (auto all = requests->QV_fetchAllFriendsFromLocal())
        for (const auto& request : *all)
            if (request && ZPInteger(request->msgsNew) > 0) requests->updateNewMsgUserId(request->userId, 0);
    if (friendNewNumberButton) friendNewNumberButton->setHidden(true);
    AppDelegateState::setMainTabBadge(1, "0");
}

void QV_ZPFriend_QVViewController::newMsgCome(const std::shared_ptr<QV_ZPMessageObject>& message) {
    if (!message) return;
    // Ordinary messages and those of type kTypeFriendBanned do not change the count of requests.
    if (!message->isAddFriendMsg() || message->typeValue() == QV_ZPMessageObject::kTypeFriendBanned) return;
    // The number comes from the stored row and not from the message, so several messages in a row
    // cannot be counted wrongly here.
    if (auto row = QV_ZPUserObject::sharedUserInstance()->getFriendWithUserId(kNewFriendsId))
        showNewMsgCount(ZPInteger(row->msgsNew));
}

// Tells whether the user is among the loaded friends, so that news about strangers does not redraw
// the list.
bool QV_ZPFriend_QVViewController::lists(const std::string& userId) const {
    return std::any_of(array.begin(), array.end(), [&](const UserRef& row) { return row && row->userId == userId; });
}

void QV_ZPFriend_QVViewController::userRenamed(const std::string& userId) {
    if (refreshPending_ || !lists(userId)) return;
    // Several renames in one go lead to one refresh: the first posts it to the run loop, and the
    // others return above while it is pending.
    refreshPending_ = true;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    platform::RunLoop::main().post([weak] {
        auto self = std::static_pointer_cast<QV_ZPFriend_QVViewController>(weak.lock());
        if (!self) return;
        // Cleared before the refresh, so a rename that arrives from here on can post another one.
        self->refreshPending_ = false;
        self->refresh();
    });
}

void QV_ZPFriend_QVViewController::headImageDropped(const std::string& userId) {
    // Drops made by friendListFetched() are left out, since it reloads the table itself when it is
    // done.
    if (!droppingPictures_ && lists(userId) && tableView) tableView->reloadData();
}

void QV_ZPFriend_QVViewController::refreshABNewMsgCount() {
    refresh();
    auto row = QV_ZPUserObject::sharedUserInstance()->getFriendWithUserId(kNewFriendsId);
    // Without a stored row the requests count as none, but the call is still made because the tab
    // also counts unseen phone contacts.
    showNewMsgCount(row ? ZPInteger(row->msgsNew) : 0);
}

void QV_ZPFriend_QVViewController::contactRegisterNotif(const std::shared_ptr<QV_ZPMessageObject>& message) {
    // The session posts only what its sender may announce; the content
    // describes the contact as the server does.
    if (!message) return;
    auto row = ZPAddressBook::fromRegisteredContact(ZPAddressBook::registeredContactIn(message->content), false);
    // Without a user id there is nobody to list, so the message is logged and neither the store
    // nor the counts change.
    if (!row || row->toUserId.empty()) {
        ZPLOG_WARN("friend list: a contact registration without a contact; ignored");
        return;
    }
    // A contact stored already keeps its row.
    row->insert();
    // Runs after the insert, so the new contact is already in the store when the unseen ones are
    // counted.
    refreshABNewMsgCount();
}

// ---- actions ----------------------------------------------------------------------------------

void QV_ZPFriend_QVViewController::clickFuncButton(int tag) {
    switch (tag) {
    case kNewFriendTag: {
        // Opening the requests counts as having seen them, so the counts are cleared before the
        // screen is pushed.
        clearNewMsgCount();
        auto screen = std::make_shared<QV_ZPNewFriend_QVViewController>();
        screen->init();
        ZPNavigation::push(screen);
        break;
    }
    case kGroupTag: {
        auto screen = std::make_shared<QV_ZPGroup_QVViewController>();
        screen->init();
        ZPNavigation::push(screen);
        break;
    }
    case kLabelTag: {
        auto screen = std::make_shared<QV_ZPLabel_QVVC>();
        screen->init();
        ZPNavigation::push(screen);
        break;
    }
    case kColleagueTag: {
        auto screen = std::make_shared<NoVek_CompanyListController>();
        screen->init();
        ZPNavigation::push(screen);
        break;
    }
    default: break;
    }
}

void QV_ZPFriend_QVViewController::QV_on_QVHeadImage(std::any& record) {
    // This form of the cast gives null when the record holds another type, where the form taking a
    // reference would throw.
    const auto* user = std::any_cast<UserRef>(&record);
    if (!user || !*user) return;
    // These two ids stand for entries of the app itself, so a tap on their avatar opens no
    // profile.
    if ((*user)->userId == kNewFriendsId || (*user)->userId == kSystemId) return;
    currentUser = *user;
    auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
    profile->qv_userId = currentUser->userId;
    profile->isAddFriend = static_cast<int>(ZPInteger(currentUser->profile().isAddFirend));
    profile->qv_fromAddType = 6;
    profile->init();
    ZPNavigation::push(profile);
}

// Any text switches the table to search results and shrinks the header; clearing the field brings
// the full header back and groups the friends again.
void QV_ZPFriend_QVViewController::textFieldDidChange(platform::TextField& field) {
    QV_AddressbookSuper_QVController::textFieldDidChange(field);
    const std::string text = field.text();
    if (!text.empty()) {
        setBackViewHeight(kSearchBackViewHeight);
        searchArray.clear();
        searchArray = QV_ZPUserObject::sharedUserInstance()->QV_fetchFriendsFromLocalWhereLike(text).value_or(
            std::vector<UserRef>{});
        // Search results form one section without letters, so the index is emptied.
        if (letterIndexView) letterIndexView->setKeys({});
    } else {
        setBackViewHeight(kBackViewHeight);
        getArrayData();
    }
    if (tableView) tableView->reloadData();
}

void QV_ZPFriend_QVViewController::setBackViewHeight(double height) {
    if (!backView || !tableView) return;
    platform::Rect frame = backView->frame();
    // While the user goes on typing the height is already right, and returning here avoids putting
    // the header back on every keystroke.
    if (frame.height() == height) return;
    frame.size.height = height;
    backView->setFrame(frame);
    // The menu shows only at full height; the shorter search header has no room for it.
    if (menuView) menuView->setHidden(height < kBackViewHeight);
    // Putting the header back takes its views out of the window for a
    // moment: the search field being typed in keeps the keyboard.
    const bool typing = seekTextField && seekTextField->isFirstResponder();
    tableView->setTableHeaderView(backView);
    if (typing) seekTextField->becomeFirstResponder();
}

// First step of a delete: the server is asked, and if it agrees a delete message goes to the
// friend. The row stays in the list until newReceipt() hears of that message.
void QV_ZPFriend_QVViewController::deleteFriend(const UserRef& user) {
    if (!user) return;
    // Set before the request because both the success handler and newReceipt() find the friend
    // through it.
    currentUser = user;
    // A failure also ends the pull (this screen's stopWaiting).
    auto refused = [this] {
        stopWaiting();
        return 1;
    };
    auto answer = reply()
                      .onStart([this] {
                          wait = QV_ZPProgressIndicator::sharedInstance();
                          wait->start();
                      })
                      .onOk([this] {
                          if (wait) wait->stop();
                          // The row leaves when the partner's client has the 505 (its receipt).
                          if (!currentUser) return;
                          // The id is kept so that QV_onSendTimeout() can tell this message from
                          // those sent elsewhere.
                          pendingDeleteMessageId_ = currentUser->doSendMsg(QV_ZPMessageObject::kTypeFriendDelete, "");
                      })
                      .onFail(refused)
                      .onError(refused);
    ZPServer::sharedServer().friends().delFriend(user->userId, answer);
}

// ---- notifications ----------------------------------------------------------------------------

void QV_ZPFriend_QVViewController::newReceipt(const std::shared_ptr<QV_ZPMessageObject>& message) {
    if (!message || !message->isAddFriendMsg()) return;
    if (wait) wait->stop();
    const std::string to = message->toUserId.value_or("");
    const std::string from = message->fromUserId.value_or("");
    // The friend may be at either end of the message, so both the sender and the receiver are
    // compared.
    const bool aboutCurrent = currentUser && (to == currentUser->userId || from == currentUser->userId);
    auto dropCurrent = [this] {
        const std::string id = currentUser ? currentUser->userId : std::string();
        std::erase_if(array, [&](const UserRef& user) { return user && user->userId == id; });
    };
    switch (message->typeValue()) {
    case QV_ZPMessageObject::kTypeFriendDelete:
        if (!aboutCurrent) return;
        // The wait is over, so a timeout reported later for this id is no longer taken for a
        // failed delete.
        if (message->messageId && *message->messageId == pendingDeleteMessageId_) pendingDeleteMessageId_.clear();
        // Has to run before currentUser is reset, since it takes the id to remove from there.
        dropCurrent();
        currentUser.reset();
        getArrayData();
        if (tableView) tableView->reloadData();
        break;
    case QV_ZPMessageObject::kTypeFriendBlack:
        dropCurrent();
        getArrayData();
        if (tableView) tableView->reloadData();
        break;
    case QV_ZPMessageObject::kTypeFriendUnblack: {
        if (!aboutCurrent) return;
        auto& black = ZPXMPP::sharedInstance().blackList;
        // The user leaves the block list in memory and is given friend status before the store is
        // read again below.
        std::erase(black, currentUser->userId);
        QV_ZPMessageObject::msgWithFriendStatus(currentUser->userId, zpfriend::kFriend);
        dropCurrent();
        getArrayData();
        if (tableView) tableView->reloadData();
        break;
    }
    // The new friend comes with the server's list, so the whole list is fetched.
    case QV_ZPMessageObject::kTypeFriendAccepted: getFriend(); break;
    default: break;
    }
}

void QV_ZPFriend_QVViewController::QV_onSendTimeout(const std::shared_ptr<QV_ZPMessageObject>& message) {
    // Only the delete this screen is waiting for; other screens' sends are
    // theirs to report.
    if (!message || pendingDeleteMessageId_.empty() || !message->messageId ||
        *message->messageId != pendingDeleteMessageId_)
        return;
    // Cleared first, so a second report for the same message shows no second tip. The friend stays
    // in the list.
    pendingDeleteMessageId_.clear();
    if (wait) wait->stop();
    ZPMyTools::showTipView(localized("ZPAlert_SendFilad"));
}

// Changes the loaded row in place and redraws without grouping again, so the friend keeps the
// present section until the next refresh, even if the new remark starts with another letter.
void QV_ZPFriend_QVViewController::friendRemarkNotif(const UserRef& user) {
    if (!user) return;
    for (const auto& row : array) {
        if (!row || row->userId != user->userId) continue;
        // The remark changes; the nickname stays the friend's own.
        row->remarkName = user->remarkName;
        break;
    }
    if (tableView) tableView->reloadData();
}

// ---- the table --------------------------------------------------------------------------------

QV_ZPFriend_QVViewController::UserRef QV_ZPFriend_QVViewController::rowAt(const platform::IndexPath& indexPath) const {
    return sectionedRowAt(letterResultArr, indexPath.section, indexPath.row);
}

int QV_ZPFriend_QVViewController::numberOfSections(platform::TableView&) {
    // While searching, all hits share one section, whatever letters indexArray still holds.
    return isSearching() ? 1 : static_cast<int>(indexArray.size());
}

int QV_ZPFriend_QVViewController::numberOfRows(platform::TableView&, int section) {
    return sectionedRowCount(letterResultArr, section);
}

std::shared_ptr<platform::TableViewCell> QV_ZPFriend_QVViewController::cellForRow(platform::TableView& table,
                                                                                const platform::IndexPath& indexPath) {
    // With refreshCount at 3, row 7 asks for "msg_3_7". The section is not part of the name, so
    // cells are filled afresh on each request and must not rely on what they showed before.
    const std::string reuse = "msg_" + std::to_string(refreshCount) + "_" + std::to_string(indexPath.row);
    auto cell = std::dynamic_pointer_cast<QV_ZP_QVCell>(table.dequeueReusableCell(reuse));
    if (!cell) {
        cell = QV_ZP_QVCell::initWithStyle(platform::TableViewCellStyle::Default, reuse);
        tableView->QV_addToPool(cell);
    }
    auto user = rowAt(indexPath);
    // A path that leads to no friend still gets a cell, left unfilled, because the table needs one
    // for each row it asks about.
    if (!user) return cell;
    fillContactCell(*cell, user, indexPath);
    cell->delegate = std::static_pointer_cast<QV_ZPFriend_QVViewController>(shared_from_this());
    // The cell gets a member function along with the delegate; the two belong together, as the
    // function is one of this screen's own.
    cell->didTouch = &QV_ZPFriend_QVViewController::QV_on_QVHeadImage;
    return cell;
}

double QV_ZPFriend_QVViewController::heightForRow(platform::TableView&, const platform::IndexPath&) {
    return kRowHeight;
}

double QV_ZPFriend_QVViewController::heightForHeader(platform::TableView&, int) { return kSectionHeaderHeight; }

std::shared_ptr<platform::View> QV_ZPFriend_QVViewController::viewForHeader(platform::TableView&, int section) {
    if (isSearching()) return sectionHeaderView(localized("ZPFriend_searchTitle"));
    // The table may ask for a section that the present titles do not have, and then gets no
    // header.
    if (section < 0 || static_cast<size_t>(section) >= indexArray.size()) return nullptr;
    return sectionHeaderView(indexArray[static_cast<size_t>(section)]);
}

std::vector<std::string> QV_ZPFriend_QVViewController::sectionIndexTitles(platform::TableView&) {
    return isSearching() ? std::vector<std::string>{} : indexArray;
}

void QV_ZPFriend_QVViewController::LetterIndexNavigationView(::LetterIndexNavigationView&, int64_t index) {
    scrollToLetter(indexArray, index);
}

void QV_ZPFriend_QVViewController::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    table.deselectRow(indexPath, true);
    auto user = rowAt(indexPath);
    if (!user) return;
    // This entry sits among the friends but is no person to chat with, so it opens the screen of
    // requests.
    if (user->userId == kNewFriendsId) {
        auto screen = std::make_shared<QV_ZPNewFriend_QVViewController>();
        screen->init();
        ZPNavigation::push(screen);
        return;
    }
    auto chat = std::make_shared<QV_ZPChat_QVViewController>();
    chat->title = displayName(*user);
    // The title and the partner are set before init(), so they are in place when the chat sets
    // itself up.
    chat->setChatPerson(user);
    chat->init();
    ZPNavigation::push(chat);
}

bool QV_ZPFriend_QVViewController::canEditRow(platform::TableView&, const platform::IndexPath& indexPath) {
    if (isSearching()) return false;
    auto user = rowAt(indexPath);
    // Only ids of six characters or more can be swiped: "100234" can, "10001" cannot. Search
    // results cannot be edited at all.
    return user && user->userId.size() > 5;
}

std::vector<platform::TableViewRowAction> QV_ZPFriend_QVViewController::editActionsForRow(
    platform::TableView& table, const platform::IndexPath& indexPath) {
    // The same test decides here, so a row that cannot be edited offers no action even if the
    // table asks for one.
    if (!canEditRow(table, indexPath)) return {};
    platform::TableViewRowAction action;
    action.title = localized("ZP_Delete");
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The friend is looked up when the action is tapped, by the path given then. A path without a
    // row yields null, which deleteFriend() ignores.
    action.handler = [weak](const platform::IndexPath& path) {
        auto self = std::static_pointer_cast<QV_ZPFriend_QVViewController>(weak.lock());
        if (self) self->deleteFriend(self->rowAt(path));
    };
    return {action};
}

/*
 * Lists friend requests and follows from the local store and lets the user answer them. Each row
 * works out one action at most from the last message's type, its direction, the stored relation
 * and a mark kept for this run; a tap travels through onAction to perform(). Messages sent from
 * here are kept in poolCell by message id until a receipt or a timeout takes them out. `cell` and
 * `user` remember the row acted on last, because answers arrive later and separately. refreshCount
 * is part of the cells' reuse id, so it must rise before a reload for rows to be built anew.
 */
#include "QV_ZPNewFriend_QVViewController.h"

#include "Button.h"
#include "AppDelegateHooks.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPFriendObject.h"
#include "QV_ZPInput_QVVC.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "TextField.h"
#include "UIFactory.h"
#include "Window.h"
#include "ZPFriendRelation.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"
#include "ZPOpenChat.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Friend.h"
#include "ZPStoreNotifications.h"
#include "ZPTableView.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

using NewFriendMsg = QV_ZPMessageObject;
using NewFriendAction = QV_ZPFriend_QVCell::Action;

// The pending marks of this run, by signed-in user and partner.
std::map<std::string, int>& newFriendMarks() {
    // A function-local static outlives any one screen, so marks are still there when the list is
    // opened again, and the static accessors need no instance.
    static std::map<std::string, int> marks;
    return marks;
}

// With user 7 signed in and partner 42 the key is "7/42"; after a switch to account 8 it is
// "8/42", so accounts do not see each other's marks.
std::string newFriendMarkKey(const std::string& userId) { return QV_ZPUserBaseObj::myUserId() + "/" + userId; }

const char* const kNewFriendPassedKey = "ZPNewFriend_Passed";

} // namespace

// ---- the row ----------------------------------------------------------------------------------

QV_ZPFriend_QVCell::Action QV_ZPFriend_QVCell::actionFor(int type, bool mine, int64_t relation, int mark,
                                                         std::string* key) {
    // The key is written only when there is an action. For None it stays as the caller left it,
    // and callers not interested in the title may pass null.
    auto set = [key](const char* k, Action a) {
        if (key) *key = k;
        return a;
    };
    switch (type) {
    case NewFriendMsg::kTypeFriendRequest:
        // One's own request leaves nothing to do here; a received one can be passed.
        return mine ? Action::None : set("ZP_Pass", Action::Pass);
    case NewFriendMsg::kTypeFriendReply:
        // A reply replaces the request as the last message, so the type alone no longer shows that
        // a request is open. The mark does: request received, then a reply, still offers Pass.
        return mark == kMarkRequestReceived ? set("ZP_Pass", Action::Pass) : Action::None;
    case NewFriendMsg::kTypeFriendFollow:
        // The stored relation plays no part for a follow, only its direction does. Following back
        // goes the same way as passing a request, under another title.
        return mine ? set("ZP_SayHi", Action::Greet) : set("ZP_AddFriend", Action::Pass);
    case NewFriendMsg::kTypeFriendUnfollow:
    // Both types are decided by the relation: none offers a follow, one-way offers a greeting, and
    // any other value offers nothing.
    case NewFriendMsg::kTypeFriendRecommend:
        if (mine) return Action::None;
        if (relation == zpfriend::kNoRelation) return set("ZP_Attion", Action::Follow);
        if (relation == zpfriend::kOneWay) return set("ZP_SayHi", Action::Greet);
        return Action::None;
    default: return Action::None;
    }
}

// Only a request sets the mark, and it replaces an earlier one. A received request followed by a
// reply keeps kMarkRequestReceived, which is what actionFor relies on.
int QV_ZPFriend_QVCell::markAfter(int type, bool mine, int mark) {
    if (type == NewFriendMsg::kTypeFriendRequest) return mine ? kMarkRequestSent : kMarkRequestReceived;
    return mark;
}

// Creates the row's views, so it is meant to run once per cell, after tag, user, title and status
// have been set. The handlers capture the bare cell: their buttons sit in its own content view,
// and a strong pointer would keep the cell alive.
void QV_ZPFriend_QVCell::build() {
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    const double width = platform::Screen::width();
    UIFactory& ui = UIFactory::sharedUIFactory();
    auto content = contentView();
    headImage = std::make_shared<platform::ImageView>(platform::Rect(13, 14, 36, 36));
    headImage->setCornerRadius(18);
    headImage->setClipsToBounds(true);
    headImage->setUserInteractionEnabled(true);
    content->addSubview(headImage);
    auto headButton = std::make_shared<platform::Button>(headImage->frame());
    // Delegate and user are looked up at the tap, so a screen that is gone or a row without a
    // record does nothing.
    headButton->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) {
        if (auto d = delegate.lock(); d && user) d->friendCellHeadImageAction(*this, user->userId);
    });
    content->addSubview(headButton);
    const double hair = ui.cardBorderWithd;
    auto vertical = std::make_shared<platform::View>(platform::Rect(13 + 36 + 13, 14, hair, 36));
    vertical->setBackgroundColor(ui.cardBorderColor);
    content->addSubview(vertical);
    auto bottom = std::make_shared<platform::View>(platform::Rect(0, 63.5, width, hair));
    bottom->setBackgroundColor(ui.cardBorderColor);
    content->addSubview(bottom);
    const double x = 74 + hair;
    // On a screen 375 wide the title ends near 271, clear of the button that starts at 309.
    lbTitle = std::make_shared<platform::Label>(platform::Rect(x, 10, width - 178, 23));
    lbTitle->setFont(platform::Font::systemFont(16));
    lbTitle->setTextColor(ZPHouseStyle::kBodyText);
    lbTitle->setText(title);
    content->addSubview(lbTitle);
    lbSubtitle = std::make_shared<platform::Label>(platform::Rect(x, 37, width - 136, 17));
    lbSubtitle->setFont(platform::Font::systemFont(12));
    lbSubtitle->setTextColor(platform::Color::fromRgb(0x969696));
    content->addSubview(lbSubtitle);
    // The button and the status label share this frame; update() shows exactly one of them.
    const platform::Rect buttonFrame(width - 10 - 56, (kHeight - 28) / 2, 56, 28);
    actionButton = std::make_shared<platform::Button>(buttonFrame);
    actionButton->setTag(tag());
    actionButton->setBackgroundColor(buttonColor());
    actionButton->setTitleColor(platform::Color::whiteColor());
    actionButton->titleLabel()->setFont(platform::Font::systemFont(12));
    actionButton->setCornerRadius(14);
    actionButton->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) {
        // The action is read at the tap, so update() can change what the button does without a new
        // handler.
        if (onAction && action != Action::None) onAction(*this, action);
    });
    content->addSubview(actionButton);
    statusLabel = std::make_shared<platform::Label>(buttonFrame);
    statusLabel->setFont(platform::Font::systemFont(12));
    statusLabel->setTextColor(platform::Color::fromRgb(0x666666));
    statusLabel->setTextAlignment(platform::TextAlignment::Right);
    content->addSubview(statusLabel);
    if (user) ZPServer::sharedServer().avatars().QV_getHeadImageSmallWIthUserId(user->userId, user->userNickname, headImage);
    // Comes last because update() returns at once while there is no action button.
    update();
}

// Works out the action from the record again. Call it after the record has changed; it does
// nothing before build() or without a record.
void QV_ZPFriend_QVCell::update() {
    if (!user || !actionButton) return;
    const int type = static_cast<int>(ZPInteger(user->type));
    const bool mine = ZPInteger(user->isMySend) != 0;
    // The marks stay beside the record: its status is the stored relation.
    mark = markAfter(type, mine, QV_ZPNewFriend_QVViewController::pendingMark(user->userId));
    // Written back at once, so the mark survives this cell. For types other than a request this
    // stores the value just read.
    QV_ZPNewFriend_QVViewController::setPendingMark(user->userId, mark);
    std::string key;
    action = actionFor(type, mine, ZPInteger(user->status), mark, &key);
    actionButton->setHidden(action == Action::None);
    statusLabel->setHidden(action != Action::None);
    // The key is filled only for a real action, so a hidden button keeps its old title.
    if (action != Action::None) actionButton->setTitle(localized(key));
    // This is the cell's own text, given by the screen, and not the record's status, which holds
    // the relation.
    statusLabel->setText(status);
    lbSubtitle->setText(user->getLastContent());
}

// ---- the screen -------------------------------------------------------------------------------

QV_ZPNewFriend_QVViewController::QV_ZPNewFriend_QVViewController() : QV_AddressbookSuper_QVController(kScreenDefaults) {}
QV_ZPNewFriend_QVViewController::~QV_ZPNewFriend_QVViewController() = default;

// Uses find, so that asking for a mark does not create an entry. No entry means kMarkNone.
int QV_ZPNewFriend_QVViewController::pendingMark(const std::string& userId) {
    const auto& marks = newFriendMarks();
    const auto it = marks.find(newFriendMarkKey(userId));
    return it == marks.end() ? QV_ZPFriend_QVCell::kMarkNone : it->second;
}

// kMarkNone removes the entry instead of storing it, so the map holds only partners with something
// pending.
void QV_ZPNewFriend_QVViewController::setPendingMark(const std::string& userId, int mark) {
    if (mark == QV_ZPFriend_QVCell::kMarkNone)
        newFriendMarks().erase(newFriendMarkKey(userId));
    else
        newFriendMarks()[newFriendMarkKey(userId)] = mark;
}

void QV_ZPNewFriend_QVViewController::resetForTesting() { newFriendMarks().clear(); }

// The remark name wins when it is set and not empty; otherwise the nickname is used. The search
// matches this same name.
std::string QV_ZPNewFriend_QVViewController::displayName(const QV_ZPFriendObject& record) {
    return record.remarkName && !record.remarkName->empty() ? *record.remarkName : record.userNickname;
}

void QV_ZPNewFriend_QVViewController::init() {
    // A second call would register the observers again, and each receipt would then be handled
    // twice.
    if (initialised_) return;
    initialised_ = true;
    setTitle(localized("ZPNewFriendVC_NewFirend"));
    setEmptyText("ZPEmpty_FriendRequests", "ZPEmpty_FriendRequestsHint");
    setQv_isShowFooterPull(false);
    qv_addObserver(zpstore::kNewRequestNotification, [this](const Record& record) { newRequest(record); });
    qv_addObserver(zpstore::kReceiptNotification,
                   [this](const std::shared_ptr<QV_ZPMessageObject>& message) { newReceipt(message); });
    qv_addObserver(zpstore::kSendTimeOutNotification,
                   [this](const std::shared_ptr<QV_ZPMessageObject>& message) { QV_onSendTimeout(message); });
    createHeadAndFoot();
}

void QV_ZPNewFriend_QVViewController::viewDidAppear(bool animated) {
    QV_AddressbookSuper_QVController::viewDidAppear(animated);
    // On screen, requests arriving do not count as unread.
    ZPOpenChat::setOpenChatUserId(kNewFriendsId);
}

void QV_ZPNewFriend_QVViewController::viewDidLoad() {
    QV_AddressbookSuper_QVController::viewDidLoad();
    tableView->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    auto header = std::make_shared<platform::View>(platform::Rect(0, 0, platform::Screen::width(), 44));
    header->setBackgroundColor(platform::Color::whiteColor());
    createSeekTextField(header, false);
    tableView->setTableHeaderView(header);
    // Brought forward after the table has its header, so that the cover lies above both.
    if (coverView) view()->bringSubviewToFront(coverView);
    refresh();
}

// Reads the whole list from the store again. A fetch without a result gives an empty list, and the
// record objects held before are dropped from array, though a row may still hold its own.
void QV_ZPNewFriend_QVViewController::refresh() {
    QV_stopLoading();
    ++refreshCount;
    array = QV_ZPFriendObject::sharedInstance()->QV_fetchAllFriendsFromLocal().value_or(std::vector<Record>{});
    if (tableView) tableView->reloadData();
}

void QV_ZPNewFriend_QVViewController::QV_scrollToPageUp() { refresh(); }

// Keeps the records whose display name contains the text. The match is by bytes and
// case-sensitive: "an" finds "Joanna" but not "Anna".
void QV_ZPNewFriend_QVViewController::textFieldDidChange(platform::TextField& field) {
    QV_AddressbookSuper_QVController::textFieldDidChange(field);
    const std::string text = field.text();
    searchRecords.clear();
    for (const auto& record : array)
        if (record && !text.empty() && displayName(*record).find(text) != std::string::npos)
            searchRecords.push_back(record);
    ++refreshCount;
    if (tableView) tableView->reloadData();
}

// Gives up the open-chat mark only if it is still this list's, so that of a chat opened since is
// left alone. With poolCell emptied, receipts arriving later find no row to update.
void QV_ZPNewFriend_QVViewController::free() {
    if (ZPOpenChat::isOpen(kNewFriendsId)) ZPOpenChat::clearOpenChatUserId();
    array.clear();
    poolCell.clear();
}

void QV_ZPNewFriend_QVViewController::actionQuit() {
    free();
    QV_AddressbookSuper_QVController::actionQuit();
}

// ---- actions ----------------------------------------------------------------------------------

void QV_ZPNewFriend_QVViewController::makeCurrent(QV_ZPFriend_QVCell& row) {
    // Holds the row strongly, so it outlives a table reload until its answer has come. The row
    // must itself be owned by a shared_ptr.
    cell = std::static_pointer_cast<QV_ZPFriend_QVCell>(row.shared_from_this());
}

void QV_ZPNewFriend_QVViewController::perform(QV_ZPFriend_QVCell& row, NewFriendAction action) {
    switch (action) {
    case NewFriendAction::Pass: QV_clickAddFriend(row); break;
    case NewFriendAction::Greet: onSayHello(row); break;
    case NewFriendAction::Follow: onSeeHim(row); break;
    case NewFriendAction::None: break;
    }
}

// Only asks the server here; the acceptance message goes out from passAnswered, if the reply
// allows it. The record is kept in `user` as well, because that is where passAnswered looks for
// the person.
void QV_ZPNewFriend_QVViewController::QV_clickAddFriend(QV_ZPFriend_QVCell& row) {
    if (!row.user) return;
    makeCurrent(row);
    user = row.user;
    auto answer = reply()
                      .onStart([this] { startSharedWait(); })
                      .onOk([this](const nlohmann::json& dict) { passAnswered(dict); });
    ZPServer::sharedServer().friends().QV_addAttentionWithUserId(user->userId, 0, answer);
}

// The row is made current now, as the input later hands back only its text and onInputHello finds
// the person through `cell`.
void QV_ZPNewFriend_QVViewController::onSayHello(QV_ZPFriend_QVCell& row) {
    makeCurrent(row);
    auto input = std::make_shared<QV_ZPInput_QVVC>();
    input->inputText = localized("ZPNewFriendVC_Iam");
    input->didTouch = ZPSelector<QV_ZPInput_QVVC>(
        std::static_pointer_cast<QV_ZPNewFriend_QVViewController>(shared_from_this()),
        &QV_ZPNewFriend_QVViewController::onInputHello);
    input->init();
    if (auto* window = platform::Window::keyWindow()) window->addSubview(input->view());
}

void QV_ZPNewFriend_QVViewController::onInputHello(QV_ZPInput_QVVC& input) {
    if (!cell || !cell->user) return;
    const std::string id = cell->user->doSendMsg(NewFriendMsg::kTypeFriendRequest, input.inputText);
    // An empty id gives nothing to match a receipt against, so such a message is not pooled.
    if (!id.empty()) poolCell[id] = cell;
    startSharedWait();
}

// A follow carries no text, so the message is sent directly, and the row waits in poolCell for its
// receipt.
void QV_ZPNewFriend_QVViewController::onSeeHim(QV_ZPFriend_QVCell& row) {
    if (!row.user) return;
    makeCurrent(row);
    const std::string id = row.user->doSendMsg(NewFriendMsg::kTypeFriendFollow, "");
    if (!id.empty()) poolCell[id] = cell;
    startSharedWait();
}

void QV_ZPNewFriend_QVViewController::friendCellHeadImageAction(QV_ZPFriend_QVCell&, const std::string& userId) {
    auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
    profile->qv_userId = userId;
    profile->qv_fromAddType = 6;
    profile->init();
    ZPNavigation::push(profile);
}

// ---- results ----------------------------------------------------------------------------------

void QV_ZPNewFriend_QVViewController::startSharedWait() {
    // This is the one shared indicator, not one of the screen's own. newReceipt and
    // QV_onSendTimeout both stop the wait.
    wait = QV_ZPProgressIndicator::sharedInstance();
    wait->start();
}

void QV_ZPNewFriend_QVViewController::passAnswered(const nlohmann::json& dict) {
    stopWaiting();
    // Only this pass's reply decides: 2 and 4 mean the two are friends now.
    int64_t replyType = -1;
    // A reply that is no object or has no type leaves -1, which counts as not friends, and nothing
    // is sent.
    if (dict.is_object() && dict.contains("type")) replyType = ZPInteger(dict["type"]);
    if (replyType != 2 && replyType != 4) {
        ZPLOG_INFO("new friends: pass answered with type {}, nothing sent", replyType);
        return;
    }
    if (!user) return;
    const std::string id = user->doSendMsg(NewFriendMsg::kTypeFriendAccepted, "");
    // The acceptance is pooled like the other messages; the relation itself changes only when its
    // receipt reaches newReceipt.
    if (!id.empty() && cell) poolCell[id] = cell;
    startSharedWait();
}

// ---- notifications ----------------------------------------------------------------------------

void QV_ZPNewFriend_QVViewController::newRequest(const Record& record) {
    if (!record) return;
    // A ban neither changes a row nor adds one.
    if (ZPInteger(record->type) == NewFriendMsg::kTypeFriendBanned) return;
    for (size_t i = 0; i < array.size(); ++i) {
        if (!array[i] || array[i]->userId != record->userId) continue;
        // The record is changed in place, so the row keeps its position and whoever shares the
        // object sees the new content.
        array[i]->loadFromObject(*record);
        ++refreshCount;
        if (tableView) tableView->reloadData();
        return;
    }
    // A partner not yet listed is not added from the record: the list is read again, so the
    // request has to be in the store by now.
    refresh();
}

void QV_ZPNewFriend_QVViewController::newReceipt(const std::shared_ptr<QV_ZPMessageObject>& message) {
    if (!message) return;
    // Stopped before the checks, so none of the early returns leaves the wait running.
    stopWaiting();
    if (!message->isAddFriendMsg() || !cell || !cell->user) return;
    // Only a message to the person of the row acted on last goes further.
    if (message->toUserId.value_or("") != cell->user->userId) return;
    // An own reference, so the record stays alive through the store calls and notifications below.
    const Record current = cell->user;
    if (message->typeValue() == NewFriendMsg::kTypeFriendAccepted) {
        // The relation is set before update() stores it. The mark is cleared as well; otherwise a
        // later reply would still offer Pass to someone who is already a friend.
        current->status = zpfriend::kFriend;
        current->update();
        setPendingMark(current->userId, QV_ZPFriend_QVCell::kMarkNone);
        // Builds a first chat line as already sent and read. It is written to the local store here
        // and not sent as a message.
        auto line = std::make_shared<NewFriendMsg>();
        line->type = NewFriendMsg::kTypeText;
        line->content = localized("Quvo_ZPFriendObject_StartChat");
        line->isSend = 1;
        line->isRead = 1;
        line->setTimeSend(platform::wallNow());
        line->setMsgId();
        line->fromUserId = QV_ZPUserBaseObj::myUserId();
        line->toUserId = current->userId;
        if (!current->userNickname.empty()) line->toUserName = current->userNickname;
        // The last message and the notification follow only a successful insert, so no one is told
        // of a line that is not stored.
        if (line->insert()) {
            line->updateLastSend(0);
            line->notifyNewMsg();
        }
    }
    const auto pooled = message->messageId ? poolCell.find(*message->messageId) : poolCell.end();
    // Not in the pool means it was not sent from this list, or was settled already. The change of
    // relation above still holds.
    if (pooled == poolCell.end()) return;
    if (pooled->second && pooled->second->user) {
        // The record first, then the row: update() chooses the action from the record's type and
        // direction.
        pooled->second->user->loadFromMessageObj(*message);
        pooled->second->update();
    }
    AppDelegateHooks::shared().showAlert(localized("ZPAlert_SendOK"));
    // Erased last, since the iterator is used above. A second receipt with the same id then finds
    // nothing and shows no second alert.
    poolCell.erase(pooled);
}

// Only messages in the pool bring up the tip; timeouts of others merely end the wait. The row is
// not changed and keeps its action, so the user can try again.
void QV_ZPNewFriend_QVViewController::QV_onSendTimeout(const std::shared_ptr<QV_ZPMessageObject>& message) {
    if (!message) return;
    stopWaiting();
    if (!message->messageId) return;
    const auto pooled = poolCell.find(*message->messageId);
    if (pooled == poolCell.end()) return;
    ZPMyTools::showTipView(localized("ZPAlert_SendFilad"));
    poolCell.erase(pooled);
}

// ---- the table --------------------------------------------------------------------------------

int QV_ZPNewFriend_QVViewController::numberOfRows(platform::TableView&, int) {
    // Must be the same list that cellForRow and didSelectRow index, or rows and records would not
    // match.
    return static_cast<int>(shown().size());
}

std::shared_ptr<platform::TableViewCell> QV_ZPNewFriend_QVViewController::cellForRow(
    platform::TableView& table, const platform::IndexPath& indexPath) {
    // With refreshCount 3, row 5 asks for "msg_3_5". Until the next refresh that cell is reused as
    // it is; once the count is 4 the id is new and the row is built from the current record.
    const std::string reuse = "msg_" + std::to_string(refreshCount) + "_" + std::to_string(indexPath.row);
    if (auto found = table.dequeueReusableCell(reuse)) return found;
    auto row = std::make_shared<QV_ZPFriend_QVCell>(platform::TableViewCellStyle::Default, reuse);
    tableView->QV_addToPool(row);
    const auto& records = shown();
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= records.size()) return row;
    const Record& record = records[static_cast<size_t>(indexPath.row)];
    row->setTag(indexPath.row);
    row->delegate = std::static_pointer_cast<QV_ZPNewFriend_QVViewController>(shared_from_this());
    // Weak, because the screen holds the row acted on last through `cell`; a strong pointer in its
    // handler would close a cycle.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    row->onAction = [weak](QV_ZPFriend_QVCell& c, NewFriendAction action) {
        if (auto self = std::static_pointer_cast<QV_ZPNewFriend_QVViewController>(weak.lock())) self->perform(c, action);
    };
    // These have to be set before build(), which reads them while it creates and fills the views.
    row->user = record;
    row->status = localized(kNewFriendPassedKey);
    row->title = record ? displayName(*record) : std::string();
    row->build();
    // Only possible after build(), which creates the title label. While searching, the highlighted
    // text replaces the plain title.
    if (isSearching() && row->lbTitle)
        row->lbTitle->setAttributedText(highlightedTitle(row->title, searchText(), row->lbTitle->font()));
    return row;
}

void QV_ZPNewFriend_QVViewController::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_AddressbookSuper_QVController::didSelectRow(table, indexPath);
    const auto& records = shown();
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= records.size()) return;
    const Record& record = records[static_cast<size_t>(indexPath.row)];
    if (!record) return;
    // The chat gets a new user object holding just the id and the nickname, not the friend record
    // itself.
    auto person = std::make_shared<QV_ZPUserObject>();
    person->userId = record->userId;
    person->userNickname = record->userNickname;
    auto chat = std::make_shared<QV_ZPChat_QVViewController>();
    chat->title = record->userNickname;
    chat->setChatPerson(person);
    chat->init();
    ZPNavigation::push(chat);
}

// No editing during a search: rows then count the hits, while deleteAt counts in array, so hit 0
// could be array entry 7.
bool QV_ZPNewFriend_QVViewController::canEditRow(platform::TableView&, const platform::IndexPath& indexPath) {
    return !isSearching() && indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < array.size();
}

void QV_ZPNewFriend_QVViewController::deleteAt(int row) {
    if (isSearching() || row < 0 || static_cast<size_t>(row) >= array.size()) return;
    // Copied before the erase, which drops the list's pointer; the stored row is deleted through
    // this copy.
    const Record record = array[static_cast<size_t>(row)];
    array.erase(array.begin() + row);
    if (record) record->deleteRow();
    ++refreshCount;
    if (tableView) tableView->reloadData();
}

std::vector<platform::TableViewRowAction> QV_ZPNewFriend_QVViewController::editActionsForRow(
    platform::TableView& table, const platform::IndexPath& indexPath) {
    if (!canEditRow(table, indexPath)) return {};
    platform::TableViewRowAction action;
    action.title = localized("ZP_Delete");
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The path comes in at the tap, and deleteAt checks both search and range again in case the
    // list has changed since the swipe.
    action.handler = [weak](const platform::IndexPath& path) {
        if (auto self = std::static_pointer_cast<QV_ZPNewFriend_QVViewController>(weak.lock())) self->deleteAt(path.row);
    };
    return {action};
}

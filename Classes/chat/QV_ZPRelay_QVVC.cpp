/*
 * Lets the user pick a conversation and hands it the forwarded messages or the shared link. One
 * table shows recent chats, friends or groups, and type decides which list the row methods read. A
 * chosen person is served at once, while a chosen group waits in pendingGroup_ until the room
 * reply has passed the mute and card checks. deliver() then opens the chat screen and closes this
 * one. In course mode the choice goes back to the delegate, and a share can also become a
 * friend-circle post.
 */
#include "QV_ZPRelay_QVVC.h"

#include "ZPFriendRelation.h"

#include "AppDelegateHooks.h"
#include "Font.h"
#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_RoomData.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPUserObject.h"
#include "QV_ZP_QVCell.h"
#include "TableViewCell.h"
#include "View.h"
#include "ZPChatNotifications.h"
#include "ZPGroupMuteAll.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPMemberRole.h"
#include "ZPNavigation.h"
#include "ZPServer+Room.h"
#include "ZPSharedInContent.h"
#include "ZPXMPP.h"
#include "memberData.h"

#include <algorithm>

namespace {

constexpr const char* kRelayPlainRowId = "QV_ZPRelayPlainRow";
constexpr const char* kRelayContactRowId = "QV_ZPRelayContactRow";
// The "type" of a shared file, the one kind of SDK share for which the friend-circle row is
// hidden.
constexpr int kRelayShareFile = 7;

// The message's time wins over the user's: with 200 on the message and 300 on the user the result
// is 200. An entry with neither counts as 0 and so sorts behind the dated ones.
double relayPreviewTime(const QV_ZPRelay_QVVC::Item& item) {
    if (!item) return 0;
    if (item->message && item->message->timeSend) return *item->message->timeSend;
    return item->user && item->user->timeSend ? *item->user->timeSend : 0;
}

// Either sign is enough. A group built in groupsDidLoad() gets a roomId but no roomFlag there, so
// testing the flag alone would miss it.
bool relayIsGroup(const QV_ZPUserObject& user) {
    return ZPInteger(user.roomFlag) > 0 || (user.roomId && !user.roomId->empty());
}

// Null messages are passed over, and an empty list carries no card.
bool relayCarriesCard(const std::vector<QV_ZPRelay_QVVC::MsgRef>& messages) {
    return std::any_of(messages.begin(), messages.end(),
                       [](const auto& m) { return m && m->typeValue() == QV_ZPMessageObject::kTypeCard; });
}

std::string relayMyId() {
    const auto& myself = ZPServer::sharedServer().myself;
    return myself ? myself->userId : std::string();
}

} // namespace

QV_ZPRelay_QVVC::QV_ZPRelay_QVVC() : QV_ZPTableViewController(kScreenDefaults) {}

QV_ZPRelay_QVVC::~QV_ZPRelay_QVVC() = default;

// ---- loading

void QV_ZPRelay_QVVC::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    isFrom = 1;
    QV_createHeadAndFoot();
    // Set before the table reloads, since the section count, the row count and the cells depend on
    // it.
    type = kTypeRecent;
    loadRecent();
    loadFriends();
    // Only page 0 is asked for, and the answer arrives later than the two local lists.
    // relayReply(false) keeps a failure here from clearing a group choice that is waiting for its
    // own reply.
    ZPServer::sharedServer().rooms().QV_listHisRoomWithPage(
        0, kGroupListPageSize,
        relayReply(false).onOk([this](const nlohmann::json&, const nlohmann::json& array) { groupsDidLoad(array); }));
    if (tableView) tableView->reloadData();
}

bool QV_ZPRelay_QVVC::takesForwards(const QV_ZPUserObject& row) {
    // The new-friends entry and the fixed notice rows (system, payment and
    // business messages) are nobody to write to.
    const int status = static_cast<int>(ZPInteger(row.status));
    return row.userId != kNewFriendsId && status != zpfriend::kSystemRow && status != zpfriend::kBusinessRow;
}

void QV_ZPRelay_QVVC::loadRecent() {
    msgArray.clear();
    const auto recent = QV_ZPMessageObject::sharedInstance()->fetchRecentChat();
    // Counted before the filter below, so rows that are left out still count towards the footer
    // control.
    const size_t stored = recent ? recent->size() : 0;
    if (recent)
        for (const auto& entry : *recent)
            if (entry && entry->user && takesForwards(*entry->user)) msgArray.push_back(entry);
    sortByTime(msgArray);
    // The control shows, but there is nothing further to load.
    setQv_isShowFooterPull(stored >= kPullUpFrom);
}

void QV_ZPRelay_QVVC::loadFriends() {
    myFriendArray.clear();
    const auto friends = QV_ZPUserObject::sharedUserInstance()->QV_fetchAllFriendsFromLocal();
    if (!friends) return;
    // Friends are wrapped without a message so that all three lists hold the same item type. Code
    // that reads an item therefore has to test its message for null.
    for (const auto& friendRow : *friends)
        if (friendRow && takesForwards(*friendRow))
            myFriendArray.push_back(QV_ZPMsgAndUserObject::unionWithMessage(nullptr, friendRow));
}

// Newest first. The sort is stable, so entries with equal times keep the order in which the store
// returned them.
void QV_ZPRelay_QVVC::sortByTime(std::vector<Item>& items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return relayPreviewTime(a) > relayPreviewTime(b); });
}

void QV_ZPRelay_QVVC::groupsDidLoad(const nlohmann::json& array) {
    // Emptied before the type check, so a reply that is not an array leaves no groups from an
    // earlier one.
    myGroupArray.clear();
    if (!array.is_array()) return;
    for (const auto& group : array) {
        if (!group.is_object()) continue;
        auto user = std::make_shared<QV_ZPUserObject>();
        user->userNickname = ZPTextOrEmpty(ZPEntry(group, "name"));
        // The group's jid takes the place of the user id and its "id" becomes roomId. getRoom() is
        // later called with the roomId, and the reply is matched by the jid.
        user->userId = ZPTextOrEmpty(ZPEntry(group, "jid"));
        user->userDescription = ZPTextOrEmpty(ZPEntry(group, "desc"));
        user->roomId = ZPTextOrEmpty(ZPEntry(group, "id"));
        // Both ids are needed: without the roomId the room could not be requested, and without the
        // jid its reply could not be matched.
        if (user->userId.empty() || user->roomId->empty()) {
            ZPLOG_WARN("forward: a group without its jid or id dropped");
            continue;
        }
        myGroupArray.push_back(QV_ZPMsgAndUserObject::unionWithMessage(nullptr, user));
    }
    // Shown the next time the group list is.
}

// ---- the share link

std::optional<nlohmann::json> QV_ZPRelay_QVVC::shareDictionary() const {
    if (!isSDKShare) return std::nullopt;
    return zpsharein::shareDictionary(shareUrl);
}

// numberOfRows(), itemAt() and chooseRow() all rely on this answer, so they shift the recent list
// alike. An SDK share whose dictionary can't be had still shows the row; only a known file type
// hides it.
bool QV_ZPRelay_QVVC::showsLifeCircleRow() const {
    if (!isShare) return false;
    if (!isSDKShare) return true;
    const auto dict = shareDictionary();
    return !dict || ZPInteger(ZPValueIn(*dict, "type")) != kRelayShareFile;
}

// ---- the table

const std::vector<QV_ZPRelay_QVVC::Item>& QV_ZPRelay_QVVC::currentList() const {
    if (type == kTypeFriends) return myFriendArray;
    if (type == kTypeGroups) return myGroupArray;
    return msgArray;
}

// Turns a table position into a list entry, or null where no conversation stands. With the
// friend-circle row shown, row 0 of section 1 gives null and row 3 gives entry 2. The group list
// has a single section and no shift.
QV_ZPRelay_QVVC::Item QV_ZPRelay_QVVC::itemAt(const platform::IndexPath& indexPath) const {
    int64_t row = indexPath.row;
    if (type != kTypeGroups) {
        if (indexPath.section != 1) return nullptr;
        if (type == kTypeRecent && showsLifeCircleRow()) {
            if (row == 0) return nullptr;
            --row;
        }
    }
    const auto& list = currentList();
    if (row < 0 || static_cast<size_t>(row) >= list.size()) return nullptr;
    return list[static_cast<size_t>(row)];
}

int QV_ZPRelay_QVVC::numberOfSections(platform::TableView&) { return type == kTypeGroups ? 1 : 2; }

// Has to agree with itemAt(): five recent chats plus the friend-circle row make six rows, and the
// last, row 5, leads to entry 4.
int QV_ZPRelay_QVVC::numberOfRows(platform::TableView&, int section) {
    if (type == kTypeGroups) return static_cast<int>(myGroupArray.size());
    if (section == 0) return 1;
    const int extra = type == kTypeRecent && showsLifeCircleRow() ? 1 : 0;
    return static_cast<int>(currentList().size()) + extra;
}

double QV_ZPRelay_QVVC::heightForRow(platform::TableView&, const platform::IndexPath&) { return kRowHeight; }

std::shared_ptr<platform::TableViewCell> QV_ZPRelay_QVVC::plainRow(platform::TableView& table,
                                                                   const std::string& text) {
    auto cell = table.dequeueReusableCell(kRelayPlainRowId);
    if (!cell) {
        cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, kRelayPlainRowId);
        // Added only when the cell is created; doing it on each use would stack another line on a
        // reused cell.
        auto line = std::make_shared<platform::View>(
            platform::Rect(0, kRowHeight - 0.5, table.bounds().width(), 0.5));
        line->setBackgroundColor(ZPHouseStyle::kCardLine);
        line->setAutoresizingMask(platform::kFlexibleWidth);
        cell->contentView()->addSubview(line);
    }
    cell->textLabel()->setFont(platform::Font::systemFont(15));
    cell->textLabel()->setText(text);
    return cell;
}

std::shared_ptr<platform::TableViewCell> QV_ZPRelay_QVVC::cellForRow(platform::TableView& table,
                                                                     const platform::IndexPath& indexPath) {
    // Section 0 holds the single row that leads on to the next list, so its text depends on the
    // list now shown.
    if (type != kTypeGroups && indexPath.section == 0)
        return plainRow(table, localized(type == kTypeRecent ? "ZPRelay_CreateNewChat" : "ZPRelay_chooseGroup"));
    const Item item = itemAt(indexPath);
    // The friend-circle row has no entry behind it, so a row without one takes this title.
    if (!item || !item->user) return plainRow(table, localized("ZP_ShareLifeCircle"));
    auto cell = std::dynamic_pointer_cast<QV_ZP_QVCell>(table.dequeueReusableCell(kRelayContactRowId));
    if (!cell) cell = QV_ZP_QVCell::initWithStyle(platform::TableViewCellStyle::Default, kRelayContactRowId);
    const auto& user = *item->user;
    cell->setIsSmall(true);
    cell->setTitle(user.userNickname);
    cell->userId = user.userId;
    cell->roomId = user.roomId;
    cell->user = item->user;
    cell->setSubtitle(std::nullopt);
    cell->setBage(std::nullopt);
    cell->setLineDisplayOrHidden(indexPath);
    cell->QV_headImageViewImageWithUserId(user.userId, user.roomId);
    return cell;
}

void QV_ZPRelay_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    table.deselectRow(indexPath, true);
    chooseRow(indexPath);
}

// ---- choosing

void QV_ZPRelay_QVVC::chooseRow(const platform::IndexPath& indexPath) {
    // Steps from recent chats to friends and from friends to groups. The type changes before the
    // reload, because the table's questions are answered from it.
    if (type != kTypeGroups && indexPath.section == 0) {
        type = type == kTypeRecent ? kTypeFriends : kTypeGroups;
        if (tableView) tableView->reloadData();
        return;
    }
    const Item item = itemAt(indexPath);
    if (!item || !item->user) {
        // A null item alone does not mean the friend-circle row, as a position out of range gives
        // null too; the exact place is checked before the post is started.
        if (type == kTypeRecent && showsLifeCircleRow() && indexPath.section == 1 && indexPath.row == 0)
            shareToLifeCircle();
        return;
    }
    // A group's present rules and the user's role in it come from the server, so nothing is
    // delivered until roomDidLoad() has seen them.
    if (type == kTypeGroups || relayIsGroup(*item->user)) {
        const auto& list = currentList();
        // This is the place in the list, not in the table: with the friend-circle row shown, table
        // row 3 gives 2.
        selectIndex = std::find(list.begin(), list.end(), item) - list.begin();
        // Stored before the request starts, because roomDidLoad() learns from it which group was
        // chosen.
        pendingGroup_ = item;
        ZPServer::sharedServer().rooms().getRoom(item->user->roomId.value_or(""),
                                         relayReply(true).onOk([this](const nlohmann::json& dict) { roomDidLoad(dict); }));
        return;
    }
    if (isCourse) {
        returnCourse(item);
        return;
    }
    deliver(item);
}

// Needs an item with a user, which the paths leading here have checked. The count is cleared on
// the item, on the stored row if there is one, and through the message if the item has one.
void QV_ZPRelay_QVVC::resetUnread(const Item& item) {
    item->user->msgsNew = 0;
    // The stored row, not a group built from the server's list, is written.
    if (const auto stored = QV_ZPUserObject::sharedUserInstance()->getUserById(item->user->userId)) {
        stored->msgsNew = 0;
        stored->update();
    }
    if (item->message) item->message->QV_updateNewMsgsTo0();
}

void QV_ZPRelay_QVVC::returnCourse(const Item& item) {
    resetUnread(item);
    // The delegate is held weakly. If it is gone the choice is dropped, and the screen still
    // closes.
    if (auto delegate = relayDelegate.lock()) delegate->relayMsgAndUserObject(*this, item);
    actionQuit();
}

void QV_ZPRelay_QVVC::roomDidLoad(const nlohmann::json& dict) {
    // Taken out at once, so one choice is acted on at most once; a further reply finds nothing
    // waiting and is ignored.
    const Item item = std::move(pendingGroup_);
    pendingGroup_.reset();
    if (!item || !item->user || !dict.is_object()) {
        ZPLOG_WARN("forward: a room reply with no group waiting for it; ignored");
        return;
    }
    // The jid became the item's userId in the group list, so a difference means the reply belongs
    // to another group.
    if (ZPTextOrEmpty(ZPEntry(dict, "jid")) != item->user->userId) {
        ZPLOG_WARN("forward: the room reply is for another group; ignored");
        return;
    }
    QV_RoomData room;
    room.QV_getDataFromDict(dict);
    // The role comes from the user's entry in the room's member list, else from the reply's own
    // "member" object, and stays 0 when neither is there.
    int role = 0;
    if (const auto mine = room.getMember(relayMyId())) role = mine->role;
    else if (const auto* member = ZPEntry(dict, "member")) role = ZPInteger32(ZPValueIn(*member, "role"));
    const bool isAdmin = zpmember::isManager(role);
    const bool muteAll = ZPGroupMuteAll::isInForce(ZPValueIn(dict, "talkTime"));
    auto& app = AppDelegateHooks::shared();
    if (isCourse) {
        // A course runs by itself over time: no one may start it under the
        // mute-all, and a plain member not where courses are not allowed.
        if (muteAll) return app.showAlert(localized("HAS_BEEN_BANNED"));
        if (!isAdmin && !room.allowSpeakCourse) return app.showAlert(localized("ZP_SendLecture"));
        returnCourse(item);
        return;
    }
    // Managers skip both checks when forwarding, unlike in course mode, where the mute-all stops
    // them too. For others the mute-all is tested first, and a single card among the messages is
    // enough to stop the whole delivery.
    if (!isAdmin) {
        if (muteAll) return app.showAlert(localized("HAS_BEEN_BANNED"));
        if (!room.allowSendCard && relayCarriesCard(relayMsgArray))
            return app.showAlert(localized("ZP_DisabledShowCard"));
    }
    deliver(item);
}

// ---- delivering

void QV_ZPRelay_QVVC::deliver(const Item& item) {
    if (!item || !item->user) return;
    // The stored conversation row when there is one (a group from the
    // server's list is a bare record).
    auto user = item->user;
    // From here on the stored row replaces the chosen one, so the group test, the group status and
    // the title use its values.
    if (auto stored = QV_ZPUserObject::sharedUserInstance()->getUserById(user->userId)) user = stored;
    const bool group = relayIsGroup(*user);
    auto chat = std::make_shared<QV_ZPChat_QVViewController>();
    chat->title = user->userNickname;
    if (group) {
        auto& session = ZPXMPP::sharedInstance();
        // Tested before joinRoom(). This return and the status return below come before the unread
        // reset and the quit notification, so a stopped delivery leaves both undone and this
        // screen open.
        if (session.isLogined != 1) {
            session.showXmppOfflineAlert();
            return;
        }
        // 1 means the user is out of the group and 2 that the group was dissolved; each has its
        // own message.
        const int64_t status = ZPInteger(user->groupStatus);
        if (status == 1 || status == 2) {
            ZPServer::sharedServer().showMsg(localized(status == 1 ? "ZP_OutOfTheGroup1" : "ZP_DissolutionGroup1"));
            return;
        }
        chat->roomJid = user->userId;
        chat->roomId = user->roomId;
        chat->chatRoom = session.roomPool().joinRoom(user->userId, user->userNickname, false);
        auto room = std::make_shared<QV_RoomData>();
        // The row's fields are copied only when it has a roomFlag. The roomId is set afterwards,
        // so it is the row's own in both cases.
        if (!!user->roomFlag) room->QV_getDataFromDict(user->toDictionary());
        room->roomId = user->roomId;
        chat->room = room;
    }
    // The delivery goes out: only now is the conversation read, and do the
    // screens it replaces close.
    resetUnread(item);
    platform::post(zpchat::kActionRelayQuitNotification);
    // The share fields and the person are in place before init(), while the messages are handed
    // over after the push. This screen closes last, once the chat has everything.
    chat->isShare = isShare;
    chat->shareSchemes = shareSchemes;
    chat->shareUrl = shareUrl;
    chat->setChatPerson(user);
    chat->init();
    ZPNavigation::push(chat);
    chat->setRelayMsgArray(relayMsgArray);
    actionQuit();
}

// ---- the friend-circle post

void QV_ZPRelay_QVVC::shareToLifeCircle() {
    auto composer = std::make_shared<addMsgVC>();
    composer->block = [] {};
    // Turns false only when an SDK share gives no dictionary. The composer then opens without
    // content and without a delegate.
    bool filled = true;
    if (isSDKShare) {
        const auto dict = shareDictionary();
        filled = dict.has_value();
        if (dict) {
            const std::string content = zpsharein::contentText(*dict);
            // A picture, sound, video or file only where the app may read it.
            auto location = [&]() -> std::optional<std::string> {
                // The alert is shown here, so a case that gets nothing back only has to return: no
                // composer is pushed and this screen stays open.
                auto accepted = zpsharein::acceptedSharedLocation(content);
                if (!accepted) AppDelegateHooks::shared().showAlert(localized("ZPUrls_ShareRefused"));
                return accepted;
            };
            // The type picks both the composer's field and its data type. Types 3, 6 and 7 share
            // one field and differ in data type (text, video, file), and 5 has a field for sound.
            // Types 3, 5, 6 and 7 need an accepted location; 2 and 4 do not pass that check.
            switch (ZPInteger32(ZPValueIn(*dict, "type"))) {
            case 2:
                composer->qv_urlShare = content;
                composer->setDataType(addMsgVC::kDataText);
                break;
            case 3:
            case 6:
            case kRelayShareFile: {
                const auto accepted = location();
                if (!accepted) return;
                const int kind = ZPInteger32(ZPValueIn(*dict, "type"));
                composer->qv_shareUr = *accepted;
                composer->setDataType(kind == 3   ? addMsgVC::kDataText
                                      : kind == 6 ? addMsgVC::kDataVideo
                                                  : addMsgVC::kDataFile);
                break;
            }
            case 5: {
                const auto accepted = location();
                if (!accepted) return;
                composer->qv_audioFile = *accepted;
                composer->setDataType(addMsgVC::kDataAudio);
                break;
            }
            case 4: {
                // With the last argument false, malformed JSON yields a discarded value and no
                // exception.
                const nlohmann::json link = nlohmann::json::parse(content, nullptr, false);
                composer->qv_urlShare = ZPTextOrEmpty(ZPEntry(link, "url"));
                composer->qv_shareIcon = ZPTextOrEmpty(ZPEntry(link, "img"));
                composer->qv_shareTitle = ZPTextOrEmpty(ZPEntry(link, "title"));
                composer->setDataType(addMsgVC::kDataLink);
                break;
            }
            default: break;
            }
        }
    } else if (!relayMsgArray.empty() && relayMsgArray.back()) {
        // Outside an SDK share the link is read from the last message's objectId. Its icon key is
        // "imageUrl", where the SDK form uses "img", and the address goes to qv_shareUr and not to
        // qv_urlShare.
        const nlohmann::json link = nlohmann::json::parse(relayMsgArray.back()->objectId.value_or(""), nullptr, false);
        composer->qv_shareUr = ZPTextOrEmpty(ZPEntry(link, "url"));
        composer->qv_shareTitle = ZPTextOrEmpty(ZPEntry(link, "title"));
        composer->qv_shareIcon = ZPTextOrEmpty(ZPEntry(link, "imageUrl"));
        composer->setDataType(addMsgVC::kDataLink);
    }
    // shared_from_this() needs this screen to be owned by a shared_ptr. The cast gives null if the
    // class is not an addMsgVCDelegate.
    if (filled) composer->delegate = std::dynamic_pointer_cast<addMsgVCDelegate>(shared_from_this());
    ZPNavigation::push(composer);
    actionQuit();
}

// ---- closing

void QV_ZPRelay_QVVC::actionQuit() {
    // How the screen closes depends on how it was opened, and isShare wins when isUrl is set as
    // well. Both special ways stop this screen's connections before closing; the remaining case is
    // left to the base class.
    if (isShare) {
        ZPServer::sharedServer().stopConnection(weak_from_this());
        dismissViewController(true);
        return;
    }
    if (isUrl) {
        ZPServer::sharedServer().stopConnection(weak_from_this());
        QV_doQuit();
        return;
    }
    QV_ZPTableViewController::actionQuit();
}

// ---- results

ZPReplyBuilder QV_ZPRelay_QVVC::relayReply(bool forGroup) {
    // One handler serves both failed and erroneous replies. For a room request it also drops the
    // waiting group, so a later reply can't deliver to a choice that has already failed.
    const auto failed = [this, forGroup] {
        if (forGroup) pendingGroup_.reset();
        if (wait) wait->hide();
        return 1;
    };
    // The builder gets a weak reference, so it adds no ownership of the screen.
    return zpreply(weak_from_this()).onFail(failed).onError(failed);
}

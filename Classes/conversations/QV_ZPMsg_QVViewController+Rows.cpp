// The messages tab's rows: the full reload, the single-row refresh, what a
// row shows, opening a row; the received-message alert, the list's upkeep
// on contact and room events, and the unread total.

#include "QV_ZPMsg_QVViewController.h"

#include "AppDelegateHooks.h"
#include "Application.h"
#include "AudioSession.h"
#include "Clock.h"
#include "NotificationCenter.h"
#include "QV_AudioPlayerTool.h"
#include "QV_RoomData.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPLiveJid_QVManager.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPTransferNotice_QVVC.h"
#include "QV_ZPUserObject.h"
#include "QV_ZP_QV2Cell.h"
#include "SystemSound.h"
#include "TimeUtil.h"
#include "ZPContactsNotifications.h"
#include "ZPConversationNotifications.h"
#include "ZPJsonRead.h"
#include "Log.h"
#include "ZPNavigation.h"
#include "ZPOpenChat.h"
#include "ZPServer+History.h"
#include "ZPServer+User.h"
#include "ZPSessionNotifications.h"
#include "ZPStoreNotifications.h"
#include "ZPTableView.h"
#include "ZPXMPP.h"

#include <algorithm>

namespace {

using MsgRowsMsg = std::shared_ptr<QV_ZPMessageObject>;

constexpr const char* kMsgRowsNewFriends = "10001";
constexpr const char* kMsgRowsPayment = "1100";
constexpr const char* kMsgRowsAlertSound = "sms-received1";
constexpr const char* kMsgRowsAlertExtension = "caf";

std::optional<double>& msgRowsLastAlert() {
    static std::optional<double> when;
    return when;
}

std::string msgRowsShownName(const QV_ZPUserObject& user) {
    return user.remarkName && !user.remarkName->empty() ? *user.remarkName : user.userNickname;
}

bool msgRowsIsGroupRow(const QV_ZPUserObject& user) {
    return ZPInteger(user.roomFlag) > 0 || (user.roomId && !user.roomId->empty());
}

bool msgRowsIsPinned(const QV_ZPUserObject& user) { return user.topTime && *user.topTime != 0; }

// Visible kinds and the friend-request family count on the list.
bool msgRowsCounts(const QV_ZPMessageObject& m) {
    const int64_t type = m.typeValue();
    return m.isVisible() || (type >= 500 && type <= 599);
}

// The conversation a message belongs to: the room for a group message.
std::string msgRowsConversation(const QV_ZPMessageObject& m) {
    const auto& id = m.getIsGroup() ? m.toUserId : m.fromUserId;
    return id.value_or(std::string());
}

bool msgRowsIsSet(const std::string& id) {
    return !id.empty() && id != "NULL" && id != "<null>" && id != "(null)";
}

std::optional<platform::SystemSoundId>& msgRowsAlertSound() {
    static std::optional<platform::SystemSoundId> sound;
    return sound;
}

void msgRowsPlayAlert() {
    auto& sound = msgRowsAlertSound();
    if (!sound) {
        const std::string path =
            std::string(platform::kSystemSoundsFolder) + kMsgRowsAlertSound + "." + kMsgRowsAlertExtension;
        std::string error;
        sound = platform::SystemSound::create(path, &error);
        if (!sound) ZPLOG_INFO("messages tab: the alert sound is not available: {}", error);
    }
    platform::AudioSession::shared().setCategory(platform::AudioSessionCategory::Playback);
    if (sound) platform::SystemSound::play(*sound);
    msgRowsLastAlert() = platform::monotonicNow();
    if (ZPInteger(QV_ZPUserObject::sharedUserInstance()->profile().isVibration) > 0)
        platform::SystemSound::play(platform::kSystemSoundVibrate);
}

} // namespace

std::optional<double> QV_ZPMsg_QVViewController::lastAlertTime() { return msgRowsLastAlert(); }

std::optional<platform::SystemSoundId> QV_ZPMsg_QVViewController::alertSound() { return msgRowsAlertSound(); }

void QV_ZPMsg_QVViewController::resetAlertForTesting() {
    msgRowsLastAlert().reset();
    msgRowsAlertSound().reset();
}

// ---- the notifications ------------------------------------------------------------------------

void QV_ZPMsg_QVViewController::observeRows() {
    qv_addObserver(zpsession::kAllMsgNotification, [this](const platform::Notification&) { QV_getServerData(); });
    qv_addObserver(zpstore::kNewMsgNotification, [this](const MsgRowsMsg& m) { QV_newMsgCome(m); });
    qv_addObserver(zpstore::kMyLastSendNotification, [this](const MsgRowsMsg& m) {
        if (!m || !msgRowsCounts(*m)) return;
        if (m->typeValue() == QV_ZPMessageObject::kTypeRecall) m->content = std::string(" ");
        QV_doRefresh(m, false);
    });
    qv_addObserver(zpsession::kWithdrawNotification, [this](const MsgRowsMsg& m) {
        if (m) QV_doRefresh(m, true);
    });
    qv_addObserver(zpstore::kDeleteUserNotification, [this](const std::shared_ptr<QV_ZPUserBaseObj>& row) {
        // Rows of the user table only.
        const auto user = std::dynamic_pointer_cast<QV_ZPUserObject>(row);
        if (user && !user->userId.empty()) {
            const std::string id = user->userId;
            const auto before = qv_array.size();
            msgRowsRemoveWhere(id, true);
            if (qv_array.size() != before)
                ZPServer::sharedServer().history().QV_DeleteOneLastChatWithToUser(id, {});
        }
        if (tableView) tableView->reloadData();
        getTotalNewMsgCount();
    });
    qv_addObserver(zpsession::kQuitRoomNotification, [this](const std::shared_ptr<QV_ZPRoomObject>& room) {
        if (!room) return;
        const std::string jid = room->roomJid;
        const bool listed = std::any_of(qv_array.begin(), qv_array.end(),
                                        [&](const auto& row) { return row->user->userId == jid; });
        if (!listed) return;
        msgRowsRemoveWhere(jid, false);
        if (tableView) tableView->reloadData();
        getTotalNewMsgCount();
    });
    qv_addObserver(zpsession::kClearRoomRecordNotification, [this](const std::string& jid) {
        msgRowsRemoveWhere(jid, true);
        if (tableView) tableView->reloadData();
        getTotalNewMsgCount();
    });
    qv_addObserver(zpconversations::kDeleteAllChatLogNotification, [this](const platform::Notification&) {
        QV_getServerData();
        setQv_msgTotal(0);
    });
    qv_addObserver(zpcontacts::kChatViewDisappearNotification,
                   [this](const platform::Notification&) { QV_getServerData(); });
    qv_addObserver(zpsession::kSystemLogoutNotification, [this](const platform::Notification&) {
        qv_array.clear();
        topNum = 0;
        if (tableView) tableView->reloadData();
    });
    qv_addObserver(zpcontacts::kFriendRemarkNotification, [this](const std::shared_ptr<QV_ZPUserObject>& user) {
        if (!user) return;
        for (size_t i = 0; i < qv_array.size(); ++i) {
            if (qv_array[i]->user->userId != user->userId) continue;
            qv_array[i]->user->remarkName = user->remarkName;
            if (tableView) tableView->QV_reloadRow(static_cast<int>(i), 0);
            break;
        }
    });
    qv_addObserver(zpsession::kReadDelRefreshNotification, [this](const std::string& jid) {
        isTwoWithdrawal = 1;
        rJid = jid;
    });
}

void QV_ZPMsg_QVViewController::msgRowsRemoveWhere(const std::string& id, bool fromEnd) {
    auto matches = [&](const auto& row) { return row->user->userId == id; };
    if (fromEnd) {
        auto it = std::find_if(qv_array.rbegin(), qv_array.rend(), matches);
        if (it == qv_array.rend()) return;
        if (msgRowsIsPinned(*(*it)->user) && topNum > 0) --topNum;
        qv_array.erase(std::next(it).base());
    } else {
        auto it = std::find_if(qv_array.begin(), qv_array.end(), matches);
        if (it == qv_array.end()) return;
        if (msgRowsIsPinned(*(*it)->user) && topNum > 0) --topNum;
        qv_array.erase(it);
    }
}

// ---- the full reload ------------------------------------------------------------------------

void QV_ZPMsg_QVViewController::QV_getServerData() {
    QV_stopLoading();
    // The rows shown until now are let go on the run loop's next pass:
    // freeing their records need not hold back the new rows and the frame
    // that shows them.
    if (!qv_array.empty()) platform::RunLoop::main().post([retired = std::move(qv_array)] {});
    qv_array.clear();
    auto rows = QV_ZPMessageObject().fetchRecentChat();
    topNum = 0;
    std::vector<std::shared_ptr<QV_ZPMsgAndUserObject>> fetched;
    if (rows) {
        fetched.reserve(rows->size());
        for (auto& row : *rows) {
            if (!row || !row->user || !row->message) continue;
            if (row->user->userId == kMsgRowsNewFriends) continue;
            if (isTwoWithdrawal && msgRowsIsSet(rJid) && row->user->userId == rJid) continue;
            if (msgRowsIsPinned(*row->user)) ++topNum;
            fetched.push_back(std::move(row));
        }
    }
    ++reloadCount;
    if (!fetched.empty()) {
        qv_array = std::move(fetched);
        if (tableView) {
            tableView->QV_hideEmptyImage();
            tableView->reloadData();
        }
        setQv_isShowFooterPull(false);
    }
    if (qv_array.empty() && tableView) {
        tableView->QV_showEmptyImage(0);
        tableView->reloadData();
    }
    getTotalNewMsgCount();
}

// ---- the single-row refresh -------------------------------------------------------------------

void QV_ZPMsg_QVViewController::QV_doRefresh(const std::shared_ptr<QV_ZPMessageObject>& m, bool showNumber) {
    if (!m) {
        getTotalNewMsgCount();
        if (tableView) tableView->reloadData();
        return;
    }
    const std::string t = m->getTableName();
    if (t.empty() || t == kMsgRowsNewFriends) return;
    const bool isNotice = m->typeValue() == QV_ZPMessageObject::kTypeTip;
    const bool open = ZPOpenChat::isOpen(t);
    const bool counted = showNumber && !m->getIsMySend();

    auto found = std::find_if(qv_array.begin(), qv_array.end(), [&](const auto& row) { return row->user->userId == t; });
    std::shared_ptr<QV_ZPMsgAndUserObject> row = found != qv_array.end() ? *found : nullptr;
    MsgRowsMsg s = m;
    if (row) {
        QV_ZPUserObject& user = *row->user;
        // The stored count may have moved since the last reload.
        if (auto stored = QV_ZPUserObject::sharedUserInstance()->getUserById(t)) user.msgsNew = stored->msgsNew;
        if (isNotice) {
            auto latest = QV_ZPMessageObject().fetchLatestMessageWithUser(t);
            if (latest && !latest->empty() && latest->front()) {
                s = latest->front();
                row->message->content = s->getLastContent();
            } else {
                row->message->content = std::string(" ");
            }
            std::string preview = row->message->content.value_or(std::string());
            if (row->message->getIsGroup())
                preview = row->message->fromUserName.value_or(std::string()) + ":" + preview;
            user.content = preview;
        } else {
            // The preview follows the new message, not only its time (a
            // read-once one previews as its label, never as its text).
            row->message->content = s->content;
            row->message->isReadDel = s->isReadDel;
        }
        row->message->type = s->type;
        row->message->timeSend = s->timeSend;
        if (open) {
            user.msgsNew = 0;
            user.QV_updateNewMsgNum();
        } else {
            if (counted) {
                int64_t unread = ZPInteger(user.msgsNew);
                if (!isNotice) ++unread;
                // A recall takes one off only when the recalled message was unread.
                else if (m->isRead.value_or(1) == 0 && unread > 0) --unread;
                user.msgsNew = unread;
                user.QV_updateNewMsgNum();
            }
            user.timeSend = s->timeSend;
            user.updateTimeSend();
            if (isNotice) user.updateLastContent();
        }
        const auto at = std::find(qv_array.begin(), qv_array.end(), row);
        const bool pinned = msgRowsIsPinned(user);
        qv_array.erase(at);

        if (!s->getIsMySend() && !ZPOpenChat::isOpen(msgRowsConversation(*s)) && s->getIsGroup() && s->isAtMe()) {
            user.isAtMe = 1;
            user.updateIsAtMe();
        }
        if (pinned) {
            user.topTime = platform::wallNow();
            user.QV_updateTopTime();
            qv_array.insert(qv_array.begin(), row);
        } else {
            const auto place = std::min<size_t>(static_cast<size_t>(std::max(topNum, 0)), qv_array.size());
            qv_array.insert(qv_array.begin() + static_cast<std::ptrdiff_t>(place), row);
        }
        if (tableView) {
            tableView->QV_hideEmptyImage();
            tableView->reloadData();
        }
    } else {
        auto stored = QV_ZPUserObject::sharedUserInstance()->getUserById(t);
        if (stored) {
            auto added = QV_ZPMsgAndUserObject::unionWithMessage(s->copy(), stored);
            if (open) {
                stored->msgsNew = 0;
            } else if (counted && s->getIsGroup() && s->isAtMe()) {
                stored->isAtMe = 1;
                stored->updateIsAtMe();
            }
            const auto place = std::min<size_t>(static_cast<size_t>(std::max(topNum, 0)), qv_array.size());
            qv_array.insert(qv_array.begin() + static_cast<std::ptrdiff_t>(place), added);
            if (tableView) {
                tableView->QV_hideEmptyImage();
                tableView->QV_insertRow(static_cast<int>(place), 0);
                if (qv_array.size() >= 2) tableView->QV_gotoFirstRow(true);
            }
        }
    }
    if (counted) getTotalNewMsgCount();
}

// ---- a received message -----------------------------------------------------------------------

void QV_ZPMsg_QVViewController::QV_newMsgCome(const std::shared_ptr<QV_ZPMessageObject>& m) {
    if (!m) return;
    const std::string to = m->toUserId.value_or(std::string());
    const std::string from = m->fromUserId.value_or(std::string());
    if (QV_ZPLiveJid_QVManager::containsJid(to) || QV_ZPLiveJid_QVManager::containsJid(from)) return;
    if (!to.empty() && to == rJid) isTwoWithdrawal = 0;
    if (!msgRowsCounts(*m)) return;
    const std::string conversation = msgRowsConversation(*m);
    auto user = QV_ZPUserObject::sharedUserInstance()->getUserById(conversation);
    // A room's replayed history may close a gap noted at the last sync.
    if (m->isDelay && m->getIsGroup() && user) checkHistoryGap(*m, *user);
    if (m->isRepeat) return;

    const bool mine = m->getIsMySend();
    const bool open = ZPOpenChat::isOpen(conversation);
    const auto voice = QV_AudioPlayerTool::soundingPlayer();
    const bool muted = user && ZPInteger(user->offlineNoPushMsg) == 1;
    if (!mine && !open && !muted && !(voice && voice->qv_isPlaying())) {
        const double now = platform::monotonicNow();
        const auto& last = msgRowsLastAlert();
        if (!last || std::abs(now - *last) > 1.0) msgRowsPlayAlert();
    }
    if (!mine && !open && m->getIsGroup() && m->isAtMe()) {
        QV_ZPUserObject mark;
        mark.userId = m->getTableName();
        mark.isAtMe = 1;
        mark.updateIsAtMe();
    }
}

// ---- the unread total -----------------------------------------------------------------------

int64_t QV_ZPMsg_QVViewController::getTotalNewMsgCount() {
    int64_t total = 0;
    for (const auto& row : qv_array) total += ZPInteger(row->user->msgsNew);
    setQv_msgTotal(total);
    platform::Application::shared().setApplicationIconBadgeNumber(static_cast<int>(total));
    if (ZPXMPP::sharedInstance().isLogined != 0)
        ZPServer::sharedServer().users().QV_userChangeMsgNum(
            platform::Application::shared().applicationIconBadgeNumber(), {});
    return msgTotal_;
}

// ---- the table --------------------------------------------------------------------------------

const std::vector<std::shared_ptr<QV_ZPMsgAndUserObject>>& QV_ZPMsg_QVViewController::shownRows() const {
    return isSearchMode() ? searchArray : qv_array;
}

int QV_ZPMsg_QVViewController::numberOfRows(platform::TableView&, int section) {
    return section == 0 ? static_cast<int>(shownRows().size()) : 0;
}

double QV_ZPMsg_QVViewController::heightForRow(platform::TableView&, const platform::IndexPath&) {
    return kRowHeight;
}

std::shared_ptr<platform::TableViewCell> QV_ZPMsg_QVViewController::cellForRow(platform::TableView& table,
                                                                            const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_ZP_QV2Cell>(table.dequeueReusableCell("msg"));
    if (!cell) {
        cell = QV_ZP_QV2Cell::initWithStyle(platform::TableViewCellStyle::Default, "msg");
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
        tableView->QV_addToPool(cell);
    }
    const auto index = static_cast<size_t>(indexPath.row);
    const auto& rows = shownRows();
    if (indexPath.row < 0 || index >= rows.size()) return cell;
    const auto& row = rows[index];
    const QV_ZPUserObject& user = *row->user;
    cell->setTitle(msgRowsShownName(user));
    cell->user = row->user;
    cell->userId = user.userId;
    cell->roomId = user.roomId;
    cell->setIndex(indexPath.row);
    cell->setIsMsgVCCome(false);
    cell->setBage(std::to_string(ZPInteger(user.msgsNew)));
    cell->setIsNotPush(ZPInteger(user.offlineNoPushMsg) == 1);
    cell->setIsStick(msgRowsIsPinned(user));
    const double sent = row->message->timeSend ? *row->message->timeSend : 0;
    cell->setForTimeLabel(sent > 0 ? TimeUtil::getTimeStrStyle1(static_cast<int64_t>(sent)) : std::string());

    std::string preview = row->message->getLastContent();
    bool prefixed = false;
    if (!isSearchMode()) {
        const bool groupish = !!user.roomFlag || (user.roomId && !user.roomId->empty());
        if (ZPInteger(user.isAtMe) == 1 && groupish) {
            preview = localized("ZP_Someone@Me") + preview;
            prefixed = true;
        }
        if (user.lastInput && !user.lastInput->empty()) {
            preview = localized("ZP_Draft") + *user.lastInput;
            prefixed = true;
        }
    }
    if (prefixed || row->message->typeValue() == QV_ZPMessageObject::kTypeText) cell->setSubtitle(preview);
    else cell->setSuLabel(preview);
    cell->QV_headImageViewImageWithUserId(user.userId, user.roomId);
    if (cell->lineView) cell->lineView->setHidden(true);
    // Set only when it differs: a row shown again unchanged is not drawn again.
    if (cell->backgroundColor() != platform::Color::clearColor()) cell->setBackgroundColor(platform::Color::clearColor());
    QV_doAutoScroll(indexPath);
    return cell;
}

void QV_ZPMsg_QVViewController::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    const auto index = static_cast<size_t>(indexPath.row);
    const auto& rows = shownRows();
    if (indexPath.row < 0 || index >= rows.size()) return;
    const auto row = rows[index];
    const std::shared_ptr<QV_ZPUserObject> user = row->user;
    auto& app = platform::Application::shared();
    app.setApplicationIconBadgeNumber(
        std::max<int>(0, app.applicationIconBadgeNumber() - static_cast<int>(ZPInteger(user->msgsNew))));
    const int64_t line = isSearchMode() ? row->message->getLineNumWithUserId(user->userId) : 0;

    if (ZPInteger(nlohmann::json(user->userId)) == ZPInteger(nlohmann::json(kMsgRowsPayment)) && !user->userId.empty()) {
        auto notices = std::make_shared<QV_ZPTransferNotice_QVVC>();
        notices->init();
        ZPNavigation::push(notices);
        user->msgsNew = 0;
        user->QV_updateNewMsgNum();
        getTotalNewMsgCount();
        return;
    }

    auto chat = std::make_shared<QV_ZPChat_QVViewController>();
    chat->scrollLine = static_cast<int32_t>(line);
    chat->title = msgRowsShownName(*user);
    if (msgRowsIsGroupRow(*user)) {
        chat->roomJid = user->userId;
        chat->roomId = user->roomId;
        chat->groupStatus = ZPJsonOf(user->groupStatus);
        const int64_t status = ZPInteger(user->groupStatus);
        if (status != 0) {
            AppDelegateHooks::shared().showAlert(localized(status == 1   ? "ZPMsgList_RemovedFromGroup"
                                                           : status == 2 ? "ZPMsgList_GroupDissolved"
                                                                         : "ZPMsgList_GroupLocked"));
            return;
        }
        chat->chatRoom = ZPXMPP::sharedInstance().roomPool().joinRoom(user->userId, user->userNickname, false);
        chat->room = std::make_shared<QV_RoomData>();
        chat->room->QV_getDataFromDict(user->toDictionary());
        chat->newMsgCount = static_cast<int32_t>(ZPInteger(user->msgsNew));
        user->isAtMe = 0;
        user->updateIsAtMe();
    }
    chat->rowIndex = indexPath.row;
    chat->lastMsg = row->message;
    chat->setChatPerson(user);
    chat->init();
    ZPNavigation::push(chat);
    user->msgsNew = 0;
    user->QV_updateNewMsgNum();
    QV_cancelBtnAction();
    getTotalNewMsgCount();
}

// The messages tab's login state, the catch-up after each login (room
// resync, missed conversations, room joins) and the history gaps the
// rejoined rooms leave.

#include "QV_ZPMsg_QVViewController.h"

#include "ActivityIndicatorView.h"
#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "UserDefaults.h"
#include "ZPConversationNotifications.h"
#include "ZPJsonRead.h"
#include "ZPMultipleLogin.h"
#include "ZPServer+History.h"
#include "ZPReply.h"
#include "ZPSettingsKeys.h"
#include "ZPSynTask.h"
#include "ZPXMPP.h"

#include <cmath>

namespace {

// chatSyncTimeLen of my record as a whole number; 0 when unset.
int64_t msgSyncDays() {
    const auto& me = ZPServer::sharedServer().myself;
    return me ? ZPInteger(me->profile().chatSyncTimeLen) : 0;
}

// Carries the user id, so each account on this device has its own first sync.
std::string msgSyncFirstKey() { return "kISFirstGetLastChatList_" + ZPXMPP::myUserId(); }

} // namespace

void QV_ZPMsg_QVViewController::observeConnection() {
    // Run once by hand, as a login that came before the observer would otherwise go unnoticed.
    onLoginChanged();
    qv_addObserver(ZPXMPP::kLoginStateNotification, [this](const platform::Notification&) { onLoginChanged(); });
    qv_addObserver(zpconversations::kSyncRoomsCompleteNotification, [this](const platform::Notification&) {
        ++roomSyncsCompleted;
        // A new round: a retry still pending from an earlier one is dropped.
        lastChatRetries = 0;
        lastChatRetryTimer_.reset();
        getLastChatList();
    });
    observeRoomEvents();
    observeShareLink();
}

// isLogined 1 is online, 0 is connecting and any other value offline. Each call that finds the
// session online asks for the room sync; its completion runs getLastChatList, whose outcome joins
// the rooms, so this starts the whole catch-up.
void QV_ZPMsg_QVViewController::onLoginChanged() {
    ZPXMPP& session = ZPXMPP::sharedInstance();
    if (!loginSpinner) {
        loginSpinner = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::White);
        loginSpinner->setHidesWhenStopped(true);
        if (qv_tableHeader) qv_tableHeader->addSubview(loginSpinner);
        else view()->addSubview(loginSpinner);
    }
    if (session.isLogined == 1) {
        setTitle(localized("Quvo_ZPMsg_QuvoViewController_OnLine"));
        loginSpinner->stopAnimating();
        platform::post(zpconversations::kSyncRoomsNotification);
        startShareLinkJoin();
        return;
    }
    if (session.isLogined == 0) {
        const std::string title = localized("Quvo_ZPMsg_QuvoViewController_GoingOff");
        setTitle(title);
        // The spinner goes 10 points right of the centred title, so the title's width is measured
        // on a spare label first. A title 60 wide on a screen of 320 gives x = 30 + 160 + 10 =
        // 200.
        platform::Label measure;
        measure.setFont(platform::Font::systemFont(18));
        measure.setText(title);
        const double textWidth = measure.sizeThatFits({1e6, 1e6}).width;
        const double x = textWidth / 2 + platform::Screen::bounds().width() / 2 + 10;
        const double y = standardHeaderHeight() > 64 ? 56 : 32;
        loginSpinner->setFrame(platform::Rect(x, y, 20, 20));
        loginSpinner->startAnimating();
        return;
    }
    std::string title = localized("Quvo_ZPMsg_QuvoViewController_OffLine");
    if (session.isPasswordError)
        title = localized("Quvo_ZPMain_QuvoViewController_Message") + "(" + localized("ZP_PasswordError") + ")";
    setTitle(title);
    loginSpinner->stopAnimating();
}

void QV_ZPMsg_QVViewController::getLastChatList() {
    auto& defaults = platform::UserDefaults::standard();
    const std::string firstKey = msgSyncFirstKey();
    const int64_t days = msgSyncDays();
    // 0 stands for the whole history and stays so on a first sync with 0 or -1 days. Seven days
    // make it now less 7 * 86400 = 604800 seconds.
    double start = 0;
    if (defaults.boolValue(firstKey)) {
        start = std::trunc(ZPServer::sharedServer().lastOfflineTime);
    } else {
        if (days != 0 && days != -1)
            start = std::trunc(platform::wallNow() - static_cast<double>(days) * 86400);
        defaults.set(firstKey, true);
    }
    // Checked after the flag is set, so the first sync counts as done even when no request goes
    // out.
    if (days == -2) {
        ZPXMPP::sharedInstance().roomPool().createAll();
        return;
    }
    // The start is moved back, so a start of 1000000 asks from 997000; conversations that are
    // already listed may thus come again.
    ZPServer::sharedServer().history().QV_getLastChatListWithStartTime(
        start > 0 ? start - 3000 : 0,
        zpreply(weak_from_this())
            .onOk([this](const nlohmann::json&, const nlohmann::json& array) { lastChatListDidLoad(array); })
            .onFail([this] {
                lastChatListDidFail();
                return 0;
            })
            .onError([this] {
                lastChatListDidNotConnect();
                return 0;
            }));
}

// The conversations are merged and the rows read again first, then the gaps are noted, and the
// rooms are joined last: checkHistoryGap measures the messages a join brings against taskArray,
// which must be complete by then.
void QV_ZPMsg_QVViewController::lastChatListDidLoad(const nlohmann::json& items) {
    lastChatRetries = 0;
    // A reply that is not an array counts as an empty one: no gap is noted, and the rooms are
    // still joined.
    const nlohmann::json list = items.is_array() ? items : nlohmann::json::array();
    QV_ZPUserObject::sharedUserInstance()->QV_updateUserLastChatList(list);
    if (!list.empty()) QV_getServerData();
    taskArray.clear();
    for (const auto& item : list) {
        if (!item.is_object() || ZPInteger(item.value("isRoom", nlohmann::json())) != 1) continue;
        const auto jidEntry = item.find("jid");
        if (jidEntry == item.end() || !jidEntry->is_string() || jidEntry->get<std::string>().empty()) continue;
        const std::string jid = jidEntry->get<std::string>();
        auto page = QV_ZPMessageObject::sharedInstance()->fetchMessageListWithUser(jid, 0, 20, 0);
        if (!page) continue;
        std::shared_ptr<QV_ZPMessageObject> first;
        // Tips are passed over, so the gap starts at the first other message of the page. A room
        // with no page, or with only tips on it, gets no gap.
        for (const auto& m : *page)
            if (m && m->typeValue() != QV_ZPMessageObject::kTypeTip) {
                first = m;
                break;
            }
        if (!first) continue;
        HistoryGap gap;
        gap.userId = jid;
        if (const auto t = item.find("timeSend"); t != item.end() && t->is_number()) gap.lastTime = t->get<double>();
        gap.startTime = first->timeSend;
        gap.startMsgId = first->messageId;
        if (auto room = QV_ZPUserObject::sharedUserInstance()->getUserById(jid); room && room->roomId)
            gap.roomId = room->roomId;
        taskArray.push_back(std::move(gap));
    }
    ZPXMPP::sharedInstance().roomPool().createAll();
}

void QV_ZPMsg_QVViewController::lastChatListDidFail() {
    lastChatRetries = 0;
    ZPXMPP::sharedInstance().roomPool().createAll();
}

void QV_ZPMsg_QVViewController::lastChatListDidNotConnect() {
    // The cap counts repeats: after the first request come up to three more, each 5 seconds after
    // a failure, and the fourth failure joins the rooms. The count survives a retry, because
    // getLastChatList does not reset it.
    if (lastChatRetries >= kLastChatRetryCap) {
        ZPLOG_INFO("messages tab: the missed conversations could not be fetched; joining the rooms anyway");
        lastChatRetries = 0;
        ZPXMPP::sharedInstance().roomPool().createAll();
        return;
    }
    ++lastChatRetries;
    lastChatRetryTimer_ = platform::RunLoop::main().postAfter(kLastChatRetrySeconds, [this] { getLastChatList(); });
}

// With a start of 100, a message sent at 150 ends the gap and stores the task; one at 160 then
// changes nothing, while one at 100 or before removes the gap, even after its end was set.
void QV_ZPMsg_QVViewController::checkHistoryGap(const QV_ZPMessageObject& msg, const QV_ZPUserObject& row) {
    auto gap = std::find_if(taskArray.begin(), taskArray.end(),
                            [&](const HistoryGap& g) { return g.userId == row.userId; });
    if (gap == taskArray.end()) return;
    const double sent = msg.timeSend.value_or(0);
    if (gap->startTime && sent <= *gap->startTime) {
        taskArray.erase(gap);
        // The iterator is no longer valid after the erase, so nothing below may run.
        return;
    }
    if (gap->endTime) return;
    gap->endTime = sent;
    gap->endMsgId = msg.messageId;
    ZPSynTask task;
    task.userId = gap->userId;
    task.roomId = gap->roomId;
    task.startTime = gap->startTime;
    task.endTime = gap->endTime;
    task.lastTime = gap->lastTime;
    task.startMsgId = gap->startMsgId;
    task.endMsgId = gap->endMsgId;
    if (!task.insert()) ZPLOG_INFO("messages tab: a history gap could not be stored");
}

void QV_ZPMsg_QVViewController::checkPasswordChangedNotice() {
    auto& defaults = platform::UserDefaults::standard();
    if (!defaults.boolValue(zpdefaults::kPasswordHasModifyed)) return;
    updateUserInfoSentToServer();
    // The flag goes after the notice, and synchronize stores that at once, so the next appearance
    // does not send it again.
    defaults.set(zpdefaults::kPasswordHasModifyed, false);
    defaults.synchronize();
}

void QV_ZPMsg_QVViewController::updateUserInfoSentToServer() {
    const auto& me = ZPServer::sharedServer().myself;
    // Without my record or its id the notice would have no sender, so none goes out.
    if (!me || me->userId.empty()) return;
    auto notice = std::make_shared<QV_ZPMessageObject>();
    notice->setTimeSend(platform::wallNow());
    notice->fromUserId = me->userId;
    notice->fromUserName = me->userNickname;
    notice->isGroup = false;
    notice->type = QV_ZPMessageObject::kTypeUserProfileChanged;
    ZPMultipleLogin::sharedInstance()->sendToMyOnlineDevices(notice);
}

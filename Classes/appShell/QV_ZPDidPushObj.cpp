/*
 * Routes a stored notification payload to a screen by its type number, and falls back to the
 * conversation whose id it carries. A login notification triggers didReceiveRemoteNotif, which
 * removes the payload from the user defaults and then picks one of the open methods. Those select
 * a tab on the main screen and push the target through ZPNavigation. The conversation path also
 * brings the unread figures down, and for this it reads the row's count before anything sets it to
 * 0. keptPayload works on the other end: it cuts a payload down to the keys the routing reads.
 */
#include "QV_ZPDidPushObj.h"

#include "AppDelegate.h"
#include "Application.h"
#include "Log.h"
#include "QV_Addressbook_QVController.h"
#include "QV_RoomData.h"
#include "QV_WeiboViewControlle.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPFriendObject.h"
#include "QV_ZPMain_QVViewController.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMsg_QVViewController.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPTransferNotice_QVVC.h"
#include "QV_ZPUserObject.h"
#include "UserDefaults.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer.h"
#include "ZPSessionNotifications.h"
#include "ZPXMPP.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

// The instance lives in a slot that can be emptied, so after resetForTesting the next
// sharedInstance call builds a new one and observes again.
std::shared_ptr<QV_ZPDidPushObj>& didPushObjSlot() {
    static std::shared_ptr<QV_ZPDidPushObj> instance;
    return instance;
}

// A payload's value as text: texts as they are, numbers in decimal.
std::string pushPayloadText(const nlohmann::json& payload, const char* key) {
    // A missing key, a null, a fraction and a boolean all read as empty text, and so does any key
    // of a payload that is not a dictionary.
    auto it = payload.find(key);
    if (it == payload.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
    return {};
}

bool isFeedReminderType(int64_t type) { return type == 301 || type == 302 || type == 304; }
bool isFriendRequestType(int64_t type) { return type >= 500 && type <= 599; }

// A record of the conversation's last message, for the screens it opens.
std::shared_ptr<QV_ZPMessageObject> lastMessageOf(const QV_ZPUserObject& row) {
    // Built from the conversation's row, not read from the stored messages. The row's id goes in
    // as the sender whoever wrote the last message, and the receiver stays unset while nobody is
    // signed in.
    auto message = std::make_shared<QV_ZPMessageObject>();
    message->content = row.content;
    message->type = ZPInteger32(row.type);
    message->timeSend = row.timeSend;
    message->fromUserId = row.userId;
    if (auto& me = ZPServer::sharedServer().myself) message->toUserId = me->userId;
    return message;
}

void lowerIconBadge(int64_t by) {
    auto& app = platform::Application::shared();
    // Stops at 0: a badge of 2 lowered by 5 becomes 0, not -3.
    app.setApplicationIconBadgeNumber(static_cast<int>(std::max<int64_t>(0, app.applicationIconBadgeNumber() - by)));
}

} // namespace

nlohmann::json QV_ZPDidPushObj::keptPayload(const nlohmann::json& payload) {
    nlohmann::json kept = nlohmann::json::object();
    if (!payload.is_object()) return kept;
    for (const char* key : {"messageType", "roomJid", "from"}) {
        const auto it = payload.find(key);
        // A key the payload lacks stays out of the result; pushPayloadText later reads it as
        // empty, just like the "" kept for a null.
        if (it == payload.end()) continue;
        if (it->is_null())
            kept[key] = "";
        else if (it->is_number_integer() || (it->is_string() && it->get_ref<const std::string&>().size() <= kMaxKeptText))
            kept[key] = *it;
        else
            ZPLOG_WARN("push: the payload's \"{}\" is no short text or whole number; not kept", key);
    }
    return kept;
}

std::shared_ptr<QV_ZPDidPushObj> QV_ZPDidPushObj::sharedInstance() {
    auto& slot = didPushObjSlot();
    if (!slot) {
        // The constructor is private, so std::make_shared cannot reach it. The slot must be filled
        // before observeLogin, which takes its weak pointer from there.
        slot = std::shared_ptr<QV_ZPDidPushObj>(new QV_ZPDidPushObj());
        slot->observeLogin();
    }
    return slot;
}

void QV_ZPDidPushObj::resetForTesting() { didPushObjSlot().reset(); }

void QV_ZPDidPushObj::observeLogin() {
    std::weak_ptr<QV_ZPDidPushObj> weak = didPushObjSlot();
    loginObserver_ = platform::observe(zpsession::kLoginStateNotification, [weak] {
        if (auto self = weak.lock()) self->onLoginChanged();
    });
}

void QV_ZPDidPushObj::onLoginChanged() {
    if (ZPXMPP::sharedInstance().isLogined == 1) didReceiveRemoteNotif();
}

bool QV_ZPDidPushObj::didReceiveRemoteNotif() {
    auto& defaults = platform::UserDefaults::standard();
    const auto payload = defaults.dictionary(kStoredPayloadKey);
    if (!payload) return false;
    // The main tab screen opens what the payload names; until it is there
    // (nobody signed in), the payload waits.
    AppDelegate& app = AppDelegate::shared();
    if (!app.mainVc || !app.navigation) {
        ZPLOG_INFO("push: no main screen yet; the payload waits for it");
        return false;
    }
    // Taken out before the routing, so a login change during or after it finds nothing to repeat.
    // A payload whose conversation is not found below is used up as well.
    defaults.remove(kStoredPayloadKey);
    defaults.synchronize();

    QV_ZPMain_QVViewController& main = *app.mainVc;
    const int64_t type = ZPIntegerOfText(pushPayloadText(*payload, "messageType"));
    if (isFeedReminderType(type)) {
        app.navigation->popToRootViewController();
        openFeed(main);
        return true;
    }
    if (isFriendRequestType(type)) {
        app.navigation->popToRootViewController();
        openFriendRequests(main);
        return true;
    }
    // The group's JID wins over the sender, so a group message opens the group. With an empty
    // "roomJid" and "from" set to "123", the conversation is "123".
    std::string conversationId = pushPayloadText(*payload, "roomJid");
    if (conversationId.empty()) conversationId = pushPayloadText(*payload, "from");
    auto row = conversationId.empty() ? nullptr
                                      : QV_ZPUserObject::sharedUserInstance()->getUserById(conversationId);
    if (!row) {
        ZPLOG_INFO("push: the payload names no stored conversation; nothing opened");
        return false;
    }
    // Popped only once the row is known, so a payload that opens nothing leaves the user on the
    // current screen.
    app.navigation->popToRootViewController();
    openConversation(main, row);
    return true;
}

void QV_ZPDidPushObj::openFeed(QV_ZPMain_QVViewController& main) {
    main.doSelected(main.findTabIndex());
    auto feed = std::make_shared<QV_WeiboViewControlle>();
    feed->user = ZPServer::sharedServer().myself;
    feed->init();
    ZPNavigation::push(feed);
}

void QV_ZPDidPushObj::openFriendRequests(QV_ZPMain_QVViewController& main) {
    main.doSelected(1);
    if (auto entry = QV_ZPUserObject::sharedUserInstance()->getUserById(kNewFriendsId)) entry->msgsNew = 0;
    auto message = std::make_shared<QV_ZPMessageObject>();
    // This record exists only to carry the id whose unread count the next call clears, so the id
    // has to be set first.
    message->toUserId = std::string(kNewFriendsId);
    message->QV_updateNewMsgsTo0();
    auto requests = QV_ZPFriendObject::sharedInstance();
    // The single requests keep counts of their own beside the entry's. Only those above 0 are
    // updated, and a list that cannot be fetched is passed over.
    if (auto all = requests->QV_fetchAllFriendsFromLocal()) {
        for (const auto& request : *all)
            if (request && ZPInteger(request->msgsNew) > 0) requests->updateNewMsgUserId(request->userId, 0);
    }
    if (main.addressbookVC) main.addressbookVC->showNewMsgCount(0);
    auto screen = std::make_shared<QV_ZPNewFriend_QVViewController>();
    screen->init();
    ZPNavigation::push(screen);
}

void QV_ZPDidPushObj::openConversation(QV_ZPMain_QVViewController& main, const std::shared_ptr<QV_ZPUserObject>& row) {
    main.doSelected(0);
    auto message = lastMessageOf(*row);
    // Read before the branches below can set msgsNew to 0. With a total of 7 and 3 unread here,
    // the message list's total becomes 4; the new-friends row does not lower that total.
    const int64_t unread = ZPInteger(row->msgsNew);
    if (row->userId != kNewFriendsId && main.msgVc) main.msgVc->setQv_msgTotal(main.msgVc->qv_msgTotal() - unread);
    lowerIconBadge(unread);

    if (row->userId == kNewFriendsId) {
        auto screen = std::make_shared<QV_ZPNewFriend_QVViewController>();
        screen->init();
        ZPNavigation::push(screen);
    } else if (ZPIntegerOfText(row->userId) == kPaymentNoticeId) {
        auto screen = std::make_shared<QV_ZPTransferNotice_QVVC>();
        screen->init();
        ZPNavigation::push(screen);
        row->msgsNew = 0;
        message->QV_updateNewMsgsTo0();
    } else {
        openChat(main, row, message);
    }
    // The list reads its rows again (their counts changed here) and sums them.
    if (main.msgVc) main.msgVc->QV_getServerData();
}

void QV_ZPDidPushObj::openChat(QV_ZPMain_QVViewController& main, const std::shared_ptr<QV_ZPUserObject>& row,
                               const std::shared_ptr<QV_ZPMessageObject>& message) {
    auto chat = std::make_shared<QV_ZPChat_QVViewController>();
    chat->title = row->remarkName && !row->remarkName->empty() ? *row->remarkName : row->userNickname;
    // Either sign is enough for a group: a flag above 0 or a room id that is not empty.
    const bool isGroup = ZPInteger(row->roomFlag) > 0 || (row->roomId && !row->roomId->empty());
    if (isGroup) {
        chat->roomJid = row->userId;
        chat->roomId = row->roomId;
        chat->groupStatus = ZPJsonOf(row->groupStatus);
        // Only a member joins the room; a group left, lost or dissolved opens
        // with its history alone.
        if (ZPInteger(row->groupStatus) == 0)
            chat->chatRoom = ZPXMPP::sharedInstance().roomPool().joinRoom(row->userId, row->userNickname, false);
        chat->room = std::make_shared<QV_RoomData>();
        chat->room->QV_getDataFromDict(row->toDictionary());
        // Copied here because msgsNew is set to 0 further down, once the screen has been pushed.
        chat->newMsgCount = ZPInteger(row->msgsNew);
        row->isAtMe = 0;
        row->updateIsAtMe();
    }
    chat->lastMsg = message;
    chat->setChatPerson(row);
    chat->init();
    ZPNavigation::push(chat);
    // Asking for the view loads it if the push has not done so, while the row still holds its
    // unread count.
    chat->view();
    row->msgsNew = 0;
    message->QV_updateNewMsgsTo0();
    if (main.msgVc) main.msgVc->QV_cancelBtnAction();
}

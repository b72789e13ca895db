// The server's list of last chats, merged into the conversation rows after
// the user comes online, so that the conversation list shows what happened
// while the device was away.

#include "QV_ZPUserObject.h"

#include "Clock.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "ZPStoreNotifications.h"
#include "QV_DESUtil.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "RunLoop.h"
#include "ZPJsonRead.h"
#include "ZPOpenChat.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Further than this from 1970 a number is no time.
constexpr double kMaxTime = 1e14;
// The opening line of a partner without a row waits for the friend list to
// be refreshed.
constexpr double kOpeningLineDelay = 2.0;

// The type number of an item: an integer or a text holding one.
std::optional<int> typeOf(const nlohmann::json& item) {
    const auto* v = ZPEntry(item, "type");
    if (!v) return std::nullopt;
    const auto number = ZPDate(v);
    if (!number || std::trunc(*number) != *number || std::fabs(*number) > 1e9) return std::nullopt;
    return static_cast<int>(*number);
}

// The send time of an item, seconds since 1970 (possibly with a fraction).
std::optional<double> timeOf(const nlohmann::json& item) {
    const auto t = ZPDate(ZPEntry(item, "timeSend"));
    if (!t || !std::isfinite(*t) || std::fabs(*t) > kMaxTime) return std::nullopt;
    return t;
}

bool isEnciphered(const nlohmann::json& item) { return ZPTruth(ZPEntry(item, "isEncrypt")); }

// The item's content as its sender wrote it: deciphered with the key of
// the whole seconds of its send time and its message id when the item is
// enciphered. Deciphering that gives no text gives the empty text.
std::optional<std::string> plainContentOf(const nlohmann::json& item, std::int64_t wholeSeconds) {
    auto content = ZPIdText(ZPEntry(item, "content"));
    if (!isEnciphered(item)) return content;
    const auto key =
        QV_ZPMessageObject::contentKeyFor(static_cast<double>(wholeSeconds), ZPIdText(ZPEntry(item, "messageId")));
    return QV_DESUtil::decryptDESStr(content, key).value_or(std::string());
}

// A room notice (kTypeRoomNotice) of the list, stored as a message of its room.
void storeRoomNotice(const nlohmann::json& item, const nlohmann::json& plainItem) {
    auto notice = std::make_shared<QV_ZPMessageObject>();
    notice->messageId = ZPIdText(ZPEntry(item, "messageId"));
    if (!notice->messageId || notice->messageId->empty()) {
        ZPLOG_WARN("last chats: a room notice without a message id is not stored");
        return;
    }
    notice->fromUserId = ZPIdText(ZPEntry(item, "from"));
    notice->fromUserName = ZPIdText(ZPEntry(item, "fromUserName"));
    notice->isEncrypt = isEnciphered(item) ? 1 : 0;
    notice->objectId = ZPIdText(ZPEntry(item, "jid"));
    // The server's time: no clock offset is added to it.
    const auto sent = timeOf(item);
    notice->timeSend = sent && *sent > 0 ? sent : std::nullopt;
    notice->isTimeSendCorrected = true;
    notice->toUserId = ZPIdText(ZPEntry(item, "userId"));
    notice->toUserName = ZPIdText(ZPEntry(item, "toUserName"));
    notice->type = QV_ZPMessageObject::kTypeRoomNotice;
    notice->content.reset();
    if (const auto* content = ZPEntry(plainItem, "content")) {
        const auto parsed =
            content->is_string() ? nlohmann::json::parse(content->get_ref<const std::string&>(), nullptr, false)
                                 : *content;
        if (parsed.is_object()) notice->content = ZPIdText(ZPEntry(parsed, "text"));
    }
    notice->insert(notice->objectId);
}

// The message an item names, as the admission weighs it: its fields as the
// server lists them, the plain content, sent by the account the server
// filed it under. The server files a room's message under the room it
// went through, so a room command there names that room.
ZPXMPP::ArchivedMessage archivedOf(const nlohmann::json& item, const nlohmann::json& plainItem, const std::string& jid,
                                   int type, double sent) {
    auto m = std::make_shared<QV_ZPMessageObject>();
    m->messageId = ZPIdText(ZPEntry(item, "messageId"));
    m->type = type;
    m->content = ZPIdText(ZPEntry(plainItem, "content"));
    m->fromUserId = ZPIdText(ZPEntry(item, "from"));
    m->fromUserName = ZPIdText(ZPEntry(item, "fromUserName"));
    m->toUserId = ZPIdText(ZPEntry(item, "to"));
    m->toUserName = ZPIdText(ZPEntry(item, "toUserName"));
    m->timeSend = sent;
    m->isTimeSendCorrected = true;
    ZPXMPP::ArchivedMessage archived;
    archived.inRoom = QV_ZPMessageObject::isRoomConversation(jid);
    if (archived.inRoom && m->isRoomControlMsg()) m->objectId = jid;
    archived.msg = m;
    archived.serverId = m->messageId.value_or(std::string());
    archived.conversation = jid;
    archived.sender = m->fromUserId.value_or(std::string());
    archived.receiver = m->toUserId.value_or(std::string());
    return archived;
}

// The local opening line of a conversation whose partner has no row yet.
struct OpeningLine {
    std::string from;
    std::string to;
    // The id of the item's own message, when it has one.
    std::optional<std::string> itemMessageId;
    // The line's own id: the same for every sync that brings the item again.
    std::string lineId;
};

void storeOpeningLine(const OpeningLine& line) {
    auto msg = std::make_shared<QV_ZPMessageObject>();
    msg->messageId = line.lineId;
    msg->type = QV_ZPMessageObject::kTypeText;
    msg->fromUserId = line.from;
    msg->toUserId = line.to;
    msg->content = localized("Quvo_ZPFriendObject_StartChat");
    msg->setTimeSend(platform::wallNow());
    // The item's message arrived here before: the chat has its first line.
    if (line.itemMessageId &&
        QV_ZPMessageObject::sharedInstance()->getMsgWithMsgIdToUserId(*line.itemMessageId, msg->getTableName()))
        return;
    if (!msg->insert()) return; // stored by an earlier sync, or refused
    msg->updateLastSend(0);
    msg->notifyNewMsg();
}

} // namespace

bool QV_ZPUserObject::QV_updateUserLastChatList(const nlohmann::json& list) {
    if (!list.is_array()) {
        ZPLOG_WARN("last chats: the reply holds no list; nothing merged");
        return true;
    }
    std::size_t malformed = 0;
    for (const auto& item : list) {
        const auto type = item.is_object() ? typeOf(item) : std::nullopt;
        const auto jid = item.is_object() ? ZPIdText(ZPEntry(item, "jid")) : std::nullopt;
        const auto sent = item.is_object() ? timeOf(item) : std::nullopt;
        if (!type || !jid || jid->empty() || !sent) {
            ++malformed;
            continue;
        }
        if (*type == QV_ZPMessageObject::kTypeRecall) continue;
        const auto& blocked = ZPXMPP::sharedInstance().blackList;
        if (std::find(blocked.begin(), blocked.end(), *jid) != blocked.end()) continue;

        const auto wholeSeconds = static_cast<std::int64_t>(std::trunc(*sent));
        // The preview is composed from the plain content.
        nlohmann::json plainItem = item;
        if (isEnciphered(item)) plainItem["content"] = plainContentOf(item, wholeSeconds).value_or(std::string());
        // Only what a delivered message could leave: not a message that
        // burnt here, nor one its sender may not send.
        if (const std::string why =
                ZPXMPP::sharedInstance().archivedRefusal(archivedOf(item, plainItem, *jid, *type, *sent));
            !why.empty()) {
            ZPLOG_WARN("last chats: an item refused ({}); skipped", why);
            continue;
        }

        auto row = getUserById(*jid);
        if (row && ZPOpenChat::isOpen(row->userId))
            platform::post(zpstore::kChatVCMessageSyncNotification, wholeSeconds);

        const std::string preview = QV_ZPMessageObject::getLastListContent(plainItem);

        if (row) {
            if (preview.empty()) continue;
            row->content = preview;
            row->type = *type;
            row->timeSend = static_cast<double>(wholeSeconds);
            row->update();
            if (*type == QV_ZPMessageObject::kTypeRoomNotice) storeRoomNotice(item, plainItem);
            continue;
        }

        platform::post(zpstore::kFriendListRefreshNotification, notificationUser());
        OpeningLine line;
        const auto from = ZPIdText(ZPEntry(item, "from"));
        const auto to = ZPIdText(ZPEntry(item, "to"));
        if (!from || from->empty() || !to || to->empty()) {
            ZPLOG_WARN("last chats: an item without sender or receiver gets no opening line");
            continue;
        }
        line.from = *from;
        line.to = *to;
        line.itemMessageId = ZPIdText(ZPEntry(item, "messageId"));
        if (line.itemMessageId && line.itemMessageId->empty()) line.itemMessageId.reset();
        const std::string seed = "opening line " + *jid + " " +
                                 (line.itemMessageId ? *line.itemMessageId : std::to_string(wholeSeconds));
        line.lineId = ZPServer::QV_getMD5StringWithStr(seed).value_or(std::string());
        if (line.lineId.empty()) continue;
        platform::RunLoop::main().postAfter(kOpeningLineDelay, [line] { storeOpeningLine(line); });
    }
    if (malformed > 0) ZPLOG_WARN("last chats: {} items without type, partner or send time were skipped", malformed);
    return true;
}

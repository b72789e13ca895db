// Read receipts (kTypeReadReceipt): sending one for a message that was read,
// counting and listing the readers of a group message, and storing pages of
// the server's history.

#include "QV_ZPMessageObject.h"

#include "Clock.h"
#include "Database.h"
#include "Log.h"
#include "QV_ZPUserObject.h"
#include "Utf16.h"
#include "ZPJsonRead.h"
#include "ZPServer.h"
#include "ZPXMPP.h"
#include "QV_ZPMessageObject+Shared.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

using platform::SqlValue;

namespace {

// A room JID is 16 characters or more; user ids are shorter.
constexpr std::size_t kRoomIdMinLength = 16;

} // namespace

bool QV_ZPMessageObject::isRoomConversation(const std::string& id) {
    return platform::utf16Length(id) >= kRoomIdMinLength;
}

namespace {

constexpr double kSecondsPerDay = 24 * 3600;

// The conversation's expiry period in days ("chatRecordTimeOut" of its row
// in "friend"); 0 when there is none.
double expiryDaysOf(const std::string& peerId) {
    const auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(peerId);
    if (!row || !row->chatRecordTimeOut) return 0;
    const nlohmann::json text = *row->chatRecordTimeOut;
    const auto days = ZPDate(&text);
    return days && std::isfinite(*days) && *days > 0 ? *days : 0;
}

// The "isRead" of a history entry when it is a usable number or boolean.
std::optional<int> entryIsRead(const nlohmann::json& entry) {
    const auto* v = ZPEntry(entry, "isRead");
    if (!v) return std::nullopt;
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    if (v->is_number_integer() || (v->is_number_float() && std::isfinite(v->get<double>()))) {
        const auto i = ZPInteger(*v);
        if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) return static_cast<int>(i);
    }
    ZPLOG_WARN("history: an entry's \"isRead\" is no number; the message counts as read");
    return std::nullopt;
}

// Whether the session still holds a receipt of mine for message `readId`
// to `peer`: sent and awaiting its acknowledgement, or waiting for the
// stream. One that failed (isSend -2) is not pending, so a retry may go; an
// acknowledged one has left the pool and marked the message read.
bool receiptsPendingFor(const std::string& readId, const std::string& peer, const std::string& me) {
    const auto& pool = ZPXMPP::sharedInstance().poolSendRead;
    return std::any_of(pool.begin(), pool.end(), [&](const std::shared_ptr<QV_ZPMessageObject>& r) {
        return r && r->typeValue() == QV_ZPMessageObject::kTypeReadReceipt && r->content == readId &&
               r->fromUserId == me && r->toUserId == peer && r->isSend.value_or(0) != -2;
    });
}

} // namespace

// ---- sending a receipt ---------------------------------------------------------------------

void QV_ZPMessageObject::QV_sendAlreadyRead_QVMsg() {
    const std::string me = myUserId();
    if (me.empty()) return;
    if (isSend.value_or(0) == 0) return;
    if (getIsGroup() && !showRead) return;
    if (!isVisible()) return;
    if (isRead.value_or(0) != 0) return;
    if (getIsMySend()) return;
    const std::optional<std::string>& peer = getIsGroup() ? toUserId : fromUserId;
    if (!peer || peer->empty()) {
        ZPLOG_WARN("read receipt: the message names no author or room; none sent");
        return;
    }
    if (!messageId || messageId->empty()) {
        setMsgId();
    } else if (receiptsPendingFor(*messageId, *peer, me)) {
        // Drawn again before the receipt was acknowledged: it is on its way.
        return;
    }

    auto receipt = std::make_shared<QV_ZPMessageObject>();
    receipt->type = kTypeReadReceipt;
    receipt->content = messageId;
    receipt->fromUserId = me;
    const auto& myself = ZPServer::sharedServer().myself;
    if (myself) receipt->fromUserName = myself->userNickname;
    receipt->toUserId = peer;
    receipt->isGroup = isGroup;
    receipt->isRead = 1;
    receipt->setTimeSend(platform::wallNow());
    receipt->sendCount = 10;
    receipt->setMsgId();

    if (!receipt->insert()) ZPLOG_WARN("read receipt: could not be stored; sent all the same");
    ZPXMPP::sharedInstance().sendMessage(receipt, getIsGroup() ? peer : std::nullopt);
}

// ---- counting and listing readers ----------------------------------------------------------------

bool QV_ZPMessageObject::updateReadPersons(const std::optional<std::string>& msgId) {
    if (!msgId || msgId->empty()) return false;
    const std::string room = toUserId.value_or(std::string());
    const std::string table = quotedMsgTableName(room);
    if (table.empty() || !checkMsgTableCreated(room, false)) return false;
    auto db = msgshared::myDatabase();
    if (!db) return false;
    const bool mine = getIsMySend();
    if (mine) {
        isRead = 1;
        isSend = 1;
    }
    // An empty or missing count counts as 0.
    const std::string sql = "UPDATE " + table + " SET " + (mine ? "isRead=1, " : "") +
                            "isSend=1, readPersons=(CASE WHEN readPersons IS NULL OR readPersons='' THEN 0 "
                            "ELSE readPersons END)+1 WHERE messageId=?";
    return db->executeUpdate(sql, *msgId);
}

std::optional<QV_ZPMessageObject::ReadList> QV_ZPMessageObject::fetchReadList() {
    if (myUserId().empty()) return std::nullopt;
    ReadList readers;
    if (!messageId || messageId->empty()) return readers;
    const std::string room = toUserId.value_or(std::string());
    const std::string table = quotedMsgTableName(room);
    if (table.empty() || !checkMsgTableCreated(room, false)) return readers;
    auto db = msgshared::myDatabase();
    if (!db) return readers;
    // Only receipts count: a text that happens to hold the id is no reader.
    // The type is written, not bound, so that the receipt index (partial on
    // that very condition) serves the lookup: the pill asks per visible row.
    auto rs = db->executeQuery("SELECT fromUserId, fromUserName, timeSend FROM " + table + " WHERE " +
                                   msgshared::typeIs<kTypeReadReceipt> + " AND content=? ORDER BY messageNo",
                               *messageId);
    while (rs.next()) {
        auto reader = std::make_shared<QV_ZPUserObject>();
        if (!rs.columnIsNull(0)) reader->userId = rs.stringForColumn(0);
        if (!rs.columnIsNull(1)) reader->userNickname = rs.stringForColumn(1);
        if (!rs.columnIsNull(2)) {
            const double t = rs.doubleForColumn(2);
            if (std::isfinite(t)) reader->timeSend = t;
        }
        readers.push_back(std::move(reader));
    }
    return readers;
}

// ---- history -------------------------------------------------------------------------------------

void QV_ZPMessageObject::getHistory(const nlohmann::json& items, const std::string& userId) {
    if (myUserId().empty()) return;
    if (!items.is_array()) {
        ZPLOG_WARN("history: the reply holds no list of messages; nothing stored");
        return;
    }
    if (userId.empty() || quotedMsgTableName(userId).empty()) {
        ZPLOG_WARN("history: no conversation to store into; nothing stored");
        return;
    }
    const bool isRoom = isRoomConversation(userId);
    std::size_t skipped = 0;
    for (const auto& entry : items) {
        auto m = std::make_shared<QV_ZPMessageObject>();
        const bool parsed = isRoom ? m->fromGroupXmlDict(entry) : m->fromXmlDict(entry);
        if (!parsed || !m->messageId || m->messageId->empty()) {
            // Without an id a message could not be told from itself on the
            // next page or the next import.
            ++skipped;
            continue;
        }
        if (isRoom) m->isGroup = true;
        // What a delivered message must pass, with the sender its stanza
        // names (the one the server routed it from), before it is changed
        // into what the chat shows.
        const HistoryEnvelope envelope = historyEnvelope(entry);
        ZPXMPP::ArchivedMessage archived;
        archived.msg = m;
        archived.bodyText = envelope.bodyText;
        archived.serverId = envelope.serverId;
        archived.conversation = userId;
        archived.inRoom = isRoom;
        archived.sender = envelope.from;
        archived.receiver = envelope.to;
        if (const std::string why = ZPXMPP::sharedInstance().archivedRefusal(archived); !why.empty()) {
            ZPLOG_WARN("history: an archived message refused ({}); not stored", why);
            continue;
        }
        setRemindMsg(*m);
        m->toUserId = userId;
        const bool mine = m->getIsMySend();
        const auto archivedIsRead = mine ? entryIsRead(entry) : std::nullopt;
        m->isRead = archivedIsRead.value_or(1);
        // The archived send time is the server's already (the body's time
        // is marked corrected, so no clock offset is added on storing).
        const auto bodyDeleteTime = m->deleteTime;
        if (!m->insert(userId)) continue;
        if (!m->rememberServerId(envelope.serverId))
            ZPLOG_WARN("history: the server's id of a read-once message could not be stored");
        if (!mine) continue;

        // A message of mine expires when the body says, else after the
        // conversation's period counted from when it was sent; storing gave
        // it the period counted from now.
        std::optional<double> expiry;
        if (bodyDeleteTime && std::isfinite(*bodyDeleteTime) && *bodyDeleteTime > 0) {
            expiry = bodyDeleteTime;
        } else if (const double days = expiryDaysOf(userId); days > 0 && m->timeSend) {
            const double at = *m->timeSend + days * kSecondsPerDay;
            if (std::isfinite(at)) expiry = at;
        }
        if (expiry == m->deleteTime) continue;
        m->deleteTime = expiry;
        auto db = msgshared::myDatabase();
        if (!db || !db->executeUpdate("UPDATE " + quotedMsgTableName(userId) + " SET deleteTime=? WHERE messageId=?",
                                      SqlValue(expiry), *m->messageId))
            ZPLOG_WARN("history: the expiry of an archived message of mine could not be written");
    }
    if (skipped > 0) ZPLOG_WARN("history: {} entries without a readable body or message id were skipped", skipped);
}

// The message tables: one per conversation ("msg_" + peer id) in the
// signed-in user's database. Creating and migrating them, the rules of
// insert(), the conversation summary, the single-message updates, deleting,
// clearing and expiry, and the lookups of one message.

#include "QV_ZPMessageObject.h"

#include "TextUtf8.h"
#include "AppDelegateHooks.h"
#include "Base64.h"
#include "Clock.h"
#include "Database.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "ZPJsonRead.h"
#include "ZPMessageTypes.h"
#include "ZPOpenChat.h"
#include "ZPServer.h"
#include "TableSchema.h"
#include "ZPXMPP.h"
#include "QV_ZPMessageObject+Shared.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

using platform::SqlValue;
using Msg = QV_ZPMessageObject;

namespace {

// The columns of a message table, in creation order. objectId holds text
// (room JIDs, mention lists, JSON), so a new table declares it as text: an
// id such as "007" reads back as it was stored. Tables made before keep the
// INTEGER column they were created with (SQLite cannot change a column's
// type in place). One table per peer, so each statement names its table.
constexpr platform::TableColumn kMessageColumns[] = {
    {"messageNo", "INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE"},
    {"fromUserId", "VARCHAR"},
    {"toUserId", "VARCHAR"},
    {"content", "VARCHAR"},
    {"timeSend", "DATETIME"},
    {"timeReceive", "DATETIME"},
    {"type", "INTEGER"},
    {"messageId", "VARCHAR"},
    {"fileData", "VARCHAR"},
    {"fileName", "VARCHAR"},
    {"fileSize", "INTEGER"},
    {"location_x", "INTEGER"},
    {"location_y", "INTEGER"},
    {"timeLen", "INTEGER"},
    {"isRead", "INTEGER"},
    {"isSend", "INTEGER"},
    {"objectId", "VARCHAR"},
    {"isReceive", "INTEGER"},
    {"isUpload", "INTEGER"},
    {"fromUserName", "VARCHAR"},
    {"toUserName", "VARCHAR"},
    {"isReadDel", "INTEGER"},
    {"fromId", "VARCHAR"},
    {"toId", "VARCHAR"},
    {"readPersons", "INTEGER"},
    {"readTime", "DATETIME"},
    {"deleteTime", "DATETIME"},
    {"chatMsgHeight", "VARCHAR"},
    {"isShowTime", "INTEGER"},
    {"callerId", "VARCHAR"},
};
constexpr platform::TableSchema kMessageTable{"", kMessageColumns};

// The indexes of the store's own lookups, by name suffix (no suffix ends
// another, so two tables' index names never meet): the repeat test, the
// group-receipt test, the chat order (pages by key, too), the expiry sweep
// and the chat's password red packets. The partial ones hold only the rows
// their statement reads, whose WHERE repeats the index's condition word
// for word.
struct IndexDefinition {
    std::string_view suffix;
    std::string_view columns;
    std::string_view where;
};
constexpr IndexDefinition kIndexes[] = {
    {"messageId", "messageId", ""},
    {"receipt", "content, fromUserId", msgshared::typeIs<Msg::kTypeReadReceipt>},
    {"timeSend", "timeSend, messageNo, type, fromUserId, toUserId", ""},
    {"deleteTime", "deleteTime", "deleteTime>0"},
    {"redPacket", "fileName", msgshared::typeIs<Msg::kTypeRedPacket>},
};


bool validPeerId(const std::string& peerId) { return !peerId.empty() && peerId.find('\0') == std::string::npos; }

void migrateAndIndex(const std::shared_ptr<platform::Database>& db, const std::string& name) {
    const std::string table = platform::Database::quoteIdentifier(name);
    for (const auto column : kMessageTable.addMissingColumns(*db, table))
        ZPLOG_INFO("message store: added a missing column ({}) to a message table", column);
    for (const auto& index : kIndexes) {
        std::string sql = "CREATE INDEX IF NOT EXISTS " +
                          platform::Database::quoteIdentifier("idx_" + name + "_" + std::string(index.suffix)) +
                          " ON " + table + " (" + std::string(index.columns) + ")";
        if (!index.where.empty()) sql += " WHERE " + std::string(index.where);
        if (!db->executeUpdate(sql)) ZPLOG_WARN("message store: an index of a message table could not be made");
    }
}

// The peer's table: created when missing (`create`), else only found; older
// tables gain the missing columns and the indexes once per connection.
bool ensureMsgTable(const std::shared_ptr<platform::Database>& db, const std::string& peerId, bool create) {
    if (!db || !validPeerId(peerId)) return false;
    const std::string name = "msg_" + peerId;
    const std::string table = platform::Database::quoteIdentifier(name);
    // Set up once per connection, under its quoted name as the schema
    // helper keeps tables: created when missing (or found), its missing
    // columns added and its indexes made.
    if (db->isTableSetUp(table)) return true;
    if (create) {
        if (!db->executeUpdate(kMessageTable.createSql(table))) return false;
    } else if (!db->tableExists(name)) {
        return false;
    }
    migrateAndIndex(db, name);
    db->markTableSetUp(table);
    return true;
}

void copyDatabaseForExtensions() {
    const std::string me = Msg::myUserId();
    if (!me.empty()) AppDelegateHooks::shared().copyDbWithUserId(me);
}

// "friend" of my database, created when missing (the summary and the clear
// time live there).
bool ensureFriendTable(const std::shared_ptr<platform::Database>& db) {
    QV_ZPUserBaseObj row;
    return row.checkTableCreatedInDb(db);
}

SqlValue finiteOrNull(const std::optional<double>& v) {
    if (!v || !std::isfinite(*v)) return SqlValue();
    return SqlValue(*v);
}

SqlValue fileDataText(const std::optional<std::vector<std::uint8_t>>& data) {
    if (!data) return SqlValue();
    return SqlValue(platform::base64Encode(
        std::string_view(reinterpret_cast<const char*>(data->data()), data->size())));
}

std::vector<SqlValue> rowValues(const Msg& m) {
    return {
        m.fromUserId,
        m.toUserId,
        m.content,
        finiteOrNull(m.timeSend),
        finiteOrNull(m.timeReceive),
        m.type,
        m.messageId,
        fileDataText(m.fileData),
        m.fileName(),
        m.fileSize,
        finiteOrNull(m.location_x),
        finiteOrNull(m.location_y),
        finiteOrNull(m.timeLen),
        m.isRead,
        m.isSend,
        m.objectId,
        m.isReceive,
        m.isUpload,
        m.fromUserName,
        m.toUserName,
        m.isReadDel,
        m.fromId,
        m.toId,
        m.readPersons,
        finiteOrNull(m.readTime),
        finiteOrNull(m.deleteTime),
        m.chatMsgHeight,
        m.isShowTime ? 1 : 0,
        m.callerId,
    };
}

// Whether a query finds a row; false also when it could not run.
bool hasRow(const std::shared_ptr<platform::Database>& db, const std::string& sql,
            const std::vector<SqlValue>& values) {
    auto rs = db->executeQuery(sql, values);
    return rs.next();
}

// The leading decimal number of a text, as a floating-point number ("0.04",
// " 7days" -> 7); 0 when there is none or it is no finite number.
double leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value,
                                           std::chars_format::fixed);
    if (ec != std::errc() || end == text.data() + i || !std::isfinite(value)) return 0;
    return value;
}

// The message's table in my database, ensured; null when it cannot be had.
std::shared_ptr<platform::Database> tableDatabase(const std::string& peerId, bool create) {
    auto db = msgshared::myDatabase();
    if (!db || !ensureMsgTable(db, peerId, create)) return nullptr;
    return db;
}

// Replaces the first "%@" (or "%1$@") of a translated text with `value`.
std::string withPlaceholder(std::string text, const std::string& value) {
    for (const std::string_view mark : {std::string_view("%1$@"), std::string_view("%@")}) {
        const auto at = text.find(mark);
        if (at != std::string::npos) return text.replace(at, mark.size(), value);
    }
    return text;
}

// The room of a join request (kTypeRoomJoinVerify): "roomJid" of the JSON
// object in objectId; nullopt when objectId holds no such object.
std::optional<std::string> joinRequestRoom(const std::optional<std::string>& objectId) {
    if (!objectId) return std::nullopt;
    const auto parsed = nlohmann::json::parse(*objectId, nullptr, false);
    if (!parsed.is_object()) return std::nullopt;
    const auto it = parsed.find("roomJid");
    if (it == parsed.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Stores the record in `userId`'s database, table of `peerId`. With
// `applyOffset` the send time of a message of mine takes the server clock
// offset, once, and only when the row is written.
bool storeRecord(Msg& m, const std::string& userId, const std::string& peerId, bool applyOffset) {
    if (userId.empty() || !validPeerId(peerId)) return false;
    auto db = ZPXMPP::sharedInstance().openUserDb(userId);
    if (!db || !ensureMsgTable(db, peerId, true)) return false;
    const std::string table = Msg::quotedMsgTableName(peerId);

    if (m.messageId && hasRow(db, "SELECT 1 FROM " + table + " WHERE messageId=? LIMIT 1", {m.messageId}))
        return false; // a repeat
    if (m.typeValue() == Msg::kTypeReadReceipt && m.getIsGroup() &&
        hasRow(db, "SELECT 1 FROM " + table + " WHERE " + msgshared::typeIs<Msg::kTypeReadReceipt> +
                       " AND content=? AND fromUserId=? LIMIT 1",
               {m.content, m.fromUserId}))
        return false; // that member's receipt for that message is stored already

    const auto sentBefore = m.timeSend;
    const bool correctedBefore = m.isTimeSendCorrected;
    if (applyOffset) m.applyServerTimeDifference();
    if (db->executeUpdate(kMessageTable.cachedInsertSql(table), rowValues(m))) return true;
    m.timeSend = sentBefore;
    m.isTimeSendCorrected = correctedBefore;
    return false;
}

bool storeInRoom(Msg& m, const std::optional<std::string>& roomJid, bool applyOffset) {
    m.isGroup = true;
    const std::string room = roomJid && !roomJid->empty() ? *roomJid : m.getTableName();
    return storeRecord(m, Msg::myUserId(), room, applyOffset);
}

// The conversation's automatic deletion: now + the "friend" row's
// chatRecordTimeOut (days, as text); none when 0 or less, missing, or not a
// time.
std::optional<double> expiryOf(const std::optional<std::string>& peerId) {
    if (!peerId || peerId->empty()) return std::nullopt;
    const auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(*peerId);
    const double days = row && row->chatRecordTimeOut ? leadingNumber(*row->chatRecordTimeOut) : 0;
    if (!(days > 0)) return std::nullopt;
    const double at = platform::wallNow() + days * 24 * 3600;
    if (!std::isfinite(at)) return std::nullopt;
    return at;
}

// The elapsed time of a taken red packet: from its send time (fileName,
// whole seconds) to the notice's; empty from a day on.
std::string redPacketElapsed(const Msg& m) {
    const double d =
        m.timeSend.value_or(0) - static_cast<double>(ZPIntegerOfText(m.fileName().value_or(std::string())));
    if (!std::isfinite(d)) return {};
    if (d < 60) return std::to_string(static_cast<long long>(std::trunc(d))) + localized("ZP_second");
    const long long minutes = static_cast<long long>(std::trunc(d / 60));
    if (minutes <= 59) return std::to_string(minutes) + localized("ZP_Min");
    const long long hours = static_cast<long long>(std::trunc(d / 3600));
    if (hours <= 23) return std::to_string(hours) + localized("ZP_Hour");
    return {};
}

std::shared_ptr<Msg> readOne(const std::shared_ptr<platform::Database>& db, const std::string& sql,
                             const std::vector<SqlValue>& values) {
    auto rs = db->executeQuery(sql, values);
    if (!rs.next()) return nullptr;
    auto m = std::make_shared<Msg>();
    m->fromRs(rs);
    return m;
}

} // namespace

// ---- tables ----------------------------------------------------------------------------------

std::string QV_ZPMessageObject::getTableName() const {
    if (isAddFriendMsg()) return "10001";
    if (getIsGroup()) return toUserId.value_or(std::string());
    const std::string me = myUserId();
    const std::optional<std::string>& peer = toUserId && !me.empty() && *toUserId == me ? fromUserId : toUserId;
    if (peer) return *peer;
    return fromId.value_or(std::string());
}

bool QV_ZPMessageObject::checkMsgTableCreated(const std::string& peerId, bool create) {
    return ensureMsgTable(msgshared::myDatabase(), peerId, create);
}

std::string QV_ZPMessageObject::quotedMsgTableName(const std::string& peerId) {
    if (!validPeerId(peerId)) {
        ZPLOG_WARN("message store: refused a peer id that cannot name a table");
        return {};
    }
    return platform::Database::quoteIdentifier("msg_" + peerId);
}

// ---- storing -----------------------------------------------------------------------------------

namespace {

// The room gate of room commands (Keep::RoomGate): refused when
// the room already holds the message; otherwise the room event is posted
// and the message becomes the room's tip, which must have a text.
bool passRoomGate(Msg& m) {
    std::string room = m.objectId.value_or(std::string());
    if (m.typeValue() == Msg::kTypeRoomJoinVerify) {
        if (auto jid = joinRequestRoom(m.objectId)) room = std::move(*jid);
    }
    if (validPeerId(room) && m.messageId && m.getMsgWithMsgIdToUserId(*m.messageId, room)) return false;
    m.doReceiveRoomRemind();
    if (!m.doNewRemindMsg()) return false;
    if (!m.content || m.content->empty()) {
        ZPLOG_DEBUG("message store: a room notice without text is not stored");
        return false;
    }
    return true;
}

// A received notice of a type kept as a tip (Keep::TipOnReceipt) becomes
// that tip: a received transfer, a red packet taken or expired (in the room
// it was sent in, which `room` then names), a screenshot.
void becomeReceivedTip(Msg& m, std::optional<std::string>& room) {
    const int t = m.typeValue();
    m.type = Msg::kTypeTip;
    m.isShowRemind = true;
    switch (t) {
    case Msg::kTypeTransferReceived:
        m.content = m.fromUserName.value_or(std::string()) + localized("ZP_ReceivedYourTransfer");
        break;
    case Msg::kTypeRedPacketTaken:
    case Msg::kTypeRedPacketExpired: {
        // The room the packet was sent in; an empty text names none.
        if (m.objectId && !m.objectId->empty()) {
            m.toUserId = m.objectId;
            room = m.objectId;
            m.isGroup = true;
        }
        m.objectId = m.content;
        if (t == Msg::kTypeRedPacketTaken) {
            std::string when;
            if (m.fileSize && *m.fileSize == 1) {
                const std::string elapsed = redPacketElapsed(m);
                if (!elapsed.empty()) when = withPlaceholder(localized("ZP_,YourRedEnvelopeIsAt%@"), elapsed);
            }
            m.content = m.fromUserName.value_or(std::string()) + localized("ZPRed_whoGet") + when;
        } else {
            m.content = localized("ZP_ RedEnvelopeExpired");
        }
        break;
    }
    default: break; // a screenshot keeps its content
    }
}

} // namespace

// Test hook: when set and answering true for a record, insert() fails the
// way a failed write does, before anything is written.
std::function<bool(const QV_ZPMessageObject&)> zpMessageInsertFailureForTesting;

bool QV_ZPMessageObject::insert(const std::optional<std::string>& roomJid) {
    if (zpMessageInsertFailureForTesting && zpMessageInsertFailureForTesting(*this)) return false;
    const std::string me = myUserId();
    if (me.empty()) return false;
    std::optional<std::string> room = roomJid;
    const bool mine = getIsMySend();

    if (mine) {
        deleteTime = expiryOf(toUserId);
        if (isRoomControlMsg() && !passRoomGate(*this)) return false;
        if (!messageId || messageId->empty()) {
            setMsgId();
            if (!getIsGroup()) {
                const auto& myself = ZPServer::sharedServer().myself;
                if (myself) fromUserName = myself->userNickname;
            }
        }
    } else {
        // Each conversion tests the type as the previous one left it.
        if (isRoomControlMsg() && !passRoomGate(*this)) return false;
        if (zpmsgtype::rowOf(typeValue()).keep == zpmsgtype::Keep::TipOnReceipt) becomeReceivedTip(*this, room);
    }

    changeVideoChatContent();

    if (zpmsgtype::rowOf(typeValue()).keep == zpmsgtype::Keep::NotKept) {
        copyDatabaseForExtensions();
        return false;
    }
    if ((room && !room->empty()) || getIsGroup()) return storeInRoom(*this, room, mine);
    return storeRecord(*this, me, getTableName(), mine);
}

bool QV_ZPMessageObject::doInsertRoomMsg(const std::optional<std::string>& roomJid) {
    return storeInRoom(*this, roomJid, false);
}

bool QV_ZPMessageObject::doInsertMsg(const std::string& userId, const std::string& tableName) {
    return storeRecord(*this, userId, tableName, false);
}

void QV_ZPMessageObject::updateLastSend(int n) {
    if (!isVisible() && !isAddFriendMsg()) return;
    if (!updateLastContent) return;
    auto db = msgshared::myDatabase();
    if (!db) return;
    const std::string peer = getTableName();
    if (peer.empty()) return;
    if (getIsMySend() || ZPOpenChat::isOpen(peer)) n = 0;
    if (!timeSend) setTimeSend(platform::wallNow());
    const std::string preview = getLastContent();
    // A notice that has no text leaves the conversation's preview alone.
    if (typeValue() == kTypeTip && preview.empty()) return;
    if (!ensureFriendTable(db)) return;
    std::string sql = "UPDATE friend SET content=?, type=?, timeSend=?, downloadTime=?";
    if (n > 0) sql += ", newMsgs=MAX(IFNULL(newMsgs,0),0)+1";
    else if (n < 0) sql += ", newMsgs=MAX(IFNULL(newMsgs,1)-1,0)";
    sql += " WHERE userId=?";
    db->executeUpdate(sql, {preview, type, finiteOrNull(timeSend), finiteOrNull(timeSend), peer});
}

// ---- updates of one message -----------------------------------------------------------------

namespace {

// UPDATE of the peer's table; false without the table.
bool updateTable(const std::string& peerId, const std::string& setAndWhere, const std::vector<SqlValue>& values) {
    auto db = tableDatabase(peerId, false);
    if (!db) return false;
    return db->executeUpdate("UPDATE " + Msg::quotedMsgTableName(peerId) + " SET " + setAndWhere, values);
}

} // namespace

bool QV_ZPMessageObject::updateIsSend(int s) {
    isSend = s;
    timeReceive = platform::wallNow();
    return updateTable(getTableName(), "isSend=?, timeReceive=? WHERE messageId=?",
                       {s, finiteOrNull(timeReceive), messageId});
}

bool QV_ZPMessageObject::updateIsReceive(int r) {
    isReceive = r;
    return updateTable(getTableName(), "isReceive=?, fileName=? WHERE messageId=?", {r, fileName(), messageId});
}

bool QV_ZPMessageObject::updateIsUpload(bool u) {
    if (!isSend) return false;
    isUpload = u ? 1 : 0;
    return updateTable(getTableName(), "isUpload=?, content=? WHERE messageId=?", {isUpload, content, messageId});
}

bool QV_ZPMessageObject::updateIsRead(std::optional<double> readAt, const std::string& msgId) {
    if (!readAt || !std::isfinite(*readAt)) readAt = platform::wallNow();
    isRead = 1;
    isSend = 1;
    readTime = readAt;
    return updateTable(getTableName(), "isSend=1, isRead=1, readTime=? WHERE messageId=?", {*readAt, msgId});
}

bool QV_ZPMessageObject::updateIsReadWithContent() {
    if (typeValue() != kTypeReadReceipt || !content || content->empty()) return false;
    if (getIsGroup()) return updateReadPersons(content);
    return updateIsRead(timeSend, *content);
}

bool QV_ZPMessageObject::updateReceivedYourTransferState(const std::string& msgId) {
    isRead = 1;
    return updateTable(getTableName(), "fileSize=?, isRead=1 WHERE messageId=?", {fileSize, msgId});
}

bool QV_ZPMessageObject::update() {
    const bool ok = updateTable(getTableName(), "content=?, type=? WHERE messageId=?", {content, type, messageId});
    copyDatabaseForExtensions();
    return ok;
}

bool QV_ZPMessageObject::updateFileName() {
    return updateTable(getTableName(), "fileName=? WHERE messageId=?", {fileName(), messageId});
}

bool QV_ZPMessageObject::updateNeedVerifyFileName() {
    const auto room = joinRequestRoom(objectId);
    if (!room) return false;
    return updateTable(*room, "fileName=? WHERE messageId=?", {fileName(), messageId});
}

bool QV_ZPMessageObject::updateChatMsgHeight() {
    if (messageId) msgshared::dropQueuedHeight(getTableName(), *messageId);
    return updateTable(getTableName(), msgshared::kChatMsgHeightSet, {chatMsgHeight, messageId, type});
}

bool QV_ZPMessageObject::updateIsShowTime() {
    return updateTable(getTableName(), "isShowTime=? WHERE messageId=?", {isShowTime ? 1 : 0, messageId});
}

bool QV_ZPMessageObject::updateFromUserName() {
    if (!objectId || !fromUserId) return false;
    return updateTable(*objectId, "fromUserName=? WHERE fromUserId=?", {content, fromUserId});
}

bool QV_ZPMessageObject::updateAllChatMsgHeight() {
    if (myUserId().empty()) return false;
    auto db = msgshared::myDatabase();
    if (!db) return true;
    std::vector<std::string> tables;
    {
        auto rs = db->executeQuery("SELECT name FROM sqlite_master WHERE type='table'");
        while (rs.next()) {
            std::string name = rs.stringForColumn(0);
            if (name.find("msg_") != std::string::npos) tables.push_back(std::move(name));
        }
    }
    for (const auto& name : tables)
        db->executeUpdate("UPDATE " + platform::Database::quoteIdentifier(name) + " SET chatMsgHeight='0'");
    return true;
}

// ---- deleting, clearing, expiry ---------------------------------------------------------------

bool QV_ZPMessageObject::deleteRow() {
    if (!messageId) return false;
    const std::string peer = getTableName();
    auto db = tableDatabase(peer, false);
    if (!db) return false;
    const bool ok = db->executeUpdate("DELETE FROM " + quotedMsgTableName(peer) + " WHERE messageId=?", messageId);
    copyDatabaseForExtensions();
    return ok;
}

// ---- read-once messages that burnt -------------------------------------------------------------

namespace {

// The ids of the messages that burnt here, per conversation, with the ids
// the server named them by: whatever brings such a message back (a
// delivery again, the server's list of last chats, its history) is known.
constexpr const char* kBurntTable = "burnt_message";
// The ids the server names received read-once messages by, where they
// differ from the messages' own, until they burn.
constexpr const char* kServerIdTable = "read_once_server_id";

bool ensureBurntTable(const std::shared_ptr<platform::Database>& db) {
    return db->executeUpdate(std::string("CREATE TABLE IF NOT EXISTS ") + kBurntTable +
                             " (peerId TEXT NOT NULL, messageId TEXT NOT NULL, PRIMARY KEY (peerId, messageId))");
}

bool ensureServerIdTable(const std::shared_ptr<platform::Database>& db) {
    return db->executeUpdate(std::string("CREATE TABLE IF NOT EXISTS ") + kServerIdTable +
                             " (peerId TEXT NOT NULL, messageId TEXT NOT NULL, serverId TEXT NOT NULL, "
                             "PRIMARY KEY (peerId, messageId, serverId))");
}

// After a burn: the write-ahead log, which still holds the pages as they
// were, is copied into the database file and emptied: once the burn is
// committed and the current callback is over, so that no statement of its
// caller holds the log (a second checkpoint finds it empty).
void checkpointAfterBurn(const std::shared_ptr<platform::Database>& db) {
    std::weak_ptr<platform::Database> weak = db;
    db->afterCommit([weak] {
        platform::RunLoop::main().post([weak] {
            const auto db = weak.lock();
            if (!db || !db->isOpen() || db->inTransaction()) return;
            auto rs = db->executeQuery("PRAGMA wal_checkpoint(TRUNCATE)");
            if (!rs.next() || rs.int64ForColumn(0) != 0)
                ZPLOG_INFO("message store: the log after a burn could not be emptied yet; SQLite empties it later");
        });
    });
}

// A number column as a double; nullopt for anything else.
std::optional<double> numberColumn(const platform::ResultSet& rs, int column) {
    switch (rs.columnType(column)) {
    case platform::ColumnType::Integer:
    case platform::ColumnType::Real: return rs.doubleForColumn(column);
    default: return std::nullopt;
    }
}

// The conversation's preview, when it showed a message sent at `burntAt` or
// later (so one that burnt): from the newest message left, or emptied. The
// archive's download time stays.
void previewWithoutBurnt(const std::shared_ptr<platform::Database>& db, const std::string& peerId, double burntAt) {
    if (!db->tableExists("friend")) return;
    std::optional<double> shownAt;
    bool group = false;
    {
        auto rs = db->executeQuery("SELECT timeSend, roomFlag FROM friend WHERE userId=?", peerId);
        if (!rs.next()) return;
        shownAt = numberColumn(rs, 0);
        group = numberColumn(rs, 1).value_or(0) == 1;
    }
    if (shownAt && *shownAt > burntAt) return;
    const auto latest = Msg::sharedInstance()->fetchLatestMessageWithUser(peerId);
    if (latest && !latest->empty() && latest->front()) {
        const auto& newest = latest->front();
        newest->isGroup = group;
        db->executeUpdate("UPDATE friend SET content=?, type=?, timeSend=? WHERE userId=?",
                          {newest->getLastContent(), newest->type, finiteOrNull(newest->timeSend), peerId});
        return;
    }
    db->executeUpdate("UPDATE friend SET content='' WHERE userId=?", peerId);
}

} // namespace

void msgshared::burn(const std::shared_ptr<platform::Database>& db, const std::string& peerId,
                     const std::vector<std::shared_ptr<Msg>>& burnt) {
    const std::string table = Msg::quotedMsgTableName(peerId);
    if (!db || burnt.empty() || table.empty()) return;
    const bool remember = ensureBurntTable(db);
    const bool serverIds = db->tableExists(kServerIdTable);
    // Overwritten, not only unlinked: neither the file nor a copy of it
    // keeps the text, nor the preview it leaves. (The user's connection has
    // it on; one that was switched off is so again afterwards.)
    bool wasSecure = false;
    {
        auto rs = db->executeQuery("PRAGMA secure_delete");
        wasSecure = rs.next() && rs.int64ForColumn(0) != 0;
    }
    if (!wasSecure) db->executeStatements("PRAGMA secure_delete=ON");
    double burntAt = -std::numeric_limits<double>::infinity();
    for (const auto& m : burnt) {
        if (!m) continue;
        if (m->messageNo)
            db->executeUpdate("DELETE FROM " + table + " WHERE messageNo=?", *m->messageNo);
        else if (m->messageId)
            db->executeUpdate("DELETE FROM " + table + " WHERE messageId=?", m->messageId);
        else
            continue;
        if (remember && m->messageId) {
            db->executeUpdate(std::string("INSERT OR IGNORE INTO ") + kBurntTable + " (peerId, messageId) VALUES (?, ?)",
                              peerId, m->messageId);
            if (serverIds) {
                db->executeUpdate(std::string("INSERT OR IGNORE INTO ") + kBurntTable +
                                      " (peerId, messageId) SELECT peerId, serverId FROM " + kServerIdTable +
                                      " WHERE peerId=? AND messageId=?",
                                  peerId, m->messageId);
                db->executeUpdate(std::string("DELETE FROM ") + kServerIdTable + " WHERE peerId=? AND messageId=?",
                                  peerId, m->messageId);
            }
        }
        if (m->timeSend && std::isfinite(*m->timeSend)) burntAt = std::max(burntAt, *m->timeSend);
    }
    previewWithoutBurnt(db, peerId, burntAt);
    if (!wasSecure) db->executeStatements("PRAGMA secure_delete=OFF");
    checkpointAfterBurn(db);
    copyDatabaseForExtensions();
}

bool QV_ZPMessageObject::deleteBurnt() {
    if (!messageId) return false;
    const std::string peer = getTableName();
    auto db = tableDatabase(peer, false);
    if (!db) return false;
    // By its id: the record may come from a list that never read its row.
    auto record = copy();
    record->messageNo.reset();
    msgshared::burn(db, peer, {record});
    return true;
}

bool QV_ZPMessageObject::rememberServerId(const std::string& serverId) {
    if (!isReadDel || *isReadDel == 0 || getIsMySend() || !messageId || messageId->empty() || serverId.empty() ||
        serverId == *messageId)
        return true;
    const std::string peer = getTableName();
    if (!validPeerId(peer)) return true;
    auto db = msgshared::myDatabase();
    return db && ensureServerIdTable(db) &&
           db->executeUpdate(std::string("INSERT OR IGNORE INTO ") + kServerIdTable +
                                 " (peerId, messageId, serverId) VALUES (?, ?, ?)",
                             peer, messageId, serverId);
}

bool QV_ZPMessageObject::wasBurnt(const std::string& peerId, const std::string& messageId) {
    auto db = msgshared::myDatabase();
    if (!db || !db->tableExists(kBurntTable)) return false;
    return hasRow(db, std::string("SELECT 1 FROM ") + kBurntTable + " WHERE peerId=? AND messageId=? LIMIT 1",
                  {peerId, messageId});
}

bool QV_ZPMessageObject::deleteAll() {
    const std::string peer = getTableName();
    auto db = msgshared::myDatabase();
    if (!db || !validPeerId(peer)) return false;
    if (!ensureMsgTable(db, peer, false)) return true; // no table: nothing to delete
    return db->executeUpdate("DELETE FROM " + quotedMsgTableName(peer));
}

namespace {

// The peer ids of the store's message tables ("msg_" + peer id).
std::vector<std::string> messageTablePeers(platform::Database& db) {
    std::vector<std::string> peers;
    auto rs = db.executeQuery("SELECT name FROM sqlite_master WHERE type='table' AND substr(name, 1, 4)='msg_'");
    while (rs.next()) peers.push_back(rs.stringForColumn(0).substr(4));
    return peers;
}

} // namespace

bool QV_ZPMessageObject::deleteAllChatRecordsExcept(const std::vector<std::string>& keptPeerIds) {
    auto db = msgshared::myDatabase();
    if (!db) return false;
    const auto peers = messageTablePeers(*db);
    platform::Transaction transaction;
    if (!db->inTransaction()) {
        transaction = db->beginTransaction(platform::TransactionMode::Immediate);
        if (!transaction) {
            ZPLOG_WARN("message store: clearing the chat records could not begin a transaction");
            return false;
        }
    }
    bool ok = true;
    for (const auto& peer : peers) {
        if (std::find(keptPeerIds.begin(), keptPeerIds.end(), peer) != keptPeerIds.end()) continue;
        ok = db->executeUpdate("DELETE FROM " + platform::Database::quoteIdentifier("msg_" + peer)) && ok;
    }
    if (db->tableExists("friend")) {
        std::string kept;
        std::vector<SqlValue> values;
        for (const auto& id : keptPeerIds) {
            kept += kept.empty() ? "?" : ", ?";
            values.emplace_back(id);
        }
        ok = db->executeUpdate("UPDATE friend SET newMsgs=0, content=NULL, type=NULL, timeSend=NULL WHERE userId NOT IN (" +
                                   kept +
                                   ") AND (content IS NOT NULL OR newMsgs>0 OR userId IN (SELECT substr(name, 5) "
                                   "FROM sqlite_master WHERE type='table' AND substr(name, 1, 4)='msg_'))",
                               values) &&
             ok;
    }
    if (!ok) {
        ZPLOG_WARN("message store: clearing the chat records failed; nothing was cleared");
        if (transaction) transaction.rollback();
        return false;
    }
    if (transaction && !transaction.commit()) {
        ZPLOG_WARN("message store: clearing the chat records could not commit");
        return false;
    }
    copyDatabaseForExtensions();
    return true;
}

std::vector<std::string> QV_ZPMessageObject::fetchPendingMediaFileNames() {
    std::vector<std::string> names;
    auto db = msgshared::myDatabase();
    if (!db) return names;
    for (const auto& peer : messageTablePeers(*db)) {
        // Older tables gain the columns read here.
        if (!ensureMsgTable(db, peer, false)) continue;
        auto rs = db->executeQuery("SELECT fileName FROM " + platform::Database::quoteIdentifier("msg_" + peer) +
                                   " WHERE fileName IS NOT NULL AND fileName<>'' AND (isUpload=0 OR isSend IN (0, -2))");
        while (rs.next()) names.push_back(rs.stringForColumn(0));
    }
    return names;
}

bool QV_ZPMessageObject::deleteTimeOutMsg(const std::string& peerId, const std::optional<std::string>&) {
    auto db = msgshared::myDatabase();
    if (!db || !validPeerId(peerId)) return false;
    if (!ensureMsgTable(db, peerId, false)) return true;
    return db->executeUpdate(
        "DELETE FROM " + quotedMsgTableName(peerId) + " WHERE deleteTime>0 AND deleteTime<?", platform::wallNow());
}

bool QV_ZPMessageObject::clearMessageWithUser(const std::string& peerId, double clearChatTime) {
    auto db = msgshared::myDatabase();
    if (!db || !validPeerId(peerId) || !std::isfinite(clearChatTime)) return false;
    bool deleted = true;
    if (ensureMsgTable(db, peerId, false))
        deleted = db->executeUpdate("DELETE FROM " + quotedMsgTableName(peerId) + " WHERE fromUserId=? OR toUserId=?",
                                    peerId, peerId);
    const bool cleared =
        ensureFriendTable(db) &&
        db->executeUpdate("UPDATE friend SET content='', clearChatTime=? WHERE userId=?", clearChatTime / 1000, peerId);
    return deleted && cleared;
}

double QV_ZPMessageObject::clearChatDateWithUserId(const std::string& peerId) {
    auto db = msgshared::myDatabase();
    if (!db || !db->tableExists("friend")) return 0;
    auto rs = db->executeQuery("SELECT clearChatTime FROM friend WHERE userId=? LIMIT 1", peerId);
    if (!rs.next()) return 0;
    double t = 0;
    switch (rs.columnType(0)) {
    case platform::ColumnType::Integer:
    case platform::ColumnType::Real: t = rs.doubleForColumn(0); break;
    case platform::ColumnType::Text: t = leadingNumber(rs.textForColumn(0)); break;
    default: break;
    }
    return std::isfinite(t) ? t : 0;
}

// ---- lookups -------------------------------------------------------------------------------------

bool QV_ZPMessageObject::haveTheMessage() {
    if (!messageId) return false;
    const std::string peer = getTableName();
    auto db = tableDatabase(peer, false);
    return db && hasRow(db, "SELECT 1 FROM " + quotedMsgTableName(peer) + " WHERE messageId=? LIMIT 1", {messageId});
}

std::shared_ptr<QV_ZPMessageObject> QV_ZPMessageObject::getMsgWithMsgId(const std::string& msgId) {
    return getMsgWithMsgIdToUserId(msgId, getTableName());
}

std::shared_ptr<QV_ZPMessageObject> QV_ZPMessageObject::getMsgWithMsgIdToUserId(const std::string& msgId,
                                                                                const std::string& peerId) {
    auto db = tableDatabase(peerId, false);
    if (!db) return nullptr;
    return readOne(db, "SELECT * FROM " + quotedMsgTableName(peerId) + " WHERE messageId=? LIMIT 1", {msgId});
}

std::shared_ptr<QV_ZPMessageObject> QV_ZPMessageObject::getMyTransferTo(const std::string& peerId,
                                                                        const std::string& transferId) {
    const std::string me = myUserId();
    if (me.empty() || transferId.empty() || !validPeerId(peerId)) return nullptr;
    auto db = tableDatabase(peerId, false);
    if (!db) return nullptr;
    return readOne(db,
                   "SELECT * FROM " + quotedMsgTableName(peerId) + " WHERE " + msgshared::typeIs<kTypeTransfer> +
                       " AND objectId=? AND fromUserId=? LIMIT 1",
                   {transferId, me});
}

bool QV_ZPMessageObject::queryIsRead() {
    if (!messageId) return false;
    const std::string peer = getTableName();
    auto db = tableDatabase(peer, false);
    if (!db) return false;
    auto rs = db->executeQuery("SELECT isRead FROM " + quotedMsgTableName(peer) + " WHERE messageId=? LIMIT 1",
                               messageId);
    return rs.next() && rs.int64ForColumn(0) != 0;
}

// ---- group files ---------------------------------------------------------------------------------

void QV_ZPMessageObject::doGroupFileMsg() {
    const std::optional<std::string> room = objectId;
    const auto text = getGroupFileMsgText();
    if (!text || text->empty()) {
        ZPLOG_DEBUG("message store: a group-file message without tip text is dropped");
        return;
    }
    type = kTypeTip;
    fromId.reset();
    toId.reset();
    toUserId = room;
    content = *text;
    if (insert(room)) updateLastSend(1);
    else isRepeat = true;
    notifyNewMsg();
}

std::shared_ptr<platform::Database> msgshared::myDatabase() {
    const std::string me = Msg::myUserId();
    if (me.empty()) return nullptr;
    return ZPXMPP::sharedInstance().openUserDb(me);
}

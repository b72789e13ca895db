// Reading the message tables: the chat pages, the latest message, the
// searches and counts, the recent conversations, with the read-and-burn
// purge on the way; and the change notices of the message record.

#include "QV_ZPMessageObject.h"

#include "Clock.h"
#include "Database.h"
#include "Font.h"
#include "ZPFriendRelation.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "ZPJsonRead.h"
#include "ZPStoreNotifications.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TextLayout.h"
#include "TextUtf8.h"
#include "ZPChatCellHeights.h"
#include "ZPXMPP.h"
#include "QV_ZPMessageObject+Shared.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

using platform::SqlValue;
using Msg = QV_ZPMessageObject;

namespace {

// A burn text lives this long per measured line once it was opened.
constexpr double kBurnSecondsPerLine = 10;
// The text bubble is the screen width less this.
constexpr double kBubbleWidthInset = 141;
// The conditions on the type column that the queries write as text.
constexpr const char* kNoReceipts = msgshared::typeIsNot<Msg::kTypeReadReceipt>;
constexpr const char* kNoTips = msgshared::typeIsNot<Msg::kTypeTip>;
constexpr const char* kImagesOnly = msgshared::typeIs<Msg::kTypeImage>;
constexpr const char* kTextsOnly = msgshared::typeIs<Msg::kTypeText>;

// The peer's table exists (a query makes no new table; the first stored
// message does) and has the columns the query reads.
bool haveMsgTable(const std::shared_ptr<platform::Database>&, const std::string& peerId) {
    return Msg::checkMsgTableCreated(peerId, false);
}

// The lines of a burn text: its content without line breaks and spaces,
// laid out at the chat font size in the text bubble. The lines are counted
// as laid out: the height over the font size counts a line as 1.45 with the
// font here (three lines would give 4).
int burnLineCount(const std::optional<std::string>& content) {
    std::string text = content.value_or(std::string());
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == ' '; }),
               text.end());
    if (text.empty()) return 0;
    if (!platform::isValidUtf8(text)) text = platform::sanitizedUtf8(text);
    double font = QV_ZPConstant::sharedConstant().chatFont();
    if (!std::isfinite(font) || font <= 0) font = 16;
    platform::TextLayout::Options options;
    options.maxWidth = std::max(1.0, platform::Screen::width() - kBubbleWidthInset);
    options.font = platform::Font::systemFont(font);
    return std::max(0, platform::TextLayout(text, options).lineCount());
}

// Whether a received, opened read-and-burn text has run out of time. Only
// texts marked read-and-burn count down: an ordinary text that happens to
// carry a file name is never deleted.
bool burnedOut(const Msg& m) {
    if (m.typeValue() != Msg::kTypeText || m.getIsMySend()) return false;
    if (!m.isReadDel || *m.isReadDel == 0) return false;
    const auto& start = m.fileName();
    if (!start || start->empty()) return false;
    const std::int64_t opened = ZPIntegerOfText(*start);
    if (opened < 0) return false;
    const double left =
        static_cast<double>(opened) - platform::wallNow() + kBurnSecondsPerLine * burnLineCount(m.content);
    return std::trunc(left) <= 0;
}

struct Reading {
    bool burn = false;
    // Each record gets its bubble height.
    bool measure = false;
};

// The rows of a query on the peer's table as records; burnt texts are
// burnt (msgshared::burn) and left out.
std::vector<std::shared_ptr<Msg>> readMessages(const std::shared_ptr<platform::Database>& db,
                                               const std::string& peerId, const std::string& sql,
                                               const std::vector<SqlValue>& values, Reading how) {
    std::vector<std::shared_ptr<Msg>> out;
    std::vector<std::shared_ptr<Msg>> burnt;
    {
        auto rs = db->executeQuery(sql, values);
        while (rs.next()) {
            auto m = std::make_shared<Msg>();
            m->fromRs(rs);
            if (how.burn && burnedOut(*m)) {
                m->messageNo = rs.int64ForColumn("messageNo");
                burnt.push_back(std::move(m));
                continue;
            }
            out.push_back(std::move(m));
        }
    }
    msgshared::burn(db, peerId, burnt);
    if (how.measure) {
        for (auto& m : out) {
            char text[64];
            std::snprintf(text, sizeof text, "%.6f", Msg::sharedInstance()->getMsgChatHeight(*m));
            m->chatMsgHeight = text;
        }
        // What the page measured goes out together, once per page.
        Msg::writeQueuedChatMsgHeights();
    }
    return out;
}

Msg::MessageList noneWhenEmpty(std::vector<std::shared_ptr<Msg>> list) {
    if (list.empty()) return std::nullopt;
    return list;
}

// A number column of "friend" (by its place in the row) as an integer, when
// it holds one.
std::optional<int> rowInteger(const platform::ResultSet& rs, int i) {
    const auto column = rs.column(i);
    double d = 0;
    switch (column.type()) {
    case platform::ColumnType::Integer:
    case platform::ColumnType::Real: d = column.real(); break;
    case platform::ColumnType::Text: {
        // Only a text that is a whole number.
        const auto text = column.text();
        long long value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
        d = static_cast<double>(value);
        break;
    }
    default: return std::nullopt;
    }
    if (!std::isfinite(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(std::trunc(d));
}

std::optional<double> rowDate(const platform::ResultSet& rs, int i) {
    const auto column = rs.column(i);
    switch (column.type()) {
    case platform::ColumnType::Integer:
    case platform::ColumnType::Real: {
        const double d = column.real();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    default: return std::nullopt;
    }
}

// A page of the chat, newest first: the first rows after `after` (by key,
// a row-value range of the timeSend index) or after the first `offset`
// rows; returned oldest first.
Msg::MessageList readChatPage(Msg& store, const std::string& peerId, const std::optional<Msg::PageKey>& after,
                              std::int64_t offset, std::int64_t count, double startTime) {
    auto db = msgshared::myDatabase();
    if (!db || count <= 0 || !haveMsgTable(db, peerId)) return std::nullopt;
    std::vector<SqlValue> values = {peerId, peerId, std::isfinite(startTime) ? startTime : 0.0,
                                    store.clearChatDateWithUserId(peerId)};
    std::string sql = "SELECT * FROM " + Msg::quotedMsgTableName(peerId) + " WHERE (fromUserId=? OR toUserId=?) AND " +
                      kNoReceipts + " AND timeSend>=? AND timeSend>?";
    if (after) {
        sql += " AND (timeSend, messageNo) < (?, ?)";
        values.emplace_back(after->timeSend);
        values.emplace_back(after->messageNo);
    }
    sql += " ORDER BY timeSend DESC, messageNo DESC LIMIT ?";
    values.emplace_back(count);
    if (offset > 0) {
        sql += " OFFSET ?";
        values.emplace_back(offset);
    }
    auto page = readMessages(db, peerId, sql, values, {.burn = true, .measure = true});
    std::reverse(page.begin(), page.end());
    return noneWhenEmpty(std::move(page));
}

} // namespace

// ---- one conversation -------------------------------------------------------------------------

std::optional<QV_ZPMessageObject::PageKey> QV_ZPMessageObject::PageKey::of(const QV_ZPMessageObject& row) {
    if (!row.messageNo || !row.timeSend || !std::isfinite(*row.timeSend)) return std::nullopt;
    return PageKey{*row.timeSend, *row.messageNo};
}

QV_ZPMessageObject::MessageList QV_ZPMessageObject::fetchMessageListWithUser(const std::string& peerId,
                                                                             std::int64_t offset, std::int64_t count,
                                                                             double startTime) {
    return readChatPage(*this, peerId, std::nullopt, offset, count, startTime);
}

QV_ZPMessageObject::MessageList QV_ZPMessageObject::fetchMessagePageWithUser(const std::string& peerId,
                                                                             const std::optional<PageKey>& after,
                                                                             std::int64_t count, double startTime) {
    return readChatPage(*this, peerId, after, 0, count, startTime);
}

QV_ZPMessageObject::MessageList QV_ZPMessageObject::fetchLatestMessageWithUser(const std::string& peerId) {
    auto db = msgshared::myDatabase();
    if (!db || !haveMsgTable(db, peerId)) return std::nullopt;
    const double cleared = clearChatDateWithUserId(peerId);
    return noneWhenEmpty(readMessages(db, peerId,
                                      "SELECT * FROM " + quotedMsgTableName(peerId) +
                                          " WHERE (fromUserId=? OR toUserId=?) AND " + kNoReceipts + " AND " + kNoTips +
                                          " AND timeSend>? ORDER BY timeSend DESC, messageNo ASC LIMIT 1",
                                      {peerId, peerId, cleared}, {.burn = true}));
}

QV_ZPMessageObject::MessageList QV_ZPMessageObject::fetchAllMessageListWithUser(const std::string& peerId) {
    auto db = msgshared::myDatabase();
    if (!db || !haveMsgTable(db, peerId)) return std::nullopt;
    const double cleared = clearChatDateWithUserId(peerId);
    return noneWhenEmpty(readMessages(db, peerId,
                                      "SELECT * FROM " + quotedMsgTableName(peerId) +
                                          " WHERE (fromUserId=? OR toUserId=?) AND " + kNoReceipts +
                                          " AND timeSend>? ORDER BY timeSend ASC, messageNo ASC",
                                      {peerId, peerId, cleared}, {.burn = true}));
}

QV_ZPMessageObject::MessageList QV_ZPMessageObject::fetchAllMessageListWithUserWithTypes(
    const std::string& peerId, const std::vector<int>& types) {
    auto db = msgshared::myDatabase();
    if (!db) return std::nullopt;
    std::vector<std::shared_ptr<Msg>> none;
    if (types.empty() || !haveMsgTable(db, peerId)) return none;
    std::vector<SqlValue> values = {peerId, peerId};
    std::string marks;
    for (const int t : types) {
        marks += marks.empty() ? "?" : ", ?";
        values.emplace_back(t);
    }
    values.emplace_back(clearChatDateWithUserId(peerId));
    return readMessages(db, peerId,
                        "SELECT * FROM " + quotedMsgTableName(peerId) + " WHERE (fromUserId=? OR toUserId=?) AND type IN (" +
                            marks + ") AND timeSend>? ORDER BY timeSend DESC, messageNo DESC",
                        values, {.burn = true});
}

QV_ZPMessageObject::MessageList QV_ZPMessageObject::fetchImageMessageListWithUser(const std::string& peerId) {
    auto db = msgshared::myDatabase();
    if (!db || !haveMsgTable(db, peerId)) return std::nullopt;
    const double cleared = clearChatDateWithUserId(peerId);
    return noneWhenEmpty(readMessages(db, peerId,
                                      "SELECT * FROM " + quotedMsgTableName(peerId) + " WHERE " + kImagesOnly +
                                          " AND timeSend>? ORDER BY timeSend ASC, messageNo ASC",
                                      {cleared}, {}));
}

QV_ZPMessageObject::MessageList QV_ZPMessageObject::fetchSearchMessageWithUserId(const std::string& peerId,
                                                                                 const std::string& text) {
    auto db = msgshared::myDatabase();
    if (!db) return std::nullopt;
    if (!haveMsgTable(db, peerId)) return std::vector<std::shared_ptr<Msg>>();
    const double cleared = clearChatDateWithUserId(peerId);
    return readMessages(db, peerId,
                        "SELECT * FROM " + quotedMsgTableName(peerId) + " WHERE " + kTextsOnly +
                            " AND content LIKE ? AND timeSend>? ORDER BY timeSend DESC",
                        {"%" + text + "%", cleared}, {.burn = true});
}

QV_ZPMessageObject::MessageList QV_ZPMessageObject::fetchDelMessageWithUserId(const std::string& peerId) {
    auto db = msgshared::myDatabase();
    if (!db) return std::nullopt;
    if (!haveMsgTable(db, peerId)) return std::vector<std::shared_ptr<Msg>>();
    const double cleared = clearChatDateWithUserId(peerId);
    return readMessages(db, peerId,
                        "SELECT * FROM " + quotedMsgTableName(peerId) +
                            " WHERE isReadDel=1 AND fromUserId<>? AND timeSend>? ORDER BY timeSend DESC",
                        {myUserId(), cleared}, {});
}

std::int64_t QV_ZPMessageObject::getLineNumWithUserId(const std::string& peerId) {
    auto db = msgshared::myDatabase();
    if (!db || !timeSend || !std::isfinite(*timeSend) || !haveMsgTable(db, peerId)) return 0;
    const double cleared = clearChatDateWithUserId(peerId);
    auto rs = db->executeQuery("SELECT count(*) FROM " + quotedMsgTableName(peerId) + " WHERE timeSend<=? AND " +
                                   kNoReceipts + " AND timeSend>?",
                               *timeSend, cleared);
    return rs.next() ? rs.int64ForColumn(0) : 0;
}

double QV_ZPMessageObject::getMsgChatHeight(QV_ZPMessageObject& msg) {
    return ZPChatCellHeights::shared().getChatCellHeight(msg);
}

// ---- the recent conversations -------------------------------------------------------------------

namespace {

// The rows of the recent conversations: the pinned ones, then the others,
// each with a preview, after the chat's clear time, never "10001".
// The relations whose rows the list shows; rooms come by their flag.
std::string queryRecentListed() {
    return "status IN (" + std::to_string(zpfriend::kSystemRow) + ", " + std::to_string(zpfriend::kFriend) + ", " +
           std::to_string(zpfriend::kNoRelation) + ", " + std::to_string(zpfriend::kOwnDevice) + ")";
}
std::string queryRecentPinned() { return queryRecentListed() + " AND topTime>0"; }
std::string queryRecentOthers() {
    return "(" + queryRecentListed() + " OR roomFlag=1) AND (topTime IS NULL OR topTime=0)";
}
constexpr const char* kQueryRecentShown = " AND content<>'' AND userId<>? AND timeSend>IFNULL(clearChatTime,0)";

} // namespace

bool QV_ZPMessageObject::isRecentChat(const std::string& userId) {
    auto db = msgshared::myDatabase();
    if (!db || !db->tableExists("friend")) return false;
    auto rs = db->executeQuery("SELECT 1 FROM friend WHERE userId=? AND ((" + queryRecentPinned() +
                                   ") OR (" + queryRecentOthers() + "))" + kQueryRecentShown + " LIMIT 1",
                               userId, "10001");
    return rs.next();
}

namespace {

// The signed-in user's database and the quoted name of a conversation's
// existing message table; nullptr when either cannot be had.
std::shared_ptr<platform::Database> queryConversationTable(const std::string& conversationId, std::string& table) {
    if (QV_ZPMessageObject::myUserId().empty()) return nullptr;
    table = QV_ZPMessageObject::quotedMsgTableName(conversationId);
    if (table.empty() || !QV_ZPMessageObject::checkMsgTableCreated(conversationId, false)) return nullptr;
    return msgshared::myDatabase();
}

} // namespace

std::shared_ptr<QV_ZPMessageObject> QV_ZPMessageObject::findInConversation(const std::string& conversationId,
                                                                           const std::string& messageId) {
    std::string table;
    auto db = queryConversationTable(conversationId, table);
    if (!db) return nullptr;
    auto rs = db->executeQuery("SELECT * FROM " + table + " WHERE messageId=?", messageId);
    if (!rs.next()) return nullptr;
    auto msg = std::make_shared<QV_ZPMessageObject>();
    msg->fromRs(rs);
    return msg;
}

bool QV_ZPMessageObject::deleteFromConversation(const std::string& conversationId, const std::string& messageId) {
    std::string table;
    auto db = queryConversationTable(conversationId, table);
    if (!db) return false;
    // True only when a row went: a statement that matched nothing deleted
    // nothing.
    return db->executeUpdate("DELETE FROM " + table + " WHERE messageId=?", messageId) && db->changes() > 0;
}

QV_ZPMessageObject::RecentChatList QV_ZPMessageObject::fetchRecentChat() {
    auto db = msgshared::myDatabase();
    if (!db || !db->tableExists("friend")) return std::nullopt;
    const std::string me = myUserId();
    std::vector<std::shared_ptr<QV_ZPMsgAndUserObject>> out;
    const auto readPart = [&](const std::string& where) {
        auto rs = db->executeQuery("SELECT * FROM friend WHERE " + where + kQueryRecentShown + " ORDER BY timeSend DESC",
                                   "10001");
        QV_ZPUserBaseObj::RowColumns columns;
        // The message's columns, found on the first row.
        int content = -1, type = -1, timeSend = -1;
        bool found = false;
        while (rs.next()) {
            if (!found) {
                content = rs.columnIndexForName("content");
                type = rs.columnIndexForName("type");
                timeSend = rs.columnIndexForName("timeSend");
                found = true;
            }
            auto m = std::make_shared<Msg>();
            if (content >= 0 && !rs.columnIsNull(content)) m->content = rs.stringForColumn(content);
            m->type = rowInteger(rs, type);
            m->timeSend = rowDate(rs, timeSend);
            m->isTimeSendCorrected = true;
            auto user = QV_ZPUserObject::rowRecord();
            QV_ZPUserBaseObj::userFromDataset(*user, rs, columns);
            m->fromUserId = user->userId;
            m->toUserId = me;
            out.push_back(QV_ZPMsgAndUserObject::unionWithMessage(std::move(m), std::move(user)));
        }
    };
    readPart(queryRecentPinned());
    readPart(queryRecentOthers());
    if (out.empty()) return std::nullopt;
    return out;
}

bool QV_ZPMessageObject::QV_updateNewMsgsTo0() {
    auto db = msgshared::myDatabase();
    if (!db) return false;
    QV_ZPUserBaseObj row;
    if (!row.checkTableCreatedInDb(db)) return false;
    return db->executeUpdate("UPDATE friend SET newMsgs=0 WHERE userId=?", getTableName());
}

// ---- change notices ---------------------------------------------------------------------------------

namespace {

// The record as a notice carries it; a record that no shared pointer holds
// is announced as a copy.
std::shared_ptr<Msg> noticeObject(Msg& m) {
    if (auto self = m.weak_from_this().lock()) return self;
    return m.copy();
}

// The one pending list-wide announcement: each new message puts it off.
platform::TimerRef& pendingAllMsgNotice() {
    static platform::TimerRef timer;
    return timer;
}

} // namespace

void QV_ZPMessageObject::notifyNewMsg() {
    if (typeValue() == kTypeNone) return;
    ZPXMPP::sharedInstance().setLastNewMsgTime(platform::wallNow());
    auto& pending = pendingAllMsgNotice();
    if (pending) pending->invalidate();
    pending = platform::RunLoop::main().postAfter(0.7, [] { ZPXMPP::sharedInstance().notifyNewMsg(); });
    platform::post(zpstore::kNewMsgNotification, noticeObject(*this));
}

void QV_ZPMessageObject::notifyReceipt() {
    platform::post(zpstore::kReceiptNotification, noticeObject(*this));
}

void QV_ZPMessageObject::notifyTimeout() {
    platform::post(zpstore::kSendTimeOutNotification, noticeObject(*this));
}

void QV_ZPMessageObject::notifyMyLastSend() {
    platform::post(zpstore::kMyLastSendNotification, noticeObject(*this));
}

// Friend-circle reminders: the likes, comments and mentions the server
// delivers as chat messages, kept in "remind_blog" of the signed-in user's
// database until the user clears them. Duplicates are kept out by the
// checks of insertObj() alone: the table has no key.

#include "ZPBlogRemind.h"

#include "Database.h"
#include "Log.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <string_view>

namespace {

std::string blogRemindTable() { return platform::Database::quoteIdentifier(ZPBlogRemind::kTableName); }

// The signed-in user's database with the table in place, or nullptr.
std::shared_ptr<platform::Database> blogRemindDb() {
    const auto& myself = ZPServer::sharedServer().myself;
    const std::string me = myself ? myself->userId : std::string();
    if (me.empty()) {
        ZPLOG_DEBUG("feed reminders: nobody is signed in, no database");
        return nullptr;
    }
    auto db = ZPXMPP::sharedInstance().openUserDb(me);
    if (!db) {
        ZPLOG_WARN("feed reminders: the user database is not available");
        return nullptr;
    }
    if (!ZPBlogRemind::checkTableCreatedInDb(*db)) return nullptr;
    return db;
}

// The leading decimal number of a text (white space and a sign allowed
// before it), 0 when there is none, held to 32 bits.
std::int32_t leadingInt32(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The first `limit` - 1 comma-separated pieces of a text and, as the last
// piece, all that follows, commas included.
std::vector<std::string> blogRemindSplit(const std::string& text, std::size_t limit) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (parts.size() + 1 < limit) {
        const std::size_t comma = text.find(',', from);
        if (comma == std::string::npos) break;
        parts.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
    parts.push_back(text.substr(from));
    return parts;
}

std::optional<std::string> textOf(const platform::ResultSet& rs, const char* column) {
    if (rs.columnIsNull(column)) return std::nullopt;
    return rs.stringForColumn(column);
}

std::optional<std::int32_t> int32Of(const platform::ResultSet& rs, const char* column) {
    if (rs.columnIsNull(column)) return std::nullopt;
    return rs.intForColumn(column);
}

ZPBlogRemind::RemindList fetch(const std::string& sql) {
    ZPBlogRemind::RemindList reminds;
    auto db = blogRemindDb();
    if (!db) return reminds;
    auto rs = db->executeQuery(sql);
    while (rs.next()) {
        auto remind = std::make_shared<ZPBlogRemind>();
        ZPBlogRemind::fromDatasetRs(*remind, rs);
        reminds.push_back(std::move(remind));
    }
    rs.close();
    // The table keeps no order of its own: the last stored comes first.
    std::reverse(reminds.begin(), reminds.end());
    return reminds;
}

} // namespace

ZPBlogRemind& ZPBlogRemind::sharedInstance() {
    static auto* store = new ZPBlogRemind();
    return *store;
}

bool ZPBlogRemind::checkTableCreatedInDb(platform::Database& db) {
    // The duplicate checks of insertObj() look rows up by these columns; a
    // table stored before the indexes existed gets them here.
    const std::string t = blogRemindTable();
    return db.executeUpdate("CREATE  TABLE  IF NOT EXISTS " + t +
                            " ('objectId' VARCHAR ,'fromUserId' VARCHAR , 'fromUserName' VARCHAR, 'messageId' "
                            "VARCHAR ,'url' VARCHAR ,'toUserId' VARCHAR ,'toUserName' VARCHAR ,'content' VARCHAR "
                            ",'type' INTEGER ,'msgType' INTEGER ,'timeSend' DATETIME ,'isRead' INTEGER)") &&
           db.executeUpdate("CREATE INDEX IF NOT EXISTS " + platform::Database::quoteIdentifier(kLikeIndexName) +
                            " ON " + t + " ('objectId', 'fromUserId', 'type')") &&
           db.executeUpdate("CREATE INDEX IF NOT EXISTS " + platform::Database::quoteIdentifier(kMessageIndexName) +
                            " ON " + t + " ('messageId', 'type')");
}

void ZPBlogRemind::fromObject(const QV_ZPMessageObject& msg) {
    fromUserId = msg.fromUserId;
    fromUserName = msg.fromUserName;
    messageId = msg.messageId;
    toUserId = msg.toUserId;
    toUserName = msg.toUserName;
    content = msg.content;
    timeSend = msg.timeSend;
    type = msg.typeValue();
    // "<post id>,<post type>,<preview>"; the preview is all that follows
    // the second comma, commas included (a text excerpt or an address may
    // hold some). Without a post type there is no preview either.
    objectId.reset();
    msgType.reset();
    url.reset();
    if (msg.objectId) {
        const auto parts = blogRemindSplit(*msg.objectId, 3);
        objectId = parts.front();
        if (parts.size() >= 2) {
            msgType = leadingInt32(parts[1]);
            url = parts.back();
        }
    }
    isRead = false;
}

bool ZPBlogRemind::insertObj() {
    auto db = blogRemindDb();
    if (!db) return false;
    const std::string t = blogRemindTable();
    std::optional<platform::ResultSet> same;
    const std::int32_t kind = type.value_or(0);
    if (kind == QV_ZPMessageObject::kTypeBlogLike) {
        // One like per liker and post, whatever message carried it.
        same = db->executeQuery("select * from " + t + " where objectId = ? and fromUserId = ? and type = ?",
                                objectId, fromUserId, kind);
    } else if (kind == QV_ZPMessageObject::kTypeBlogComment || kind == QV_ZPMessageObject::kTypeBlogMention) {
        same = db->executeQuery("select * from " + t + " where messageId = ? and type = ?", messageId, kind);
    }
    if (same) {
        const bool found = same->next();
        same->close();
        if (found) return false;
    }
    const bool stored = db->executeUpdate(
        "INSERT INTO " + t +
            " ('objectId','fromUserId','fromUserName','messageId','url','toUserId','toUserName','content','type',"
            "'msgType','timeSend','isRead') VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
        objectId, fromUserId, fromUserName, messageId, url, toUserId, toUserName, content, type, msgType, timeSend,
        isRead);
    if (!stored) ZPLOG_WARN("feed reminders: the reminder could not be stored");
    return stored;
}

int64_t ZPBlogRemind::countUnread() {
    auto db = blogRemindDb();
    if (!db) return 0;
    auto rs = db->executeQuery("select count(*) from " + blogRemindTable() + " where isRead = 0");
    const int64_t count = rs.next() ? rs.int64ForColumn(0) : 0;
    rs.close();
    return count;
}

ZPBlogRemind::RemindList ZPBlogRemind::doFetch() { return fetch("select * from " + blogRemindTable()); }

ZPBlogRemind::RemindList ZPBlogRemind::doFetchUnread() {
    return fetch("select * from " + blogRemindTable() + " where isRead = 0");
}

bool ZPBlogRemind::updateUnread() {
    auto db = blogRemindDb();
    return db && db->executeUpdate("update " + blogRemindTable() + " set isRead = ? where isRead = 0", 1);
}

bool ZPBlogRemind::deleteAllMsg() {
    auto db = blogRemindDb();
    return db && db->executeUpdate("delete from " + blogRemindTable());
}

void ZPBlogRemind::fromDatasetRs(ZPBlogRemind& remind, const platform::ResultSet& rs) {
    remind.objectId = textOf(rs, "objectId");
    remind.fromUserId = textOf(rs, "fromUserId");
    remind.fromUserName = textOf(rs, "fromUserName");
    remind.messageId = textOf(rs, "messageId");
    remind.url = textOf(rs, "url");
    remind.toUserId = textOf(rs, "toUserId");
    remind.toUserName = textOf(rs, "toUserName");
    remind.content = textOf(rs, "content");
    remind.type = int32Of(rs, "type");
    remind.msgType = int32Of(rs, "msgType");
    remind.timeSend =
        rs.columnIsNull("timeSend") ? std::nullopt : std::optional<double>(rs.doubleForColumn("timeSend"));
    remind.isRead = rs.boolForColumn("isRead");
}

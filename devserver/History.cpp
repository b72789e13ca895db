// The chat archive: the recent-conversation list, history pages, deleting,
// recalling and clearing. Messages reach the archive through
// Service::recordFeed: the XMPP server of the stack posts every one-to-one
// and group message it routes (mod_zin_archive_feed) to /internal/archive.
//
// What a user deleted or cleared stays in the archive for the others: each
// user has hidden messages, "cleared before" times per conversation ("*"
// for all of them) and dropped recent-list entries.

#include "ApiCall.h"
#include "Log.h"
#include "Model.h"
#include "Service.h"
#include "TextUtf8.h"
#include "Wallet.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace devserver {

namespace {

// One archived message as storeChatRecord wrote it. Either roomJid is set and toUserId is 0, or
// roomJid is empty and toUserId names the receiver; the code below tells group messages from
// one-to-one ones by roomJid.empty().
struct Row {
    std::string messageId;
    int64_t fromUserId = 0;
    int64_t toUserId = 0;
    std::string roomJid;
    int64_t type = 0;
    std::string content;
    std::string fromUserName;
    std::string toUserName;
    bool isEncrypt = false;
    // In seconds, with a fraction; historyPage converts it to milliseconds, the recent list sends
    // it as it is.
    double timeSend = 0;
    // The message's JSON as text, from which type, content and the names were taken on storing;
    // the field after it holds the whole XMPP stanza.
    std::string body;
    std::string message;

    // The conversation as the user sees it: the other user's id, or the room.
    std::string peerFor(int64_t me) const {
        // This string is also the key of history_cleared and last_chat_dropped, so a change to its
        // form would detach the marks users have already set. For a message from 7 to 9, user 7
        // gets "9" and user 9 gets "7".
        if (!roomJid.empty()) return roomJid;
        return std::to_string(fromUserId == me ? toUserId : fromUserId);
    }
};

// Columns are read by name, so the SELECT * queries here don't depend on the table's column order.
Row readRow(platform::ResultSet& rs) {
    Row r;
    r.messageId = rs.stringForColumn("messageId");
    r.fromUserId = rs.int64ForColumn("fromUserId");
    r.toUserId = rs.int64ForColumn("toUserId");
    r.roomJid = rs.stringForColumn("roomJid");
    r.type = rs.int64ForColumn("type");
    r.content = rs.stringForColumn("content");
    r.fromUserName = rs.stringForColumn("fromUserName");
    r.toUserName = rs.stringForColumn("toUserName");
    r.isEncrypt = rs.int64ForColumn("isEncrypt") != 0;
    r.timeSend = rs.doubleForColumn("timeSend");
    r.body = rs.stringForColumn("body");
    r.message = rs.stringForColumn("message");
    return r;
}

// Reads the whole result into memory, so the caller can filter and page the rows after the query
// is done.
std::vector<Row> readRows(platform::ResultSet rs) {
    std::vector<Row> rows;
    while (rs.next()) rows.push_back(readRow(rs));
    return rows;
}

// What one user no longer sees.
class Visibility {
public:
    // Loads the user's marks once, so that checking many rows needs no further queries. Marks set
    // after construction are not seen by this object.
    Visibility(platform::Database& db, int64_t userId) {
        auto hidden = model::query(db, "SELECT messageId FROM history_hidden WHERE userId = ?", userId);
        while (hidden.next()) hidden_.insert(hidden.stringForColumn(0));
        auto cleared = model::query(db, "SELECT peer, before FROM history_cleared WHERE userId = ?", userId);
        while (cleared.next()) cleared_[cleared.stringForColumn(0)] = cleared.doubleForColumn(1);
    }

    bool sees(const Row& row, const std::string& peer) const {
        if (hidden_.count(row.messageId)) return false;
        // The conversation's own time and the "*" time both apply, and the later one wins in
        // effect: with the peer cleared at 100 and "*" at 200, a message of 150 is hidden. A
        // message sent exactly at the clearing time is hidden too.
        for (const auto& key : {peer, std::string("*")})
            if (auto it = cleared_.find(key); it != cleared_.end() && row.timeSend <= it->second) return false;
        return true;
    }

private:
    std::set<std::string> hidden_;
    std::map<std::string, double> cleared_;
};

// Rounds down, so 12.3456 seconds become 12345 milliseconds.
int64_t millis(double seconds) { return static_cast<int64_t>(std::floor(seconds * 1000.0)); }

// Allows no comma, which is what lets deleteMessages take its ids as one comma-joined list. The
// lambda takes an unsigned char because isalnum is undefined for negative values.
bool isMessageId(const std::string& id) {
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-';
    });
}

// Membership is looked up as it stands now: someone who has left a room loses access to its old
// messages as well.
std::set<std::string> roomJidsOf(platform::Database& db, int64_t userId) {
    std::set<std::string> jids;
    auto rs = model::query(db,
                           "SELECT r.jid FROM rooms r JOIN room_members m ON m.roomId = r.id WHERE m.userId = ?",
                           userId);
    while (rs.next()) jids.insert(rs.stringForColumn(0));
    return jids;
}

// Read receipts (26) and typing notices (201) travel as chat messages and
// are archived, but no client shows them: they never stand as a
// conversation's last message.
bool makesAPreview(int64_t type) { return type != 26 && type != 201; }

// Walks the messages from oldest to newest and lets each visible one replace its conversation's
// entry in a map, so the last one written is the latest. Dropped conversations are then taken out,
// and the rest is sorted newest first.
nlohmann::json lastChatList(ApiCall& call) {
    auto& db = call.db();
    const int64_t me = call.userId;
    // Compared with timeSend as given, so this startTime is in seconds, whereas the history pages
    // take milliseconds.
    const double start = call.optionalNumber("startTime").value_or(0);
    const auto rooms = roomJidsOf(db, me);
    const Visibility visibility(db, me);

    // For each conversation, the time up to which the user has dropped it from the list.
    std::map<std::string, double> dropped;
    auto drops = model::query(db, "SELECT jid, before FROM last_chat_dropped WHERE userId = ?", me);
    while (drops.next()) dropped[drops.stringForColumn(0)] = drops.doubleForColumn(1);
    drops.close();

    std::map<std::string, Row> latest;
    // The ascending order is what makes the overwriting below correct; rowid settles messages with
    // equal times in the order they were stored.
    for (const Row& row :
         readRows(model::query(db, "SELECT * FROM history WHERE timeSend >= ? ORDER BY timeSend, rowid", start))) {
        const bool mine = row.roomJid.empty() ? (row.fromUserId == me || row.toUserId == me)
                                              : rooms.count(row.roomJid) > 0;
        if (!mine || !makesAPreview(row.type)) continue;
        const std::string peer = row.peerFor(me);
        // Visibility is tested before overwriting, so when the newest message is hidden, the
        // newest one still visible stands in for it.
        if (visibility.sees(row, peer)) latest[peer] = row;
    }

    // These pointers lead into the map, which must stay unchanged until the JSON is built.
    std::vector<const Row*> items;
    for (const auto& [peer, row] : latest) {
        // A drop lasts until something newer arrives: dropped at 500, a conversation whose latest
        // message is from 480 stays away, and a message at 510 brings it back.
        if (auto it = dropped.find(peer); it != dropped.end() && row.timeSend <= it->second) continue;
        items.push_back(&row);
    }
    std::sort(items.begin(), items.end(), [](const Row* a, const Row* b) { return a->timeSend > b->timeSend; });

    nlohmann::json list = nlohmann::json::array();
    for (const Row* row : items)
        list.push_back({{"jid", row->peerFor(me)},
                        {"isRoom", row->roomJid.empty() ? 0 : 1},
                        {"type", row->type},
                        {"content", row->content},
                        {"messageId", row->messageId},
                        {"timeSend", row->timeSend},
                        {"isEncrypt", row->isEncrypt},
                        {"from", std::to_string(row->fromUserId)},
                        {"fromUserName", row->fromUserName},
                        {"to", row->roomJid.empty() ? std::to_string(row->toUserId) : row->roomJid},
                        {"toUserName", row->toUserName},
                        {"userId", std::to_string(me)}});
    return list;
}

// Filters first and pages afterwards, so hidden messages neither take up places on a page nor
// shift the next one. The rows must arrive in the order they are to be shown, and peer must have
// the form Row::peerFor gives.
nlohmann::json historyPage(ApiCall& call, std::vector<Row> rows, const std::string& peer) {
    const Visibility visibility(call.db(), call.userId);
    const int64_t size = call.pageSize(10000, 10000);
    // With a page size of 50, index 2 skips the first 100 messages that the user can see.
    const int64_t skip = call.pageIndex() * size;
    nlohmann::json list = nlohmann::json::array();
    int64_t seen = 0;
    for (const Row& row : rows) {
        if (!visibility.sees(row, peer)) continue;
        // The counter advances for visible rows alone, because hidden ones have already been
        // passed over above.
        if (seen++ < skip) continue;
        if (static_cast<int64_t>(list.size()) >= size) break;
        // The receiver is a number for a one-to-one message and the room's jid as a string for a
        // group message.
        list.push_back({{"messageId", row.messageId},
                        {"body", row.body},
                        {"message", row.message},
                        {"sender", row.fromUserId},
                        {"receiver", row.roomJid.empty() ? nlohmann::json(row.toUserId) : nlohmann::json(row.roomJid)},
                        {"type", row.type},
                        {"timeSend", millis(row.timeSend)}});
    }
    return list;
}

// The time window of a history request, in seconds.
std::pair<double, double> window(const ApiCall& call) {
    // The request gives milliseconds and the archive stores seconds, hence the division; a missing
    // startTime means from the beginning.
    const double start = call.optionalInteger("startTime", 0).value_or(0) / 1000.0;
    // Without an endTime the bound is about 4.6e15 seconds, which is later than any real message.
    const double end = call.optionalInteger("endTime", 0).value_or(std::numeric_limits<int64_t>::max() / 2) / 1000.0;
    // Equal bounds are accepted: the queries include both ends, so such a window still finds a
    // message sent at that very moment.
    if (end < start) failBadField("endTime", "is before \"startTime\"");
    return {start, end};
}

nlohmann::json chatMessages(ApiCall& call) {
    const int64_t peer = call.id("receiver");
    const auto [start, end] = window(call);
    // Takes both directions of the conversation. The empty roomJid keeps group messages out.
    auto rows = readRows(model::query(call.db(),
                                      "SELECT * FROM history WHERE roomJid = '' AND "
                                      "((fromUserId = ? AND toUserId = ?) OR (fromUserId = ? AND toUserId = ?)) "
                                      "AND timeSend >= ? AND timeSend <= ? ORDER BY timeSend, rowid",
                                      call.userId, peer, peer, call.userId, start, end));
    return historyPage(call, std::move(rows), std::to_string(peer));
}

// A jid that belongs to no room gets the same refusal as a room the caller isn't in.
void requireRoomMember(ApiCall& call, const std::string& jid) {
    if (!roomJidsOf(call.db(), call.userId).count(jid))
        fail(code::kNotPermitted, "Only members of the room may read its history");
}

nlohmann::json roomMessages(ApiCall& call) {
    // This "roomId" is matched against the room's jid, not against rooms.id as in emptyMessages.
    const std::string jid = call.text("roomId", 64);
    // Must come before the query, which by itself would return the room's messages to anybody.
    requireRoomMember(call, jid);
    const auto [start, end] = window(call);
    auto rows = readRows(model::query(call.db(),
                                      "SELECT * FROM history WHERE roomJid = ? AND timeSend >= ? AND timeSend <= ? "
                                      "ORDER BY timeSend, rowid",
                                      jid, start, end));
    return historyPage(call, std::move(rows), jid);
}

// Deletes for the caller alone by adding a hidden mark, or recalls a message for everybody by
// removing its row. All ids are checked for their form before the first change; existence and
// rights are checked for each id just before it is handled.
nlohmann::json deleteMessages(ApiCall& call) {
    auto& db = call.db();
    const std::string list = call.text("messageId", 64 * 1024);
    // 1, also the default, hides the message from the caller; 2 recalls it.
    const int64_t kind = call.optionalInteger("delete", 1, 2).value_or(1);
    call.optionalInteger("type", 1, 2);
    std::vector<std::string> ids;
    std::size_t startAt = 0;
    // The loop also runs when startAt equals the size, so "a," yields "a" and an empty id, and an
    // empty list yields one empty id. The check below then refuses the empty id instead of passing
    // over it.
    while (startAt <= list.size()) {
        std::size_t end = list.find(',', startAt);
        if (end == std::string::npos) end = list.size();
        ids.push_back(list.substr(startAt, end - startAt));
        startAt = end + 1;
    }
    for (const auto& id : ids)
        if (!isMessageId(id)) failBadField("messageId", "must be message ids joined by \",\"");
    const auto rooms = roomJidsOf(db, call.userId);
    for (const auto& id : ids) {
        auto rs = model::query(db, "SELECT * FROM history WHERE messageId = ?", id);
        if (!rs.next()) fail(code::kNotFound, "No such message: " + id);
        const Row row = readRow(rs);
        // The row has been copied out, so the result set can be closed before the same table is
        // changed.
        rs.close();
        const bool mine = row.roomJid.empty() ? (row.fromUserId == call.userId || row.toUserId == call.userId)
                                              : rooms.count(row.roomJid) > 0;
        // Worded like the answer for an unknown id, so the caller doesn't learn that someone
        // else's message exists.
        if (!mine) fail(code::kNotFound, "No such message: " + id);
        if (kind == 2) {
            // Being the receiver or a member of the room is enough to hide a message, but not to
            // recall it.
            if (row.fromUserId != call.userId) fail(code::kNotPermitted, "Only the sender may recall a message");
            model::exec(db, "DELETE FROM history WHERE messageId = ?", id);
            // With the message gone, the marks that any user had set on it have nothing left to
            // hide.
            model::exec(db, "DELETE FROM history_hidden WHERE messageId = ?", id);
        } else {
            // OR IGNORE lets a message that is already hidden be hidden again without an error.
            model::exec(db, "INSERT OR IGNORE INTO history_hidden (userId, messageId) VALUES (?, ?)", call.userId, id);
        }
    }
    return nullptr;
}

// Moves the caller's clearing time for one conversation, or for all with "*", up to the time of
// this call. No message is removed; Visibility applies the time on reading, and messages sent
// later show as usual.
void clearBefore(ApiCall& call, const std::string& peer) {
    model::exec(call.db(),
                "INSERT INTO history_cleared (userId, peer, before) VALUES (?, ?, ?) "
                "ON CONFLICT (userId, peer) DO UPDATE SET before = excluded.before",
                call.userId, peer, call.now);
}

nlohmann::json emptyMessages(ApiCall& call) {
    const int64_t type = call.integer("type", 0, 3);
    if (type == 0) {
        // The id is turned into a string because one-to-one conversations are keyed that way in
        // Row::peerFor.
        clearBefore(call, std::to_string(call.id("toUserId")));
    } else if (type == 1) {
        clearBefore(call, "*");
    } else if (type == 3) {
        // The request names the room by its id, but clearing times are kept under its jid, so the
        // jid is looked up first.
        auto rs = model::query(call.db(), "SELECT jid FROM rooms WHERE id = ?", call.text("roomId", 64));
        if (!rs.next()) fail(code::kNotFound, "No such room");
        const std::string jid = rs.stringForColumn(0);
        rs.close();
        clearBefore(call, jid);
    } else {
        // Reached for 2, which lies within the accepted range but has no meaning here.
        failBadField("type", "must be 0, 1 or 3");
    }
    return nullptr;
}

// Unlike emptyMessages, this removes the room's messages from the archive itself, so they are gone
// for all members.
nlohmann::json clearRoomForAll(ApiCall& call) {
    const std::string jid = call.text("roomId", 64);
    auto rs = model::query(call.db(),
                           "SELECT m.role FROM rooms r JOIN room_members m ON m.roomId = r.id "
                           "WHERE r.jid = ? AND m.userId = ?",
                           jid, call.userId);
    // The join gives no row for an unknown room or for a non-member, and both get this answer.
    if (!rs.next()) fail(code::kNotPermitted, "Only members of the room may do this");
    // A smaller number is a higher role: 1 and 2 may go on, 3 and above are refused.
    if (rs.int64ForColumn(0) > 2) fail(code::kNotPermitted, "Only the owner or an administrator may do this");
    rs.close();
    model::exec(call.db(), "DELETE FROM history WHERE roomJid = ?", jid);
    return nullptr;
}

// Takes the conversation off the recent list and leaves its messages readable in the history
// pages. The jid has to equal the one lastChatList sent, which is a user id for a one-to-one
// conversation.
nlohmann::json dropLastChat(ApiCall& call) {
    const std::string jid = call.text("jid", 64);
    model::exec(call.db(),
                "INSERT INTO last_chat_dropped (userId, jid, before) VALUES (?, ?, ?) "
                "ON CONFLICT (userId, jid) DO UPDATE SET before = excluded.before",
                call.userId, jid, call.now);
    return nullptr;
}

} // namespace

// The handlers rely on call.userId to decide what may be seen or changed, so they are all
// registered with token access.
void addHistoryEndpoints(EndpointTable& table) {
    table["vornel/getLastChatList"] = {Access::Token, lastChatList};
    table["vornel/zin_msgs"] = {Access::Token, chatMessages};
    table["vornel/zin_muc_msgs"] = {Access::Token, roomMessages};
    table["vornel/deleteMsg"] = {Access::Token, deleteMessages};
    table["vornel/emptyMyMsg"] = {Access::Token, emptyMessages};
    table["vornel/delectRoomMsg"] = {Access::Token, clearRoomForAll};
    table["vornel/deleteOneLastChat"] = {Access::Token, dropLastChat};
}

bool Service::recordChatMessage(const ChatRecord& record) {
    // storeChatRecord expects the mutex to be held and doesn't take it itself. recordFeed, which
    // already holds it, must therefore call storeChatRecord and not this method: a std::mutex
    // can't be locked twice by one thread.
    std::lock_guard<std::mutex> lock(mutex);
    return storeChatRecord(record);
}

namespace {

// The room name of "<room>@<muc host>[/nick]"; empty for any other JID.
std::string roomOfJid(const std::string& jid, const std::string& mucHost) {
    const auto at = jid.find('@');
    if (at == std::string::npos || at == 0) return {};
    const std::string host = jid.substr(at + 1, jid.find('/', at) - at - 1);
    const std::string room = jid.substr(0, at);
    if (host != mucHost || room.size() > 64) return {};
    const bool plain = std::all_of(room.begin(), room.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-' || c == '.';
    });
    return plain ? room : std::string();
}

// A failed query also gives false, so recordFeed then counts the entry as skipped.
bool alreadyStored(platform::Database& db, const std::string& messageId) {
    auto rs = db.executeQuery("SELECT 1 FROM history WHERE messageId = ?", messageId);
    return rs && rs.next();
}

} // namespace

// Stores a batch under one lock and in one transaction. An entry that can't be used is counted as
// skipped and doesn't stop the others, while a failed commit turns the whole batch into an error
// reply.
nlohmann::json Service::recordFeed(const std::string& batch) {
    const auto entries = parseOutsideJson(batch, "an archive batch");
    if (!entries.is_array()) return reply(code::kBadRequest, "The archive batch is not a JSON array", nullptr);
    // Taken after parsing, so a large batch doesn't hold up other requests while it is being read.
    std::lock_guard<std::mutex> lock(mutex);
    if (!db_) return reply(code::kInternal, "The server is not running", nullptr);
    const std::string& domain = options_.xmppDomain;
    int64_t stored = 0, skipped = 0;
    // An immediate transaction claims the write lock at the start, so a busy database shows here
    // and not halfway through the batch.
    auto transaction = db_->beginTransaction(platform::TransactionMode::Immediate);
    if (!transaction) return reply(code::kInternal, "The database is busy", nullptr);
    for (const auto& entry : entries) {
        ChatRecord record;
        // An entry that isn't an object leaves the record blank, and storeChatRecord refuses it
        // for its empty id. A type other than the two below sets no receiver and is refused there
        // as well.
        if (entry.is_object()) {
            const std::string type = model::textIn(entry, "type");
            record.messageId = model::textIn(entry, "id");
            record.fromUserId = model::userOfJid(model::textIn(entry, "from"), domain);
            if (type == "chat")
                record.toUserId = model::userOfJid(model::textIn(entry, "to"), domain);
            else if (type == "groupchat")
                record.roomJid = roomOfJid(model::textIn(entry, "to"), "muc." + domain);
            record.body = model::textIn(entry, "body");
            record.stanza = model::textIn(entry, "stanza");
            // When the entry carries no id of its own, the messageId inside the message's JSON
            // body is used.
            if (record.messageId.empty())
                if (const auto body = parseOutsideJson(record.body, "an archived message's body"); body.is_object())
                    record.messageId = model::textIn(body, "messageId");
        }
        // A message already stored (a resend, a retried batch) counts as stored.
        if (storeChatRecord(record) || (isMessageId(record.messageId) && alreadyStored(*db_, record.messageId)))
            ++stored;
        else
            ++skipped;
    }
    // The counts are reported after the commit, since until then nothing in the batch is sure to
    // be kept.
    if (!transaction.commit()) return reply(code::kInternal, "The database refused the change", nullptr);
    if (options_.logRequests)
        ZPLOG_INFO("devserver internal/archive: {} stored, {} skipped", stored, skipped);
    return reply(code::kSuccess, "", {{"stored", stored}, {"skipped", skipped}});
}

// Checks one record, fills in what is missing and inserts it. True means that a new row was added;
// false covers a refused record, a database failure and a message already stored alike. The caller
// must hold the mutex.
bool Service::storeChatRecord(const ChatRecord& record) {
    if (!db_ || !isMessageId(record.messageId) || record.fromUserId <= 0) return false;
    const bool room = !record.roomJid.empty();
    // Exactly one kind of receiver must be set: the two sides are equal when both a room and a
    // user are given, or neither, and such a record is refused.
    if (room == (record.toUserId > 0)) return false;
    const auto body = parseOutsideJson(record.body, "an archived message's body");
    if (!body.is_object()) return false;

    // A missing or null field becomes an empty string, and a value that isn't a string is kept as
    // its JSON text, so the number 5 is stored as "5".
    auto textOf = [&](const char* key) {
        const auto it = body.find(key);
        if (it == body.end() || it->is_null()) return std::string();
        return it->is_string() ? it->get<std::string>() : it->dump();
    };
    const auto type = body.find("type");
    // A transfer's receipt is the payment account's to tell, once the
    // receipt is booked (Wallet.h): one a user sent is a forgery, whose
    // history entry the clients would show as the receipt's tip.
    constexpr int64_t kTransferReceiptType = 88;
    if (type != body.end() && type->is_number_integer() && type->get<int64_t>() == kTransferReceiptType &&
        record.fromUserId != wallet::kPaymentAccount) {
        ZPLOG_WARN("devserver archive: a transfer's receipt from user {} is not kept", record.fromUserId);
        return false;
    }
    const auto timeSend = body.find("timeSend");
    const auto encrypt = body.find("isEncrypt");
    // A body whose timeSend is missing or not a number gets the time of storing, which places it
    // at the end of its conversation.
    const double sent = timeSend != body.end() && timeSend->is_number() ? timeSend->get<double>() : now();
    // Accepts true or any non-zero number; a string such as "1" counts as not encrypted.
    const bool isEncrypt = encrypt != body.end() &&
                           ((encrypt->is_boolean() && encrypt->get<bool>()) ||
                            (encrypt->is_number() && encrypt->get<double>() != 0));

    std::string stanza = record.stanza;
    // A record that came without its stanza gets one built from its fields. The values are escaped
    // because they stand inside XML attributes and text, and the body's JSON is full of quotes.
    if (stanza.empty()) {
        const std::string& domain = options_.xmppDomain;
        const std::string to = room ? record.roomJid + "@muc." + domain : std::to_string(record.toUserId) + "@" + domain;
        stanza = "<message xmlns=\"jabber:client\" from=\"" + platform::xmlEscaped(std::to_string(record.fromUserId) + "@" + domain) +
                 "\" to=\"" + platform::xmlEscaped(to) + "\" type=\"" + (room ? "groupchat" : "chat") + "\" id=\"" +
                 platform::xmlEscaped(record.messageId) + "\"><body>" + platform::xmlEscaped(record.body) + "</body></message>";
    }

    // OR IGNORE makes a repeated message a quiet no-op instead of an error. A type that isn't an
    // integer is stored as 0.
    const bool ok = db_->executeUpdate(
        "INSERT OR IGNORE INTO history (messageId, fromUserId, toUserId, roomJid, type, content, fromUserName, "
        "toUserName, isEncrypt, timeSend, body, message) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        std::vector<platform::SqlValue>{record.messageId, record.fromUserId, room ? 0 : record.toUserId,
                                        record.roomJid,
                                        type != body.end() && type->is_number_integer() ? type->get<int64_t>() : 0,
                                        textOf("content"), textOf("fromUserName"), textOf("toUserName"),
                                        isEncrypt ? 1 : 0, sent, record.body, stanza});
    // An ignored insert succeeds but changes no row, so the count tells a new message from a
    // repeated one and keeps the callback below from running for the latter.
    if (!ok || db_->changes() != 1) return false;
    // Runs with the mutex held and, for a batch, before its transaction is committed. The callback
    // must not call anything that locks this mutex, such as recordChatMessage, or it would
    // deadlock.
    if (onChatStored) onChatStored(record, body);
    return true;
}

} // namespace devserver

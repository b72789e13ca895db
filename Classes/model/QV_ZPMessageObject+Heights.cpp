// The bubble heights the chat's cells measure, written in batches: a
// queued height waits on the main run loop and goes out with the others
// queued meanwhile in one transaction (or in the transaction open at the
// time), one UPDATE per row as updateChatMsgHeight writes it. The single
// updates of a message are in +Store.cpp.

#include "QV_ZPMessageObject.h"

#include "Database.h"
#include "Log.h"
#include "RunLoop.h"
#include "QV_ZPMessageObject+Shared.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

using platform::SqlValue;
using Msg = QV_ZPMessageObject;

namespace {

struct QueuedHeight {
    std::string peerId;
    SqlValue height;
    SqlValue messageId;
    SqlValue type;
    // A height written since (updateChatMsgHeight) won.
    bool dropped = false;
};

// The heights waiting for one database, in the order they came, each row
// once (the key: peer id and message id).
struct HeightQueue {
    std::weak_ptr<platform::Database> db;
    std::vector<QueuedHeight> rows;
    std::unordered_map<std::string, size_t> byRow;
    platform::TimerRef timer;
};

HeightQueue& heightQueue() {
    static HeightQueue queue;
    return queue;
}

std::string heightRowKey(const std::string& peerId, const std::string& messageId) {
    // A separator no peer id holds.
    return peerId + '\x1f' + messageId;
}

// The queue's rows written into its database and the queue emptied.
bool writeHeights(HeightQueue& queue) {
    if (queue.timer) queue.timer->invalidate();
    queue.timer.reset();
    std::vector<QueuedHeight> rows = std::move(queue.rows);
    queue.rows.clear();
    queue.byRow.clear();
    if (rows.empty()) return true;
    auto db = queue.db.lock();
    if (!db || !db->isOpen() || db != msgshared::myDatabase()) {
        ZPLOG_INFO("message store: {} bubble heights dropped, their user's store is closed", rows.size());
        return false;
    }
    // Within a transaction already open the heights go out with it.
    platform::Transaction tx;
    if (!db->inTransaction()) tx = db->beginTransaction();
    // Each table looked up once: the conversation may have gone meanwhile.
    std::unordered_map<std::string, bool> tables;
    bool ok = true;
    for (const QueuedHeight& row : rows) {
        if (row.dropped) continue;
        auto [table, added] = tables.emplace(row.peerId, false);
        if (added) table->second = Msg::checkMsgTableCreated(row.peerId, false);
        if (!table->second) continue;
        ok = db->executeUpdate("UPDATE " + Msg::quotedMsgTableName(row.peerId) + " SET " + msgshared::kChatMsgHeightSet,
                               {row.height, row.messageId, row.type}) && ok;
    }
    if (tx && !tx.commit()) {
        ZPLOG_WARN("message store: {} bubble heights not written: {}", rows.size(), db->lastErrorMessage());
        return false;
    }
    return ok;
}

} // namespace

void QV_ZPMessageObject::queueChatMsgHeight() {
    if (!messageId) return;
    const std::string peerId = getTableName();
    if (peerId.empty()) return;
    auto db = msgshared::myDatabase();
    if (!db) return;
    HeightQueue& queue = heightQueue();
    // Another user's store: what waits for the one before goes first.
    if (queue.db.lock() != db) {
        writeHeights(queue);
        queue.db = db;
    }
    QueuedHeight row{peerId, chatMsgHeight, messageId, type};
    std::string key = heightRowKey(peerId, *messageId);
    if (const auto at = queue.byRow.find(key); at != queue.byRow.end()) {
        queue.rows[at->second] = std::move(row);
    } else {
        queue.byRow.emplace(std::move(key), queue.rows.size());
        queue.rows.push_back(std::move(row));
    }
    if (queue.rows.size() >= kMaxQueuedChatMsgHeights) {
        writeHeights(queue);
        return;
    }
    if (!queue.timer || !queue.timer->isValid())
        queue.timer = platform::RunLoop::main().postAfter(kChatMsgHeightWriteDelay, [] { writeQueuedChatMsgHeights(); });
}

bool QV_ZPMessageObject::writeQueuedChatMsgHeights() { return writeHeights(heightQueue()); }

std::size_t QV_ZPMessageObject::queuedChatMsgHeightCount() { return heightQueue().rows.size(); }

void msgshared::dropQueuedHeight(const std::string& peerId, const std::string& messageId) {
    HeightQueue& queue = heightQueue();
    const auto at = queue.byRow.find(heightRowKey(peerId, messageId));
    if (at == queue.byRow.end()) return;
    queue.rows[at->second].dropped = true;
    queue.byRow.erase(at);
}

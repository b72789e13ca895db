// The store work of received messages: one write transaction for what one
// read of the stream hands over, a savepoint per message inside it, and the
// acknowledgements held until the commit. SQLite commits (and takes its
// file locks) once per transaction, not once per statement, so a batch of
// messages costs one commit instead of several per message.

#include "ZPXMPP.h"

#include "Database.h"
#include "Log.h"
#include "ZPUserDbTransaction.h"

#include <string>
#include <vector>

struct ZPXMPP::StoreWork {
    // The connection the open batch or message work runs on.
    std::shared_ptr<platform::Database> db;
    // Batches begun and not yet ended.
    int batchDepth = 0;
    // The batch began the transaction (not a caller of ours).
    bool ownTransaction = false;
    // Each unit of work begun and not yet ended, innermost last: it holds a
    // savepoint, or a transaction of its own, or neither (no database).
    struct Unit {
        bool savepoint = false;
        bool transaction = false;
    };
    std::vector<Unit> units;
    // Ids of the batch's kept messages, acknowledged after the commit.
    std::vector<std::string> acks;
};

namespace {

// Begins a transaction; false (logged) when the store cannot.
bool begin(platform::Database& db) {
    if (zpuserdb::begin(db)) return true;
    ZPLOG_WARN("received messages: could not begin a store transaction; each write commits alone");
    return false;
}

} // namespace

void ZPXMPP::beginReceiveBatch() {
    if (!storeWork_) storeWork_ = std::make_shared<StoreWork>();
    StoreWork& w = *storeWork_;
    if (w.batchDepth++ > 0) return;
    w.acks.clear();
    w.ownTransaction = false;
    const std::string me = myUserId();
    w.db = me.empty() ? nullptr : openUserDb(me);
    if (w.db && !w.db->inTransaction()) w.ownTransaction = begin(*w.db);
}

void ZPXMPP::endReceiveBatch() {
    if (!storeWork_ || storeWork_->batchDepth == 0) return;
    StoreWork& w = *storeWork_;
    if (--w.batchDepth > 0) return;
    auto acks = std::move(w.acks);
    w.acks.clear();
    if (w.ownTransaction && w.db && w.db->inTransaction() && !zpuserdb::commit(*w.db)) {
        // Nothing of the batch is stored: the server sends it all again.
        ZPLOG_WARN("received messages: the store could not commit {} messages; they stay unacknowledged",
                   acks.size());
        zpuserdb::rollback(*w.db);
        acks.clear();
    }
    w.ownTransaction = false;
    w.db.reset();
    for (const auto& id : acks) sendXMPPIQ(id);
}

void ZPXMPP::beginMessageWork() {
    if (!storeWork_) storeWork_ = std::make_shared<StoreWork>();
    StoreWork& w = *storeWork_;
    if (w.batchDepth == 0 && w.units.empty()) {
        const std::string me = myUserId();
        w.db = me.empty() ? nullptr : openUserDb(me);
    } else if (w.batchDepth > 0 && w.units.empty() && w.ownTransaction && w.db && !w.db->inTransaction()) {
        // The store rolled the batch's transaction back under an earlier
        // message; the rest of the batch goes on in a new one.
        w.ownTransaction = begin(*w.db);
    }
    StoreWork::Unit unit;
    if (w.db) {
        if (w.db->inTransaction())
            unit.savepoint = zpuserdb::savepoint(*w.db);
        else
            unit.transaction = begin(*w.db);
    }
    w.units.push_back(unit);
}

void ZPXMPP::endMessageWork(bool kept, const std::string& ackId) { finishMessageWork(kept, kept, ackId); }

void ZPXMPP::endRefusedMessageWork(const std::string& ackId) { finishMessageWork(false, true, ackId); }

void ZPXMPP::finishMessageWork(bool keepWrites, bool acknowledge, const std::string& ackId) {
    if (!storeWork_ || storeWork_->units.empty()) {
        ZPLOG_WARN("received messages: the end of a unit of store work that did not begin; ignored");
        return;
    }
    StoreWork& w = *storeWork_;
    const StoreWork::Unit unit = w.units.back();
    w.units.pop_back();
    const bool inBatch = w.batchDepth > 0;
    bool committed = acknowledge;
    if (unit.savepoint) {
        if (!w.db->inTransaction()) {
            // SQLite rolled back the whole transaction: this message and the
            // batch's earlier ones are gone, and none of them is
            // acknowledged.
            ZPLOG_WARN("received messages: the store rolled back {} messages received together; "
                       "the server sends them again",
                       w.acks.size() + 1);
            w.acks.clear();
            committed = false;
        } else if (!keepWrites) {
            zpuserdb::rollbackToSavepoint(*w.db);
            zpuserdb::releaseSavepoint(*w.db);
            // A table the unit made is gone again.
            w.db->forgetTablesSetUp();
        } else if (!zpuserdb::releaseSavepoint(*w.db)) {
            committed = false;
        }
    } else if (unit.transaction) {
        if (!w.db->inTransaction()) {
            // Rolled back by SQLite itself after a failed write.
            ZPLOG_WARN("received messages: the store rolled a message back; it stays unacknowledged");
            committed = false;
        } else if (!keepWrites) {
            zpuserdb::rollback(*w.db);
            w.db->forgetTablesSetUp();
        } else if (!zpuserdb::commit(*w.db)) {
            ZPLOG_WARN("received messages: the store could not commit a message; it stays unacknowledged");
            zpuserdb::rollback(*w.db);
            committed = false;
        }
    }
    const bool outermost = w.units.empty();
    auto db = w.db;
    if (!inBatch && outermost) w.db.reset();
    if (!committed || ackId.empty()) return;
    // Inside the batch's own transaction the acknowledgement waits for the
    // batch's commit; inside any other (a unit of work around this one, a
    // caller's) for the commit of that one, whoever makes it.
    if (inBatch && w.ownTransaction && outermost) {
        w.acks.push_back(ackId);
    } else if (db && db->inTransaction()) {
        // Dropped when the session's acknowledgement ends first: then the
        // server sends the message again.
        std::weak_ptr<Acknowledging> alive = acknowledging_;
        db->afterCommit([this, alive, ackId] {
            if (alive.lock()) sendXMPPIQ(ackId);
        });
    } else {
        sendXMPPIQ(ackId);
    }
}

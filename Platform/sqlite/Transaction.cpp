/*
 * Runs BEGIN, COMMIT and ROLLBACK with the database pointer as the only state: set when BEGIN
 * succeeds, emptied by a successful commit, a rollback or a move.
 */
#include "Transaction.h"

#include "Database.h"

#include <utility>

namespace platform {

namespace {

std::string_view beginStatement(TransactionMode mode) {
    switch (mode) {
    case TransactionMode::Immediate: return "BEGIN IMMEDIATE";
    case TransactionMode::Exclusive: return "BEGIN EXCLUSIVE";
    case TransactionMode::Deferred: break;
    }
    return "BEGIN DEFERRED";
}

} // namespace

Transaction::Transaction(Database& database, TransactionMode mode) {
    // The Database must already be owned by a shared_ptr; the copy kept here holds it alive until
    // the transaction ends.
    if (database.executeUpdate(beginStatement(mode))) database_ = database.shared_from_this();
}

Transaction::Transaction(Transaction&& other) noexcept : database_(std::move(other.database_)) {}

Transaction& Transaction::operator=(Transaction&& other) noexcept {
    if (this != &other) {
        // Ends the transaction held here first, since overwriting its pointer would leave it open
        // without an owner.
        rollback();
        database_ = std::move(other.database_);
    }
    return *this;
}

Transaction::~Transaction() { rollback(); }

bool Transaction::commit() {
    if (!database_) return false;
    if (!database_->executeUpdate("COMMIT")) return false;
    database_.reset();
    return true;
}

bool Transaction::rollback() {
    if (!database_) return false;
    // Emptied before the statement runs, so the object is inactive even if ROLLBACK fails.
    auto database = std::move(database_);
    // SQLite may have rolled back already (after SQLITE_FULL, SQLITE_IOERR
    // and the like); a second ROLLBACK would only report an error.
    if (!database->isOpen() || !database->inTransaction()) return true;
    return database->executeUpdate("ROLLBACK");
}

} // namespace platform

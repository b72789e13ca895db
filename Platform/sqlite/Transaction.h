#pragma once

#include <memory>

namespace platform {

class Database;

enum class TransactionMode { Deferred, Immediate, Exclusive };

// A transaction on one Database, begun on construction and rolled back on
// destruction unless commit() succeeded.
//
//     auto tx = db->beginTransaction();
//     if (!tx) return false;            // BEGIN failed (see lastErrorMessage)
//     ... executeUpdate ...
//     return tx.commit();
//
// SQLite transactions do not nest: beginning one while another is open on
// the same connection fails with SQLite's message, and the new object is
// inactive. If SQLite has already rolled the transaction back itself (after
// some errors it does), destruction does nothing more.
class Transaction {
public:
    // None: inactive, until one is moved in.
    Transaction() noexcept = default;
    explicit Transaction(Database& database, TransactionMode mode = TransactionMode::Deferred);
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&& other) noexcept;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    // Begun, and neither committed nor rolled back yet.
    bool isActive() const noexcept { return database_ != nullptr; }
    explicit operator bool() const noexcept { return isActive(); }

    // COMMIT. On failure (for example SQLITE_BUSY) the transaction stays
    // active: commit() may be tried again, or it rolls back on destruction.
    bool commit();
    bool rollback();

private:
    std::shared_ptr<Database> database_;
};

} // namespace platform

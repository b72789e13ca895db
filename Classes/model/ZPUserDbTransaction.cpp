/*
 * Runs one fixed SQL statement per function on the caller's connection. No state is kept here, so
 * the caller holds the order: begin, savepoint, release or roll back to it, then commit or
 * rollback.
 */
#include "ZPUserDbTransaction.h"

#include "Database.h"

#include <string_view>

namespace {

constexpr std::string_view kUserDbSavepoint = "SAVEPOINT received_message";
constexpr std::string_view kUserDbRelease = "RELEASE received_message";
constexpr std::string_view kUserDbRollbackTo = "ROLLBACK TO received_message";

} // namespace

namespace zpuserdb {

bool begin(platform::Database& db) { return db.executeUpdate("BEGIN"); }

bool commit(platform::Database& db) { return db.executeUpdate("COMMIT"); }

bool rollback(platform::Database& db) { return db.executeUpdate("ROLLBACK"); }

bool savepoint(platform::Database& db) { return db.executeUpdate(kUserDbSavepoint); }

bool releaseSavepoint(platform::Database& db) { return db.executeUpdate(kUserDbRelease); }

// Undoes the work since the savepoint but leaves it open; releaseSavepoint or the transaction's
// end removes it.
bool rollbackToSavepoint(platform::Database& db) { return db.executeUpdate(kUserDbRollbackTo); }

bool checkpoint(platform::Database& db) { return db.executeStatements("PRAGMA wal_checkpoint(PASSIVE)"); }

} // namespace zpuserdb

#pragma once

// The statements that open and close the session's units of store work on
// the signed-in user's database (ZPXMPP+StoreWork.cpp): a transaction, the
// savepoint of one received message inside it, and the checkpoint that puts
// the write-ahead log on the disk before an acknowledgement
// (ZPXMPP+Ack.cpp). Each says whether its statement went through; the
// caller decides what a failure means.

namespace platform {
class Database;
} // namespace platform

namespace zpuserdb {

bool begin(platform::Database& db);
bool commit(platform::Database& db);
bool rollback(platform::Database& db);
// The savepoint of one received message.
bool savepoint(platform::Database& db);
bool releaseSavepoint(platform::Database& db);
bool rollbackToSavepoint(platform::Database& db);
// A passive checkpoint of the write-ahead log.
bool checkpoint(platform::Database& db);

} // namespace zpuserdb

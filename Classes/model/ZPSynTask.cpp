// History gap tasks: one row of "synTask" per gap in a group room's history,
// written when the room's first replayed message shows the gap, read and
// removed by the room's chat screen as it fills the gap over the API, and
// removed wholesale when the room's history is cleared.

#include "ZPSynTask.h"

#include "Database.h"
#include "Log.h"
#include "QV_ZPUserObject.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

#include <string>

namespace {

// The quoted form also serves as the key for isTableSetUp and markTableSetUp, so both must take
// the name from here.
std::string synTaskTable() { return platform::Database::quoteIdentifier(ZPSynTask::getTableName()); }

// The signed-in user's database with the table in place, or nullptr.
std::shared_ptr<platform::Database> synTaskDb() {
    // `myself` may be null; that and an empty user id both count as nobody signed in.
    const auto& myself = ZPServer::sharedServer().myself;
    const std::string me = myself ? myself->userId : std::string();
    if (me.empty()) {
        ZPLOG_DEBUG("history gap tasks: nobody is signed in, no database");
        return nullptr;
    }
    auto db = ZPXMPP::sharedInstance().openUserDb(me);
    if (!db) {
        ZPLOG_WARN("history gap tasks: the user database is not available");
        return nullptr;
    }
    // Checked on each call, so the statements of every operation can rely on the table being
    // there.
    if (!ZPSynTask::checkTableCreatedInDb(*db)) return nullptr;
    return db;
}

} // namespace

ZPSynTask& ZPSynTask::sharedInstance() {
    // Held by a pointer that is never deleted, so no destructor runs at exit.
    static auto* task = new ZPSynTask();
    return *task;
}

std::string ZPSynTask::getTableName() { return "synTask"; }

bool ZPSynTask::checkTableCreatedInDb(platform::Database& db) {
    const std::string table = synTaskTable();
    // The mark is set only after the table statement went through, so a failed creation is tried
    // again by the next operation.
    if (db.isTableSetUp(table)) return true;
    // AUTOINCREMENT keeps SQLite from giving a deleted row's id to a new row, so a record still
    // holding an old taskId cannot reach a later gap.
    if (!db.executeUpdate(
            "CREATE  TABLE  IF NOT EXISTS " + table +
            " ('taskId' INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL  UNIQUE ,'startTime' DATETIME DEFAULT 0,"
            "'endTime' DATETIME,'lastTime' DATETIME,'startMsgId' VARCHAR,'endMsgId' VARCHAR,'userId' VARCHAR,"
            "'roomId' VARCHAR,'isLoading' INTEGER, 'isFinish' INTEGER)"))
        return false;
    // A room's gaps in the order its chat reads them when it opens; made
    // once per connection, so an older file gains it too.
    if (!db.executeUpdate("CREATE INDEX IF NOT EXISTS " +
                          platform::Database::quoteIdentifier("idx_" + getTableName() + "_userId") + " ON " + table +
                          " (userId, startTime)"))
        ZPLOG_WARN("history gap tasks: the index of a room's gaps could not be made");
    // Reached even when the index failed: queries give the same rows without it, only more slowly.
    db.markTableSetUp(table);
    return true;
}

bool ZPSynTask::insert() {
    auto db = synTaskDb();
    if (!db) return false;
    // A gap without a known start reaches back to the beginning.
    if (!startTime) startTime = 0.0;
    // taskId is left out so that SQLite assigns it. The record itself stays without the id, so
    // update and deleteRow need a record loaded by getTaskWithUserId. The nine values must keep
    // the order of the column list.
    return db->executeUpdate("INSERT INTO " + synTaskTable() +
                                 " ('startTime','endTime','lastTime','startMsgId','endMsgId','userId','roomId',"
                                 "'isLoading','isFinish') VALUES (?,?,?,?,?,?,?,?,?)",
                             startTime, endTime, lastTime, startMsgId, endMsgId, userId, roomId, isLoading,
                             isFinish);
}

bool ZPSynTask::update() {
    auto db = synTaskDb();
    if (!db) return false;
    // The values bind by position: nine fields in the order of the set list, then taskId for the
    // where clause. Every column is overwritten, so a record that was only partly filled would
    // lose the row's other values.
    return db->executeUpdate("update " + synTaskTable() +
                                 " set startTime=?,endTime=?,lastTime=?,startMsgId=?,endMsgId=?,userId=?,roomId=?,"
                                 "isLoading=?,isFinish=? where taskId=?",
                             startTime, endTime, lastTime, startMsgId, endMsgId, userId, roomId, isLoading,
                             isFinish, taskId);
}

bool ZPSynTask::deleteRow() {
    auto db = synTaskDb();
    // Without a database the && stops before the pointer is used and the result is false.
    return db && db->executeUpdate("delete from " + synTaskTable() + " where taskId=?", taskId);
}

bool ZPSynTask::deleteTaskWithRoomId(const std::string& roomServerId) {
    auto db = synTaskDb();
    // Matches the roomId column, the server id, while getTaskWithUserId matches userId, which
    // holds the room JID. The two texts are not interchangeable.
    return db && db->executeUpdate("delete from " + synTaskTable() + " where roomId=?", roomServerId);
}

bool ZPSynTask::updateStartTime() {
    auto db = synTaskDb();
    // Writes this one column, so the row's other values stay as stored even when the record's
    // copies are out of date.
    return db && db->executeUpdate("update " + synTaskTable() + " set startTime=? where taskId=?", startTime, taskId);
}

bool ZPSynTask::updateEndTime() {
    auto db = synTaskDb();
    return db && db->executeUpdate("update " + synTaskTable() + " set endTime=? where taskId=?", endTime, taskId);
}

std::vector<std::shared_ptr<ZPSynTask>> ZPSynTask::getTaskWithUserId(const std::string& roomJid) {
    std::vector<std::shared_ptr<ZPSynTask>> tasks;
    auto db = synTaskDb();
    if (!db) return tasks;
    // The index on (userId, startTime) serves both the filter and the order. Gaps starting at 0,
    // 500 and 900 come back as 900, 500, 0, so one without a known start comes last.
    auto rs = db->executeQuery("select * from " + synTaskTable() + " where userId = ? order by startTime desc", roomJid);
    while (rs.next()) {
        // A new record for each row, since the list shares ownership of its elements and one
        // reused object would show the last row everywhere.
        auto task = std::make_shared<ZPSynTask>();
        taskFromDatasetRs(*task, rs);
        tasks.push_back(std::move(task));
    }
    return tasks;
}

namespace {

// The NULL test comes first so that an unset column stays distinct from an empty text; the two
// readers below do the same for 0.
std::optional<std::string> synTaskText(const platform::ResultSet& rs, const char* column) {
    if (rs.columnIsNull(column)) return std::nullopt;
    return rs.stringForColumn(column);
}

std::optional<double> synTaskDate(const platform::ResultSet& rs, const char* column) {
    if (rs.columnIsNull(column)) return std::nullopt;
    return rs.doubleForColumn(column);
}

std::optional<std::int64_t> synTaskNumber(const platform::ResultSet& rs, const char* column) {
    if (rs.columnIsNull(column)) return std::nullopt;
    return rs.int64ForColumn(column);
}

} // namespace

// Columns are read by name, so the order in which "select *" returns them does not matter, but a
// renamed column must be changed here too.
void ZPSynTask::taskFromDatasetRs(ZPSynTask& task, const platform::ResultSet& rs) {
    task.userId = synTaskText(rs, "userId");
    task.roomId = synTaskText(rs, "roomId");
    // An INTEGER column kept as text. Comparing it in "where taskId=?" still works, because SQLite
    // applies the column's numeric affinity to a bound text: "7" matches row 7.
    task.taskId = synTaskText(rs, "taskId");
    task.startMsgId = synTaskText(rs, "startMsgId");
    task.endMsgId = synTaskText(rs, "endMsgId");
    task.startTime = synTaskDate(rs, "startTime");
    task.endTime = synTaskDate(rs, "endTime");
    task.lastTime = synTaskDate(rs, "lastTime");
    task.isLoading = synTaskNumber(rs, "isLoading");
    task.isFinish = synTaskNumber(rs, "isFinish");
}

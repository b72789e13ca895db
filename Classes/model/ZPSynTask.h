#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Database;
class ResultSet;
} // namespace platform

// One history gap of a group room: the stretch between the newest messages
// the device had and the first message the room replayed on joining, to be
// fetched over the API later. A row of "synTask" in the signed-in user's
// database. Main thread only.
class ZPSynTask {
public:
    std::optional<std::string> taskId; // the row id, as text
    std::optional<double> startTime;   // seconds since 1970
    std::optional<double> endTime;
    std::optional<double> lastTime;
    std::optional<std::string> startMsgId;
    std::optional<std::string> endMsgId;
    std::optional<std::string> userId; // the room JID
    std::optional<std::string> roomId; // the room's server id
    std::optional<std::int64_t> isLoading;
    std::optional<std::int64_t> isFinish;
    std::string tableName = "synTask";

    // The instance for the table-wide operations (made once, kept for the
    // life of the process).
    static ZPSynTask& sharedInstance();
    // "synTask": every statement names this table (tableName is not read).
    static std::string getTableName();
    // Creates the table when it is missing.
    static bool checkTableCreatedInDb(platform::Database& db);

    // Every operation below works on the database of ZPServer's `myself`
    // (false or empty when nobody is signed in), creates the table first
    // and binds every value.

    // Stores the record as a new row (a record without startTime gets 0
    // first). The new row id is not read back into taskId.
    bool insert();
    // Writes every field to the row with this taskId.
    bool update();
    // Removes the row with this taskId (`delete` is a keyword).
    bool deleteRow();
    // Every task of the room with that server id, whatever room JID the
    // rows name.
    bool deleteTaskWithRoomId(const std::string& roomId);
    bool updateStartTime();
    bool updateEndTime();
    // The tasks of the room with that JID, the latest start first; empty
    // when none.
    std::vector<std::shared_ptr<ZPSynTask>> getTaskWithUserId(const std::string& roomJid);
    // Fills the record from the current row: texts, dates (seconds since
    // 1970) and numbers; a NULL column leaves its field unset.
    static void taskFromDatasetRs(ZPSynTask& task, const platform::ResultSet& rs);
};

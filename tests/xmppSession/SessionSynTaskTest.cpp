// History gap tasks: the rows of "synTask" in the signed-in user's database,
// on a real file.

#include "ZPSynTask.h"

#include "../model/StoreTestSupport.h"

#include "Database.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Gap rows are written through ZPSynTask, read back by room JID and compared, with direct SQL
// where the lookup alone cannot show what the table holds. insert() leaves taskId unset on the
// object it stores, so a case that updates or deletes a row first fetches it to get an object
// carrying its key. Two room identifiers are in play: lookups go by userId, which holds the room
// JID, while clearing a room goes by roomId. Which tasks are visible also depends on the current
// id of the signed-in user.
constexpr const char* kSynRoom = "8f3a1c2d@muc.localhost";
constexpr const char* kSynRoomId = "5f1e0c9a";

class SynTaskTest : public StoreTest {
protected:
    // lastTime is derived as a minute past the end, so an end of 1700000900.5 gives 1700000960.5
    // and swapped time columns show up in a round trip. taskId, isLoading and isFinish are left as
    // constructed.
    static ZPSynTask gap(std::optional<double> start, double end, const std::string& startId,
                         const std::string& endId, const std::string& roomJid = kSynRoom,
                         const std::string& roomId = kSynRoomId) {
        ZPSynTask t;
        t.startTime = start;
        t.endTime = end;
        t.lastTime = end + 60;
        t.startMsgId = startId;
        t.endMsgId = endId;
        t.userId = roomJid;
        t.roomId = roomId;
        return t;
    }
    // Keeps the order of the list, so comparing the result checks sorting as well as membership. A
    // task without a start id shows as "-".
    static std::vector<std::string> startIds(const std::vector<std::shared_ptr<ZPSynTask>>& tasks) {
        std::vector<std::string> ids;
        for (const auto& t : tasks) ids.push_back(t->startMsgId.value_or("-"));
        return ids;
    }
    static std::vector<std::shared_ptr<ZPSynTask>> tasksOf(const std::string& roomJid) {
        return ZPSynTask::sharedInstance().getTaskWithUserId(roomJid);
    }
    // Counts across all rooms, which a lookup by one JID cannot do. The -1 keeps a query without a
    // result from passing as an empty table.
    static int64_t rowCount() {
        auto rs = db()->executeQuery("SELECT COUNT(*) FROM synTask");
        return rs.next() ? rs.int64ForColumn(0) : -1;
    }
};

TEST_F(SynTaskTest, TheTableHasTheDeclaredColumns) {
    EXPECT_TRUE(tasksOf(kSynRoom).empty());
    auto rs = db()->executeQuery("PRAGMA table_info(synTask)");
    // name, type, default, primary key
    std::vector<std::tuple<std::string, std::string, std::string, int>> columns;
    while (rs.next())
        columns.emplace_back(rs.stringForColumn("name"), rs.stringForColumn("type"), rs.stringForColumn("dflt_value"),
                             rs.intForColumn("pk"));
    // The comparison also fixes the column order, since table_info lists columns as declared. A
    // column without a default has a null dflt_value, expected here as empty text, and pk is 0
    // outside the primary key.
    const std::vector<std::tuple<std::string, std::string, std::string, int>> expected = {
        {"taskId", "INTEGER", "", 1},    {"startTime", "DATETIME", "0", 0}, {"endTime", "DATETIME", "", 0},
        {"lastTime", "DATETIME", "", 0}, {"startMsgId", "VARCHAR", "", 0},  {"endMsgId", "VARCHAR", "", 0},
        {"userId", "VARCHAR", "", 0},    {"roomId", "VARCHAR", "", 0},      {"isLoading", "INTEGER", "", 0},
        {"isFinish", "INTEGER", "", 0},
    };
    EXPECT_EQ(columns, expected);
}

TEST_F(SynTaskTest, AStoredGapComesBackAsItWasWritten) {
    // The fractions .25 and .5 are exact in binary, so plain equality works below, and times cut
    // to whole seconds would fail.
    ZPSynTask written = gap(1700000000.25, 1700000900.5, "m-start", "m-end");
    ASSERT_TRUE(written.insert());
    EXPECT_FALSE(written.taskId) << "the new row id is not read back";

    const auto tasks = tasksOf(kSynRoom);
    ASSERT_EQ(tasks.size(), 1u);
    const ZPSynTask& read = *tasks[0];
    ASSERT_TRUE(read.taskId);
    EXPECT_FALSE(read.taskId->empty());
    EXPECT_EQ(read.startTime, 1700000000.25);
    EXPECT_EQ(read.endTime, 1700000900.5);
    EXPECT_EQ(read.lastTime, 1700000960.5);
    EXPECT_EQ(read.startMsgId, "m-start");
    EXPECT_EQ(read.endMsgId, "m-end");
    EXPECT_EQ(read.userId, kSynRoom);
    EXPECT_EQ(read.roomId, kSynRoomId);
    EXPECT_FALSE(read.isLoading) << "no writer sets it: stored as null";
    EXPECT_FALSE(read.isFinish);
}

TEST_F(SynTaskTest, AGapWithoutAStartTimeStoresZero) {
    ZPSynTask t = gap(std::nullopt, 1700000900, "m-start", "m-end");
    ASSERT_TRUE(t.insert());
    // The missing start is filled in on the object too, not just in the row.
    EXPECT_EQ(t.startTime, 0.0);
    auto rs = db()->executeQuery("SELECT startTime, typeof(startTime) FROM synTask");
    ASSERT_TRUE(rs.next());
    // SQLite converts a null to 0.0 when a double is asked for, so this check is what tells a
    // stored zero from a missing value.
    EXPECT_FALSE(rs.columnIsNull(0));
    EXPECT_EQ(rs.doubleForColumn(0), 0.0);
    rs.close();
    ASSERT_EQ(tasksOf(kSynRoom).size(), 1u);
    EXPECT_EQ(tasksOf(kSynRoom)[0]->startTime, 0.0);
}

TEST_F(SynTaskTest, ARoomWithoutTasksGivesAnEmptyListAndTheLaterStartComesFirst) {
    EXPECT_TRUE(tasksOf(kSynRoom).empty());
    // Starts go in as 100, 500, 300 (last digits), so neither insertion order nor its reverse
    // gives the expected 500, 300, 100.
    ASSERT_TRUE(gap(1700000100, 1700000200, "older", "e1").insert());
    ASSERT_TRUE(gap(1700000500, 1700000600, "newer", "e2").insert());
    ASSERT_TRUE(gap(1700000300, 1700000400, "middle", "e3").insert());
    ASSERT_TRUE(gap(1700000900, 1700000950, "other room", "e4", "other@muc.localhost", "other-id").insert());
    EXPECT_EQ(startIds(tasksOf(kSynRoom)), (std::vector<std::string>{"newer", "middle", "older"}));
    EXPECT_TRUE(tasksOf("nobody@muc.localhost").empty());
    // The room JID is a bound value, never part of the statement.
    EXPECT_TRUE(tasksOf("x' OR '1'='1").empty());
}

TEST_F(SynTaskTest, UpdateAndDeleteActOnTheRowOfTheirTaskId) {
    ASSERT_TRUE(gap(1700000100, 1700000200, "a", "a-end").insert());
    ASSERT_TRUE(gap(1700000300, 1700000400, "b", "b-end").insert());
    auto tasks = tasksOf(kSynRoom);
    ASSERT_EQ(tasks.size(), 2u);
    // The later start sorts first, so index 0 is "b". The reference points into an object held by
    // the list, so it must not be used once tasks is reassigned below.
    ZPSynTask& b = *tasks[0];
    ASSERT_EQ(b.startMsgId, "b");

    b.endTime = 1700000350;
    b.endMsgId = "b-moved";
    b.isLoading = 1;
    ASSERT_TRUE(b.update());
    b.startTime = 1700000310;
    ASSERT_TRUE(b.updateStartTime());
    // update() already stored 1700000350, so reading back 1700000340 proves that this call wrote
    // the end time.
    b.endTime = 1700000340;
    ASSERT_TRUE(b.updateEndTime());

    // The moved start, 1700000310, is still later than 1700000100, so "b" keeps index 0 in the
    // fresh list.
    tasks = tasksOf(kSynRoom);
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0]->startTime, 1700000310);
    EXPECT_EQ(tasks[0]->endTime, 1700000340);
    EXPECT_EQ(tasks[0]->endMsgId, "b-moved");
    EXPECT_EQ(tasks[0]->isLoading, 1);
    EXPECT_EQ(tasks[1]->endTime, 1700000200) << "the other row stays as it was";
    EXPECT_EQ(tasks[1]->endMsgId, "a-end");

    ASSERT_TRUE(tasks[0]->deleteRow());
    EXPECT_EQ(startIds(tasksOf(kSynRoom)), (std::vector<std::string>{"a"}));
}

TEST_F(SynTaskTest, ClearingARoomRemovesEveryTaskOfItsServerIdWhateverTheJidColumnSays) {
    // Three rows share the room id under different JIDs, one of them empty; the fourth shares only
    // the JID. Deleting by JID would wrongly remove "a" and "kept" and leave "b" and "c".
    ASSERT_TRUE(gap(1700000100, 1700000200, "a", "e", kSynRoom, kSynRoomId).insert());
    ASSERT_TRUE(gap(1700000300, 1700000400, "b", "e", "renamed@muc.localhost", kSynRoomId).insert());
    ASSERT_TRUE(gap(1700000500, 1700000600, "c", "e", "", kSynRoomId).insert());
    ASSERT_TRUE(gap(1700000700, 1700000800, "kept", "e", kSynRoom, "another-room").insert());
    ASSERT_EQ(rowCount(), 4);

    EXPECT_TRUE(ZPSynTask::sharedInstance().deleteTaskWithRoomId(kSynRoomId));
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(startIds(tasksOf(kSynRoom)), (std::vector<std::string>{"kept"}));
    // A room without tasks is no failure.
    EXPECT_TRUE(ZPSynTask::sharedInstance().deleteTaskWithRoomId(kSynRoomId));
}

TEST_F(SynTaskTest, TheTasksBelongToTheSignedInUser) {
    ASSERT_TRUE(gap(1700000100, 1700000200, "mine", "e").insert());
    // Only the id on the shared user object changes, so the store has to follow the current id at
    // each call. Both users use the same room JID, so the room cannot be what separates their
    // tasks.
    me()->userId = "10051";
    EXPECT_TRUE(tasksOf(kSynRoom).empty());
    ASSERT_TRUE(gap(1700000300, 1700000400, "theirs", "e").insert());
    me()->userId = "10050";
    EXPECT_EQ(startIds(tasksOf(kSynRoom)), (std::vector<std::string>{"mine"}));

    // Without a user id the insert reports failure, while the lookup still returns an empty list.
    me()->userId.clear();
    EXPECT_FALSE(gap(1700000500, 1700000600, "nobody's", "e").insert());
    EXPECT_TRUE(tasksOf(kSynRoom).empty());
}

} // namespace

// The friend table and its row record: schema and migration, insert with
// its update fallback, the delete guard, the summary reset, the row and
// dictionary forms, the remarks of many ids in one query, and hostile input.

#include "FriendTestSupport.h"

#include "AppPaths.h"
#include "FileSystem.h"
#include "NotificationCenter.h"
#include "StatementTrace.h"
#include "ZPStoreNotifications.h"

#include <algorithm>
#include <functional>
#include <set>
#include <thread>
#include <tuple>

using platform::SqlValue;

namespace {

// name, declared type, default, as PRAGMA table_info reports them.
using ColumnInfo = std::tuple<std::string, std::string, std::string>;

// The order is part of the expectation, because the lists are compared as vectors. An empty third
// item means that the column has no default. The migration test also builds its older table from
// this list, so a column added here appears in that table too unless it is left out there.
const std::vector<ColumnInfo>& expectedColumns() {
    static const std::vector<ColumnInfo> columns = {
        {"userId", "VARCHAR", ""},         {"userNickname", "VARCHAR", ""},     {"remarkName", "VARCHAR", ""},
        {"describe", "VARCHAR", ""},       {"role", "VARCHAR", ""},             {"createUserId", "VARCHAR", ""},
        {"userDescription", "VARCHAR", ""}, {"userHead", "VARCHAR", ""},        {"roomFlag", "INTEGER", "0"},
        {"category", "INTEGER", "0"},      {"content", "VARCHAR", ""},          {"type", "INTEGER", ""},
        {"timeSend", "DATETIME", ""},      {"downloadTime", "DATETIME", ""},    {"timeCreate", "DATETIME", ""},
        {"newMsgs", "INTEGER", ""},        {"status", "INTEGER", "1"},          {"userType", "INTEGER", "0"},
        {"companyId", "INTEGER", ""},      {"isMySend", "INTEGER", ""},         {"roomId", "VARCHAR", ""},
        {"showRead", "INTEGER", ""},       {"showMember", "INTEGER", ""},       {"allowSendCard", "INTEGER", ""},
        {"allowInviteFriend", "INTEGER", ""}, {"allowUploadFile", "INTEGER", ""}, {"allowConference", "INTEGER", ""},
        {"allowSpeakCourse", "INTEGER", ""}, {"lastInput", "VARCHAR", ""},      {"topTime", "DATETIME", ""},
        {"groupStatus", "INTEGER", "0"},   {"isOnLine", "INTEGER", ""},         {"isOpenReadDel", "INTEGER", ""},
        {"isGroupSignIn", "INTEGER", ""},  {"isSendRecipt", "INTEGER", ""},     {"isDevice", "INTEGER", ""},
        {"chatRecordTimeOut", "VARCHAR", ""}, {"offlineNoPushMsg", "INTEGER", ""}, {"isAtMe", "INTEGER", ""},
        {"talkTime", "VARCHAR", ""},       {"joinTime", "DATETIME", ""},        {"clearChatTime", "DATETIME", ""},
    };
    return columns;
}

} // namespace

// Fixture for tests that compare what a record writes with what the database holds, reading the
// schema and single columns by SQL instead of through the record class.
class FriendTableTest : public FriendStoreTest {
protected:
    std::vector<ColumnInfo> tableInfo(const std::string& table) {
        std::vector<ColumnInfo> out;
        auto rs = db()->executeQuery("PRAGMA table_info(" + platform::Database::quoteIdentifier(table) + ")");
        while (rs.next())
            out.emplace_back(rs.stringForColumn("name"), rs.stringForColumn("type"), rs.stringForColumn("dflt_value"));
        return out;
    }
    // Relies on `column` answering with the text "<no row>" when no row has the id.
    bool hasRow(const std::string& id) { return !(column(id, "userId") == SqlValue("<no row>")); }
};

// One record class serves both tables and differs only in `tableName`, so the two schemas must
// stay identical.
TEST_F(FriendTableTest, BothTablesHaveTheColumnsInOrderWithTheirTypes) {
    for (const char* table : {"friend", "newFriend"}) {
        QV_ZPUserBaseObj record;
        record.tableName = table;
        ASSERT_TRUE(record.checkTableCreatedInDb(db())) << table;
        EXPECT_EQ(tableInfo(table), expectedColumns()) << table;
        auto key = db()->executeQuery("SELECT pk, \"notnull\" FROM pragma_table_info(?) WHERE name='userId'", table);
        ASSERT_TRUE(key.next());
        EXPECT_EQ(key.intForColumn(0), 1);
        EXPECT_EQ(key.intForColumn(1), 1);
    }
}

// No migration is called for: the first read through the record class has to add the missing
// columns by itself.
TEST_F(FriendTableTest, AnOlderTableGainsTheLaterColumnsAndKeepsItsRows) {
    // A file from before the clearing time (and the join time) existed.
    std::string columns;
    for (const auto& [name, type, dflt] : expectedColumns()) {
        if (name == "joinTime" || name == "clearChatTime") continue;
        // Builds the older definition piece by piece, for example "userId VARCHAR PRIMARY KEY NOT
        // NULL" and later ", roomFlag INTEGER DEFAULT 0".
        columns += (columns.empty() ? "" : ", ") + name + " " + type + (name == "userId" ? " PRIMARY KEY NOT NULL" : "") +
                   (dflt.empty() ? "" : " DEFAULT " + dflt);
    }
    ASSERT_TRUE(db()->executeUpdate("DROP TABLE IF EXISTS friend"));
    ASSERT_TRUE(db()->executeUpdate("CREATE TABLE friend (" + columns + ")"));
    ASSERT_TRUE(db()->executeUpdate("INSERT INTO friend (userId, userNickname, content, newMsgs) VALUES (?,?,?,?)",
                                    "20001", "Old friend", "see you", 4));

    auto row = me()->getFriendWithUserId("20001");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->userNickname, "Old friend");
    EXPECT_EQ(row->content, "see you");
    EXPECT_EQ(row->msgsNew, 4);
    // SQLite appends an added column at the end, so this order holds only if `joinTime` is added
    // before `clearChatTime`. For the same reason a later column belongs at the end of the
    // expected list.
    EXPECT_EQ(tableInfo("friend"), expectedColumns());
    EXPECT_TRUE(db()->executeUpdate("UPDATE friend SET clearChatTime=? WHERE userId=?", 5.0, "20001"));
}

// Inserts over an empty table and over a seeded row, where the primary key makes the INSERT fail
// and the update takes over.
TEST_F(FriendTableTest, InsertAndItsUpdateFallback) {
    // The test clock is not advanced here, so the stored times can be compared exactly with this
    // value.
    const double now = clock->wallNow();
    // A stored row whose own writers' columns must survive a rewrite.
    auto seed = [] {
        // The table was dropped just before, so it is created again first. The values differ from
        // what an insert writes by itself, so a kept column and a rewritten one can be told apart.
        QV_ZPUserBaseObj table;
        ASSERT_TRUE(table.checkTableCreatedInDb(db()));
        ASSERT_TRUE(db()->executeUpdate(
            "INSERT INTO friend (userId, userNickname, createUserId, category, lastInput, topTime, clearChatTime, "
            "downloadTime, roomFlag, companyId, isAtMe, content, type, newMsgs, timeSend) "
            "VALUES ('20001','Old','owner',7,'draft',123.0,456.0,999.0,1,5,1,'hi',1,3,500.0)"));
    };
    // The record comes from a function, so it is built only after the table has been reset for its
    // case.
    struct Case {
        const char* name;
        bool seeded;
        std::function<std::shared_ptr<QV_ZPUserObject>()> record;
        bool ok;
        std::vector<std::pair<const char*, SqlValue>> expected;
    };
    // The second and third cases start from the same row and differ in how the record was made.
    // The plain contact clears the summary: content becomes NULL, `newMsgs` goes from 3 to 0 and
    // `timeSend` from 500 to now. The friend-list item leaves "hi", 3 and 500 as they were, and
    // the download time of 999 too. In the first case the record's own download time of 77 is not
    // stored; the row gets 0.
    const Case cases[] = {
        {"a new row gets now, and 1970 as download time",
         false,
         [] {
             auto r = contact("20001", "New");
             r->downloadTime = 77.0;
             return r;
         },
         true,
         {{"userNickname", "New"}, {"timeCreate", now}, {"timeSend", now}, {"downloadTime", 0.0}, {"roomFlag", 0},
          {"isAtMe", 0}, {"offlineNoPushMsg", 0}, {"talkTime", "0"}}},
        {"an existing row is rewritten; its own writers' columns stay",
         true,
         [] { return contact("20001", "New"); },
         true,
         {{"userNickname", "New"}, {"createUserId", "owner"}, {"category", 7}, {"lastInput", "draft"},
          {"topTime", 123.0}, {"clearChatTime", 456.0}, {"downloadTime", 0.0}, {"roomFlag", 0}, {"companyId", 0},
          {"isAtMe", 0}, {"content", nullptr}, {"newMsgs", 0}, {"timeSend", now}}},
        {"a record from a friend-list item keeps the stored summary",
         true,
         [] {
             auto r = std::make_shared<QV_ZPUserObject>();
             r->QV_getDataFromDictSmall({{"toUserId", 20001}, {"toNickname", "Srv"}, {"status", 2}});
             return r;
         },
         true,
         {{"userNickname", "Srv"}, {"content", "hi"}, {"type", 1}, {"newMsgs", 3}, {"timeSend", 500.0},
          {"downloadTime", 999.0}, {"lastInput", "draft"}}},
        {"the payment-notice row always carries its own name",
         false,
         [] { return contact("1100", "Someone"); },
         true,
         {{"userNickname", text("ZP_PaymentNo.")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db()->executeUpdate("DROP TABLE IF EXISTS friend"));
        if (c.seeded) seed();
        auto record = c.record();
        EXPECT_EQ(record->insert(), c.ok);
        for (const auto& [name, value] : c.expected)
            EXPECT_TRUE(sameStored(column(record->userId, name), value)) << name;
    }
    // The payment row keeps its name through a rewrite too.
    auto again = contact("1100", "Another");
    // The row is still there from the last case, so this insert goes through the update path.
    EXPECT_TRUE(again->insert());
    EXPECT_EQ(column("1100", "userNickname"), SqlValue(text("ZP_PaymentNo.")));
}

// An UPDATE that matches no row is not an error in SQL, so `insert` has to find out whether a row
// was really changed before it reports success.
TEST_F(FriendTableTest, AnInsertThatFailsIsNotReportedAsSuccess) {
    // No key: the insert cannot store it and the update finds no row.
    auto keyless = contact("", "Nobody");
    EXPECT_FALSE(keyless->insert());
    EXPECT_EQ(rowCount(), 0);

    // Inserts refused by the database while no row has the id.
    QV_ZPUserBaseObj table;
    // The table must exist before a trigger can be attached to it.
    ASSERT_TRUE(table.checkTableCreatedInDb(db()));
    // The trigger makes any INSERT into friend fail but leaves UPDATE working, which separates the
    // fallback from the insert.
    ASSERT_TRUE(db()->executeUpdate(
        "CREATE TRIGGER refuse_inserts BEFORE INSERT ON friend BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_FALSE(contact("20001")->insert());
    EXPECT_EQ(rowCount(), 0);

    // With the row present the fallback update changes it: success.
    ASSERT_TRUE(db()->executeUpdate("DROP TRIGGER refuse_inserts"));
    // Stored while the trigger is away; with it in place this row could not be made.
    ASSERT_TRUE(contact("20001", "First")->insert());
    ASSERT_TRUE(db()->executeUpdate(
        "CREATE TRIGGER refuse_inserts BEFORE INSERT ON friend BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_TRUE(contact("20001", "Second")->insert());
    EXPECT_EQ(column("20001", "userNickname"), SqlValue("Second"));
}

// The fixed rows must survive a delete, and `deleteRow` must report the refusal.
TEST_F(FriendTableTest, DeleteGuardsTheFixedRows) {
    const std::string roomJid = "0123456789abcdef0123456789abcdef";
    struct Case {
        std::string id;
        bool deleted;
    };
    // The limit lies between 10099, which is kept, and 10100, which goes. The other results fit a
    // test on the number the id starts with: "abc" has none and is kept, "-20000" is below the
    // limit, "10100abc" counts as 10100, and the room id starts with the digits 0123456789.
    const Case cases[] = {{"10000", false}, {"1100", false},  {"10001", false}, {"10002", false},
                          {"abc", false},   {"10099", false}, {"-20000", false}, {"10100", true},
                          {"20001", true},  {roomJid, true},  {"10100abc", true}};
    for (const auto& c : cases) {
        auto row = contact(c.id);
        ASSERT_TRUE(row->insert()) << c.id;
        EXPECT_EQ(row->deleteRow(), c.deleted) << c.id;
        // The row itself is checked as well as the result, so a refusal that still deleted, or a
        // success that did nothing, would fail.
        EXPECT_EQ(hasRow(c.id), !c.deleted) << c.id;
    }
}

TEST_F(FriendTableTest, ResetClearsTheSummaryOfFriendWhateverTheTable) {
    auto row = contact("20001");
    row->content = "last words";
    row->type = 1;
    row->msgsNew = 5;
    ASSERT_TRUE(row->insert());

    QV_ZPUserBaseObj request;
    // The record points at "newFriend", yet the row expected to change is the one in "friend" with
    // the same id.
    request.tableName = "newFriend";
    request.userId = "20001";
    EXPECT_TRUE(request.reset());
    EXPECT_EQ(column("20001", "newMsgs"), SqlValue(0));
    // `SqlValue()` is NULL. Content, type and time are cleared to NULL, while the counter goes to
    // 0 so that it stays a number.
    EXPECT_EQ(column("20001", "content"), SqlValue());
    EXPECT_EQ(column("20001", "type"), SqlValue());
    EXPECT_EQ(column("20001", "timeSend"), SqlValue());
    EXPECT_EQ(column("20001", "userNickname"), SqlValue("Ann"));
}

// A room id on the record is enough to turn a contact's row into a room's row on update.
TEST_F(FriendTableTest, UpdateOfARoomRecordMarksTheRowAsARoom) {
    struct Case {
        ZPRowNumber status;
        int stored;
    };
    // A room without a status is stored with 2, whereas a status that is set, here 1, is kept.
    for (const auto& c : {Case{std::nullopt, 2}, Case{1, 1}}) {
        auto room = contact("20001", "Room");
        ASSERT_TRUE(room->insert());
        room->roomId = "5f1e";
        room->status = c.status;
        // Set to a value other than 0 to show that the update stores 0 for a room whatever the
        // record holds.
        room->companyId = 9;
        EXPECT_TRUE(room->update());
        EXPECT_EQ(column("20001", "roomFlag"), SqlValue(1));
        EXPECT_EQ(column("20001", "companyId"), SqlValue(0));
        EXPECT_EQ(column("20001", "status"), SqlValue(c.stored)) << ZPJsonOf(c.status);
    }
}

TEST_F(FriendTableTest, RowsReadBackAsTheyWereWritten) {
    // Mixes text outside ASCII, an empty string, a JSON value, numbers and fields left unset, so
    // that each kind makes the round trip.
    auto room = std::make_shared<QV_ZPUserObject>();
    room->userId = "0123456789abcdef0123456789abcdef";
    room->userNickname = "群聊 👍";
    room->remarkName = "";
    room->role = nlohmann::json::array({1, 3});
    room->roomId = "5f1e";
    room->content = "x";
    room->category = 510;
    room->talkTime = 1700000500;
    room->chatRecordTimeOut = "7";
    // A fraction of .5 is exact in binary, so the time can be compared for equality after the
    // round trip.
    room->joinTime = 1600000000.5;
    ASSERT_TRUE(room->insertRoom());

    auto read = me()->getFriendWithUserId(room->userId);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->userNickname, "群聊 👍");
    // An empty remark and an unset description must stay apart: the first reads back as "", the
    // second as unset.
    EXPECT_EQ(read->remarkName, "");
    EXPECT_EQ(read->describe, std::nullopt);
    EXPECT_EQ(read->role.json(), nlohmann::json::array({1, 3}));
    // Neither the room flag nor the status was set on the record above; `insertRoom` has to supply
    // them.
    EXPECT_EQ(read->roomFlag, 1);
    EXPECT_EQ(read->status, 2);
    EXPECT_EQ(read->category, 510);
    // The mute time's text column holds the number's decimal text, which
    // reads back as the number.
    EXPECT_EQ(column(room->userId, "talkTime"), SqlValue("1700000500"));
    EXPECT_EQ(read->talkTime, 1700000500);
    EXPECT_EQ(read->chatRecordTimeOut, "7");
    EXPECT_EQ(read->joinTime, 1600000000.5);
    EXPECT_EQ(read->downloadTime, 0.0);
    EXPECT_EQ(read->isGroupSignIn, std::nullopt);
    EXPECT_FALSE(read->keepsStoredSummary);
}

TEST_F(FriendTableTest, TheRoleColumnReadsAsItsJsonAndIsWrittenBackAsStored) {
    // What the column holds (a text column: numbers are stored as their
    // text), what the record gives as JSON.
    struct Case {
        SqlValue stored;
        nlohmann::json read;
    };
    // Only text that parses as a JSON array is given as an array. An array that is cut short, an
    // object, a plain word and "2" all come back as strings holding the column's text, and NULL
    // comes back as null.
    const Case cases[] = {
        {SqlValue("[1, 3]"), nlohmann::json::array({1, 3})},
        {SqlValue("[]"), nlohmann::json::array()},
        {SqlValue("[1,"), "[1,"},
        {SqlValue("{\"a\":1}"), "{\"a\":1}"},
        {SqlValue("admin"), "admin"},
        {SqlValue(""), ""},
        {SqlValue("2"), "2"},
        {SqlValue(), nullptr},
    };
    ASSERT_TRUE(contact("20001")->insert());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read.dump());
        // Written by SQL, past the record's own writer, so that the column can hold texts such as
        // "[1,".
        ASSERT_TRUE(db()->executeUpdate("UPDATE friend SET role=? WHERE userId='20001'", c.stored));
        auto read = me()->getFriendWithUserId("20001");
        ASSERT_TRUE(read);
        EXPECT_EQ(read->role.json(), c.read);
        // The null default makes a left-out key and a null one look the same here, so the NULL
        // column passes either way.
        EXPECT_EQ(read->toDictionary().value("role", nlohmann::json()), c.read);
        // A record written back keeps the column as it was.
        read->userNickname = "Bea";
        // The update is for the nickname, but the role column must keep its exact text. For "[1,
        // 3]" that includes the space, which a value parsed and dumped again would lose.
        ASSERT_TRUE(read->update());
        EXPECT_EQ(column("20001", "role"), c.stored);
    }
}

TEST_F(FriendTableTest, RowRecordsHaveNoProfileAndCopiesTakeTheirOwn) {
    ASSERT_TRUE(contact("20001")->insert());
    auto read = me()->getFriendWithUserId("20001");
    ASSERT_TRUE(read);
    // Reading through a const reference has to give an empty profile without creating one, as the
    // `hasProfile` check below shows.
    const QV_ZPUserObject& row = *read;
    EXPECT_TRUE(row.profile().phone.is_null());
    EXPECT_EQ(row.profile().telephone, "");
    EXPECT_FALSE(row.profile().birthday);
    EXPECT_FALSE(read->hasProfile());
    QV_ZPUserObject plainCopy = *read;
    EXPECT_FALSE(plainCopy.hasProfile());

    read->profile().phone = "13800000000";
    read->profile().phoneDic["10086"] = 1700000000;
    // The copy must own its profile: changing its phone and clearing its map may not reach the
    // record it came from.
    QV_ZPUserObject copy = *read;
    copy.profile().phone = "13900000000";
    copy.profile().phoneDic.clear();
    EXPECT_EQ(read->profile().phone, "13800000000");
    EXPECT_EQ(read->profile().phoneDic.size(), 1u);
    // Assignment has to work both ways: a record without a profile gains one here, and below a
    // record with one loses it.
    plainCopy = *read;
    EXPECT_EQ(plainCopy.profile().phone, "13800000000");
    copy = QV_ZPUserObject();
    // Asked before `profile()` is called on the copy, because that call is not const and could
    // create a profile.
    EXPECT_FALSE(copy.hasProfile());
    EXPECT_TRUE(copy.profile().phone.is_null());
}

TEST_F(FriendTableTest, RowRecordsOutliveTheirListAndMayGoOnAnyThread) {
    for (const char* id : {"20001", "20002", "20003"})
        ASSERT_TRUE(contact(id, std::string("Name ") + id)->insert());
    // EXPECT is used because ASSERT cannot appear in a function that returns a value; the size is
    // checked again by the callers that index the list.
    const auto read = [] {
        auto rows = me()->doFetch("SELECT * FROM friend ORDER BY userId");
        EXPECT_TRUE(rows && rows->size() == 3u);
        return rows ? *rows : std::vector<std::shared_ptr<QV_ZPUserObject>>();
    };
    // One record kept from a list that goes; the next lists (whose records
    // take the memory of those that went) leave it as it was.
    auto kept = read().at(1);
    for (int round = 0; round < 3; ++round) {
        auto rows = read();
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0]->userNickname, "Name 20001");
        // While `kept` is alive no new record may be placed at its address.
        EXPECT_NE(rows[1].get(), kept.get());
        EXPECT_EQ(rows[2]->userNickname, "Name 20003");
    }
    EXPECT_EQ(kept->userId, "20002");
    EXPECT_EQ(kept->userNickname, "Name 20002");
    // The last holder of a list may drop it on another thread, which then
    // ends.
    auto rows = read();
    // The vector is moved into the thread, so the records' last references are dropped there. The
    // join makes sure that the thread has ended before the next read.
    std::thread([list = std::move(rows)]() mutable { list.clear(); }).join();
    EXPECT_EQ(read().at(0)->userNickname, "Name 20001");
}

TEST_F(FriendTableTest, AStatementOfOtherColumnsReadsEachRowByTheirNames) {
    for (const char* id : {"20001", "20002"}) {
        auto row = contact(id, std::string("Name ") + id);
        row->content = "preview";
        ASSERT_TRUE(row->insert());
    }
    // The rows get different statuses, so a value carried over from the first row to the second
    // would be seen.
    ASSERT_TRUE(db()->executeUpdate("UPDATE friend SET status=1 WHERE userId='20002'"));
    // Columns in another order than the table's, some left out.
    auto rows = me()->doFetch("SELECT status, userNickname AS userNickname, userId FROM friend ORDER BY userId");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ(idsOf(rows), (std::vector<std::string>{"20001", "20002"}));
    EXPECT_EQ(rows->at(0)->userNickname, "Name 20001");
    EXPECT_EQ(rows->at(1)->userNickname, "Name 20002");
    EXPECT_EQ(rows->at(0)->status, 2);
    EXPECT_EQ(rows->at(1)->status, 1);
    for (const auto& row : *rows) {
        // The content is stored as "preview" but was not selected, so the field must stay unset.
        EXPECT_EQ(row->content, std::nullopt);
        EXPECT_EQ(row->timeCreate, std::nullopt);
    }
}

TEST_F(FriendTableTest, NumberFieldsHoldWhatTheColumnsStore) {
    // A received value as the integer column stores it; a text that holds
    // no integer is left unset (the column gets NULL).
    struct Case {
        nlohmann::json received;
        std::optional<std::int64_t> held;
        SqlValue stored;
    };
    // Fractions are cut off (1.7 gives 1), spaces around digits are ignored and true counts as 1.
    const Case cases[] = {
        {1, 1, SqlValue(1)},          {"1", 1, SqlValue(1)},           {" 12 ", 12, SqlValue(12)},
        {1.7, 1, SqlValue(1)},        {true, 1, SqlValue(1)},          {"abc", std::nullopt, SqlValue()},
        {nullptr, std::nullopt, SqlValue()},
    };
    ASSERT_TRUE(contact("20001")->insert());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.received.dump());
        auto row = contact("20001");
        // The "userId" key is needed, since a dictionary without one is ignored as a whole.
        QV_ZPUserBaseObj::userFromDictionaryDict(*row, {{"userId", "20001"}, {"isAtMe", c.received}});
        EXPECT_EQ(row->isAtMe.value_or(-1), c.held.value_or(-1));
        // Presence is compared separately because `value_or(-1)` alone would confuse an unset
        // field with a held -1.
        EXPECT_EQ(row->isAtMe.has_value(), c.held.has_value());
        ASSERT_TRUE(row->update());
        EXPECT_EQ(column("20001", "isAtMe"), c.stored);
        EXPECT_EQ(me()->getFriendWithUserId("20001")->isAtMe.value_or(-1), c.held.value_or(-1));
    }
    // A text an older build stored in an integer column reads as unset.
    ASSERT_TRUE(db()->executeUpdate("UPDATE friend SET isAtMe='abc', talkTime='0' WHERE userId='20001'"));
    auto read = me()->getFriendWithUserId("20001");
    EXPECT_EQ(read->isAtMe, std::nullopt);
    EXPECT_EQ(read->talkTime, 0);
}

// Covers both directions: which fields an empty record writes out, and what an incoming dictionary
// replaces, clears or leaves alone.
TEST_F(FriendTableTest, DictionaryForms) {
    QV_ZPUserBaseObj fresh;
    std::set<std::string> keys;
    // Kept in a variable because `items()` refers to the object it is called on, and a temporary
    // would be gone before the loop ran.
    const auto freshDict = fresh.toDictionary();
    for (const auto& [key, value] : freshDict.items()) keys.insert(key);
    // Unset fields are left out of the dictionary, so these keys are the fields that have a value
    // in a new record.
    EXPECT_EQ(keys, (std::set<std::string>{"newMsgs", "downloadTime", "talkTime", "status", "userType",
                                           "groupStatus", "isDevice"}));

    auto target = contact("20001", "Ann");
    target->remarkName = "A";
    target->content = "kept";
    QV_ZPUserBaseObj::userFromDictionaryDict(*target, {{"userNickname", "Bob"}}); // no "userId"
    // An object cannot serve as an id, so this dictionary is ignored as a whole too, and the name
    // stays "Ann".
    QV_ZPUserBaseObj::userFromDictionaryDict(*target, {{"userId", {{"nested", 1}}}, {"userNickname", "Bob"}});
    EXPECT_EQ(target->userNickname, "Ann");
    EXPECT_EQ(target->remarkName, "A");

    // An accepted dictionary replaces the record's fields instead of merging into them:
    // `remarkName` is missing and becomes unset, and the text "NULL" clears the status. `content`
    // and `lastInput` are not taken from it: the first keeps its old value, the second stays unset
    // although "y" was given. The numeric id becomes text.
    QV_ZPUserBaseObj::userFromDictionaryDict(
        *target, {{"userId", 20002}, {"userNickname", "Bob"}, {"newMsgs", 3}, {"timeSend", 12.5}, {"content", "x"},
                  {"lastInput", "y"}, {"status", "NULL"}});
    EXPECT_EQ(target->userId, "20002");
    EXPECT_EQ(target->userNickname, "Bob");
    EXPECT_EQ(target->msgsNew, 3);
    EXPECT_EQ(target->timeSend, 12.5);
    EXPECT_EQ(target->remarkName, std::nullopt);
    EXPECT_EQ(target->status, std::nullopt);
    EXPECT_EQ(target->content, "kept");
    EXPECT_EQ(target->lastInput, std::nullopt);

    const auto dict = target->toDictionary();
    EXPECT_EQ(dict.at("newMsgs"), 3);
    EXPECT_EQ(dict.at("questions"), nlohmann::json::array({""}));
    EXPECT_FALSE(dict.contains("remarkName"));
}

TEST_F(FriendTableTest, HostileIdsAndNamesAreStoredAsData) {
    // Put into a statement as plain text, this id would close the literal and drop the table;
    // stored as a bound value it is just a long key.
    const std::string id = "20002'); DROP TABLE friend; --";
    auto row = contact(id, "O\"Brien' -- ");
    ASSERT_TRUE(row->insert());
    auto read = me()->getFriendWithUserId(id);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->userNickname, "O\"Brien' -- ");
    EXPECT_EQ(QV_ZPUserObject::QV_getUserNameWithUserId(id), "O\"Brien' -- ");
    EXPECT_TRUE(db()->tableExists("friend"));

    // A table name that cannot name a table is refused.
    QV_ZPUserBaseObj odd;
    // The explicit length of 8 keeps the zero byte and the "x" after it. Without it the string
    // would end at "friend" and name a real table.
    odd.tableName = std::string("friend\0x", 8);
    EXPECT_FALSE(odd.checkTableCreatedInDb(db()));
    odd.tableName = "";
    EXPECT_FALSE(odd.checkTableCreatedInDb(db()));
    // A double quote is allowed in a quoted SQL name, so this one is accepted, and `insert`
    // creates the table by itself.
    odd.tableName = "we\"ird";
    odd.userId = "20003";
    EXPECT_TRUE(odd.insert());
    EXPECT_TRUE(db()->tableExists("we\"ird"));
}

// A list of ids must cost one statement, not one per id.
TEST_F(FriendTableTest, RemarkNamesOfManyIdsComeFromOneKeyedQuery) {
    struct Row {
        std::string id;
        std::optional<std::string> remark;
    };
    // Id 200050 begins with the digits of 20005, which is asked for but has no row, so a match by
    // prefix would show up as an extra entry.
    const std::vector<Row> rows = {
        {"20001", "Bobby"}, {"20002", ""}, {"20003", std::nullopt}, {"20004", "小陈 👍"}, {"200050", "not asked"},
    };
    for (const auto& r : rows) {
        auto row = contact(r.id);
        row->remarkName = r.remark;
        ASSERT_TRUE(row->insert()) << r.id;
    }
    // Started after the inserts, so that only the lookup's own statements are recorded.
    platform::StatementTrace trace(db());
    // 20005 has no row; 200050 is not asked for.
    const auto remarks = QV_ZPUserObject::remarkNamesOf({20001, 20002, 20003, 20004, 20005});
    // An empty remark, a NULL one and a missing row all end the same way, with no entry, so a
    // caller needs just one check.
    EXPECT_EQ(remarks, (std::unordered_map<int64_t, std::string>{{20001, "Bobby"}, {20004, "小陈 👍"}}));
    ASSERT_EQ(trace.statements().size(), 1u);
    // The ids are looked up by the row key; the table is not read through.
    const auto plan = platform::StatementTrace::queryPlan(*db(), trace.statements()[0]);
    // SQLite's query plan says SEARCH when it goes through a key and SCAN when it reads the whole
    // table. Both are checked, because a plan can have several lines.
    EXPECT_TRUE(std::any_of(plan.begin(), plan.end(), [](const std::string& line) {
        return line.starts_with("SEARCH friend USING");
    })) << trace.statements()[0];
    for (const auto& line : plan) EXPECT_FALSE(line.starts_with("SCAN friend")) << line;
    EXPECT_TRUE(QV_ZPUserObject::remarkNamesOf({}).empty());
}

// Reads and writes must both fail without a user, and the attempt may not leave a database file
// behind.
TEST_F(FriendTableTest, WithoutASignedInUserNothingIsStored) {
    me()->userId = "";
    EXPECT_FALSE(contact("20001")->insert());
    EXPECT_FALSE(contact("20001")->update());
    EXPECT_FALSE(contact("20001")->haveTheUser());
    EXPECT_EQ(me()->QV_fetchAllFriendsFromLocal(), std::nullopt);
    EXPECT_FALSE(platform::FileSystem::exists(platform::AppPaths::documents() + "/.db"));
}

TEST_F(FriendTableTest, NotificationsCarryTheRecord) {
    // Declared before the tokens on purpose: locals are destroyed in reverse order, so the
    // observers that write here go first.
    std::vector<std::pair<std::string, std::string>> seen; // name, id of the object
    std::vector<platform::ObserverToken> tokens;
    for (const auto& name : {QV_ZPUserBaseObj::kDeleteUserNotification, QV_ZPUserBaseObj::kNewFriendNotification,
                             QV_ZPUserBaseObj::kDeleteRoomNotification})
        tokens.push_back(platform::observe(
            name, [&seen, text = std::string(name.text)](const std::shared_ptr<QV_ZPUserBaseObj>& row) {
                // The cast shows whether the record kept its real type on the way: a user object
                // gives its bare id, a base object gets the "base " prefix.
                if (const auto user = std::dynamic_pointer_cast<QV_ZPUserObject>(row))
                    seen.emplace_back(text, user->userId);
                else if (row)
                    seen.emplace_back(text, "base " + row->userId);
            }));
    auto user = contact("20001");
    user->notifyDelFriend();
    user->notifyNewFriend();
    // No shared pointer owns this record, yet the observer must receive one that holds a user
    // object with the same id.
    QV_ZPUserObject onStack;
    onStack.userId = "20002";
    onStack.notifyDelRoom();
    auto base = std::make_shared<QV_ZPUserBaseObj>();
    base->userId = "20003";
    base->notifyNewFriend();
    // Compared right after the calls, without running a loop, so the observers must have been
    // called in order before each notify returned.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                        {zpstore::kDeleteUserNotification, "20001"},
                        {zpstore::kNewFriendNotification, "20001"},
                        {zpstore::kDeleteRoomNotification, "20002"},
                        {zpstore::kNewFriendNotification, "base 20003"}}));
}

/*
 * Exercises the label table of the local store: its columns, inserting with a fallback to
 * updating, finding the labels that contain a user id, deleting, and turning server JSON into
 * records. Tests write through records built by label() and read back through the shared instance,
 * so each check goes through SQL and not only through memory. A label keeps its members as one
 * comma-joined text, so many cases turn on where one id ends and the next begins. SQL triggers
 * that abort a statement play the part of a failing database.
 */
#include "QV_ZPLabelObject.h"

#include "StoreTestSupport.h"
#include "Database.h"
#include "QV_ZPUserObject.h"
#include "ZPXMPP.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <tuple>

namespace {

class LabelStoreTest : public StoreTest {
protected:
    LabelStoreTest() : StoreTest("10086") {}

    // Fills a record in memory; nothing reaches the table until the test calls insert(), update()
    // or delete_() on it.
    static std::shared_ptr<QV_ZPLabelObject> label(std::string groupId, std::string name, std::string members) {
        auto l = std::make_shared<QV_ZPLabelObject>();
        l->groupId = std::move(groupId);
        l->userId = "10086";
        l->groupName = std::move(name);
        l->userIdList = std::move(members);
        return l;
    }

    // Keeps the order of the labels, so comparing the result with a list checks the sort order as
    // well as the content.
    static std::vector<std::string> ids(const std::vector<std::shared_ptr<QV_ZPLabelObject>>& labels) {
        std::vector<std::string> out;
        for (const auto& l : labels) out.push_back(l->groupId);
        return out;
    }
};

TEST_F(LabelStoreTest, TableHasTheDeclaredColumns) {
    QV_ZPLabelObject::sharedInstance()->fetchAllLabelsFromLocal();
    auto rs = db()->executeQuery("PRAGMA table_info(label)");
    // name, type, not null, primary key
    std::vector<std::tuple<std::string, std::string, int, int>> columns;
    while (rs.next())
        columns.emplace_back(rs.stringForColumn("name"), rs.stringForColumn("type"), rs.intForColumn("notnull"),
                             rs.intForColumn("pk"));
    // The comparison covers column order too. groupId alone is the primary key, so one label can
    // have at most one row.
    const std::vector<std::tuple<std::string, std::string, int, int>> expected = {
        {"groupId", "VARCHAR", 1, 1},
        {"userId", "VARCHAR", 0, 0},
        {"groupName", "VARCHAR", 0, 0},
        {"userIdList", "VARCHAR", 0, 0},
    };
    EXPECT_EQ(columns, expected);
}

// insert() reports success when either the insert or the update after it stored the values. The
// triggers refuse one or both, which shows which of the two did the work.
TEST_F(LabelStoreTest, InsertAndItsFallbackUpdate) {
    struct Case {
        const char* what;
        bool storedBefore;
        const char* trigger; // extra SQL run before the insert, or null
        bool expected;
        const char* storedName; // name in the row afterwards, or null for no row
    };
    // In the fourth case the row holds "Old" and "1,2" and the insert is refused, so true and
    // "Family" can come only from the update. In the third there is no row, and SQL does not treat
    // an UPDATE of zero rows as an error, yet insert() must still return false.
    const Case cases[] = {
        {"new label", false, nullptr, true, "Family"},
        {"stored label is updated", true, nullptr, true, "Family"},
        {"refused insert, no row to update", false,
         "CREATE TRIGGER refuse BEFORE INSERT ON label BEGIN SELECT RAISE(ABORT, 'refused'); END", false, nullptr},
        {"refused insert, stored row updated", true,
         "CREATE TRIGGER refuse BEFORE INSERT ON label BEGIN SELECT RAISE(ABORT, 'refused'); END", true, "Family"},
        {"refused insert and refused update", true,
         "CREATE TRIGGER refuse BEFORE INSERT ON label BEGIN SELECT RAISE(ABORT, 'refused'); END;"
         "CREATE TRIGGER refuseUpdate BEFORE UPDATE ON label BEGIN SELECT RAISE(ABORT, 'refused'); END",
         false, "Old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // SQLite drops a table's triggers along with it, so the refusals of one case do not leak
        // into the next.
        ASSERT_TRUE(db()->executeStatements("DROP TABLE IF EXISTS label"));
        ASSERT_TRUE(QV_ZPLabelObject::sharedInstance()->checkTableCreatedInDb(db()));
        // The old row has to go in before the trigger is made, or the trigger would refuse it as
        // well.
        if (c.storedBefore) {
            ASSERT_TRUE(label("g1", "Old", "1,2")->insert());
        }
        if (c.trigger) {
            ASSERT_TRUE(db()->executeStatements(c.trigger));
        }

        EXPECT_EQ(label("g1", "Family", "3,4")->insert(), c.expected);

        auto all = QV_ZPLabelObject::sharedInstance()->fetchAllLabelsFromLocal();
        if (!c.storedName) {
            EXPECT_TRUE(all.empty());
            continue;
        }
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0]->groupName, c.storedName);
        // Name and members must change together: a failed write leaves "1,2" next to "Old", a
        // successful one puts "3,4" next to "Family".
        EXPECT_EQ(all[0]->userIdList, std::string(c.storedName) == "Old" ? "1,2" : "3,4");
        EXPECT_EQ(all[0]->userId, "10086");
        EXPECT_EQ(all[0]->tableName, "label");
    }
}

TEST_F(LabelStoreTest, LabelsOfAUserMatchWholeIds) {
    ASSERT_TRUE(label("a", "A", "12,45")->insert());
    ASSERT_TRUE(label("b", "B", "123")->insert());
    ASSERT_TRUE(label("c", "C", "7,12")->insert());
    ASSERT_TRUE(label("d", "D", "")->insert());
    ASSERT_TRUE(label("e", "E", "x,it's \"q\",%,_1")->insert());
    // Plain SQL leaves userIdList NULL, a row that none of the lookups below may return.
    ASSERT_TRUE(db()->executeUpdate("INSERT INTO label (groupId, groupName) VALUES ('n', 'no members')"));

    // "12" is found at the start of "12,45" and at the end of "7,12" but not inside "123". "12,45"
    // spans two members and matches nothing. "%" and "_" are wildcards in LIKE, so they must be
    // compared literally: "_" finds nothing although "_1" is a member.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"12", {"a", "c"}},
        {"123", {"b"}},
        {"1", {}},
        {"2", {}},
        {"45", {"a"}},
        {"12,45", {}},
        {"", {}},
        {"it's \"q\"", {"e"}},
        {"%", {"e"}},
        {"_", {}},
        {"_1", {"e"}},
        {"nobody", {}},
    };
    auto shared = QV_ZPLabelObject::sharedInstance();
    for (const auto& [id, expected] : cases) {
        SCOPED_TRACE(id);
        EXPECT_EQ(ids(shared->fetchLabelsWithUserId(id)), expected);
    }
}

TEST_F(LabelStoreTest, ListsUpdatesAndDelete) {
    auto shared = QV_ZPLabelObject::sharedInstance();
    EXPECT_TRUE(shared->fetchAllLabelsFromLocal().empty());
    EXPECT_TRUE(shared->fetchLabelsWithUserId("1").empty());

    // The ids go in unsorted, so getting 3, 1, 2 back shows insertion order and not order by
    // groupId.
    for (const char* id : {"3", "1", "2"}) {
        ASSERT_TRUE(label(id, std::string("L") + id, "1")->insert());
    }
    EXPECT_EQ(ids(shared->fetchAllLabelsFromLocal()), (std::vector<std::string>{"3", "1", "2"}));

    // A separate record with the same groupId: the update finds its row by that id, not by the
    // object that inserted it.
    auto renamed = label("1", "Friends", "1,9");
    EXPECT_TRUE(renamed->update());
    EXPECT_EQ(ids(shared->fetchLabelsWithUserId("9")), std::vector<std::string>{"1"});
    EXPECT_EQ(shared->fetchLabelsWithUserId("9")[0]->groupName, "Friends");

    EXPECT_TRUE(renamed->delete_());
    EXPECT_EQ(ids(shared->fetchAllLabelsFromLocal()), (std::vector<std::string>{"3", "2"}));
    EXPECT_TRUE(shared->fetchLabelsWithUserId("9").empty());
}

TEST_F(LabelStoreTest, ServerEntriesBecomeLabels) {
    struct Case {
        const char* json;
        bool made;
        const char* groupId;
        const char* groupName;
        const char* userId;
        const char* userIdList;
    };
    // Whole numbers become their digits, so 17 gives "17" and [12,45] gives "12,45". In the g9
    // list only "ok" survives; "a,b" has to go because its comma would make it read as two
    // members. A list given as plain text counts as empty, and without a usable groupId no label
    // is made.
    const Case cases[] = {
        {R"j({"groupId":"g7","groupName":"Work","userId":"10086","userIdList":["12","45"]})j", true, "g7", "Work",
         "10086", "12,45"},
        {R"j({"groupId":17,"groupName":"Nums","userId":10086,"userIdList":[12,45]})j", true, "17", "Nums", "10086",
         "12,45"},
        {R"j({"groupId":"g8","groupName":null,"userIdList":null})j", true, "g8", "", "", ""},
        {R"j({"groupId":"g9","userIdList":[null,"","a,b",{"x":1},[1],1.5,"(null)","ok"]})j", true, "g9", "", "", "ok"},
        {R"j({"groupId":"g'10\"","groupName":"it's","userIdList":"12,45"})j", true, "g'10\"", "it's", "", ""},
        {R"j({"groupId":null,"groupName":"x"})j", false, "", "", "", ""},
        {R"j({"groupId":"<null>"})j", false, "", "", "", ""},
        {R"j({"groupId":""})j", false, "", "", "", ""},
        {R"j({"groupId":{"id":1}})j", false, "", "", "", ""},
        {R"j({"groupName":"no id"})j", false, "", "", "", ""},
        {R"j(["g1"])j", false, "", "", "", ""},
        {R"j(null)j", false, "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto l = QV_ZPLabelObject::labelFromServerDictionary(nlohmann::json::parse(c.json));
        ASSERT_EQ(l != nullptr, c.made);
        if (!l) continue;
        EXPECT_EQ(l->groupId, c.groupId);
        EXPECT_EQ(l->groupName, c.groupName);
        EXPECT_EQ(l->userId, c.userId);
        EXPECT_EQ(l->userIdList, c.userIdList);
        ASSERT_TRUE(l->insert());
        auto stored = QV_ZPLabelObject::sharedInstance()->fetchAllLabelsFromLocal();
        // Rows of earlier cases stay in the table, so the stored label is picked out by its
        // groupId.
        auto it = std::find_if(stored.begin(), stored.end(), [&](const auto& s) { return s->groupId == c.groupId; });
        ASSERT_NE(it, stored.end());
        EXPECT_EQ((*it)->groupName, c.groupName);
        EXPECT_EQ((*it)->userIdList, c.userIdList);
    }
}

TEST_F(LabelStoreTest, BadInputStoresNothing) {
    // An empty groupId names no row, so all three writes must refuse it.
    auto noId = label("", "Nameless", "1");
    EXPECT_FALSE(noId->insert());
    EXPECT_FALSE(noId->update());
    EXPECT_FALSE(noId->delete_());
    EXPECT_TRUE(QV_ZPLabelObject::sharedInstance()->fetchAllLabelsFromLocal().empty());

    // A signed-in id that cannot name a database file: every call fails
    // quietly.
    QV_ZPUserObject::sharedUserInstance()->userId = "../x";
    auto shared = QV_ZPLabelObject::sharedInstance();
    EXPECT_FALSE(label("g1", "A", "1")->insert());
    EXPECT_FALSE(label("g1", "A", "1")->update());
    EXPECT_FALSE(label("g1", "A", "1")->delete_());
    EXPECT_TRUE(shared->fetchAllLabelsFromLocal().empty());
    EXPECT_TRUE(shared->fetchLabelsWithUserId("1").empty());
    EXPECT_FALSE(shared->checkTableCreatedInDb(nullptr));
    platform::ResultSet noRows;
    // Nothing is expected of the result; the call only has to return when given no database and no
    // rows.
    shared->labelFromDataset(nullptr, noRows);
}

} // namespace

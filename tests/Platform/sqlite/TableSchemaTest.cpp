/*
 * Checks how a constant table description becomes SQL and how a live table is brought in line with
 * it. createSql() and insertSql() produce text that the connection runs, while setUp() and
 * addMissingColumns() act on the connection themselves. The connection remembers which tables were
 * set up, and that memory has to be dropped whenever the table may have changed. Raw sqlite3
 * connections play the part of another program or an older database file.
 */
#include "SqliteTest.h"

#include "TableSchema.h"

#include <string_view>
#include <vector>

using platform::OnConflict;
using platform::TableColumn;
using platform::TableSchema;

namespace {

// The third entry of "flag" is its default, which old rows receive when the column is added. "id"
// is filled by SQLite and therefore takes no value in an insert.
constexpr TableColumn kItemColumns[] = {
    {"id", "INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE"},
    {"name", "VARCHAR"},
    {"flag", "INTEGER", "1"},
    {"note", "VARCHAR"},
};
constexpr TableSchema kItemTable{"item", kItemColumns};

TEST_F(SqliteTest, ATableIsSetUpOncePerConnectionUntilItIsDroppedOrTheConnectionCloses) {
    auto db = openDatabase();
    std::vector<std::string_view> added;
    // Collects the columns that set-up adds to an existing table. It stays empty in this test,
    // because the table is either made whole or already complete.
    auto note = [&](std::string_view column) { added.push_back(column); };
    ASSERT_TRUE(kItemTable.setUp(*db, {}, note));
    // Set up as "item" and asked for as "ITEM": the lookup ignores case, as SQLite does for table
    // names.
    EXPECT_TRUE(db->isTableSetUp("ITEM"));
    // Another connection drops the table: the next statement finds it
    // missing, and the next set-up makes it again.
    rawExec(file("test.db"), "DROP TABLE item");
    EXPECT_TRUE(kItemTable.setUp(*db, {}, note)); // remembered: nothing asked
    // The failure is what tells the connection that its memory is out of date; until then setUp()
    // returned true without a table being there.
    EXPECT_FALSE(db->executeUpdate(kItemTable.insertSql(), "a", 0, "n"));
    EXPECT_FALSE(db->isTableSetUp("item"));
    ASSERT_TRUE(kItemTable.setUp(*db, {}, note));
    EXPECT_TRUE(db->executeUpdate(kItemTable.insertSql(), "a", 0, "n"));
    // Its own DROP or ALTER, and closing, forget it too.
    ASSERT_TRUE(db->executeUpdate("DROP TABLE item"));
    EXPECT_FALSE(db->isTableSetUp("item"));
    ASSERT_TRUE(kItemTable.setUp(*db, {}, note));
    // The ALTER concerns a different table, yet "item" is forgotten as well. It is also the second
    // statement of a batch, so looking at the start of the text alone would miss it.
    ASSERT_TRUE(db->executeStatements("CREATE TABLE other (a); ALTER TABLE other ADD COLUMN b"));
    EXPECT_FALSE(db->isTableSetUp("item"));
    ASSERT_TRUE(kItemTable.setUp(*db, {}, note));
    db->close();
    EXPECT_FALSE(db->isTableSetUp("item"));
    EXPECT_TRUE(added.empty());
}

} // namespace

TEST_F(SqliteTest, ASchemaInsertsEveryColumnButTheOneTheDatabaseFills) {
    auto db = openDatabase();
    ASSERT_TRUE(db->executeUpdate(kItemTable.createSql()));
    ASSERT_TRUE(db->executeUpdate(kItemTable.insertSql(), "a", 0, "first"));
    EXPECT_EQ(db->lastInsertRowId(), 1);
    // The values run together: id 1 from the database, then "a", 0 and "first".
    EXPECT_EQ(queryText(*db, "SELECT id || name || flag || note FROM item"), "1a0first");

    // The key column is given: a repeat fails, or is left out quietly.
    constexpr TableColumn keyed[] = {{"key", "VARCHAR PRIMARY KEY NOT NULL UNIQUE"}, {"value", "VARCHAR"}};
    // A name with a space and double quotes works in SQL only in quoted form, so the quoted text
    // is what the schema calls receive.
    const std::string table = platform::Database::quoteIdentifier("keyed \"1\"");
    const TableSchema schema{"", keyed};
    ASSERT_TRUE(db->executeUpdate(schema.createSql(table)));
    ASSERT_TRUE(db->executeUpdate(schema.insertSql(table), "k", "v1"));
    EXPECT_FALSE(db->executeUpdate(schema.insertSql(table), "k", "v2"));
    EXPECT_TRUE(db->executeUpdate(schema.insertSql(table, OnConflict::Ignore), "k", "v3"));
    // The kept text is the same, per table and conflict rule.
    EXPECT_EQ(schema.cachedInsertSql(table, OnConflict::Ignore), schema.insertSql(table, OnConflict::Ignore));
    EXPECT_EQ(schema.cachedInsertSql(table), schema.insertSql(table));
    EXPECT_EQ(kItemTable.cachedInsertSql(), kItemTable.insertSql());
    // This still reflects the ignored insert of "v3", which changed no row; building insert text
    // runs nothing.
    EXPECT_EQ(db->changes(), 0);
    // "v2" was refused and "v3" skipped, so the first row is the sole one left.
    EXPECT_EQ(queryText(*db, "SELECT group_concat(key || value) FROM " + table), "kv1");
}

TEST_F(SqliteTest, AnOlderTableGainsTheMissingColumnsAndKeepsItsRows) {
    // Made before "flag" and "note" existed.
    rawExec(file("test.db"), "CREATE TABLE item (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE, name VARCHAR);"
                             "INSERT INTO item (name) VALUES ('old');");
    auto db = openDatabase();
    EXPECT_EQ(kItemTable.addMissingColumns(*db), (std::vector<std::string_view>{"flag", "note"}));
    // The old row reads 1 for "flag" from the column's default. "note" has none and is null, and
    // since || with a null gives null, ifnull() is needed to see the rest.
    EXPECT_EQ(queryText(*db, "SELECT id || '/' || name || '/' || flag || '/' || ifnull(note, 'null') FROM item"),
              "1/old/1/null");
    // A second run finds nothing to add, so the call can be repeated on an up-to-date table.
    EXPECT_TRUE(kItemTable.addMissingColumns(*db).empty());
}

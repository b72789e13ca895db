/*
 * Follows values from C++ into SQLite and back: they are bound through executeUpdate or
 * executeQuery and read from the result by index, by name or through the one-call column(). Many
 * tables declare columns without a type, so SQLite keeps each value in the storage class it was
 * bound as. next() must succeed before a row can be read; off a row, or for a column that does not
 * exist, reads give null, zero or empty values instead of failing. Different ways of reading the
 * same column are checked against each other.
 */
#include "SqliteTest.h"

#include <gmock/gmock.h>

#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

using platform::Blob;
using platform::ColumnType;
using platform::SqlValue;

namespace {

// Stands for any enum passed as a value: it should be stored as its underlying number, so Image
// becomes 2.
enum class MessageType : int { Text = 1, Image = 2 };

} // namespace

TEST_F(SqliteTest, ValuesRoundTripUnchanged) {
    auto db = openDatabase();
    ASSERT_TRUE(db);
    // x has no declared type, so SQLite applies no conversion on insert. A declared INTEGER or
    // TEXT column could change the storage class that this test compares.
    ASSERT_TRUE(db->executeUpdate("CREATE TABLE v (id INTEGER PRIMARY KEY, x)"));

    struct Case {
        const char* label;
        SqlValue value;
        ColumnType type;
    };
    // The explicit length 13 covers "before" (6), a NUL, "after" (5) and a final NUL; without it
    // the string would end at the first NUL. Empty text and an empty blob are listed beside null
    // because the three must stay distinct.
    const std::vector<Case> cases = {
        {"quotes", SqlValue("it's a \"quoted\" 'text'; --"), ColumnType::Text},
        {"NUL inside text", SqlValue(std::string("before\0after\0", 13)), ColumnType::Text},
        {"Chinese", SqlValue("你好，世界"), ColumnType::Text},
        {"emoji", SqlValue("👍🏽 family: 👨‍👩‍👧"), ColumnType::Text},
        {"empty text", SqlValue(""), ColumnType::Text},
        {"blob with NULs", SqlValue(Blob{0, 1, 0, 0xff, 0, 0x80}), ColumnType::Blob},
        {"empty blob", SqlValue(Blob{}), ColumnType::Blob},
        {"int64 max", SqlValue(std::numeric_limits<std::int64_t>::max()), ColumnType::Integer},
        {"int64 min", SqlValue(std::numeric_limits<std::int64_t>::min()), ColumnType::Integer},
        {"double", SqlValue(1700000000.123456), ColumnType::Real},
        {"tiny double", SqlValue(-1e-300), ColumnType::Real},
        {"null", SqlValue(nullptr), ColumnType::Null},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.label);
        const auto id = static_cast<std::int64_t>(i);
        // Row 2*i through the variadic form, row 2*i+1 through a value list.
        ASSERT_TRUE(db->executeUpdate("INSERT INTO v (id, x) VALUES (?, ?)", 2 * id, c.value));
        // Both ways of binding must store the same thing. For i = 3, the variadic call writes row
        // 6 and this one writes row 7.
        ASSERT_TRUE(db->executeUpdate("INSERT INTO v (id, x) VALUES (?, ?)", {2 * id + 1, c.value}));

        auto rs = db->executeQuery("SELECT x FROM v WHERE id IN (?, ?) ORDER BY id", {2 * id, 2 * id + 1});
        for (int row = 0; row < 2; ++row) {
            ASSERT_TRUE(rs->next()) << rs.errorMessage();
            EXPECT_EQ(rs->valueForColumn("x"), c.value);
            EXPECT_EQ(rs->columnType(0), c.type);
            // The one-call read: the same type, and the value exactly.
            const auto column = rs->column(0);
            EXPECT_EQ(column.type(), c.type);
            EXPECT_EQ(column.isNull(), c.type == ColumnType::Null);
            // std::get throws when the variant holds another type, so each typed comparison runs
            // only for the matching kind of value.
            if (c.value.isText()) {
                EXPECT_EQ(column.text(), std::get<std::string>(c.value));
            }
            if (c.value.isBlob()) {
                // The range is built from two separate calls to blob(), which works only because
                // both refer to the same bytes.
                EXPECT_EQ(Blob(column.blob().begin(), column.blob().end()), std::get<Blob>(c.value));
            }
            if (c.value.isInteger()) {
                EXPECT_EQ(column.int64(), std::get<std::int64_t>(c.value));
            }
            if (c.value.isReal()) {
                EXPECT_EQ(column.real(), std::get<double>(c.value));
            }
            EXPECT_EQ(rs->columnIsNull("x"), c.type == ColumnType::Null);
            if (c.value.isText()) {
                EXPECT_EQ(rs->stringForColumn("x"), std::get<std::string>(c.value));
                EXPECT_EQ(rs->textForColumn(0), std::get<std::string>(c.value));
            }
            if (c.value.isBlob()) {
                EXPECT_EQ(rs->dataForColumn("x"), std::get<Blob>(c.value));
            }
            if (c.value.isInteger()) {
                EXPECT_EQ(rs->int64ForColumn("x"), std::get<std::int64_t>(c.value));
            }
            if (c.value.isReal()) {
                EXPECT_EQ(rs->doubleForColumn("x"), std::get<double>(c.value));
            }
        }
        // Shows that exactly two rows came back, and ok() confirms that the scan ended normally
        // and not on an error.
        EXPECT_FALSE(rs->next());
        EXPECT_TRUE(rs.ok());
    }
}

TEST_F(SqliteTest, OneCallColumnReadsConvertAsTheTypedReaders) {
    auto db = openDatabase();
    ASSERT_TRUE(db);
    // Each value read as every other type too: the one-call read converts
    // as SQLite does, the same as the reader of that type.
    ASSERT_TRUE(db->executeUpdate("CREATE TABLE c (a, b, c, d, e, f, g)"));
    // Fills columns 0 to 6 with awkward sources for conversion: text that starts with a number,
    // text without one, a blob with a NUL between digits, and a real far outside the int64 range.
    ASSERT_TRUE(db->executeUpdate("INSERT INTO c VALUES (?, ?, ?, ?, ?, ?, ?)", nullptr, -42, 2.75, "17.5 apples",
                                  "text", Blob{'6', 0, '7'}, -9.9e99));
    auto rs = db->executeQuery("SELECT * FROM c");
    // The type is compared before the other reads, because SQLite leaves a column's type undefined
    // once a read has converted its value.
    const auto agree = [&rs](int i) {
        SCOPED_TRACE(i);
        const auto column = rs->column(i);
        EXPECT_EQ(column.type(), rs->columnType(i));
        EXPECT_EQ(column.int64(), rs->int64ForColumn(i));
        EXPECT_EQ(column.real(), rs->doubleForColumn(i));
        EXPECT_EQ(column.text(), rs->textForColumn(i));
        EXPECT_EQ(Blob(column.blob().begin(), column.blob().end()), rs->dataForColumn(i));
    };
    // Off a row, and out of range on one: NULL.
    agree(0);
    // next() has not been called yet, so even the valid index 0 has no row behind it.
    EXPECT_TRUE(rs->column(0).isNull());
    ASSERT_TRUE(rs->next());
    // The valid indexes are 0 to 6, so the loop also tries one below and one above.
    for (int i = -1; i <= 7; ++i) agree(i);
    EXPECT_TRUE(rs->column(7).isNull());
    // Worked results: 2.75 as an integer loses its fraction and gives 2, the text "17.5 apples"
    // gives its leading number 17.5, and the integer -42 becomes the text "-42".
    EXPECT_EQ(rs->column(2).int64(), 2);
    EXPECT_EQ(rs->column(3).real(), 17.5);
    EXPECT_EQ(rs->column(1).text(), "-42");
}

TEST_F(SqliteTest, CxxTypesBindAsTheirSqlStorageClass) {
    auto db = openDatabase();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->executeUpdate("CREATE TABLE t (a, b, c, d, e, f, g, h, i, j, k, l)"));

    const std::optional<int> noNumber;
    const std::optional<std::string> someText = "opt";
    // A null pointer to text must bind as NULL, unlike an empty string, which stays text.
    const char* nullText = nullptr;
    // The view covers 4 characters and has no NUL after them. Binding must use its length; reading
    // on to the terminator would store "view-and-more".
    const std::string_view view = std::string_view("view-and-more").substr(0, 4);
    const std::uint8_t raw[] = {9, 0, 9};
    // The array is 16 bytes long but holds text only up to its first NUL, so it must be stored as
    // the 3 characters "buf" and not with its padding.
    const char buffer[16] = "buf";
    ASSERT_TRUE(db->executeUpdate("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", true,
                                  MessageType::Image, std::uint8_t{200}, 2.5f, noNumber, someText, nullText, view,
                                  std::span<const std::uint8_t>(raw), buffer, 42u, nullptr))
        << db->lastErrorMessage();

    auto rs = db->executeQuery("SELECT * FROM t");
    ASSERT_TRUE(rs->next());
    // SQLite has no boolean storage class, so true is kept as the integer 1.
    EXPECT_EQ(rs->valueForColumn("a"), SqlValue(1));
    EXPECT_TRUE(rs->boolForColumn("a"));
    EXPECT_EQ(rs->intForColumn("b"), 2);
    EXPECT_EQ(rs->intForColumn("c"), 200);
    EXPECT_EQ(rs->doubleForColumn("d"), 2.5);
    EXPECT_TRUE(rs->columnIsNull("e"));
    EXPECT_EQ(rs->stringForColumn("f"), "opt");
    EXPECT_TRUE(rs->columnIsNull("g"));
    EXPECT_EQ(rs->valueForColumn("h"), SqlValue("view"));
    EXPECT_EQ(rs->dataForColumn("i"), (Blob{9, 0, 9}));
    EXPECT_EQ(rs->valueForColumn("j"), SqlValue("buf"));
    EXPECT_EQ(rs->int64ForColumn("k"), 42);
    EXPECT_EQ(rs->columnType("l"), ColumnType::Null);

    // SqlValue folds the same types the same way.
    EXPECT_EQ(SqlValue(noNumber), SqlValue(nullptr));
    EXPECT_EQ(SqlValue(std::optional<double>(1.5)), SqlValue(1.5));
    EXPECT_EQ(SqlValue(MessageType::Text), SqlValue(1));
    EXPECT_EQ(SqlValue(nullText), SqlValue());
}

TEST_F(SqliteTest, ColumnsAreFoundByNameIgnoringCaseAndMissingOnesReadAsNull) {
    auto db = openDatabase();
    ASSERT_TRUE(db);
    // Declared types matter here: SQLite gives DATETIME numeric affinity, and 1700000000.5 stays a
    // real because its fraction cannot be held in an integer.
    ASSERT_TRUE(db->executeUpdate("CREATE TABLE msg (content VARCHAR, type INTEGER, timeSend DATETIME, "
                                  "readTime DATETIME, fileData BLOB)"));
    ASSERT_TRUE(db->executeUpdate("INSERT INTO msg VALUES (?, ?, ?, ?, ?)", "hello", 3, 1700000000.5, nullptr,
                                  Blob{1, 2}));

    auto rs = db->executeQuery("SELECT * FROM msg");
    // Before the first row every column reads as null.
    EXPECT_TRUE(rs->columnIsNull("content"));
    EXPECT_EQ(rs->stringForColumn(0), "");
    ASSERT_TRUE(rs->next());

    EXPECT_EQ(rs->columnCount(), 5);
    EXPECT_EQ(rs->columnNames(), (std::vector<std::string>{"content", "type", "timeSend", "readTime", "fileData"}));
    EXPECT_EQ(rs->columnIndexForName("TIMESEND"), 2);
    EXPECT_EQ(rs->stringForColumn("CONTENT"), "hello");
    EXPECT_EQ(rs->intForColumn("Type"), 3);
    EXPECT_EQ(rs->doubleForColumn("timesend"), 1700000000.5);
    EXPECT_TRUE(rs->columnIsNull("readTime"));
    // A null reads as 0.0, so only columnIsNull can tell a missing time from a stored zero.
    EXPECT_EQ(rs->doubleForColumn("readTime"), 0.0);
    EXPECT_EQ(rs->dataForColumn("FILEDATA"), (Blob{1, 2}));
    // Text and numbers convert the way SQLite converts them.
    EXPECT_EQ(rs->stringForColumn("type"), "3");

    // "content2" and "conten" are one character longer and shorter than a real column, so a lookup
    // that compared only a shared prefix would wrongly find it.
    for (std::string_view missing : {"nope", "", "content2", "conten"}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(rs->columnIndexForName(missing), -1);
        EXPECT_TRUE(rs->columnIsNull(missing));
        EXPECT_EQ(rs->stringForColumn(missing), "");
        EXPECT_EQ(rs->int64ForColumn(missing), 0);
        EXPECT_EQ(rs->doubleForColumn(missing), 0.0);
        EXPECT_FALSE(rs->boolForColumn(missing));
        EXPECT_TRUE(rs->dataForColumn(missing).empty());
        EXPECT_EQ(rs->valueForColumn(missing), SqlValue());
    }
    // With five columns the last index is 4, so 5 is the first one past the end.
    for (int index : {-1, 5, 1000}) {
        EXPECT_TRUE(rs->columnIsNull(index));
        EXPECT_EQ(rs->stringForColumn(index), "");
        EXPECT_EQ(rs->columnName(index), "");
    }

    EXPECT_FALSE(rs->next());
    EXPECT_TRUE(rs->columnIsNull("content")); // after the end too
    EXPECT_TRUE(rs.ok());
}

TEST_F(SqliteTest, ByNameReadsAgreeWithIndexReadsInAnyOrder) {
    auto db = openDatabase();
    ASSERT_TRUE(db);
    // Names that share prefixes, lengths and letters in different cases,
    // and long ones, so that hashing and comparing are both exercised.
    const std::vector<std::string> names = {"a",        "ab",       "abc",           "abcd",
                                            "abcdefgh", "abcdefgi", "isReadDel",     "isRead",
                                            "x_y",      "X_Z",      "aVeryLongColumnNameThatGoesOnAndOn",
                                            "aVeryLongColumnNameThatGoesOnAndOm"};
    std::string columns, marks;
    std::vector<SqlValue> values;
    // Builds the column list and the placeholders in step, one of each per name. Column i holds i
    // * 10, so a value shows which column it came from: "abcd" at index 3 reads as 30.
    for (std::size_t i = 0; i < names.size(); ++i) {
        columns += (i ? ", " : "") + platform::Database::quoteIdentifier(names[i]);
        marks += i ? ", ?" : "?";
        values.emplace_back(static_cast<std::int64_t>(i * 10));
    }
    ASSERT_TRUE(db->executeUpdate("CREATE TABLE t (" + columns + ")"));
    // One row for each of the three reading orders below. The rows are identical, so only the
    // order of the lookups changes.
    for (int row = 0; row < 3; ++row) ASSERT_TRUE(db->executeUpdate("INSERT INTO t VALUES (" + marks + ")", values));

    std::vector<std::size_t> forward(names.size()), backward, shuffled;
    for (std::size_t i = 0; i < names.size(); ++i) forward[i] = i;
    backward.assign(forward.rbegin(), forward.rend());
    // Covers all twelve indexes and asks for 3 twice in a row, so an immediate repeat of the same
    // name is tested too.
    shuffled = {5, 0, 11, 3, 3, 7, 6, 1, 10, 2, 9, 8, 4};
    // A single result serves all three orders, so anything a lookup remembers from one row or call
    // meets a different sequence on the next.
    auto rs = db->executeQuery("SELECT * FROM t");
    for (const auto* order : {&forward, &backward, &shuffled}) {
        ASSERT_TRUE(rs->next());
        for (std::size_t i : *order) {
            SCOPED_TRACE(names[i]);
            EXPECT_EQ(rs->columnIndexForName(names[i]), static_cast<int>(i));
            EXPECT_EQ(rs->int64ForColumn(names[i]), static_cast<std::int64_t>(i * 10));
            std::string upper = names[i];
            // The cast to unsigned char is needed because toupper is undefined for negative
            // values, which a plain char may hold.
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(rs->columnIndexForName(upper), static_cast<int>(i));
        }
        // Both names are prefixes of real columns, "abcdefgh" and "x_y" among them, and must not
        // be taken for a match.
        EXPECT_EQ(rs->columnIndexForName("abcdefg"), -1);
        EXPECT_EQ(rs->columnIndexForName("x_"), -1);
    }
}

TEST_F(SqliteTest, DuplicateColumnNamesResolveToTheFirst) {
    auto db = openDatabase();
    ASSERT_TRUE(db);
    // Ignoring case, three of the four columns are named id, at indexes 0, 1 and 3.
    auto rs = db->executeQuery("SELECT 1 AS id, 2 AS ID, 3 AS other, 4 AS id");
    ASSERT_TRUE(rs->next());
    // Repeats the name in changing case, since a lookup that searched on from its last hit would
    // move to index 1 or 3 and return 2 or 4.
    for (const char* name : {"id", "ID", "Id", "id", "ID"}) EXPECT_EQ(rs->intForColumn(name), 1) << name;
    EXPECT_EQ(rs->intForColumn("other"), 3);
    EXPECT_EQ(rs->intForColumn("id"), 1);
    // The later duplicates can still be read, but only by index.
    EXPECT_EQ(rs->intForColumn(3), 4);
}

#pragma once

#include "SqlValue.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_value;

namespace platform {

class Database;
class PreparedStatement;

enum class ColumnType { Null, Integer, Real, Text, Blob };

// One column of a result set's current row: its type and its value, read
// together by ResultSet::column() with one call into SQLite. A text or a
// blob is a view into the row, valid (like textForColumn()) until the next
// call of next() or close(); the view belongs to the result set's thread.
//
// Each reader answers as the result set's reader of the same name does:
// the value as it is for its own type, otherwise converted as SQLite
// converts it (int64() of a real goes toward zero, text() of an integer is
// its decimal text, a NULL reads as 0 or empty). As with SQLite's own
// readers, such a conversion may change the value in place: a view taken
// before text() of a blob (or blob() of a number) is then no longer valid.
class ColumnValue {
public:
    ColumnValue() noexcept = default;

    ColumnType type() const noexcept { return type_; }
    bool isNull() const noexcept { return type_ == ColumnType::Null; }

    std::int64_t int64() const { return type_ == ColumnType::Integer ? integer_ : convertedInt64(); }
    double real() const {
        if (type_ == ColumnType::Real) return real_;
        return type_ == ColumnType::Integer ? static_cast<double>(integer_) : convertedReal();
    }
    std::string_view text() const {
        return type_ == ColumnType::Text ? std::string_view(bytes_, size_) : convertedText();
    }
    std::span<const std::uint8_t> blob() const {
        if (type_ == ColumnType::Blob) return {reinterpret_cast<const std::uint8_t*>(bytes_), size_};
        return convertedBlob();
    }

private:
    friend class ResultSet;

    std::int64_t convertedInt64() const;
    double convertedReal() const;
    std::string_view convertedText() const;
    std::span<const std::uint8_t> convertedBlob() const;

    // SQLite's value of the column (null off a row): what the conversions read.
    sqlite3_value* value_ = nullptr;
    union {
        std::int64_t integer_ = 0;
        double real_;
        const char* bytes_; // text or blob
    };
    std::size_t size_ = 0;
    ColumnType type_ = ColumnType::Null;
};

// The rows of one query, read forward with next().
//
//     auto rs = db->executeQuery("SELECT * FROM t WHERE id=?", id);
//     while (rs->next()) { rs->stringForColumn("content"); ... }
//
// A ResultSet is a movable value; operator-> gives the pointer-like
// spelling above. A query that could not run yields a result set that is
// false (`if (!rs)`), has no rows and carries SQLite's error message.
//
// Columns are read by index (0-based) or by name; names are matched ASCII
// case-insensitively, as SQLite does. Reading a missing column, an index
// out of range, or before the first / after the last row gives the null
// value (empty text, 0, false, empty blob; columnIsNull() is true): never
// a crash.
//
// The statement goes back to its connection's cache once next() returns
// false, or on close() or destruction. The result set keeps its Database
// alive; closing the database ends the result set (next() returns false).
// Like its Database, a result set belongs to one thread at a time.
class ResultSet {
public:
    ResultSet() noexcept = default;
    ResultSet(ResultSet&& other) noexcept;
    ResultSet& operator=(ResultSet&& other) noexcept;
    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;
    ~ResultSet();

    ResultSet* operator->() noexcept { return this; }
    const ResultSet* operator->() const noexcept { return this; }

    // Steps to the next row; false at the end or on an error (see ok()).
    bool next();
    // Ends the query early and returns its statement.
    void close() noexcept;

    // False when the query could not be prepared or bound, or a step
    // failed; errorMessage() then holds SQLite's message.
    bool ok() const noexcept { return errorCode_ == 0; }
    explicit operator bool() const noexcept { return ok(); }
    int errorCode() const noexcept { return errorCode_; }
    const std::string& errorMessage() const noexcept { return errorMessage_; }

    // True between a next() that returned true and the following next().
    bool hasRow() const noexcept { return hasRow_; }

    int columnCount() const noexcept;
    std::string columnName(int index) const;
    std::vector<std::string> columnNames() const;
    // -1 when the statement has no such column.
    int columnIndexForName(std::string_view name) const;

    ColumnType columnType(int index) const;
    bool columnIsNull(int index) const;
    std::string stringForColumn(int index) const;
    // A view of the text, valid until the next call of next() or close().
    std::string_view textForColumn(int index) const;
    std::int64_t int64ForColumn(int index) const;
    int intForColumn(int index) const;
    double doubleForColumn(int index) const;
    bool boolForColumn(int index) const;
    Blob dataForColumn(int index) const;
    // A view of the bytes, valid until the next call of next() or close().
    std::span<const std::uint8_t> dataViewForColumn(int index) const;
    SqlValue valueForColumn(int index) const;
    // The column's type and value in one read (see ColumnValue); what the
    // record readers use, one call per column.
    ColumnValue column(int index) const;

    ColumnType columnType(std::string_view name) const { return columnType(columnIndexForName(name)); }
    bool columnIsNull(std::string_view name) const { return columnIsNull(columnIndexForName(name)); }
    std::string stringForColumn(std::string_view name) const { return stringForColumn(columnIndexForName(name)); }
    std::string_view textForColumn(std::string_view name) const { return textForColumn(columnIndexForName(name)); }
    std::int64_t int64ForColumn(std::string_view name) const { return int64ForColumn(columnIndexForName(name)); }
    int intForColumn(std::string_view name) const { return intForColumn(columnIndexForName(name)); }
    double doubleForColumn(std::string_view name) const { return doubleForColumn(columnIndexForName(name)); }
    bool boolForColumn(std::string_view name) const { return boolForColumn(columnIndexForName(name)); }
    Blob dataForColumn(std::string_view name) const { return dataForColumn(columnIndexForName(name)); }
    std::span<const std::uint8_t> dataViewForColumn(std::string_view name) const {
        return dataViewForColumn(columnIndexForName(name));
    }
    SqlValue valueForColumn(std::string_view name) const { return valueForColumn(columnIndexForName(name)); }

private:
    friend class Database;

    ResultSet(std::shared_ptr<Database> database, PreparedStatement* statement) noexcept;
    static ResultSet failed(int code, std::string message);

    void release() noexcept;
    [[gnu::noinline]] int lookUpColumn(std::string_view name) const;
    void fail(int code, std::string message);

    std::shared_ptr<Database> database_;
    PreparedStatement* statement_ = nullptr;
    int columnCount_ = 0;
    int errorCode_ = 0;
    bool hasRow_ = false;
    bool stepped_ = false;
    mutable bool namesChecked_ = false;
    mutable int nextGuess_ = 0; // column a by-name read tries before hashing
    std::string errorMessage_;
};

} // namespace platform

#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Database;

// One column of a table that the code declares.
struct TableColumn {
    std::string_view name;
    // The SQL type and any constraints, as written after the name.
    std::string_view type;
    // An SQL literal written after DEFAULT; empty for no default.
    std::string_view defaultValue = {};
};

// What a plain INSERT does when a row breaks a key: fail (SQLite's ABORT),
// or leave the row out without an error (OR IGNORE).
enum class OnConflict { Abort, Ignore };

// A table as the code declares it: its name and its columns in creation
// order, from which come the statements that create the table, insert a
// row and add the columns an older file lacks.
//
//     constexpr platform::TableColumn kColumns[] = {
//         {"id", "INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE"},
//         {"name", "VARCHAR"},
//         {"flag", "INTEGER", "0"},
//     };
//     constexpr platform::TableSchema kTable{"item", kColumns};
//     db->executeUpdate(kTable.createSql());
//     db->executeUpdate(kTable.insertSql(), name, flag);
//
// Every identifier and type comes from the compiled-in declaration. A kind
// of table with one table per id (a conversation, a room) declares no name
// of its own; each call then names its table (`table`), made from the id
// by Database::quoteIdentifier. An empty `table` stands for the schema's
// own name (so on a schema without one, the statement names no table and
// fails).
//
// A column whose type holds "PRIMARY KEY" is the table's key: it exists
// from the table's creation and is never added later (SQLite cannot add a
// key). One whose type holds "AUTOINCREMENT" gets its value from the
// database and is left out of inserts.
class TableSchema {
public:
    constexpr TableSchema(std::string_view name, std::span<const TableColumn> columns)
        : name_(name), columns_(columns) {}

    constexpr std::string_view name() const { return name_; }
    constexpr std::span<const TableColumn> columns() const { return columns_; }

    // CREATE TABLE IF NOT EXISTS with every column: "name type[ DEFAULT
    // value]", joined by ", ".
    std::string createSql(std::string_view table = {}) const;
    // INSERT (OR IGNORE) INTO with every column but the one the database
    // fills, in creation order, one placeholder each.
    std::string insertSql(std::string_view table = {}, OnConflict onConflict = OnConflict::Abort) const;
    // The same text, made once per table and kept for the life of the
    // process: for inserts on hot paths, which then build no text per row.
    const std::string& cachedInsertSql(std::string_view table = {},
                                       OnConflict onConflict = OnConflict::Abort) const;
    // Adds to an existing table, with ALTER TABLE ADD COLUMN, each column
    // but the key that PRAGMA table_info does not list (names compared
    // without ASCII case, as SQLite does); its rows stay. The names of the
    // columns added; none when the table's columns cannot be read.
    std::vector<std::string_view> addMissingColumns(Database& db, std::string_view table = {}) const;
    // Both of the above, once per connection (Database::isTableSetUp): the
    // table created when missing and its missing columns added, each added
    // column named to `columnAdded`; later calls on the connection do
    // nothing. False when the table cannot be created.
    bool setUp(Database& db, std::string_view table = {},
               const std::function<void(std::string_view column)>& columnAdded = {}) const;

private:
    std::string_view tableOr(std::string_view table) const { return table.empty() ? name_ : table; }

    std::string_view name_;
    std::span<const TableColumn> columns_;
};

} // namespace platform

/*
 * Turns a declared list of columns into SQL text and runs it. For a connection, setUp creates the
 * table if absent, adds the columns an older one lacks, then marks the table so that later calls
 * return at once. Inserts come from the same declaration, so bound values must follow its column
 * order, less the columns the database fills.
 */
#include "TableSchema.h"

#include "Database.h"
#include "TextUtf8.h"

#include <map>
#include <mutex>
#include <set>
#include <tuple>

namespace platform {

namespace {

bool isKey(const TableColumn& column) { return column.type.find("PRIMARY KEY") != std::string_view::npos; }
bool isFilledByDatabase(const TableColumn& column) {
    return column.type.find("AUTOINCREMENT") != std::string_view::npos;
}

// "name type[ DEFAULT value]", as CREATE TABLE and ADD COLUMN take it.
void appendDefinition(std::string& out, const TableColumn& column) {
    out.append(column.name).append(" ").append(column.type);
    if (!column.defaultValue.empty()) out.append(" DEFAULT ").append(column.defaultValue);
}

} // namespace

std::string TableSchema::createSql(std::string_view table) const {
    std::string sql = "CREATE TABLE IF NOT EXISTS ";
    sql.append(tableOr(table)).append(" (");
    bool first = true;
    for (const auto& column : columns_) {
        if (!first) sql += ", ";
        first = false;
        appendDefinition(sql, column);
    }
    return sql + ")";
}

// With columns id (AUTOINCREMENT), name and flag in table item, this gives "INSERT INTO item
// (name, flag) VALUES (?, ?)".
std::string TableSchema::insertSql(std::string_view table, OnConflict onConflict) const {
    std::string names;
    std::string marks;
    for (const auto& column : columns_) {
        if (isFilledByDatabase(column)) continue;
        // Testing the text and not the position avoids a leading comma when the first column is
        // skipped.
        if (!names.empty()) {
            names += ", ";
            marks += ", ";
        }
        names += column.name;
        marks += '?';
    }
    std::string sql = onConflict == OnConflict::Ignore ? "INSERT OR IGNORE INTO " : "INSERT INTO ";
    sql.append(tableOr(table)).append(" (").append(names).append(") VALUES (").append(marks).append(")");
    return sql;
}

std::vector<std::string_view> TableSchema::addMissingColumns(Database& db, std::string_view table) const {
    const std::string_view name = tableOr(table);
    std::set<std::string> present;
    auto rs = db.executeQuery("PRAGMA table_info(" + std::string(name) + ")");
    while (rs.next()) present.insert(asciiLowercase(rs.textForColumn("name")));
    std::vector<std::string_view> added;
    // After a failed read `present` may be incomplete, and columns that exist would be added
    // again.
    if (!rs.ok()) return added;
    for (const auto& column : columns_) {
        if (isKey(column) || present.count(asciiLowercase(column.name))) continue;
        std::string sql = "ALTER TABLE ";
        sql.append(name).append(" ADD COLUMN ");
        appendDefinition(sql, column);
        // A column whose ALTER TABLE fails is left out of the result; the loop still tries the
        // rest.
        if (db.executeUpdate(sql)) added.push_back(column.name);
    }
    return added;
}

const std::string& TableSchema::cachedInsertSql(std::string_view table, OnConflict onConflict) const {
    using Key = std::tuple<const TableColumn*, std::string, bool>;
    static std::mutex mutex;
    static std::map<Key, std::string> texts;
    std::lock_guard lock(mutex);
    // The column array is identified by its address, so it must live as long as the process:
    // another array placed there later would get the old text. An empty `table` and the schema's
    // own name share one entry.
    Key key{columns_.data(), std::string(tableOr(table)), onConflict == OnConflict::Ignore};
    auto it = texts.find(key);
    if (it == texts.end()) it = texts.emplace(std::move(key), insertSql(table, onConflict)).first;
    // Entries are never erased and map nodes do not move, so the reference stays valid after the
    // lock is released.
    return it->second;
}

bool TableSchema::setUp(Database& db, std::string_view table,
                        const std::function<void(std::string_view column)>& columnAdded) const {
    const std::string_view name = tableOr(table);
    if (db.isTableSetUp(name)) return true;
    if (!db.executeUpdate(createSql(table))) return false;
    for (const auto column : addMissingColumns(db, table))
        if (columnAdded) columnAdded(column);
    // Marked only once the table exists, so a failed creation is tried again by the next call.
    db.markTableSetUp(name);
    return true;
}

} // namespace platform

/*
 * Answers lookups from a read-only database in the app's resources and turns the rows into name
 * and id pairs, maps or JSON arrays. The queries reach the file through open(), which keeps one
 * connection and replaces it when it is no longer good. Most of them pass their SQL and a row
 * callback to constantsDbEachRow(), which runs the loop and logs a failure. Callers therefore see
 * a failure as missing rows, not as an error. Searched values are bound, while column names, which
 * SQL cannot bind, are quoted into the statement.
 */
#include "ZPConstantsDatabase.h"

#include "AppInfo.h"
#include "Database.h"
#include "Log.h"
#include "QV_ZPUserBaseObj+Values.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace {

constexpr const char* kConstantsDbFileName = "constant.db";

// The language column, quoted, falling back to `name` where it is NULL.
std::string constantsDbNameIn(const std::string& column) {
    // Only NULL falls back; an empty text in the language column is kept. Callers append "AS name"
    // because constantsDbNamedIds() reads the result by that column name.
    return "COALESCE(" + platform::Database::quoteIdentifier(column) + ", name)";
}

// Runs a query on the constants database; a failed query (or no database)
// yields no rows and logs why.
template <typename Row>
void constantsDbEachRow(ZPConstantsDatabase& store, const std::string& sql,
                        const std::vector<platform::SqlValue>& values, Row&& row) {
    // The local pointer keeps the connection object alive until the loop has ended.
    auto db = store.open();
    if (!db) return;
    auto rs = db->executeQuery(sql, values);
    while (rs->next()) row(rs);
    // The loop also stops on an error, so the result is checked afterwards. Rows already handed to
    // the callback stay with the caller, whose list may then be partial.
    if (!rs.ok()) ZPLOG_ERROR("constants: query on {} failed: {}: {}", db->path(), sql, rs.errorMessage());
}

// Rows read by the columns `name` and `id`.
ZPConstantsDatabase::NamedIds constantsDbNamedIds(ZPConstantsDatabase& store, const std::string& sql,
                                                  const std::vector<platform::SqlValue>& values) {
    ZPConstantsDatabase::NamedIds rows;
    constantsDbEachRow(store, sql, values, [&](platform::ResultSet& rs) {
        rows.push_back({rs.stringForColumn("name"), rs.int64ForColumn("id")});
    });
    return rows;
}

// The text of the column of the last row; empty when there is none.
std::string constantsDbLastText(ZPConstantsDatabase& store, const std::string& sql, const platform::SqlValue& value,
                                const char* column) {
    std::string found;
    // Each row overwrites the one before, so the statement's order decides the winner: with ids 3,
    // 7 and 12 ordered by id, 12 is returned.
    constantsDbEachRow(store, sql, {value}, [&](platform::ResultSet& rs) { found = rs.stringForColumn(column); });
    return found;
}

nlohmann::json constantsDbCountryCode(platform::ResultSet& rs) {
    // The JSON keys differ from the columns: "en" becomes "enName" and "zh" becomes "country". The
    // raw column value is converted, so it is not forced to text here.
    return {
        {"id", ZPJsonFromSql(rs.valueForColumn("id"))},
        {"enName", ZPJsonFromSql(rs.valueForColumn("en"))},
        {"country", ZPJsonFromSql(rs.valueForColumn("zh"))},
        {"prefix", ZPJsonFromSql(rs.valueForColumn("prefix"))},
        {"price", ZPJsonFromSql(rs.valueForColumn("price"))},
        {"big5", ZPJsonFromSql(rs.valueForColumn("big5"))},
    };
}

} // namespace

ZPConstantsDatabase::ZPConstantsDatabase() = default;

ZPConstantsDatabase::~ZPConstantsDatabase() {
    // open() hands out shared pointers, so dropping the member alone would not end the connection
    // while a caller still holds one.
    if (database_) database_->close();
}

// Reuses the kept connection while it is good; otherwise closes it and tries the file again. The
// member is set only after both checks below pass, so a failed attempt leaves it null and the next
// call starts afresh.
std::shared_ptr<platform::Database> ZPConstantsDatabase::open() {
    if (database_ && database_->goodConnection()) return database_;
    if (database_) database_->close();
    database_.reset();
    const std::string path = platform::AppInfo::resourcePath(kConstantsDbFileName);
    auto opened = platform::Database::open(path, platform::OpenMode::ReadOnly);
    if (!opened) {
        ZPLOG_ERROR("constants: cannot open {}: {}", path, opened.error);
        return nullptr;
    }
    // A successful open does not prove that the file is a readable database, so the connection is
    // asked before it is kept.
    if (!opened.database->goodConnection()) {
        ZPLOG_ERROR("constants: {} is not a readable database: {}", path, opened.database->lastErrorMessage());
        opened.database->close();
        return nullptr;
    }
    database_ = opened.database;
    return database_;
}

// ---- areas ------------------------------------------------------------------------------

ZPConstantsDatabase::NamedIds ZPConstantsDatabase::areas() {
    // Countries, provinces, cities and districts come in one list here, without a filter on type.
    return constantsDbNamedIds(*this, "select name,id from tb_areas order by id", {});
}

ZPConstantsDatabase::NamedIds ZPConstantsDatabase::countries(const std::string& column) {
    return constantsDbNamedIds(
        *this, "select " + constantsDbNameIn(column) + " AS name,id from tb_areas where type=1 order by id", {});
}

ZPConstantsDatabase::NamedIds ZPConstantsDatabase::provinces(std::int64_t countryId) {
    // The lists form a chain: an id from countries() selects provinces, a province id selects
    // cities, a city id selects districts. Provinces and cities carry the plain name, with no
    // language column.
    return constantsDbNamedIds(*this, "select name,id from tb_areas where type=2 and parent_Id=? order by id",
                               {countryId});
}

ZPConstantsDatabase::NamedIds ZPConstantsDatabase::cities(std::int64_t provinceId) {
    return constantsDbNamedIds(*this, "select name,id from tb_areas where type=3 and parent_Id=? order by id",
                               {provinceId});
}

ZPConstantsDatabase::NamedIds ZPConstantsDatabase::districts(std::int64_t cityId, const std::string& column) {
    return constantsDbNamedIds(*this,
                               "select " + constantsDbNameIn(column) +
                                   " AS name,id from tb_areas where type=4 and parent_Id=? order by id",
                               {cityId});
}

std::string ZPConstantsDatabase::parentOfArea(std::int64_t areaId) {
    // SQL matches column names without regard to case, so this is the same column as parent_Id in
    // the lists above.
    return constantsDbLastText(*this, "select parent_id from tb_areas where id=?", areaId, "parent_id");
}

std::string ZPConstantsDatabase::areaIdNamed(const std::string& name) {
    // NOCASE folds only the ASCII letters, so accented letters must match exactly. When several
    // areas share the name, the highest id wins.
    return constantsDbLastText(*this, "select id from tb_areas where name=? COLLATE NOCASE order by id", name, "id");
}

std::string ZPConstantsDatabase::areaIdContaining(const std::string& text) {
    // The C++ literal reaches SQL as a single backslash, the escape character of LIKE. It must
    // agree with the pattern ZPSqlLikeContaining() builds, or a percent sign or underscore in the
    // text would act as a wildcard.
    return constantsDbLastText(*this, "select id from tb_areas where name like ? escape '\\' order by id",
                               ZPSqlLikeContaining(text), "id");
}

// ---- option lists, texts, emoji -----------------------------------------------------------

ZPConstantsDatabase::NamedIds ZPConstantsDatabase::options(std::int64_t parentId, const std::string& column) {
    return constantsDbNamedIds(
        *this, "select " + constantsDbNameIn(column) + " AS name,id from tb_constants where parent_Id=? order by id",
        {parentId});
}

std::unordered_map<std::string, std::string> ZPConstantsDatabase::texts(const std::string& column) {
    std::unordered_map<std::string, std::string> texts;
    auto db = open();
    if (!db) return texts;
    auto rs = db->executeQuery("select ios," + platform::Database::quoteIdentifier(column) + " from lang");
    while (rs->next()) texts[rs->stringForColumn(0)] = rs->stringForColumn(1);
    if (!rs.ok())
        ZPLOG_ERROR("constants: cannot read the {} texts of {}: {}", column, db->path(), rs.errorMessage());
    return texts;
}

nlohmann::json ZPConstantsDatabase::emoji() {
    // Starting as an array makes an empty result "[]" instead of null.
    nlohmann::json rows = nlohmann::json::array();
    constantsDbEachRow(*this, "select filename,english,chinese,sort from emoji order by sort", {},
                       [&](platform::ResultSet& rs) {
                           // Pairs that begin with a string make the JSON library build an object
                           // here. The sort column only orders the rows and is not passed on.
                           rows.push_back({{"filename", rs.stringForColumn("filename")},
                                           {"english", rs.stringForColumn("english")},
                                           {"chinese", rs.stringForColumn("chinese")}});
                       });
    return rows;
}

std::unordered_map<std::string, std::string> ZPConstantsDatabase::emojiFiles() {
    std::unordered_map<std::string, std::string> files;
    constantsDbEachRow(*this, "select filename,english from emoji", {}, [&](platform::ResultSet& rs) {
        // emplace() keeps the first file for a repeated English name, unlike texts(). The query
        // has no order, so which row comes first is up to the database.
        files.emplace(rs.stringForColumn("english"), rs.stringForColumn("filename"));
    });
    return files;
}

// ---- phone country codes ----------------------------------------------------------------

nlohmann::json ZPConstantsDatabase::countryCodes(bool byPrefix) {
    nlohmann::json rows = nlohmann::json::array();
    // The flag picks between two fixed statements, so no caller's text enters the SQL.
    const std::string sql = byPrefix ? "select * from SMS_country order by prefix" : "select * from SMS_country order by en";
    constantsDbEachRow(*this, sql, {}, [&](platform::ResultSet& rs) { rows.push_back(constantsDbCountryCode(rs)); });
    return rows;
}

nlohmann::json ZPConstantsDatabase::countryCodesContaining(const std::string& text, const std::string& orderColumn) {
    nlohmann::json rows = nlohmann::json::array();
    // The numbered parameter ?1 stands in all three comparisons, so one bound pattern serves them;
    // plain question marks would need three values.
    constantsDbEachRow(*this,
                       "select * from SMS_country where zh like ?1 escape '\\' or en like ?1 escape '\\' or "
                       "big5 like ?1 escape '\\' order by " +
                           platform::Database::quoteIdentifier(orderColumn),
                       {ZPSqlLikeContaining(text)},
                       [&](platform::ResultSet& rs) { rows.push_back(constantsDbCountryCode(rs)); });
    return rows;
}

// The record of the image loader's cache table and the table's statements;
// the cache itself is in Classes/widgets/ZIDadaRequestCache.cpp.

#include "ZIDadaCacheData.h"

#include "Clock.h"
#include "Database.h"
#include "Log.h"
#include "ResultSet.h"
#include "TableSchema.h"

#include <charconv>
#include <cmath>

namespace zidada_record {

// The columns in declaration order; "cacheUrl" is the key.
constexpr platform::TableColumn kCacheDataColumns[] = {
    {"cacheType", "INTEGER"},
    {"cacheData", "TEXT"},
    {"cacheUrl", "TEXT PRIMARY KEY NOT NULL"},
    {"timestamp", "TEXT"},
};
constexpr platform::TableSchema kCacheDataTable{"ZIDadaCacheData", kCacheDataColumns};

std::string tableName() { return platform::Database::quoteIdentifier(ZIDadaCacheData::getTableName()); }

} // namespace zidada_record

// A new record is stamped with the current wall-clock time, cut to whole seconds.
ZIDadaCacheData::ZIDadaCacheData() { setTimestampSeconds(platform::wallNow()); }

ZIDadaCacheData::ZIDadaCacheData(int64_t timestampSeconds) : timestamp(std::to_string(timestampSeconds)) {}

// The stored text counts only if all of it is one integer that fits 64 bits. Empty text, an
// overflow or trailing characters give 0, so "12.5" stops at the dot and reads as 0, not 12.
int64_t ZIDadaCacheData::timestampSeconds() const {
    int64_t value = 0;
    const char* begin = timestamp.data();
    const char* end = begin + timestamp.size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end) return 0;
    return value;
}

void ZIDadaCacheData::setTimestampSeconds(double seconds) {
    // The fraction is dropped before formatting, 12.9 becoming "12", because timestampSeconds()
    // rejects text with a decimal point.
    timestamp = std::to_string(static_cast<long long>(std::trunc(seconds)));
}

const platform::TableSchema& ZIDadaCacheData::schema() { return zidada_record::kCacheDataTable; }

ZIDadaCacheData ZIDadaCacheData::fromRs(const platform::ResultSet& rs) {
    // The 0 spares a clock read; the stored timestamp replaces it below.
    ZIDadaCacheData record(0);
    record.cacheType = rs.intForColumn("cacheType");
    record.cacheData = rs.stringForColumn("cacheData");
    record.cacheUrl = rs.stringForColumn("cacheUrl");
    record.timestamp = rs.stringForColumn("timestamp");
    return record;
}

// Returns null when the database can't be opened or set up. `replaced` may already be true by
// then, since the drop comes before the setup.
std::shared_ptr<platform::Database> ZIDadaCacheData::openTable(const std::string& path, bool& replaced) {
    replaced = false;
    auto opened = platform::Database::open(path);
    if (!opened) {
        ZPLOG_WARN("image cache: could not open the cache database: {}", opened.error);
        return nullptr;
    }
    auto& candidate = *opened.database;
    const auto version = candidate.userVersion();
    // Version 0 is what SQLite reports for a file whose version was never set, so a new database
    // skips the drop and goes straight to setup.
    if (version && *version != 0 && *version != getTableVersion()) {
        // Records of another layout: the cache starts again.
        ZPLOG_INFO("image cache: table version {} replaced by {}", *version, getTableVersion());
        candidate.executeUpdate("DROP TABLE IF EXISTS " + zidada_record::tableName());
        replaced = true;
    }
    // The version is written only after the table is set up. If setup fails after a drop, the old
    // number stays and the next open starts the replacement again.
    if (!schema().setUp(candidate) || !candidate.setUserVersion(getTableVersion())) {
        ZPLOG_WARN("image cache: the record table could not be set up");
        return nullptr;
    }
    return opened.database;
}

std::optional<ZIDadaCacheData> ZIDadaCacheData::find(platform::Database& db, const std::string& key) {
    auto rs = db.executeQuery("SELECT * FROM " + zidada_record::tableName() + " WHERE cacheUrl=?", key);
    if (!rs.next()) return std::nullopt;
    return fromRs(rs);
}

std::vector<ZIDadaCacheData> ZIDadaCacheData::fileRecords(platform::Database& db, Order order) {
    std::vector<ZIDadaCacheData> rows;
    // The column is TEXT, so without the cast "1000" would sort before "999". Records of the same
    // second fall back to rowid order.
    const char* orderBy = order == Order::OldestFirst ? " ORDER BY CAST(timestamp AS INTEGER), rowid" : "";
    auto rs = db.executeQuery("SELECT * FROM " + zidada_record::tableName() + " WHERE cacheType=?" + orderBy,
                              kTypeFile);
    while (rs.next()) rows.push_back(fromRs(rs));
    return rows;
}

bool ZIDadaCacheData::save(platform::Database& db) const {
    // cacheUrl is the primary key, so saving a known URL replaces its whole row instead of adding
    // a second one.
    return db.executeUpdate("INSERT OR REPLACE INTO " + zidada_record::tableName() +
                                " (cacheType, cacheData, cacheUrl, timestamp) VALUES (?, ?, ?, ?)",
                            cacheType, cacheData, cacheUrl, timestamp);
}

bool ZIDadaCacheData::remove(platform::Database& db, const std::string& key) {
    return db.executeUpdate("DELETE FROM " + zidada_record::tableName() + " WHERE cacheUrl=?", key);
}

bool ZIDadaCacheData::removeAll(platform::Database& db) {
    // Rows of every cacheType go; the table and its version number stay.
    return db.executeUpdate("DELETE FROM " + zidada_record::tableName());
}

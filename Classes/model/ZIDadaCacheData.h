#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Database;
class ResultSet;
class TableSchema;
} // namespace platform

// One row of the image loader's record table "ZIDadaCacheData" (in the
// signed-in user's cache database, see ZIDadaRequestCache): a cached text,
// or the file that holds a cached image, under the key it was stored with.
class ZIDadaCacheData {
public:
    // cacheType values.
    static constexpr int32_t kTypeText = 0;
    static constexpr int32_t kTypeFile = 1;

    // A new record: no data, no key, stamped with the current wall time
    // (platform::wallNow(), whole seconds). Main thread.
    ZIDadaCacheData();
    // The same stamped with the given time (for any thread).
    explicit ZIDadaCacheData(int64_t timestampSeconds);

    // 0 a text record, 1 a file record.
    int32_t cacheType = kTypeText;
    // A text record: the text itself; a file record: the full path of the
    // image file.
    std::string cacheData;
    // The key (the URL string the caller passed); the table's primary key.
    std::string cacheUrl;
    // Creation time, whole seconds since 1970 as decimal text.
    std::string timestamp;

    // The timestamp as a number; 0 for text that is none.
    int64_t timestampSeconds() const;
    // Sets the timestamp from seconds since 1970 (the fraction dropped).
    void setTimestampSeconds(double seconds);

    // The table's name, key and version, and its columns.
    static const char* getTableName() { return "ZIDadaCacheData"; }
    static const char* getPrimaryKey() { return "cacheUrl"; }
    static int64_t getTableVersion() { return 9; }
    static const platform::TableSchema& schema();

    // Reads a row of a "SELECT *" of the table.
    static ZIDadaCacheData fromRs(const platform::ResultSet& rs);

    // ---- the table in a cache database (ZIDadaRequestCache holds it) -----------
    // Opens the database at `path` with the table set up at its version:
    // records of another version are dropped first (`replaced` is then true,
    // and their files are the caller's to remove). Null when the database
    // could not be opened or the table set up (logged).
    static std::shared_ptr<platform::Database> openTable(const std::string& path, bool& replaced);
    // The record stored under the key; none when there is none.
    static std::optional<ZIDadaCacheData> find(platform::Database& db, const std::string& key);
    // Which order fileRecords() returns.
    enum class Order { AsStored, OldestFirst };
    // The file records (kTypeFile); OldestFirst: by timestamp, records of
    // one second as they were stored.
    static std::vector<ZIDadaCacheData> fileRecords(platform::Database& db, Order order);
    // Writes the record under its key, replacing the one stored there.
    bool save(platform::Database& db) const;
    static bool remove(platform::Database& db, const std::string& key);
    static bool removeAll(platform::Database& db);
};

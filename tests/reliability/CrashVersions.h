#pragma once

// The numbered versions of a database that the copy crash test writes and
// checks: a fixed padding table (so that a copy takes long enough to be
// killed in the middle) and one row per version, each with a text made from
// its number. Version v holds exactly the rows 1..v and the padding. Used by
// the helper process that writes and copies, and by the test that checks.

#include "Database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace crashversions {

inline constexpr int kPadRows = 256;
inline constexpr std::size_t kPadBytes = 4096;

inline std::vector<std::uint8_t> padOf(std::int64_t n) {
    std::vector<std::uint8_t> bytes(kPadBytes);
    for (std::size_t i = 0; i < kPadBytes; ++i) bytes[i] = static_cast<std::uint8_t>((n * 131 + i * 7) & 0xff);
    return bytes;
}

inline std::string payloadOf(std::int64_t v) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "v" + std::to_string(v) + "." + std::to_string(i) + ";";
    return text;
}

// The tables, and the padding when it is not there yet (in one transaction).
inline bool prepare(platform::Database& db) {
    if (!db.executeStatements("CREATE TABLE IF NOT EXISTS pad (n INTEGER PRIMARY KEY, data BLOB);"
                              "CREATE TABLE IF NOT EXISTS versions (v INTEGER PRIMARY KEY, payload TEXT)"))
        return false;
    auto rs = db.executeQuery("SELECT count(*) FROM pad");
    if (!rs.next()) return false;
    const auto have = rs.int64ForColumn(0);
    rs.close();
    if (have == kPadRows) return true;
    auto transaction = db.beginTransaction();
    if (!db.executeUpdate("DELETE FROM pad")) return false;
    for (int n = 1; n <= kPadRows; ++n)
        if (!db.executeUpdate("INSERT INTO pad (n, data) VALUES (?, ?)", n, padOf(n))) return false;
    return transaction.commit();
}

// Commits the next version; its number, or nullopt when the write failed.
inline std::optional<std::int64_t> addVersion(platform::Database& db) {
    auto rs = db.executeQuery("SELECT IFNULL(MAX(v), 0) FROM versions");
    if (!rs.next()) return std::nullopt;
    const std::int64_t v = rs.int64ForColumn(0) + 1;
    rs.close();
    if (!db.executeUpdate("INSERT INTO versions (v, payload) VALUES (?, ?)", v, payloadOf(v))) return std::nullopt;
    return v;
}

// The version a database holds when it is a complete one; otherwise what is
// wrong with it.
struct Check {
    std::optional<std::int64_t> version;
    std::string problem;
};

inline Check check(platform::Database& db) {
    {
        auto rs = db.executeQuery("PRAGMA integrity_check");
        if (!rs.next()) return {std::nullopt, "integrity check did not run: " + db.lastErrorMessage()};
        const std::string verdict = rs.stringForColumn(0);
        if (verdict != "ok") return {std::nullopt, "integrity check: " + verdict};
    }
    std::int64_t n = 0;
    auto pad = db.executeQuery("SELECT n, data FROM pad ORDER BY n");
    while (pad.next()) {
        ++n;
        if (pad.int64ForColumn(0) != n || pad.dataForColumn(1) != padOf(n))
            return {std::nullopt, "padding row " + std::to_string(n) + " differs"};
    }
    if (!pad.ok() || n != kPadRows) return {std::nullopt, "padding has " + std::to_string(n) + " rows"};
    std::int64_t v = 0;
    auto rows = db.executeQuery("SELECT v, payload FROM versions ORDER BY v");
    while (rows.next()) {
        ++v;
        if (rows.int64ForColumn(0) != v || rows.stringForColumn(1) != payloadOf(v))
            return {std::nullopt, "version row " + std::to_string(v) + " differs"};
    }
    if (!rows.ok()) return {std::nullopt, "versions unreadable: " + rows.errorMessage()};
    return {v, {}};
}

} // namespace crashversions

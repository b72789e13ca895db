// The SQLite layer against plain sqlite3 calls on the store's hot paths:
// inserting 10,000 rows of a 29-column message table in one transaction,
// then paging through them 20 rows at a time ordered by send time, reading
// every column into a message record. Both sides run the same statements
// with the same connection settings (WAL, synchronous=NORMAL); raw sqlite3
// prepares each statement once by hand, the layer goes through its
// statement cache. A single-row lookup by primary key shows the fixed cost
// per call.
//
// Each benchmark runs 10 interleaved repetitions by default; at the end the
// program prints each layer benchmark's CPU time over its raw counterpart.

#include "BenchRatios.h"
#include "Database.h"
#include "TestPaths.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Puts one generated set of rows through two matching families of functions, raw* and layer*,
// which open, fill and page a database and must stay equal step for step for their ratio to mean
// anything. The insert and workload benchmarks take a new file for each iteration from a shared
// folder; the page and lookup benchmarks open one common file, filled on first use, and warm their
// own connection before the timed loop. Table definition, insert list, binds and index readers all
// depend on one column order. A failing database call in the helpers aborts the process, while a
// wrong row count marks the benchmark as failed.
constexpr int kRows = 10000;
// 10000 is a multiple of 20, so the pagers read 500 full pages and then a 501st that comes back
// empty and ends the loop.
constexpr int kPageSize = 20;

// messageNo is left to SQLite, which hands out 1 to 10000 in a new file; the lookups count on that
// range. The order of the columns is also the numbering that rawRead and layerReadByIndex use with
// SELECT *, so a column moved here has to move there too.
constexpr std::string_view kCreateTable =
    "CREATE TABLE IF NOT EXISTS msg (messageNo INTEGER PRIMARY KEY AUTOINCREMENT, fromUserId VARCHAR, "
    "toUserId VARCHAR, content VARCHAR, timeSend DATETIME, timeReceive DATETIME, type INTEGER, "
    "messageId VARCHAR, fileData VARCHAR, fileName VARCHAR, fileSize INTEGER, location_x DOUBLE, "
    "location_y DOUBLE, timeLen INTEGER, isRead INTEGER, isSend INTEGER, objectId VARCHAR, isReceive INTEGER, "
    "isUpload INTEGER, fromUserName VARCHAR, toUserName VARCHAR, isReadDel INTEGER, fromId VARCHAR, "
    "toId VARCHAR, readPersons INTEGER, readTime DATETIME, deleteTime DATETIME, chatMsgHeight DOUBLE, "
    "isShowTime INTEGER)";
constexpr std::string_view kCreateIndex = "CREATE INDEX IF NOT EXISTS msg_timeSend ON msg (timeSend)";
// Names 28 columns, leaving out messageNo. Parameters count from 1 and result columns from 0, with
// messageNo at 0, so a field has the same number both ways: readTime is parameter 25 here and
// column 25 when read back.
constexpr std::string_view kInsert =
    "INSERT INTO msg (fromUserId, toUserId, content, timeSend, timeReceive, type, messageId, fileData, "
    "fileName, fileSize, location_x, location_y, timeLen, isRead, isSend, objectId, isReceive, isUpload, "
    "fromUserName, toUserName, isReadDel, fromId, toId, readPersons, readTime, deleteTime, chatMsgHeight, "
    "isShowTime) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
// The send times of the sample rows all differ, so the order has no ties and successive
// LIMIT/OFFSET windows neither repeat nor miss a row.
constexpr std::string_view kPage = "SELECT * FROM msg ORDER BY timeSend LIMIT ? OFFSET ?";
// Large enough to hold the whole table on both sides, so that reads do not
// go to the file system and the comparison is of CPU work.
constexpr std::string_view kCacheSize = "PRAGMA cache_size=-32768";
constexpr std::string_view kLookup = "SELECT * FROM msg WHERE messageNo=?";

// One row in memory, its fields in column order. readTime is optional because it is the one field
// the sample rows leave unset, and unset must stay distinct from time 0.
struct Message {
    std::int64_t messageNo = 0;
    std::string fromUserId, toUserId, content;
    double timeSend = 0, timeReceive = 0;
    int type = 0;
    std::string messageId, fileData, fileName;
    std::int64_t fileSize = 0;
    double location_x = 0, location_y = 0;
    int timeLen = 0;
    bool isRead = false, isSend = false;
    std::string objectId;
    bool isReceive = false, isUpload = false;
    std::string fromUserName, toUserName;
    bool isReadDel = false;
    std::string fromId, toId;
    int readPersons = 0;
    std::optional<double> readTime;
    double deleteTime = 0, chatMsgHeight = 0;
    bool isShowTime = false;
};

// Built on the first call and kept until the process exits, so both sides insert identical rows
// and pointers into the strings stay valid while a statement uses them. The values depend on the
// row number alone, so runs repeat the same data.
const std::vector<Message>& sampleMessages() {
    static const std::vector<Message> messages = [] {
        std::vector<Message> out;
        out.reserve(kRows);
        const char* texts[] = {"好的，明天见", "Meeting moved to 3pm, see the updated invite 👍",
                               "[image]", "哈哈哈😂😂 这个太好笑了", "ok"};
        // 7919 shares no factor with 10000, so (i * 7919) % kRows takes each value from 0 to 9999
        // once: rows 0, 1 and 2 get offsets 0, 7919 and 5838. The largest product, 9999 * 7919 =
        // 79182081, still fits in an int.
        for (int i = 0; i < kRows; ++i) {
            Message m;
            m.fromUserId = std::to_string(10000 + i % 7);
            m.toUserId = std::to_string(20000 + i % 3);
            m.content = std::string(texts[i % 5]) + " #" + std::to_string(i);
            // Not in insertion order, so the index does the ordering.
            m.timeSend = 1700000000.0 + static_cast<double>((i * 7919) % kRows) + 0.25;
            m.timeReceive = m.timeSend + 0.5;
            m.type = 1 + i % 10;
            m.messageId = "8f2c1a4e-" + std::to_string(1000000 + i);
            // Every fourth row carries a file: row 8 has IMG_8.jpg with size 100008, while rows 9
            // to 11 keep empty strings and size 0.
            if (i % 4 == 0) {
                m.fileData = "http://files.local/u/" + std::to_string(i) + ".jpg";
                m.fileName = "IMG_" + std::to_string(i) + ".jpg";
                m.fileSize = 100000 + i;
            }
            m.location_x = 22.5 + i * 1e-6;
            m.location_y = 114.05 + i * 1e-6;
            m.timeLen = i % 60;
            m.isRead = i % 2 == 0;
            m.isSend = i % 3 != 0;
            // Row 18 is a multiple of 9 and gets room-7 (18 % 11); row 19 gets an empty string.
            m.objectId = (i % 9 == 0) ? "room-" + std::to_string(i % 11) : std::string();
            m.isReceive = true;
            m.isUpload = i % 4 == 0;
            m.fromUserName = "用户" + std::to_string(i % 7);
            m.toUserName = "Friend " + std::to_string(i % 3);
            m.isReadDel = i % 50 == 0;
            m.fromId = m.fromUserId + "@im.local";
            m.toId = m.toUserId + "@im.local";
            m.readPersons = i % 5;
            // Odd rows have no read time, so half of the table exercises the NULL case in writing
            // and reading. Row 2, sent at 1700005838.25, is read at 1700005868.25.
            if (m.isRead) m.readTime = m.timeSend + 30;
            m.deleteTime = 0;
            m.chatMsgHeight = 44.0 + (i % 20);
            m.isShowTime = i % 10 == 0;
            out.push_back(std::move(m));
        }
        return out;
    }();
    return messages;
}

// The files of the run ($TMPDIR when set, else /dev/shm when there is one:
// the layer's CPU cost is what is compared, and disk writes would only add
// noise to both sides).
class BenchFolder {
public:
    // Only makes up a name: db1.sqlite, then db2.sqlite and so on. The file appears when a
    // connection opens it.
    std::string freshFile() { return folder_.pathOf("db" + std::to_string(++counter_) + ".sqlite"); }
    // Takes SQLite's side files along with the database, since WAL mode keeps -wal and -shm next
    // to it. Some of the four may be absent, which is no error for filesystem::remove; real errors
    // land in ec and are ignored. Close the connection first.
    void remove(const std::string& file) {
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(file + suffix, ec);
    }

private:
    zpchat::testing::ScratchFolder folder_{"zpchat-bench", zpchat::testing::TemporaryRoot::MemoryUnlessTmpdir};
    int counter_ = 0;
};

// Made on first use and shared, so its counter runs on across the benchmarks and no two of them
// get the same file name.
BenchFolder& folder() {
    static BenchFolder f;
    return f;
}

// ---------------------------------------------------------------- raw sqlite3

void check(int rc, sqlite3* db, const char* what) {
    // Both SQLITE_ROW and SQLITE_DONE are success codes of sqlite3_step, so one helper serves
    // exec, prepare and step. It does not tell the two apart: a caller that needs a row has to
    // compare the code itself, as LookupRaw does.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::abort();
    }
}

// Opens the file without SQLite's per-connection mutex, so the handle must not be used by two
// threads at once. The caller owns it and ends it with sqlite3_close.
sqlite3* rawOpen(const std::string& path) {
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                          nullptr),
          db, "open");
    sqlite3_busy_timeout(db, 5000);
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), db, "wal");
    check(sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr), db, "synchronous");
    // A negative cache size counts in KiB, so -32768 is 32 MiB. The setting belongs to the
    // connection and not to the file, so each open repeats it. The copy into a string provides the
    // terminating zero that sqlite3_exec needs and a string_view does not promise.
    check(sqlite3_exec(db, std::string(kCacheSize).c_str(), nullptr, nullptr, nullptr), db, "cache_size");
    return db;
}

// The persistent flag tells SQLite that the statement will be kept and reused many times. The
// caller must finalize it before sqlite3_close, which otherwise returns SQLITE_BUSY and leaves the
// connection open.
sqlite3_stmt* rawPrepare(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr),
          db, "prepare");
    return st;
}

// SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, so s must outlive the
// step; the strings in sampleMessages() do. An empty string still has a non-null data() and is
// therefore bound as empty text, not as NULL.
void rawText(sqlite3_stmt* st, int i, const std::string& s) {
    sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
}

// The insert is prepared after the table is created, because preparing looks the table up. With
// the index already in place, each insert also adds an index entry, so that upkeep is part of the
// measured cost.
void rawInsertAll(sqlite3* db) {
    check(sqlite3_exec(db, std::string(kCreateTable).c_str(), nullptr, nullptr, nullptr), db, "create");
    check(sqlite3_exec(db, std::string(kCreateIndex).c_str(), nullptr, nullptr, nullptr), db, "index");
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* st = rawPrepare(db, kInsert);
    for (const Message& m : sampleMessages()) {
        // Goes up with each bind, so the lines below must keep the column order of kInsert; one
        // moved or dropped shifts the values after it.
        int i = 1;
        rawText(st, i++, m.fromUserId);
        rawText(st, i++, m.toUserId);
        rawText(st, i++, m.content);
        sqlite3_bind_double(st, i++, m.timeSend);
        sqlite3_bind_double(st, i++, m.timeReceive);
        sqlite3_bind_int64(st, i++, m.type);
        rawText(st, i++, m.messageId);
        rawText(st, i++, m.fileData);
        rawText(st, i++, m.fileName);
        sqlite3_bind_int64(st, i++, m.fileSize);
        sqlite3_bind_double(st, i++, m.location_x);
        sqlite3_bind_double(st, i++, m.location_y);
        sqlite3_bind_int64(st, i++, m.timeLen);
        sqlite3_bind_int64(st, i++, m.isRead);
        sqlite3_bind_int64(st, i++, m.isSend);
        rawText(st, i++, m.objectId);
        sqlite3_bind_int64(st, i++, m.isReceive);
        sqlite3_bind_int64(st, i++, m.isUpload);
        rawText(st, i++, m.fromUserName);
        rawText(st, i++, m.toUserName);
        sqlite3_bind_int64(st, i++, m.isReadDel);
        rawText(st, i++, m.fromId);
        rawText(st, i++, m.toId);
        sqlite3_bind_int64(st, i++, m.readPersons);
        // Bindings survive sqlite3_reset, so NULL is bound explicitly; otherwise the previous
        // row's read time would be written again.
        if (m.readTime)
            sqlite3_bind_double(st, i++, *m.readTime);
        else
            sqlite3_bind_null(st, i++);
        sqlite3_bind_double(st, i++, m.deleteTime);
        sqlite3_bind_double(st, i++, m.chatMsgHeight);
        sqlite3_bind_int64(st, i++, m.isShowTime);
        check(sqlite3_step(st), db, "insert");
        // A stepped statement takes no new bindings until it is reset.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
}

// The text is fetched before the byte count, because fetching may convert the value to UTF-8 and
// the count then refers to the converted form. NULL becomes an empty string. The result is a copy,
// since SQLite's pointer ends with the next step, reset or finalize.
std::string rawString(sqlite3_stmt* st, int i) {
    const unsigned char* text = sqlite3_column_text(st, i);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(st, i)))
                : std::string();
}

// Must run while the statement stands on a row. Each field is overwritten, so a caller can reuse
// one Message for row after row.
void rawRead(sqlite3_stmt* st, Message& m) {
    m.messageNo = sqlite3_column_int64(st, 0);
    m.fromUserId = rawString(st, 1);
    m.toUserId = rawString(st, 2);
    m.content = rawString(st, 3);
    m.timeSend = sqlite3_column_double(st, 4);
    m.timeReceive = sqlite3_column_double(st, 5);
    m.type = sqlite3_column_int(st, 6);
    m.messageId = rawString(st, 7);
    m.fileData = rawString(st, 8);
    m.fileName = rawString(st, 9);
    m.fileSize = sqlite3_column_int64(st, 10);
    m.location_x = sqlite3_column_double(st, 11);
    m.location_y = sqlite3_column_double(st, 12);
    m.timeLen = sqlite3_column_int(st, 13);
    m.isRead = sqlite3_column_int(st, 14) != 0;
    m.isSend = sqlite3_column_int(st, 15) != 0;
    m.objectId = rawString(st, 16);
    m.isReceive = sqlite3_column_int(st, 17) != 0;
    m.isUpload = sqlite3_column_int(st, 18) != 0;
    m.fromUserName = rawString(st, 19);
    m.toUserName = rawString(st, 20);
    m.isReadDel = sqlite3_column_int(st, 21) != 0;
    m.fromId = rawString(st, 22);
    m.toId = rawString(st, 23);
    m.readPersons = sqlite3_column_int(st, 24);
    // sqlite3_column_double gives 0.0 for NULL, so the type is asked first. The reset() clears a
    // value left from an earlier row when the Message is reused.
    if (sqlite3_column_type(st, 25) == SQLITE_NULL)
        m.readTime.reset();
    else
        m.readTime = sqlite3_column_double(st, 25);
    m.deleteTime = sqlite3_column_double(st, 26);
    m.chatMsgHeight = sqlite3_column_double(st, 27);
    m.isShowTime = sqlite3_column_int(st, 28) != 0;
}

// Pages through the table; returns the number of rows read.
int rawPageAll(sqlite3* db, std::vector<Message>& page) {
    // One statement serves the whole pass; only the offset changes. SQLite steps over the skipped
    // rows, so later pages cost more: the one at offset 9980 passes 9980 rows to deliver 20.
    sqlite3_stmt* st = rawPrepare(db, kPage);
    int total = 0;
    for (int offset = 0;; offset += kPageSize) {
        sqlite3_bind_int(st, 1, kPageSize);
        sqlite3_bind_int(st, 2, offset);
        // Clearing keeps the vector's capacity, so later pages reuse its memory.
        page.clear();
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) rawRead(st, page.emplace_back());
        // The loop above ends on an error as well as on SQLITE_DONE, so the code is checked before
        // the statement is reset.
        check(rc, db, "page");
        sqlite3_reset(st);
        total += static_cast<int>(page.size());
        benchmark::DoNotOptimize(page.data());
        if (static_cast<int>(page.size()) < kPageSize) break;
    }
    sqlite3_finalize(st);
    return total;
}

// ----------------------------------------------------------------- the layer

using platform::Database;
using platform::ResultSet;

// Counterpart of rawOpen. The cache size has to be set here too, or the two sides would read with
// different amounts of memory.
std::shared_ptr<Database> layerOpen(const std::string& path) {
    auto opened = Database::open(path);
    if (!opened) {
        std::fprintf(stderr, "open: %s\n", opened.error.c_str());
        std::abort();
    }
    if (!opened.database->executeStatements(kCacheSize)) std::abort();
    return opened.database;
}

// Passes the 28 values in the order of kInsert, like the binds in rawInsertAll; readTime goes in
// as an optional, without a branch. The SQL text is handed over again for each row, so finding the
// statement is paid for 10000 times.
void layerInsertAll(Database& db) {
    if (!db.executeUpdate(kCreateTable) || !db.executeUpdate(kCreateIndex)) std::abort();
    // Begun after the schema statements, like BEGIN on the raw side, so that the inserts share a
    // single commit.
    auto tx = db.beginTransaction();
    for (const Message& m : sampleMessages()) {
        if (!db.executeUpdate(kInsert, m.fromUserId, m.toUserId, m.content, m.timeSend, m.timeReceive, m.type,
                              m.messageId, m.fileData, m.fileName, m.fileSize, m.location_x, m.location_y, m.timeLen,
                              m.isRead, m.isSend, m.objectId, m.isReceive, m.isUpload, m.fromUserName, m.toUserName,
                              m.isReadDel, m.fromId, m.toId, m.readPersons, m.readTime, m.deleteTime,
                              m.chatMsgHeight, m.isShowTime))
            std::abort();
    }
    if (!tx.commit()) std::abort();
}

// How the store reads a record: every column by name.
void layerReadByName(const ResultSet& rs, Message& m) {
    // The lines may stand in any order, but the names must match kCreateTable. A row takes at
    // least 29 lookups by name, so one pass over the table makes 290000 or more.
    m.messageNo = rs.int64ForColumn("messageNo");
    m.fromUserId = rs.stringForColumn("fromUserId");
    m.toUserId = rs.stringForColumn("toUserId");
    m.content = rs.stringForColumn("content");
    m.timeSend = rs.doubleForColumn("timeSend");
    m.timeReceive = rs.doubleForColumn("timeReceive");
    m.type = rs.intForColumn("type");
    m.messageId = rs.stringForColumn("messageId");
    m.fileData = rs.stringForColumn("fileData");
    m.fileName = rs.stringForColumn("fileName");
    m.fileSize = rs.int64ForColumn("fileSize");
    m.location_x = rs.doubleForColumn("location_x");
    m.location_y = rs.doubleForColumn("location_y");
    m.timeLen = rs.intForColumn("timeLen");
    m.isRead = rs.boolForColumn("isRead");
    m.isSend = rs.boolForColumn("isSend");
    m.objectId = rs.stringForColumn("objectId");
    m.isReceive = rs.boolForColumn("isReceive");
    m.isUpload = rs.boolForColumn("isUpload");
    m.fromUserName = rs.stringForColumn("fromUserName");
    m.toUserName = rs.stringForColumn("toUserName");
    m.isReadDel = rs.boolForColumn("isReadDel");
    m.fromId = rs.stringForColumn("fromId");
    m.toId = rs.stringForColumn("toId");
    m.readPersons = rs.intForColumn("readPersons");
    if (rs.columnIsNull("readTime"))
        m.readTime.reset();
    else
        m.readTime = rs.doubleForColumn("readTime");
    m.deleteTime = rs.doubleForColumn("deleteTime");
    m.chatMsgHeight = rs.doubleForColumn("chatMsgHeight");
    m.isShowTime = rs.boolForColumn("isShowTime");
}

// Uses the column numbers of rawRead, so its distance from layerReadByName shows what the lookup
// by name costs.
void layerReadByIndex(const ResultSet& rs, Message& m) {
    m.messageNo = rs.int64ForColumn(0);
    m.fromUserId = rs.stringForColumn(1);
    m.toUserId = rs.stringForColumn(2);
    m.content = rs.stringForColumn(3);
    m.timeSend = rs.doubleForColumn(4);
    m.timeReceive = rs.doubleForColumn(5);
    m.type = rs.intForColumn(6);
    m.messageId = rs.stringForColumn(7);
    m.fileData = rs.stringForColumn(8);
    m.fileName = rs.stringForColumn(9);
    m.fileSize = rs.int64ForColumn(10);
    m.location_x = rs.doubleForColumn(11);
    m.location_y = rs.doubleForColumn(12);
    m.timeLen = rs.intForColumn(13);
    m.isRead = rs.boolForColumn(14);
    m.isSend = rs.boolForColumn(15);
    m.objectId = rs.stringForColumn(16);
    m.isReceive = rs.boolForColumn(17);
    m.isUpload = rs.boolForColumn(18);
    m.fromUserName = rs.stringForColumn(19);
    m.toUserName = rs.stringForColumn(20);
    m.isReadDel = rs.boolForColumn(21);
    m.fromId = rs.stringForColumn(22);
    m.toId = rs.stringForColumn(23);
    m.readPersons = rs.intForColumn(24);
    if (rs.columnIsNull(25))
        m.readTime.reset();
    else
        m.readTime = rs.doubleForColumn(25);
    m.deleteTime = rs.doubleForColumn(26);
    m.chatMsgHeight = rs.doubleForColumn(27);
    m.isShowTime = rs.boolForColumn(28);
}

template <bool ByName>
int layerPageAll(Database& db, std::vector<Message>& page) {
    // Same loop and stop rule as rawPageAll, but with an executeQuery for each page, 501 in a
    // pass. ByName is settled at compile time, so choosing the reader adds no test per row.
    int total = 0;
    for (int offset = 0;; offset += kPageSize) {
        page.clear();
        auto rs = db.executeQuery(kPage, kPageSize, offset);
        while (rs->next()) {
            if constexpr (ByName)
                layerReadByName(rs, page.emplace_back());
            else
                layerReadByIndex(rs, page.emplace_back());
        }
        // The loop ends the same way at the last row and on a failure; ok() tells them apart.
        if (!rs.ok()) std::abort();
        total += static_cast<int>(page.size());
        benchmark::DoNotOptimize(page.data());
        if (static_cast<int>(page.size()) < kPageSize) break;
    }
    return total;
}

// -------------------------------------------------------------- benchmarks

// A file filled once, shared by the read benchmarks.
const std::string& filledFile() {
    // The raw functions fill the file for both sides, so the readers work on the same stored data.
    // The first caller pays for the filling, which is why the read benchmarks call this ahead of
    // their timed loop.
    static const std::string path = [] {
        std::string p = folder().freshFile();
        sqlite3* db = rawOpen(p);
        rawInsertAll(db);
        sqlite3_close(db);
        return p;
    }();
    return path;
}

void expectRows(benchmark::State& state, int rows) {
    // Keeps a pager that stopped early from passing as a fast one.
    if (rows != kRows) state.SkipWithError("wrong row count");
}

// Times a file's whole life from open to close and leaves only the deletion off the clock. The
// close counts because in WAL mode the last connection to close copies the log back into the
// database file.
void WorkloadRaw(benchmark::State& state) {
    std::vector<Message> page;
    for (auto _ : state) {
        std::string path = folder().freshFile();
        sqlite3* db = rawOpen(path);
        rawInsertAll(db);
        expectRows(state, rawPageAll(db, page));
        sqlite3_close(db);
        state.PauseTiming();
        folder().remove(path);
        state.ResumeTiming();
    }
}

void WorkloadLayer(benchmark::State& state) {
    std::vector<Message> page;
    for (auto _ : state) {
        std::string path = folder().freshFile();
        auto db = layerOpen(path);
        layerInsertAll(*db);
        expectRows(state, layerPageAll<true>(*db, page));
        // Closed by hand: the shared pointer would let go only at the end of the loop body, after
        // the file is removed and with the timer running again.
        db->close();
        state.PauseTiming();
        folder().remove(path);
        state.ResumeTiming();
    }
}

void InsertRaw(benchmark::State& state) {
    for (auto _ : state) {
        std::string path = folder().freshFile();
        sqlite3* db = rawOpen(path);
        rawInsertAll(db);
        sqlite3_close(db);
        state.PauseTiming();
        folder().remove(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void InsertLayer(benchmark::State& state) {
    for (auto _ : state) {
        std::string path = folder().freshFile();
        auto db = layerOpen(path);
        layerInsertAll(*db);
        db->close();
        state.PauseTiming();
        folder().remove(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void PageRaw(benchmark::State& state) {
    // The page cache belongs to the connection, so the untimed pass below has to use this same
    // handle.
    sqlite3* db = rawOpen(filledFile());
    std::vector<Message> page;
    rawPageAll(db, page); // fills the page cache
    for (auto _ : state) expectRows(state, rawPageAll(db, page));
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRows);
}

template <bool ByName>
void PageLayer(benchmark::State& state) {
    auto db = layerOpen(filledFile());
    std::vector<Message> page;
    layerPageAll<ByName>(*db, page); // fills the page cache
    for (auto _ : state) expectRows(state, layerPageAll<ByName>(*db, page));
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Prepares once, then times bind, step, read and reset. The keys run 1, 7920, 5839 and so on, and
// each of the 10000 comes up once before the sequence repeats.
void LookupRaw(benchmark::State& state) {
    sqlite3* db = rawOpen(filledFile());
    sqlite3_stmt* st = rawPrepare(db, kLookup);
    std::vector<Message> page;
    rawPageAll(db, page); // fills the page cache
    Message m;
    std::size_t i = 0;
    for (auto _ : state) {
        sqlite3_bind_int64(st, 1, static_cast<std::int64_t>(1 + (i++ * 7919) % kRows));
        if (sqlite3_step(st) != SQLITE_ROW) state.SkipWithError("missing row");
        rawRead(st, m);
        // Comes after rawRead, because a reset ends access to the row's columns.
        sqlite3_reset(st);
        benchmark::DoNotOptimize(m);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// Follows the key sequence of LookupRaw, but makes a new query and reads by name in each
// iteration, so the difference is the layer's full cost for one row.
void LookupLayer(benchmark::State& state) {
    auto db = layerOpen(filledFile());
    std::vector<Message> page;
    layerPageAll<true>(*db, page); // fills the page cache
    Message m;
    std::size_t i = 0;
    for (auto _ : state) {
        auto rs = db->executeQuery(kLookup, static_cast<std::int64_t>(1 + (i++ * 7919) % kRows));
        if (!rs->next()) state.SkipWithError("missing row");
        layerReadByName(rs, m);
        benchmark::DoNotOptimize(m);
    }
}


} // namespace

int main(int argc, char** argv) {
    // The part before the slash pairs a layer benchmark with its raw one, and "raw" is also handed
    // to the reporter below, so a renaming has to cover both places.
    const std::pair<const char*, void (*)(benchmark::State&)> benchmarks[] = {
        {"Workload/raw", WorkloadRaw},
        {"Workload/layer", WorkloadLayer},
        {"Insert/raw", InsertRaw},
        {"Insert/layer", InsertLayer},
        {"Page/raw", PageRaw},
        {"Page/layer_by_name", PageLayer<true>},
        {"Page/layer_by_index", PageLayer<false>},
        {"Lookup/raw", LookupRaw},
        {"Lookup/layer", LookupLayer},
    };
    for (const auto& [name, function] : benchmarks) {
        auto* b = benchmark::RegisterBenchmark(name, function)->ComputeStatistics("min", bench::minimum);
        // A lookup handles one row and stays in the library's default nanoseconds; the others
        // handle 10000 rows per iteration.
        if (std::string_view(name).starts_with("Lookup")) continue;
        b->Unit(benchmark::kMillisecond);
    }

    bench::RatioReporter reporter("layer / raw sqlite3", "raw");
    return bench::runRepeated(argc, argv, reporter);
}

// The friend-circle reminder store on tables of 1,000, 10,000 and 100,000
// rows, half likes and half comments, filled from a stream in which about
// one reminder in ten repeats an earlier one (and is turned away):
//
// - Insert: one more reminder, of the same mix (one in ten a repeat), with
//   its duplicate check: through the store (ZPBlogRemind::insertObj, the
//   table and its indexes ensured), the same two statements on the same
//   table with its indexes ("indexed"), and on a copy of the rows in a
//   table without them ("bare": the form the store had before it indexed
//   its checks). A stored reminder is deleted again outside the timed
//   region, so every table keeps its size.
// - Count: the unread count a notification asks for, as the store's count
//   query (countUnread) and by reading every unread row (doFetchUnread,
//   the form callers had before).
//
// Before timing, the program checks that the store and the bare form keep
// and turn away the same reminders and that both counts agree. The files
// live in a temporary app home ($TMPDIR, else /dev/shm when there is one:
// CPU cost is compared, not the disk). Each benchmark runs 10 interleaved
// repetitions by default; at the end the program prints each form over
// the bare one (insert) and the count query over reading the rows.

#include "BenchRatios.h"
#include "Database.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "TestPaths.h"
#include "UserDefaults.h"
#include "ZPBlogRemind.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr const char* kBareTable = "remind_blog_bare";
constexpr std::int64_t kSizes[] = {1000, 10000, 100000};

class RemindBenchHome {
public:
    RemindBenchHome() { ::setenv("ZPCHAT_HOME", folder_.path().c_str(), 1); }

private:
    zpchat::testing::ScratchFolder folder_{"zpchat-reminds", zpchat::testing::TemporaryRoot::MemoryUnlessTmpdir};
};

std::string userOf(std::int64_t rows) { return "4" + std::to_string(rows); }

// The i-th reminder of the stream: every tenth repeats an earlier one (in
// turn a like of the same post by the same liker and a comment message
// received again), the others are new.
bool isRepeat(std::int64_t i) { return i % 10 == 9; }
ZPBlogRemind reminderAt(std::int64_t i) {
    const std::int64_t original = i % 20 == 9 ? i - 5 : i % 20 == 19 ? i - 4 : i;
    ZPBlogRemind r;
    const bool like = original % 2 == 0;
    r.type = like ? QV_ZPMessageObject::kTypeBlogLike : QV_ZPMessageObject::kTypeBlogComment;
    r.objectId = "post-" + std::to_string(original / 4);
    r.fromUserId = "2" + std::to_string(original % 997);
    r.fromUserName = "Friend " + std::to_string(original % 997);
    // A repeated like comes in a message of its own; a repeated comment is
    // the same message again.
    r.messageId = "m-" + std::to_string(like ? i : original);
    r.msgType = 2;
    r.url = "http://img.example/p" + std::to_string(original / 4) + ".jpg";
    r.toUserId = "10050";
    r.content = like ? "" : "Nice, really nice #" + std::to_string(original);
    r.timeSend = 1700000000.0 + static_cast<double>(original);
    return r;
}

// insertObj's check and insert, on `table` of the signed-in database.
bool bareInsert(platform::Database& db, const std::string& table, const ZPBlogRemind& r) {
    const std::string t = platform::Database::quoteIdentifier(table);
    const std::int32_t kind = r.type.value_or(0);
    auto same = kind == QV_ZPMessageObject::kTypeBlogLike
                    ? db.executeQuery("select * from " + t + " where objectId = ? and fromUserId = ? and type = ?",
                                      r.objectId, r.fromUserId, kind)
                    : db.executeQuery("select * from " + t + " where messageId = ? and type = ?", r.messageId, kind);
    const bool found = same.next();
    same.close();
    if (found) return false;
    return db.executeUpdate(
        "INSERT INTO " + t +
            " ('objectId','fromUserId','fromUserName','messageId','url','toUserId','toUserName','content','type',"
            "'msgType','timeSend','isRead') VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
        r.objectId, r.fromUserId, r.fromUserName, r.messageId, r.url, r.toUserId, r.toUserName, r.content, r.type,
        r.msgType, r.timeSend, r.isRead);
}

void signIn(const std::string& user) { QV_ZPUserObject::sharedUserInstance()->userId = user; }

// The signed-in database of that size: the store's table filled through
// insertObj (every third row read), and the same rows in the bare table.
std::shared_ptr<platform::Database> remindDatabase(std::int64_t rows) {
    static RemindBenchHome home;
    static std::map<std::int64_t, std::shared_ptr<platform::Database>> made;
    const std::string user = userOf(rows);
    signIn(user);
    auto& db = made[rows];
    if (db) return ZPXMPP::sharedInstance().openUserDb(user);
    platform::UserDefaults::standard().set("myUserId", user);
    ZPServer::sharedServer();
    db = ZPXMPP::sharedInstance().openUserDb(user);
    if (!db || !db->executeStatements("PRAGMA cache_size=-65536")) std::abort();
    auto& store = ZPBlogRemind::sharedInstance();
    // The stream that leaves `rows` rows: nine in ten are stored.
    const std::int64_t stream = rows + rows / 9 + 1;
    std::int64_t stored = 0;
    {
        auto tx = db->beginTransaction();
        for (std::int64_t i = 0; i < stream && stored < rows; ++i) stored += reminderAt(i).insertObj() ? 1 : 0;
        if (!tx.commit()) std::abort();
    }
    if (stored != rows) std::abort();
    if (!db->executeUpdate("update 'remind_blog' set isRead = 1 where rowid % 3 = 0") ||
        !db->executeUpdate("CREATE TABLE " + platform::Database::quoteIdentifier(kBareTable) +
                           " AS SELECT * FROM 'remind_blog'"))
        std::abort();
    // The same reminders kept and turned away by both forms, the same
    // counts by both ways.
    for (std::int64_t i = stream; i < stream + 40; ++i) {
        const bool byStore = reminderAt(i).insertObj();
        const bool bare = bareInsert(*db, kBareTable, reminderAt(i));
        if (byStore != bare || byStore == isRepeat(i)) {
            std::fprintf(stderr, "reminder %lld: the store %d, the bare form %d\n", static_cast<long long>(i),
                         byStore, bare);
            std::abort();
        }
    }
    if (!db->executeUpdate("delete from 'remind_blog' where rowid > ?", rows) ||
        !db->executeUpdate("delete from " + platform::Database::quoteIdentifier(kBareTable) + " where rowid > ?", rows))
        std::abort();
    const auto count = store.countUnread();
    if (count != static_cast<std::int64_t>(store.doFetchUnread().size()) || count != rows - rows / 3) {
        std::fprintf(stderr, "unread: %lld counted, %zu read\n", static_cast<long long>(count),
                     store.doFetchUnread().size());
        std::abort();
    }
    return db;
}

enum class InsertForm { Store, Indexed, Bare };

void Insert(benchmark::State& state, std::int64_t rows, InsertForm form) {
    auto db = remindDatabase(rows);
    const std::string table = form == InsertForm::Bare ? kBareTable : ZPBlogRemind::kTableName;
    const std::string quoted = platform::Database::quoteIdentifier(table);
    // Reminders after the stream's end: the same mix of new and repeats.
    std::int64_t i = rows * 2;
    std::int64_t turnedAway = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A repeat is one of the stream's first, a like or a comment.
        ZPBlogRemind r = isRepeat(i) ? reminderAt(i % 20 == 9 ? 9 : 19) : reminderAt(i);
        ++i;
        state.ResumeTiming();
        const bool stored = form == InsertForm::Store ? r.insertObj() : bareInsert(*db, table, r);
        state.PauseTiming();
        if (stored) {
            if (!db->executeUpdate("DELETE FROM " + quoted + " WHERE rowid = ?", db->lastInsertRowId()))
                state.SkipWithError("delete");
        } else {
            ++turnedAway;
        }
        state.ResumeTiming();
    }
    state.counters["repeats"] = benchmark::Counter(static_cast<double>(turnedAway), benchmark::Counter::kAvgIterations);
}

void Count(benchmark::State& state, std::int64_t rows, bool query) {
    remindDatabase(rows);
    auto& store = ZPBlogRemind::sharedInstance();
    const std::int64_t expected = rows - rows / 3;
    for (auto _ : state) {
        const std::int64_t count =
            query ? store.countUnread() : static_cast<std::int64_t>(store.doFetchUnread().size());
        if (count != expected) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(count);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<bench::Ratio> ratios;
    for (const std::int64_t rows : kSizes) {
        const std::string n = std::to_string(rows);
        const auto add = [&](const std::string& name, auto run) {
            benchmark::RegisterBenchmark((name + "/" + n).c_str(), run)
                ->ComputeStatistics("min", bench::minimum)
                ->Unit(benchmark::kMicrosecond);
        };
        add("Insert/store", [rows](benchmark::State& s) { Insert(s, rows, InsertForm::Store); });
        add("Insert/indexed", [rows](benchmark::State& s) { Insert(s, rows, InsertForm::Indexed); });
        add("Insert/bare", [rows](benchmark::State& s) { Insert(s, rows, InsertForm::Bare); });
        add("Count/query", [rows](benchmark::State& s) { Count(s, rows, true); });
        add("Count/fetch", [rows](benchmark::State& s) { Count(s, rows, false); });
        ratios.push_back({"insert, store / bare, " + n + " rows", "Insert/store/" + n, "Insert/bare/" + n});
        ratios.push_back({"insert, indexed / bare, " + n + " rows", "Insert/indexed/" + n, "Insert/bare/" + n});
        ratios.push_back({"unread count, query / rows, " + n, "Count/query/" + n, "Count/fetch/" + n});
    }
    bench::RatioReporter reporter("reminder store", "", ratios);
    return bench::runRepeated(argc, argv, reporter);
}

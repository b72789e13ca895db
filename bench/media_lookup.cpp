// The my-videos import's check (QV_ZPMediaObject::haveTheMediaWithPhotoPath:
// is this photo-library address known, deleted or not?) on tables of 100,
// 1,000 and 10,000 rows, one in four marked deleted, the addresses asked
// half known and half new: through the store (its table and photoPath
// index ensured on each call, as the import runs it), the same query on
// that table ("indexed"), and on a copy of the rows without the index
// ("bare": the form the store had before it indexed the look-up).
//
// Before timing, the program checks that all three forms agree. The files
// live in a temporary app home ($TMPDIR, else /dev/shm when there is one:
// CPU cost is compared, not the disk). At the end it prints the store and
// the indexed query over the bare one.

#include "BenchRatios.h"
#include "Database.h"
#include "QV_ZPMediaObject.h"
#include "QV_ZPUserObject.h"
#include "TestPaths.h"
#include "UserDefaults.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr const char* kMediaBareTable = "media_bare";
constexpr std::int64_t kMediaSizes[] = {100, 1000, 10000};

class MediaBenchHome {
public:
    MediaBenchHome() { ::setenv("ZPCHAT_HOME", folder_.path().c_str(), 1); }

private:
    zpchat::testing::ScratchFolder folder_{"zpchat-media", zpchat::testing::TemporaryRoot::MemoryUnlessTmpdir};
};

// The library address of the i-th video; those at or past the table's
// size are not stored.
std::string mediaAddressAt(std::int64_t i) {
    return "file:///home/user/PhotoLibrary/IMG_" + std::to_string(100000 + i) + ".mov";
}

std::shared_ptr<platform::Database> mediaDatabase(std::int64_t rows) {
    static MediaBenchHome home;
    static std::map<std::int64_t, bool> made;
    const std::string user = "5" + std::to_string(rows);
    QV_ZPUserObject::sharedUserInstance()->userId = user;
    if (made[rows]) return ZPXMPP::sharedInstance().openUserDb(user);
    made[rows] = true;
    platform::UserDefaults::standard().set("myUserId", user);
    ZPServer::sharedServer();
    auto db = ZPXMPP::sharedInstance().openUserDb(user);
    if (!db) std::abort();
    {
        auto tx = db->beginTransaction();
        for (std::int64_t i = 0; i < rows; ++i) {
            QV_ZPMediaObject media;
            media.userId = user;
            media.fileName = "/home/user/tmp/" + user + "/copy" + std::to_string(i) + ".mp4";
            media.photoPath = mediaAddressAt(i);
            media.isVideo = 1;
            media.timeLen = i % 30;
            media.isDelete = i % 4 == 0 ? 1 : 0;
            if (!media.insert()) std::abort();
        }
        if (!tx.commit()) std::abort();
    }
    if (!db->executeUpdate(std::string("CREATE TABLE ") + kMediaBareTable + " AS SELECT * FROM media")) std::abort();
    return db;
}

bool mediaQuery(platform::Database& db, const std::string& table, const std::string& address) {
    auto rs = db.executeQuery("SELECT 1 FROM " + table + " WHERE photoPath = ? LIMIT 1", address);
    return rs.next();
}

enum class MediaForm { Store, Indexed, Bare };

bool mediaLookUp(MediaForm form, platform::Database& db, const std::string& address) {
    switch (form) {
    case MediaForm::Store: return QV_ZPMediaObject::sharedInstance()->haveTheMediaWithPhotoPath(address);
    case MediaForm::Indexed: return mediaQuery(db, "media", address);
    case MediaForm::Bare: return mediaQuery(db, kMediaBareTable, address);
    }
    return false;
}

void mediaCheckForms(std::int64_t rows) {
    auto db = mediaDatabase(rows);
    for (std::int64_t i = 0; i < rows * 2; i += rows / 10 + 1) {
        const bool known = i < rows;
        for (MediaForm form : {MediaForm::Store, MediaForm::Indexed, MediaForm::Bare})
            if (mediaLookUp(form, *db, mediaAddressAt(i)) != known) {
                std::fprintf(stderr, "address %lld: a form answers wrongly\n", static_cast<long long>(i));
                std::abort();
            }
    }
}

void LookUp(benchmark::State& state, std::int64_t rows, MediaForm form) {
    auto db = mediaDatabase(rows);
    std::int64_t i = 0;
    std::int64_t known = 0;
    for (auto _ : state) {
        // Alternately an address of the table (spread over it) and a new one.
        const std::int64_t at = (i % 2 == 0) ? (i * 7919) % rows : rows + i;
        ++i;
        const bool found = mediaLookUp(form, *db, mediaAddressAt(at));
        known += found ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.counters["known"] = benchmark::Counter(static_cast<double>(known), benchmark::Counter::kAvgIterations);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<bench::Ratio> ratios;
    for (const std::int64_t rows : kMediaSizes) {
        mediaCheckForms(rows);
        const std::string n = std::to_string(rows);
        const auto add = [&](const std::string& name, auto run) {
            benchmark::RegisterBenchmark((name + "/" + n).c_str(), run)
                ->ComputeStatistics("min", bench::minimum)
                ->Unit(benchmark::kMicrosecond);
        };
        add("LookUp/store", [rows](benchmark::State& s) { LookUp(s, rows, MediaForm::Store); });
        add("LookUp/indexed", [rows](benchmark::State& s) { LookUp(s, rows, MediaForm::Indexed); });
        add("LookUp/bare", [rows](benchmark::State& s) { LookUp(s, rows, MediaForm::Bare); });
        ratios.push_back({"store / bare, " + n + " rows", "LookUp/store/" + n, "LookUp/bare/" + n});
        ratios.push_back({"indexed / bare, " + n + " rows", "LookUp/indexed/" + n, "LookUp/bare/" + n});
    }
    bench::RatioReporter reporter("photo-library address look-up", "", ratios);
    return bench::runRepeated(argc, argv, reporter);
}

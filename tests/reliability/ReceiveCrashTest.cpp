// The receive path killed while it works: a helper process signs in the user
// against a real Prosody (with the acknowledgement and redelivery modules)
// and receives numbered texts from a raw client; the test kills it with
// SIGKILL at points drawn from a fixed seed and starts it again, and the
// server sends again whatever was not acknowledged. After every kill the
// user's database opens and passes SQLite's integrity check, and every
// message whose acknowledgement the server recorded is stored exactly once;
// at the end every text is stored exactly once and acknowledged.
//
// Nothing waits by sleeping: the test waits on the helper's report pipe (a
// watch on the main loop) and on the sender's socket, each with a bound.

#include "TestRun.h"
#include "RedeliveryTest.h"

#include "CrashHelperProcess.h"

#include "AppPaths.h"
#include "Database.h"
#include "FileSystem.h"
#include "QV_ZPUserObject.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>

// Kills its helper again and again while Prosody delivers; up to about 115 s on a loaded 2-core machine.
ZPCHAT_TEST_TIME_LIMIT("ReceiveCrashTest.AfterEachKillTheStoreIsSoundAndHoldsEveryAcknowledgedTextOnce", 480);

namespace {

constexpr unsigned kKillSeed = 20260312;
constexpr int kKills = 50;
// New texts sent in each life of the helper.
constexpr int kBurst = 20;

std::string idOf(int n) { return "crash" + std::to_string(n); }

std::string numberedText(int n) { return peerText("n" + std::to_string(n), 1700000000 + n); }

} // namespace

class ReceiveCrashTest : public RedeliveryTest {
protected:
    std::string databasePath() const { return platform::AppPaths::documents() + "/10050.db"; }

    // The helper whose lives sign in and receive; their lines arrive through
    // a watch on the main loop.
    std::unique_ptr<CrashHelperProcess> startHelper(const std::vector<std::string>& more = {}) {
        std::vector<std::string> args{"receive", "--host", prosody().host(), "--port", std::to_string(prosody().port()),
                                      "--domain", prosody().domain(), "--ca", prosody().caFile(), "--api",
                                      http.url("/config")};
        args.insert(args.end(), more.begin(), more.end());
        auto helper = std::make_unique<CrashHelperProcess>(args, home() + "/receive-helper.log");
        CrashHelperProcess* raw = helper.get();
        watch_ = platform::RunLoop::main().watchFd(raw->reportFd(), platform::kFdRead, [raw, this](unsigned) {
            if (!raw->readAvailable()) watch_.reset();
        });
        return helper;
    }
    // A last life, until the server has all `sent` texts acknowledged (it
    // sends the sender a receipt for each once it has the acknowledgement);
    // then that life is killed too.
    void lastLife(CrashHelperProcess& helper, const SessionPeer& sender, int sent) {
        Receipts receipted;
        ASSERT_GT(helper.startLife(), 0) << helper.logTail();
        const bool all = runUntil([&] {
            return receipted.gather(sender) == static_cast<std::size_t>(sent) || helper.lifeEnded();
        }, 60);
        EXPECT_TRUE(all) << receipted.ids.size() << " of " << sent << " texts acknowledged\n" << helper.logTail();
        ASSERT_TRUE(helper.killLife()) << helper.logTail();
    }
    // Lines of the life from `from` on that begin with `prefix`.
    static std::size_t countOf(const CrashHelperProcess& helper, const std::string& prefix, std::size_t from = 0) {
        std::size_t n = 0;
        const auto lines = helper.lifeLines();
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0) ++n;
        return n;
    }
    static std::size_t indexOf(const CrashHelperProcess& helper, const std::string& line) {
        const auto lines = helper.lifeLines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == line) return i;
        return lines.size();
    }

    // The ids the server recorded as acknowledged by the user: whole lines
    // of the acknowledgement module's record only (it may be writing the
    // last one).
    std::set<std::string> acknowledged() {
        std::set<std::string> ids;
        std::ifstream in(prosody().dataFolder() + "/zin_ack.log");
        std::stringstream all;
        all << in.rdbuf();
        std::string text = all.str();
        text.erase(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
        std::istringstream lines(text);
        const std::string mine = prosody().jid(kMe) + " ";
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(mine, 0) != 0) continue;
            std::stringstream list(line.substr(mine.size()));
            for (std::string id; std::getline(list, id, ',');)
                if (!id.empty()) ids.insert(id);
        }
        return ids;
    }

    // Opens the database as the app does after a crash and checks it: the
    // integrity check passes, no text is stored twice, and every
    // acknowledged text is stored. The rows per text id.
    std::map<std::string, int> checkStore() {
        std::map<std::string, int> counts;
        if (!platform::FileSystem::exists(databasePath())) {
            EXPECT_TRUE(acknowledged().empty()) << "acknowledged without a database";
            return counts;
        }
        auto opened = platform::Database::open(databasePath(), platform::OpenMode::ReadWrite);
        EXPECT_TRUE(opened) << "the database does not open: " << opened.error;
        if (!opened) return counts;
        auto& db = *opened.database;
        {
            auto rs = db.executeQuery("PRAGMA integrity_check");
            EXPECT_TRUE(rs.next());
            EXPECT_EQ(rs.stringForColumn(0), "ok");
        }
        if (db.tableExists("msg_10060")) {
            auto rs = db.executeQuery("SELECT messageId, COUNT(*) FROM " + Msg::quotedMsgTableName(kPeer) +
                                      " GROUP BY messageId");
            while (rs.next()) counts[rs.stringForColumn(0)] = rs.intForColumn(1);
            EXPECT_TRUE(rs.ok()) << rs.errorMessage();
        }
        for (const auto& [id, n] : counts) EXPECT_EQ(n, 1) << id << " is stored " << n << " times";
        for (const auto& id : acknowledged())
            if (id.rfind("crash", 0) == 0) {
                EXPECT_EQ(counts.count(id), 1u) << id << " is acknowledged but not stored";
            }

        // The copy for the extensions, when there is one, is a sound database.
        const std::string copy = platform::AppPaths::sharedContainer() + "/10050.db";
        if (platform::FileSystem::exists(copy)) {
            auto copied = platform::Database::open(copy, platform::OpenMode::ReadOnly);
            EXPECT_TRUE(copied) << "the shared copy does not open: " << copied.error;
            if (copied) {
                auto rs = copied.database->executeQuery("PRAGMA integrity_check");
                EXPECT_TRUE(rs.next());
                EXPECT_EQ(rs.stringForColumn(0), "ok") << "the shared copy";
            }
        }
        return counts;
    }

private:
    platform::FdWatchToken watch_;
};

TEST_F(ReceiveCrashTest, AfterEachKillTheStoreIsSoundAndHoldsEveryAcknowledgedTextOnce) {
    SCOPED_TRACE("kill seed " + std::to_string(kKillSeed));
    std::mt19937 random(kKillSeed);
    const auto started = std::chrono::steady_clock::now();
    auto sender = connectPeer(kPeer);
    ASSERT_TRUE(sender->stream().isConnected());
    const std::string me = prosody().jid(kMe);
    auto helper = startHelper();

    int sent = 0;
    std::map<std::string, int> points;
    int storedNotAcknowledged = 0; // kills that left stored texts unacknowledged
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill + 1) + " of " + std::to_string(kKills));
        // The point: now and then as soon as the session is online (while it
        // asks for the acknowledgement and the server sends again what it
        // kept), else right after an acknowledgement batch went out, else
        // after a number of the new texts were handled, while the rest
        // stream in.
        const int kind = std::uniform_int_distribution<int>(0, 7)(random);
        const std::string point = kind == 0 ? "online" : kind <= 2 ? "acknowledging" : "handled";
        const auto handled = static_cast<std::size_t>(std::uniform_int_distribution<int>(0, kBurst)(random));
        ++points[point];

        ASSERT_GT(helper->startLife(), 0) << helper->logTail();
        const std::string stage = point == "online" ? "online" : "ready";
        ASSERT_TRUE(runUntil([&] { return countOf(*helper, stage) > 0 || helper->lifeEnded(); }, 30))
            << "the helper did not get " << stage << "\n" << helper->logTail();
        ASSERT_FALSE(helper->lifeEnded()) << helper->logTail();
        if (point != "online") {
            const std::size_t ready = indexOf(*helper, "ready");
            for (int i = 0; i < kBurst; ++i, ++sent) sender->sendChat(me, numberedText(sent), idOf(sent));
            const bool reached = runUntil([&] {
                if (point == "acknowledging") return countOf(*helper, "acknowledging ", ready) > 0 || helper->lifeEnded();
                return countOf(*helper, "handled ", ready) >= handled || helper->lifeEnded();
            }, 30);
            ASSERT_TRUE(reached) << "the helper did not reach the point (" << point << ")\n" << helper->logTail();
            ASSERT_FALSE(helper->lifeEnded()) << helper->logTail();
        }
        ASSERT_TRUE(helper->killLife()) << helper->logTail();
        const auto stored = checkStore();
        const auto acks = acknowledged();
        for (const auto& entry : stored)
            if (!acks.count(entry.first)) {
                ++storedNotAcknowledged; // killed between the commit and the acknowledgement
                break;
            }
        if (HasFailure()) {
            std::printf("helper log:\n%s", helper->logTail().c_str());
            return;
        }
    }

    ASSERT_NO_FATAL_FAILURE(lastLife(*helper, *sender, sent));

    const auto counts = checkStore();
    const auto acks = acknowledged();
    int missing = 0, unacknowledged = 0;
    for (int n = 0; n < sent; ++n) {
        if (!counts.count(idOf(n))) ++missing;
        if (!acks.count(idOf(n))) ++unacknowledged;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(unacknowledged, 0);
    EXPECT_EQ(counts.size(), static_cast<std::size_t>(sent));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%d kills (%d when online, %d after a batch, %d among the texts; %d left stored texts "
                "unacknowledged), %d texts, %.1f s\n",
                kKills, points["online"], points["acknowledging"], points["handled"], storedNotAcknowledged, sent,
                seconds);
}

// The same while each life also syncs a friend list of 1,200 from the API
// server (fetched page by page, stored in batches on the run loop, again
// and again), killed at a few points drawn from each seed: in the middle of
// the friend store, among the texts, right after an acknowledgement. After
// every kill the acknowledged texts are stored once, and the friend gone
// from the list is still there unless the whole list is stored.
class FriendSyncCrashTest : public ReceiveCrashTest, public ::testing::WithParamInterface<unsigned> {
protected:
    static void SetUpTestSuite() { answerPagesAtOnce(); }
    static void TearDownTestSuite() { answerAtTheUsualPace(); }
    static constexpr int kFriends = 1200;
    static constexpr const char* kGoneFriend = "700001";

    // The friend gone from the server's list, stored before the first life.
    void storeGoneFriend() {
        auto opened = platform::Database::open(databasePath());
        ASSERT_TRUE(opened) << opened.error;
        ASSERT_TRUE(QV_ZPUserObject().checkTableCreatedInDb(opened.database));
        ASSERT_TRUE(opened.database->executeUpdate(
            "INSERT INTO friend (userId, userNickname, status, roomFlag, companyId, isDevice, userType) "
            "VALUES (?, 'Gone friend', 2, 0, 0, 0, 0)",
            kGoneFriend));
    }
    // Friends of the list committed, and whether the gone one is still there.
    std::pair<int64_t, bool> friendsStored() {
        auto opened = platform::Database::open(databasePath(), platform::OpenMode::ReadOnly);
        if (!opened) return {-1, false};
        auto listed = opened.database->executeQuery(
            "SELECT count(*) FROM friend WHERE CAST(userId AS INTEGER) BETWEEN 300000 AND 301199");
        auto gone = opened.database->executeQuery("SELECT count(*) FROM friend WHERE userId=?", kGoneFriend);
        return {listed.next() ? listed.int64ForColumn(0) : -1, gone.next() && gone.intForColumn(0) == 1};
    }
};

// Each life starts the sync once online: a few kills a case keep it short.
ZPCHAT_TEST_TIME_LIMIT("Seeds/FriendSyncCrashTest", 120);

TEST_P(FriendSyncCrashTest, AcknowledgedTextsSurviveKillsDuringTheFriendStore) {
    constexpr int kFriendKills = 2;
    constexpr int kFriendBurst = 12;
    SCOPED_TRACE("kill seed " + std::to_string(GetParam()));
    std::mt19937 random(GetParam());
    serveFriendList(kFriends, 300000);
    storeGoneFriend();
    auto sender = connectPeer(kPeer);
    ASSERT_TRUE(sender->stream().isConnected());
    const std::string me = prosody().jid(kMe);
    auto helper = startHelper({"--friends", "1"});

    int sent = 0;
    for (int kill = 0; kill < kFriendKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill + 1));
        // After n items of the friend store committed (a batch is 200),
        // after k of the new texts were handled, or right after an
        // acknowledgement batch went out.
        const int kind = std::uniform_int_distribution<int>(0, 3)(random);
        const auto batches = std::uniform_int_distribution<int>(1, kFriends / 200 - 1)(random);
        const auto handled = static_cast<std::size_t>(std::uniform_int_distribution<int>(1, kFriendBurst)(random));
        const std::string friendsLine = "friends " + std::to_string(batches * 200);

        ASSERT_GT(helper->startLife(), 0) << helper->logTail();
        ASSERT_TRUE(runUntil([&] { return countOf(*helper, "ready") > 0 || helper->lifeEnded(); }, 30))
            << helper->logTail();
        ASSERT_FALSE(helper->lifeEnded()) << helper->logTail();
        const std::size_t ready = indexOf(*helper, "ready");
        for (int i = 0; i < kFriendBurst; ++i, ++sent) sender->sendChat(me, numberedText(sent), idOf(sent));
        const bool reached = runUntil([&] {
            if (helper->lifeEnded()) return true;
            if (kind <= 1) return indexOf(*helper, friendsLine) < helper->lifeLines().size();
            if (kind == 2) return countOf(*helper, "handled ", ready) >= handled;
            return countOf(*helper, "acknowledging ", ready) > 0;
        }, 30);
        ASSERT_TRUE(reached) << "the helper did not reach the point (" << kind << ")\n" << helper->logTail();
        ASSERT_FALSE(helper->lifeEnded()) << helper->logTail();
        ASSERT_TRUE(helper->killLife()) << helper->logTail();
        EXPECT_EQ(countOf(*helper, "left open "), 0u) << "a transaction stayed open past its callback";
        checkStore();
        const auto [listed, goneStays] = friendsStored();
        if (!goneStays) {
            EXPECT_EQ(listed, kFriends) << "a friend was removed by a list not stored whole";
        }
        if (HasFailure()) return;
    }

    ASSERT_NO_FATAL_FAILURE(lastLife(*helper, *sender, sent));
    EXPECT_EQ(countOf(*helper, "left open "), 0u) << "a transaction stayed open past its callback";
    const auto counts = checkStore();
    for (int n = 0; n < sent; ++n) EXPECT_EQ(counts.count(idOf(n)), 1u) << idOf(n);
    const auto [listed, goneStays] = friendsStored();
    if (!goneStays) {
        EXPECT_EQ(listed, kFriends) << "a friend was removed by a list not stored whole";
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, FriendSyncCrashTest, ::testing::Values(20261218u, 7u, 4242u));

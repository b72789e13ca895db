// The copy of the user's database in the shared container, made by a process
// that is killed while it copies (SIGKILL at points drawn from a fixed seed):
// afterwards the copy is a complete database equal to the last version whose
// copy was finished or to the one being copied, never a torn file, and no
// unfinished copy of a process that is gone is left lying beside it.

#include "TestRun.h"
#include "CrashHelperProcess.h"
#include "CrashVersions.h"

#include "AppHome.h"
#include "AppPaths.h"
#include "Database.h"
#include "FileSystem.h"
#include "ZPSharedDatabaseCopy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>

// Kills a copying helper at many points.
ZPCHAT_TEST_TIME_LIMIT("SharedCopyCrashTest", 180);

namespace {

constexpr unsigned kCopySeed = 20260311;
constexpr int kCopyKills = 30;
constexpr const char* kUser = "10050";

std::optional<std::int64_t> versionIn(const std::string& line, const std::string& word) {
    if (line.rfind(word + " ", 0) != 0) return std::nullopt;
    return std::stoll(line.substr(word.size() + 1));
}

} // namespace

class SharedCopyCrashTest : public AppHomeTest {
protected:
    static std::string copyPath() { return platform::AppPaths::sharedContainer() + "/10050.db"; }

    // The files beside the copy that belong to a copy (the copy's own
    // journal, an unfinished temporary file and SQLite's files beside it),
    // with the process id their name carries (0 for none).
    static std::map<std::string, pid_t> debris() {
        std::map<std::string, pid_t> found;
        const std::string copy = "10050.db";
        const std::string temporary = copy + ".copy-";
        for (const auto& name : platform::FileSystem::contentsOfDirectory(platform::AppPaths::sharedContainer())) {
            if (name == copy || name.rfind(copy, 0) != 0) continue;
            pid_t pid = 0;
            if (name.rfind(temporary, 0) == 0) pid = static_cast<pid_t>(std::atol(name.c_str() + temporary.size()));
            found[name] = pid;
        }
        return found;
    }

    // The version the copy holds (none when there is no copy), or what is
    // wrong with it.
    static crashversions::Check copiedVersion() {
        if (!platform::FileSystem::exists(copyPath())) return {};
        auto opened = platform::Database::open(copyPath(), platform::OpenMode::ReadOnly);
        if (!opened) return {std::nullopt, "the copy does not open: " + opened.error};
        return crashversions::check(*opened.database);
    }
};

TEST_F(SharedCopyCrashTest, AKilledCopyLeavesThePreviousCopyOrTheNewOneAndNoUnfinishedFiles) {
    SCOPED_TRACE("kill seed " + std::to_string(kCopySeed));
    std::mt19937 random(kCopySeed);
    std::optional<std::int64_t> lastCopied; // the newest version whose copy was finished
    std::set<pid_t> mayLeaveDebris;         // processes whose unfinished copy may still lie there
    int killedInsideACopy = 0; // a copy was started and not reported finished
    int inPlaceAtTheKill = 0;  // of those, the new copy was in place already
    CrashHelperProcess helper({"copy", "--user", kUser}, home() + "/copy-helper.log");
    for (int kill = 0; kill < kCopyKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill + 1));
        // The point: a seeded moment after the helper has started (or
        // finished) a given copy of its life; a copy takes some tens of
        // milliseconds, so the moments fall all over it.
        const int finishedFirst = std::uniform_int_distribution<int>(0, 2)(random);
        const bool afterStart = std::uniform_int_distribution<int>(0, 3)(random) != 0;
        const int delayMicros = std::uniform_int_distribution<int>(0, 50000)(random);

        const pid_t pid = helper.startLife();
        ASSERT_GT(pid, 0) << helper.logTail();
        const std::string word = afterStart ? "copying" : "copied";
        int seen = 0;
        for (std::size_t at = 0;; ++at) {
            const auto line = helper.lifeLineAt(at);
            ASSERT_TRUE(line) << "the helper stopped early\n" << helper.logTail();
            if (versionIn(*line, word) && seen++ == finishedFirst) break;
        }
        // The kill point inside the step, a seeded moment after the line: this
        // picks where the kill lands, it waits for nothing.
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros));
        ASSERT_TRUE(helper.killLife()) << helper.logTail();

        // Everything the life reported before it died is in the pipe.
        std::optional<std::int64_t> started;
        bool finishedOne = false;
        for (const auto& line : helper.lifeLines()) {
            if (auto v = versionIn(line, "copying")) started = v;
            if (auto v = versionIn(line, "copied")) {
                lastCopied = v;
                started.reset();
                finishedOne = true;
            }
        }
        if (started) ++killedInsideACopy;
        const auto copied = copiedVersion();
        ASSERT_TRUE(copied.problem.empty()) << "the copy is torn: " << copied.problem;
        const auto version = copied.version;
        if (version != lastCopied) {
            // The copy being made was put in place just before the kill.
            ASSERT_TRUE(started && version == started)
                << "the copy holds version " << (version ? std::to_string(*version) : "none")
                << "; the last finished copy was " << (lastCopied ? std::to_string(*lastCopied) : "none");
            lastCopied = version;
            ++inPlaceAtTheKill;
        }

        // A finished copy has cleared what processes that are gone left; the
        // copy itself never has a journal beside it.
        if (finishedOne) mayLeaveDebris.clear();
        mayLeaveDebris.insert(pid);
        for (const auto& [name, owner] : debris())
            EXPECT_TRUE(owner != 0 && mayLeaveDebris.count(owner)) << name << " left beside the copy";
    }
    std::printf("%d kills, %d while a copy was being made (the new copy in place in %d)\n", kCopyKills,
                killedInsideACopy, inPlaceAtTheKill);

    // A copy in this process clears what every killed process left, and
    // copies the newest version.
    ASSERT_TRUE(ZPSharedDatabaseCopy::shared().copyNow(kUser));
    EXPECT_TRUE(debris().empty());
    auto source = platform::Database::open(platform::AppPaths::documents() + "/10050.db",
                                           platform::OpenMode::ReadOnly);
    ASSERT_TRUE(source);
    const auto newest = crashversions::check(*source.database);
    ASSERT_TRUE(newest.version) << newest.problem;
    EXPECT_EQ(copiedVersion().version, newest.version);
}

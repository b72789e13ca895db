#include "Log.h"
#include "NotificationCenter.h"
#include "RunLoop.h"
#include "TestRun.h"
#include "ZPSensitiveLogFields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zpchat::testing {

namespace {

struct Declarations {
    std::map<std::string, int> timeLimits;
    std::map<std::string, std::string> processPerCase;
};

// Filled by static initialisers of the test files, read once main runs.
Declarations& declarations() {
    static Declarations d;
    return d;
}

// The names a declaration may use for a case: "Suite.Case", then "Suite",
// each also without the prefix or index that parameterised and typed suites
// add ("Prefix/Suite", "Suite/0", "Case/0").
std::vector<std::string> namesFor(const std::string& suite, const std::string& name) {
    std::vector<std::string> suites{suite};
    if (auto slash = suite.find('/'); slash != std::string::npos) {
        suites.push_back(suite.substr(0, slash));
        suites.push_back(suite.substr(suite.rfind('/') + 1));
    }
    std::vector<std::string> names{name};
    if (auto slash = name.find('/'); slash != std::string::npos) {
        names.push_back(name.substr(0, slash));
    }
    std::vector<std::string> all;
    for (const auto& s : suites) {
        for (const auto& n : names) {
            all.push_back(s + "." + n);
        }
    }
    all.insert(all.end(), suites.begin(), suites.end());
    return all;
}

int timeLimitFor(const std::string& suite, const std::string& name) {
    for (const auto& candidate : namesFor(suite, name)) {
        if (auto it = declarations().timeLimits.find(candidate); it != declarations().timeLimits.end()) {
            return it->second;
        }
    }
    return kDefaultCaseTimeLimitSeconds;
}

bool processPerCaseFor(const std::string& suite) {
    for (const auto& candidate : namesFor(suite, "")) {
        if (declarations().processPerCase.count(candidate) != 0) {
            return true;
        }
    }
    return false;
}

bool disabled(const std::string& name) {
    return name.rfind("DISABLED_", 0) == 0 || name.find("/DISABLED_") != std::string::npos;
}

// One line per CTest entry: its name (a suite, or "Suite.Case" for suites
// that keep a process per case), the filter that runs it and its time limit
// in seconds. Read by cmake/TestGroups.cmake.
// One CTest entry per group. A process costs about three quarters of a
// CPU-second before and after its cases (loading some 280 libraries, fonts,
// the leak check at exit and the symbolizer it starts to match the
// suppressed leaks), so the small suites of a program share one:
// consecutive suites are grouped until a group would pass kGroupCases
// cases; a larger suite, and every case of a suite that needs processes of
// its own, stays alone.
void listGroups() {
    constexpr int kProcessMargin = 30; // start-up, leak check at exit
    constexpr int kGroupCases = 80;
    struct Group {
        std::vector<std::string> suites;
        int cases = 0;
        int seconds = 0;
    };
    Group group;
    const auto flush = [&] {
        if (group.suites.empty()) return;
        std::string name, filter;
        for (const auto& suite : group.suites) {
            name += (name.empty() ? "" : "+") + suite;
            filter += (filter.empty() ? "" : ":") + suite + ".*";
        }
        std::printf("%s\t%s\t%d\n", name.c_str(), filter.c_str(), group.seconds + kProcessMargin);
        group = {};
    };
    auto* unit = ::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit->total_test_suite_count(); ++i) {
        const auto* suite = unit->GetTestSuite(i);
        const std::string suiteName = suite->name();
        if (disabled(suiteName)) {
            continue;
        }
        const bool ownProcesses = processPerCaseFor(suiteName);
        int total = 0, cases = 0;
        for (int j = 0; j < suite->total_test_count(); ++j) {
            const std::string name = suite->GetTestInfo(j)->name();
            if (disabled(name)) {
                continue;
            }
            const int limit = timeLimitFor(suiteName, name);
            if (ownProcesses) {
                const std::string full = suiteName + "." + name;
                std::printf("%s\t%s\t%d\n", full.c_str(), full.c_str(), limit + kProcessMargin);
            }
            total += limit;
            ++cases;
        }
        if (ownProcesses || cases == 0) continue;
        if (group.cases + cases > kGroupCases) flush();
        group.suites.push_back(suiteName);
        group.cases += cases;
        group.seconds += total;
    }
    flush();
}

// Ends the process when what is running (a case, or a suite's set-up or
// tear-down) runs over its time limit, and says which it was.
class Watchdog {
public:
    Watchdog() : thread_([this] { watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    void arm(std::string what, int seconds) {
        {
            std::lock_guard lock(mutex_);
            what_ = std::move(what);
            seconds_ = seconds;
            deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        }
        changed_.notify_all();
    }

    void disarm() {
        {
            std::lock_guard lock(mutex_);
            deadline_.reset();
        }
        changed_.notify_all();
    }

private:
    void watch() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            if (!deadline_) {
                changed_.wait(lock);
                continue;
            }
            const auto deadline = *deadline_;
            if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && deadline_ &&
                *deadline_ == deadline && !stop_) {
                const std::string line = "\n[  TIMEOUT ] " + what_ + " ran over its time limit of " +
                                         std::to_string(seconds_) +
                                         " s (declare a longer one with ZPCHAT_TEST_TIME_LIMIT)\n";
                std::fputs(line.c_str(), stdout);
                std::fflush(stdout);
                std::fputs(line.c_str(), stderr);
                std::fflush(stderr);
                std::_Exit(EXIT_FAILURE);
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    std::string what_;
    int seconds_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

// Brings the shared objects of the lowest layer back to their start state
// around every test (fixtures of higher layers reset their own objects),
// and keeps the watchdog on whatever runs.
class CaseListener : public ::testing::EmptyTestEventListener {
public:
    explicit CaseListener(Watchdog& watchdog) : watchdog_(watchdog) {}

private:
    void OnTestSuiteStart(const ::testing::TestSuite& suite) override {
        int longest = kDefaultCaseTimeLimitSeconds;
        for (int j = 0; j < suite.total_test_count(); ++j) {
            longest = std::max(longest, timeLimitFor(suite.name(), suite.GetTestInfo(j)->name()));
        }
        watchdog_.arm(std::string("the set-up of ") + suite.name(), longest);
    }
    void OnTestStart(const ::testing::TestInfo& info) override {
        watchdog_.arm(std::string(info.test_suite_name()) + "." + info.name(),
                      timeLimitFor(info.test_suite_name(), info.name()));
        resetAll();
    }
    void OnTestEnd(const ::testing::TestInfo& info) override {
        resetAll();
        watchdog_.arm(std::string("what follows ") + info.test_suite_name() + "." + info.name(),
                      kDefaultCaseTimeLimitSeconds);
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override { watchdog_.disarm(); }

    static void resetAll() {
        platform::RunLoop::main().resetForTesting();
        platform::NotificationCenter::defaultCenter().resetForTesting();
        platform::resetLoggingForTesting();
    }

    Watchdog& watchdog_;
};

} // namespace

bool declareTimeLimit(const char* suiteOrCase, int seconds) {
    declarations().timeLimits[suiteOrCase] = seconds;
    return true;
}

bool declareProcessPerCase(const char* suite, const char* reason) {
    declarations().processPerCase[suite] = reason;
    return true;
}

} // namespace zpchat::testing

namespace {

// A test program that sets no app home of its own (TemporaryAppHome) would
// use the user's real one, and test programs running side by side (CTest
// in parallel, or two checkouts) would then share one store, secure store
// and user defaults: the same user id signed in on two stacks at once reads
// the other's credentials. Each process gets a home of its own instead,
// removed when it ends; a ZPCHAT_HOME already set is kept.
class ProcessAppHome {
public:
    ProcessAppHome() {
        if (std::getenv("ZPCHAT_HOME")) return;
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zpchat-process-home-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data()) == nullptr) return;
        folder_ = buffer.data();
        ::setenv("ZPCHAT_HOME", folder_.c_str(), 1);
    }
    ~ProcessAppHome() {
        if (folder_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

private:
    std::string folder_;
};

} // namespace

int main(int argc, char** argv) {
    // As the app does at start-up; the resets around each case keep them.
    registerSensitiveLogFields();
    ::testing::InitGoogleTest(&argc, argv);
    const ProcessAppHome processHome;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--zpchat_list_groups") == 0) {
            zpchat::testing::listGroups();
            return 0;
        }
    }
    zpchat::testing::Watchdog watchdog;
    ::testing::UnitTest::GetInstance()->listeners().Append(new zpchat::testing::CaseListener(watchdog));
    const int rc = RUN_ALL_TESTS();
    // Every case that ran skipped itself (a display or a service it needs
    // is missing): CTest reports the entry as skipped (SKIP_RETURN_CODE);
    // one case passing or failing decides as usual.
    const auto* unit = ::testing::UnitTest::GetInstance();
    if (rc == 0 && unit->skipped_test_count() > 0 && unit->successful_test_count() == 0) {
        return zpchat::testing::kAllSkippedExitCode;
    }
    return rc;
}

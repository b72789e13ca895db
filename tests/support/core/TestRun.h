#pragma once
// How the cases of a test program are run (tests/support/core/TestMain.cpp,
// cmake/TestGroups.cmake):
//
// - CTest runs each group of test suites as one process (small suites of a
//   program share one, see listGroups in TestMain.cpp), the cases one after
//   another; the fixtures reset every shared object per case, so a case that
//   leaves state behind is a fault of its fixture.
// - Every case has a time limit, kDefaultCaseTimeLimitSeconds unless its
//   file declares a longer one. A watchdog in the test main ends the
//   process when a case (or a suite's set-up or tear-down) runs over it,
//   naming the case. CTest's own limit for a process is the sum of its
//   cases' limits, a backstop only.
//
// At namespace scope in a test file:
//
//   ZPCHAT_TEST_TIME_LIMIT("ReceiveCrashTest", 600);          // every case of a suite
//   ZPCHAT_TEST_TIME_LIMIT("SessionFaultTest.ServerKilled", 180); // one case
//   ZPCHAT_TEST_PROCESS_PER_CASE("SomeTest", "why it needs a process of its own");
//
// A case's own declaration wins over its suite's. Declare a limit from what
// the case does: about three times what it needs on a loaded 2-core
// machine.

namespace zpchat::testing {

inline constexpr int kDefaultCaseTimeLimitSeconds = 60;
// A process's exit code when every case it ran skipped itself
// (cmake/TestGroups.cmake gives it to CTest as SKIP_RETURN_CODE).
inline constexpr int kAllSkippedExitCode = 77;

bool declareTimeLimit(const char* suiteOrCase, int seconds);
bool declareProcessPerCase(const char* suite, const char* reason);

} // namespace zpchat::testing

#define ZPCHAT_TEST_CONCAT_INNER(a, b) a##b
#define ZPCHAT_TEST_CONCAT(a, b) ZPCHAT_TEST_CONCAT_INNER(a, b)
#define ZPCHAT_TEST_TIME_LIMIT(name, seconds)                                                      \
    [[maybe_unused]] static const bool ZPCHAT_TEST_CONCAT(zpchatTestTimeLimit_, __COUNTER__) =       \
        ::zpchat::testing::declareTimeLimit(name, seconds)
#define ZPCHAT_TEST_PROCESS_PER_CASE(suite, reason)                                                \
    [[maybe_unused]] static const bool ZPCHAT_TEST_CONCAT(zpchatTestProcessPerCase_, __COUNTER__) =  \
        ::zpchat::testing::declareProcessPerCase(suite, reason)

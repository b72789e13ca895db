/*
 * Exercises a hook that passes a call on to the function assigned to it, or answers zero and logs
 * a line while it holds none. The fixture captures the log and empties it before each case, since
 * the cases count matching lines to see when the hook speaks up.
 */
#include "AppDelegateHooks.h"

#include "Log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// How many lines of the captured log name the hook as called unregistered.
int unregisteredLines(const std::string& name) {
    const std::string log = platform::capturedLog();
    const std::string needle = "app shell: " + name + " called with nothing registered";
    int count = 0;
    for (auto at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) ++count;
    return count;
}

class AppShellHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setLogCapture(true);
        platform::clearCapturedLog();
    }
    void TearDown() override { platform::setLogCapture(false); }

    AppShellHook<int(const std::string&, int)> hook{"lengthPlus"};
};

} // namespace

TEST_F(AppShellHookTest, UnregisteredCallsReturnTheNeutralValueAndLogOnce) {
    EXPECT_FALSE(hook);
    EXPECT_EQ(hook("abc", 1), 0);
    EXPECT_EQ(hook("abc", 1), 0);
    EXPECT_EQ(unregisteredLines("lengthPlus"), 1) << platform::capturedLog();
}

TEST_F(AppShellHookTest, ARegisteredFunctionGetsTheCallAndItsResultComesBack) {
    hook = [](const std::string& text, int extra) { return static_cast<int>(text.size()) + extra; };
    EXPECT_TRUE(hook);
    EXPECT_EQ(hook("abc", 1), 4);
    EXPECT_EQ(unregisteredLines("lengthPlus"), 0);
}

TEST_F(AppShellHookTest, EachAssignmentReplacesTheFunctionAndRearmsTheLogLine) {
    // Logs the first line. The assignments that follow allow a second one, which the first call
    // after nullptr writes; the last call adds none, so three empty calls leave two lines.
    hook("abc", 1);
    hook = [](const std::string&, int extra) { return extra; };
    hook = [](const std::string&, int extra) { return -extra; };
    EXPECT_EQ(hook("abc", 5), -5);
    hook = nullptr;
    EXPECT_EQ(hook("abc", 5), 0);
    hook("abc", 5);
    EXPECT_EQ(unregisteredLines("lengthPlus"), 2) << platform::capturedLog();
}

#include "Log.h"
#include "NotificationCenter.h"
#include "RunLoop.h"

#include <gtest/gtest.h>

namespace {

// Brings the shared objects of the lowest layer back to their start state
// around every test. Fixtures of higher layers reset their own objects.
class ResetListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { resetAll(); }
    void OnTestEnd(const ::testing::TestInfo&) override { resetAll(); }
    static void resetAll() {
        platform::RunLoop::main().resetForTesting();
        platform::NotificationCenter::defaultCenter().resetForTesting();
        platform::resetLoggingForTesting();
    }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetListener);
    return RUN_ALL_TESTS();
}

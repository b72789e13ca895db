#pragma once

#include "RunLoop.h"

#include <gtest/gtest.h>

#include <memory>

// A test whose main run loop reads a manual clock: time only moves with
// advance(), which fires every timer that falls due on the way.
class ManualClockTest : public ::testing::Test {
protected:
    void SetUp() override { clock = platform::RunLoop::main().useManualClock(); }
    void TearDown() override { platform::RunLoop::main().resetForTesting(); }

    void advance(double seconds) { clock->advance(seconds); }
    platform::RunLoop& loop() { return platform::RunLoop::main(); }

    std::shared_ptr<platform::ManualClock> clock;
};
